// OpenUrl hands the browser only https: pages and mailto: drafts; everything
// else is refused with a warning and never reaches the desktop.
#include <eng/core.h>
#include <eng/open_url.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OpenUrlTest : public ::testing::Test {
 protected:
  // The hook is set after Reset because Reset empties it, as the last test shows. With the hook in
  // place an accepted address lands in opened and no browser starts.
  void SetUp() override {
    eng::Engine::Reset();
    eng::urlOpener = [this](const std::string& a) { opened.push_back(a); };
    previous = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      // The message arrives as a view, so emplace_back makes a string of its own that can outlive
      // the call.
      if (level == eng::LogLevel::Warning) warnings.emplace_back(msg);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be replaced before the fixture is destroyed.
    eng::Debug::SetSink(previous);
    eng::Engine::Reset();
  }
  std::vector<std::string> opened;
  std::vector<std::string> warnings;
  eng::Debug::Sink previous;
};

TEST_F(OpenUrlTest, OnlyHttpsPagesAndMailDraftsAreOpened) {
  struct Case {
    const char* address;
    bool opens;
  };
  // The scheme is matched whatever its case, so the HTTPS and MailTo rows open.
  const Case cases[] = {
      {"https://dunmarrow.example/games?utm_source=vellmora", true},
      {"HTTPS://dunmarrow.example", true},
      {"https://dunmarrow.example:8443/a#b", true},
      {"mailto:?subject=Vellmora&body=Play%20with%20me", true},
      {"MailTo:friend@example.org", true},
      {"http://dunmarrow.example", false},  // plain http: never
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://", false},                      // no host
      {"https:///path", false},                 // no host
      {"https://user@evil.example/", false},    // a disguised host
      {"https://a.example/ b", false},          // a blank
      {"https://a.example/\nb", false},         // a control character
      {"mailto:a@b.c\r\nBcc: x", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // All rows share one fixture, so the counts below hold only if each row starts empty.
    opened.clear();
    warnings.clear();
    EXPECT_EQ(eng::IsOpenableUrl(c.address), c.opens);
    EXPECT_EQ(eng::OpenUrl(c.address), c.opens);
    // This counts over both calls above: an accepted address is opened once in total, so merely
    // asking IsOpenableUrl opens nothing.
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      // The address is passed on exactly as given, upper case included.
      EXPECT_EQ(opened[0], c.address);
      EXPECT_TRUE(warnings.empty());
    } else {
      EXPECT_EQ(warnings.size(), 1u);
    }
  }
}

TEST_F(OpenUrlTest, TheHookIsPerRun) {
  ASSERT_TRUE(eng::OpenUrl("https://dunmarrow.example"));
  ASSERT_EQ(opened.size(), 1u);
  eng::Engine::Reset();
  // An empty std::function converts to false: after a reset a hook must be set again before it can
  // be used.
  EXPECT_FALSE(static_cast<bool>(eng::urlOpener));
}

}  // namespace
