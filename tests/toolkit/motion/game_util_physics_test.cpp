/*
 * Checks the physics helpers of GameUtil: tag tests on colliders and contacts, and freezing a
 * rigid body and giving its constraints back. Freeze returns the constraints it replaces, and
 * UnFreeze accepts that value, a RigidbodyData snapshot, or nothing.
 */
#include <gtest/gtest.h>

#include "korrin/physics/collider.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/GameUtil.hpp"

namespace {

using korrin::BodyConstraints;
using korrin::SceneObject;

using GameUtilPhysics = korrin_test::EngineTest;

TEST_F(GameUtilPhysics, TagTestsOnCollidersAndContacts) {
  SceneObject* enemy = SceneObject::Create("enemy");
  enemy->SetTag("Enemy");
  auto* collider = enemy->AddComponent<korrin::SphereCollider>(0.5f, korrin::Vec3{});
  EXPECT_TRUE(GameUtil::Is(*collider, "Enemy"));
  EXPECT_FALSE(GameUtil::IsNot(*collider, "Enemy"));
  EXPECT_FALSE(GameUtil::Is(*collider, "Obstacle"));

  korrin::Contact contact;
  contact.sceneObject = enemy;
  contact.collider = collider;
  EXPECT_TRUE(GameUtil::Is(contact, "Enemy"));
  EXPECT_TRUE(GameUtil::IsNot(contact, "Player"));

  // The contact still refers to the destroyed object, so the tag test has to throw; a plain false
  // would look like a different tag.
  korrin::DestroyNow(enemy);
  EXPECT_THROW(GameUtil::Is(contact, "Enemy"), korrin::MissingReference) << "the other object is gone";
}

TEST_F(GameUtilPhysics, FreezeAndRestoreConstraints) {
  SceneObject* o = SceneObject::Create("body");
  o->AddComponent<korrin::SphereCollider>(0.5f, korrin::Vec3{});
  auto* body = o->AddComponent<korrin::RigidBody>();
  const BodyConstraints held = BodyConstraints::FreezePositionY | BodyConstraints::FreezeRotationX;
  body->SetConstraints(held);

  RigidbodyData saved = GameUtil::SaveData(*body);
  EXPECT_EQ(saved.constraints, held);
  BodyConstraints before = GameUtil::Freeze(*body);
  EXPECT_EQ(before, held);
  // 126 is 2 + 4 + 8 + 16 + 32 + 64, so six bits are set where held combined two flags.
  EXPECT_EQ(static_cast<uint32_t>(body->constraints()), 126u);
  GameUtil::UnFreeze(*body, before);
  EXPECT_EQ(body->constraints(), held);
  // The snapshot was taken before the first Freeze and still restores the same flags after a
  // second one.
  GameUtil::Freeze(*body);
  GameUtil::UnFreeze(*body, saved);
  EXPECT_EQ(body->constraints(), held);
  // With nothing to restore from, UnFreeze clears every constraint, including the two the body had
  // at first.
  GameUtil::UnFreeze(*body);
  EXPECT_EQ(body->constraints(), BodyConstraints::None);
}

}  // namespace
