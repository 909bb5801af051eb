#pragma once
#include <string>
#include <vector>

#include "Domain/Nickname.h"
#include "Utils/BilingualText.h"


// What the first-run battle's narrator says and shows, authored in
// data/tutorial.json: the welcome of the nickname panel, the fourteen narrator
// lines in the order the battle reaches them ("playerName" in a line is
// replaced by the chosen nickname), the three pictures of the closing story
// with their captions, and the words of the panel's buttons and hints.
struct TutorialTexts {
  static constexpr int NUM_NARRATOR_TEXTS = 14;
  static constexpr int NUM_STORY_IMAGES = 3;
  // The longest nickname the panel's field takes, in characters (code
  // points): the nickname rule's, unless the file asks for fewer.
  static constexpr int DEFAULT_NICKNAME_LENGTH = Nickname::MAX_LENGTH;

  struct StoryImage {
    std::string sprite;  // sprite key
    BilingualText caption;
    bool operator==(const StoryImage&) const = default;
  };

  BilingualText introText;
  std::vector<BilingualText> narratorTexts;
  std::vector<StoryImage> storyImages;
  BilingualText nicknamePlaceholder;
  BilingualText confirmButton;
  BilingualText nextButton;
  // Hints under the nickname field.
  BilingualText hintEmptyName;
  BilingualText hintSameName;
  BilingualText hintChooseAvatar;
  BilingualText hintReady;
  int nicknameMaxLength = DEFAULT_NICKNAME_LENGTH;
};
