#pragma once
// Cameras: perspective (vertical field of view in degrees) or orthographic projection of the
// world onto a viewport of the screen.
//
// Screen points are pixels from the bottom-left of the screen (Screen::width() x height()); a
// point's z is its distance in front of the camera along the view axis (negative behind it).
// Viewport points are the same in 0..1 of the camera's viewport rectangle. Everything here is
// pure math on the transform and Screen, so it works headless with no window or GL.
//
// With the physics layer in the build, the main camera of the moment answers the physics layer's
// screen-point rays (Physics::ScreenPointToRay): RenderSystem::Open installs that provider, and
// so does enabling a camera or starting a rendered frame while a physics world exists. A headless
// run without a RenderSystem that creates its cameras before any physics calls
// InstallScreenRays(engine) once (outside the frame loop's hooks).
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

enum class CameraClear : uint8_t { Color, Depth, Nothing };

class Engine;
// Installs the main-camera screen-ray provider in the engine's physics world (creating that
// world); does nothing when the build has no physics layer.
void InstallScreenRays(Engine& engine);

class Camera : public Component {
 public:
  Camera() : Component(Ticks::No) {}
  Camera(const Camera& other) = default;

  float fieldOfView = 60.0f;  // vertical, degrees (perspective)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the viewport height in world units
  // Normalised viewport: (0, 0, 1, 1) is the whole screen.
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
  CameraClear clear = CameraClear::Color;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Lower depth draws first; the main camera is the one you usually want.
  float depth = 0.0f;
  // Layers this camera draws (bit per layer).
  uint32_t cullingMask = 0xFFFFFFFFu;

  // The camera tagged "MainCamera" that is enabled on an active object; failing that, the first
  // enabled camera (creation order); null when there is none.
  static Camera* main();
  // Same, but no camera throws MissingReference, so the calling hook stops and is logged.
  static Camera& RequireMain();
  // Enabled cameras by ascending depth (creation order for equal depth).
  static void AllCameras(std::vector<Camera*>& out);

  // Viewport in screen pixels.
  Rect pixelRect() const;
  float aspect() const;  // viewport width / height
  Mat4 worldToCameraMatrix() const;  // view: x right, y up, z forward; no scale
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // z: distance in front of the camera of the point to return.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // Ray from the near plane through the screen point (the z of `screen` is ignored).
  Ray ScreenPointToRay(Vec2 screen) const;
  Ray ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(Vec2{screen.x, screen.y}); }
  Ray ViewportPointToRay(Vec2 viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vec3 ViewToViewport(Vec3 view) const;
  uint64_t order_ = 0;  // registration order
};

}  // namespace korrin
