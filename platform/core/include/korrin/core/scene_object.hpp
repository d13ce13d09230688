#pragma once
// Scene objects: a name, tag, layer and active state, a transform and owned components.
#include <concepts>
#include <functional>
#include <memory>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

class Scene;

class SceneObject : public Object {
 public:
  // Creates an object at the world origin in the current engine's active scene.
  static SceneObject* Create(std::string name = "Object");
  // Same, with a derived transform type (the interface's rect transform).
  template <class TTransform>
  static SceneObject* CreateWith(std::string name);

  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string_view DisplayName() const override { return name_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31; throws std::out_of_range
  bool isStatic = false;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }
  bool isTemplate() const;
  bool survivesSceneLoads() const;
  bool markedForDestroy() const { return destroying_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  // Adds a T and runs `init(T&)` before any hook of it: fields a component reads in OnCreate are in
  // place when it runs. The component is already attached (sceneObject() works) but unknown to the
  // engine until `init` returns; if `init` throws, the component is removed and the error goes on.
  template <class T, class Init>
    requires std::invocable<Init, T&>
  T* AddComponentWith(Init&& init);
  template <class T>
  T* GetComponent() const;
  // Same as GetComponent, but a missing component throws MissingReference naming the object and
  // the type, so the current hook stops and is logged instead of dereferencing null.
  template <class T>
  T& RequireComponent() const;
  // Returns the existing component of type T, or adds one built from `args`.
  template <class T, class... Args>
  T* GetOrAddComponent(Args&&... args);
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // First object with this name / tag in the loaded scenes (active objects only), or null.
  static SceneObject* Find(std::string_view name);
  static SceneObject* FindWithTag(std::string_view tag);
  // Same, but nothing found throws MissingReference naming what was looked for, so the calling hook
  // stops and is logged instead of dereferencing null.
  static SceneObject& RequireFind(std::string_view name);
  static SceneObject& RequireFindWithTag(std::string_view tag);
  static void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out);
  // Creates an object directly under `parent` (in the parent's scene or template), so its hooks run
  // only once it sits in place.
  static SceneObject* CreateChild(Transform& parent, std::string name = "Object");

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  struct Key {};

 public:
  SceneObject(Key, std::string name, std::unique_ptr<Transform> transform);
  SceneObject(Key, const SceneObject& original);  // shell copy for Instantiate

 private:
  Component* Attach(std::unique_ptr<Component> component);
  Component* Adopt(std::unique_ptr<Component> component);  // attached, not yet known to the engine
  void Announce(Component& component);                      // tells the engine (hooks may run)
  void Abandon(Component& component);                        // undoes Adopt

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  int32_t storeIndex_ = -1;  // slot in the engine's object store
  uint64_t ownerScene_ = 0;   // a template root owned by a scene: that scene's serial
};

namespace detail {
template <class T>
std::unique_ptr<Component> CloneComponent(const Component& c) {
  if constexpr (std::is_copy_constructible_v<T>) {
    return std::make_unique<T>(static_cast<const T&>(c));
  } else {
    return nullptr;
  }
}
SceneObject* CreateObject(std::string name, std::unique_ptr<Transform> transform);
[[noreturn]] void ThrowMissingComponent(const SceneObject& object, const char* typeName);
}  // namespace detail

template <class TTransform>
SceneObject* SceneObject::CreateWith(std::string name) {
  auto t = std::make_unique<TTransform>();
  detail::SetCloner(*t, &detail::CloneComponent<TTransform>);
  return detail::CreateObject(std::move(name), std::move(t));
}

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  detail::SetCloner(*c, &detail::CloneComponent<T>);
  detail::SetHooks(*c, detail::HookMask<T>());
  return static_cast<T*>(Attach(std::move(c)));
}

template <class T, class Init>
  requires std::invocable<Init, T&>
T* SceneObject::AddComponentWith(Init&& init) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponentWith needs a Component type");
  static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
  auto c = std::make_unique<T>();
  detail::SetCloner(*c, &detail::CloneComponent<T>);
  detail::SetHooks(*c, detail::HookMask<T>());
  T* raw = static_cast<T*>(Adopt(std::move(c)));
  try {
    std::invoke(std::forward<Init>(init), *raw);
  } catch (...) {
    Abandon(*raw);
    throw;
  }
  Announce(*raw);
  return raw;
}

template <class T>
T& SceneObject::RequireComponent() const {
  if (T* t = GetComponent<T>()) return *t;
  detail::ThrowMissingComponent(*this, typeid(T).name());
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T, class... Args>
T* SceneObject::GetOrAddComponent(Args&&... args) {
  if (T* t = GetComponent<T>()) return t;
  return AddComponent<T>(std::forward<Args>(args)...);
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    if (T* t = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return;
  GetComponents<T>(out);
  for (Transform* child : transform_->children()) child->sceneObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const SceneObject& o = t->sceneObject();
    if (!includeInactive && !o.activeInHierarchy_ && !o.isTemplate()) continue;
    if (T* found = o.GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const { return owner_->GetComponentInChildren<T>(includeInactive); }
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const { return owner_->GetComponentInParent<T>(includeInactive); }

}  // namespace korrin
