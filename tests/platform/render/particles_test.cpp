// Particle emitter: emission, expiry and play state, frame by frame with a seeded source.
#include <gtest/gtest.h>

#include "korrin/core/time.hpp"
#include "korrin/render/particles.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// Hands the tests emitters with automatic emission turned off and a fixed seed, so particle counts
// come only from the bursts, rates or Emit calls that a test sets up itself. A test changes the
// fields after MakeEmitter returns, calls Play or Emit, then moves the engine on with Step and
// reads counts and state flags.
class ParticlesTest : public korrin_test::EngineTest {
 protected:
  ParticleEmitter* MakeEmitter(bool playOnAwake = false) {
    SceneObject* o = SceneObject::Create("Effect");
    // The flag goes in through the callback rather than after the call: a test expects the emitter
    // to be playing as soon as this returns, with no Step in between.
    auto* e = o->AddComponentWith<ParticleEmitter>([&](ParticleEmitter& p) { p.playOnAwake = playOnAwake; });
    e->rateOverTime = 0.0f;
    e->SetSeed(7);
    return e;
  }
};

// Times below sit between frame boundaries (frames of 0.02 s), so float sums cannot tip a case.
TEST_F(ParticlesTest, BurstEmitsAtOnceAndExpiresAfterLifetime) {
  ParticleEmitter* e = MakeEmitter();
  e->bursts = {{0.0f, 30}};
  e->duration = 0.1f;
  e->startLifetime = 0.51f;
  e->Play();
  Step();
  // The burst at time 0 goes off in the first frame and its particles end that frame at age 0, so
  // 25 more frames bring them to 0.50.
  EXPECT_EQ(e->particleCount(), 30);
  EXPECT_TRUE(e->isPlaying());
  Step(25);  // age 0.50
  EXPECT_EQ(e->particleCount(), 30);
  Step();  // age 0.52
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->isPlaying());
  EXPECT_TRUE(e->isStopped());
}

TEST_F(ParticlesTest, ContinuousRateEmitsPerSecondAndStopsAtTheEndOfTheDuration) {
  ParticleEmitter* e = MakeEmitter();
  e->rateOverTime = 25.0f;
  // Emission ends between two frames: 25 per second over 1.01 s is 25.25, which gives 25 whole
  // particles. The 10 s lifetime keeps them all countable.
  e->duration = 1.01f;
  e->startLifetime = 10.0f;
  e->Play();
  Step(20);  // 0.4 s
  EXPECT_EQ(e->particleCount(), 10);
  Step(55);  // 1.5 s
  EXPECT_EQ(e->particleCount(), 25);  // 1.01 s of emission, then no more
  EXPECT_FALSE(e->isEmitting());
  EXPECT_TRUE(e->isPlaying());  // particles still alive
}

TEST_F(ParticlesTest, RandomLifetimesExpireWithinTheirRange) {
  ParticleEmitter* e = MakeEmitter();
  e->bursts = {{0.0f, 200}};
  e->startLifetime = {0.21f, 1.01f};
  e->Play();
  Step();
  ASSERT_EQ(e->particleCount(), 200);
  Step(10);  // age 0.2
  EXPECT_EQ(e->particleCount(), 200);
  Step(20);  // age 0.6: about half gone
  // At age 0.6 a share of (0.6 - 0.21) / 0.8 = 49% of an even spread has expired, leaving about
  // 102 of 200. The bounds leave room for another random sequence.
  EXPECT_GT(e->particleCount(), 60);
  EXPECT_LT(e->particleCount(), 140);
  Step(21);  // age 1.02: all gone
  EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
  // A fresh emitter per run means no random state carries over from the run before.
  auto run = [&](uint64_t seed) {
    ParticleEmitter* e = MakeEmitter();
    e->SetSeed(seed);
    e->shape = EmitterShape::Sphere;
    e->startSpeed = {1.0f, 4.0f};
    e->Emit(5);
    std::vector<Vec3> v;
    for (int i = 0; i < e->particleCount(); ++i) v.push_back(e->particle(i).velocity);
    return v;
  };
  EXPECT_EQ(run(99), run(99));
  EXPECT_NE(run(99), run(100));
}

TEST_F(ParticlesTest, RepeatedBurstCyclesAndLoopingRestartTheBursts) {
  ParticleEmitter* e = MakeEmitter();
  e->bursts = {{0.11f, 4, 3, 0.2f}};  // at 0.11, 0.31, 0.51
  e->duration = 1.0f;
  e->looping = true;
  // Nothing expires here, so the count is a running total: 3 bursts of 4 by 0.6 s, then 4 more at
  // 1.11 s, with the next not due until 1.31 s.
  e->startLifetime = 100.0f;
  e->Play();
  Step(5);  // 0.1 s
  EXPECT_EQ(e->particleCount(), 0);
  Step(5);  // 0.2 s
  EXPECT_EQ(e->particleCount(), 4);
  Step(20);  // 0.6 s
  EXPECT_EQ(e->particleCount(), 12);
  Step(30);  // 1.2 s: the second cycle's first burst
  EXPECT_EQ(e->particleCount(), 16);
}

TEST_F(ParticlesTest, MaxParticlesCapsEmission) {
  ParticleEmitter* e = MakeEmitter();
  e->maxParticles = 10;
  // The cap holds within Emit itself; no frame runs before the count is read.
  e->Emit(25);
  EXPECT_EQ(e->particleCount(), 10);
}

TEST_F(ParticlesTest, StopLetsParticlesPlayOutAndStopClearDropsThem) {
  ParticleEmitter* e = MakeEmitter();
  e->rateOverTime = 100.0f;
  e->startLifetime = 0.31f;
  e->duration = 5.0f;
  e->Play();
  Step(10);
  const int alive = e->particleCount();
  EXPECT_GT(alive, 0);
  e->Stop();
  EXPECT_FALSE(e->isEmitting());
  EXPECT_TRUE(e->isPlaying());
  Step();
  EXPECT_LE(e->particleCount(), alive);
  // With the Step above this makes 17 frames, or 0.34 s since Stop, which outlasts the 0.31 s
  // lifetime of even the newest particle.
  Step(16);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->isPlaying());
  e->Play();
  Step(5);
  e->Stop(true);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->isPlaying());
}

TEST_F(ParticlesTest, PlayOnAwakeStartsWhenEnabled) {
  ParticleEmitter* e = MakeEmitter(true);
  EXPECT_TRUE(e->isPlaying());
}

TEST_F(ParticlesTest, GravityPullsAndWorldSpaceParticlesStayBehind) {
  ParticleEmitter* e = MakeEmitter();
  e->shape = EmitterShape::Point;
  e->startSpeed = 0.0f;
  e->gravityModifier = 1.0f;
  e->startLifetime = 10.0f;
  e->Emit(1);
  e->Play();
  Step(50);
  e->transform().SetPosition({100, 0, 0});  // world-space particles do not follow
  Step();
  const ParticleEmitter::Particle& p = e->particle(0);
  EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
  // 51 frames make 1.02 s. One frame adds about 0.196 to the speed, so a tolerance of 0.05 catches
  // a single missed or extra step.
  EXPECT_NEAR(p.velocity.y, -9.81f * 1.02f, 0.05f);
  EXPECT_LT(p.position.y, -4.0f);
}

TEST_F(ParticlesTest, StopActionDestroysTheEffectWhenDone) {
  ParticleEmitter* e = MakeEmitter();
  e->stopAction = StopAction::Destroy;
  e->bursts = {{0.0f, 3}};
  e->duration = 0.1f;
  e->startLifetime = 0.21f;
  // The Ref can still be asked about the object after it is destroyed; e must not be used after
  // the second Step.
  Ref<SceneObject> obj = &e->sceneObject();
  e->Play();
  Step(10);
  EXPECT_TRUE(obj.alive());
  Step(5);
  EXPECT_FALSE(obj.alive());
}

TEST_F(ParticlesTest, UnscaledEmittersRunWhileTimeIsStopped) {
  ParticleEmitter* scaled = MakeEmitter();
  ParticleEmitter* unscaled = MakeEmitter();
  unscaled->useUnscaledTime = true;
  for (ParticleEmitter* e : {scaled, unscaled}) {
    e->rateOverTime = 50.0f;
    e->startLifetime = 10.0f;
    e->Play();
  }
  Time::SetTimeScale(0.0f);
  Step(10);
  EXPECT_EQ(scaled->particleCount(), 0);
  // 50 per second over 0.2 s of unscaled time gives 10.
  EXPECT_EQ(unscaled->particleCount(), 10);
}

TEST(FloatCurveTest, InterpolatesBetweenKeysAndHoldsOutside) {
  FloatCurve c;
  // A curve without keys evaluates to 1.
  EXPECT_FLOAT_EQ(c.Evaluate(0.3f), 1.0f);
  c.AddKey(0.0f, 0.0f);
  c.AddKey(0.5f, 2.0f);
  c.AddKey(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);
  // Halfway from 0 to 2 gives 1; below, halfway from 2 to 1 gives 1.5.
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 1.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 1.0f);
}

}  // namespace
