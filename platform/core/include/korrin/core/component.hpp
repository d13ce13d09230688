#pragma once
// Components: behaviour and data attached to a scene object. The engine calls their hooks.
#include <cstdint>
#include <memory>

#include "korrin/core/object.hpp"

namespace korrin {

class SceneObject;
class Transform;
class Engine;
struct Contact;  // defined by the physics layer
class Routine;
struct RoutineHandle;
class Component;
namespace detail {
void SetCloner(Component& c, std::unique_ptr<Component> (*cloner)(const Component&));
}

// Hook order for one component: OnCreate, OnEnable, OnStart (before its first fixed step or update),
// then OnFixedUpdate / OnUpdate every step; OnDisable when disabled, deactivated or destroyed;
// OnDestroy once at destruction (only when OnCreate ran). Hooks of a component on an inactive object
// wait until it becomes active. A component marked for destruction gets no hook but OnDisable and
// OnDestroy.
class Component : public Object {
 public:
  Component();
  Component(const Component& other);
  ~Component() override;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  std::string_view DisplayName() const override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  bool markedForDestroy() const { return destroying_; }
  bool started() const { return started_; }

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;

  // Routines: coroutines owned by this component, stopped when it is disabled or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnContactBegin(const Contact&) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  // Data-only components (transforms, colliders, renderers) opt out of the per-frame update list.
  enum class Ticks : uint8_t { Yes, No };
  explicit Component(Ticks ticks);

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Transform;
  friend void detail::SetCloner(Component&, std::unique_ptr<Component> (*)(const Component&));

  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  SceneObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  int32_t tickIndex_ = -1;  // slot in the engine's update list
  bool ticks_ = true;
  bool enabled_ = true;
  bool created_ = false;      // OnCreate ran
  bool enableCalled_ = false;  // between OnEnable and OnDisable
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
};

}  // namespace korrin
