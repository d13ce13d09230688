#pragma once
// A small listener list for package events (a follower reaching the end of its path, ...).
//
// Listeners may be added or removed while the event is being invoked: a listener removed during
// an invocation is not called afterwards, one added during it is first called by the next one.
// Copies of an event start empty, because a listener usually captures the object it was added
// for, and a copied scene object must not call back into the original's listeners.
#include <deque>
#include <functional>
#include <utility>

#include "korrin/core/engine.hpp"

namespace korrin {

template <class... Args>
class SplineEvent {
 public:
  using Listener = std::function<void(Args...)>;

  SplineEvent() = default;
  SplineEvent(const SplineEvent&) {}
  SplineEvent& operator=(const SplineEvent&) { return *this; }

  // Returns a token for Remove (never 0).
  int Add(Listener listener) {
    int token = ++lastToken_;
    listeners_.push_back(Entry{token, std::move(listener)});
    return token;
  }
  // Unknown or already removed tokens are ignored.
  void Remove(int token) {
    for (auto& e : listeners_) {
      if (e.token != token) continue;
      e.token = 0;  // the callable itself goes at Compact: it may be running right now
      ++holes_;
    }
    if (depth_ == 0) Compact();
  }
  void Clear() {
    for (auto& e : listeners_) {
      if (e.token == 0) continue;
      e.token = 0;
      ++holes_;
    }
    if (depth_ == 0) Compact();
  }
  int listenerCount() const { return static_cast<int>(listeners_.size()) - holes_; }

  // Calls every listener in the order added. Each runs under the engine's hook guard, so a
  // throwing listener is logged (with `subject` and `hook`) and the others still run.
  void Invoke(const Object* subject, const char* hook, Args... args) {
    ++depth_;
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
      if (listeners_[i].token == 0) continue;
      // A deque keeps elements in place when a listener adds another during its call.
      Engine::Guard(subject, hook, [&] { listeners_[i].fn(args...); });
    }
    if (--depth_ == 0) Compact();
  }

 private:
  struct Entry {
    int token;
    Listener fn;
  };
  void Compact() {
    if (holes_ == 0) return;
    std::erase_if(listeners_, [](const Entry& e) { return e.token == 0; });
    holes_ = 0;
  }
  std::deque<Entry> listeners_;
  int lastToken_ = 0;
  int holes_ = 0;
  int depth_ = 0;
};

}  // namespace korrin
