#pragma once
// The engine: object store, scenes, clocks, input and the frame loop.
//
// One frame (Step):
//   1. systems' BeginFrame (window events; may pause or resume), then the clock: frame delta
//      capped at the maximum delta, scaled by the time scale; input polled
//   2. OnStart for components not yet started (then routines started in their OnCreate); fixed
//      steps while the accumulator allows (OnFixedUpdate, systems' FixedStep = physics and
//      contacts, fixed-step routines)
//   3. OnStart for components created since; OnUpdate; systems' Update (tweens); routines;
//      systems' LateUpdate (constraints)
//   4. deferred destruction; a scene load asked for during the frame
//   5. systems' Render; end-of-frame routines
// While paused, 2, 3 and the end-of-frame routines are skipped (SetPaused).
// Anything added during a phase takes part from the next phase on.
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "korrin/core/log.hpp"
#include "korrin/core/routine.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/time.hpp"

namespace korrin {

class Input;
class Asset;
class InputBackend;

// Engine services (physics, tweens, rendering) plug into the frame loop as systems. Each hook runs
// at its fixed place in the frame; within a place, systems run by ascending order value.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame(Engine&) {}
  virtual void FixedStep(Engine&) {}
  virtual void Update(Engine&) {}
  virtual void LateUpdate(Engine&) {}
  virtual void Render(Engine&) {}
  // Told before an object's components are freed (after their OnDestroy).
  virtual void ObjectDestroyed(SceneObject&) {}
  virtual void ComponentDestroyed(Component&) {}
  virtual void SceneLoaded(Scene&) {}
  // Told before an asset is freed (a scene's asset when that scene unloads), so a system that keeps
  // the asset's address or data on the side (voices, buffers) lets go of it.
  virtual void AssetReleased(Asset&) {}
  // Told when the engine is paused or resumed (Update and LateUpdate do not run while paused).
  virtual void PauseChanged(Engine&) {}
};

// Assets (materials, textures, clips, data assets) live as long as the engine, unless made for a
// scene (Engine::CreateSceneAsset): then they go when that scene unloads.
class Asset : public Object {
 public:
  explicit Asset(std::string name = {}) : name_(std::move(name)) {}
  // A copy belongs to whoever makes it, not to the original's scene.
  Asset(const Asset& other) : Object(other), name_(other.name_) {}
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string_view DisplayName() const override { return name_; }
  // Owned by a scene (released when it unloads) rather than by the engine.
  bool ownedByScene() const { return ownerScene_ != 0; }

 private:
  friend class Engine;
  std::string name_;
  uint64_t ownerScene_ = 0;  // serial of the owning scene; 0: the engine
};

namespace detail {
class RoutineScheduler;
class ErrorRepeats;
}

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the static facades (Time, Scenes, SceneObject::Create, ...) act on: the newest alive.
  static Engine& Current();
  static Engine* TryCurrent();

  // --- frame loop ---
  void Step(double dt);                       // one frame of dt seconds (real time)
  void RunFor(double seconds, double dt);     // frames of dt until `seconds` have passed
  void RunFrames(int frames, double dt);
  // Real-clock loop for a window: runs until Quit() or `maxSeconds`, honouring the target frame rate.
  void RunRealClock(double maxSeconds = -1);
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // While paused no game time passes: no starts, fixed steps, updates, systems' Update /
  // LateUpdate (tweens, constraints) or routines, and real-time waits do not count the paused time.
  // Systems' BeginFrame and Render keep running (the window redraws and can resume), and so do
  // deferred destruction and scene loads. Systems are told through PauseChanged.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Input& input() { return *input_; }
  void SetInputBackend(InputBackend* backend);

  // --- objects ---
  SceneObject* CreateObject(std::string name, std::unique_ptr<Transform> transform = nullptr);
  SceneObject* CreateChild(Transform& parent, std::string name, std::unique_ptr<Transform> transform = nullptr);
  // An object in the template store: never updated, copied with Instantiate. It lives as long as
  // the engine.
  SceneObject* CreateTemplate(std::string name);
  // The same, owned by the active scene: freed (with its hierarchy, without hooks) when that scene
  // unloads, after the scene's objects, so no copy of it outlives it in that scene.
  SceneObject* CreateSceneTemplate(std::string name);
  // A parentless copy of a child stands at the original's world pose (position, rotation, scale);
  // under `parent` it keeps the original's local values unless `worldPositionStays`.
  SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
  SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr);
  void Destroy(Object* object, double delaySeconds = 0);
  void DestroyNow(Object* object);
  void KeepAcrossLoads(SceneObject* object);
  size_t objectCount() const { return objects_.size(); }  // templates' objects included
  size_t templateCount() const;                            // root objects in the template store
  size_t assetCount() const { return assets_.size(); }

  // An asset that lives as long as the engine. Things made once and shared by every scene.
  template <class T, class... Args>
  T* CreateAsset(Args&&... args) {
    auto a = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = a.get();
    assets_.push_back(std::move(a));
    return raw;
  }
  // An asset owned by the active scene: when that scene unloads it is freed after the scene's
  // objects and templates, systems told first (AssetReleased); Refs to it then test false. What a
  // scene builder makes for its own objects (their materials, say) is made this way.
  template <class T, class... Args>
  T* CreateSceneAsset(Args&&... args) {
    T* raw = CreateAsset<T>(std::forward<Args>(args)...);
    static_cast<Asset*>(raw)->ownerScene_ = activeScene_->serial_;
    return raw;
  }
  template <class T>
  T* FindAsset(std::string_view name) const {
    for (const auto& a : assets_)
      if (a->name() == name)
        if (auto* t = dynamic_cast<T*>(a.get())) return t;
    return nullptr;
  }

  // Visits every object of the loaded scenes (the active one, then those that survive loads) in
  // hierarchy order. `f` returns false to stop.
  template <class F>
  void ForEachObject(F&& f, bool includeInactive) const;
  template <class T>
  T* FindFirstOfType(bool includeInactive = false) const;
  template <class T>
  void FindAllOfType(std::vector<T*>& out, bool includeInactive = false) const;

  // --- scenes ---
  void SetSceneList(std::vector<SceneEntry> list);
  const std::vector<SceneEntry>& sceneList() const { return sceneList_; }
  void LoadScene(int index);  // at the end of the frame; the last request of a frame wins
  void LoadScene(std::string_view name);
  void LoadSceneNow(int index);  // for set-up code outside the frame loop
  Scene& activeScene() { return *activeScene_; }
  Scene& persistentScene() { return *persistentScene_; }
  Scene& templateStore() { return *templates_; }
  bool sceneLoadPending() const { return pendingScene_ >= 0; }

  // --- systems ---
  template <class S, class... Args>
  S& AddSystem(int order, Args&&... args);
  template <class S>
  S* GetSystem() const;

  // Runs `f` as the hook `hook` of `c`: an exception stops that call, is logged with the object's
  // name, the component type and the hook, and the caller goes on. An error that repeats (same
  // type, hook and message) is logged in full once, then as a count at most once a second of real
  // time; see detail_errors.hpp.
  template <class F>
  static bool Guard(const Object* subject, const char* hook, F&& f) noexcept;

  // --- component plumbing (used by SceneObject and Component) ---
  void OnComponentAttached(Component& c);
  void SetComponentEnabled(Component& c, bool enabled);
  void SetObjectActive(SceneObject& o, bool active);
  detail::RoutineScheduler& routines() { return *routines_; }
  detail::ErrorRepeats& errorRepeats() { return *errors_; }
  size_t activeRoutineCount() const;

 private:
  friend class Transform;
  struct SystemEntry {
    std::type_index type;
    int order;
    std::unique_ptr<EngineSystem> system;
  };
  struct DelayedDestroy {
    ObjectId id;
    double atTime;
  };

  void RunStarts();
  void RunFixedSteps();
  void RunUpdates();
  void FlushDestroyQueue();
  void PerformSceneLoad();
  void ReleaseSceneOwned(uint64_t sceneSerial);

  void Register(SceneObject* o, Scene* scene, Transform* parent);
  void Unregister(SceneObject* o);
  void ActivateComponent(Component& c);  // OnCreate / OnEnable when due
  void DeactivateComponent(Component& c);
  void RefreshActive(SceneObject& o, bool parentActive);
  void MarkForDestroy(SceneObject& o);
  void DestroyObjectNow(SceneObject& o);
  void DestroyComponentNow(Component& c);
  void DestroyHierarchyHooks(SceneObject& o);
  void FreeHierarchy(SceneObject& o);
  SceneObject* CopyHierarchy(const SceneObject& original, Scene* scene, Transform* parent);
  SceneObject* CopyInto(const SceneObject& original, Transform* parent);
  SceneObject* NewObject(std::string name, std::unique_ptr<Transform> transform, Scene* scene, Transform* parent);
  void ActivateHierarchy(SceneObject& o);
  void CompactTickLists();
  void AddToTickLists(Component& c);
  void RemoveFromTickLists(Component& c);
  void QueueStart(Component& c);

  Clock clock_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<detail::RoutineScheduler> routines_;
  std::unique_ptr<detail::ErrorRepeats> errors_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<Asset>> assets_;
  // Per-step lists in creation order, holding only components whose type overrides the hook; null
  // where removed, compacted at the end of the frame.
  std::vector<Component*> updates_;
  std::vector<Component*> fixedUpdates_;
  size_t tickHoles_ = 0;
  std::vector<Component*> startQueue_;
  std::vector<ObjectId> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<SystemEntry> systems_;
  // Systems added while systems_ is being walked (a lazily created system inside a hook); they
  // join at the next phase.
  std::vector<SystemEntry> pendingSystems_;
  int walkingSystems_ = 0;
  // Calls `f` on every system, each call guarded: a throwing system is logged as `Type.hook` and
  // the others, and the rest of the frame, still run.
  template <class F>
  void ForEachSystem(const char* hook, F&& f);
  void MergePendingSystems();
  std::vector<SceneEntry> sceneList_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;
  std::unique_ptr<Scene> templates_;
  uint64_t lastSceneSerial_ = 0;
  int pendingScene_ = -1;
  bool quitRequested_ = false;
  bool paused_ = false;
  bool destroying_ = false;  // engine teardown
  Engine* previous_ = nullptr;
};

// --- free functions on the current engine ---
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
// Copies the object a component sits on and returns the copy's matching component.
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr) {
  SceneObject* copy = Instantiate(component.sceneObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}
void Destroy(Object* object, double delaySeconds = 0);
void DestroyNow(Object* object);
void KeepAcrossLoads(SceneObject* object);
template <class T>
T* FindFirstOfType(bool includeInactive = false) { return Engine::Current().FindFirstOfType<T>(includeInactive); }
template <class T>
void FindAllOfType(std::vector<T*>& out, bool includeInactive = false) {
  Engine::Current().FindAllOfType<T>(out, includeInactive);
}
namespace detail {
[[noreturn]] void ThrowNoneOfType(const char* typeName);
}
// Same as FindFirstOfType, but none found throws MissingReference naming the type, so the calling
// hook stops and is logged instead of dereferencing null.
template <class T>
T& RequireFirstOfType(bool includeInactive = false) {
  if (T* t = FindFirstOfType<T>(includeInactive)) return *t;
  detail::ThrowNoneOfType(typeid(T).name());
}

// --- template definitions ---
namespace detail {
void LogHookFailure(const Object* subject, const char* hook, const char* what);
void LogSystemFailure(const EngineSystem& system, const char* hook, const char* what);
template <class F>
bool VisitTree(SceneObject& o, F& f, bool includeInactive) {
  if (!includeInactive && !o.activeInHierarchy()) return true;
  if (o.markedForDestroy()) return true;
  if (!f(o)) return false;
  for (Transform* child : o.transform().children())
    if (!VisitTree(child->sceneObject(), f, includeInactive)) return false;
  return true;
}
}  // namespace detail

template <class F>
bool Engine::Guard(const Object* subject, const char* hook, F&& f) noexcept {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    detail::LogHookFailure(subject, hook, e.what());
  } catch (...) {
    detail::LogHookFailure(subject, hook, "unknown exception");
  }
  return false;
}

template <class F>
void Engine::ForEachObject(F&& f, bool includeInactive) const {
  for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
    // Copy-free walk: roots may not change during a find.
    for (SceneObject* root : scene->roots())
      if (!detail::VisitTree(*root, f, includeInactive)) return;
  }
}

template <class T>
T* Engine::FindFirstOfType(bool includeInactive) const {
  T* found = nullptr;
  ForEachObject(
      [&](SceneObject& o) {
        found = o.GetComponent<T>();
        return found == nullptr;
      },
      includeInactive);
  return found;
}

template <class T>
void Engine::FindAllOfType(std::vector<T*>& out, bool includeInactive) const {
  ForEachObject(
      [&](SceneObject& o) {
        o.GetComponents<T>(out);
        return true;
      },
      includeInactive);
}

template <class S, class... Args>
S& Engine::AddSystem(int order, Args&&... args) {
  if (S* existing = GetSystem<S>()) return *existing;
  auto s = std::make_unique<S>(std::forward<Args>(args)...);
  S* raw = s.get();
  SystemEntry entry{std::type_index(typeid(S)), order, std::move(s)};
  if (walkingSystems_ > 0) {
    pendingSystems_.push_back(std::move(entry));
  } else {
    auto at = systems_.begin();
    while (at != systems_.end() && at->order <= order) ++at;
    systems_.insert(at, std::move(entry));
  }
  return *raw;
}

template <class F>
void Engine::ForEachSystem(const char* hook, F&& f) {
  if (walkingSystems_ == 0 && !pendingSystems_.empty()) MergePendingSystems();
  ++walkingSystems_;
  for (size_t i = 0; i < systems_.size(); ++i) {
    EngineSystem& s = *systems_[i].system;
    try {
      f(s);
    } catch (const std::exception& e) {
      detail::LogSystemFailure(s, hook, e.what());
    } catch (...) {
      detail::LogSystemFailure(s, hook, "unknown exception");
    }
  }
  --walkingSystems_;
}

template <class S>
S* Engine::GetSystem() const {
  for (const auto* list : {&systems_, &pendingSystems_})
    for (const auto& e : *list)
      if (e.type == std::type_index(typeid(S))) return static_cast<S*>(e.system.get());
  return nullptr;
}

}  // namespace korrin
