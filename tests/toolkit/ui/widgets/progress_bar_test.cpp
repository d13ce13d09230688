/*
 * Drives a progress bar through a subclass that records its display hooks, so the tests can
 * compare the stored value with the ratios the bar asked to show. A fresh bar is built for each
 * fixture test, and building it already shows 0.5 once, so tests of the shown list allow for that
 * entry or clear it first. Animations store their target at once and move only the shown ratio,
 * which is why the tests advance frames with Step or RunFor before reading it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "korrin/core/log.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "ui/ProgressBar.hpp"

using namespace korrin;

namespace {
// Records what a concrete bar is asked to show.
struct RecordingBar : ProgressBar {
  int inits = 0;
  int ends = 0;
  std::vector<float> shown;
  void InitUI() override { ++inits; }
  void UpdateUI(float ratio) override { shown.push_back(ratio); }
  void UpdateUIEnd() override { ++ends; }
};
}  // namespace

class ProgressBarTest : public korrin_test::EngineTest {
 protected:
  // Member initialisers run after the EngineTest constructor but before SetUp, so creating objects
  // here relies on that constructor having made the scene usable.
  RecordingBar* bar = SceneObject::Create("bar")->AddComponent<RecordingBar>();
};

TEST(ProgressData, RatioAndValueClampToTheRange) {
  struct Case {
    float min, max, set;
    float value, ratio;
  };
  // The empty range 2..2 must give ratio 0, not a division by zero. In -4..4 the value 0 gives (0
  // + 4) / 8 = 0.5.
  for (Case c : {Case{0, 10, 5, 5, 0.5f}, Case{0, 10, 12, 10, 1}, Case{0, 10, -3, 0, 0}, Case{2, 2, 7, 2, 0},
                 Case{-4, 4, 0, 0, 0.5f}}) {
    ProgressBar::ProgressData d;
    d.min = c.min;
    d.max = c.max;
    d.SetCurrentValue(c.set);
    EXPECT_FLOAT_EQ(d.currentValue(), c.value) << c.min << ".." << c.max << " set " << c.set;
    EXPECT_FLOAT_EQ(d.ratio(), c.ratio) << c.min << ".." << c.max << " set " << c.set;
  }
  ProgressBar::ProgressData d;
  d.min = 0;
  d.max = 10;
  d.SetRatio(0.25f);
  EXPECT_FLOAT_EQ(d._value, 2.5f);
  d.SetRatio(1.5f);
  EXPECT_FLOAT_EQ(d._value, 10);
  d.SetRatio(-1);
  EXPECT_FLOAT_EQ(d._value, 0);
}

TEST_F(ProgressBarTest, CreationInitialisesOnceAtHalf) {
  EXPECT_EQ(bar->inits, 1);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  EXPECT_EQ(bar->shown, (std::vector<float>{0.5f}));
  bar->Init();  // later calls do nothing
  EXPECT_EQ(bar->inits, 1);
  EXPECT_EQ(bar->shown.size(), 1u);
}

TEST_F(ProgressBarTest, SetMinMaxNeitherClampsNorShowsUntilTheNextChange) {
  bar->SetMinMax(0, 10);
  // On the new range 0.5 would be a ratio of 0.05, yet the list still holds just the entry from
  // creation.
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  EXPECT_EQ(bar->shown.size(), 1u);
  bar->SetProgress(12);
  EXPECT_FLOAT_EQ(bar->value(), 10);
  EXPECT_FLOAT_EQ(bar->shown.back(), 1.0f);
}

TEST_F(ProgressBarTest, AnimationRisesFromTheStoredRatioAndEndsOnce) {
  bar->SetMinMax(0, 10);
  bar->shown.clear();
  bar->AnimateProgress(5);
  EXPECT_FLOAT_EQ(bar->value(), 5);  // the value is set at once
  EXPECT_TRUE(bar->mainTween.isTweening());
  RunFor(0.6);
  ASSERT_FALSE(bar->shown.empty());
  for (size_t i = 1; i < bar->shown.size(); ++i) EXPECT_GE(bar->shown[i], bar->shown[i - 1]);
  // The first shown ratio lies strictly between the start and the target 5 / 10 = 0.5, so the
  // animation neither repeats its start nor jumps to its end.
  EXPECT_GT(bar->shown.front(), 0.0f);
  EXPECT_LT(bar->shown.front(), 0.5f);
  EXPECT_FLOAT_EQ(bar->shown.back(), 0.5f);
  EXPECT_EQ(bar->ends, 1);
  // Out circular: past the linear midpoint at a quarter of the time.
  bar->shown.clear();
  bar->data.tweenRatio = 0;
  bar->AnimateProgress(10);
  // A linear run from 0 to 1 would show 0.25 by now; out circular gives sqrt(1 - 0.75 * 0.75),
  // about 0.66.
  RunFor(0.125);
  EXPECT_GT(bar->shown.back(), 0.25f);
}

TEST_F(ProgressBarTest, EveryAnimationStartsFromTweenRatioWhichTheBaseNeverWrites) {
  bar->data.tweenRatio = 0.8f;
  bar->AnimateProgress(0.2f);
  Step();
  EXPECT_GT(bar->shown.back(), 0.2f);  // going down from 0.8
  EXPECT_FLOAT_EQ(bar->data.tweenRatio, 0.8f);
}

TEST_F(ProgressBarTest, InstantChangeStopsTheAnimationAndANewOneReplacesIt) {
  bar->AnimateProgress(1);
  // Copied because the next AnimateProgress overwrites mainTween, and the replaced tween must
  // still be queried.
  TweenID first = bar->mainTween;
  bar->AnimateProgress(0);
  EXPECT_FALSE(first.isTweening());
  bar->SetProgress(0.3f);
  EXPECT_FALSE(bar->mainTween.isTweening());
  bar->shown.clear();
  RunFor(1);
  EXPECT_TRUE(bar->shown.empty());
  // Neither the replaced animation nor the one stopped by SetProgress may call the end hook.
  EXPECT_EQ(bar->ends, 0);
}

TEST_F(ProgressBarTest, BarDestroyedMidAnimationStopsItsAnimation) {
  SceneObject& o = bar->sceneObject();  // the object lives on
  bar->AnimateProgress(1);
  TweenID anim = bar->mainTween;
  Destroy(bar);
  // Capture starts before the frames in which a leftover tween would still try to update the
  // destroyed bar.
  LogCapture logged;
  RunFor(1);
  EXPECT_FALSE(anim.isTweening());
  EXPECT_EQ(logged.Count(LogLevel::Warning), 0);
  EXPECT_TRUE(o.activeInHierarchy());
}
