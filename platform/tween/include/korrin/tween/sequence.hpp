#pragma once
// Chained sequences: tweens laid out one after another (append) or side by side (join), each placed
// tween getting a start delay computed from the ones placed before it.
//
// A sequence is a chain of nodes from the library's fixed node pool. The caller holds the first node
// (the head); every placing operation fills the head's open node (`current`) and then advances the
// chain by allocating a new open node. Node fields:
//   previous    the node placed before this one (none for the head)
//   current     on the head: the open node the next operation fills
//   tween       the tween placed in this node, if any
//   totalDelay  appended node: its tween's start delay; joined node: the end time of the last
//               appended tween; open node: the previous node's value plus any append(delay) since
//   timeScale   the last scale given to setScale (on the head)
//   debugIter   position in the chain (previous + 1)
//   counter     the library's global counter when the node was allocated
//   isJoin      the tween was joined (or inserted) rather than appended
//   toggle      reserved while a successor is being allocated
//   slotId      pool index + tween capacity: the low 16 bits of the node's id
// A node's id is slotId | (counter & 0x7fff) << 16, the shape of a tween id; Tweens::isTweening answers
// false for it, Tweens::descr finds nothing, and Tweens::cancel with the head's id cancels every
// tween of the chain.
//
// Nodes go back to the pool a whole chain at a time: once no tween of the chain is running any more
// (and, for a chain still empty, once the frame it was made in is over). Until then the chain can be
// appended to and cancelled through its id; afterwards its handles are stale and do nothing.
//
// Every operation may be called on any node of a chain: it acts on the chain's head.
#include <any>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace korrin {

class SceneObject;
class TweenDescr;

class TweenSequence {
 public:
  TweenSequence() = default;

  // The id of this node; for the head, the id of the whole sequence.
  int32_t id() const;
  bool alive() const;
  explicit operator bool() const { return alive(); }

  // --- placing (each returns the head unless said) ---
  // Pushes the chain's running end later by `delay` seconds. Returns the open node.
  TweenSequence append(float delay) const;
  // Starts `tween` when everything appended so far has ended.
  TweenSequence append(TweenDescr tween) const;
  // Starts `tween` together with the last appended tween (at 0 when nothing was appended).
  TweenSequence join(TweenDescr tween) const;
  // An empty delayed call of `delay` seconds as its own node: a section later joins align to.
  TweenSequence appendSection(float delay) const;
  // Gives `tween` the delay append would give, without moving the chain's end.
  TweenSequence insert(TweenDescr tween) const;
  // A 0 s delayed call running `callback` (() or (const std::any&)), appended or joined; owned by
  // `owner` or, without one, by the library's default object. `param` is passed to a callback that
  // takes one.
  template <class F>
    requires std::is_invocable_v<std::decay_t<F>&> || std::is_invocable_v<std::decay_t<F>&, const std::any&>
  TweenSequence append(F&& callback) const {
    return append(MakeCall(nullptr, std::forward<F>(callback), {}));
  }
  template <class F>
    requires std::is_invocable_v<std::decay_t<F>&> || std::is_invocable_v<std::decay_t<F>&, const std::any&>
  TweenSequence join(F&& callback) const {
    return join(MakeCall(nullptr, std::forward<F>(callback), {}));
  }
  template <class F>
    requires std::is_invocable_v<std::decay_t<F>&, const std::any&>
  TweenSequence append(F&& callback, std::any param) const {
    return append(MakeCall(nullptr, std::forward<F>(callback), std::move(param)));
  }
  template <class F>
    requires std::is_invocable_v<std::decay_t<F>&, const std::any&>
  TweenSequence join(F&& callback, std::any param) const {
    return join(MakeCall(nullptr, std::forward<F>(callback), std::move(param)));
  }
  template <class F>
  TweenSequence append(SceneObject& owner, F&& callback, std::any param = {}) const {
    return append(MakeCall(&owner, std::forward<F>(callback), std::move(param)));
  }
  template <class F>
  TweenSequence join(SceneObject& owner, F&& callback, std::any param = {}) const {
    return join(MakeCall(&owner, std::forward<F>(callback), std::move(param)));
  }
  // Scales the durations and delays of the chain placed so far (from the open node back, at most
  // 500 nodes) by `timeScale`, records it on the head, then advances the chain.
  TweenSequence setScale(float timeScale) const;

  // --- node fields (see the header comment) ---
  TweenSequence head() const;
  TweenSequence previous() const;
  TweenSequence current() const;
  TweenDescr tween() const;
  float totalDelay() const;
  float timeScale() const;
  int32_t debugIter() const;
  uint32_t counter() const;
  bool isJoin() const;
  bool toggle() const;
  uint32_t slotId() const;

  friend bool operator==(TweenSequence a, TweenSequence b) { return a.index_ == b.index_ && a.counter_ == b.counter_; }

 private:
  friend class Tweens;
  friend struct TweenSequenceAccess;
  TweenSequence(uint32_t index, uint32_t counter) : index_(index), counter_(counter) {}

  template <class F>
  static TweenDescr MakeCall(SceneObject* owner, F&& callback, std::any param);
  static TweenDescr MakeDelayedCall(SceneObject* owner);

  uint32_t index_ = 0xFFFFFFFFu;
  uint32_t counter_ = 0;
};

}  // namespace korrin

#include "korrin/tween/tweens.hpp"

namespace korrin {
template <class F>
TweenDescr TweenSequence::MakeCall(SceneObject* owner, F&& callback, std::any param) {
  TweenDescr call = MakeDelayedCall(owner).setOnComplete(std::forward<F>(callback));
  if (param.has_value()) call.setOnCompleteParam(std::move(param));
  return call;
}
}  // namespace korrin
