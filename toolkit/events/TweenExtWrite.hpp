#pragma once
// The one build every custom tween of the extension classes shares: a value tween of the library
// whose update callback writes the value into some property of a target.
//
// The target is held by id, never by pointer: when it is gone by the next update (a material freed
// with its renderer, a component destroyed on its own while its object lives on), the tween cancels
// itself there instead of writing into freed memory. Tweens owned by the target's scene object end
// with that object anyway; this matters for targets owned by none (materials, whose tweens sit on
// the library's hidden default object).
//
// The callback record is the target's id, the tween's id and the writer (empty, or a few numbers):
// it fits the library's inline callback buffer, so starting a tween allocates nothing once the
// library is warm.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"
#include "korrin/tween/tweens.hpp"

namespace tween_ext {

// The tween's value as the kind of property it drives.
template <class Value>
Value ValueOf(const korrin::TweenUpdate& u) {
  if constexpr (std::is_same_v<Value, float>) {
    return u.value.x;
  } else if constexpr (std::is_same_v<Value, korrin::Vec2>) {
    return korrin::Vec2{u.value.x, u.value.y};
  } else if constexpr (std::is_same_v<Value, korrin::Vec3>) {
    return u.value;
  } else {
    static_assert(std::is_same_v<Value, korrin::Color>, "float, Vec2, Vec3 or Color");
    return u.color;
  }
}

// The target as the callback holds it: its id. Ref's copy constructor (which remaps ids inside
// copied hierarchies) may throw, and the inline buffer takes only callables that move without
// throwing, so this moves the id by plain assignment.
template <class T>
class HeldTarget {
 public:
  explicit HeldTarget(T& target) : ref_(target) {}
  HeldTarget(HeldTarget&& other) noexcept { ref_ = other.ref_; }
  T* get() const { return ref_.get(); }

 private:
  korrin::Ref<T> ref_;
};

// Attaches to `descr` an update callback that calls write(target, value, update) on every update,
// or cancels the tween once `target` is gone. Returns `descr`.
template <class Value, class T, class Write>
korrin::TweenDescr WriteEach(korrin::TweenDescr descr, T& target, Write write) {
  const int32_t id = descr.id();
  auto update = [ref = HeldTarget<T>(target), id, write](const korrin::TweenUpdate& u) mutable {
    if (T* t = ref.get()) {
      if constexpr (std::is_invocable_v<Write&, T&, Value, const korrin::TweenUpdate&>) {
        write(*t, ValueOf<Value>(u), u);
      } else {
        write(*t, ValueOf<Value>(u));
      }
    } else {
      korrin::Tweens::cancel(id);
    }
  };
  static_assert(sizeof(update) <= 48 && std::is_nothrow_move_constructible_v<decltype(update)>,
                "the callback record must fit the library's inline buffer");
  return descr.setOnUpdate(std::move(update));
}

// Writes a float setting through its setter: the setting is a template argument, so the callback
// holds no member pointer.
template <auto Set>
struct CallSetter {
  template <class T>
  void operator()(T& t, float v) const {
    (t.*Set)(v);
  }
};

}  // namespace tween_ext
