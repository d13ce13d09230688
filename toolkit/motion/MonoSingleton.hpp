#pragma once
// MonoSingleton<T>: a component created on first use as the only instance of T.
//
//   class Audio : public MonoSingleton<Audio> {
//    public:
//     static constexpr std::string_view kFullTypeName = "Audio";  // "Bar.Foo" for Bar::Foo
//     void ComponentInit() override { ... }
//   };
//   Audio::instance()->...
//
// The first use of instance() makes a new scene object at the world origin that survives scene
// loads, named "~" followed by T::kFullTypeName (see GameUtil::NewSingleton<T>), and calls
// ComponentInit() on the new component once. A T placed in a scene by hand does not register
// itself. If the instance is destroyed, the next use makes a new one.
#include "korrin/core/engine.hpp"
#include "motion/GameUtil.hpp"

template <class T>
class MonoSingleton : public korrin::Component {
 public:
  // The single instance, created when there is none.
  static T* instance() {
    CheckInstance();
    return _instance.get();
  }

  static void CheckInstance() {
    if (T* existing = _instance.get()) {
      if (!existing->markedForDestroy() && !existing->sceneObject().markedForDestroy()) return;
    }
    T* created = GameUtil::NewSingleton<T>();
    _instance = created;
    created->ComponentInit();
  }

  // Finishes the set-up of a newly created instance; empty here.
  virtual void ComponentInit() {}

 protected:
  static inline korrin::Ref<T> _instance;
};
