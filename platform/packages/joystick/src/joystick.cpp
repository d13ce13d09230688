/*
 * Turns a held pointer into a two-axis value. A press may first move the background through
 * PlaceBackground and then calls Track, which measures from wherever the background now sits, so
 * that order matters. Each update while held feeds the current pointer to Track again. Release is
 * the one way back to rest, reached from pointer up, from an update that finds the pointer gone,
 * and from disabling.
 */
#include "korrin/joystick/joystick.hpp"

#include <algorithm>
#include <cmath>

#include "korrin/core/input.hpp"
#include "korrin/core/scene_object.hpp"

namespace korrin {

// The press, the values and the rest position are not copied: a copy of a held joystick starts
// released and records its own rest position.
Joystick::Joystick(const Joystick& other)
    : Component(other),
      mode(other.mode),
      axis(other.axis),
      deadZone(other.deadZone),
      handleRange(other.handleRange),
      background(other.background),
      handle(other.handle) {}

Joystick* Joystick::Create(Transform& parent, Vec2 position, Vec2 areaSize, float radius, JoystickMode mode) {
  SceneObject* areaObj = CreateUiObject("Joystick", &parent);
  RectTransform* area = RectTransform::Of(*areaObj);
  area->SetSizeDelta(areaSize);
  area->SetAnchoredPosition(position);
  // The area takes the pointer but shows nothing.
  areaObj->AddComponent<Image>()->SetColor(Color::clear());

  SceneObject* bgObj = CreateUiObject("Background", area);
  RectTransform* bg = RectTransform::Of(*bgObj);
  bg->SetSizeDelta({radius * 2.0f, radius * 2.0f});
  Image* bgImage = bgObj->AddComponent<Image>();
  bgImage->cornerRadius = radius;
  bgImage->SetColor({1.0f, 1.0f, 1.0f, 0.35f});

  SceneObject* knobObj = CreateUiObject("Handle", bg);
  RectTransform* knob = RectTransform::Of(*knobObj);
  // For a radius of 90 the ring is 180 wide and the knob 60 wide; a corner radius of half the side
  // makes each square image round.
  const float knobRadius = radius / 3.0f;
  knob->SetSizeDelta({knobRadius * 2.0f, knobRadius * 2.0f});
  Image* knobImage = knobObj->AddComponent<Image>();
  knobImage->cornerRadius = knobRadius;
  knobImage->SetColor({1.0f, 1.0f, 1.0f, 0.9f});

  Joystick* j = areaObj->AddComponent<Joystick>();
  j->mode = mode;
  j->background = bg;
  j->handle = knob;
  return j;
}

RectTransform* Joystick::Area() const { return RectTransform::Of(sceneObject()); }

// The event system is made on first use; a joystick needs it to hear the pointer.
void Joystick::OnEnable() { EventSystem::Get(); }

void Joystick::OnStart() {
  // Without a background hasRest_ stays false, and a later press tries again.
  if (RectTransform* bg = background.get()) {
    restPosition_ = bg->anchoredPosition();
    hasRest_ = true;
  }
}

void Joystick::OnUpdate() {
  if (!pressed_) return;
  const Input& in = Input::Current();
  // Polling also ends a press whose release never reached OnPointerUp.
  if (in.GetPointer()) Track(in.pointerPosition());
  else Release();
}

void Joystick::OnDisable() { Release(); }

void Joystick::OnPointerDown(PointerEventData& e) {
  if (!background) return;
  // The rest position must be recorded before PlaceBackground moves the ring, or Release would
  // send it back to the press.
  if (!hasRest_) OnStart();
  pressed_ = true;
  if (mode != JoystickMode::Fixed) PlaceBackground(e.position);
  Track(e.position);
}

void Joystick::OnPointerUp(PointerEventData&) { Release(); }

void Joystick::PlaceBackground(Vec2 screen) {
  RectTransform* bg = background.get();
  RectTransform* area = Area();
  if (!bg) return;
  // The clamping below works in the area's local space, which fits only a direct child; any other
  // background takes the screen point as its world position, unclamped.
  if (!area || bg->parent() != area) {
    bg->SetPosition({screen.x, screen.y, bg->position().z});
    return;
  }
  Vec2 p;
  if (!area->ScreenPointToLocal(screen, p)) return;
  // Keep the whole ring inside the area.
  const Rect ar = area->rect();
  const Vec2 half = Vec2::Scale(bg->rect().size(), ToVec2(bg->localScale())) * 0.5f;
  const float minX = ar.xMin() + half.x, maxX = ar.xMax() - half.x;
  const float minY = ar.yMin() + half.y, maxY = ar.yMax() - half.y;
  // With an area from -200 to 200 and a ring radius of 50, a press at 190 puts the centre at 150,
  // and Track then reads 40 / 50 = 0.8. A ring wider than the area has minX above maxX and is
  // centred instead.
  p.x = minX <= maxX ? mathf::Clamp(p.x, minX, maxX) : ar.center().x;
  p.y = minY <= maxY ? mathf::Clamp(p.y, minY, maxY) : ar.center().y;
  // The ring's centre goes to p: offset by where its centre sits against its pivot.
  const Vec2 centreOffset = Vec2::Scale(bg->rect().center(), ToVec2(bg->localScale()));
  bg->SetLocalPosition({p.x - centreOffset.x, p.y - centreOffset.y, bg->localPosition().z});
}

void Joystick::Track(Vec2 screen) {
  RectTransform* bg = background.get();
  if (!bg) return;
  Vec2 local;
  if (!bg->ScreenPointToLocal(screen, local)) return;
  const Rect r = bg->rect();
  const float radius = r.width * 0.5f;
  if (radius <= 0.0f) return;
  Vec2 off = (local - r.center()) / radius;
  float m = off.Magnitude();
  if (m > 1.0f) {
    if (mode == JoystickMode::Dynamic) {
      // Drag the ring along so that the pointer stays on its rim.
      const Vec2 pull = (local - r.center()) * (1.0f - 1.0f / m);
      // With radius 50 and the pointer 100 from the centre, m is 2 and the ring moves 50, leaving
      // the pointer on the rim. The offset is already taken, so the move does not disturb this
      // reading.
      bg->SetPosition(bg->position() + bg->TransformVector({pull.x, pull.y, 0.0f}));
    }
    off /= m;
    m = 1.0f;
  }
  raw_ = off;
  // Locking comes before the dead zone, so movement along the locked axis cannot carry the input
  // past it.
  if (axis == JoystickAxis::Horizontal) off.y = 0.0f;
  if (axis == JoystickAxis::Vertical) off.x = 0.0f;
  m = off.Magnitude();
  const float dz = mathf::Clamp(deadZone, 0.0f, 0.99f);
  // With a dead zone of 0.1, a length of 0.55 becomes 0.45 / 0.9 = 0.5, direction kept. The 0.99
  // limit keeps the divisor above zero.
  value_ = m <= dz || m <= 0.0f ? Vec2::zero() : off * ((m - dz) / (1.0f - dz) / m);
  value_.x = mathf::Clamp(value_.x, -1.0f, 1.0f);
  value_.y = mathf::Clamp(value_.y, -1.0f, 1.0f);
  if (RectTransform* knob = handle.get()) {
    // This offset has lost the locked axis but skipped the dead zone, so the knob moves even while
    // the value reads 0.
    const Vec2 at = r.center() + off * (radius * handleRange);
    if (knob->parent() == bg) knob->SetLocalPosition({at.x, at.y, knob->localPosition().z});
    else knob->SetPosition(bg->TransformPoint({at.x, at.y, 0.0f}));
  }
}

void Joystick::Release() {
  const bool was = pressed_;
  pressed_ = false;
  value_ = raw_ = Vec2::zero();
  // A second call, or disabling an untouched joystick, clears the values but leaves the images
  // where they are.
  if (!was) return;
  RectTransform* bg = background.get();
  if (RectTransform* knob = handle.get(); knob && bg) {
    const Vec2 c = bg->rect().center();
    if (knob->parent() == bg) knob->SetLocalPosition({c.x, c.y, knob->localPosition().z});
    else knob->SetPosition(bg->TransformPoint({c.x, c.y, 0.0f}));
  }
  if (bg && hasRest_ && mode != JoystickMode::Fixed) bg->SetAnchoredPosition(restPosition_);
}

}  // namespace korrin
