#pragma once
// Makes a panel's elements pop in one after another, with an overshooting
// scale, each time the panel is shown.
#include <eng/core.h>
#include <eng/ui.h>

#include <utility>
#include <vector>

class MenuJuicyIntro : public eng::Component {
 public:
  float delayInicial = 0.1f;      // seconds from showing the panel to the first pop
  float delayEntreHijos = 0.05f;  // seconds between consecutive pops
  float duracionAnimacion = 0.7f; // seconds of one pop
  bool saltarPrimerHijo = true;   // the first child is a background
  std::vector<eng::Ref<eng::GameObject>> excluirDeAnimacion;
  // The scale each animated element returns to.
  std::vector<std::pair<eng::Ref<eng::RectTransform>, eng::Vector3>> escalasOriginales;

  void OnEnable() override;
  // Hidden before its intro ended, every element not yet settled takes its
  // recorded scale, so the next showing pops it in to its real size.
  void OnDisable() override;

  eng::Routine AnimarEntrada();
  eng::Routine AnimarElemento(eng::Ref<eng::RectTransform> rt);
  // Back-out easing with overshoot 1.70158: 0 at 0, 1 at 1, peak ~1.10 near 0.58.
  static float EaseOutBack(float t);

 private:
  const eng::Vector3* RecordedScale(const eng::RectTransform* rt) const;
  void Settled(const eng::RectTransform* rt);

  std::vector<eng::Ref<eng::RectTransform>> unsettled_;
};
