/*
 * Switches the main manager's panels on level events and on the first touch, and passes reset and
 * next-level requests to the level loader or to callback lists. Listeners are added once, on
 * creation, so listenToGameEvent has to be set by then.
 */
#include "game/ui/UIController.hpp"

#include "events/TweenExt.hpp"
#include "game/levels/LevelLoader.hpp"
#include "korrin/core/input.hpp"

namespace VelkorGUI {

UIController* UIController::Alive(korrin::ObjectId id) { return dynamic_cast<UIController*>(korrin::detail::Resolve(id)); }

void UIController::OnCreate() {
  if (!listenToGameEvent) return;
  // By id, not `this`: the listeners outlive a controller removed from a living object. (An id
  // also keeps the callbacks in the library's inline storage.)
  const korrin::ObjectId self = id();
  TweenExt::Add(*this, levelStartEvent, [self] {
    if (UIController* c = Alive(self)) c->mainManager->ShowInGamePanel();
  });
  TweenExt::Add(*this, levelFailEvent, [self] {
    if (UIController* c = Alive(self)) c->mainManager->ShowFailPanel();
  });
  TweenExt::Add(*this, levelCompleteEvent, [self] {
    UIController* c = Alive(self);
    if (!c) return;
    // The controller can disappear during the delay, so the id is resolved again when the timer
    // fires.
    TweenExt::After(*c, kWinPanelDelay, [self] {
      if (UIController* later = Alive(self)) later->mainManager->ShowWinPanel();
    });
  });
}

void UIController::OnUpdate() { CheckGameStart(); }

void UIController::CheckGameStart() {
  if (!hideStartPanelOnTouch || !korrin::Input::Current().GetPointerDown()) return;
  // Cleared first so that one press starts the game; later presses no longer switch panels.
  hideStartPanelOnTouch = false;
  mainManager->ShowInGamePanel();
}

namespace {
void RunAll(const std::vector<std::function<void()>>& callbacks) {
  for (const auto& callback : callbacks)
    if (callback) callback();
}
}  // namespace

void UIController::ResetLevel() {
  if (useLevelLoader) LevelLoader::ReloadLevel();
  else RunAll(resetCallback);
}

void UIController::NextLevel() {
  if (useLevelLoader) LevelLoader::LoadNewLevel();
  else RunAll(nextLevelCallback);
}

}  // namespace VelkorGUI
