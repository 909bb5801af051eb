#include "Utils/TypewriterEffect.h"

void TypewriterEffect::Start() {
  textComponent = GetComponent<eng::Text>();
  if (!textComponent) {
    eng::Debug::LogError("TypewriterEffect on '" + gameObject()->name + "' has no text to type");
    return;
  }
  fullText = textComponent->text;
  textComponent->text.clear();
  StartCoroutine(Type());
}

eng::Routine TypewriterEffect::Type() {
  const std::size_t length = eng::Utf16Length(fullText);
  for (std::size_t i = 1; i <= length; ++i) {
    // A character outside the basic plane takes two units; it shows once both are typed.
    currentText = eng::Utf16Substring(fullText, 0, i);
    if (textComponent) textComponent->text = currentText;
    co_await eng::WaitForSeconds{1 / typingSpeed};
  }
}
