// Aiming and the preview path: the points for known layouts, what ends a path, the reflection
// cap, and the input phases of a turn driven by the pointer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/Vibrator.hpp"
#include "events/TweenExt.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin/analytics/analytics.hpp"
#include <fstream>
#include <string>
#include "korrin/core/time.hpp"
#include "turn_fixture.hpp"

using namespace korrin;
using turn_test::Near;

namespace {

// The chain of sweeps in an empty room, worked out from the walls' planes alone: the sphere's
// centre travels until it is `r` from a wall; the recorded point is on the wall; the next sweep
// starts from that point.
std::vector<SplinePoint> RoomPath(Vec3 start, Vec3 dir, float halfWidth, float nearZ, float farZ, float r) {
  std::vector<SplinePoint> out{SplinePoint(start)};
  Vec3 p = start, d = dir.Normalized();
  for (int bounce = 0; bounce < 20; ++bounce) {
    float best = 1e30f;
    Vec3 normal;
    bool isReturn = false;
    auto consider = [&](float t, Vec3 n, bool ret) {
      if (t > 1e-6f && t < best) best = t, normal = n, isReturn = ret;
    };
    if (d.x > 0) consider((halfWidth - r - p.x) / d.x, {1, 0, 0}, false);
    if (d.x < 0) consider((-halfWidth + r - p.x) / d.x, {-1, 0, 0}, false);
    if (d.z > 0) consider((farZ - r - p.z) / d.z, {0, 0, 1}, false);
    if (d.z < 0) consider((nearZ + r - p.z) / d.z, {0, 0, -1}, true);
    const Vec3 hit = p + d * best + normal * r;
    const Vec3 mirrored = Vec3::Reflect(d, -normal);
    out.emplace_back(hit, d);
    out.emplace_back(hit, mirrored);
    if (isReturn) break;
    p = hit, d = mirrored;
  }
  return out;
}

void ExpectPoints(const std::vector<SplinePoint>& got, const std::vector<SplinePoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(Near(got[i].position, want[i].position)) << "point " << i;
    if (i == 0) continue;
    EXPECT_TRUE(Near(got[i].tangent.Normalized(), want[i].tangent.Normalized())) << "direction of point " << i;
  }
}

class PreviewTest : public turn_test::TurnTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override { Time::SetFixedDeltaTime(static_cast<float>(GetParam())); }
  double dt() const { return GetParam(); }
  float h() const { return desc.blockSize / 2; }
};

TEST_P(PreviewTest, StraightAtABlockBouncesBackToTheReturnSurface) {
  PlayfieldDesc d;
  d.blocks = {{3, 3, 3}};
  Build(d);
  Aim(0, 3, dt());
  const float face = 4 * d.cellPitch - d.blockSize / 2;
  ExpectPoints(PreviewPoints(), {SplinePoint({0, h(), 0}), SplinePoint({0, h(), face}, {0, 0, 1}),
                                 SplinePoint({0, h(), face}, {0, 0, -1}), SplinePoint({0, h(), -0.5f}, {0, 0, -1}),
                                 SplinePoint({0, h(), -0.5f}, {0, 0, 1})});
  EXPECT_FALSE(field.preview->needsRebuild()) << "rebuilt in the same frame";
}

TEST_P(PreviewTest, AngledShotInAnEmptyRoomFollowsTheMirrorLaw) {
  for (float aimX : {2.8f, -1.3f, 0.6f}) {
    PlayfieldDesc d;
    Build(d);
    Aim(aimX, 2, dt());
    const Vec3 dir{aimX, 0, d.aimDistance};
    ExpectPoints(PreviewPoints(), RoomPath({0, h(), 0}, dir, d.columns * 0.5f, -0.5f, d.rows + 0.5f, d.sweepRadius));
    Release(dt());
    RunFor(8, dt());  // the flight comes back before the next aim
  }
}

TEST_P(PreviewTest, HoldingStillGivesTheSamePathEveryFrame) {
  PlayfieldDesc d;
  d.blocks = {{2, 2, 3}, {4, 5, 2}};
  Build(d);
  Aim(1.1f, 1, dt());
  const std::vector<SplinePoint> first = PreviewPoints();
  const uint32_t version = field.preview->buildVersion();
  Step(5, dt());
  EXPECT_EQ(field.preview->buildVersion(), version + 5) << "recomputed every held frame";
  const std::vector<SplinePoint> later = PreviewPoints();
  ASSERT_EQ(first.size(), later.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, later[i].position);
}

INSTANTIATE_TEST_SUITE_P(FixedSteps, PreviewTest, ::testing::Values(1.0 / 50, 1.0 / 60));

class PathEnds : public turn_test::TurnTest {};

TEST_F(PathEnds, LastPointBlocksArePiercedOtherTagsEndThePathNothingHitLeavesTheStart) {
  PlayfieldDesc d;
  d.blocks = {{3, 1, 1}, {3, 4, 2}};  // a block on its last point, then one that bounces
  Build(d);
  Aim(0);
  const float h = d.blockSize / 2;
  std::vector<SplinePoint> pts = PreviewPoints();
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_TRUE(Near(pts[1].position, {0, h, 5 - d.blockSize / 2})) << "passes through the block in row 1";
  EXPECT_TRUE(Near(pts[3].position, {0, h, -0.5f})) << "ends on the return surface";

  // A sweep that finds nothing leaves the start point alone.
  field.sphereCast->maxDistance = 0.1f;
  Step();
  pts = PreviewPoints();
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_TRUE(Near(pts[0].position, field.sphereCast->transform().position()));
}

TEST_F(PathEnds, AChainTrappedBetweenTwoWallsStopsAtTheCap) {
  PlayfieldDesc d;
  Build(d);
  Step();
  // Facing a side wall square-on, the sweep goes back and forth between the walls for ever.
  KorrinPlayer& p = *field.player;
  p.transform().LookAt(p.transform().position() + Vec3::right());
  p.Preview();
  EXPECT_EQ(p.lastReflections(), KorrinPlayer::kMaxReflections);
  const std::vector<SplinePoint> pts = PreviewPoints();
  ASSERT_EQ(pts.size(), 1u + 2u * (KorrinPlayer::kMaxReflections + 1));
  for (size_t i = 1; i < pts.size(); ++i) EXPECT_NEAR(std::fabs(pts[i].position.x), d.columns * 0.5f, 1e-4f) << i;
  // The same in a second call: the list is rebuilt, not appended to.
  p.Preview();
  EXPECT_EQ(field.preview->pointCount(), static_cast<int>(pts.size()));
}

class AimInput : public turn_test::TurnTest {
 protected:
  int turnStarts = 0;
  void Listen() {
    TweenExt::Add(*field.player, GameEvent::TurnStart, [this] { ++turnStarts; });
  }
};

TEST_F(AimInput, DragRatioMapsOntoTheTargetRangeClamped) {
  PlayfieldDesc d;
  d.aimRange = 2;
  Build(d);
  struct Case {
    float pointerDx;  // screen widths from the press
    float x;
  };
  // 1.8 ratio per screen width, from 0.5: the ratio runs 0 .. 1 over -0.28 .. +0.28 widths.
  const Case cases[] = {{0, 0}, {0.1f, 0.36f * 2}, {-0.1f, -0.36f * 2}, {0.25f, 0.9f * 2}, {0.5f, 2}, {-1, -2}};
  for (const Case& c : cases) {
    GameInput::Drag::ResetRatio();
    input.SetPointer({kCentreX, kCentreY}, true);
    Step();
    input.SetPointer({kCentreX + c.pointerDx * 1080, kCentreY}, true);
    Step();
    EXPECT_NEAR(field.aimTarget->localPosition().x, c.x, 1e-4f) << c.pointerDx;
    EXPECT_NEAR(field.aimTarget->localPosition().z, d.aimDistance, 1e-6f);
    // The player looks at the target.
    const Vec3 toTarget = (field.aimTarget->position() - field.player->transform().position()).Normalized();
    EXPECT_TRUE(Near(field.player->transform().forward(), toTarget, 1e-4f));
    // Lift without releasing in the input's eyes: take the pointer away, then drop the turn.
    input.SetPointer({kCentreX, kCentreY}, false);
    Step();
    RunFor(8);
    TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  }
}

TEST_F(AimInput, PressShowsHoldPreviewsReleaseLaunchesOnceUntilTurnEnd) {
  PlayfieldDesc d;
  d.blocks = {{3, 5, 5}};
  Build(d);
  Listen();
  Step();
  const uint32_t v0 = field.preview->buildVersion();
  input.SetPointer({kCentreX, kCentreY}, true);
  Step();
  EXPECT_TRUE(field.lines->activeSelf()) << "the press shows the aim";
  EXPECT_EQ(field.preview->buildVersion(), v0) << "nothing else in the press frame";
  Step();
  EXPECT_EQ(field.preview->buildVersion(), v0 + 1);
  Release();
  EXPECT_EQ(turnStarts, 1);
  EXPECT_FALSE(field.lines->activeSelf());
  EXPECT_FALSE(field.input->enabled());
  EXPECT_TRUE(field.relay->sceneObject().activeSelf());
  // Further presses do nothing until TurnEnd.
  for (int i = 0; i < 3; ++i) {
    input.SetPointer({kCentreX, kCentreY}, true);
    Step();
    Release();
  }
  EXPECT_EQ(turnStarts, 1);
  RunFor(8);
  EXPECT_TRUE(field.input->enabled()) << "the enemy phase ended with TurnEnd";

  // Held across TurnEnd: the aim shows again, and the next frame previews.
  input.SetPointer({kCentreX, kCentreY}, true);
  Step();
  const uint32_t v1 = field.preview->buildVersion();
  TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  EXPECT_TRUE(field.input->enabled());
  EXPECT_TRUE(field.lines->activeSelf());
  Step();
  EXPECT_EQ(field.preview->buildVersion(), v1 + 1);
}

TEST_F(AimInput, PressAndReleaseInConsecutiveFramesLaunchesAlongTheLastPreview) {
  PlayfieldDesc d;
  Build(d);
  Listen();
  Aim(1.5f);
  const std::vector<SplinePoint> aimed = PreviewPoints();
  Release();
  RunFor(8);
  TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  // Press, then release at once: the flight takes the previous path.
  input.SetPointer({kCentreX, kCentreY}, true);
  Step();
  Release();
  EXPECT_EQ(turnStarts, 2);
  Spline* flight = field.bullet->flightPath();
  ASSERT_NE(flight, nullptr);
  ASSERT_EQ(flight->pointCount(), static_cast<int>(aimed.size()));
  for (size_t i = 0; i < aimed.size(); ++i) EXPECT_EQ(flight->points()[i].position, aimed[i].position);
}

TEST_F(AimInput, LevelEndsDisableAimingForGood) {
  for (GameEvent end : {GameEvent::LevelFail, GameEvent::LevelComplete}) {
    PlayfieldDesc d;
    Build(d);
    Listen();
    TweenExt::Dispatch(*field.player, end);
    EXPECT_FALSE(field.input->enabled());
    Aim(0);
    Release();
    EXPECT_EQ(turnStarts, 0);
    EXPECT_FALSE(field.lines->activeSelf());
    engine.LoadSceneNow(0);
  }
}

TEST_F(AimInput, LevelStartAndCompletionGoToTheAnalyticsLogWithTheStoredScore) {
  PlayfieldDesc d;
  for (int i = 0; i < 12; ++i) d.blocks.push_back({i % 7, 2 + i / 7, 2});
  Build(d);
  Step();
  // The game's log lives in the data folder of the first test of this process that used it.
  Analytics& log = Analytics::Global();
  auto readLines = [&] {
    log.Flush();
    std::ifstream in(log.file());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const size_t before = readLines().size();
  TweenExt::Dispatch(*field.player, GameEvent::LevelStart);  // the enemy manager fixes the score
  EXPECT_EQ(VelkorGUI::UIManager::totalScore, 1200);
  TweenExt::Dispatch(*field.player, GameEvent::LevelFail);  // reports nothing
  TweenExt::Dispatch(*field.player, GameEvent::LevelComplete);
  std::vector<std::string> lines = readLines();
  if (before == 0) {
    EXPECT_EQ(log.file().parent_path(), dataFolder);
  }
  ASSERT_EQ(lines.size(), before + 2);
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
  EXPECT_NE(lines[0].find("\"event\":\"game_started\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"score\":null"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"event\":\"game_finished\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"score\":1200"), std::string::npos) << lines[1];
}

TEST_F(AimInput, PlayerHurtShakesThePlayer) {
  PlayfieldDesc d;
  Build(d);
  Step();
  Transform& shaken = field.player->vibrator->transform();
  const Vec3 rest = shaken.localPosition();
  TweenExt::Dispatch(*field.player, GameEvent::PlayerHurt, 2.0f);
  float moved = 0;
  for (int i = 0; i < 10; ++i) {
    Step();
    moved = std::max(moved, (shaken.localPosition() - rest).Magnitude());
  }
  EXPECT_GT(moved, 0.01f);
  RunFor(1);
  EXPECT_TRUE(Near(shaken.localPosition(), rest, 1e-5f)) << "comes to rest where it started";
}

}  // namespace
