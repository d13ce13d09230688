#pragma once
// Routines: C++20 coroutines that resume across frames, owned by a component.
//
//   Routine Blink(int times) {
//     for (int i = 0; i < times; ++i) {
//       renderer->SetEnabled(!renderer->enabled());
//       co_await WaitSeconds{0.1};
//     }
//   }
//   StartRoutine(Blink(3));
//
// A routine runs at once up to its first wait; one started in OnCreate is queued and runs up to its
// first wait at the component's start point, right after its OnStart. Waits on seconds, frames and conditions are checked
// after the frame's updates; `WaitFixedStep` resumes after the next physics step; `WaitEndOfFrame`
// after rendering. A routine may await another routine, which then runs nested. A routine stops when
// its component is disabled or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace korrin {

class Component;

namespace detail {
struct RoutineSlot;
}

struct RoutineHandle {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  bool empty() const { return index == UINT32_MAX; }
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    std::coroutine_handle<> continuation;
    detail::RoutineSlot* slot = nullptr;
    std::exception_ptr exception;
  };

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it nested; the awaiting routine resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

  // Hands the coroutine frame over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Start: queued by StartRoutine in OnCreate, first resumed at the component's start point.
enum class WaitKind : uint8_t { None, Seconds, RealSeconds, Frames, EndOfFrame, FixedStep, Until, Start };

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double amount);
void SetWaitUntil(Routine::Handle h, std::function<bool()> predicate);
}  // namespace detail

// Waits `seconds` of scaled game time (at least until the next frame).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale; time the engine spends paused does not count.
struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::RealSeconds, seconds); }
  void await_resume() const noexcept {}
};

// Resumes `frames` frames later (1: the next frame); paused frames do not count.
struct WaitFrames {
  int frames = 1;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::Frames, frames); }
  void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::FixedStep, 0); }
  void await_resume() const noexcept {}
};

// Resumes once `predicate` is true; first tested in the frame after the wait starts.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWaitUntil(h, std::move(predicate)); }
  void await_resume() const noexcept {}
};

}  // namespace korrin
