/*
 * Each time the component is enabled, one coroutine gathers the children to animate, records their
 * scales and shrinks them to zero, then launches a separate pop for each at a fixed interval. The
 * recorded scales are the pops' targets, and unsettled_ holds the elements that have not reached
 * theirs yet. Disabling the component uses both lists to put the scales right, which matters
 * because the next run records whatever scale it finds.
 */
#include "UI/MenuJuicyIntro.h"

#include <algorithm>

void MenuJuicyIntro::OnEnable() { StartCoroutine(AnimarEntrada()); }

void MenuJuicyIntro::OnDisable() {
  for (const eng::Ref<eng::RectTransform>& rt : unsettled_)
    if (rt)
      if (const eng::Vector3* scale = RecordedScale(rt.get())) rt->transform().SetLocalScale(*scale);
  unsettled_.clear();
}

void MenuJuicyIntro::Settled(const eng::RectTransform* rt) {
  // Entries whose element has been destroyed are dropped too, so a call with null still tidies the
  // list.
  std::erase_if(unsettled_, [rt](const eng::Ref<eng::RectTransform>& r) { return !r || r.get() == rt; });
}

float MenuJuicyIntro::EaseOutBack(float t) {
  const float c1 = 1.70158f;
  const float c3 = c1 + 1;
  // For t = 0.5, u is -0.5 and the result is 1 - 0.338 + 0.425, about 1.09: already past full size
  // halfway through.
  const float u = t - 1;
  return 1 + c3 * u * u * u + c1 * u * u;
}

const eng::Vector3* MenuJuicyIntro::RecordedScale(const eng::RectTransform* rt) const {
  for (const auto& [element, scale] : escalasOriginales)
    if (element.get() == rt) return &scale;
  return nullptr;
}

eng::Routine MenuJuicyIntro::AnimarEntrada() {
  escalasOriginales.clear();
  unsettled_.clear();
  std::vector<eng::Ref<eng::RectTransform>> elements;
  const std::vector<eng::GameObject*> children = gameObject()->children();
  for (std::size_t i = saltarPrimerHijo ? 1 : 0; i < children.size(); ++i) {
    eng::GameObject* child = children[i];
    auto* rt = child->GetComponent<eng::RectTransform>();
    if (!rt) continue;
    const bool excluded = std::any_of(excluirDeAnimacion.begin(), excluirDeAnimacion.end(),
                                      [child](const eng::Ref<eng::GameObject>& go) { return go.get() == child; });
    if (excluded) continue;
    elements.emplace_back(rt);
  }
  for (const eng::Ref<eng::RectTransform>& rt : elements) {
    // The scale must be recorded before the next lines zero it, or the element would pop to
    // nothing.
    escalasOriginales.emplace_back(rt, rt->transform().localScale());
    unsettled_.push_back(rt);
    rt->transform().SetLocalScale({0, 0, 0});
  }
  co_await eng::WaitForSeconds{delayInicial};
  for (const eng::Ref<eng::RectTransform>& rt : elements) {
    if (rt) StartCoroutine(AnimarElemento(rt));
    co_await eng::WaitForSeconds{delayEntreHijos};
  }
}

eng::Routine MenuJuicyIntro::AnimarElemento(eng::Ref<eng::RectTransform> rt) {
  float t = 0;
  const eng::Vector3* recorded = RecordedScale(rt.get());
  // Copied by value because AnimarEntrada clears the list that the pointer leads into.
  const eng::Vector3 finalScale = recorded ? *recorded : eng::Vector3{1, 1, 1};
  // Growing content must not scroll its scroll views.
  struct Scroll {
    eng::Ref<eng::ScrollRect> view;
    float h, v;
  };
  std::vector<Scroll> scrolls;
  if (rt)
    for (eng::ScrollRect* s : rt->gameObject()->GetComponentsInChildren<eng::ScrollRect>(true))
      scrolls.push_back({eng::Ref<eng::ScrollRect>(s), s->horizontalNormalizedPosition(), s->verticalNormalizedPosition()});
  while (t < duracionAnimacion) {
    if (!rt) co_return;
    t += eng::Time::deltaTime();
    const float p = eng::Clamp01(t / duracionAnimacion);
    rt->transform().SetLocalScale(finalScale * EaseOutBack(p));
    for (const Scroll& s : scrolls) {
      if (!s.view) continue;
      s.view->SetHorizontalNormalizedPosition(s.h);
      s.view->SetVerticalNormalizedPosition(s.v);
    }
    co_await eng::NextFrame{};
  }
  // Lands on the exact scale, also when the duration is 0 and the loop never ran.
  if (rt) rt->transform().SetLocalScale(finalScale);
  Settled(rt.get());
}
