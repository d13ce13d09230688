#pragma once
// Level scenes for the bot and the autoplay driver: a playfield, the first-input check, and the
// game's panels with its next control on the win panel and its retry control on the fail panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "events/GameEvent.hpp"
#include "game/KorrinGame.hpp"
#include "game/Playfield.hpp"
#include "game/ui/UIController.hpp"
#include "game/ui/UIManager.hpp"
#include "input/CheckFirstInput.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/button.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "../turn/turn_fixture.hpp"

namespace bot_test {

// The level's panels; the controls advance through the scene list (after the last, the first)
// and reload the active scene.
inline void BuildPanels() {
  using namespace korrin;
  Canvas* canvas = Canvas::Create("Panels");
  auto panel = [&](const char* name) {
    SceneObject* o = CreateUiObject(name, &canvas->transform());
    auto& rt = static_cast<RectTransform&>(o->transform());
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    return o;
  };
  auto control = [&](SceneObject* parent, const char* name, Vec2 at) {
    SceneObject* o = CreateUiObject(name, &parent->transform());
    auto& rt = static_cast<RectTransform&>(o->transform());
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta({360, 140});
    o->AddComponent<Image>();
    return o->AddComponent<Button>();
  };
  SceneObject* start = panel("Start Panel");
  SceneObject* inGame = panel("In Game Panel");
  SceneObject* win = panel("Win Panel");
  SceneObject* fail = panel("Fail Panel");
  SceneObject* black = panel("Black");
  SceneObject* white = panel("White");
  Button* next = control(win, game_scene::kNextButtonName, {0, -400});
  Button* retry = control(fail, game_scene::kRetryButtonName, {0, -200});
  auto* manager = SceneObject::Create("UI Manager")->AddComponentWith<VelkorGUI::UIManager>([&](VelkorGUI::UIManager& m) {
    m.blackBG = black;
    m.whiteBG = white;
    m.inGamePanel = inGame;
    m.failPanel = fail;
    m.winPanel = win;
    m.startPanel = start;
  });
  auto* controller = SceneObject::Create("UI Controller")->AddComponentWith<VelkorGUI::UIController>([&](VelkorGUI::UIController& c) {
    c.mainManager = manager;
    c.useLevelLoader = false;
    c.listenToGameEvent = true;
    c.levelStartEvent = GameEvent::LevelStart;
    c.levelFailEvent = GameEvent::LevelFail;
    c.levelCompleteEvent = GameEvent::LevelComplete;
    c.nextLevelCallback.push_back([] { Scenes::Load((Scenes::activeIndex() + 1) % Scenes::count()); });
    c.resetCallback.push_back([] { Scenes::ReloadActive(); });
  });
  Ref<VelkorGUI::UIController> ref = controller;
  next->onClick.AddListener([ref] { ref->NextLevel(); });
  retry->onClick.AddListener([ref] { ref->ResetLevel(); });
}

// The turn tests' fixture (its own data folder, a 1080 x 1920 screen), with a scene list of whole
// levels and the autoplay output caught in memory.
class LevelsTest : public turn_test::TurnTest {
 protected:
  ~LevelsTest() override {
    if (out) std::fclose(out);
    std::free(buffer);
  }

  // One scene per description, named after it, each a whole level.
  void SetLevels(const std::vector<std::pair<std::string, PlayfieldDesc>>& levels) {
    std::vector<korrin::SceneEntry> list;
    for (const auto& [name, desc] : levels) {
      list.push_back({name, [desc](korrin::Scene&) {
                        BuildPlayfield(desc);
                        korrin::SceneObject::Create("First Input")->AddComponent<CheckFirstInput>();
                        BuildPanels();
                      }});
    }
    engine.SetSceneList(std::move(list));
    engine.LoadSceneNow(0);
  }

  // The driver's output so far.
  std::string Output() {
    std::fflush(out);
    return std::string(buffer, size);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string all = Output();
    size_t at = 0;
    while (at < all.size()) {
      const size_t end = all.find('\n', at);
      lines.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return lines;
  }

  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
};

}  // namespace bot_test
