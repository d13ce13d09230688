#pragma once
// The game's full-screen interface: four mutually exclusive panels (start, in game, win, fail)
// over two backdrops (black behind the fail panel, white behind the win panel).
//
// UIManager switches them: each Show* sets the backdrop first, then the panels in the fixed order
// start, in game, fail, win, so components on the panels are disabled and enabled in that order.
// A reference left unset stops the switching there (the ones before it are already switched).
// It also holds the level's score and star count for the result card; others write them.
//
// Single instance: a new UIManager destroys the older component (not its object) at creation.
// When first active it clears the two counters and shows the start panel.
#include "korrin/core/engine.hpp"

namespace VelkorGUI {

class UIManager : public korrin::Component {
 public:
  UIManager() : Component(Ticks::No) {}

  korrin::Ref<korrin::SceneObject> blackBG;
  korrin::Ref<korrin::SceneObject> whiteBG;
  korrin::Ref<korrin::SceneObject> inGamePanel;
  korrin::Ref<korrin::SceneObject> failPanel;
  korrin::Ref<korrin::SceneObject> winPanel;
  korrin::Ref<korrin::SceneObject> startPanel;

  static inline korrin::Ref<UIManager> instance;
  // The current level's score and stars (floats: the result card prints the score and compares
  // star indices with the count).
  static inline float totalScore = 0;
  static inline float totalStar = 0;

  void ShowStartPanel();
  void ShowInGamePanel();
  void ShowWinPanel();
  void ShowFailPanel();
  // Both counters back to 0; the panels stay as they are.
  void ClearData();

  void OnCreate() override;
  void OnStart() override;

 private:
  void ShowBlackBG();
  void ShowWhiteBG();
  void HideBG();
  void SetPanels(bool start, bool inGame, bool fail, bool win);
};

}  // namespace VelkorGUI
