// The physics layer asks for screen-point rays (a touch ray) through a provider; the main camera
// answers. The provider looks the camera up at every call, so it follows whichever camera is
// main then.
//
// Systems must not be added while the engine runs system hooks, so only InstallScreenRays
// (called by RenderSystem::Open, or by hand) may create the physics world; the checks on camera
// enable and at each frame start just fill in a physics world that already exists.
#include "korrin/core/engine.hpp"
#include "korrin/core/object.hpp"
#include "korrin/render/camera.hpp"

#if KORRIN_RENDER_HAS_PHYSICS
#include "korrin/physics/physics.hpp"
#include "korrin/physics/physics_world.hpp"
#endif

namespace korrin {

#if KORRIN_RENDER_HAS_PHYSICS
namespace {
Ray MainCameraRay(Vec2 screen) {
  Camera* cam = Camera::main();
  if (!cam) throw MissingReference("screen-point ray: there is no enabled camera");
  return cam->ScreenPointToRay(screen);
}
void Fill(PhysicsWorld& world) {
  if (!world.screenRayProvider()) world.SetScreenRayProvider(&MainCameraRay);
}
}  // namespace
#endif

void InstallScreenRays(Engine& engine) {
#if KORRIN_RENDER_HAS_PHYSICS
  (void)engine;
  Fill(Physics::World());
#else
  (void)engine;
#endif
}

namespace detail {
void FillScreenRays(Engine& engine) {
#if KORRIN_RENDER_HAS_PHYSICS
  if (PhysicsWorld* world = engine.GetSystem<PhysicsWorld>()) Fill(*world);
#else
  (void)engine;
#endif
}
}  // namespace detail

}  // namespace korrin
