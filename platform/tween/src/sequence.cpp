// Chained sequences: the placing rules over the system's node pool.
#include "korrin/tween/sequence.hpp"

#include "tween_system.hpp"

namespace korrin {

using detail::SequenceNode;
using detail::TweenSystem;

// Gives the free functions below access to a handle's index and counter, the pair by which a node
// is looked up.
struct TweenSequenceAccess {
  static TweenSequence Make(uint32_t index, uint32_t counter) { return {index, counter}; }
  static uint32_t Index(const TweenSequence& s) { return s.index_; }
  static uint32_t Counter(const TweenSequence& s) { return s.counter_; }
};

namespace {
// The chain a handle names: the system, the named node and the chain's head.
struct Chain {
  TweenSystem* system = nullptr;
  int32_t node = -1;
  int32_t head = -1;
  explicit operator bool() const { return system != nullptr; }
  SequenceNode& Head() const { return system->NodeAt(head); }
  // Looks up the head's current node on every call, so after AddOn it gives the new open node.
  SequenceNode& Open() const { return system->NodeAt(Head().current); }
  TweenSequence HeadHandle() const { return TweenSequenceAccess::Make(static_cast<uint32_t>(head), Head().counter); }
};

// Leads from a handle on any node to the head of its chain, so a chain can be extended through any
// of its handles. Without a system or a matching node the result is an empty chain, which the
// methods below test before touching a node.
Chain Resolve(const TweenSequence& s) {
  TweenSystem* sys = TweenSystem::Find();
  if (!sys) return {};
  const uint32_t index = TweenSequenceAccess::Index(s);
  SequenceNode* n = sys->Node(index, TweenSequenceAccess::Counter(s));
  if (!n) return {};
  return {sys, static_cast<int32_t>(index), n->head};
}

TweenSequence Handle(TweenSystem* sys, int32_t index) {
  // Covers the missing predecessor of a head as well as a failed allocation.
  if (index < 0) return {};
  return TweenSequenceAccess::Make(static_cast<uint32_t>(index), sys->NodeAt(index).counter);
}

// The nearest node before `from` (exclusive) holding a tween; empty nodes (left by setScale's
// advance) are passed over so they never hide the running end.
int32_t PreviousPlaced(TweenSystem* sys, int32_t from) {
  for (int32_t i = sys->NodeAt(from).previous; i >= 0; i = sys->NodeAt(i).previous)
    if (sys->NodeAt(i).tween.id() >= 0) return i;
  return -1;
}

// The open node's running end: its own total delay plus the duration of the previous appended tween.
float PreviousDelays(const Chain& c) {
  const int32_t open = c.Head().current;
  float d = c.system->NodeAt(open).totalDelay;
  const int32_t prev = PreviousPlaced(c.system, open);
  // A joined or inserted node adds nothing here, because its own totalDelay, inherited by the open
  // node, already holds the running end.
  if (prev >= 0 && !c.system->NodeAt(prev).isJoin) d += c.system->DurationOf(c.system->NodeAt(prev));
  return d;
}

// Reserve the open node, allocate its successor and make that the open node.
void AddOn(const Chain& c) {
  const int32_t open = c.Head().current;
  c.system->NodeAt(open).toggle = true;
  const int32_t next = c.system->AllocateNode();
  c.system->NodeAt(open).toggle = false;
  if (next < 0) return;  // logged: the chain stops growing
  SequenceNode& o = c.system->NodeAt(open);
  SequenceNode& n = c.system->NodeAt(next);
  n.previous = open;
  n.head = c.head;
  // The successor starts from the same total delay, so PreviousDelays needs only the open node and
  // the nearest placed one instead of summing the whole chain.
  n.totalDelay = o.totalDelay;
  n.debugIter = o.debugIter + 1;
  c.Head().current = next;
}

void Place(const Chain& c, SequenceNode& node, TweenDescr tween) {
  node.tween = tween;
  node.tweenDuration = tween.duration();
  const int64_t slot = c.system->SlotOf(tween.id());
  // Links the tween's pool slot back to its node. The index comes from a pointer difference, so
  // node must be an element of the storage that starts at NodeAt(0), not a copy.
  if (slot >= 0) c.system->pool().Cold(static_cast<uint32_t>(slot)).sequenceNode = static_cast<int32_t>(&node - &c.system->NodeAt(0));
}
}  // namespace

int32_t TweenSequence::id() const {
  Chain c = Resolve(*this);
  return c ? c.system->NodeId(c.node) : Tweens::kNoId;
}
bool TweenSequence::alive() const { return static_cast<bool>(Resolve(*this)); }

// Adds a gap without using up a node: the time is kept on the open node and counts towards the
// next append. After a 2 second tween at 0, append(0.5) makes the next appended tween start at
// 2.5. This returns a handle to the open node, while the overload taking a tween returns the head.
TweenSequence TweenSequence::append(float delay) const {
  Chain c = Resolve(*this);
  if (!c) return *this;
  c.Open().totalDelay += delay;
  return Handle(c.system, c.Head().current);
}

TweenSequence TweenSequence::append(TweenDescr tween) const {
  Chain c = Resolve(*this);
  if (!c || !tween.alive()) return *this;  // a missing tween stops the call
  SequenceNode& open = c.Open();
  Place(c, open, tween);
  // From here on totalDelay is this tween's start time; the successor made by AddOn inherits it.
  open.totalDelay = PreviousDelays(c);
  tween.setDelay(open.totalDelay);
  AddOn(c);
  return c.HeadHandle();
}

// Starts the tween together with the last appended one, passing over joined and inserted nodes to
// find it.
TweenSequence TweenSequence::join(TweenDescr tween) const {
  Chain c = Resolve(*this);
  if (!c || !tween.alive()) return *this;
  const int32_t openIndex = c.Head().current;
  SequenceNode& open = c.Open();
  Place(c, open, tween);
  open.isJoin = true;
  // The last appended tween: the nearest earlier placed node that was not joined.
  int32_t appended = PreviousPlaced(c.system, openIndex);
  while (appended >= 0 && c.system->NodeAt(appended).isJoin) appended = PreviousPlaced(c.system, appended);
  if (appended >= 0) {
    SequenceNode& a = c.system->NodeAt(appended);
    // The node records the end of the appended tween, not of the joined one. If a 2 second tween
    // starts at 2 and a 5 second tween joins it, the join also starts at 2 and the next append
    // starts at 4. A gap left on the open node by append(delay) is overwritten.
    open.totalDelay = a.totalDelay + c.system->DurationOf(a);
    tween.setDelay(a.totalDelay);
  } else {
    // With nothing appended yet, the tween starts at the beginning of the sequence.
    open.totalDelay = 0;
    tween.setDelay(0);
  }
  AddOn(c);
  return c.HeadHandle();
}

// Unlike append(delay), this places a real tween of the given length, so a later join lines up
// with the section. The handle is checked first so that a dead one starts no delayed call.
TweenSequence TweenSequence::appendSection(float delay) const {
  if (!Resolve(*this)) return *this;
  // One shared do-nothing callback: a captureless lambda costs no storage.
  TweenDescr section = MakeDelayedCall(nullptr).setDuration(delay).setOnComplete([] {});
  return append(section);
}

TweenSequence TweenSequence::insert(TweenDescr tween) const {
  Chain c = Resolve(*this);
  if (!c || !tween.alive()) return *this;
  SequenceNode& open = c.Open();
  Place(c, open, tween);
  // After a 2 second tween at 0, an inserted 10 second tween starts at 2, and so does the next
  // append.
  const float start = PreviousDelays(c);
  tween.setDelay(start);
  // Not appended: later appends and joins look past it, and the running end stays where it was.
  open.isJoin = true;
  open.totalDelay = start;
  AddOn(c);
  return c.HeadHandle();
}

TweenSequence TweenSequence::setScale(float timeScale) const {
  Chain c = Resolve(*this);
  if (!c) return *this;
  c.Head().timeScale = timeScale;
  int32_t i = c.Head().current;
  for (int walked = 0; i >= 0 && walked < 500; ++walked) {
    SequenceNode& n = c.system->NodeAt(i);
    n.totalDelay *= timeScale;
    if (n.tween.alive()) {
      const float d = n.tween.duration();
      if (d != 0) n.tween.setDuration(d * timeScale);
      n.tween.setDelay(n.tween.delay() * timeScale);
    }
    // Outside the alive test, so the recorded length also scales for a tween that has already
    // ended.
    n.tweenDuration *= timeScale;
    i = n.previous;
  }
  // Opens a fresh node and leaves the scaled one empty, which is why PreviousPlaced skips nodes
  // without a tween.
  AddOn(c);
  return c.HeadHandle();
}

// The call is started with zero length, which appendSection then replaces; without an owner it
// runs on the default object.
TweenDescr TweenSequence::MakeDelayedCall(SceneObject* owner) {
  return Tweens::StartDelayedCall(owner ? *owner : Tweens::defaultObject(), 0.0f);
}

TweenSequence TweenSequence::head() const {
  Chain c = Resolve(*this);
  return c ? c.HeadHandle() : TweenSequence();
}
TweenSequence TweenSequence::previous() const {
  Chain c = Resolve(*this);
  return c ? Handle(c.system, c.system->NodeAt(c.node).previous) : TweenSequence();
}
TweenSequence TweenSequence::current() const {
  Chain c = Resolve(*this);
  return c ? Handle(c.system, c.system->NodeAt(c.node).current) : TweenSequence();
}
TweenDescr TweenSequence::tween() const {
  Chain c = Resolve(*this);
  return c ? c.system->NodeAt(c.node).tween : TweenDescr();
}
float TweenSequence::totalDelay() const {
  Chain c = Resolve(*this);
  return c ? c.system->NodeAt(c.node).totalDelay : 0.0f;
}
// setScale writes the scale to the head, so read it through the head's handle. A dead handle gives
// 1, the neutral factor.
float TweenSequence::timeScale() const {
  Chain c = Resolve(*this);
  return c ? c.system->NodeAt(c.node).timeScale : 1.0f;
}
int32_t TweenSequence::debugIter() const {
  Chain c = Resolve(*this);
  return c ? c.system->NodeAt(c.node).debugIter : 0;
}
uint32_t TweenSequence::counter() const {
  Chain c = Resolve(*this);
  return c ? c.system->NodeAt(c.node).counter : 0;
}
bool TweenSequence::isJoin() const {
  Chain c = Resolve(*this);
  return c && c.system->NodeAt(c.node).isJoin;
}
bool TweenSequence::toggle() const {
  Chain c = Resolve(*this);
  return c && c.system->NodeAt(c.node).toggle;
}
// Node indices are shifted by the configured capacity: with a capacity of 400, node 3 gives 403. A
// dead handle gives 0.
uint32_t TweenSequence::slotId() const {
  Chain c = Resolve(*this);
  return c ? static_cast<uint32_t>(c.node) + static_cast<uint32_t>(c.system->settings().capacity) : 0;
}

TweenSequence Tweens::sequence() {
  TweenSystem& s = TweenSystem::Get();
  return Handle(&s, s.AllocateNode());
}

// The caller keeps id between calls: the sequence it names is cancelled first, then it receives
// the id of the new one.
TweenSequence Tweens::SequenceReplacing(int32_t& id) {
  cancel(id);
  TweenSequence s = sequence();
  id = s.id();
  return s;
}

}  // namespace korrin
