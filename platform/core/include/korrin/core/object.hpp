#pragma once
// Engine objects, their generational ids and weak references.
//
// Every engine object (scene object, component, asset) registers in one process-wide registry and
// gets an id made of a slot index and a generation. A Ref<T> holds only that id: it resolves to the
// object while it lives and to nothing afterwards, however often the slot is reused.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace korrin {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means "no object"

  constexpr bool empty() const { return generation == 0; }
  constexpr uint64_t bits() const { return (uint64_t(generation) << 32) | index; }
  friend constexpr bool operator==(ObjectId a, ObjectId b) { return a.index == b.index && a.generation == b.generation; }
};

// Thrown when code uses an empty Ref or one whose object is gone. The frame loop's hook guard
// catches it, logs the object and the hook, and goes on with the frame.
class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  Object();
  // A copy is a new object with a new id. While an Instantiate remapping is active, the copy takes
  // the id reserved for the original it copies, so references to it can be rewritten beforehand.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId id() const { return id_; }
  // Readable type name for logs ("PlayerHealth"), demangled from the dynamic type.
  std::string TypeName() const;
  // Name shown in logs; scene objects and assets return their own name, components their owner's.
  virtual std::string_view DisplayName() const { return {}; }

 private:
  ObjectId id_;
};

namespace detail {
Object* Resolve(ObjectId id);
// The id a Ref copied during Instantiate should hold: the copy's id when `id` is inside the copied
// hierarchy, `id` itself otherwise.
ObjectId Remap(ObjectId id) noexcept;
[[noreturn]] void ThrowMissing(ObjectId id, const char* typeName);
std::string Demangle(const char* mangled);
size_t LiveObjectCount();
}  // namespace detail

// Typed weak handle. Tests false once the object is gone; using it then throws MissingReference.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
  Ref(T& object) : id_(static_cast<const Object&>(object).id()) {}
  // noexcept, so callables capturing a Ref fit inline callback buffers (they need a nothrow move).
  Ref(const Ref& other) noexcept : id_(detail::Remap(other.id_)) {}
  Ref& operator=(const Ref& other) = default;
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) noexcept : id_(detail::Remap(other.id())) {}

  // The object, or nullptr when the ref is empty or the object is gone.
  T* get() const { return static_cast<T*>(detail::Resolve(id_)); }
  T& operator*() const { return *checked(); }
  T* operator->() const { return checked(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  // True when the ref was never set (as opposed to set and now dead).
  bool unset() const { return id_.empty(); }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* checked() const {
    T* p = get();
    if (!p) detail::ThrowMissing(id_, nullptr);
    return p;
  }
  ObjectId id_;
};

// Ref to a derived type, empty when the object is of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace korrin
