#include "Game/GameText.h"

#include <eng/animation.h>

#include "Game/PooledObject.h"

void GameText::Awake() {
  textComponent = gameObject()->GetComponent<eng::Text>();
  RegisterMessage(kDeactiveEvent, [this](const std::any&) { Deactive(); });
}

void GameText::OnEnable() {
  if (eng::Text* t = textComponent.get()) {
    t->text = text;
    t->color = color;
  }
  if (!restKnown_) {
    restPosition_ = transform().localPosition();
    restKnown_ = true;
  }
  transform().SetLocalPosition(restPosition_);
  if (auto* anim = gameObject()->GetComponent<eng::Animator>(); anim && anim->HasState(kFloatState))
    anim->Play(kFloatState, 0, 0);
}

void GameText::Update() {
  eng::Vector3 p = transform().localPosition();
  p.y += riseSpeed * float(eng::Time::deltaTime());
  transform().SetLocalPosition(p);
}

void GameText::Deactive() {
  eng::GameObject* pooled = gameObject();
  for (eng::GameObject* g = gameObject(); g; g = g->parent()) {
    if (g->GetComponent<PooledObject>()) {
      pooled = g;
      break;
    }
  }
  pooled->SetActive(false);
}
