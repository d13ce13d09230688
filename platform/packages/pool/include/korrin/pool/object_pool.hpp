#pragma once
// Object pools: reusable copies of one template, so that effects, labels and projectiles that
// come and go do not create and destroy objects all the time.
//
// Lifecycle of a copy:
//   stored    inactive, under the pool's hidden storage object (made by Preload or Despawn);
//   spawned   placed (position, rotation, parent), activated, then told OnSpawn;
//   despawned told OnDespawn, deactivated, and moved back into storage.
// A copy's own hooks run as for any object: OnCreate once, at its first spawn (stored copies
// sit under an inactive parent, so preloading runs no game code), OnEnable / OnDisable at every
// spawn / despawn. Spawning resets the copy's local scale to the template's.
//
// Components on a pooled object that also derive from PoolListener are told when their object
// is spawned and despawned.
//
// The pool keeps its storage under its own object: destroying the pool destroys the stored
// copies; copies that are out in the scene live on but can no longer be despawned. A copy of
// the pool's object (Instantiate) is a new, empty pool with the same template and settings. A copy that
// someone destroys is dropped from the pool. Delayed despawns count scaled game time and run in
// the pool's update, so they wait while the pool's object is inactive.
#include <cstdint>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"
#include "korrin/core/scene_object.hpp"

namespace korrin {

class ObjectPool;

// Mix into a component (class Spark : public Component, public PoolListener) to hear about
// its object's spawns and despawns.
class PoolListener {
 public:
  virtual ~PoolListener() = default;
  virtual void OnSpawn(ObjectPool&) {}
  virtual void OnDespawn(ObjectPool&) {}
};

// What Spawn does when every copy is in use and the pool holds `capacity` copies.
enum class PoolFull : uint8_t {
  Refuse,         // return null, with a warning (once per pool)
  RecycleOldest,  // despawn the copy that has been out the longest and hand it out again
};

// Added by the pool to every copy it makes; tells which pool a copy belongs to.
class PooledObject : public Component {
 public:
  PooledObject() : Component(Ticks::No) {}
  ObjectPool* pool() const { return pool_.get(); }
  bool spawned() const { return spawned_; }

 private:
  friend class ObjectPool;
  Ref<ObjectPool> pool_;
  int slot_ = -1;
  uint32_t serial_ = 0;  // counts spawns; a delayed despawn only acts on the spawn it was asked for
  bool spawned_ = false;
};

class ObjectPool : public Component {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool& other);

  // --- settings ---
  // The template copies are made from (a template or a scene object).
  SceneObject* templateObject() const { return template_.get(); }
  void SetTemplate(SceneObject* templateObject);
  // Copies made when the pool starts (OnStart).
  int preload = 0;
  // Most copies the pool makes; 0: no limit.
  int capacity = 0;
  PoolFull whenFull = PoolFull::Refuse;

  // Makes stored copies until the pool holds `count` (respecting capacity). Needs a template.
  void Preload(int count);

  // Takes a stored copy (or makes one) and places it at a world position and rotation, under
  // `parent` (null: the root of the pool's scene). Null when the pool is full and refuses, or
  // has no template (logged).
  SceneObject* Spawn(const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
  // Same, at the template's own local placement under `parent`.
  SceneObject* Spawn(Transform* parent = nullptr);
  template <class T>
  T* Spawn(const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
    SceneObject* o = Spawn(position, rotation, parent);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Returns a spawned copy now, or after `delaySeconds` of game time. Objects the pool did not
  // make are left alone with a warning; despawning a stored copy does nothing.
  void Despawn(SceneObject* object, double delaySeconds = 0.0);
  // Returns every spawned copy now and drops the pending delayed despawns.
  void DespawnAll();
  // The pool a copy came from, or null.
  static ObjectPool* PoolOf(const SceneObject* object);
  // Despawns through the copy's own pool; false when the object came from no pool.
  static bool DespawnToPool(SceneObject* object, double delaySeconds = 0.0);

  // --- counts ---
  int totalCount() const;    // copies alive, stored or spawned
  int spawnedCount() const;  // copies out in the scene
  int storedCount() const { return totalCount() - spawnedCount(); }
  bool Owns(const SceneObject* object) const;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  struct Slot {
    Ref<SceneObject> object;
    uint64_t spawnOrder = 0;
  };
  struct Pending {
    Ref<SceneObject> object;
    uint32_t serial;
    double atTime;
  };
  Transform& Storage();
  PooledObject* Marker(const SceneObject* object) const;
  SceneObject* MakeCopy();  // into storage; null without a template
  SceneObject* TakeStored();
  void Activate(SceneObject& o);
  void DespawnNow(SceneObject& o, PooledObject& m);
  static void Notify(SceneObject& o, ObjectPool& pool, bool spawn);
  void DropDeadSlots();

  Ref<SceneObject> template_;
  Ref<SceneObject> storage_;
  std::vector<Slot> slots_;
  std::vector<int> stored_;  // slot indices of stored copies, most recently stored last
  std::vector<Pending> pending_;
  uint64_t spawnCounter_ = 0;
  bool warnedFull_ = false;
};

}  // namespace korrin
