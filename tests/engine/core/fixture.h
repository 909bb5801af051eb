#pragma once
#include <gtest/gtest.h>

#include <eng/core.h>
#include <string>
#include <vector>

// Writes every lifecycle call it gets into a shared journal.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
};

// Every engine test starts from an empty world and keeps what was logged.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      (level == eng::LogLevel::Error ? errors : infos).emplace_back(msg);
    });
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Debug::SetSink(previousSink_);
  }
  static void Frame(double dt = 1.0 / 60.0) { eng::Engine::Step(dt); }

  std::vector<std::string> errors, infos;
  Journal j;  // outlives the objects, which are torn down in TearDown

 private:
  eng::Debug::Sink previousSink_;
};

class Recorder : public eng::Component {
 public:
  Recorder(Journal* j, std::string tag) : j_(j), tag_(std::move(tag)) {}
  void Awake() override { j_->Add(tag_ + ".Awake"); }
  void OnEnable() override { j_->Add(tag_ + ".OnEnable"); }
  void Start() override { j_->Add(tag_ + ".Start"); }
  void FixedUpdate() override { j_->Add(tag_ + ".FixedUpdate"); }
  void Update() override { j_->Add(tag_ + ".Update"); }
  void LateUpdate() override { j_->Add(tag_ + ".LateUpdate"); }
  void OnDisable() override { j_->Add(tag_ + ".OnDisable"); }
  void OnDestroy() override { j_->Add(tag_ + ".OnDestroy"); }

 private:
  Journal* j_;
  std::string tag_;
};
