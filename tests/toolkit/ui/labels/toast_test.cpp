// Toast: the ring of queued messages, the 0.5 s pump, sliding in and out, and where the panel rests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "korrin/core/datetime.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "ui/Toast.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;

// Holds a canvas and an 800 by 120 panel resting at y 700. The tests make the Toast themselves,
// because making it already moves the panel.
class ToastTest : public korrin_test::EngineTest {
 protected:
  ToastTest() {
    korrin::Screen::SetSize(1080, 1920);
    korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
    panel = korrin::RectTransform::Of(*korrin::CreateUiObject("Panel", &canvas->transform()));
    panel->SetSizeDelta({800, 120});
    panel->SetAnchoredPosition({0, 700});
    // Inactive at first, so a test can see that the Toast switches it on.
    panel->sceneObject().SetActive(false);
    text = korrin::CreateUiObject("Text", &panel->transform())->AddComponent<korrin::Label>();
  }
  // The screen size is global and would otherwise carry over into the next test.
  ~ToastTest() override { korrin::Screen::Reset(); }

  Toast* MakeToast() {
    return SceneObject::Create("Toast")->AddComponentWith<Toast>([&](Toast& t) {
      t.label = text;
      t.panel = panel;
    });
  }

  // Steps frame by frame for `seconds`, noting the time of every change of the label's text and
  // the time the panel started sliding out.
  void Watch(double seconds) {
    for (double end = now + seconds; now < end - 1e-9;) {
      Step();
      now += kFrame;
      if (text->text() != lastText) {
        lastText = text->text();
        shown.push_back({lastText, now});
      }
      // Keeps the first slide-out and ignores later ones. Toast::instance must be set while
      // watching, as its tween is read here.
      if (!slidOut && Toast::instance->hideTween.isTweening()) slidOut = now;
    }
  }

  korrin::RectTransform* panel = nullptr;
  korrin::Label* text = nullptr;
  struct Shown {
    std::string text;
    double at;
  };
  std::vector<Shown> shown;
  std::string lastText;
  double now = 0;
  float restY = 0;
  std::optional<double> slidOut;
};

TEST_F(ToastTest, FirstActivePlacesThePanelAboveItsRestAndKeepsItsHeightAsTheOffset) {
  const Vec3 rest = panel->localPosition();
  Toast* toast = MakeToast();
  EXPECT_EQ(toast->visiblePos, rest);
  EXPECT_EQ(panel->localPosition(), rest + Vec3(0, 60, 0)) << "hidden by the configured offset";
  EXPECT_TRUE(panel->sceneObject().activeSelf());
  // Two offsets in turn: the configured 60 places the panel at the start, then its height of 120
  // takes over for the slides.
  EXPECT_FLOAT_EQ(toast->moveOffset, 120) << "then by the panel's height";
  // -1 in both pointers marks a ring that has held nothing yet or has started over.
  EXPECT_EQ(toast->strReadPointer, -1);
  EXPECT_EQ(toast->strWritePointer, -1);
  EXPECT_EQ(toast->stringArray.size(), 15u);

  Toast::Show("hello");
  EXPECT_EQ(panel->localPosition(), rest + Vec3(0, 120, 0)) << "slides in from its height above";
  EXPECT_EQ(text->text(), "hello") << "the first message shows at once";
  // 25 frames of 20 ms, and one more in case the division truncates.
  Step(static_cast<int>(0.5 / kFrame) + 1);
  EXPECT_NEAR(panel->localPosition().y, rest.y, 1e-3f) << "at rest after 0.5 s";
  EXPECT_TRUE(toast->showTween.isNotTweening());
}

TEST_F(ToastTest, PanelHidesByItsHeightInCanvasUnitsWhateverTheScreen) {
  for (const int h : {1920, 960, 2560}) {
    SCOPED_TRACE(h);
    // The same 9:16 shape at three heights: 540 by 960 halves the canvas, so the panel's 120 units
    // become 60 pixels; at a height of 2560 they become 160.
    korrin::Screen::SetSize(h * 9 / 16, h);
    Step();  // the canvas fits the new screen
    const float factor = static_cast<float>(h) / 1920.0f;
    // Read before MakeToast(), which moves the panel off its rest.
    const float restScreenY = panel->position().y;
    Toast* toast = MakeToast();
    Toast::Show("hello");
    EXPECT_FLOAT_EQ(panel->localPosition().y - toast->visiblePos.y, 120) << "canvas units";
    EXPECT_NEAR(panel->position().y - restScreenY, 120 * factor, 1e-3f) << "its height on this screen";
    Step(static_cast<int>(0.6 / kFrame));
    EXPECT_NEAR(panel->position().y, restScreenY, 1e-3f);
    // Ready for the next screen: a fresh toast, the panel back at rest and inactive.
    const Vec3 rest = toast->visiblePos;
    korrin::Destroy(&toast->sceneObject());
    Step(static_cast<int>(2.0 / kFrame));
    // The next Toast takes the panel's position at its activation as the rest, so the panel must
    // be put back first.
    panel->SetLocalPosition(rest);
    panel->sceneObject().SetActive(false);
  }
}

TEST_F(ToastTest, ThreeMessagesWithinATenthShowOnePumpTickApartAndThePanelLeaves1_6sAfterTheLast) {
  MakeToast();
  restY = Toast::instance->visiblePos.y;
  Toast::Show("one");
  // Show() puts the first message up before Watch() runs, so it is recorded by hand and set as
  // lastText to keep Watch() from logging it again.
  shown.push_back({"one", 0});
  lastText = "one";
  Watch(0.04);
  Toast::Show("two");
  Watch(0.04);
  Toast::Show("three");
  Watch(3.0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].text, "two");
  EXPECT_EQ(shown[2].text, "three");
  EXPECT_NEAR(shown[1].at, 0.5, 1.5 * kFrame) << "the next pump tick";
  EXPECT_NEAR(shown[2].at, 1.0, 1.5 * kFrame) << "one tick later";
  ASSERT_TRUE(slidOut);
  // Each message shown starts the 1.6 s afresh: the last appears at 1.0 s, so the panel leaves at
  // about 2.6 s, not at 1.6 s.
  EXPECT_NEAR(*slidOut, shown[2].at + 1.6, 1.5 * kFrame);
  EXPECT_NEAR(panel->localPosition().y, restY + 120, 1e-3f) << "hidden again";
  EXPECT_EQ(Toast::instance->strReadPointer, -1) << "the ring starts over once the panel has gone";
  EXPECT_EQ(Toast::instance->strWritePointer, -1);
  EXPECT_EQ(Toast::instance->remainCount, 0u);
}

TEST_F(ToastTest, MessageWhileHiddenWithThePumpRunningSlidesInAtOnce) {
  Toast* toast = MakeToast();
  Toast::Show("first");
  // The panel leaves at 1.6 s and is hidden by 2.5 s, while the pump goes on ticking with nothing
  // queued.
  Step(static_cast<int>(2.5 / kFrame));
  ASSERT_TRUE(toast->showNextTween.isTweening()) << "the pump keeps running";
  ASSERT_NEAR(panel->localPosition().y, toast->visiblePos.y + 120, 1e-3f) << "hidden";
  Toast::Show("second");
  EXPECT_EQ(text->text(), "second") << "at once, not at the next tick";
  // Checked before a Step: the slide starts from the hidden place, and the next frame is the first
  // to move it.
  EXPECT_EQ(panel->localPosition().y, toast->visiblePos.y + 120);
  Step();
  EXPECT_LT(panel->localPosition().y, toast->visiblePos.y + 120) << "sliding in";
  EXPECT_TRUE(toast->hideTween.isNotTweening());
}

TEST_F(ToastTest, MessageJustBeforeTheSlideOutIsShownByTheNextTickOnAPanelSlidInAgain) {
  Toast* toast = MakeToast();
  Toast::Show("first");  // shown at 0: the panel leaves at 1.6, the pump ticks at 1.5 and 2.0
  // 1.55 s comes to 77 whole frames, or 1.54 s: after the tick at 1.5 s and before the panel
  // leaves at 1.6 s.
  Step(static_cast<int>(1.55 / kFrame));
  Toast::Show("late");
  EXPECT_EQ(text->text(), "first") << "the panel is still up: it waits for the pump";
  Step(static_cast<int>(0.2 / kFrame));
  ASSERT_TRUE(toast->hideTween.isTweening()) << "the panel slid out at 1.6 s";
  // Goes from about 1.74 s past the tick at 2.0 s, which shows the queued message and turns the
  // panel round.
  Step(static_cast<int>(0.3 / kFrame) + 1);
  EXPECT_EQ(text->text(), "late");
  EXPECT_TRUE(toast->hideTween.isNotTweening()) << "the slide-out gave way";
  Step(static_cast<int>(0.6 / kFrame));
  EXPECT_NEAR(panel->localPosition().y, toast->visiblePos.y, 1e-3f) << "the late message is on screen";
}

TEST_F(ToastTest, RingKeepsTheNewestFifteenInOrderAcrossItsEnd) {
  Toast* toast = MakeToast();
  Toast::Show("m0");  // on screen at once; the rest queue behind it
  const auto name = [](int i) { return std::string(1, 'm').append(std::to_string(i)); };
  // Twenty messages go into 15 slots: m16 to m20 take the places of m1 to m5, so reading has to
  // resume at m6 to stay in order.
  for (int i = 1; i <= 20; ++i) Toast::Show(name(i));
  EXPECT_EQ(toast->remainCount, 15u) << "a full ring stays full";
  std::vector<std::string> seen;
  for (int tick = 0; tick < 16; ++tick) {
    // Each pass spans one pump tick, so m0 is already replaced at the first sample. The sixteenth
    // pass finds m20 still up, and the comparison below keeps it from being added twice.
    Step(static_cast<int>(0.5 / kFrame));
    if (seen.empty() || seen.back() != text->text()) seen.push_back(text->text());
  }
  std::vector<std::string> expected;
  for (int i = 6; i <= 20; ++i) expected.push_back(name(i));
  EXPECT_EQ(seen, expected) << "m1..m5 were overwritten; every other message once, in order";
  EXPECT_EQ(toast->remainCount, 0u);
}

TEST_F(ToastTest, StaticShowWithoutAToastDoesNothingAndTheNewestToastWins) {
  Toast::Show("nobody");
  EXPECT_EQ(text->text(), "");
  Toast* first = MakeToast();
  korrin::Ref<Toast> firstRef = first;
  Toast* second = MakeToast();
  // Lets the destruction of the older Toast take effect before its reference is checked.
  Step();
  EXPECT_EQ(firstRef.get(), nullptr);
  EXPECT_EQ(Toast::instance.get(), second);
  Toast::Show("to the second");
  EXPECT_EQ(second->remainCount, 0u);
  EXPECT_EQ(text->text(), "to the second");
}

TEST_F(ToastTest, TimeCheckQueuesTheLocalTimeOnTheTwelveHourClock) {
  Toast* toast = MakeToast();
  struct Case {
    int hour, minute, second;
    const char* text;
  };
  // Hours wrap at 12, and 0 reads as 12: 15 gives 03, 0 and 12 both give 12, 9 stays 09.
  for (const Case c : {Case{15, 4, 9, "03:04:09"}, Case{0, 30, 0, "12:30:00"}, Case{12, 0, 59, "12:00:59"},
                       Case{9, 59, 1, "09:59:01"}}) {
    korrin::DateTime::SetOverride(korrin::DateTime::FromParts(2026, 12, 24, c.hour, c.minute, c.second));
    toast->Test();
    // After the first case the panel is already up, so a new text waits for the pump; half a
    // second and a frame cover one tick.
    Step(static_cast<int>(0.5 / kFrame) + 1);
    EXPECT_EQ(text->text(), c.text);
  }
  // The override is global; clearing it lets later tests read the real clock.
  korrin::DateTime::SetOverride(std::nullopt);
}

}  // namespace
