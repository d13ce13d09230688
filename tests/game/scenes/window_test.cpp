// A level scene in a window (SDL's offscreen video driver), played through real SDL mouse events:
// press, drag, release fires, the turn runs to its end and the block in front loses points.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "korrin/render/render_system.hpp"
#include "korrin_test/gl_context.hpp"

namespace {

// Writes the turn's events, in order, into `events`.
class TurnEvents : public korrin::Component {
 public:
  explicit TurnEvents(std::vector<std::string>* out) : events(out) {}
  std::vector<std::string>* events;
  void OnCreate() override {
    std::vector<std::string>* e = events;
    TweenExt::Add(*this, GameEvent::LevelStart, [e] { e->push_back("LevelStart"); });
    TweenExt::Add(*this, GameEvent::TurnStart, [e] { e->push_back("TurnStart"); });
    TweenExt::Add(*this, GameEvent::TurnEnd, [e] { e->push_back("TurnEnd"); });
  }
};

class WindowedLevel : public game_test::GameTest {
 protected:
  static constexpr int kW = 270, kH = 480;

  void SetUp() override {
    korrin::WindowSettings s;
    s.width = kW;
    s.height = kH;
    s.highDpi = false;
    s.headless = false;  // a real window, which SDL's offscreen driver keeps off screen
    try {
      korrin::RenderSystem::Open(engine, s);
    } catch (const std::exception& e) {
      KORRIN_NO_GL_CONTEXT(e.what());
    }
  }

  // SDL's coordinates: from the window's top left.
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    const Uint32 id = w ? SDL_GetWindowID(w) : 0;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = id;
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    e.window.windowID = w ? SDL_GetWindowID(w) : 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // A click with the mouse on an interface object (y up on screen, down in SDL).
  void Click(const char* name) {
    const korrin::Vec2 c = korrin::RectTransform::Of(korrin::SceneObject::RequireFind(name))->worldBounds().center();
    const int x = static_cast<int>(c.x), y = kH - static_cast<int>(c.y);
    Mouse(SDL_MOUSEMOTION, x, y);
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Frames(2);
    Mouse(SDL_MOUSEBUTTONUP, x, y);
    Frames(2);
  }
};

TEST_F(WindowedLevel, ADragAndReleaseWithTheMouseFiresAndTheTurnHitsAndEnds) {
  ASSERT_EQ(korrin::Screen::width(), kW);
  LevelPack p;
  p.source = "test";
  p.levels.push_back(game_test::SmallLevel("Window Level", 0, 5));
  p.levels.back().field.blocks.push_back({0, 4, 3, 1});  // a second block, so the hit wins nothing
  Install(p);
  Launch();
  ASSERT_EQ(korrin::Scenes::activeName(), "Window Level");
  // From here on the engine's input is the window's: SDL events, not the fixture's script.
  std::vector<std::string> events;
  korrin::SceneObject::Create("Turn Events")->AddComponent<TurnEvents>(&events);
  // Held by handle: a shot that takes all five points removes the block before the turn ends.
  korrin::Ref<Enemy> front;
  std::vector<Enemy*> blocks;
  engine.FindAllOfType(blocks);
  for (Enemy* b : blocks)
    if (b->health == 5) front = b;
  ASSERT_TRUE(front);

  // Press in the middle, drag a few pixels sideways and back, release: straight ahead.
  Mouse(SDL_MOUSEMOTION, kW / 2, kH / 2);
  Mouse(SDL_MOUSEBUTTONDOWN, kW / 2, kH / 2);
  Frames(2);
  Mouse(SDL_MOUSEMOTION, kW / 2 + 3, kH / 2);
  Frames(2);
  Mouse(SDL_MOUSEMOTION, kW / 2, kH / 2);
  Frames(2);
  Mouse(SDL_MOUSEBUTTONUP, kW / 2, kH / 2);
  Frames(2);
  ASSERT_EQ(events, (std::vector<std::string>{"LevelStart", "TurnStart"}));
  for (int i = 0; i < 60 * 20 && events.size() < 3; ++i) Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"LevelStart", "TurnStart", "TurnEnd"}));
  EXPECT_TRUE(!front || front->health < 5) << "the shot hit the block in front";
}

TEST_F(WindowedLevel, LosingFocusPausesTheFlightAndClosingTheWindowQuitsWithTheProgressSaved) {
  Install(game_test::SmallPack(2));
  Launch();
  Mouse(SDL_MOUSEMOTION, kW / 2, kH / 2);
  Mouse(SDL_MOUSEBUTTONDOWN, kW / 2, kH / 2);
  Frames(3);
  Mouse(SDL_MOUSEBUTTONUP, kW / 2, kH / 2);
  Frames(6);
  korrin::Transform& ball = korrin::SceneObject::RequireFind("Bullet").transform();
  ASSERT_GT(ball.position().z, 0.1f) << "the shot is on its way";

  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(1);
  EXPECT_TRUE(engine.paused());
  const korrin::Vec3 held = ball.position();
  Frames(30);
  EXPECT_EQ(ball.position(), held) << "no game time passes while the window is in the background";
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frames(5);
  EXPECT_FALSE(engine.paused());
  EXPECT_NE(ball.position(), held);

  // Won and advanced with a click on "Next", then the window closed.
  Dispatch(GameEvent::LevelComplete);
  Frames(75);
  Click(game_scene::kNextButtonName);
  EXPECT_EQ(korrin::Scenes::activeIndex(), 2);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  Frames(1);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(korrin::KeyValueStore(store.file()).GetInt("LevelProgress"), 2) << "on disk already";
}

}  // namespace
