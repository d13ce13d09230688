#pragma once
// A move-only callable with inline storage. Tween and listener callbacks live in pooled records, so a
// callable that fits the buffer (a lambda capturing a few pointers, or a pointer and a std::string)
// is stored without touching the heap; a larger one falls back to one heap block.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace korrin {

template <class Sig, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {
    Emplace<D>(std::forward<F>(f));
  }

  InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      MoveFrom(other);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { reset(); }

  InlineFunction& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction& operator=(F&& f) {
    reset();
    Emplace<D>(std::forward<F>(f));
    return *this;
  }

  explicit operator bool() const { return ops_ != nullptr; }

  // One indirect call: the invoker sits beside the storage, and a callable on the heap is reached
  // through the pointer kept in the buffer.
  R operator()(Args... args) const { return invoke_(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...); }

  void reset() {
    if (ops_) {
      ops_->destroy(Target());
      if (!ops_->inlined) ::operator delete(heap_);
      ops_ = nullptr;
      invoke_ = nullptr;
    }
  }

  // True when the callable sits in the inline buffer (no heap block).
  bool isInline() const { return ops_ && ops_->inlined; }
  // The stored callable, null when empty. It stays put until this function is assigned, moved
  // from or reset.
  void* target() const { return ops_ ? Target() : nullptr; }

 private:
  using Invoke = R (*)(void*, Args&&...);
  struct Ops {
    void (*destroy)(void*);
    void (*move)(void* from, void* to);  // inline storage only
    bool inlined;
  };

  template <class D>
  static constexpr bool kFits = sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t) &&
                                std::is_nothrow_move_constructible_v<D>;

  template <class D>
  static const Ops* OpsFor() {
    static constexpr Ops ops{
        [](void* p) { static_cast<D*>(p)->~D(); },
        [](void* from, void* to) {
          ::new (to) D(std::move(*static_cast<D*>(from)));
          static_cast<D*>(from)->~D();
        },
        kFits<D>};
    return &ops;
  }

  template <class D, class F>
  void Emplace(F&& f) {
    if constexpr (kFits<D>) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
      invoke_ = [](void* buffer, Args&&... a) -> R { return (*static_cast<D*>(buffer))(std::forward<Args>(a)...); };
    } else {
      heap_ = ::operator new(sizeof(D));
      ::new (heap_) D(std::forward<F>(f));
      invoke_ = [](void* buffer, Args&&... a) -> R {
        return (**static_cast<D**>(buffer))(std::forward<Args>(a)...);
      };
    }
    ops_ = OpsFor<D>();
  }

  void MoveFrom(InlineFunction& other) noexcept {
    ops_ = other.ops_;
    invoke_ = other.invoke_;
    if (!ops_) return;
    if (ops_->inlined) {
      ops_->move(other.buffer_, buffer_);
    } else {
      heap_ = other.heap_;
    }
    other.ops_ = nullptr;
    other.invoke_ = nullptr;
  }

  void* Target() const { return ops_->inlined ? const_cast<unsigned char*>(buffer_) : heap_; }

  const Ops* ops_ = nullptr;
  Invoke invoke_ = nullptr;
  union {
    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    void* heap_;
  };
};

}  // namespace korrin
