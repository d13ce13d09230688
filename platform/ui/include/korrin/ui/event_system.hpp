#pragma once
// Pointer events for interface elements.
//
// Once per frame (in the systems' Update, after the components' OnUpdate) the event system reads the
// primary pointer, finds the topmost graphic under it (UiSystem's draw order, top down; graphics with
// raycastTarget off or under a canvas group that does not block raycasts are skipped; rect masks
// clip) and sends events to components that implement the handler interfaces below. A handler is
// looked for on the hit graphic's object and then up its parents: the first object with an enabled
// component implementing the interface gets the event.
//
//   enter / exit   objects on the parent chain of the hovered graphic as the pointer comes and goes
//   down           the press target, when the pointer goes down over it
//   up             the press target, when the pointer comes up (wherever it is then)
//   click          the click handler found at the press, when the pointer comes up over it again
//                  (no click once a drag has begun)
//   begin drag     the drag handler found at the press, once the pointer has moved dragThreshold
//   drag           every frame after that in which the pointer moved
//   end drag, drop on release: end drag to the drag target, drop to the drop handler under the pointer
//
// Handlers run inside the engine's guard: an exception is logged and the frame goes on.
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"

namespace korrin {

class Graphic;
class SceneObject;

struct RaycastResult {
  Graphic* graphic = nullptr;
  SceneObject* object = nullptr;
  int depth = 0;  // 0 is the topmost hit
};

// The one pointer's state, reused from frame to frame.
struct PointerEventData {
  Vec2 position;          // pixels, bottom-left origin
  Vec2 delta;             // since the last frame
  Vec2 pressPosition;     // where the pointer went down
  double pressTime = 0;   // unscaled time of the press
  int clickCount = 0;     // consecutive clicks (within 0.3 s)
  bool dragging = false;
  bool eligibleForClick = false;
  Ref<SceneObject> pointerEnter;         // object of the hovered graphic
  Ref<SceneObject> pointerPress;         // object that took the down event
  Ref<SceneObject> pointerClick;         // click handler chosen at the press
  Ref<SceneObject> pointerDrag;          // drag handler chosen at the press
  RaycastResult currentRaycast;          // valid during the frame only
  RaycastResult pressRaycast;            // valid during the frame of the press only
  // A handler may set this to tell later handlers of the same event that it was dealt with.
  bool used = false;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};

class EventSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 10;  // before tweens, so a click's tweens start in the same frame

  EventSystem();

  // The current engine's event system, created on first use.
  static EventSystem& Get();

  // Pixels the pointer must move from its press point before a drag begins.
  float dragThreshold = 10.0f;
  // Off: pointer events are not processed (raycasts still answer).
  bool sendPointerEvents = true;

  // Every graphic under the screen point, topmost first.
  void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& out);
  // The topmost graphic under the point, or a result with null graphic.
  RaycastResult Raycast(Vec2 screenPoint);
  // Whether the current pointer (present, at its position) is over an interface graphic that
  // blocks the pointer.
  bool IsPointerOverUI();
  bool IsPointerOverUI(Vec2 screenPoint) { return Raycast(screenPoint).graphic != nullptr; }

  // The object currently hovered, pressed, dragged (or null).
  SceneObject* hovered() const { return pointer_.pointerEnter.get(); }
  SceneObject* pressed() const { return pointer_.pointerPress.get(); }
  const PointerEventData& pointer() const { return pointer_; }

  void Update(Engine& engine) override;

  // The first object from `start` up its parents with an enabled component implementing H; the
  // component through `handler` when asked.
  template <class H>
  static SceneObject* FindHandler(SceneObject* start, H** handler = nullptr);

 private:
  void ProcessPointer(Engine& engine);
  void UpdateHover(SceneObject* target);
  void ReleasePress(SceneObject* over);

  PointerEventData pointer_;
  std::vector<Ref<SceneObject>> entered_;
  std::vector<Ref<SceneObject>> enterChain_;
  std::vector<RaycastResult> hits_;
  bool hadPointer_ = false;
  double lastClickTime_ = -1.0;
};

template <class H>
SceneObject* EventSystem::FindHandler(SceneObject* start, H** handler) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
    SceneObject& o = t->sceneObject();
    if (!o.activeInHierarchy() || o.markedForDestroy()) continue;
    for (const auto& c : o.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c.get())) {
        if (handler) *handler = h;
        return &o;
      }
    }
  }
  return nullptr;
}

}  // namespace korrin
