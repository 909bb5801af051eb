#pragma once
// Shared by the animation tests: a fresh engine per test, captured error logs, and
// a component that records the animation events its object receives.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "eng/animation.h"
#include "eng/core.h"

namespace animtest {

// Appends "name" (or "name(arg)") to a shared log for every handler it listens to.
class Recorder : public eng::Component {
 public:
  explicit Recorder(std::string* log) : log_(log) {}

  void Listen(const std::string& handler) {
    RegisterMessage(handler, eng::MessageHandler([this, handler](const std::any& arg) {
                      if (!log_->empty() && log_->back() != '|') *log_ += ',';
                      *log_ += handler + Describe(arg);
                    }));
  }
  // Listens to every handler named by the events of the controller.
  void ListenAll(const eng::AnimatorController& c) {
    for (int i = 0; i < c.stateCount(); ++i)
      for (const auto& e : c.state(i).timeline.events()) Listen(e.functionName);
  }

  static std::string Describe(const std::any& arg) {
    if (!arg.has_value()) return "";
    std::string text = "?";
    if (auto* i = std::any_cast<int>(&arg)) text = std::to_string(*i);
    if (auto* f = std::any_cast<float>(&arg)) text = std::to_string(*f);
    if (auto* s = std::any_cast<std::string>(&arg)) text = *s;
    return std::string("(").append(text).append(")");
  }

 private:
  std::string* log_;
};

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) errors.emplace_back(msg);
    });
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Debug::SetSink(previousSink_);
  }

  // An object carrying a Recorder (listening to all the controller's events) and
  // an Animator using the controller.
  eng::Animator* MakeAnimated(std::shared_ptr<const eng::AnimatorController> c, const std::string& name = "Unit") {
    eng::GameObject* go = eng::GameObject::Create(name);
    recorder = go->AddComponent<Recorder>(&log);
    recorder->ListenAll(*c);
    auto* a = go->AddComponent<eng::Animator>();
    a->controller = std::move(c);
    return a;
  }
  // Closes the log entry of one step.
  void EndStep() { log += '|'; }

  std::string log;
  Recorder* recorder = nullptr;
  std::vector<std::string> errors;

 private:
  eng::Debug::Sink previousSink_;
};

}  // namespace animtest
