/*
 * Ties components to their scene objects and keeps the objects' name, tag, layer and active state.
 * A SceneObject owns its components, the Transform among them, and each component points back to
 * its owner. Attaching, enabling and activating go through the current Engine; the last two only
 * set a flag when there is no engine. Lookups pass ForEachObject a callback that returns false to
 * end the walk.
 */
#include "korrin/core/scene_object.hpp"

#include <algorithm>
#include <string>

#include "korrin/core/engine.hpp"

namespace korrin {

// --- Component ---

Component::Component() = default;
// All bits start set because SetHooks can only clear them: 0xFF & 0x05 leaves 0x05, while 0 & 0x05
// stays 0.
Component::Component(Ticks ticks) : hooks_(ticks == Ticks::Yes ? 0xFF : 0) {}

// A copy starts a fresh life: it is attached, created and started on its own.
Component::Component(const Component& other)
    : Object(other), cloner_(other.cloner_), hooks_(other.hooks_), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

// There is no owner until Adopt has run, and the name is then empty.
std::string_view Component::DisplayName() const { return owner_ ? owner_->DisplayName() : std::string_view{}; }

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // With an engine and an owner, the flag is left for the engine to change; a detached component
  // has only the flag to set.
  if (Engine* e = Engine::TryCurrent(); e && owner_) {
    e->SetComponentEnabled(*this, enabled);
  } else {
    enabled_ = enabled;
  }
}

// Tests `enableCalled_` rather than `enabled_`, so a component that is switched on but has not
// been through its enable step counts as inactive. StartRoutine handles that early phase before
// asking here.
bool Component::isActiveAndEnabled() const { return enableCalled_ && !destroying_; }

// --- SceneObject ---

SceneObject::SceneObject(Key, std::string name, std::unique_ptr<Transform> transform) : name_(std::move(name)) {
  // The raw pointer is a shortcut taken before the move; ownership lies with `components_`, where
  // the transform is the first entry.
  transform_ = transform.get();
  transform_->owner_ = this;
  components_.push_back(std::move(transform));
}

// Components, transform and scene are not copied, so whoever makes the copy must supply a
// transform before using it.
SceneObject::SceneObject(Key, const SceneObject& original)
    : Object(original),
      isStatic(original.isStatic),
      name_(original.name_),
      tag_(original.tag_),
      layer_(original.layer_),
      activeSelf_(original.activeSelf_) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name) { return Engine::Current().CreateObject(std::move(name)); }

SceneObject* SceneObject::CreateChild(Transform& parent, std::string name) {
  return Engine::Current().CreateChild(parent, std::move(name));
}

void SceneObject::SetLayer(int layer) {
  // Both ends are allowed: 31 is stored, while 32 throws and leaves the old layer in place.
  if (layer < 0 || layer > 31)
    throw std::out_of_range("SceneObject::SetLayer: layer " + std::to_string(layer) + " is outside 0..31");
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  if (Engine* e = Engine::TryCurrent())
    e->SetObjectActive(*this, active);
  else
    activeSelf_ = active;
}

// An object that is in no scene is not a template, nor does it survive loads.
bool SceneObject::isTemplate() const { return scene_ && scene_->isTemplateStore(); }
bool SceneObject::survivesSceneLoads() const { return scene_ && scene_->survivesLoads(); }

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = Adopt(std::move(component));
  // Announced only after Adopt, so the engine sees a component that already has its owner and its
  // place in the list.
  Announce(*raw);
  return raw;
}

Component* SceneObject::Adopt(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->owner_ = this;
  components_.push_back(std::move(component));
  return raw;
}

void SceneObject::Announce(Component& component) { Engine::Current().OnComponentAttached(component); }

void SceneObject::Abandon(Component& component) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == &component) {
      // Erasing the entry destroys the component, so the caller's reference is dead on return. A
      // component that is not in the list is ignored.
      components_.erase(it);
      return;
    }
  }
}

SceneObject* SceneObject::Find(std::string_view name) {
  SceneObject* found = nullptr;
  Engine::Current().ForEachObject(
      [&](SceneObject& o) {
        // With duplicate names, the first object visited wins, because the walk stops there.
        if (o.name() == name) found = &o;
        return found == nullptr;
      },
      false);
  return found;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  SceneObject* found = nullptr;
  Engine::Current().ForEachObject(
      [&](SceneObject& o) {
        if (o.CompareTag(tag)) found = &o;
        return found == nullptr;
      },
      false);
  return found;
}

SceneObject& SceneObject::RequireFind(std::string_view name) {
  // For callers that cannot go on without the object: a miss throws instead of returning null.
  if (SceneObject* o = Find(name)) return *o;
  throw MissingReference("no active object named '" + std::string(name) + "' in the loaded scenes");
}

SceneObject& SceneObject::RequireFindWithTag(std::string_view tag) {
  if (SceneObject* o = FindWithTag(tag)) return *o;
  throw MissingReference("no active object tagged '" + std::string(tag) + "' in the loaded scenes");
}

void SceneObject::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
  Engine::Current().ForEachObject(
      [&](SceneObject& o) {
        // Appends without clearing `out`, so results of several calls can be gathered in one
        // vector.
        if (o.CompareTag(tag)) out.push_back(&o);
        return true;
      },
      false);
}

namespace detail {
void ThrowMissingComponent(const SceneObject& object, const char* typeName) {
  throw MissingReference("'" + object.name() + "' has no " + Demangle(typeName));
}

SceneObject* CreateObject(std::string name, std::unique_ptr<Transform> transform) {
  return Engine::Current().CreateObject(std::move(name), std::move(transform));
}
// The copy constructor carries the cloner along, so a clone can itself be cloned.
void SetCloner(Component& c, std::unique_ptr<Component> (*cloner)(const Component&)) { c.cloner_ = cloner; }
// Narrows the hooks to what the type overrides; a Ticks::No component stays out.
void SetHooks(Component& c, uint8_t hooks) { c.hooks_ &= hooks; }
}  // namespace detail

// --- Scene ---

void Scene::RemoveRoot(SceneObject* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  // Erasing keeps the order of the other roots, which GetSiblingIndex reports as their position.
  if (it != roots_.end()) roots_.erase(it);
}

}  // namespace korrin
