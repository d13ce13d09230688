#pragma once
// The game's scenes: the launcher and one scene per level of a pack.
//
// Scene list (InstallGameScenes):
//   0      "Launcher": only the GameLauncher, which fixes 60 fps and opens scene 1;
//   1..N   level k of the pack, named by the level's name (unique in a pack, so the back button,
//          which reopens the active scene by name, reopens this level).
// Each level scene (BuildLevelScene) holds its own LevelLoader on an object of its own (the first
// of a run opens the level stored under "LevelProgress"; the others remove themselves), the
// playfield of the level, a post-processing volume, the level flow (CheckFirstInput starts the
// level, CheckResetScene reopens it on Esc or Backspace) and the interface: a UIManager with its
// four panels over two backdrops and a UIController listening to LevelStart, LevelFail and
// LevelComplete. Between shots the keyboard's axes move the aim the next drag starts from and
// show its preview; only the pointer fires.
//
// Objects another program drives through the real pointer (the autoplay bot, tests):
//   kAimInputName    the aim input (KorrinRotateInput): press anywhere, drag sideways, release;
//   kNextButtonName  the win panel's "Next" button (UIController::NextLevel);
//   kRetryButtonName the fail panel's "Retry" button (UIController::ResetLevel).
// The panels are kStartPanelName, kInGamePanelName, kWinPanelName and kFailPanelName; the in-game
// panel's kLevelLabelName shows "LEVEL k" for scene k.
#include "game/levels/LevelFile.hpp"

namespace korrin {
class Engine;
}

namespace game_scene {
inline constexpr const char* kLauncherSceneName = "Launcher";
inline constexpr const char* kAimInputName = "Aim Input";
inline constexpr const char* kNextButtonName = "Next Button";
inline constexpr const char* kRetryButtonName = "Retry Button";
inline constexpr const char* kStartPanelName = "Start Panel";
inline constexpr const char* kInGamePanelName = "In Game Panel";
inline constexpr const char* kWinPanelName = "Win Panel";
inline constexpr const char* kFailPanelName = "Fail Panel";
inline constexpr const char* kLevelLabelName = "Level Label";
inline constexpr const char* kStartText = "drag to aim";
}  // namespace game_scene

// Sets the engine's scene list from the pack (each level copied into its scene's builder). An
// empty pack, or two levels of one name, throw std::invalid_argument naming them; nothing is set.
void InstallGameScenes(korrin::Engine& engine, const LevelPack& pack);

// Builds one level scene into the active scene (its index is the level number shown). A level
// the playfield builder refuses throws std::invalid_argument naming the level's file.
void BuildLevelScene(const LevelDesc& level);

