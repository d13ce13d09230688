/*
 * Places a copy of the current level's template under this object. The index follows the saved one
 * until the list is played through, then comes from a shuffle bag; LoadNewLevel advances the save
 * and reloads the active scene.
 */
#include "game/levels/LevelManager.hpp"

#include "game/levels/GameLauncher.hpp"
#include "korrin/core/kvstore.hpp"
#include "korrin/core/scene.hpp"

const std::vector<korrin::Ref<korrin::SceneObject>>& LevelManager::levelList() const { return levelData->levelList; }

int LevelManager::saveIndex() const { return korrin::KeyValueStore::Global().GetInt(SAVE_INDEX_PREF, 0); }

void LevelManager::SetSaveIndex(int value) { korrin::KeyValueStore::Global().SetInt(SAVE_INDEX_PREF, value); }

bool LevelManager::hasPlayedAllLevels() const { return saveIndex() >= static_cast<int>(levelList().size()); }

bool LevelManager::notInTestScene() const { return GameLauncher::isLoaded(); }

// Without a list yet the bag waits for the first draw, so a list set after creation still works.
void LevelManager::OnCreate() {
  if (levelData) InitLevelBag();
}

void LevelManager::OnStart() {
  if (GameLauncher::isLoaded()) LoadLevelByIndex(GetLevelIndex());
}

// Starts from a new bag so that a second call doesn't add entries twice. Index 0 is left out of
// the random draw: four levels give 1, 2 and 3.
void LevelManager::InitLevelBag() {
  levelBag = ShuffleBag<int>();
  const int count = static_cast<int>(levelList().size());
  for (int i = 1; i < count; ++i) levelBag.Add(i);
}

int LevelManager::GetLevelIndex() { return hasPlayedAllLevels() ? RandomLevelIdx() : saveIndex(); }

// A bag built at creation is never empty (it cycles), so an empty one was never filled.
int LevelManager::RandomLevelIdx() {
  if (levelBag.Count() == 0) InitLevelBag();
  return levelBag.Next();
}

// An index past the end is ignored, while a negative one reaches the list's operator[] and throws.
void LevelManager::LoadLevelByIndex(int index) {
  if (index >= static_cast<int>(levelList().size())) return;
  korrin::SceneObject* copy = korrin::Instantiate((*levelData)[index], &transform());
  copy->SetName(TEMPLATE_NAME);
  copy->transform().SetAsLastSibling();
  copy->transform().SetLocalPosition(korrin::Vec3::zero());
}

void LevelManager::Load() { LoadLevelByIndex(GetLevelIndex()); }

// The save stops at the list size: with five levels 4 becomes 5, and later calls only reload.
void LevelManager::LoadNewLevel() {
  if (!GameLauncher::notLoaded() && !hasPlayedAllLevels()) SetSaveIndex(saveIndex() + 1);
  ReloadScene();
}

void LevelManager::ReloadScene() { korrin::Scenes::Load(korrin::Scenes::activeIndex()); }
