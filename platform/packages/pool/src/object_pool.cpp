/*
 * Hands out copies of a template and takes them back, identifying each by its index in slots_.
 * MakeCopy writes that index into the copy's PooledObject, and stored_ lists the indices ready for
 * use. Spawning takes an index from stored_, places the copy while it is inactive, then activates
 * it; DespawnNow reverses this and is the one way back into storage for a spawned copy. Delayed
 * despawns wait in pending_ until OnUpdate finds them due.
 */
#include "korrin/pool/object_pool.hpp"

#include <algorithm>
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/time.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

// Slots, pending despawns and counters start empty because they describe the other pool's copies.
// The storage reference is kept so that OnCreate can find the storage and empty it.
ObjectPool::ObjectPool(const ObjectPool& other)
    : Component(other),
      preload(other.preload),
      capacity(other.capacity),
      whenFull(other.whenFull),
      template_(other.template_),
      storage_(other.storage_) {}

void ObjectPool::SetTemplate(SceneObject* t) { template_ = t; }

// Empty slots_ means this pool has made nothing yet. If it was preloaded or spawned from before
// this hook, the stored copies are its own and must stay.
void ObjectPool::OnCreate() {
  // A copied pool arrives with a copy of the storage and of the stored copies in it; those
  // belong to no pool, so they go.
  if (SceneObject* s = storage_.get(); s && slots_.empty())
    for (Transform* child : s->transform().children()) Destroy(&child->sceneObject());
  Storage();
}

void ObjectPool::OnStart() {
  if (preload > 0) Preload(preload);
}

Transform& ObjectPool::Storage() {
  if (SceneObject* s = storage_.get()) return s->transform();
  SceneObject* s = SceneObject::CreateChild(transform(), "Pool Storage");
  s->SetActive(false);
  storage_ = s;
  return s->transform();
}

// Matching pool and slot values are not enough, since a duplicate of a pooled copy could carry
// both; the slot must also point back at this very object. The range check has to come before the
// indexing.
PooledObject* ObjectPool::Marker(const SceneObject* object) const {
  if (!object) return nullptr;
  PooledObject* m = object->GetComponent<PooledObject>();
  if (!m || m->pool_.get() != this) return nullptr;
  if (m->slot_ < 0 || m->slot_ >= int(slots_.size()) || slots_[m->slot_].object.get() != object) return nullptr;
  return m;
}

bool ObjectPool::Owns(const SceneObject* object) const { return Marker(object) != nullptr; }

ObjectPool* ObjectPool::PoolOf(const SceneObject* object) {
  if (!object) return nullptr;
  PooledObject* m = object->GetComponent<PooledObject>();
  if (!m) return nullptr;
  ObjectPool* p = m->pool_.get();
  return p && p->Owns(object) ? p : nullptr;
}

bool ObjectPool::DespawnToPool(SceneObject* object, double delaySeconds) {
  ObjectPool* p = PoolOf(object);
  if (!p) return false;
  p->Despawn(object, delaySeconds);
  return true;
}

int ObjectPool::totalCount() const {
  int n = 0;
  // An object marked for destruction stops counting at once, so a replacement can be made before
  // it is really gone.
  for (const Slot& s : slots_) n += s.object.alive() && !s.object->markedForDestroy();
  return n;
}

int ObjectPool::spawnedCount() const {
  int n = 0;
  for (const Slot& s : slots_) {
    SceneObject* o = s.object.get();
    if (!o || o->markedForDestroy()) continue;
    PooledObject* m = o->GetComponent<PooledObject>();
    n += m && m->spawned_;
  }
  return n;
}

// Only stored_ is pruned. Erasing from slots_ would shift the indices held in stored_ and in the
// markers, so dead slots stay until MakeCopy refills them.
void ObjectPool::DropDeadSlots() {
  std::erase_if(stored_, [this](int i) {
    SceneObject* o = slots_[i].object.get();
    return !o || o->markedForDestroy();
  });
}

SceneObject* ObjectPool::MakeCopy() {
  SceneObject* t = template_.get();
  if (!t) {
    log::Error("ObjectPool on '%s': no template to copy", sceneObject().name().c_str());
    return nullptr;
  }
  // Stored copies sit under an inactive parent, so making them runs none of their hooks.
  SceneObject* copy = Instantiate(*t, &Storage(), false);
  if (!copy) return nullptr;
  // Inactive in its own right as well, so that leaving the storage in Spawn does not switch the
  // copy on before it is placed.
  copy->SetActive(false);
  // The template may already carry a marker; its pool, slot and spawned flag are overwritten
  // below.
  PooledObject* m = copy->GetOrAddComponent<PooledObject>();
  // Reuse the slot of a copy someone destroyed, so the slot list stays as long as the pool.
  int slot = -1;
  for (int i = 0; i < int(slots_.size()); ++i)
    if (!slots_[i].object.alive()) {
      slot = i;
      break;
    }
  if (slot < 0) {
    slot = int(slots_.size());
    slots_.push_back({});
  }
  slots_[slot] = Slot{copy, 0};
  m->pool_ = this;
  m->slot_ = slot;
  m->spawned_ = false;
  stored_.push_back(slot);
  // Room for every copy to be stored, or wait for a delayed despawn, at once: copies made during a
  // rush are all out together, and taking them all back must not allocate. The pool allocates
  // only when it makes a copy.
  const size_t total = slots_.size();
  auto room = [total](auto& list) {
    // A list with room for 8 grows to 16 when the ninth copy is made; doubling avoids a
    // reallocation for each further copy.
    if (list.capacity() < total) list.reserve(std::max(total, 2 * list.capacity()));
  };
  room(stored_);
  room(pending_);
  Storage().ReserveChildren(static_cast<int>(total));
  return copy;
}

void ObjectPool::Preload(int count) {
  DropDeadSlots();
  if (capacity > 0) count = std::min(count, capacity);
  // Spawned copies count too: with 4 out and 3 stored, a count of 10 makes 3 more. The return on
  // failure is needed because the total would not grow and the loop would not end.
  while (totalCount() < count)
    if (!MakeCopy()) return;
}

// Tries a stored copy, then a new one, then recycling or refusal as whenFull says. The result is
// off stored_ but not yet marked spawned, so the caller must go on to Activate it.
SceneObject* ObjectPool::TakeStored() {
  DropDeadSlots();
  if (stored_.empty()) {
    if (capacity <= 0 || totalCount() < capacity) {
      if (!MakeCopy()) return nullptr;
    } else if (whenFull == PoolFull::RecycleOldest) {
      int oldest = -1;
      // With stored_ empty the live copies are out in the scene, so the lowest spawnOrder is the
      // earliest spawn: of 7, 4 and 9, the copy with 4 is taken.
      for (int i = 0; i < int(slots_.size()); ++i) {
        SceneObject* o = slots_[i].object.get();
        if (!o || o->markedForDestroy()) continue;
        if (oldest < 0 || slots_[i].spawnOrder < slots_[oldest].spawnOrder) oldest = i;
      }
      if (oldest < 0) return nullptr;
      SceneObject* o = slots_[oldest].object.get();
      // This puts the slot back on stored_, where the common code below picks it up. Listeners
      // therefore hear OnDespawn before the OnSpawn of the new use.
      DespawnNow(*o, *o->GetComponent<PooledObject>());
    } else {
      if (!warnedFull_)
        log::Warning("ObjectPool on '%s': all %d copies are in use (capacity); spawn refused",
                     sceneObject().name().c_str(), capacity);
      warnedFull_ = true;
      return nullptr;
    }
  }
  const int slot = stored_.back();
  stored_.pop_back();
  return slots_[slot].object.get();
}

// The flag, serial and order are set before SetActive so that code run by the activation sees a
// spawned copy, and a delayed despawn it asks for carries the new serial.
void ObjectPool::Activate(SceneObject& o) {
  PooledObject* m = o.GetComponent<PooledObject>();
  m->spawned_ = true;
  ++m->serial_;
  slots_[m->slot_].spawnOrder = ++spawnCounter_;
  o.SetActive(true);
  Notify(o, *this, true);
}

SceneObject* ObjectPool::Spawn(const Vec3& position, const Quat& rotation, Transform* parent) {
  SceneObject* o = TakeStored();
  if (!o) return nullptr;
  Transform& t = o->transform();
  // The parent comes first, because the world placement below is converted through it.
  t.SetParent(parent, false);
  t.SetLocalScale(template_ ? template_->transform().localScale() : t.localScale());
  t.SetPositionAndRotation(position, rotation);
  Activate(*o);
  return o;
}

SceneObject* ObjectPool::Spawn(Transform* parent) {
  SceneObject* o = TakeStored();
  if (!o) return nullptr;
  Transform& t = o->transform();
  t.SetParent(parent, false);
  if (SceneObject* tmpl = template_.get()) {
    t.SetLocalPositionAndRotation(tmpl->transform().localPosition(), tmpl->transform().localRotation());
    t.SetLocalScale(tmpl->transform().localScale());
  }
  Activate(*o);
  return o;
}

void ObjectPool::Notify(SceneObject& o, ObjectPool& pool, bool spawn) {
  // Walk the copy's hierarchy without gathering into a list: spawning allocates nothing.
  for (const auto& c : o.components()) {
    // PoolListener is not a Component, so a cross-cast is needed to find it. The walk does not
    // check active state, so listeners on inactive children are told too.
    if (auto* l = dynamic_cast<PoolListener*>(c.get())) {
      Engine::Guard(c.get(), spawn ? "OnSpawn" : "OnDespawn", [&] {
        if (spawn) l->OnSpawn(pool);
        else l->OnDespawn(pool);
      });
    }
  }
  for (Transform* child : o.transform().children()) Notify(child->sceneObject(), pool, spawn);
}

void ObjectPool::DespawnNow(SceneObject& o, PooledObject& m) {
  // A stored copy must stop here, or its slot would enter stored_ twice and be handed out to two
  // users.
  if (!m.spawned_) return;
  // Listeners are told first, while the copy is still active and in its place in the scene.
  Notify(o, *this, false);
  m.spawned_ = false;
  o.SetActive(false);
  o.transform().SetParent(&Storage(), false);
  stored_.push_back(m.slot_);
}

void ObjectPool::Despawn(SceneObject* object, double delaySeconds) {
  if (!object) return;
  PooledObject* m = Marker(object);
  if (!m) {
    log::Warning("ObjectPool on '%s': '%s' was not made by this pool; not despawned", sceneObject().name().c_str(),
                 object->name().c_str());
    return;
  }
  if (!m->spawned_) return;
  if (delaySeconds > 0.0) {
    // A delay of 2 asked for at time 10 is due at 12. One spawn may have several entries; the
    // first one due acts and the rest no longer match.
    pending_.push_back(Pending{object, m->serial_, Time::timeAsDouble() + delaySeconds});
    return;
  }
  DespawnNow(*object, *m);
}

void ObjectPool::DespawnAll() {
  pending_.clear();
  for (Slot& s : slots_) {
    SceneObject* o = s.object.get();
    if (!o || o->markedForDestroy()) continue;
    DespawnNow(*o, *o->GetComponent<PooledObject>());
  }
}

void ObjectPool::OnUpdate() {
  if (pending_.empty()) return;
  // A microsecond of slack: a delay of whole frames must not slip a frame on clock rounding.
  const double now = Time::timeAsDouble() + 1e-6;
  // Due entries are taken out first: a despawn listener may ask for more delayed despawns.
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].atTime > now) {
      ++i;
      continue;
    }
    Pending p = pending_[i];
    // The last entry fills the gap, so i stays put to examine it next. Pending order is not kept.
    pending_[i] = pending_.back();
    pending_.pop_back();
    SceneObject* o = p.object.get();
    PooledObject* m = Marker(o);
    // A copy given a delay at serial 3, returned early and spawned again has serial 4, so the old
    // entry is dropped without touching the new use. A destroyed copy has no marker and is dropped
    // as well.
    if (m && m->spawned_ && m->serial_ == p.serial) DespawnNow(*o, *m);
  }
}

}  // namespace korrin
