#pragma once
// The game's scene list over a small pack made here, driven headless frame by frame with a
// scripted pointer, progress kept in a folder of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../levels/temp_store.hpp"
#include "events/GameEvent.hpp"
#include "game/KorrinGame.hpp"
#include "game/levels/LevelFile.hpp"
#include "game/levels/LevelLoader.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace game_test {

// A level of `blocks` one-point blocks across the second row, and `front` points on the block
// straight ahead of the player when above 0.
inline LevelDesc SmallLevel(const std::string& name, int blocks = 2, float front = 0) {
  LevelDesc l;
  l.name = name;
  l.file = name + ".json";
  l.field.columns = 5;
  l.field.rows = 6;
  for (int c = 0; c < blocks; ++c) l.field.blocks.push_back({c, 1, 1, 1});
  if (front > 0) l.field.blocks.push_back({2, 0, front, 1});
  return l;
}

inline LevelPack SmallPack(int levels) {
  LevelPack p;
  p.source = "test";
  for (int i = 1; i <= levels; ++i) p.levels.push_back(SmallLevel("Level " + std::to_string(i)));
  return p;
}

class GameTest : public korrin_test::EngineTest {
 protected:
  static constexpr double kDt = 1.0 / 60.0;

  GameTest() { korrin::Screen::SetSize(1080, 1920); }
  ~GameTest() override { korrin::Screen::Reset(); }

  void Install(const LevelPack& p) {
    pack = p;
    InstallGameScenes(engine, pack);
  }
  // From the launcher, as a run starts; frames until the stored level is open.
  void Launch() {
    engine.LoadSceneNow(0);
    Frames(3);
  }
  void Frames(int n) { engine.RunFrames(n, kDt); }

  korrin::SceneObject* Find(const char* name) { return korrin::SceneObject::Find(name); }

  // A press and release at `at` (screen pixels), a frame each.
  void Tap(korrin::Vec2 at) {
    input.SetPointer(at, true);
    Frames(1);
    input.SetPointer(at, false);
    Frames(1);
  }
  // Taps the middle of a named interface object.
  void TapObject(const char* name) {
    korrin::SceneObject& o = korrin::SceneObject::RequireFind(name);
    Tap(korrin::RectTransform::Of(o)->worldBounds().center());
  }
  void Dispatch(GameEvent e) { korrin::Tweens::dispatchEvent(static_cast<int>(e)); }

  // The player's first touch, then the level won and "Next" pressed once the win panel shows.
  void WinAndNext() {
    Tap({540, 300});
    Dispatch(GameEvent::LevelComplete);
    Frames(70);
    TapObject(game_scene::kNextButtonName);
    Frames(2);
  }

  int Progress() const { return korrin::KeyValueStore::Global().GetInt(LevelLoader::kProgressKey, 1); }
  bool Stored(const char* key) const { return korrin::KeyValueStore::Global().HasKey(key); }

  TempStore store;
  LevelPack pack;
};

}  // namespace game_test
