#pragma once
// Scenes: a list of (index, name, builder); one active scene at a time, plus the scene of objects
// that survive scene loads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korrin {

class SceneObject;

class Scene {
 public:
  int index() const { return index_; }
  const std::string& name() const { return name_; }
  const std::vector<SceneObject*>& roots() const { return roots_; }
  // The hidden scene of objects that survive loads, and the store of templates, are not "level"
  // scenes: they have index -1.
  bool survivesLoads() const { return kind_ == Kind::Persistent; }
  bool isTemplateStore() const { return kind_ == Kind::Templates; }

 private:
  friend class Engine;
  friend class Transform;
  enum class Kind { Regular, Persistent, Templates };
  Scene(int index, std::string name, Kind kind) : index_(index), name_(std::move(name)), kind_(kind) {}
  void RemoveRoot(SceneObject* o);

  int index_;
  std::string name_;
  Kind kind_;
  uint64_t serial_ = 0;  // one per load, for what the scene owns
  std::vector<SceneObject*> roots_;
};

struct SceneEntry {
  std::string name;
  // Builds the scene's objects; runs with the new scene active.
  std::function<void(Scene&)> build;
};

// Scene loading on the current engine. Loads take effect at the end of the frame; when several are
// asked for in one frame, the last request wins.
class Scenes {
 public:
  static void SetList(std::vector<SceneEntry> list);
  static int count();
  static std::string_view NameOf(int index);  // empty for an unknown index
  static int IndexOf(std::string_view name);  // -1 when unknown
  static void Load(int index);
  static void Load(std::string_view name);
  static void ReloadActive();
  static int activeIndex();
  static const std::string& activeName();
  static Scene& active();
};

}  // namespace korrin
