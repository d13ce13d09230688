#pragma once
// Spawning and ragdolls, and the toolkit's shared markers and constants.
//
// - ObjectErupt takes objects from a pool and sends them to a target: all at once along random
//   curves (Spread) or one after another in a stream (Erupt). The spawned objects sit under a
//   group object of its own, "ObjectSpawnGroup", and go back to the pool after each flight.
// - RagdollBody / RagdollComponent: rigid bodies held frozen until one of them is hit.
// - ShapeLine keeps a vector-shape line stretched between two transforms.
#include <string_view>
#include <vector>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class ObjectPool;
class RigidBody;
class Line;
}  // namespace korrin
class AudioNode;

class ObjectErupt : public korrin::Component {
 public:
  static constexpr std::string_view kSpawnGroupName = "ObjectSpawnGroup";

  korrin::Ref<korrin::ObjectPool> objectPool;  // set per scene
  korrin::Ref<korrin::Transform> target;       // set per scene
  float spreadRadius = 4;
  float moveTime = 0.5f;
  korrin::Ref<AudioNode> audioCom;  // optional: played per object

  // `count` objects at once, each after its own random delay in [0, delay], along a curve through
  // a random bend within spreadRadius; the sound plays at each landing.
  void Spread(int count, float delay);
  // `count` objects, one every `gap` seconds, the first at once; each is pulled onto the target
  // over moveTime and returned to the pool moveTime after its spawn. A count of 1 spawns one; a
  // count below 1 spawns nothing.
  void Erupt(int count, float gap);
  // Stops the stream, returns every pooled object and destroys the group.
  void RemoveSpawnGroup();
  korrin::SceneObject* spawnGroupObject() const { return spawnGroup.get(); }
  // What a landing of Spread plays (the sound, when set).
  void PlayLandingSound() { PlaySpawnSFX(); }

  void OnDestroy() override { RemoveSpawnGroup(); }

 private:
  korrin::SceneObject& NewObject(korrin::Vec3 pos);
  void PlaySpawnSFX();
  void EruptOne();
  korrin::Ref<korrin::SceneObject> spawnGroup;
  TweenID eruptTween;
};

class RagdollComponent;

class RagdollBody : public korrin::Component {
 public:
  std::vector<korrin::Ref<RagdollComponent>> components;  // set per scene

  // Holds every limb in place / lets them all go (every constraint cleared), in list order.
  void Freeze();
  void UnFreeze();

  void OnStart() override;
};

class RagdollComponent : public korrin::Component {
 public:
  korrin::Ref<RagdollBody> body;  // filled in by the body when it first becomes active

  korrin::RigidBody& rigidbody() const;
  // Releases the whole ragdoll (then pushes this limb).
  void OnHit(korrin::Vec3 force);
  void OnHit();
  // An instantaneous impulse on this limb's body.
  void AddForce(korrin::Vec3 force);
};

class ShapeLine : public korrin::Component {
 public:
  korrin::Ref<korrin::Line> line;
  korrin::Ref<korrin::Transform> pointA;
  korrin::Ref<korrin::Transform> pointB;

  // The line's start and end on the two points' world positions, in the line's own space.
  void OnUpdate() override;
};

// Physics layers and tags the game uses.
struct Layer {
  static constexpr int Default = 0;
  static constexpr int Obstacle = 3;
  static constexpr int Player = 10;
};
struct Tag {
  static constexpr std::string_view Player = "Player";
  static constexpr std::string_view Obstacle = "Obstacle";
  static constexpr std::string_view Enemy = "Enemy";
};

// Editing-time markers: an object to select when one of its children is picked, and a field shown
// read-only. Neither does anything at run time.
class SelectionBase : public korrin::Component {
 public:
  SelectionBase() : Component(Ticks::No) {}
};
struct ReadOnlyAttribute {};
