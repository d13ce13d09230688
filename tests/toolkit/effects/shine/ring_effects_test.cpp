/*
 * Runs Blip and VisualFocus in a simulated engine and checks the ring they draw by reading radius,
 * thickness and colour back from the Disc on the same object. Make builds that pair and keeps the
 * Disc in `disc`. The tests then move the clock on with Step, in frames, or RunFor, in seconds,
 * and the expected numbers rest on the effects' default sizes and times. Where a test switches
 * play mode off to try the preview calls, it switches it on again before it ends.
 */
#include <gtest/gtest.h>

#include "effects/SceneEffect.hpp"
#include "korrin/core/time.hpp"
#include "korrin/shapes/shapes.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

class RingEffects : public korrin_test::EngineTest {
 protected:
  template <class T>
  T* Make(SceneObject* o = nullptr) {
    if (!o) o = SceneObject::Create("ring");
    disc = o->AddComponent<Disc>();
    return o->AddComponent<T>();
  }
  Disc* disc = nullptr;
};

TEST_F(RingEffects, BlipGrowsHoldsThenWidensOutAndThins) {
  auto* blip = Make<Blip>();
  Step();  // first active: plays from nothing
  EXPECT_FLOAT_EQ(disc->radius(), 0);
  Step(2);
  EXPECT_GT(disc->radius(), 0);
  EXPECT_LT(disc->radius(), 1);
  // Three frames and 0.06 s come to about 0.12 s, so the ring is full grown and in its hold.
  RunFor(0.06);  // shown
  EXPECT_NEAR(disc->radius(), 1, 1e-4);
  EXPECT_NEAR(disc->thickness(), 0.5f, 1e-4);
  RunFor(0.2);  // held until 0.3 s, then the exit
  // At about 0.32 s the exit has just begun and the radius may already be slightly over 1, hence
  // the wider tolerance.
  EXPECT_NEAR(disc->radius(), 1, 2e-2);
  RunFor(0.32);
  EXPECT_NEAR(disc->radius(), 1.5f, 1e-4);
  EXPECT_NEAR(disc->thickness(), 0, 1e-4);
  EXPECT_TRUE(blip->sceneObject().activeSelf());
}

TEST_F(RingEffects, BlipReplayStartsTheRingAgainAndKeepsItsFullTime) {
  auto* blip = Make<Blip>();
  RunFor(0.24);
  blip->Play({3, 0, 0});
  EXPECT_FLOAT_EQ(disc->radius(), 0);
  EXPECT_FLOAT_EQ(blip->transform().position().x, 3);
  RunFor(0.2);  // the first run's exit time has passed: this ring must still be holding
  EXPECT_NEAR(disc->radius(), 1, 1e-3);
  EXPECT_NEAR(disc->thickness(), 0.5f, 1e-3);
  RunFor(0.5);
  EXPECT_NEAR(disc->radius(), 1.5f, 1e-4);
}

TEST_F(RingEffects, BlipHideLeavesNothing) {
  auto* blip = Make<Blip>();
  RunFor(0.15);
  blip->Hide();
  // The exit was still pending when Hide was called; running well past it shows that it no longer
  // touches the disc.
  RunFor(1);
  EXPECT_FLOAT_EQ(disc->radius(), 0);
  EXPECT_FLOAT_EQ(disc->thickness(), 0);
}

TEST_F(RingEffects, BlipCloneOfATemplateDestroysItselfAfterItsExit) {
  SceneObject* tmpl = engine.CreateTemplate("blip");
  auto* original = Make<Blip>(tmpl);
  auto* clone = static_cast<Blip*>(original->PlayClone({2, 0, 1}));
  // The Ref tests false once the object is destroyed, so it can be checked when `clone` itself may
  // no longer be used.
  Ref<SceneObject> copy = &clone->sceneObject();
  EXPECT_TRUE(clone->destroyOnComplete);
  EXPECT_FALSE(original->destroyOnComplete);
  EXPECT_FLOAT_EQ(disc->radius(), 0.5f);  // the template's disc untouched
  RunFor(0.58);  // the exit began at 0.3 s
  EXPECT_TRUE(copy);
  RunFor(0.1);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(tmpl->isTemplate());
}

TEST_F(RingEffects, BlipPreviewOutsideThePlay) {
  auto* blip = Make<Blip>();
  Step();
  // Ends the play begun by the first frame, so that the disc changes only through the calls below.
  blip->Hide();
  Application::SetPlaying(false);
  struct Case {
    float preview, radius, thick;
  };
  // Up to 0.5 the preview grows the ring, after that it plays the exit: 0.75 is halfway from
  // radius 1 to 1.5 and from thickness 0.5 back to 0.
  for (Case c : {Case{0, 0, 0}, Case{0.25f, 0.5f, 0.25f}, Case{0.5f, 1, 0.5f}, Case{0.75f, 1.25f, 0.25f},
                 Case{1, 1.5f, 0}}) {
    blip->preview = c.preview;
    blip->OnPreview();
    EXPECT_NEAR(disc->radius(), c.radius, 1e-5) << c.preview;
    EXPECT_NEAR(disc->thickness(), c.thick, 1e-5) << c.preview;
  }
  blip->preview = 0.9f;
  // This hook puts the preview back to 0.5, the point of full radius and thickness, whatever it
  // was before.
  blip->OnRaidusAndThick();
  EXPECT_FLOAT_EQ(blip->preview, 0.5f);
  EXPECT_FLOAT_EQ(disc->radius(), 1);
  blip->Play();  // nothing outside the game
  Application::SetPlaying(true);
  RunFor(0.5);
  EXPECT_FLOAT_EQ(disc->radius(), 1);
  blip->OnPreview();  // and the editing hooks do nothing inside it
  blip->radius = 2;
  blip->OnRaidusAndThick();
  EXPECT_FLOAT_EQ(disc->radius(), 1);
}

TEST_F(RingEffects, FocusClosesInThickensAndFadesIn) {
  auto* focus = Make<VisualFocus>();
  Step();
  Step(12);  // a quarter of a second
  EXPECT_LT(disc->radius(), 5);
  EXPECT_GT(disc->radius(), 0);
  EXPECT_GT(disc->color().a, 0);
  EXPECT_LT(disc->color().a, 1);
  RunFor(0.3);
  EXPECT_NEAR(disc->radius(), 0, 1e-5);
  EXPECT_NEAR(disc->thickness(), 1, 1e-5);
  EXPECT_NEAR(disc->color().a, 1, 1e-5);
  (void)focus;
}

TEST_F(RingEffects, FocusHideSkipsToTheEndAndCloneGoesAfterItsTime) {
  auto* focus = Make<VisualFocus>();
  Step(3);
  // Hide here jumps to the final state, a closed and thick ring, while Blip's Hide brings both
  // values to 0.
  focus->Hide();
  EXPECT_NEAR(disc->radius(), 0, 1e-5);
  EXPECT_NEAR(disc->thickness(), 1, 1e-5);

  auto* clone = static_cast<VisualFocus*>(focus->PlayClone({0, 0, 4}));
  Ref<SceneObject> copy = &clone->sceneObject();
  Step();  // the clone's own first play, with the flag set: it goes after `time`
  RunFor(0.46);
  EXPECT_TRUE(copy);
  RunFor(0.06);
  EXPECT_FALSE(copy);
}

TEST_F(RingEffects, FocusPreviewKeepsTheColourChannels) {
  auto* focus = Make<VisualFocus>();
  Step();
  focus->Hide();
  disc->SetColor({0.2f, 0.4f, 0.6f, 1});
  Application::SetPlaying(false);
  focus->preview = 0.25f;
  focus->OnPreview();
  Application::SetPlaying(true);
  // A quarter of the way in from radius 5 is 5 x 0.75 = 3.75; thickness and alpha equal the
  // preview value.
  EXPECT_NEAR(disc->radius(), 3.75f, 1e-5);
  EXPECT_NEAR(disc->thickness(), 0.25f, 1e-5);
  EXPECT_NEAR(disc->color().a, 0.25f, 1e-5);
  EXPECT_NEAR(disc->color().g, 0.4f, 1e-6);
}

TEST_F(RingEffects, WithoutADiscPlayStopsWithAMissingReference) {
  auto* blip = SceneObject::Create("bare")->AddComponent<Blip>();
  EXPECT_THROW(blip->Hide(), MissingReference);
  Step();  // its own first play fails and is logged; the frame goes on
}
