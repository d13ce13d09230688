// Event system: hit order, pointer-over-interface, handler events, buttons driven by scripted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_support.hpp"

using namespace korrin;

namespace {

// Records the pointer events it receives as "<name>.<event>".
class EventProbe : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IDropHandler {
 public:
  // The log is borrowed, not owned, so the vector must outlive the probe. Probes on different
  // objects can share one vector, which then shows the order of events across objects.
  EventProbe(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnBeginDrag(PointerEventData&) override { Add("beginDrag"); }
  // Keeps the delta of the latest drag only, so a test reads the movement of the last frame and
  // not the sum of the whole drag.
  void OnDrag(PointerEventData& e) override {
    Add("drag");
    lastDelta = e.delta;
  }
  void OnEndDrag(PointerEventData&) override { Add("endDrag"); }
  void OnDrop(PointerEventData&) override { Add("drop"); }
  Vec2 lastDelta;

 private:
  void Add(const char* what) { log_->push_back(name_ + "." + what); }
  std::vector<std::string>* log_;
  std::string name_;
};

class EventSystemTest : public korrin_test::UiTest {
 protected:
  // Press and release each get their own frame, since two SetPointer calls before one Step would
  // leave only the release to be seen. The pointer stays at p afterwards, so whatever is there
  // remains hovered.
  void Tap(Vec2 p) {
    input.SetPointer(p, true);
    Step();
    input.SetPointer(p, false);
    Step();
  }
  std::vector<std::string> events;
};

TEST_F(EventSystemTest, TopmostIsTheLastDrawn) {
  Canvas* low = MakeCanvas("Low");
  Canvas* high = MakeCanvas("High");
  high->sortingOrder = 1;
  Image* under = MakeImage(low->transform(), "Under", {0, 0}, {400, 400});
  Image* a = MakeImage(high->transform(), "A", {0, 0}, {200, 200});
  Image* b = MakeImage(high->transform(), "B", {50, 0}, {200, 200});
  EventSystem& es = EventSystem::Get();

  std::vector<RaycastResult> hits;
  // The canvas centre lies at (540, 960), so this point is x = 10 on the canvases. B covers -50 to
  // 150, A -100 to 100 and Under -200 to 200: all three are hit, topmost first.
  es.RaycastAll({540 + 10, 960}, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].graphic, b);
  EXPECT_EQ(hits[1].graphic, a);
  EXPECT_EQ(hits[2].graphic, under);
  EXPECT_EQ(es.Raycast({540 - 90, 960}).graphic, a);    // left of B
  EXPECT_EQ(es.Raycast({540 - 150, 960}).graphic, under);
  EXPECT_EQ(es.Raycast({10, 10}).graphic, nullptr);

  // The order is read at the time of the raycast. At -1 the High canvas falls below Low, which is
  // still at 0, and the bigger image now covers both others.
  high->sortingOrder = -1;
  EXPECT_EQ(es.Raycast({540 + 10, 960}).graphic, under);
}

TEST_F(EventSystemTest, TargetsThatDoNotBlockAreSkipped) {
  Canvas* canvas = MakeCanvas();
  Image* back = MakeImage(canvas->transform(), "Back", {0, 0}, {400, 400});
  Image* front = MakeImage(canvas->transform(), "Front", {0, 0}, {200, 200});
  EventSystem& es = EventSystem::Get();
  // The front image can let the pointer through in two ways, by its own raycastTarget or by a
  // group with blocksRaycasts off. Either one hands the hit to the image behind it.
  front->raycastTarget = false;
  EXPECT_EQ(es.Raycast({540, 960}).graphic, back);
  front->raycastTarget = true;
  auto* group = front->sceneObject().AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(es.Raycast({540, 960}).graphic, back);
  group->blocksRaycasts = true;
  group->SetAlpha(0.0f);  // invisible but still blocking, as a group set up to block does
  EXPECT_EQ(es.Raycast({540, 960}).graphic, front);
}

TEST_F(EventSystemTest, RectMaskLimitsHits) {
  Canvas* canvas = MakeCanvas();
  RectTransform* view = MakeRect(canvas->transform(), "View", {0, 0}, {100, 100});
  view->sceneObject().AddComponent<RectMask>();
  Image* row = MakeImage(*view, "Row", {0, 60}, {100, 60});
  EventSystem& es = EventSystem::Get();
  // The row covers y from 30 to 90 and the mask -50 to 50. At 40 the point is in both; at 80 it is
  // still in the row but cut off by the mask.
  EXPECT_EQ(es.Raycast({540, 960 + 40}).graphic, row);
  EXPECT_EQ(es.Raycast({540, 960 + 80}).graphic, nullptr) << "outside the mask";
}

TEST_F(EventSystemTest, PointerOverInterface) {
  Canvas* canvas = MakeCanvas();
  MakeImage(canvas->transform(), "Panel", {0, 0}, {200, 200});
  EventSystem& es = EventSystem::Get();
  input.SetPointer({540, 960}, false);
  Step();
  EXPECT_TRUE(es.IsPointerOverUI());
  // A pressed pointer does not count as over the interface by itself; at (100, 100) it is outside
  // the panel, which spans 440 to 640 in x.
  input.SetPointer({100, 100}, true);
  Step();
  EXPECT_FALSE(es.IsPointerOverUI());
  // Without a pointer the answer has to be no, whatever its last position was.
  input.RemovePointer();
  Step();
  EXPECT_FALSE(es.IsPointerOverUI());
}

TEST_F(EventSystemTest, HandlersOnParentsReceiveEventsOfTheirChildren) {
  Canvas* canvas = MakeCanvas();
  Image* card = MakeImage(canvas->transform(), "Card", {0, 0}, {400, 400});
  card->sceneObject().AddComponent<EventProbe>(&events, "card");
  Image* icon = MakeImage(card->transform(), "Icon", {0, 0}, {100, 100});
  (void)icon;

  // The icon has no handler of its own, so the events go up to the card. Hovering, pressing and
  // releasing over the child give the card one enter and a full click.
  input.SetPointer({540, 960}, false);  // over the icon: the card's chain is entered
  Step();
  input.SetPointer({540, 960}, true);
  Step();
  input.SetPointer({540, 960}, false);
  Step();
  input.SetPointer({10, 10}, false);
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"card.enter", "card.down", "card.up", "card.click", "card.exit"}));
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameTarget) {
  Canvas* canvas = MakeCanvas();
  Image* a = MakeImage(canvas->transform(), "A", {-300, 0}, {200, 200});
  a->sceneObject().AddComponent<EventProbe>(&events, "a");
  Image* b = MakeImage(canvas->transform(), "B", {300, 0}, {200, 200});
  b->sceneObject().AddComponent<EventProbe>(&events, "b");

  input.SetPointer({240, 960}, true);  // down on A
  Step();
  // The release and the move to B arrive in the same frame. Hover is brought up to date first,
  // giving a.exit and b.enter, then the up goes to A because it took the press. B gets no up, and
  // no click follows as the targets differ.
  input.SetPointer({840, 960}, false);  // up over B
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"a.enter", "a.down", "a.exit", "b.enter", "a.up"}));
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndCancelsTheClick) {
  Canvas* canvas = MakeCanvas();
  Image* stick = MakeImage(canvas->transform(), "Stick", {0, 0}, {400, 400});
  auto* probe = stick->sceneObject().AddComponent<EventProbe>(&events, "s");
  EventSystem::Get().dragThreshold = 10;

  input.SetPointer({540, 960}, true);
  Step();
  input.SetPointer({545, 960}, true);  // 5 px: not yet a drag
  Step();
  // About 22 px from the press point, past the threshold of 10. The drag begins and delivers its
  // first drag event in this same frame.
  input.SetPointer({560, 970}, true);
  Step();
  input.SetPointer({570, 970}, true);
  Step();
  input.SetPointer({570, 970}, false);
  Step();
  // The release still sends the up, but the drag has replaced the click. The drop goes to what
  // lies under the pointer, here the dragged image itself, and comes before the end of the drag.
  EXPECT_EQ(events, (std::vector<std::string>{"s.enter", "s.down", "s.beginDrag", "s.drag", "s.drag", "s.up",
                                               "s.drop", "s.endDrag"}));
  // The delta is measured from the previous frame (560 to 570), not from the press point, which
  // would give 30.
  EXPECT_FLOAT_EQ(probe->lastDelta.x, 10);
}

TEST_F(EventSystemTest, HandlerExceptionsAreLoggedAndTheFrameGoesOn) {
  class Throwing : public Component, public IPointerDownHandler {
   public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  Canvas* canvas = MakeCanvas();
  Image* img = MakeImage(canvas->transform(), "T", {0, 0}, {100, 100});
  img->sceneObject().AddComponent<Throwing>();
  // The probe sits on the same object, added after the throwing handler. Its down event shows that
  // an exception in one handler does not keep the next one from being called.
  img->sceneObject().AddComponent<EventProbe>(&events, "t");
  LogCapture capture;
  input.SetPointer({540, 960}, true);
  Step();
  EXPECT_EQ(capture.Count(LogLevel::Error, "boom"), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"t.enter", "t.down"}));
}

class ButtonTest : public EventSystemTest {
 protected:
  // The image gives the button something to hit and to tint. A fade of zero makes tints apply in
  // one update, so tests can compare them exactly. The listener keeps the name pointer, not a copy
  // of the text, so pass string literals.
  Button* MakeButton(Transform& parent, const char* name, Vec2 pos) {
    Image* img = MakeImage(parent, name, pos, {300, 120});
    Button* b = img->sceneObject().AddComponent<Button>();
    b->colors.fadeDuration = 0;
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  std::vector<std::string> clicks;
};

TEST_F(ButtonTest, ScriptedTapClicksTheTopmostButton) {
  Canvas* canvas = MakeCanvas();
  MakeButton(canvas->transform(), "Retry", {0, 0});
  MakeButton(canvas->transform(), "Next", {100, 0});  // overlaps Retry, drawn later
  Step();
  // Retry covers -150 to 150 and Next -50 to 250. At -100 only Retry is there, at 100 both are and
  // Next wins, and the last tap hits neither.
  Tap({540 - 100, 960});
  Tap({540 + 100, 960});
  Tap({100, 100});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Retry", "Next"}));
}

TEST_F(ButtonTest, PressedAndDisabledTints) {
  Canvas* canvas = MakeCanvas();
  Button* b = MakeButton(canvas->transform(), "B", {0, 0});
  Graphic* g = b->GetComponent<Graphic>();
  Step();
  EXPECT_EQ(g->tint(), b->colors.normal);

  input.SetPointer({540, 960}, true);
  // Two frames are needed: the first registers the press after the button has already updated, the
  // second lets the button turn it into a tint.
  Step(2);
  EXPECT_EQ(b->state(), Button::State::Pressed);
  EXPECT_EQ(g->tint(), b->colors.pressed);
  // Letting go over the button counts as a click and leaves it hovered, hence Highlighted and not
  // Normal.
  input.SetPointer({540, 960}, false);
  Step(2);
  EXPECT_EQ(b->state(), Button::State::Highlighted);
  EXPECT_EQ(g->tint(), b->colors.highlighted);

  // One frame is enough here, because the button reads its own flag in its update and waits for no
  // event.
  b->interactable = false;
  Step();
  EXPECT_EQ(g->tint(), b->colors.disabled);
  Tap({540, 960});
  EXPECT_TRUE(clicks.size() == 1u) << "the one click before it was disabled";
}

TEST_F(ButtonTest, TintFadesOverUnscaledTime) {
  Canvas* canvas = MakeCanvas();
  Button* b = MakeButton(canvas->transform(), "B", {0, 0});
  b->colors.fadeDuration = 0.1f;
  b->colors.pressed = Color{0, 0, 0, 1};
  Graphic* g = b->GetComponent<Graphic>();
  Step();
  engine.clock().timeScale = 0;  // a paused game still shows its buttons respond
  input.SetPointer({540, 960}, true);
  Step(1, 0.02);   // press registered after the button's own update
  Step(1, 0.05);   // half way from highlighted to pressed
  EXPECT_LT(g->tint().r, 0.96f);
  EXPECT_GT(g->tint().r, 0.0f);
  // Another 0.15 s exceeds what is left of the 0.1 s fade, so the tint has to stop exactly on the
  // pressed colour.
  Step(3, 0.05);
  EXPECT_EQ(g->tint(), b->colors.pressed);
}

TEST_F(ButtonTest, CanvasGroupGatesInteraction) {
  Canvas* canvas = MakeCanvas();
  RectTransform* panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {800, 800});
  auto* group = panel->sceneObject().AddComponent<CanvasGroup>();
  Button* b = MakeButton(*panel, "Inside", {0, 0});
  // The button's own flag stays true; IsInteractable also asks the groups above it. Turning the
  // group back on takes effect for the very next tap.
  group->interactable = false;
  Step();
  EXPECT_FALSE(b->IsInteractable());
  Tap({540, 960});
  EXPECT_TRUE(clicks.empty());
  group->interactable = true;
  Tap({540, 960});
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonTest, ListenersRunInOrderAndCanBeRemoved) {
  Canvas* canvas = MakeCanvas();
  Button* b = MakeButton(canvas->transform(), "B", {0, 0});
  int token = b->onClick.AddListener([this] { clicks.push_back("second"); });
  // Press runs the listeners directly, with no pointer or frame involved. The one added by
  // MakeButton comes first, and removing the other by its token leaves it in place.
  b->Press();
  b->onClick.RemoveListener(token);
  b->Press();
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "second", "B"}));
}

TEST_F(ButtonTest, CopiesKeepListenersAndClickOnTheirOwn) {
  Canvas* canvas = MakeCanvas();
  Button* b = MakeButton(canvas->transform(), "B", {-300, 0});
  // The copied listener still holds the same fixture and name, so the copy also records "B". A
  // single entry therefore shows that just one of the two buttons was clicked.
  SceneObject* copy = Instantiate(b->sceneObject(), &canvas->transform());
  RectTransform::Of(*copy)->SetAnchoredPosition({300, 0});
  Step();
  Tap({540 + 300, 960});
  EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
  // The tap leaves the pointer on the copy, and the original stays Normal, so the two share no
  // state.
  EXPECT_EQ(copy->GetComponent<Button>()->state(), Button::State::Highlighted);
  EXPECT_EQ(b->state(), Button::State::Normal);
}

}  // namespace
