/*
 * Runs coroutines on behalf of components. A routine occupies one slot, and the child routines it
 * awaits share that slot, whose `resume` handle is the frame to continue next. An awaiter records
 * a wait in the slot through SetWait, and the frame, fixed-step and end-of-frame passes resume the
 * slots whose wait has come due. Slots are recycled through a free list, and a generation number
 * tells an old handle from the slot's present occupant.
 */
#include "korrin/core/routine.hpp"

#include "detail_routines.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/log.hpp"

namespace korrin {

// A finished child hands control straight back to the parent that awaited it. A root has no
// continuation, so it only flags the slot: its frame must outlive this call, and Resume frees it
// once `h.resume()` has returned.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) return p.continuation;
  if (p.slot) p.slot->finished = true;
  return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  // Sharing the slot makes waits inside the child land where the scheduler polls. Returning the
  // child's handle starts it at once, and FinalAwaiter later resumes `parent` through the
  // continuation.
  child.slot = parent.promise().slot;
  child.continuation = parent;
  return handle_;
}

void Routine::await_resume() {
  // Rethrowing in the awaiting parent lets an exception climb one nesting level at a time; if no
  // level catches it, it ends in the root's promise, where Resume reports it.
  if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

namespace detail {

void SetWait(Routine::Handle h, WaitKind kind, double amount) {
  RoutineSlot* slot = h.promise().slot;
  if (!slot) return;  // awaited outside the scheduler: stays suspended until destroyed
  Engine::Current().routines().SetWait(*slot, h, kind, amount);
}

void SetWaitUntil(Routine::Handle h, std::function<bool()> predicate) {
  RoutineSlot* slot = h.promise().slot;
  if (!slot) return;
  slot->predicate = std::move(predicate);
  Engine::Current().routines().SetWait(*slot, h, WaitKind::Until, 0);
}

RoutineScheduler::RoutineScheduler(Clock& clock) : clock_(clock) {
  slots_.reserve(256);
  freeList_.reserve(256);
}

RoutineScheduler::~RoutineScheduler() {
  // The routines go first, because Free still reads and writes the slots.
  StopEverything();
  for (RoutineSlot* s : slots_) delete s;
}

RoutineSlot* RoutineScheduler::Claim(Component& owner, Routine routine) {
  // From here the slot, not the Routine object, owns the frame, and Free destroys it.
  Routine::Handle h = routine.Release();
  if (!h) return nullptr;
  uint32_t index;
  if (!freeList_.empty()) {
    index = freeList_.back();
    freeList_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    // Each slot is allocated separately, so a reference held by Resume stays valid when a running
    // routine starts another and `slots_` grows.
    slots_.push_back(new RoutineSlot());
    slots_.back()->index = index;
  }
  RoutineSlot& s = *slots_[index];
  s.root = h;
  s.resume = h;
  s.owner = &owner;
  s.ownerId = owner.id();
  s.wait = WaitKind::None;
  s.active = true;
  s.finished = false;
  s.stopRequested = false;
  h.promise().slot = &s;
  ++active_;
  return &s;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  RoutineSlot* s = Claim(owner, std::move(routine));
  if (!s) return {};
  // Taken before Resume, since a routine that ends in its first run is freed there and its
  // generation moves on. The caller then holds a stale handle, which Stop ignores.
  RoutineHandle handle{s->index, s->generation};
  Resume(*s);
  return handle;
}

RoutineHandle RoutineScheduler::Queue(Component& owner, Routine routine) {
  RoutineSlot* s = Claim(owner, std::move(routine));
  if (!s) return {};
  // No due test accepts this kind, so the routine sleeps until ResumeStarting picks it up for its
  // owner.
  s->wait = WaitKind::Start;
  ++queued_;
  return {s->index, s->generation};
}

void RoutineScheduler::ResumeStarting(const Component& owner) {
  if (queued_ == 0) return;
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineSlot& s = *slots_[i];
    if (s.active && !s.running && s.wait == WaitKind::Start && s.owner == &owner && s.ownerId == owner.id()) {
      // Counted down here because Resume resets `wait`, after which Free could no longer tell that
      // the slot was queued.
      --queued_;
      Resume(s);
    }
  }
}

void RoutineScheduler::Resume(RoutineSlot& s) {
  // Cleared before resuming, so that a wait registered by the coroutine while it runs is the one
  // that remains.
  s.wait = WaitKind::None;
  s.running = true;
  std::coroutine_handle<> h = s.resume;
  h.resume();
  s.running = false;
  if (s.finished) {
    // The exception is copied out while the root frame still exists; Free destroys that frame
    // below.
    if (std::exception_ptr e = s.root.promise().exception) {
      Object* owner = Resolve(s.ownerId);
      Engine::Guard(owner, "routine", [&] { std::rethrow_exception(e); });
    }
    Free(s);
  } else if (s.stopRequested) {
    Free(s);
  }
}

void RoutineScheduler::Free(RoutineSlot& s) {
  if (!s.active) return;
  if (s.running) {
    // Stopped from inside itself: the frame is destroyed once it suspends.
    s.stopRequested = true;
    return;
  }
  if (s.wait == WaitKind::Start) --queued_;
  s.wait = WaitKind::None;
  // The frame is destroyed last, from a local copy. Destructors of the coroutine's locals may call
  // back into the scheduler, and they then find the slot already released and the counts settled.
  Routine::Handle root = s.root;
  s.root = {};
  s.resume = {};
  s.active = false;
  s.predicate = nullptr;
  s.owner = nullptr;
  // Outdates the handles given out for this run. Zero is skipped on wrap-around, so a recycled
  // slot never carries it.
  if (++s.generation == 0) s.generation = 1;
  freeList_.push_back(s.index);
  --active_;
  if (root) root.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (handle.empty() || handle.index >= slots_.size()) return;
  RoutineSlot& s = *slots_[handle.index];
  // If slot 3 was freed at generation 4 and claimed again, it now has generation 5, and a handle
  // {3, 4} stops nothing.
  if (s.active && s.generation == handle.generation) Free(s);
}

void RoutineScheduler::StopAll(const Component& owner) {
  if (active_ == 0) return;
  for (RoutineSlot* s : slots_)
    if (s->active && s->owner == &owner && s->ownerId == owner.id()) Free(*s);
}

void RoutineScheduler::StopEverything() {
  for (RoutineSlot* s : slots_) {
    // With the flag cleared, Free destroys the frame now instead of leaving it to Resume.
    s->running = false;
    Free(*s);
  }
}

void RoutineScheduler::SetWait(RoutineSlot& s, std::coroutine_handle<> h, WaitKind kind, double amount) {
  s.resume = h;
  s.wait = kind;
  // ResumeFrame demands a later frame than this one, so even a wait of 0 seconds lasts until the
  // next playing frame.
  s.frame = clock_.playingFrames;
  switch (kind) {
    case WaitKind::Seconds: s.until = clock_.time + amount; break;
    // Paused time and paused frames do not count.
    case WaitKind::RealSeconds: s.until = clock_.playingRealTime + amount; break;
    // At frame 100, an amount of 3 is due at frame 103, and an amount of 0 is raised to 1 and due
    // at 101.
    case WaitKind::Frames: s.until = static_cast<double>(clock_.playingFrames) + (amount < 1 ? 1 : amount); break;
    default: s.until = 0; break;
  }
}

template <class Due>
void RoutineScheduler::ResumeWhere(Due due) {
  if (active_ == 0) return;
  // Routines started during this pass have registered their first wait in this frame and are not
  // due; slots added now lie beyond `n`.
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineSlot& s = *slots_[i];
    if (!s.active || s.running || s.wait == WaitKind::None) continue;
    // The owner is looked up by id, not through the stored pointer, which may outlive the
    // component.
    if (!Resolve(s.ownerId)) {
      Free(s);
      continue;
    }
    if (due(s)) Resume(s);
  }
}

void RoutineScheduler::ResumeFrame() {
  const int64_t frame = clock_.playingFrames;
  ResumeWhere([&](RoutineSlot& s) {
    if (s.frame >= frame) return false;
    switch (s.wait) {
      // The tolerance keeps sums of frame deltas (0.1 + 0.1 + ...) from missing a frame.
      case WaitKind::Seconds: return clock_.time >= s.until - 1e-9;
      case WaitKind::RealSeconds: return clock_.playingRealTime >= s.until - 1e-9;
      case WaitKind::Frames: return static_cast<double>(frame) >= s.until;
      case WaitKind::Until: {
        // Starts false, so only a predicate that runs through and returns true wakes the routine.
        bool ready = false;
        Engine::Guard(Resolve(s.ownerId), "routine condition", [&] { ready = s.predicate(); });
        return ready;
      }
      default: return false;
    }
  });
}

void RoutineScheduler::ResumeFixedStep() {
  // There is no frame test here, so two fixed steps within one frame can resume the same routine
  // twice.
  ResumeWhere([](RoutineSlot& s) { return s.wait == WaitKind::FixedStep; });
}

void RoutineScheduler::ResumeEndOfFrame() {
  ResumeWhere([](RoutineSlot& s) { return s.wait == WaitKind::EndOfFrame; });
}

}  // namespace detail

RoutineHandle Component::StartRoutine(Routine routine) {
  // From OnCreate (created, enabled, not yet through OnEnable): begins at the start point.
  if (created_ && !started_ && !enableCalled_ && enabled_ && !destroying_ && owner_->activeInHierarchy())
    return Engine::Current().routines().Queue(*this, std::move(routine));
  if (!isActiveAndEnabled()) {
    log::Warning("routine not started: %s on '%.*s' is inactive", TypeName().c_str(),
                 static_cast<int>(DisplayName().size()), DisplayName().data());
    // The routine was never released to a slot, so its frame is destroyed along with the
    // parameter.
    return {};
  }
  return Engine::Current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Engine::Current().routines().Stop(handle); }

void Component::StopAllRoutines() { Engine::Current().routines().StopAll(*this); }

}  // namespace korrin
