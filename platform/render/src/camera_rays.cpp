// The physics layer asks for screen-point rays (a touch ray) through a provider; the main camera
// answers. Installed when a camera is first enabled in an engine, looked up at every call, so
// it follows whichever camera is main then.
#include "korrin/core/object.hpp"
#include "korrin/render/camera.hpp"

#if KORRIN_RENDER_HAS_PHYSICS
#include "korrin/physics/physics.hpp"
#endif

namespace korrin::detail {

void InstallScreenRays() {
#if KORRIN_RENDER_HAS_PHYSICS
  if (Physics::hasScreenRayProvider()) return;
  Physics::SetScreenRayProvider([](Vec2 screen) {
    Camera* cam = Camera::main();
    if (!cam) throw MissingReference("screen-point ray: there is no enabled camera");
    return cam->ScreenPointToRay(screen);
  });
#endif
}

}  // namespace korrin::detail
