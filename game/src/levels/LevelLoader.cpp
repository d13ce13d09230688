#include "game/levels/LevelLoader.hpp"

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
  SetLevel(level() + 1);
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
  if (next < 1) {
    korrin::log::Warning("LevelLoader: stored \"%s\" is %d, below the first level; opening level 1", kProgressKey,
                         next);
    next = 1;
  }
  korrin::Scenes::Load(next);
}

void LevelLoader::LoadRandomLevel() { korrin::Scenes::Load(levelBag.Next()); }
