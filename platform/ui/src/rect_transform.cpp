/*
 * Places a rectangle relative to anchors on its parent's rect, on top of the ordinary local
 * position of a Transform. The anchored position is not stored: it is the local position minus a
 * cached anchor reference, which is tagged with the parent it was measured from. Setters read the
 * anchored position first, change their fields, re-place the rect and then refresh the children. A
 * size change travels down through ParentRectChanged as far as rects stretch with their parent.
 */
#include "korrin/ui/rect_transform.hpp"

#include <cmath>

#include "korrin/core/engine.hpp"

namespace korrin {

RectTransform::RectTransform() = default;
RectTransform::RectTransform(const RectTransform& other) = default;
RectTransform::~RectTransform() = default;

RectTransform* RectTransform::Of(const SceneObject& object) { return dynamic_cast<RectTransform*>(&object.transform()); }

// Under a parent that is not a RectTransform the rect is empty, so anchors add nothing and
// positions count from the parent's origin.
bool RectTransform::ParentRect(Rect& out) const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) {
    out = p->rect();
    return true;
  }
  out = Rect{};
  return false;
}

// Finds the point between the two anchors, weighted by the pivot, in the parent's local space. For
// a parent rect of (-100, -50, 200, 100) and both anchors at (1, 1), it is the top-right corner
// (100, 50).
Vec2 RectTransform::ComputeAnchorReference() const {
  Rect pr;
  ParentRect(pr);
  // Raw corner and size (not the sorted min/max) so that a negative size mirrors consistently.
  Vec2 aMin{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
  Vec2 aMax{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
  return {aMin.x + (aMax.x - aMin.x) * pivot_.x, aMin.y + (aMax.y - aMin.y) * pivot_.y};
}

Vec2 RectTransform::CurrentAnchorReference() const {
  ObjectId pid = parent() ? parent()->id() : ObjectId{};
  // Only a different parent triggers a new measurement here. A resize of the same parent has to
  // arrive through ParentRectChanged, which needs the old reference.
  if (!(pid == anchorParent_)) {
    anchorRef_ = ComputeAnchorReference();
    anchorParent_ = pid;
  }
  return anchorRef_;
}

// Stores the reference together with the position, since anchoredPosition() is the difference of
// the two and both must change at once.
void RectTransform::PlaceAt(Vec2 ap) {
  Vec2 ref = ComputeAnchorReference();
  anchorRef_ = ref;
  anchorParent_ = parent() ? parent()->id() : ObjectId{};
  SetLocalPosition({ref.x + ap.x, ref.y + ap.y, localPosition().z});
}

Vec2 RectTransform::anchoredPosition() const {
  Vec2 ref = CurrentAnchorReference();
  return {localPosition().x - ref.x, localPosition().y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) { PlaceAt(p); }

Vec3 RectTransform::anchoredPosition3D() const {
  Vec2 ap = anchoredPosition();
  return {ap.x, ap.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vec3 p) {
  Vec2 ref = ComputeAnchorReference();
  anchorRef_ = ref;
  anchorParent_ = parent() ? parent()->id() : ObjectId{};
  SetLocalPosition({ref.x + p.x, ref.y + p.y, p.z});
}

void RectTransform::SetAnchorMin(Vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  // Read before the anchors change, because afterwards the old reference no longer matches them.
  // The anchored position is kept, so the rect itself may move.
  Vec2 ap = anchoredPosition();
  anchorMin_ = min;
  anchorMax_ = max;
  PlaceAt(ap);
  RefreshChildLayout();
}

void RectTransform::SetPivot(Vec2 v) {
  Vec2 ap = anchoredPosition();
  pivot_ = v;
  PlaceAt(ap);
  RefreshChildLayout();
}

void RectTransform::SetSizeDelta(Vec2 v) {
  if (v.x == sizeDelta_.x && v.y == sizeDelta_.y) return;
  sizeDelta_ = v;
  RefreshChildLayout();
}

// With an anchored x of 10, a size delta of 100 and a pivot of 0.5, the minimum offset is -40 and
// the maximum 60.
Vec2 RectTransform::offsetMin() const {
  Vec2 ap = anchoredPosition();
  return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
  Vec2 ap = anchoredPosition();
  return {ap.x + sizeDelta_.x * (1.0f - pivot_.x), ap.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

// Moves the lower edges and leaves offsetMax alone. Raising the x offset from -40 to -30 in that
// example shrinks the size delta to 90 and shifts the anchored x to 15, so the maximum stays at 15
// + 45 = 60.
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 offset = v - offsetMin();
  Vec2 ap = anchoredPosition();
  sizeDelta_ = sizeDelta_ - offset;
  PlaceAt({ap.x + offset.x * (1.0f - pivot_.x), ap.y + offset.y * (1.0f - pivot_.y)});
  RefreshChildLayout();
}

// The mirror case: the shift is weighted by the pivot itself, which keeps offsetMin in place.
void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 offset = v - offsetMax();
  Vec2 ap = anchoredPosition();
  sizeDelta_ = sizeDelta_ + offset;
  PlaceAt({ap.x + offset.x * pivot_.x, ap.y + offset.y * pivot_.y});
  RefreshChildLayout();
}

// The result is relative to the pivot, which is the local origin. Stretched across a parent 200
// wide with a size delta of -20 and a pivot of 0.5, the width is 180 and x is -90.
Rect RectTransform::rect() const {
  Vec2 size = sizeDelta_;
  if (StretchesWithParent()) {
    Rect pr;
    ParentRect(pr);
    size.x += pr.width * (anchorMax_.x - anchorMin_.x);
    size.y += pr.height * (anchorMax_.y - anchorMin_.y);
  }
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Solves rect() for the size delta: a width of 150 stretched across a parent of 200 needs a delta
// of -50.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect pr;
  ParentRect(pr);
  Vec2 d = sizeDelta_;
  if (axis == Axis::Horizontal)
    d.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
  else
    d.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

void RectTransform::GetLocalCorners(Vec3 out[4]) const {
  Rect r = rect();
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.y + r.height, 0};
  out[2] = {r.x + r.width, r.y + r.height, 0};
  out[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  GetLocalCorners(out);
  const Mat4& m = localToWorldMatrix();
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(out[i]);
}

Rect RectTransform::worldBounds() const {
  Vec3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::fmin(x0, c[i].x);
    x1 = std::fmax(x1, c[i].x);
    y0 = std::fmin(y0, c[i].y);
    y1 = std::fmax(y1, c[i].y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Solved by Cramer's rule. With scale 2 and the origin at (100, 50), the point (120, 60) gives det
// 4 and local (10, 5).
bool RectTransform::ScreenPointToLocal(Vec2 s, Vec2& local) const {
  // The screen looks straight down world z, so solve origin + u * ex + v * ey = s in x and y.
  const Mat4& m = localToWorldMatrix();
  float ax = m.m[0], ay = m.m[1];  // local x axis in world
  float bx = m.m[4], by = m.m[5];  // local y axis in world
  float det = ax * by - bx * ay;
  // A rect seen edge-on or scaled to zero has no unique solution; local is then left unwritten.
  if (std::fabs(det) < 1e-12f) return false;
  float dx = s.x - m.m[12], dy = s.y - m.m[13];
  local = {(dx * by - bx * dy) / det, (ax * dy - dx * ay) / det};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 s) const {
  Vec2 local;
  if (!ScreenPointToLocal(s, local)) return false;
  Rect r = rect();
  // Inclusive on every edge: a tap on the border of a button counts.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

void RectTransform::RefreshChildLayout() {
  for (Transform* c : children())
    if (auto* rc = dynamic_cast<RectTransform*>(c)) rc->ParentRectChanged();
}

// Keeps the anchored position while the reference moves. If the parent's right edge goes from 100
// to 150, a child anchored there at local x 90 has an offset of -10 and ends at 140.
void RectTransform::ParentRectChanged() {
  ObjectId pid = parent() ? parent()->id() : ObjectId{};
  if (pid == anchorParent_) {
    Vec2 ap{localPosition().x - anchorRef_.x, localPosition().y - anchorRef_.y};
    PlaceAt(ap);
  } else {
    // The cached reference belongs to another parent, so no offset can be taken from it; it is
    // measured anew without moving the rect.
    anchorRef_ = ComputeAnchorReference();
    anchorParent_ = pid;
  }
  // A rect that does not stretch keeps its size, so its children are unaffected and the recursion
  // ends here.
  if (StretchesWithParent()) RefreshChildLayout();
}

void RectTransform::OnParentChanged() {
  // The transform already chose the local placement (world kept or local kept); measure the
  // anchored position from the new parent without moving.
  anchorRef_ = ComputeAnchorReference();
  anchorParent_ = parent() ? parent()->id() : ObjectId{};
}

// Makes an object whose transform is a RectTransform, under the given parent or at the top level
// when parent is null. The cloner is set for the concrete type before ownership passes on.
SceneObject* CreateUiObject(std::string name, Transform* parent) {
  auto t = std::make_unique<RectTransform>();
  detail::SetCloner(*t, &detail::CloneComponent<RectTransform>);
  if (parent) return Engine::Current().CreateChild(*parent, std::move(name), std::move(t));
  return detail::CreateObject(std::move(name), std::move(t));
}

}  // namespace korrin
