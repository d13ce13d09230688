#include "game/levels/LevelLoader.hpp"

#include <algorithm>

#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/scene.hpp"

int LevelLoader::levelCount() { return korrin::Scenes::count() - 1; }

int LevelLoader::level() { return korrin::KeyValueStore::Global().GetInt(kProgressKey, 1); }

void LevelLoader::SetLevel(int value) { korrin::KeyValueStore::Global().SetInt(kProgressKey, value); }

bool LevelLoader::hasPlayedAllLevels() { return level() > levelCount(); }

void LevelLoader::LoadNewLevel() {
  LevelLoader* loader = instance.get();
  if (!loader) {
    ReloadLevel();
    return;
  }
  // A value below the first level stands for level 1 (see LoadNextLevel), so the advance leads on
  // from there.
  SetLevel(std::max(level(), 1) + 1);
  loader->LoadLevelOnStart();
}

void LevelLoader::ReloadLevel() { korrin::Scenes::Load(korrin::Scenes::activeIndex()); }

void LevelLoader::InitLevelBag() {
  for (int i = 1; i <= levelCount(); ++i) levelBag.Add(i);
}

void LevelLoader::OnCreate() {
  if (instance.get()) {
    korrin::Destroy(&sceneObject());
    return;
  }
  instance = this;
  korrin::KeepAcrossLoads(&sceneObject());
}

void LevelLoader::OnStart() {
  InitLevelBag();
  LoadLevelOnStart();
}

void LevelLoader::LoadLevelOnStart() {
  if (hasPlayedAllLevels()) LoadRandomLevel();
  else LoadNextLevel();
}

void LevelLoader::LoadNextLevel() {
  int next = level();
  // Scene 0 is the launcher, not a level: a stored value below 1 can only come from a damaged or
  // hand-edited store, and opening the launcher again would leave the player on an empty scene.
  // The repair is written back, so the next advance goes to level 2.
  if (next < 1) {
    korrin::log::Warning("LevelLoader: stored \"%s\" is %d, below the first level; opening level 1 and storing 1",
                         kProgressKey, next);
    next = 1;
    SetLevel(next);
  }
  korrin::Scenes::Load(next);
}

void LevelLoader::LoadRandomLevel() { korrin::Scenes::Load(levelBag.Next()); }
