#pragma once
#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui/draw_list.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// Every render test starts from an empty world, the default sorting layers and
// no UI hook, and keeps what was logged.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    eng::UiDrawListBuilderHook() = nullptr;
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      (level == eng::LogLevel::Info ? infos : problems).emplace_back(msg);
    });
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Debug::SetSink(previousSink_);
  }
  static void Frame(double dt = 1.0 / 60.0) { eng::Engine::Step(dt); }
  int CountProblemsContaining(const std::string& part) const {
    int n = 0;
    for (const auto& p : problems) n += p.find(part) != std::string::npos;
    return n;
  }

  std::vector<std::string> problems, infos;

 private:
  eng::Debug::Sink previousSink_;
};

// A scratch folder of this test alone (tests may run in parallel processes).
inline std::filesystem::path ScratchDir(const std::string& what) {
  return std::filesystem::temp_directory_path() /
         ("vellmora-" + what + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(::getpid()));
}

// Colour comparison within a tolerance of a few bytes per channel.
inline ::testing::AssertionResult NearColor(eng::Color got, eng::Color want, float tol = 3.f / 255.f) {
  auto near = [&](float a, float b) { return std::fabs(a - b) <= tol; };
  if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b) && near(got.a, want.a))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r * 255 << ", " << got.g * 255 << ", " << got.b * 255 << ", "
                                       << got.a * 255 << ") want (" << want.r * 255 << ", " << want.g * 255 << ", "
                                       << want.b * 255 << ", " << want.a * 255 << ")";
}
