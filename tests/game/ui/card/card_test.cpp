// The result card: its score text, which stars show and when, its fly-in from two screen heights
// below and its squash-and-stretch pop, replays, and the stars' own show and hide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ui/CardUI.hpp"
#include "game/ui/StarUI.hpp"
#include "game/ui/UIController.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;
using VelkorGUI::CardUI;
using VelkorGUI::StarUI;
using VelkorGUI::UIManager;

// Compares axis by axis, each within `tol`, so a failure names the axis that is off; `what` labels
// all three checks.
void ExpectVec3(Vec3 a, Vec3 b, float tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CardTest : public korrin_test::EngineTest {
 protected:
  // With this height, two screen heights are 3840 units, the number the position checks below rely
  // on unless a test sets another size.
  CardTest() { korrin::Screen::SetSize(1080, 1920); }
  // The screen size and the two UIManager totals are static and outlive the engine fixture, so
  // they are put back here; otherwise one test's score or star count would leak into the next.
  ~CardTest() override {
    korrin::Screen::Reset();
    UIManager::totalScore = 0;
    UIManager::totalStar = 0;
  }

  // A win panel (inactive) holding the card with its score label and `delays.size()` stars.
  void Build(std::vector<float> delays, bool withLabel = true) {
    canvas = korrin::Canvas::Create("Canvas");
    winPanel = korrin::CreateUiObject("Win Panel", &canvas->transform());
    // Switched off before its children exist, so the card and stars added below first become
    // active in ShowWin, after the test has set the totals.
    winPanel->SetActive(false);
    SceneObject* cardObj = korrin::CreateUiObject("Card", &winPanel->transform());
    korrin::RectTransform::Of(*cardObj)->SetSizeDelta({900, 700});
    if (withLabel) score = korrin::CreateUiObject("Score", &cardObj->transform())->AddComponent<korrin::Label>();
    for (size_t i = 0; i < delays.size(); ++i) {
      SceneObject* s = korrin::CreateUiObject("Star", &cardObj->transform());
      korrin::Transform& core = korrin::CreateUiObject("Core", &s->transform())->transform();
      stars.push_back(s->AddComponentWith<StarUI>([&](StarUI& st) {
        st.starCore = &core;
        // A delay of 0 means "not given" and leaves StarUI's own default showDelay in place.
        if (delays[i] > 0) st.showDelay = delays[i];
      }));
    }
    // The stars are made before the card because its list is filled from them here. Without a
    // label, `score` is still null and the card gets no label.
    card = cardObj->AddComponentWith<CardUI>([&](CardUI& c) {
      c.scoreLabel = score;
      for (StarUI* s : stars) c.stars.emplace_back(s);
      c.endPos = {5, 5, 5};  // a scene's value: replaced at creation
    });
  }
  // A star grows and spins through its core, a child object, so scale and rotation are read there
  // and not from the star's own transform.
  korrin::Transform& Core(size_t i) { return *stars[i]->starCore; }
  float StarScale(size_t i) { return Core(i).localScale().x; }
  Vec3 CardPos() { return card->transform().localPosition(); }
  Vec3 CardScale() { return card->transform().localScale(); }
  // Activating the panel is what starts the card. The score text and start position are in place
  // when this returns, so tests check them without a Step.
  void ShowWin() { winPanel->SetActive(true); }

  korrin::Canvas* canvas = nullptr;
  SceneObject* winPanel = nullptr;
  CardUI* card = nullptr;
  korrin::Label* score = nullptr;
  // Build only appends here. A test that builds stars again must clear it first, or the new card
  // would be given the stars of the destroyed canvas.
  std::vector<StarUI*> stars;
};

TEST_F(CardTest, ScoreLineInTheShortestNumberForm) {
  Build({0, 0, 0});
  struct Case {
    float score;
    const char* text;
  };
  // The large value must not turn into exponent form, as a plain %g would print it (1.2e+06), and
  // negative zero must lose its sign.
  for (const Case c : {Case{300, "SCORE 300"}, Case{250.5f, "SCORE 250.5"}, Case{0, "SCORE 0"},
                       Case{1200000, "SCORE 1200000"}, Case{-0.0f, "SCORE 0"}}) {
    UIManager::totalScore = c.score;
    ShowWin();
    EXPECT_EQ(score->text(), c.text);
    // The text is refreshed when the panel becomes active, so it has to go inactive before the
    // next case can show it again.
    winPanel->SetActive(false);
  }
}

TEST_F(CardTest, StarsBelowTheStarCountShowAndTheOthersStayHidden) {
  struct Case {
    float count;
    std::vector<bool> shown;
  };
  // Star i shows when i is below the count. With 1.5, stars 0 and 1 pass and star 2 does not; 7 is
  // more than the five stars and simply shows them all.
  for (const Case& c : {Case{3, {true, true, true, false, false}}, Case{1.5f, {true, true, false, false, false}},
                        Case{0, {false, false, false, false, false}}, Case{7, {true, true, true, true, true}}}) {
    SCOPED_TRACE("totalStar " + std::to_string(c.count));
    Build({0, 0, 0, 0, 0});
    UIManager::totalStar = c.count;
    ShowWin();
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(StarScale(i), 0.0f) << "hidden at first: star " << i;
    Step(static_cast<int>(3.0 / kFrame));
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(StarScale(i), c.shown[i] ? 1.0f : 0.0f) << "star " << i;
    // Destruction is completed by the Step, and only then are the stale star pointers dropped, so
    // the next case starts from an empty list.
    korrin::Destroy(&canvas->sceneObject());
    Step();
    stars.clear();
  }
}

TEST_F(CardTest, StarsShowAtTheirDelaysGrowingAndSpinningFor0_4s) {
  Build({0.7f, 0.9f, 1.1f});
  UIManager::totalStar = 3;
  ShowWin();
  EXPECT_FLOAT_EQ(stars[0]->showDelay, 0.7f);
  // -1 means not seen yet, so only the first frame that meets each condition is recorded.
  std::vector<double> appeared(3, -1), full(3, -1);
  std::vector<float> halfTurn(3, 999.0f);  // set at half time
  double t = 0;
  for (int f = 0; f < static_cast<int>(2.0 / kFrame); ++f) {
    Step();
    t += kFrame;
    for (size_t i = 0; i < 3; ++i) {
      const float s = StarScale(i);
      if (appeared[i] < 0 && s > 0) appeared[i] = t;
      if (full[i] < 0 && s >= 1.0f - 1e-6f) full[i] = t;
      // A star is first seen above zero one frame after its tween begins, so the middle of the 0.4
      // s show falls at 0.2 s less one frame after `appeared`. If that frame is never met,
      // halfTurn keeps 999 and the check below fails.
      if (appeared[i] > 0 && std::abs(t - appeared[i] - (0.2 - kFrame)) < 1e-6)
        halfTurn[i] = std::abs(Core(i).localEulerAngles().z - 180.0f);
    }
  }
  const double delays[] = {0.7, 0.9, 1.1};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("star " + std::to_string(i));
    // For star 0 this expects 0.72 s, give or take 0.03 s, with frames of 0.02 s.
    EXPECT_NEAR(appeared[i], delays[i] + kFrame, 1.5 * kFrame) << "grows from its delay on";
    EXPECT_NEAR(full[i] - appeared[i], 0.4 - kFrame, 1.5 * kFrame) << "full size 0.4 s later";
    EXPECT_LT(halfTurn[i], 1.0f) << "half way round at half time (in-out cubic)";
    ExpectVec3(Core(i).localEulerAngles(), {0, 0, 0}, 1e-2f, "one whole turn");
  }
}

TEST_F(CardTest, FliesInFromTwoScreenHeightsBelowAndPopsBackToItsScale) {
  Build({});
  ShowWin();
  EXPECT_EQ(card->endPos, Vec3(0, 0, 0)) << "endPos is reset at creation";
  ExpectVec3(CardPos(), {0, -2 * 1920.0f, 0}, 1e-3f, "start");
  EXPECT_EQ(CardScale(), Vec3(1, 1, 1)) << "the pop has not begun";

  // One frame is run before the loop so that `t` and the tweens' own time agree when the samples
  // below are taken.
  Step();
  float minX = 1, maxY = 1;
  bool zMoved = false;
  double t = kFrame;
  std::vector<std::pair<double, Vec3>> path;
  // 1.6 s outlasts the whole pop, 0.2 s of squash and 1 s of return, so the final scale check sees
  // a finished tween.
  while (t < 1.6) {
    const Vec3 s = CardScale();
    minX = std::min(minX, s.x);
    maxY = std::max(maxY, s.y);
    zMoved |= s.z != 1.0f;
    if (std::abs(t - 0.1) < 1e-6) ExpectVec3(s, {0.4f, 2.5f, 1}, 1e-4f, "squashed from 0.02 s to the pop");
    if (std::abs(t - 0.16) < 1e-6) {
      // At 0.16 s of a 0.3 s flight the sine is about 0.743, so the card still has about 0.257 of
      // 3840 to go and stands near y = -986.
      EXPECT_NEAR(CardPos().y, -3840.0f * (1.0f - std::sin(0.16f / 0.3f * 1.5707964f)), 1.0f) << "out sine";
    }
    if (std::abs(t - 0.32) < 1e-6) ExpectVec3(CardPos(), {0, 0, 0}, 1e-3f, "at rest after 0.3 s");
    Step();
    t += kFrame;
  }
  EXPECT_NEAR(minX, 0.4f, 1e-4f);
  EXPECT_NEAR(maxY, 2.5f, 1e-3f) << "x * y kept at 1";
  EXPECT_FALSE(zMoved) << "z locked";
  ExpectVec3(CardScale(), {1, 1, 1}, 1e-4f, "back after 0.2 + 1 s");
}

TEST_F(CardTest, FlyInStartIsTwoScreenHeightsOnScreenAtEveryCanvasScale) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1080, 1920}, Case{540, 960}, Case{1440, 2560}, Case{270, 480}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    korrin::Screen::SetSize(c.w, c.h);
    Build({});
    Step();  // the canvas fits the screen; the card rests
    // Taken while the panel is still inactive, so the card has not yet been moved to its fly-in
    // start.
    const float restY = card->transform().position().y;
    const float factor = canvas->scaleFactor();
    winPanel->SetActive(true);
    EXPECT_NEAR(card->transform().position().y, restY - 2.0f * static_cast<float>(c.h), 1e-2f)
        << "screen pixels below its rest";
    // The local position is in canvas units, so the pixel distance is divided by the scale factor.
    // At 540 x 960 the card must be 1920 pixels down whatever the factor is.
    EXPECT_NEAR(CardPos().y, -2.0f * static_cast<float>(c.h) / factor, 1e-2f) << "in canvas units";
    korrin::Destroy(&canvas->sceneObject());
    Step();
  }
}

TEST_F(CardTest, ShowingTheWinPanelAgainRestartsTheCardAndItsStars) {
  Build({0.7f, 0.9f});
  UIManager::totalStar = 2;
  ShowWin();
  Step(static_cast<int>(0.5 / kFrame));  // mid-pop, before any star
  winPanel->SetActive(false);
  Step(static_cast<int>(0.4 / kFrame));  // the first showing's star 0 would be due now
  UIManager::totalStar = 1;
  ShowWin();
  ExpectVec3(CardPos(), {0, -3840, 0}, 1e-3f, "from two screen heights below again");
  EXPECT_EQ(CardScale(), Vec3(1, 1, 1)) << "from the card's own scale, not the squashed one";
  // 0.6 s into the second showing is before star 0's own 0.7 s delay, so a visible star here could
  // only come from the first showing.
  Step(static_cast<int>(0.6 / kFrame));
  EXPECT_EQ(StarScale(0), 0.0f) << "the first showing's pending star is gone";
  // Now 1.6 s in, past the end of star 0 (0.7 + 0.4 s), of star 1 had it been earned (0.9 + 0.4 s)
  // and of the card's pop (1.2 s).
  Step(static_cast<int>(1.0 / kFrame));
  EXPECT_EQ(StarScale(0), 1.0f);
  EXPECT_EQ(StarScale(1), 0.0f) << "only one star earned this time";
  ExpectVec3(CardScale(), {1, 1, 1}, 1e-4f);
  ExpectVec3(CardPos(), {0, 0, 0}, 1e-3f);
}

TEST_F(CardTest, MissingScoreLabelStopsOnlyTheScoreAndNoStarsShowsNone) {
  Build({0.7f}, false);
  UIManager::totalStar = 3;
  // Has to exist before the panel is shown, since the message about the missing label is logged
  // during that call.
  korrin::LogCapture capture;
  ShowWin();
  EXPECT_TRUE(capture.Contains("UpdateScore"));
  ExpectVec3(CardPos(), {0, -3840, 0}, 1e-3f, "still flies in");
  // The star is full at 0.7 + 0.4 = 1.1 s, so 1.2 s is enough.
  Step(static_cast<int>(1.2 / kFrame));
  EXPECT_EQ(StarScale(0), 1.0f) << "and shows its star";

  card->stars.clear();
  winPanel->SetActive(false);
  ShowWin();
  Step(static_cast<int>(0.4 / kFrame));
  ExpectVec3(CardPos(), {0, 0, 0}, 1e-3f);
}

TEST_F(CardTest, StarHideDropsAPendingShowAndEndsOneUnderWay) {
  Build({0.7f});
  ShowWin();  // no star earned
  Step();
  StarUI& star = *stars[0];
  EXPECT_EQ(StarScale(0), 0.0f) << "hidden when first active";
  star.DelayShow();
  // Stops short of the 0.7 s delay, so Hide meets a show that is still waiting. The 1.0 s
  // afterwards runs well past the moment it would have begun.
  Step(static_cast<int>(0.5 / kFrame));
  star.Hide();
  Step(static_cast<int>(1.0 / kFrame));
  EXPECT_EQ(StarScale(0), 0.0f) << "the show never comes";

  star.DelayShow();
  // 0.9 s is about 0.2 s into the 0.4 s growth, so this Hide meets a running tween. It must reset
  // scale and rotation at once, as no Step comes before the checks.
  Step(static_cast<int>(0.9 / kFrame));  // growing and spinning
  ASSERT_GT(StarScale(0), 0.0f);
  star.Hide();
  EXPECT_EQ(Core(0).localScale(), Vec3(0, 0, 0));
  ExpectVec3(Core(0).localEulerAngles(), {0, 0, 0}, 1e-3f, "its first rotation");
  Step(10);
  EXPECT_EQ(StarScale(0), 0.0f) << "nothing keeps growing it";
}

TEST_F(CardTest, LevelCompleteBringsTheCardASecondLaterWithTheLevelsScoreAndStars) {
  Build({0.7f, 0.9f, 1.1f});
  SceneObject* others[5];
  // Plain objects fill the other five slots, because the manager throws at the first unset panel
  // it has to switch.
  for (SceneObject*& o : others) o = SceneObject::Create("panel");
  auto* manager = SceneObject::Create("UI")->AddComponentWith<UIManager>([&](UIManager& m) {
    m.blackBG = others[0];
    m.whiteBG = others[1];
    m.startPanel = others[2];
    m.inGamePanel = others[3];
    m.failPanel = others[4];
    m.winPanel = winPanel;
  });
  SceneObject::Create("controller")->AddComponentWith<VelkorGUI::UIController>([&](VelkorGUI::UIController& c) {
    c.mainManager = manager;
    c.listenToGameEvent = true;
    c.levelStartEvent = GameEvent::LevelStart;
    c.levelFailEvent = GameEvent::LevelFail;
    c.levelCompleteEvent = GameEvent::LevelComplete;
  });
  Step();  // the manager clears the counters and shows the start panel
  UIManager::totalScore = 700;  // as the enemy manager sets them at the level start
  UIManager::totalStar = 3;
  korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::LevelComplete));
  double t = 0, shownAt = -1;
  std::vector<double> appeared(3, -1);
  // `t` counts from the event. The panel is due at 1.0 s and the last star at 1.0 + 1.1 = 2.1 s,
  // so 3.0 s covers both and the end of the fly-in.
  while (t < 3.0) {
    Step();
    t += kFrame;
    if (shownAt < 0 && winPanel->activeSelf()) shownAt = t;
    for (size_t i = 0; i < 3; ++i)
      if (shownAt >= 0 && appeared[i] < 0 && StarScale(i) > 0) appeared[i] = t;
  }
  EXPECT_NEAR(shownAt, 1.0, 1.5 * kFrame);
  EXPECT_EQ(score->text(), "SCORE 700");
  const double delays[] = {0.7, 0.9, 1.1};
  // The slack is wider than for a single time because both ends of the difference are rounded to
  // frames and a star is seen one frame after it starts.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(appeared[i] - shownAt, delays[i], 2.5 * kFrame) << "star " << i << " after the win panel";
  ExpectVec3(CardPos(), {0, 0, 0}, 1e-3f);
}

}  // namespace
