// The level's look: the palette reaches every material the builder makes, blocks wear the colour
// of their health as it drops, and hits, deaths and a win fire their effects.
#include <gtest/gtest.h>

#include <vector>

#include "../turn/turn_fixture.hpp"
#include "events/TweenExt.hpp"
#include "game/gameplay/BlockLook.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "korrin/core/log.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/light.hpp"
#include "korrin/render/line_renderer.hpp"
#include "korrin/render/particles.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/ui/label.hpp"

using namespace korrin;
using turn_test::TurnTest;

namespace {

// Colours far apart, so a mix-up shows.
PlayfieldColours Custom() {
  PlayfieldColours c;
  c.background = {0.9f, 0.1f, 0.8f, 1};
  c.floor = {0.2f, 0.9f, 0.2f, 1};
  c.wall = {0.1f, 0.2f, 0.9f, 1};
  c.obstacle = {0.5f, 0.3f, 0.1f, 1};
  c.tank = {0.1f, 0.1f, 0.1f, 1};
  c.player = {0.9f, 0.9f, 0.1f, 1};
  // Light, middle and dark, in order of health: 1 takes the first colour, 2 the second, 3 and
  // above the last. The tests below index this ramp directly, so a change in its order or length
  // changes what they expect.
  c.blockRamp = {{1, 0.95f, 0.6f, 1}, {0.95f, 0.65f, 0.2f, 1}, {0.1f, 0.1f, 0.5f, 1}};
  return c;
}

::testing::AssertionResult SameColour(Color a, Color b) {
  // Alpha is left out of the comparison, and the tolerance only absorbs float rounding: a step of
  // one part in 255 is about 0.004 and already counts as a different colour.
  if (std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") vs (" << b.r << ", " << b.g
                                       << ", " << b.b << ")";
}

// Also while a hit blink hides the model.
Color ModelColour(SceneObject& o) { return o.GetComponentInChildren<MeshRenderer>(true)->sharedMaterial()->color(); }

class LookTest : public TurnTest {
 protected:
  // Matches by the start of the name, so numbered or suffixed copies count too. Emitters with no
  // particles in the air are left out, which makes the result the effects visible at this moment,
  // not the copies that exist.
  std::vector<ParticleEmitter*> LiveCopies(const char* name) {
    std::vector<ParticleEmitter*> all, out;
    engine.FindAllOfType(all);
    for (ParticleEmitter* e : all)
      if (e->sceneObject().name().starts_with(name) && e->particleCount() > 0) out.push_back(e);
    return out;
  }
  // Needs a built level, since the lookup of the figures' parent must succeed. Inactive children
  // are skipped because a figure back in its pool is still a child here and may still hold its old
  // text.
  int FiguresShowing(const char* text) {
    int n = 0;
    for (Transform* c : SceneObject::RequireFind("Figures").transform().children())
      if (Label* l = c->sceneObject().GetComponent<Label>(); l && c->sceneObject().activeSelf() && l->text() == text) ++n;
    return n;
  }
};

TEST_F(LookTest, ThePaletteReachesEveryMaterial) {
  PlayfieldDesc d;
  d.colours = Custom();
  d.blocks = {{1, 2, 1}, {3, 3, 2}, {5, 4, 3}, {6, 6, 9}};  // 9 is above the ramp: its last colour
  d.obstacles = {{2, 5}};
  d.tank = PlayfieldBlock{4, 7, 12};
  Build(d);
  Step();
  const PlayfieldColours& c = d.colours;

  EXPECT_TRUE(SameColour(field.camera->backgroundColor, c.background));
  // The floor's strips, one per column: the floor's colour, every other one a shade towards the walls.
  std::vector<MeshRenderer*> strips;
  SceneObject::RequireFind("Floor").GetComponentsInChildren(strips);
  // Asserted, not expected: the loop below takes a strip's index as its column, which means
  // nothing with another number of strips.
  ASSERT_EQ(strips.size(), static_cast<size_t>(d.columns));
  for (size_t i = 0; i < strips.size(); ++i) {
    const Color got = strips[i]->sharedMaterial()->color();
    if (i % 2 == 0) {
      EXPECT_TRUE(SameColour(got, c.floor)) << "column " << i;
      continue;
    }
    EXPECT_FALSE(SameColour(got, c.floor)) << "column " << i;
    // The exact share of the mix is left open. The floor's blue is 0.2 and the wall's 0.9, so a
    // strip passes when its blue lies strictly between them.
    EXPECT_GT(got.b, c.floor.b) << "towards the blue wall, column " << i;
    EXPECT_LT(got.b, c.wall.b) << "column " << i;
  }
  for (const char* wall : {"Left Wall", "Right Wall", "Far Wall"})
    EXPECT_TRUE(SameColour(ModelColour(SceneObject::RequireFind(wall)), c.wall)) << wall;
  EXPECT_TRUE(SameColour(ModelColour(SceneObject::RequireFind("Obstacle")), c.obstacle));
  EXPECT_TRUE(SameColour(ModelColour(*field.tank), c.tank));
  EXPECT_TRUE(SameColour(ModelColour(field.player->sceneObject()), c.player));
  // Expected colours for health 1, 2, 3 and 9 on a three-step ramp: 9 is held at the last step,
  // the same as 3.
  const Color ramp[] = {c.blockRamp[0], c.blockRamp[1], c.blockRamp[2], c.blockRamp[2]};
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameColour(ModelColour(*field.blocks[i]), ramp[i])) << "block " << i;
  // The player's bar fills in the player's colour; the confetti flies in the ramp's colours.
  auto* bar = SceneObject::RequireFind("Player Health").GetComponent<PlayerHealthBar>();
  EXPECT_TRUE(SameColour(bar->barFill->color(), c.player));
  SceneObject& confetti = *RequireFirstOfType<EnemyManager>().confettiNode;
  int pieces = 0;
  for (Transform* t : confetti.transform().children()) {
    auto* e = t->sceneObject().GetComponent<ParticleEmitter>();
    ASSERT_NE(e, nullptr);
    bool fromRamp = false;
    for (const Color& r : c.blockRamp) fromRamp = fromRamp || SameColour(e->startColor, r);
    EXPECT_TRUE(fromRamp);
    ++pieces;
  }
  // Without this the loop would pass on a confetti node with no children.
  EXPECT_GE(pieces, 1);
}

TEST_F(LookTest, NumbersContrastWithTheirBlock) {
  PlayfieldDesc d;
  d.colours = Custom();  // light, middle and dark steps
  d.blocks = {{1, 2, 1}, {3, 2, 2}, {5, 2, 3}};
  d.tank = PlayfieldBlock{3, 6, 5};
  Build(d);
  Step();
  const BlockLook& look = *FindFirstOfType<BlockLook>();
  // Health 1, 2 and 3 pick the light, middle and dark step. The middle one, (0.95, 0.65, 0.2), has
  // a relative luminance near 0.46, so white on it reaches only 1.05 / 0.51, about 2:1, and dark
  // ink is due.
  const Color inks[] = {look.darkInk, look.darkInk, look.lightInk};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(SameColour(field.blocks[i]->GetComponentInChildren<Label>()->color(), inks[i])) << "block " << i;
  EXPECT_TRUE(SameColour(field.tank->GetComponentInChildren<Label>()->color(), look.lightInk)) << "the dark tank";
  // White wins on a middle colour as soon as it reads as large text (3:1), dark only below.
  struct Case {
    Color surface;
    bool white;
  } cases[] = {{{1, 0.8f, 0.16f, 1}, false}, {{0.97f, 0.3f, 0.33f, 1}, true}, {{0.25f, 0.47f, 0.97f, 1}, true},
               {{0.93f, 0.94f, 0.98f, 1}, false}, {{0, 0, 0, 1}, true}};
  // The rule is not "take the higher contrast". The red (0.97, 0.3, 0.33) has a luminance near
  // 0.26: white gives about 3.4:1 and black would give about 6:1, yet light ink is expected
  // because it passes 3:1. The yellow gives white only about 1.5:1, so it gets dark ink.
  for (const Case& k : cases)
    EXPECT_TRUE(SameColour(BlockLook::InkOn(k.surface, look.darkInk, look.lightInk), k.white ? look.lightInk : look.darkInk))
        << k.surface.r << ", " << k.surface.g << ", " << k.surface.b;
}

TEST_F(LookTest, FiguresLabelsAndTheAimLineReadOnTheLevelsFloor) {
  struct Case {
    const char* name;
    Color floor, background;
    bool lightInk;
  } cases[] = {{"light", {0.93f, 0.94f, 0.98f, 1}, {0.42f, 0.71f, 0.97f, 1}, false},
               {"dark", {0.20f, 0.23f, 0.34f, 1}, {0.09f, 0.11f, 0.19f, 1}, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Starts the second case from a fresh scene; otherwise the lookups by type and name below
    // could find the first case's objects.
    engine.LoadSceneNow(0);
    PlayfieldDesc d;
    d.colours.floor = k.floor;
    d.colours.background = k.background;
    d.tank = PlayfieldBlock{3, 5, 4};
    Build(d);
    Step();
    const BlockLook& look = *FindFirstOfType<BlockLook>();
    // White on the light floor would have a contrast near 1.1:1, on the dark floor near 11:1, so
    // the two cases fall well on either side of the 3:1 limit.
    const Color ink = k.lightInk ? look.lightInk : look.darkInk;
    EXPECT_TRUE(SameColour(RequireFirstOfType<UIFigureManager>().labelTemplate->color(), ink)) << "the -1 figures";
    EXPECT_TRUE(SameColour(field.lines->GetComponent<LineRenderer>()->startColor, ink)) << "the aim line";
    EXPECT_TRUE(SameColour(SceneObject::RequireFind("Tank Health").GetComponent<TankHealthBar>()->mainLabel->color(), ink));
  }
}

TEST_F(LookTest, ABlockWearsTheColourOfItsHealthAsItDrops) {
  PlayfieldDesc d;
  d.colours = Custom();
  d.blocks = {{3, 4, 4}};  // above the three-step ramp
  Build(d);
  Step();
  SceneObject& block = *field.blocks[0];
  Enemy& enemy = block.RequireComponent<Enemy>();
  Label& number = *block.GetComponentInChildren<Label>();
  const BlockLook& look = *FindFirstOfType<BlockLook>();
  const std::vector<Color>& ramp = d.colours.blockRamp;
  // What the block shows after one more hit, starting from 4. The first hit, 4 to 3, changes the
  // number but not the colour, as both are held at the ramp's last step; the next two walk down to
  // the first.
  struct After {
    const char* text;
    Color colour;
    Color ink;
  } steps[] = {{"3", ramp[2], look.lightInk}, {"2", ramp[1], look.darkInk}, {"1", ramp[0], look.darkInk}};
  EXPECT_TRUE(SameColour(ModelColour(block), ramp[2]));
  for (const After& s : steps) {
    enemy.Hit();
    Step();
    EXPECT_EQ(number.text(), s.text);
    EXPECT_TRUE(SameColour(ModelColour(block), s.colour)) << "at " << s.text;
    EXPECT_TRUE(SameColour(number.color(), s.ink)) << "at " << s.text;
  }
  // The last point greys the block out and pales its number; the grey stays.
  enemy.Hit();
  Step();
  EXPECT_TRUE(SameColour(ModelColour(block), enemy.greyMat->color()));
  EXPECT_TRUE(SameColour(number.color(), look.deadInk));
  // Keeps the grey check above honest: if the grey equalled the last live colour, a block that
  // never changed its material would pass it.
  EXPECT_FALSE(SameColour(enemy.greyMat->color(), ramp[0]));
}

TEST_F(LookTest, AFlightThrowsSparksAtAHitABurstAtADeathAndConfettiAtTheWin) {
  PlayfieldDesc d;
  d.blocks = {{3, 2, 2}};  // straight ahead of the player
  Build(d);
  TweenExt::Dispatch(*field.player, GameEvent::LevelStart);
  Enemy& enemy = field.blocks[0]->RequireComponent<Enemy>();
  Aim(0);
  Release();
  // One counter for both flights. The first wait ends at 300 frames, the second at 900 in total,
  // so the second flight has at least 600 frames. The asserts after the loops tell a hit from a
  // wait that ran out.
  int frame = 0;
  while (enemy.health == 2 && frame++ < 300) Step();
  ASSERT_EQ(enemy.health, 1) << "the ball reached the block";
  Step();  // the burst is emitted in the emitter's next update
  EXPECT_EQ(LiveCopies("Enemy Hit").size(), 1u) << "sparks where it was touched";
  EXPECT_TRUE(LiveCopies("Enemy Dead").empty());
  EXPECT_EQ(FiguresShowing("-1"), 1);
  // The sparks leave the face towards the projectile, which comes from the player's side.
  const ParticleEmitter& sparks = *LiveCopies("Enemy Hit")[0];
  EXPECT_LT(sparks.transform().position().z, enemy.transform().position().z);
  // The player's side is towards smaller z. A forward z below -0.9 keeps the sparks within about
  // 26 degrees of straight back.
  EXPECT_LT(sparks.transform().forward().z, -0.9f);

  // The next turn: the block stepped a row nearer, on its last point; the ball pierces it.
  for (int i = 0; i < 400 && !field.input->enabled(); ++i) Step();
  ASSERT_TRUE(field.input->enabled()) << "the turn ended";
  Aim(0);
  Release();
  while (enemy.health == 1 && frame++ < 900) Step();
  ASSERT_LE(enemy.health, 0) << "the second flight reached it";
  Step();
  EXPECT_EQ(LiveCopies("Enemy Dead").size(), 1u) << "a burst where it died";
  // At least one, not exactly one: a figure from an earlier hit may still be rising.
  EXPECT_GE(FiguresShowing("-1"), 1);

  SceneObject& confetti = *RequireFirstOfType<EnemyManager>().confettiNode;
  for (int i = 0; i < 400 && !confetti.activeSelf(); ++i) Step();
  ASSERT_TRUE(confetti.activeSelf()) << "the level was won";
  // A few frames for the emitters to emit, as a burst comes in an emitter's own update and not at
  // the moment its node is switched on.
  Step(5);
  int flying = 0;
  for (Transform* t : confetti.transform().children()) flying += t->sceneObject().GetComponent<ParticleEmitter>()->particleCount();
  EXPECT_GT(flying, 50);
}

TEST_F(LookTest, AFigurePopsInAndSoDoesItsPooledCopyNextTime) {
  PlayfieldDesc d;
  Build(d);
  Step();
  const float size = RequireFirstOfType<UIFigureManager>().labelTemplate->transform().localScale().x;
  // The first round leaves its copy at the settled size, so the second shows that the pop's
  // starting scale is set again when a copy is reused.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "a new copy" : "the pooled copy");
    UIFigureManager::PlayDelta({0, 0.5f, 3}, 1);
    Transform* shown = nullptr;
    for (Transform* c : SceneObject::RequireFind("Figures").transform().children())
      if (c->sceneObject().activeSelf()) shown = c;
    ASSERT_NE(shown, nullptr);
    // No frame has run since the call, so the enlarged scale must be set by the call itself;
    // otherwise the figure could be drawn once at its normal size.
    EXPECT_NEAR(shown->localScale().x, size * UIFigureManager::kPopScale, 1e-4f);
    RunFor(UIFigureManager::kPopTime / 2);
    EXPECT_LT(shown->localScale().x, size * UIFigureManager::kPopScale);
    EXPECT_GT(shown->localScale().x, size);
    // Half the pop time has already passed, so this ends at one and a half times it, safely after
    // the shrink. The copy must still be up then to be measured.
    RunFor(UIFigureManager::kPopTime);
    EXPECT_NEAR(shown->localScale().x, size, 1e-4f);
    RunFor(UIFigureManager::kRiseTime);  // gone back to its pool
    EXPECT_FALSE(shown->sceneObject().activeSelf());
  }
}

TEST_F(LookTest, AnEmptyRampIsRefused) {
  PlayfieldDesc d;
  d.colours.blockRamp.clear();
  try {
    Build(d);
    // Reached only if the build did not throw. An exception of another type is not caught here and
    // fails the test through the framework.
    FAIL() << "built without block colours";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("colours.blockRamp"), std::string::npos) << e.what();
  }
}

}  // namespace

namespace {

class Recorder : public Component, public EnemyHitListener {
 public:
  // Asks for no frame updates: it acts only when a hit is reported to it.
  Recorder() : Component(Ticks::No) {}
  bool fails = false;
  std::vector<bool> heard;  // killed, per hit
  void OnEnemyHit(Enemy&, const Ref<PlayerBullet>&, bool killed) override {
    // Throws before recording, so a failing recorder's list stays empty.
    if (fails) throw std::runtime_error("listener broke");
    heard.push_back(killed);
  }
};

class HitListeners : public TurnTest {};

TEST_F(HitListeners, EveryListenerHearsEachHitAndABrokenOneStopsOnlyItself) {
  PlayfieldDesc d;
  d.blocks = {{3, 4, 2}};
  Build(d);
  Step();
  auto* broken = SceneObject::Create("Broken")->AddComponent<Recorder>();
  broken->fails = true;
  auto* kept = SceneObject::Create("Kept")->AddComponent<Recorder>();
  // The first argument is the component whose life bounds the registration, the second the
  // listener to call; here one object is both.
  ASSERT_TRUE(Enemy::AddHitListener(*broken, *broken));
  ASSERT_TRUE(Enemy::AddHitListener(*kept, *kept));
  ASSERT_TRUE(Enemy::AddHitListener(*kept, *kept)) << "a second add keeps one place";
  LogCapture logs;
  Enemy& enemy = field.blocks[0]->RequireComponent<Enemy>();
  enemy.Hit();
  enemy.Hit();
  // Two hits on a block of health 2: the first leaves 1, the second kills. A double registration
  // would give four entries. The broken listener was added first, so its exception must not end
  // the round of calls.
  EXPECT_EQ(kept->heard, (std::vector<bool>{false, true}));
  EXPECT_EQ(logs.Count(LogLevel::Error, "listener broke"), 1) << "logged once, then counted";
  // The damage is counted in full although a listener threw during both hits.
  EXPECT_EQ(enemy.health, 0);
}

TEST_F(HitListeners, AGoneListenersPlaceIsTakenAndAFullTableSaysSo) {
  // The table holds the level's own listeners already (the block look, the sounds).
  std::vector<Recorder*> added;
  LogCapture logs;
  // One try more than there are places, so a refusal must come even if the table were empty at the
  // start. The refused recorder is not put in the list.
  for (int i = 0; i < Enemy::kMaxHitListeners + 1; ++i) {
    auto* r = SceneObject::Create("Listener")->AddComponent<Recorder>();
    if (!Enemy::AddHitListener(*r, *r)) break;
    added.push_back(r);
  }
  ASSERT_LE(added.size(), static_cast<size_t>(Enemy::kMaxHitListeners));
  // The text names the number of places, so it has to change along with kMaxHitListeners.
  EXPECT_EQ(logs.Count(LogLevel::Error, "all 8 places hold live listeners"), 1);
  Destroy(&added.back()->sceneObject());
  // Lets the destroyed object go before the next listener asks for its place.
  Step();
  auto* late = SceneObject::Create("Late")->AddComponent<Recorder>();
  EXPECT_TRUE(Enemy::AddHitListener(*late, *late));
  PlayfieldDesc d;
  d.blocks = {{3, 4, 3}};
  Build(d);
  Step();
  field.blocks[0]->RequireComponent<Enemy>().Hit();
  // Being accepted is not enough: the newcomer must also be called, once for the one hit.
  EXPECT_EQ(late->heard.size(), 1u);
}

}  // namespace
