// The scene list: the launcher, then one scene per level of the pack.
#include <set>
#include <stdexcept>
#include <vector>

#include "game/KorrinGame.hpp"
#include "game/levels/GameLauncher.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/scene_object.hpp"

void InstallGameScenes(korrin::Engine& engine, const LevelPack& pack) {
  if (pack.levels.empty()) throw std::invalid_argument("level pack '" + pack.source + "' holds no level");
  // Scenes are found by name (the back button reopens one by name): every name must be one scene's.
  std::set<std::string, std::less<>> names{game_scene::kLauncherSceneName};
  for (const LevelDesc& level : pack.levels)
    if (!names.insert(level.name).second)
      throw std::invalid_argument(level.file + ": level name '" + level.name + "' is already the name of " +
                                  (level.name == game_scene::kLauncherSceneName ? "the launcher scene" : "another level"));

  std::vector<korrin::SceneEntry> list;
  list.reserve(pack.levels.size() + 1);
  list.push_back({game_scene::kLauncherSceneName,
                  [](korrin::Scene&) { korrin::SceneObject::Create("Game Launcher")->AddComponent<GameLauncher>(); }});
  for (const LevelDesc& level : pack.levels)
    list.push_back({level.name, [level](korrin::Scene&) { BuildLevelScene(level); }});
  engine.SetSceneList(std::move(list));
}
