#include "game/JoystickInput.hpp"

#include "korrin/core/time.hpp"
#include "korrin/joystick/joystick.hpp"
#include "korrin/render/camera.hpp"

using korrin::Vec3;

namespace {
// A camera turned straight down by Euler angles keeps ~1e-8 of forward on the ground, which a
// plain normalisation would blow up into a whole direction.
Vec3 NormalizedOrZero(Vec3 v) { return v.SqrMagnitude() < 1e-10f ? Vec3::zero() : v.Normalized(); }
}  // namespace

void JoystickInput::GroundAxes(Vec3 forward, Vec3& g, Vec3& s) {
  g = NormalizedOrZero(forward - Vec3::up() * Vec3::Dot(forward, Vec3::up()));
  s = NormalizedOrZero(Vec3::Cross(g, forward));
}

void JoystickInput::OnStart() {
  joystick = sceneObject().GetComponent<korrin::Joystick>();
  mainCameraTF = &korrin::Camera::RequireMain().transform();
}

void JoystickInput::OnUpdate() {
  Vec3 g, s;
  GroundAxes(mainCameraTF->forward(), g, s);
  const korrin::Joystick& stick = *joystick;
  korrin::Transform& t = *target;
  t.SetPosition(t.position() + (g * stick.vertical() + s * stick.horizontal()) * moveSpeed * korrin::Time::deltaTime());
}
