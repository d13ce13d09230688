/*
 * Keeps a single current manager, the shared score and star totals, and the choice of visible
 * panel. Each Show method sets the background and then passes SetPanels exactly one true flag, so
 * showing one panel hides the other three.
 */
#include "game/ui/UIManager.hpp"

namespace VelkorGUI {

void UIManager::OnCreate() {
  UIManager* older = instance.get();
  // The newest manager wins; the comparison with this keeps it from destroying itself.
  if (older && older != this) korrin::Destroy(older);
  instance = this;
}

void UIManager::OnStart() {
  // The totals are static and would otherwise carry over from an earlier manager.
  totalScore = 0;
  totalStar = 0;
  ShowStartPanel();
}

void UIManager::ShowStartPanel() {
  HideBG();
  SetPanels(true, false, false, false);
}

void UIManager::ShowInGamePanel() {
  HideBG();
  SetPanels(false, true, false, false);
}

void UIManager::ShowWinPanel() {
  ShowWhiteBG();
  SetPanels(false, false, false, true);
}

void UIManager::ShowFailPanel() {
  ShowBlackBG();
  SetPanels(false, false, true, false);
}

void UIManager::ClearData() {
  totalScore = 0;
  totalStar = 0;
}

void UIManager::ShowBlackBG() {
  blackBG->SetActive(true);
  whiteBG->SetActive(false);
}

void UIManager::ShowWhiteBG() {
  blackBG->SetActive(false);
  whiteBG->SetActive(true);
}

void UIManager::HideBG() {
  blackBG->SetActive(false);
  whiteBG->SetActive(false);
}

void UIManager::SetPanels(bool start, bool inGame, bool fail, bool win) {
  startPanel->SetActive(start);
  inGamePanel->SetActive(inGame);
  failPanel->SetActive(fail);
  winPanel->SetActive(win);
}

}  // namespace VelkorGUI
