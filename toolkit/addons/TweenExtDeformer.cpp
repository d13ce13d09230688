/*
 * Makes every deformer tween from the same two steps: TweenExt creates a float tween tied to the
 * deformer, and WriteEach passes each value to a setter. Plain settings have their getter and
 * setter bound at compile time, through templates filled in by the header's list. The factor is
 * instead looked up at run time, since not every deformer kind has one.
 */
#include "addons/TweenExtDeformer.hpp"

#include <string>

#include "events/TweenExtWrite.hpp"

using korrin::TweenDescr;
using korrin::Vec2;
using tween_ext::CallSetter;
using tween_ext::WriteEach;

namespace {

// The getter is read once, when the tween is made; later changes to the setting do not move the
// start.
template <auto Get, auto Set, class D>
TweenDescr SettingTo(D& deformer, float to) {
  return WriteEach<float>(TweenExt::Tween(deformer, (deformer.*Get)(), to), deformer, CallSetter<Set>{});
}

template <auto Set, class D>
TweenDescr SettingRange(D& deformer, Vec2 range) {
  return WriteEach<float>(TweenExt::Tween(deformer, range), deformer, CallSetter<Set>{});
}

korrin::DeformerFactor& FactorOf(korrin::Deformer& deformer) {
  auto* f = dynamic_cast<korrin::DeformerFactor*>(&deformer);
  if (!f) {
    throw korrin::MissingReference("TweenExtDeformer::TweenFactor: the " + std::string(deformer.kindName()) +
                                   " deformer on '" + deformer.sceneObject().name() + "' has no factor");
  }
  return *f;
}

}  // namespace

// One list entry yields two overloads. Kinds sharing a setting name, such as Offset, are told
// apart by the deformer parameter's type.
#define TAMSOR_DEFINE_DEFORMER_SETTING(Kind, Setting, setting)                                          \
  TweenDescr TweenExtDeformer::Tween##Setting(korrin::Kind##Deformer& deformer, float to) {             \
    return SettingTo<&korrin::Kind##Deformer::setting, &korrin::Kind##Deformer::Set##Setting>(deformer, to); \
  }                                                                                                     \
  TweenDescr TweenExtDeformer::Tween##Setting(korrin::Kind##Deformer& deformer, Vec2 range) {           \
    return SettingRange<&korrin::Kind##Deformer::Set##Setting>(deformer, range);                        \
  }
TAMSOR_DEFORMER_SETTINGS(TAMSOR_DEFINE_DEFORMER_SETTING)
#undef TAMSOR_DEFINE_DEFORMER_SETTING

TweenDescr TweenExtDeformer::TweenFactor(korrin::Deformer& deformer, float to) {
  // Reading the factor here makes a kind without one throw before any tween is created.
  const float from = FactorOf(deformer).factor();
  return WriteEach<float>(TweenExt::Tween(deformer, from, to), deformer,
                          [](korrin::Deformer& d, float v) { FactorOf(d).SetFactor(v); });
}

TweenDescr TweenExtDeformer::TweenFactor(korrin::Deformer& deformer, Vec2 range) {
  return TweenFactor(deformer, range.y).setFrom(range.x);
}

void TweenExtDeformer::ForceUpdate(korrin::Deformable& deformable) {
  deformable.Complete();
  deformable.UpdateNow();
  deformable.Schedule();
}
