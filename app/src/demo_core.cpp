// A headless demo of the engine: a launcher scene opens a level scene in which numbered blocks
// advance a row every second and lose a point per hit from a periodic "shot"; it prints what happened.
// Like the game, it tells the analytics log when the level starts and when it is won.
#include <cstdio>
#include <string>

#include "demo.hpp"
#include "korrin/core/random.hpp"
#ifdef HAVE_KORRIN_PKG_ANALYTICS
#include "korrin/analytics/analytics.hpp"
#endif

namespace korrin::app {
namespace {

constexpr int kBlocks = 5;

void Say(const char* fmt, const std::string& what) {
  std::printf("[%6.2fs] ", Time::timeAsDouble());
  std::printf(fmt, what.c_str());
  std::printf("\n");
}

struct Launcher : Component {
  void OnStart() override {
    Time::SetTargetFrameRate(60);
    Say("%s", "launcher: target frame rate 60, opening the level");
    Scenes::Load(1);
  }
};

struct Block : Component {
  int health = 3;
  int row = 0;
  void OnCreate() override { health = Random::Range(1, 4); }
  void OnStart() override { StartRoutine(Advance()); }
  Routine Advance() {
    for (;;) {
      co_await WaitSeconds{1.0};
      ++row;
      transform().Translate(Vec3{0, 0, -1}, Space::World);
      Say("%s", sceneObject().name() + " advances to row " + std::to_string(row));
    }
  }
  void Hit() {
    if (--health <= 0) {
      Say("%s", sceneObject().name() + " is destroyed");
      Destroy(&sceneObject());
    } else {
      Say("%s", sceneObject().name() + " hit, " + std::to_string(health) + " left");
    }
  }
  void OnDestroy() override { Say("%s", sceneObject().name() + " removed"); }
};

struct Shooter : Component {
  double next = 0.5;
  int shots = 0;
  int score = 0;  // the level's score: 100 per block
  void OnStart() override {
#ifdef HAVE_KORRIN_PKG_ANALYTICS
    Analytics::Global().GameStarted();
#endif
  }
  void OnUpdate() override {
    if (Time::timeAsDouble() < next) return;
    next += 0.7;
    std::vector<Block*> blocks;
    FindAllOfType<Block>(blocks);
    if (blocks.empty()) {
      Say("%s", "no block left: level won after " + std::to_string(shots) + " shots");
#ifdef HAVE_KORRIN_PKG_ANALYTICS
      Analytics::Global().GameFinished(static_cast<float>(score));
#endif
      Engine::Current().Quit();
      return;
    }
    ++shots;
    blocks[static_cast<size_t>(Random::Range(0, static_cast<int>(blocks.size())))]->Hit();
  }
};

}  // namespace

int RunCoreDemo(Engine& engine, const Options& options) {
  engine.SetSceneList({
      {"Launcher", [](Scene&) { SceneObject::Create("Launcher")->AddComponent<Launcher>(); }},
      {"Level 1",
       [](Scene& scene) {
         Say("%s", "scene '" + scene.name() + "' loaded");
         for (int i = 0; i < kBlocks; ++i) {
           SceneObject* b = SceneObject::Create("Block " + std::to_string(i + 1));
           b->transform().SetPosition(Vec3{static_cast<float>(i) - 2.0f, 0.5f, 8.0f});
           b->SetTag("Enemy");
           b->AddComponent<Block>();
         }
         SceneObject::Create("Player")->AddComponent<Shooter>()->score = kBlocks * 100;
       }},
  });
  engine.LoadSceneNow(0);
  const double seconds = options.seconds > 0 ? options.seconds : 10.0;
  engine.RunFor(seconds, 1.0 / 60);
  std::printf("ran %lld frames, %.2f s of game time, %zu objects left\n",
              static_cast<long long>(Time::frameCount()), Time::timeAsDouble(), engine.objectCount());
  return 0;
}

}  // namespace korrin::app
