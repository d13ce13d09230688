#pragma once
// UIController: decides when the panels change.
//
// - The first press of the primary pointer leaves the start panel for the in-game panel, once
//   (hideStartPanelOnTouch is cleared). It dispatches nothing: the level starts elsewhere.
// - With listenToGameEvent, three listeners registered at creation: levelStartEvent shows the
//   in-game panel, levelFailEvent the fail panel, levelCompleteEvent the win panel 1 s later.
// - ResetLevel / NextLevel, for the retry and next buttons: the level loader's reload and advance,
//   or the two callback lists when useLevelLoader is cleared.
// Listeners and the delayed call belong to the controller's object; they do nothing once the
// controller component itself is gone.
#include <functional>
#include <vector>

#include "events/GameEvent.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin/core/engine.hpp"

namespace VelkorGUI {

class UIController : public korrin::Component {
 public:
  korrin::Ref<UIManager> mainManager;
  bool hideStartPanelOnTouch = true;
  bool useLevelLoader = true;
  bool listenToGameEvent = false;
  GameEvent levelStartEvent{};
  GameEvent levelFailEvent{};
  GameEvent levelCompleteEvent{};
  std::vector<std::function<void()>> resetCallback;
  std::vector<std::function<void()>> nextLevelCallback;

  static constexpr float kWinPanelDelay = 1.0f;

  void ResetLevel();
  void NextLevel();

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void CheckGameStart();
  // The controller `id` names while it lives, else null.
  static UIController* Alive(korrin::ObjectId id);
};

}  // namespace VelkorGUI
