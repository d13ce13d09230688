#include "game/turn/KorrinRotateInput.hpp"

#include "events/TweenExt.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/ui/UIManager.hpp"
#include "input/Drag.hpp"
#include "korrin/analytics/analytics.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/scene_object.hpp"

void KorrinRotateInput::OnCreate() {
  // The listeners live as long as the object; they reach the component through its id.
  korrin::Ref<KorrinRotateInput> self = this;
  TweenExt::Add(*this, GameEvent::LevelComplete, [self] {
    if (KorrinRotateInput* c = self.get()) c->SetEnabled(false);
    korrin::Analytics::Global().GameFinished(VelkorGUI::UIManager::totalScore);
  });
  TweenExt::Add(*this, GameEvent::LevelStart, [] { korrin::Analytics::Global().GameStarted(); });
  TweenExt::Add(*this, GameEvent::LevelFail, [self] {
    if (KorrinRotateInput* c = self.get()) c->Lose();
  });
  TweenExt::Add(*this, GameEvent::TurnStart, [self] {
    if (KorrinRotateInput* c = self.get()) c->SetEnabled(false);
  });
  TweenExt::Add(*this, GameEvent::TurnEnd, [self] {
    KorrinRotateInput* c = self.get();
    // The enemy phase that hurt the player to 0 still ends with TurnEnd: a lost level stays lost,
    // or the player could play on behind the fail panel and even win it. (A won level has no
    // enemy phase, so no TurnEnd follows LevelComplete.)
    if (!c || c->lost_) return;
    c->SetEnabled(true);
    if (korrin::Input::Current().GetPointer()) c->korrinPlayer->ShowAim();
  });
}

void KorrinRotateInput::Lose() {
  lost_ = true;
  SetEnabled(false);
}

void KorrinRotateInput::OnUpdate() {
  const korrin::Input& in = korrin::Input::Current();
  if (in.GetPointerDown()) {
    korrinPlayer->ShowAim();
  } else if (in.GetPointer()) {
    const float x = GameInput::Drag::GetX(targetRangeX);
    korrin::Transform& t = *target;
    const korrin::Vec3 local = t.localPosition();
    t.SetLocalPosition({x, local.y, local.z});
    KorrinPlayer& player = *korrinPlayer;
    player.UpdateAim(t);
    player.Preview();
  } else if (in.GetPointerUp()) {
    korrinPlayer->Launch();
    TweenExt::Dispatch(*this, GameEvent::TurnStart);
  }
}
