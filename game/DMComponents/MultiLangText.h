#pragma once
#include <string>

#include <eng/ui/text.h>

// A text label in two languages: its own `text` is the Spanish version as
// authored, `englishText` the English one. A MultiLangTextController on the same
// object shows the one of the detected language.
class MultiLangText : public eng::Text {
 public:
  std::string englishText;
};
