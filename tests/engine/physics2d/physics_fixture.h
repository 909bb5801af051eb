#pragma once
#include <eng/core.h>
#include <eng/physics2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vtest {

using eng::BoxCollider2D;
using eng::CircleCollider2D;
using eng::Collider2D;
using eng::GameObject;
using eng::Vector2;
using eng::Vector3;

// Writes every contact call it gets as "<object> <call> <other object>", e.g.
// "A TriggerEnter B". Reading the other collider's object name inside the call
// also checks that the pointer is valid (the sanitizer build catches a dangling one).
class Recorder : public eng::Component {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  std::function<void(Collider2D*)> onEnter;  // run after logging any enter call
  std::function<void(Collider2D*)> onExit;   // run after logging any exit call

  void OnTriggerEnter2D(Collider2D* o) override { Write("TriggerEnter", o, onEnter); }
  void OnTriggerExit2D(Collider2D* o) override { Write("TriggerExit", o, onExit); }
  void OnCollisionEnter2D(Collider2D* o) override { Write("CollisionEnter", o, onEnter); }
  void OnCollisionExit2D(Collider2D* o) override { Write("CollisionExit", o, onExit); }

 private:
  void Write(const char* what, Collider2D* o, const std::function<void(Collider2D*)>& then) {
    log_->push_back(gameObject()->name + " " + what + " " + o->gameObject()->name);
    if (then) then(o);
  }
  std::vector<std::string>* log_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Engine::Reset(); }
  void TearDown() override { eng::Engine::Reset(); }

  // One frame of exactly one physics step.
  static void Step(int frames = 1) { eng::Engine::RunFrames(frames, 0.02); }

  GameObject* Object(const std::string& name, Vector2 pos, GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform().SetPosition({pos.x, pos.y, 0});
    return g;
  }
  Recorder* Record(GameObject* g) { return g->AddComponent<Recorder>(&log); }

  // An object with a box collider and a recorder.
  BoxCollider2D* Box(const std::string& name, Vector2 pos, Vector2 size = {1, 1}, bool trigger = false) {
    GameObject* g = Object(name, pos);
    auto* c = g->AddComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    Record(g);
    return c;
  }
  CircleCollider2D* Circle(const std::string& name, Vector2 pos, float radius = 0.5f, bool trigger = false) {
    GameObject* g = Object(name, pos);
    auto* c = g->AddComponent<CircleCollider2D>();
    c->radius = radius;
    c->isTrigger = trigger;
    Record(g);
    return c;
  }

  // Returns and clears what was logged so far.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

}  // namespace vtest
