/*
 * Keeps the enabled cameras in one process-wide list and converts points between world, viewport
 * and screen pixel space. A world point goes through worldToCameraMatrix() into view space, where
 * +z lies ahead, then to viewport 0..1, then into pixelRect(); the way back inverts those steps.
 * Along the chain z stays the view depth, which is what lets a screen point be turned back into a
 * world point.
 */
#include "korrin/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "korrin/core/engine.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

namespace detail {
void FillScreenRays(Engine& engine);  // camera_rays.cpp
}

namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> r;
  return r;
}
uint64_t gCameraOrder = 0;
}  // namespace

// Enabling again gives a new order_ and a place at the end of the list, so a re-enabled camera
// sorts after others of equal depth.
void Camera::OnEnable() {
  order_ = ++gCameraOrder;
  Registry().push_back(this);
  if (Engine* e = Engine::TryCurrent()) detail::FillScreenRays(*e);
}

void Camera::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// The first active camera tagged MainCamera wins; without one, the first active camera in enable
// order does. Null when none is active.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : Registry()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->sceneObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Camera& Camera::RequireMain() {
  if (Camera* c = main()) return *c;
  throw MissingReference("no main camera: no enabled camera on an active object");
}

void Camera::AllCameras(std::vector<Camera*>& out) {
  out.clear();
  for (Camera* c : Registry())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Insertion sort: stable, allocation-free, and there are only a few cameras.
  auto before = [](const Camera* a, const Camera* b) { return a->depth != b->depth ? a->depth < b->depth : a->order_ < b->order_; };
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Clips the normalised rect to the screen before scaling: x -0.25 with width 0.5 becomes 0 to
  // 0.25, so 200 pixels on a screen 800 wide. A rect wholly outside ends with size 0.
  Rect r{mathf::Clamp01(rect.x), mathf::Clamp01(rect.y), 0.0f, 0.0f};
  r.width = mathf::Clamp(rect.x + rect.width, 0.0f, 1.0f) - r.x;
  r.height = mathf::Clamp(rect.y + rect.height, 0.0f, 1.0f) - r.y;
  return {r.x * w, r.y * h, std::max(r.width * w, 0.0f), std::max(r.height * h, 0.0f)};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  // An empty rect counts as square, so divisions by the aspect stay finite.
  return r.height > 0.0f && r.width > 0.0f ? r.width / r.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return Mat4::Rotate(Quat::Inverse(t.rotation())) * Mat4::Translate(-t.position());
}

Mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic) {
    const float hs = orthographicSize;
    return Mat4::Orthographic(-hs * a, hs * a, -hs, hs, nearClipPlane, farClipPlane);
  }
  return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

// fieldOfView is the full vertical angle: at 90 degrees t is 1, so with aspect 2 the view point
// (1, 0.5, 1) gives viewport (0.75, 0.75, 1). A negative z in the result marks a point behind the
// camera.
Vec3 Camera::ViewToViewport(Vec3 view) const {
  const float a = aspect();
  float nx, ny;
  if (orthographic) {
    nx = view.x / (orthographicSize * a);
    ny = view.y / orthographicSize;
  } else {
    const float t = std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
    // A point on the camera plane has no projection; keep it finite.
    const float z = std::fabs(view.z) < 1e-7f ? 1e-7f : view.z;
    nx = view.x / (z * t * a);
    ny = view.y / (z * t);
  }
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  return ViewToViewport(worldToCameraMatrix().MultiplyPoint3x4(world));
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  Rect r = pixelRect();
  return {r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f, r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f,
          screen.z};
}

// z is depth along the camera's forward axis, not distance from the camera; in perspective a z of
// 0 gives the camera position whatever x and y are.
Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const float a = aspect();
  const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
  Vec3 view;
  if (orthographic) {
    view = {nx * orthographicSize * a, ny * orthographicSize, viewport.z};
  } else {
    const float t = std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
    view = {nx * viewport.z * t * a, ny * viewport.z * t, viewport.z};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * view;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

// The ray starts on the near plane. In perspective a second point one unit deeper gives the
// direction; orthographic rays are parallel, so forward serves directly.
Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  Vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  if (orthographic) return Ray(nearPoint, transform().forward());
  Vec3 farther = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f});
  return Ray(nearPoint, farther - nearPoint);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Vec3 vp = ScreenToViewportPoint({screen.x, screen.y, 0.0f});
  return ViewportPointToRay({vp.x, vp.y});
}

}  // namespace korrin
