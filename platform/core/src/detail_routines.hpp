#pragma once
// Engine-internal routine scheduler.
#include <coroutine>
#include <functional>
#include <vector>

#include "korrin/core/object.hpp"
#include "korrin/core/routine.hpp"

namespace korrin {
struct Clock;
class Component;
}

namespace korrin::detail {

struct RoutineSlot {
  Routine::Handle root;
  std::coroutine_handle<> resume;  // innermost suspended routine
  Component* owner = nullptr;
  ObjectId ownerId;
  WaitKind wait = WaitKind::None;
  double until = 0;
  int64_t frame = 0;
  std::function<bool()> predicate;
  uint32_t index = 0;
  uint32_t generation = 1;
  bool active = false;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Clock& clock);
  ~RoutineScheduler();

  RoutineHandle Start(Component& owner, Routine routine);
  // Holds the routine until ResumeStarting(owner), without running any of it.
  RoutineHandle Queue(Component& owner, Routine routine);
  void ResumeStarting(const Component& owner);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  void StopEverything();

  // Phases of the frame.
  void ResumeFrame();
  void ResumeFixedStep();
  void ResumeEndOfFrame();

  void SetWait(RoutineSlot& slot, std::coroutine_handle<> h, WaitKind kind, double amount);
  size_t activeCount() const { return active_; }

 private:
  void Resume(RoutineSlot& slot);
  void Free(RoutineSlot& slot);
  RoutineSlot* Claim(Component& owner, Routine routine);
  template <class Due>
  void ResumeWhere(Due due);

  Clock& clock_;
  std::vector<RoutineSlot*> slots_;  // stable addresses; reused through freeList_
  std::vector<uint32_t> freeList_;
  size_t active_ = 0;
  size_t queued_ = 0;  // slots waiting for their owner's start
};

}  // namespace korrin::detail
