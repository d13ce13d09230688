#pragma once
// LevelManager: the toolkit's template-based level progression, one per level scene.
//
// Every level is an object template of `levelData`, created inside this one scene as a child of
// the manager named "Level Template". The list index of the next level is stored under
// "Level Idx Pref" (default 0); it grows by one per advance until it reaches the list length, and
// from then on every level is a random one among positions 1..count-1 (the first template is never
// drawn). The manager and its bag are rebuilt on every scene load.
//
// Give the list to the constructor or set it with AddComponentWith: the bag is filled at creation.
// A list set after creation still works: the bag is filled when first drawn from, if empty.
#include <string>
#include <vector>

#include "game/levels/LevelListData.hpp"
#include "korrin/core/engine.hpp"
#include "motion/ShuffleBag.hpp"

class LevelManager : public korrin::Component {
 public:
  static constexpr const char* TEMPLATE_NAME = "Level Template";
  static constexpr const char* SAVE_INDEX_PREF = "Level Idx Pref";

  explicit LevelManager(korrin::Ref<LevelListData> levelData = {}) : levelData(levelData) {}

  // Set per scene.
  korrin::Ref<LevelListData> levelData;
  // List positions 1..count-1, rebuilt at creation (or at the first draw when `levelData` came late).
  ShuffleBag<int> levelBag;

  // The templates of `levelData` (MissingReference when there is none).
  const std::vector<korrin::Ref<korrin::SceneObject>>& levelList() const;
  // The value under "Level Idx Pref"; SetSaveIndex writes it at once.
  int saveIndex() const;
  void SetSaveIndex(int value);
  bool hasPlayedAllLevels() const;
  // A launcher is running: the scene was not opened on its own for testing.
  bool notInTestScene() const;

  // Creates a copy of the template at `index` under this object, named "Level Template", last
  // among its siblings, at local position zero. An index at or past the end does nothing.
  void LoadLevelByIndex(int index);
  // Advances "Level Idx Pref" (while a launcher has run and levels remain), then reopens the scene.
  void LoadNewLevel();
  // Reopens the active scene by its index.
  void ReloadScene();

  void OnCreate() override;
  void OnStart() override;

 private:
  void Load();
  int GetLevelIndex();
  int RandomLevelIdx();
  void InitLevelBag();
};
