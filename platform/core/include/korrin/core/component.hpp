#pragma once
// Components: behaviour and data attached to a scene object. The engine calls their hooks.
#include <cstdint>
#include <memory>
#include <type_traits>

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
void SetHooks(Component& c, uint8_t hooks);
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

  // Routines: coroutines owned by this component, stopped when it is disabled or destroyed. Called
  // from OnCreate, the routine is queued and begins at the start point, after OnStart; called on a
  // disabled or inactive component it is refused with a warning.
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
  // Per-step hooks are found from the type by AddComponent; Ticks::No forces a component out of
  // the update lists whatever it overrides.
  enum class Ticks : uint8_t { Yes, No };
  explicit Component(Ticks ticks);

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Transform;
  friend void detail::SetCloner(Component&, std::unique_ptr<Component> (*)(const Component&));
  friend void detail::SetHooks(Component&, uint8_t);

  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  SceneObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  int32_t updateIndex_ = -1;  // slot in the engine's update list
  int32_t fixedIndex_ = -1;   // slot in the engine's fixed-update list
  uint8_t hooks_ = 0xFF;      // which per-step hooks the type overrides (detail::HookMask)
  // Bit fields side by side, so the frame loop tests "started, enabled and not dying" in one load.
  bool started_ : 1 = false;
  bool enableCalled_ : 1 = false;  // between OnEnable and OnDisable
  bool destroying_ : 1 = false;
  bool created_ : 1 = false;  // OnCreate ran
  bool startQueued_ : 1 = false;
  bool enabled_ = true;
};

namespace detail {
enum : uint8_t { kHookUpdate = 1, kHookFixedUpdate = 2 };

// Per-step hooks a type actually overrides, so the frame loop never calls empty ones. A hook the
// detector cannot see (declared private) counts as overridden.
template <class T, class Pmf>
constexpr bool Overrides(Pmf) {
  return !std::is_same_v<Pmf, void (Component::*)()>;
}
template <class T>
constexpr uint8_t HookMask() {
  uint8_t mask = 0;
  if constexpr (requires { &T::OnUpdate; }) {
    if (Overrides<T>(&T::OnUpdate)) mask |= kHookUpdate;
  } else {
    mask |= kHookUpdate;
  }
  if constexpr (requires { &T::OnFixedUpdate; }) {
    if (Overrides<T>(&T::OnFixedUpdate)) mask |= kHookFixedUpdate;
  } else {
    mask |= kHookFixedUpdate;
  }
  return mask;
}
}  // namespace detail

}  // namespace korrin
