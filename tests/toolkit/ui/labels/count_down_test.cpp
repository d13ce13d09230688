// CountDownLabel's one-string-per-second timing and end event, and StringHolder's shared parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/TweenExt.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/ui/label.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "ui/CountDownLabel.hpp"
#include "ui/StringHolder.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;

// Drives one count-down label and logs what it does: Watch() collects text changes and a listener
// collects end events, both stamped from the same clock, now.
class CountDownTest : public korrin_test::EngineTest {
 protected:
  CountDownTest() {
    text = SceneObject::Create("Text")->AddComponent<korrin::Label>();
    text->SetText("ready");
    SceneObject* listener = SceneObject::Create("Listener");
    TweenExt::Add(*listener->AddComponent<korrin_test::Recorder>(&log, "l"),
                  GameEvent::CountDownEnd, [this](const EventRecord& e) {
                    // Runs inside Step(), before Watch() advances now, so an end event is stamped
                    // one frame earlier than a text change of the same frame: 2.00 against 2.02.
                    ends.push_back({e.Read<std::string>(), now});
                  });
  }

  CountDownLabel* Make(std::vector<std::string> strings, std::string uid) {
    return SceneObject::Create("CountDown")->AddComponentWith<CountDownLabel>([&](CountDownLabel& c) {
      c.label = text;
      c.stringList = std::move(strings);
      c.UID = std::move(uid);
    });
  }

  // Frame by frame for `seconds`, noting every text change with its time.
  void Watch(double seconds) {
    // The small margin absorbs the rounding from adding kFrame over and over; without it a sum
    // just short of end would run one frame too many.
    for (double end = now + seconds; now < end - 1e-9;) {
      Step();
      now += kFrame;
      // Compares with the last text seen, so two equal strings in a row count as one change.
      if (text->text() != last) {
        last = text->text();
        changes.push_back({last, now});
      }
    }
  }
  void Dispatch(GameEvent e) { korrin::Tweens::dispatchEvent(static_cast<int>(e)); }

  struct At {
    std::string text;
    double at;
  };
  korrin::Label* text = nullptr;
  std::vector<At> changes, ends;
  // Matches the text set in the constructor, so an untouched label records no change.
  std::string last = "ready";
  double now = 0;
};

TEST_F(CountDownTest, ThreeTwoOneOneASecondWithTheEndEventOnTheLastAndClearedASecondLater) {
  Make({"3", "2", "1"}, "race");
  Dispatch(GameEvent::CountDownStart);
  Watch(4.0);
  ASSERT_EQ(changes.size(), 4u);
  const char* texts[] = {"3", "2", "1", ""};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(changes[i].text, texts[i]);
    // The expected times are 0.02, 1.02, 2.02 and 3.02 s, since a change is stamped after its
    // frame.
    EXPECT_NEAR(changes[i].at, static_cast<double>(i) + kFrame, 1.5 * kFrame) << "string " << i;
  }
  ASSERT_EQ(ends.size(), 1u) << "one end event";
  EXPECT_EQ(ends[0].text, "race") << "carrying the UID";
  EXPECT_NEAR(ends[0].at, 2.0, 1.5 * kFrame) << "together with the last string";
}

TEST_F(CountDownTest, EmptyUidIgnoresTheStartEventButStartsWhenCalled) {
  // With one string the first is also the last: the end event comes together with "go", and the
  // clearing follows a second later.
  CountDownLabel* c = Make({"go"}, "");
  Dispatch(GameEvent::CountDownStart);
  Watch(2.0);
  EXPECT_TRUE(changes.empty());
  c->StartCountDown();
  Watch(2.0);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].text, "go");
  EXPECT_EQ(changes[1].text, "");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].text, "");
}

TEST_F(CountDownTest, EmptyListShowsNothingEndsNeverAndStopsARunningCountDown) {
  CountDownLabel* c = Make({}, "empty");
  Dispatch(GameEvent::CountDownStart);
  EXPECT_TRUE(c->countDownTween.isNotTweening()) << "no timer repeating without end";
  Watch(3.0);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(ends.empty());

  c->stringList = {"3", "2", "1"};
  c->StartCountDown();
  Watch(0.5);
  // Starting with an empty list must also stop the running timer. "3" then stays up: neither "2"
  // nor the clearing text follows, hence the single change.
  c->stringList.clear();
  c->StartCountDown();
  Watch(3.0);
  ASSERT_EQ(changes.size(), 1u) << "stopped after the first string";
  EXPECT_TRUE(ends.empty());
}

TEST_F(CountDownTest, StartingAgainMidWayStartsOverAndEndsOnce) {
  Make({"3", "2", "1"}, "again");
  Dispatch(GameEvent::CountDownStart);
  Watch(1.5);
  Dispatch(GameEvent::CountDownStart);
  // The first run would have ended at 2.0 s. Restarted at 1.5 s, the new one ends at 3.5 s, and a
  // single end event shows that the old timer was stopped.
  const double restart = now;
  Watch(4.0);
  std::vector<std::string> texts;
  for (const At& a : changes) texts.push_back(a.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"3", "2", "3", "2", "1", ""}));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0].at, restart + 2.0, 1.5 * kFrame);
}

using StringHolderTest = korrin_test::EngineTest;

TEST_F(StringHolderTest, AddStringParentsToOneHolderAtTheOriginMadeOnFirstUse) {
  SceneObject* a = SceneObject::Create("a");
  a->transform().SetPosition({5, 5, 5});
  StringHolder::AddString(a->transform());
  SceneObject* holder = SceneObject::Find("StringHolder");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->GetComponent<StringHolder>(), nullptr);
  EXPECT_EQ(holder->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(a->transform().parent(), &holder->transform());
  // Joining the holder also moves the object: a stood at (5, 5, 5) before.
  EXPECT_EQ(a->transform().position(), Vec3(0, 0, 0));

  SceneObject* b = SceneObject::Create("b");
  StringHolder::AddString(b->transform());
  EXPECT_EQ(b->transform().parent(), &holder->transform()) << "the same holder";

  korrin::Destroy(holder);  // marked: counts as gone before the end of the frame
  SceneObject* c = SceneObject::Create("c");
  StringHolder::AddString(c->transform());
  // No Step() has run since Destroy(), so holder can still be read for the comparison.
  EXPECT_NE(c->transform().parent(), &holder->transform());
  EXPECT_EQ(c->transform().parent()->sceneObject().name(), "StringHolder");
}

}  // namespace
