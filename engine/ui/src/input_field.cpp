/*
 * Implements a single-line text field: input is filtered by content type, limited in UTF-16 units,
 * stored in text_ and mirrored to a label. Typed text and keys act only while the field is
 * focused, whereas Set works at any time. Focus and the event system's selection are kept in step,
 * with focused_ changed before the selection so that callbacks arriving in between find nothing
 * left to do. Listeners hear of new text through onValueChanged and of a finished edit through
 * onEndEdit.
 */
#include <string>

#include "eng/ui/widgets.h"
#include "ui_internal.h"

namespace eng {
namespace {

// Splits UTF-8 into its characters (code points, malformed bytes one by one).
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; a stray continuation byte or an invalid lead counts as 1.
    // The checks below also fall back to 1 when the sequence is cut short or a follower is wrong,
    // so no byte is lost.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        n = 1;
        break;
      }
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool IsDigit(const std::string& ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }
bool IsAsciiAlnum(const std::string& ch) {
  if (ch.size() != 1) return false;
  const char c = ch[0];
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsEmailSymbol(const std::string& ch) {
  static const std::string kAllowed = "!#$%&'*+-/=?^_`{|}~.@";
  return ch.size() == 1 && kAllowed.find(ch[0]) != std::string::npos;
}

}  // namespace

std::string InputField::Filter(const std::string& candidate) const {
  std::string out;
  bool seenDot = false, seenAt = false;
  // The rules look at what was accepted so far, not at the raw input. As a DecimalNumber "-1.2.3"
  // becomes "-1.23"; as an EmailAddress "a..b@@c" becomes "a.b@c".
  for (const std::string& ch : Characters(candidate)) {
    if (ch == "\n" || ch == "\r") continue;  // single line
    bool ok = true;
    switch (contentType) {
      case ContentType::Standard:
      case ContentType::Password: break;
      case ContentType::IntegerNumber: ok = IsDigit(ch) || (ch == "-" && out.empty()); break;
      case ContentType::DecimalNumber:
        ok = IsDigit(ch) || (ch == "-" && out.empty()) || (ch == "." && !seenDot);
        if (ok && ch == ".") seenDot = true;
        break;
      case ContentType::Pin: ok = IsDigit(ch); break;
      case ContentType::Alphanumeric: ok = IsAsciiAlnum(ch); break;
      case ContentType::EmailAddress:
        ok = IsAsciiAlnum(ch) || IsEmailSymbol(ch);
        if (ch == "@") ok = !seenAt;
        if (ch == "." && !out.empty() && out.back() == '.') ok = false;
        if (ok && ch == "@") seenAt = true;
        break;
    }
    if (ok) out += ch;
  }
  return out;
}

void InputField::Set(std::string t, bool sendCallback) {
  t = Filter(t);
  // Truncating after filtering means that dropped characters do not use up the limit.
  if (limit_ > 0) t = Utf16TruncateTo(t, size_t(limit_));
  if (t == text_) {
    // The label also depends on contentType, so it is refreshed even when the text stays the same.
    UpdateLabel();
    return;
  }
  text_ = std::move(t);
  UpdateLabel();
  if (sendCallback) onValueChanged.Invoke(text_);
}

void InputField::SetCharacterLimit(int n) {
  limit_ = n < 0 ? 0 : n;
  if (limit_ > 0 && Utf16Length(text_) > size_t(limit_)) Set(text_, true);
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent.get()) {
    t->richText = false;
    t->text = contentType == ContentType::Password ? std::string(Utf16Length(text_), '*') : text_;
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::Start() { UpdateLabel(); }
void InputField::RefreshVisuals() { Selectable::RefreshVisuals(); }

void InputField::ActivateInputField() {
  if (!IsActive() || !IsInteractable() || focused_) return;
  // Set before selecting, so that an OnSelect raised by the call below returns at the guard.
  focused_ = true;
  textAtFocus_ = text_;
  if (EventSystem::currentSelectedGameObject() != gameObject()) EventSystem::SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared first, so that an OnDeselect raised by the selection change cannot send onEndEdit a
  // second time.
  focused_ = false;
  if (EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
  onEndEdit.Invoke(text_);
}

void InputField::ProcessText(const std::string& utf8) {
  if (!focused_ || !IsActive() || !IsInteractable()) return;
  for (const std::string& ch : Characters(utf8)) {
    std::string candidate = text_ + ch;
    // Skips instead of stopping: with one unit left, a character of two UTF-16 units is dropped,
    // but a later one-unit character still fits.
    if (limit_ > 0 && Utf16Length(candidate) > size_t(limit_)) continue;
    // Filtering the whole new text lets rules that depend on position, such as a leading minus,
    // apply to typed characters too.
    if (Filter(candidate) != candidate) continue;
    text_ = std::move(candidate);
    UpdateLabel();
    onValueChanged.Invoke(text_);
    if (!focused_) return;  // a listener ended the edit
  }
}

void InputField::ProcessKey(KeyCode key) {
  if (!focused_ || !IsActive()) return;
  switch (key) {
    case KeyCode::Backspace:
      if (!text_.empty() && IsInteractable()) {
        text_ = RemoveLastCharacter(text_);
        UpdateLabel();
        onValueChanged.Invoke(text_);
      }
      break;
    case KeyCode::Return:
    case KeyCode::KeypadEnter: DeactivateInputField(); break;
    case KeyCode::Escape:
      // The restored text is reported through onValueChanged before onEndEdit is sent.
      if (text_ != textAtFocus_) Set(textAtFocus_, true);
      DeactivateInputField();
      break;
    default: break;
  }
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == 0 && IsActive() && IsInteractable()) ActivateInputField();
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (!focused_) return;
  if (gameObject()->isBeingDestroyed()) {
    // Torn down: the edit ends without telling anyone.
    focused_ = false;
    // With focused_ already false, an OnDeselect raised here does not send onEndEdit.
    if (EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
    return;
  }
  DeactivateInputField();
}

}  // namespace eng
