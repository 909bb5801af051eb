// Loading and checking of tutorial.json: the first-run battle's texts.
#include <string>

#include "Domain/Nickname.h"
#include "content/ContentFiles.h"
#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

// Turns the tutorial JSON into TutorialTexts and checks the result in a second step. LoadTutorial
// resets the target, then reads the top-level pairs, the nickname length and the two lists, noting
// each fault and carrying on with blank values. CheckTutorial looks at the finished values:
// counts, blank texts, the length's range and one condition on the online avatars. Both append to
// the caller's problem list and go on after a fault.
const char* const kFile = "tutorial.json";
// The field never takes more than the nickname rule allows.
constexpr int kLongestNickname = Nickname::MAX_LENGTH;

// A {"spanish", "english"} pair; `record` names where it stands.
BilingualText ReadPair(const json& value, const std::string& record, Problems& problems) {
  BilingualText text;
  Record r(problems, kFile, record, value);
  if (!r.IsObject()) {
    problems.push_back({kFile, record, "", "must be an object with \"spanish\" and \"english\""});
    // The blank pair lets the caller keep a place for the entry: a bad narrator line still takes
    // up a position, so later lines keep their numbers.
    return text;
  }
  text.spanish = r.Text("spanish");
  text.english = r.Text("english");
  r.CheckNoUnknownKeys();
  return text;
}

// The pair under `key` of the top-level object (a problem when absent).
BilingualText ReadTopPair(const json& root, const char* key, Problems& problems) {
  // The object test comes first because only an object can hold keys; at() below is then sure to
  // find the key and cannot throw.
  if (!root.is_object() || !root.contains(key)) {
    problems.push_back({kFile, "", key, "missing"});
    return {};
  }
  return ReadPair(root.at(key), key, problems);
}

void CheckPair(const BilingualText& text, const std::string& record, const std::string& field, Problems& problems) {
  if (Blank(text.spanish)) problems.push_back({kFile, record, field, "the Spanish text must not be empty"});
  if (Blank(text.english)) problems.push_back({kFile, record, field, "the English text must not be empty"});
}

}  // namespace

void LoadTutorial(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile,
                    {"introText", "narratorTexts", "storyImages", "nicknamePlaceholder", "confirmButton", "nextButton",
                     "hintEmptyName", "hintSameName", "hintChooseAvatar", "hintReady", "nicknameMaxLength"},
                    problems);
  TutorialTexts& t = out.tutorial;
  // Clearing the old texts matters for narratorTexts and storyImages, which are filled by
  // push_back and would otherwise grow with a repeated load.
  t = TutorialTexts{};
  t.introText = ReadTopPair(root, "introText", problems);
  t.nicknamePlaceholder = ReadTopPair(root, "nicknamePlaceholder", problems);
  t.confirmButton = ReadTopPair(root, "confirmButton", problems);
  t.nextButton = ReadTopPair(root, "nextButton", problems);
  t.hintEmptyName = ReadTopPair(root, "hintEmptyName", problems);
  t.hintSameName = ReadTopPair(root, "hintSameName", problems);
  t.hintChooseAvatar = ReadTopPair(root, "hintChooseAvatar", problems);
  t.hintReady = ReadTopPair(root, "hintReady", problems);
  if (root.is_object()) {
    // This Record serves one optional field and is not asked for unknown keys, since it would take
    // the other top-level keys for typos.
    Record top(problems, kFile, "", root);
    t.nicknameMaxLength = top.Int("nicknameMaxLength", TutorialTexts::DEFAULT_NICKNAME_LENGTH);
  }
  if (const json* lines = ReadList(root, kFile, "narratorTexts", problems)) {
    for (std::size_t i = 0; i < lines->size(); ++i)
      t.narratorTexts.push_back(ReadPair((*lines)[i], "line " + IndexLabel(int(i)), problems));
  }
  if (const json* images = ReadList(root, kFile, "storyImages", problems)) {
    for (std::size_t i = 0; i < images->size(); ++i) {
      const std::string label = "story image " + IndexLabel(int(i));
      Record r(problems, kFile, label, (*images)[i]);
      if (!r.IsObject()) {
        problems.push_back({kFile, label, "", "must be an object"});
        // A picture that is no object is left out, unlike a narrator line, so the pictures after
        // it move up one place.
        continue;
      }
      TutorialTexts::StoryImage image;
      image.sprite = r.Text("sprite");
      // Object gives null and reports the problem when the caption is absent or no object; the
      // picture is then kept with its caption unread.
      if (const json* caption = r.Object("caption")) image.caption = ReadPair(*caption, label + " caption", problems);
      // Runs after the last getter, because a key not yet asked for would count as unknown.
      r.CheckNoUnknownKeys();
      t.storyImages.push_back(std::move(image));
    }
  }
}

void CheckTutorial(const GameContent& content, Problems& problems) {
  const TutorialTexts& t = content.tutorial;
  CheckPair(t.introText, "", "introText", problems);
  CheckPair(t.nicknamePlaceholder, "", "nicknamePlaceholder", problems);
  CheckPair(t.confirmButton, "", "confirmButton", problems);
  CheckPair(t.nextButton, "", "nextButton", problems);
  CheckPair(t.hintEmptyName, "", "hintEmptyName", problems);
  CheckPair(t.hintSameName, "", "hintSameName", problems);
  CheckPair(t.hintChooseAvatar, "", "hintChooseAvatar", problems);
  CheckPair(t.hintReady, "", "hintReady", problems);
  if (int(t.narratorTexts.size()) != TutorialTexts::NUM_NARRATOR_TEXTS)
    problems.push_back({kFile, "", "narratorTexts",
                        "must hold " + std::to_string(TutorialTexts::NUM_NARRATOR_TEXTS) + " lines, found " +
                            std::to_string(t.narratorTexts.size())});
  for (std::size_t i = 0; i < t.narratorTexts.size(); ++i)
    CheckPair(t.narratorTexts[i], "line " + IndexLabel(int(i)), "narratorTexts", problems);
  if (int(t.storyImages.size()) != TutorialTexts::NUM_STORY_IMAGES)
    problems.push_back({kFile, "", "storyImages",
                        "must hold " + std::to_string(TutorialTexts::NUM_STORY_IMAGES) + " pictures, found " +
                            std::to_string(t.storyImages.size())});
  for (std::size_t i = 0; i < t.storyImages.size(); ++i) {
    const std::string label = "story image " + IndexLabel(int(i));
    if (Blank(t.storyImages[i].sprite)) problems.push_back({kFile, label, "sprite", "must not be empty"});
    CheckPair(t.storyImages[i].caption, label, "caption", problems);
  }
  // Both ends are allowed: 1 and kLongestNickname pass, 0 and kLongestNickname + 1 are reported.
  if (t.nicknameMaxLength < 1 || t.nicknameMaxLength > kLongestNickname)
    problems.push_back({kFile, "", "nicknameMaxLength",
                        "must be 1 to " + std::to_string(kLongestNickname) + ", found " +
                            std::to_string(t.nicknameMaxLength)});
  // Avatars 0 and 1 need a list of at least 2. The Loaded test keeps this quiet when the avatar
  // file was not loaded, where an empty list would say nothing about that file.
  if (content.Loaded("online_assets.json") && content.onlineAssets.avatars.size() < 2)
    problems.push_back({kFile, "", "",
                        "the nickname panel offers online avatars 0 and 1, but online_assets.json has " +
                            std::to_string(content.onlineAssets.avatars.size())});
}

}  // namespace Content
