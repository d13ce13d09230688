/*
 * Polls for the release of "Esc" and reads OnReset only then, so a changed setting applies from
 * the next release.
 */
#include "input/CheckResetScene.hpp"

#include "events/TweenExt.hpp"
#include "input/Button.hpp"
#include "motion/GameUtil.hpp"

void CheckResetScene::OnUpdate() {
  if (!GameInput::Button::Esc()) return;
  switch (OnReset) {
    case Type::LevelResetEvent:
      TweenExt::Dispatch(*this, GameEvent::LevelReset);
      break;
    case Type::ReloadScene:
      GameUtil::ReloadScene();
      break;
  }
}
