// GameUtil members on colliders, contacts and rigid bodies.
#include "korrin/physics/collider.hpp"
#include "motion/GameUtil.hpp"

using namespace korrin;

bool GameUtil::Is(const Collider& _collider, std::string_view _tag) { return _collider.sceneObject().CompareTag(_tag); }

bool GameUtil::Is(const Contact& _collision, std::string_view _tag) { return _collision.sceneObject->CompareTag(_tag); }

// Holds the constraints alone, so restoring through UnFreeze leaves the body's velocity and pose
// as they are.
RigidbodyData GameUtil::SaveData(const RigidBody& rgBody) { return RigidbodyData{rgBody.constraints()}; }

// Reads the constraints before overwriting them; the returned value is what UnFreeze needs to put
// them back.
BodyConstraints GameUtil::Freeze(RigidBody& rgBody) {
  const BodyConstraints before = rgBody.constraints();
  rgBody.SetConstraints(BodyConstraints::FreezeAll);
  return before;
}

// Clears every constraint, including ones the body had before Freeze; pass Freeze's result to the
// next overload to keep those.
void GameUtil::UnFreeze(RigidBody& rgBody) { rgBody.SetConstraints(BodyConstraints::None); }

void GameUtil::UnFreeze(RigidBody& rgBody, BodyConstraints data) { rgBody.SetConstraints(data); }

void GameUtil::UnFreeze(RigidBody& rgBody, const RigidbodyData& data) { rgBody.SetConstraints(data.constraints); }
