/*
 * Keeps one launcher across scene loads, sets the target frame rate to 60 and loads scene 1.
 * LauncherRecord stays in the engine, so notLoaded remains false for that run even once the
 * launcher is gone.
 */
#include "game/levels/GameLauncher.hpp"

#include "korrin/core/scene.hpp"
#include "korrin/core/time.hpp"

namespace {
// Remembers, for the life of one engine (one run), that a launcher registered.
struct LauncherRecord : korrin::EngineSystem {};
}  // namespace

bool GameLauncher::isLoaded() { return instance.get() != nullptr; }

bool GameLauncher::notLoaded() {
  korrin::Engine* engine = korrin::Engine::TryCurrent();
  return engine == nullptr || engine->GetSystem<LauncherRecord>() == nullptr;
}

void GameLauncher::OnCreate() {
  // A second launcher removes its own object and leaves instance alone.
  if (isLoaded()) {
    korrin::Destroy(&sceneObject());
    return;
  }
  instance = this;
  korrin::Engine::Current().AddSystem<LauncherRecord>(0);
  korrin::KeepAcrossLoads(&sceneObject());
}

void GameLauncher::OnStart() {
  korrin::Time::SetTargetFrameRate(60);
  korrin::Scenes::Load(1);
}
