/*
 * Reports the game's state to a hosting page as a line of JSON, sent when the text changes. A
 * counter component in each level scene listens for game events and adds to totals shared by the
 * file. The engine system creates that component after a scene load and, on each render, combines
 * the totals with the level, the pause state and the end panel's button. With no page the system
 * is not added, and none of this runs.
 */
#if defined(HAVE_KORRIN_GAME) && defined(HAVE_KORRIN_PLATFORM_RENDER)
#include "page_status.hpp"

#include <cstdio>
#include <cstring>

#include "events/GameEvent.hpp"
#include "events/TweenExt.hpp"
#include "game/KorrinGame.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/levels/LevelLoader.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/host.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/button.hpp"
#include "korrin/ui/rect_transform.hpp"

namespace korrin::app {
namespace {

// Kept outside PageCounter so that the totals carry over from one level scene to the next.
struct Counts {
  int turns = 0, hits = 0, won = 0, lost = 0;
} gCounts;

// Counts the level scene's turns, hits and ends; one per level scene, gone with it.
class PageCounter : public Component, public EnemyHitListener {
 public:
  void OnCreate() override {
    TweenExt::Add(*this, GameEvent::TurnEnd, [] { ++gCounts.turns; });
    TweenExt::Add(*this, GameEvent::LevelComplete, [] { ++gCounts.won; });
    // Every hurt at or below zero health fails the level again: a level counts once.
    const Ref<PageCounter> self(this);
    TweenExt::Add(*this, GameEvent::LevelFail, [self] {
      if (self->failed_) return;
      self->failed_ = true;
      ++gCounts.lost;
    });
    Enemy::AddHitListener(*this, *this);
  }
  // Undoes the registration in OnCreate, so that no hit reaches a destroyed counter.
  void OnDestroy() override { Enemy::RemoveHitListener(*this); }
  void OnEnemyHit(Enemy&, const Ref<PlayerBullet>&, bool) override { ++gCounts.hits; }

 private:
  // Belongs to the component, not the totals: a newly loaded level scene gets a new counter and
  // can be counted as lost again.
  bool failed_ = false;
};

// The end panel's control when it can be pressed, with its centre (y down); false otherwise.
bool EndControl(const char*& name, int& x, int& y) {
  // The next button is tried first and wins if both can be pressed. The outputs are written only
  // on success.
  for (const char* candidate : {game_scene::kNextButtonName, game_scene::kRetryButtonName}) {
    SceneObject* o = SceneObject::Find(candidate);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) continue;
    const auto* rect = dynamic_cast<const RectTransform*>(&b->transform());
    if (!rect) continue;
    const Rect r = rect->worldBounds();
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    if (cx < 0 || cy < 0 || cx > static_cast<float>(Screen::width()) || cy > static_cast<float>(Screen::height()))
      continue;
    name = candidate;
    x = static_cast<int>(cx);
    // Flips y to count from the top: on a screen 960 high, a centre at 200.7 becomes 960 - 200 =
    // 760.
    y = Screen::height() - static_cast<int>(cy);
    return true;
  }
  return false;
}

class PageStatusSystem : public EngineSystem {
 public:
  void SceneLoaded(Scene&) override { fresh_ = true; }

  void BeginFrame(Engine&) override {
    // The load's builder has run by now; a level scene gets its counter.
    if (!fresh_) return;
    fresh_ = false;
    // Scene index 0 gets no counter. The search prevents a second one, which would count every
    // event twice.
    if (Scenes::activeIndex() > 0 && !FindFirstOfType<PageCounter>(true))
      SceneObject::Create("~Page Counter")->AddComponent<PageCounter>();
  }

  void Render(Engine& engine) override {
    // Must be as large as `last_`, since the copy below takes the full size of this buffer.
    char text[sizeof last_];
    const char* control = nullptr;
    int x = 0, y = 0;
    const bool shown = EndControl(control, x, y);
    int n = std::snprintf(text, sizeof text,
                          "{\"level\":%d,\"turns\":%d,\"hits\":%d,\"won\":%d,\"lost\":%d,\"progress\":%d,\"paused\":%s,",
                          Scenes::activeIndex(), gCounts.turns, gCounts.hits, gCounts.won, gCounts.lost,
                          LevelLoader::level(), engine.paused() ? "true" : "false");
    // snprintf returns the length it needed, so a value at or above the size means the text was
    // cut; nothing is sent then.
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return;
    const size_t used = static_cast<size_t>(n);
    if (shown)
      n = std::snprintf(text + used, sizeof text - used, "\"button\":\"%s\",\"buttonAt\":[%d,%d]}", control, x, y);
    else
      n = std::snprintf(text + used, sizeof text - used, "\"button\":null,\"buttonAt\":null}");
    // `last_` starts empty, so the first complete text always goes out.
    if (n < 0 || used + static_cast<size_t>(n) >= sizeof text || std::strcmp(text, last_) == 0) return;
    std::memcpy(last_, text, sizeof text);
    host::PublishStatus(last_);
  }

 private:
  bool fresh_ = false;
  char last_[256] = {};
};

}  // namespace

void AddPageStatus(Engine& engine) {
  if (!host::HasPage()) return;  // nobody to show it to: no work per frame
  // The totals are static, so they are cleared here before the system first reads them.
  gCounts = {};
  engine.AddSystem<PageStatusSystem>(1100);
}

}  // namespace korrin::app
#endif
