#pragma once
// Rect transforms: the placement of interface elements as rectangles inside their parent's rectangle.
//
// A rect transform is a Transform, so position, rotation, scale and the hierarchy work as for any
// object. On top of that it describes a rectangle:
//   - anchorMin / anchorMax: normalised points (0..1) in the parent's rectangle. Equal anchors pin
//     the element to a point; different anchors stretch it with the parent.
//   - pivot: normalised point of the element's own rectangle that sits at its local position, and
//     about which it rotates and scales.
//   - anchoredPosition: the pivot's offset from the anchor reference point (the point between the
//     anchors chosen by the pivot), in the parent's local units.
//   - sizeDelta: the size minus the span of the anchors; for pinned anchors it is the size itself.
//
// Under a screen-space canvas (canvas.hpp) the world space is the screen: position() is in pixels
// from the bottom-left, y up, while local positions, anchored positions and sizes are in canvas units
// (pixels divided by the canvas scale factor).
//
// localPosition stays the one stored placement: setting it (directly, through SetPosition, a tween
// or a re-parent) moves the anchored position with it. When the parent's rectangle changes (a
// resize of the screen, a new size of the parent) the anchored position is kept and the local
// position follows the moved anchors. Re-parenting keeps the local values (or the world placement),
// as for any transform; the anchored position is then measured from the new parent's anchors.
#include <string>

#include "korrin/core/math.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

class SceneObject;

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal, Vertical };

  RectTransform();
  RectTransform(const RectTransform& other);
  ~RectTransform() override;

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  // The three setters below keep the anchored position (the element moves with its anchors or pivot).
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // With the local z.
  Vec3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(Vec3 p);

  // Edges relative to the anchors: offsetMin = lower-left corner minus the lower-left anchor point,
  // offsetMax = upper-right corner minus the upper-right anchor point (parent units).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // The rectangle in the element's own local space: (-pivot * size, size).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Makes the element `size` wide (or high) whatever its anchors, by changing sizeDelta.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // Corners in world space (screen pixels under a canvas): bottom-left, top-left, top-right,
  // bottom-right of rect(), through rotation and scale.
  void GetWorldCorners(Vec3 out[4]) const;
  void GetLocalCorners(Vec3 out[4]) const;
  // Axis-aligned bounds of the world corners.
  Rect worldBounds() const;
  // The point of the element's local plane (z = 0) under a screen point; false when the element is
  // turned edge-on so that no such point exists.
  bool ScreenPointToLocal(Vec2 screenPoint, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screenPoint) const;

  // Moves children to their anchors after this rectangle changed. Called by the setters above and by
  // the canvas when the screen size changes; callers need it only after changing a parent that is
  // not a rect transform.
  void RefreshChildLayout();

  // The rect transform of an object, or null when its transform is a plain one.
  static RectTransform* Of(const SceneObject& object);

 protected:
  void OnParentChanged() override;

 private:
  friend class Canvas;
  bool ParentRect(Rect& out) const;
  Vec2 ComputeAnchorReference() const;
  Vec2 CurrentAnchorReference() const;
  bool StretchesWithParent() const { return anchorMin_.x != anchorMax_.x || anchorMin_.y != anchorMax_.y; }
  // Recomputes the anchor reference and moves the local position so that the anchored position is `ap`.
  void PlaceAt(Vec2 ap);
  void ParentRectChanged();

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100.0f, 100.0f};
  // Anchor reference point the local position was last measured from, and the parent it belongs
  // to. A copy placed under a new parent (Instantiate) or a re-parent measures afresh.
  mutable Vec2 anchorRef_{};
  mutable ObjectId anchorParent_{};
};

// Creates an interface object (its transform a RectTransform) at the root of the active scene or
// directly under `parent`.
SceneObject* CreateUiObject(std::string name, Transform* parent = nullptr);

}  // namespace korrin
