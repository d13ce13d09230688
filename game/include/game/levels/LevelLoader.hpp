#pragma once
// LevelLoader: the game's level progression over the scene list.
//
// Scene 0 is the launcher; scenes 1..N are the levels, level k being scene k. The scene index of
// the level to play next is stored under "LevelProgress" (default 1) in the global key-value
// store; it grows by one per advance and has no upper bound. Once it exceeds the number of level
// scenes, levels are served from `levelBag`: every level once per cycle, in shuffled order.
//
// Every level scene holds its own LevelLoader. The first one of a run registers, survives scene
// loads and, when first active, opens the stored level; later ones destroy their scene object at
// creation (so it must hold nothing else) and open nothing. The registered loader keeps its bag
// across loads, so random replays walk whole cycles within a run.
#include "korrin/core/engine.hpp"
#include "motion/ShuffleBag.hpp"

class LevelLoader : public korrin::Component {
 public:
  static constexpr const char* kProgressKey = "LevelProgress";

  // The registered loader.
  static inline korrin::Ref<LevelLoader> instance;

  // Scene indices of the levels, for the random replays; filled once, when first active.
  ShuffleBag<int> levelBag;

  // Number of level scenes: the scene list's length minus the launcher.
  static int levelCount();
  // The value under "LevelProgress"; SetLevel writes it to the store at once.
  static int level();
  static void SetLevel(int value);
  static bool hasPlayedAllLevels();

  // Advances "LevelProgress" by one and opens the next level, or a random one once all have been
  // played. Without a registered loader it only reopens the active scene.
  static void LoadNewLevel();
  // Reopens the active scene by its index.
  static void ReloadLevel();
  // Adds the scene indices 1..levelCount to the bag, ascending.
  void InitLevelBag();

  void OnCreate() override;
  void OnStart() override;

 private:
  void LoadLevelOnStart();
  void LoadNextLevel();
  void LoadRandomLevel();
};
