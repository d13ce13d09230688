/*
 * Turns the polled pointer state into enter, exit, down, up, click, drag and drop calls on scene
 * objects. Each update raycasts the UI elements from last to first, then handles hover, press,
 * drag and release in that order. The pointer_ record carries the press, click and drag targets
 * from frame to frame, while entered_ holds the objects now hovered. Handlers run through Execute,
 * which tolerates null targets and skips inactive ones.
 */
#include "korrin/ui/event_system.hpp"

#include <algorithm>

#include "korrin/core/input.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin/ui/ui_system.hpp"

namespace korrin {

namespace {
constexpr double kDoubleClickSeconds = 0.3;

// Calls `call` on every enabled component of `o` that implements H. Indexes rather than iterators:
// a handler may add components to its own object.
template <class H, class F>
void Execute(SceneObject* o, const char* hook, F&& call) {
  if (!o || o->markedForDestroy() || !o->activeInHierarchy()) return;
  for (size_t i = 0; i < o->components().size(); ++i) {
    Component* c = o->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) Engine::Guard(c, hook, [&] { call(*h); });
  }
}

bool InsideClip(const Rect& clip, Vec2 p) {
  // A negative width means the element is not clipped.
  if (clip.width < 0) return true;
  return p.x >= clip.xMin() && p.x <= clip.xMax() && p.y >= clip.yMin() && p.y <= clip.yMax();
}

// The flags and the clip are tested first, so the point is converted to local space only for
// elements that can still be hit.
bool Hits(const UiElement& e, Vec2 p) {
  if (!e.graphic->raycastTarget || !e.blocksRaycasts || !InsideClip(e.clip, p)) return false;
  RectTransform* rt = e.graphic->rectTransform();
  Vec2 local;
  return rt && rt->ScreenPointToLocal(p, local) && e.graphic->HitTestLocal(local);
}
}  // namespace

EventSystem::EventSystem() {
  entered_.reserve(32);
  enterChain_.reserve(32);
  hits_.reserve(32);
}

EventSystem& EventSystem::Get() { return Engine::Current().AddSystem<EventSystem>(kOrder); }

// Results are ordered from the last collected element to the first, and depth counts up from 0 in
// that order. Raycast returns just the entry that would have depth 0 here.
void EventSystem::RaycastAll(Vec2 p, std::vector<RaycastResult>& out) {
  out.clear();
  const std::vector<UiElement>& els = UiSystem::Get().CollectElements();
  int depth = 0;
  for (size_t i = els.size(); i-- > 0;)
    if (Hits(els[i], p)) out.push_back({els[i].graphic, &els[i].graphic->sceneObject(), depth++});
}

RaycastResult EventSystem::Raycast(Vec2 p) {
  const std::vector<UiElement>& els = UiSystem::Get().CollectElements();
  for (size_t i = els.size(); i-- > 0;)
    if (Hits(els[i], p)) return {els[i].graphic, &els[i].graphic->sceneObject(), 0};
  return {};
}

bool EventSystem::IsPointerOverUI() {
  Input* in = Input::CurrentOrNull();
  if (!in || (!in->pointerPresent() && !in->GetPointer())) return false;
  return Raycast(in->pointerPosition()).graphic != nullptr;
}

void EventSystem::Update(Engine& engine) {
  if (sendPointerEvents) ProcessPointer(engine);
}

void EventSystem::ProcessPointer(Engine& engine) {
  const Input& in = engine.input();
  const bool present = in.pointerPresent();
  const bool down = in.GetPointerDown();
  const bool held = in.GetPointer();
  const bool up = in.GetPointerUp();
  // The release frame counts as active even if the pointer is no longer present, so a lifted
  // finger still gets a raycast and can complete its click.
  const bool active = present || held || up;
  if (!active && !hadPointer_ && !pointer_.pointerEnter && entered_.empty()) return;  // nothing to do

  const Vec2 pos = in.pointerPosition();
  // Without a pointer in the previous frame the delta is zero; otherwise a new touch would report
  // the distance from the last one.
  pointer_.delta = hadPointer_ ? pos - pointer_.position : Vec2{};
  pointer_.position = pos;
  hadPointer_ = present;
  pointer_.currentRaycast = active ? Raycast(pos) : RaycastResult{};
  SceneObject* over = pointer_.currentRaycast.object;

  // Hover comes before the press, so a touch that has just landed gets OnPointerEnter ahead of
  // OnPointerDown.
  if (present) UpdateHover(over);

  if (down) {
    pointer_.used = false;
    pointer_.eligibleForClick = true;
    pointer_.dragging = false;
    pointer_.pressPosition = pos;
    pointer_.pressRaycast = pointer_.currentRaycast;
    const double now = engine.clock().unscaledTime;
    SceneObject* press = FindHandler<IPointerDownHandler>(over);
    SceneObject* click = FindHandler<IPointerClickHandler>(over);
    // An object that handles clicks but not presses still becomes the press target, and so
    // receives OnPointerUp.
    if (!press) press = click;
    // Compares with the previous click target, so it must run before pointerClick is overwritten
    // below. The interval runs from the last completed click to this press: after a click at 10.0
    // s, a press on the same object at 10.2 s raises the count, and one at 10.4 s resets it to 1.
    if (click && click == pointer_.pointerClick.get() && lastClickTime_ >= 0 && now - lastClickTime_ < kDoubleClickSeconds)
      ++pointer_.clickCount;
    else
      pointer_.clickCount = 1;
    pointer_.pressTime = now;
    pointer_.pointerPress = press;
    pointer_.pointerClick = click;
    pointer_.pointerDrag = FindHandler<IDragHandler>(over);
    Execute<IPointerDownHandler>(press, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
  }

  if (held && !down) {
    SceneObject* drag = pointer_.pointerDrag.get();
    // Squared lengths avoid a square root. With a threshold of 10, a move of (6, 8) gives 100 >=
    // 100 and starts the drag, which also rules out a click for this press.
    if (drag && !pointer_.dragging && (pos - pointer_.pressPosition).SqrMagnitude() >= dragThreshold * dragThreshold) {
      pointer_.dragging = true;
      pointer_.eligibleForClick = false;
      Execute<IBeginDragHandler>(drag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
    }
    if (drag && pointer_.dragging && pointer_.delta.SqrMagnitude() > 0.0f)
      Execute<IDragHandler>(pointer_.pointerDrag.get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(pointer_); });
  }

  // The release is handled before hover is cleared, so a lifted touch sends up and click before
  // exit.
  if (up) ReleasePress(over);
  if (!present) UpdateHover(nullptr);
}

void EventSystem::ReleasePress(SceneObject* over) {
  Execute<IPointerUpHandler>(pointer_.pointerPress.get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
  SceneObject* click = pointer_.pointerClick.get();
  // Compares the handlers found from both points, so pressing on one child of a button and
  // releasing on another still clicks.
  if (click && pointer_.eligibleForClick && FindHandler<IPointerClickHandler>(over) == click) {
    lastClickTime_ = Engine::Current().clock().unscaledTime;
    Execute<IPointerClickHandler>(click, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
  }
  if (pointer_.dragging) {
    // OnDrop reaches the target before OnEndDrag reaches the source, and both still see dragging
    // as true.
    Execute<IDropHandler>(FindHandler<IDropHandler>(over), "OnDrop", [&](IDropHandler& h) { h.OnDrop(pointer_); });
    Execute<IEndDragHandler>(pointer_.pointerDrag.get(), "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
  }
  pointer_.dragging = false;
  pointer_.eligibleForClick = false;
  pointer_.pointerPress.reset();
  pointer_.pointerDrag.reset();
  // pointerClick stays to count double clicks.
}

void EventSystem::UpdateHover(SceneObject* target) {
  // The second test catches a hovered object that has since been destroyed: its reference reads as
  // null like the new target, but entered_ is not empty and its surviving parents still need their
  // exit.
  if (target == pointer_.pointerEnter.get() && (target != nullptr) == !entered_.empty()) return;
  enterChain_.clear();
  for (Transform* t = target ? &target->transform() : nullptr; t && enterChain_.size() < 64; t = t->parent())
    enterChain_.push_back(Ref<SceneObject>(&t->sceneObject()));
  auto contains = [](const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& r) {
    return std::find(list.begin(), list.end(), r) != list.end();
  };
  pointer_.pointerEnter = target;
  // Exits go out before enters. A parent found in both chains gets neither, so moving between two
  // children of a panel does not make the panel flicker.
  for (const Ref<SceneObject>& r : entered_)
    if (!contains(enterChain_, r))
      Execute<IPointerExitHandler>(r.get(), "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
  for (const Ref<SceneObject>& r : enterChain_)
    if (!contains(entered_, r))
      Execute<IPointerEnterHandler>(r.get(), "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
  // Swapping keeps both buffers' storage for the next hover change.
  entered_.swap(enterChain_);
}

}  // namespace korrin
