/*
 * Gives each Object an id made of a slot index and a generation, so a reference can be checked
 * after its object is gone. Constructors claim a slot in the shared Registry, the destructor
 * releases it, and Resolve turns an id back into a pointer or null. For Instantiate, ids are
 * reserved first and placed in a RemapTable; while a RemapScope is active, copy constructors claim
 * those ids and Remap redirects references to the copies.
 */
#include "korrin/core/object.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "korrin/core/detail/registry.hpp"

namespace korrin {
namespace detail {
namespace {

// A reserved slot has a null object, so its id resolves to null until a copy claims it.
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
  bool reserved = false;
};

struct Registry {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeList;
  size_t live = 0;

  Registry() {
    slots.reserve(4096);
    freeList.reserve(4096);
  }

  ObjectId Allocate(Object* object) {
    uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
    }
    // Taken only after the vector may have grown, since growth moves the slots.
    Slot& s = slots[index];
    s.object = object;
    s.reserved = object == nullptr;
    ++live;
    return {index, s.generation};
  }

  void Release(ObjectId id) {
    if (id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    s.reserved = false;
    // Generation 0 means "no object", so skip it on wrap-around.
    if (++s.generation == 0) s.generation = 1;
    freeList.push_back(id.index);
    --live;
  }
};

// Never destroyed: an engine kept in a static object may outlive every function-local static, and
// its objects still release their ids when it goes.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

// Active during Instantiate: original id -> reserved id of its copy.
thread_local const RemapTable* gRemap = nullptr;

}  // namespace

Object* Resolve(ObjectId id) {
  auto& slots = registry().slots;
  if (id.index >= slots.size()) return nullptr;
  const Slot& s = slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

ObjectId Remap(ObjectId id) noexcept {
  if (gRemap == nullptr || id.empty()) return id;
  ObjectId mapped = gRemap->Find(id);
  // An id absent from the table is kept, so references to objects outside the copied set still
  // point at the originals.
  return mapped.empty() ? id : mapped;
}

ObjectId ReserveId() { return registry().Allocate(nullptr); }
void ReleaseReservedId(ObjectId id) {
  auto& slots = registry().slots;
  // The reserved flag protects an id that a copy has already claimed.
  if (id.index < slots.size() && slots[id.index].generation == id.generation && slots[id.index].reserved)
    registry().Release(id);
}

// Only a pointer is kept, so the table must outlive the scope. Saving the previous one lets scopes
// nest.
RemapScope::RemapScope(const RemapTable& table) : previous_(gRemap) { gRemap = &table; }
RemapScope::~RemapScope() { gRemap = previous_; }

ObjectId RemapTable::Find(ObjectId original) const {
  auto it = map.find(original.bits());
  return it == map.end() ? ObjectId{} : it->second;
}

void ThrowMissing(ObjectId id, const char* typeName) {
  std::string msg = id.empty() ? "MissingReference: the reference is not set" : "MissingReference: the object has been destroyed";
  if (typeName) msg += std::string(" (") + typeName + ")";
  throw MissingReference(msg);
}

std::string Demangle(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && out ? out.get() : mangled;
  // Logs read better without the platform namespace.
  const std::string_view prefix = "korrin::";
  for (size_t at; (at = name.find(prefix)) != std::string::npos;) name.erase(at, prefix.size());
  return name;
}

size_t LiveObjectCount() { return registry().live; }

}  // namespace detail

Object::Object() : id_(detail::registry().Allocate(this)) {}

Object::Object(const Object& other) {
  ObjectId reserved = detail::Remap(other.id_);
  if (reserved != other.id_) {
    detail::Slot& s = detail::registry().slots[reserved.index];
    // Only the first copy of an original takes the reserved id; a further copy in the same scope
    // gets a fresh one.
    if (s.reserved && s.generation == reserved.generation) {
      s.object = this;
      s.reserved = false;
      id_ = reserved;
      return;
    }
  }
  id_ = detail::registry().Allocate(this);
}

Object::~Object() { detail::registry().Release(id_); }

std::string Object::TypeName() const { return detail::Demangle(typeid(*this).name()); }

}  // namespace korrin
