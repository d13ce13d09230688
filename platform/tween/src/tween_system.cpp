/*
 * Runs the tweens, sequence nodes and event listeners of one engine. Descriptor calls reach the
 * system through a cached look-up, and once a frame the pool is stepped with one delta per clock.
 * An id holds a slot in its low 16 bits and a counter above; slots from the tween capacity up name
 * sequence nodes, so sizes are clamped first and change only while nothing runs. Nodes form chains
 * that are taken back whole, on demand. Events go straight to fixed rows of listeners, whose
 * places are freed once their owner is gone.
 */
#include "tween_system.hpp"

#include <algorithm>
#include <string>

#include "korrin/core/log.hpp"

namespace korrin::detail {

namespace {
// Find() is called by every descriptor operation; remembering the last answer saves the engine's
// system look-up. The epoch moves whenever a system is made or destroyed, so a new engine at the
// address of an old one never gets the old system.
uint64_t gEpoch = 1;
Engine* gCachedEngine = nullptr;
TweenSystem* gCachedSystem = nullptr;
uint64_t gCachedEpoch = 0;

// Brings the sizes into the ranges that ids can hold, logging each change instead of failing. The
// order matters: capacity is settled within 1..65535 first, so the last step can work out what
// room is left above it for sequence nodes.
TweenSettings Checked(TweenSettings s) {
  if (s.capacity < 1) {
    log::Error("TweenSettings.capacity %d is below 1; using 1", s.capacity);
    s.capacity = 1;
  }
  if (s.sequenceCapacity < 1) {
    log::Error("TweenSettings.sequenceCapacity %d is below 1; using 1", s.sequenceCapacity);
    s.sequenceCapacity = 1;
  }
  if (s.capacity > 65535) {
    log::Error("TweenSettings.capacity %d exceeds the 16-bit slot field of tween ids; using 65535", s.capacity);
    s.capacity = 65535;
  }
  if (s.pathCapacity < 1) {
    log::Error("TweenSettings.pathCapacity %d is below 1; using 1", s.pathCapacity);
    s.pathCapacity = 1;
  }
  // Tween slots and sequence nodes share the low 16 bits of an id, with nodes starting at
  // `capacity`. With capacity 65000 and 1000 nodes wanted, 536 fit. As capacity is at most 65535
  // by now, at least one node remains.
  if (s.capacity + s.sequenceCapacity > 65536) {
    const int fit = 65536 - s.capacity;
    log::Error("TweenSettings.sequenceCapacity %d does not fit above capacity %d in 16-bit ids; using %d",
               s.sequenceCapacity, s.capacity, fit);
    s.sequenceCapacity = fit;
  }
  return s;
}
}  // namespace

TweenSystem::TweenSystem(const TweenSettings& settings)
    : settings_(Checked(settings)),
      pool_(std::make_unique<TweenPool>(static_cast<uint32_t>(settings_.capacity),
                                        static_cast<uint32_t>(settings_.pathCapacity))),
      nodes_(static_cast<size_t>(settings_.sequenceCapacity)) {
  ++gEpoch;
}

TweenSystem::~TweenSystem() {
  ++gEpoch;
  gCachedEngine = nullptr;
  gCachedSystem = nullptr;
}

TweenSystem* TweenSystem::Find() {
  Engine* e = Engine::TryCurrent();
  if (!e) return nullptr;
  if (e == gCachedEngine && gCachedEpoch == gEpoch) return gCachedSystem;
  TweenSystem* s = e->GetSystem<TweenSystem>();
  if (s) {
    gCachedEngine = e;
    gCachedSystem = s;
    gCachedEpoch = gEpoch;
  }
  return s;
}

TweenSystem& TweenSystem::Get() {
  if (TweenSystem* s = Find()) return *s;
  Engine& e = Engine::Current();
  TweenSystem& s = e.AddSystem<TweenSystem>(kOrder, TweenSettings{});
  gCachedEngine = &e;
  gCachedSystem = &s;
  // Read after AddSystem(), since the constructor has moved the epoch; an earlier reading would
  // make the next Find() miss.
  gCachedEpoch = gEpoch;
  return s;
}

// Compares the checked sizes, so a request that clamps to the current ones succeeds even while
// tweens run. Returns false, with the old sizes kept, when a real change comes while something is
// live.
bool TweenSystem::Reconfigure(const TweenSettings& wanted) {
  TweenSettings s = Checked(wanted);
  if (s.capacity == settings_.capacity && s.sequenceCapacity == settings_.sequenceCapacity &&
      s.pathCapacity == settings_.pathCapacity)
    return true;
  // A new capacity moves the border between tween and sequence ids: low bits of 500 are a tween
  // slot at capacity 600 but node 100 at capacity 400. Live ids would change their meaning, and
  // both pools are rebuilt empty below.
  if (!pool_->empty() || AnySequenceLive()) {
    log::Warning("Tweens::init: tweens or sequences are running; capacity stays %d tweens, %d sequence nodes and %d paths",
                 settings_.capacity, settings_.sequenceCapacity, settings_.pathCapacity);
    return false;
  }
  settings_ = s;
  pool_ = std::make_unique<TweenPool>(static_cast<uint32_t>(s.capacity), static_cast<uint32_t>(s.pathCapacity));
  // DefaultObject() hands its id to the pool only when it creates the object, so a new pool has to
  // be told here.
  pool_->defaultOwner = defaultObject_;
  nodes_.assign(static_cast<size_t>(s.sequenceCapacity), SequenceNode{});
  nodeCursor_ = 0;
  return true;
}

int64_t TweenSystem::frame() const {
  Engine* e = Engine::TryCurrent();
  return e ? e->clock().frameCount : 0;
}

void TweenSystem::Update(Engine& engine) {
  const Clock& c = engine.clock();
  // One step per clock, in order: game time, unscaled time, whole frames (none while paused),
  // manual time. The manual step is not cleared here, so it is applied again each update until it
  // is changed.
  const double deltas[4] = {c.deltaTime, c.unscaledDeltaTime, engine.paused() ? 0.0 : 1.0,
                            static_cast<double>(manualDelta)};
  pool_->Update(deltas, c.frameCount);
  lastUpdateFrame = c.frameCount;
}

void TweenSystem::ObjectDestroyed(SceneObject& object) {
  const ObjectId id = object.id();
  pool_->KillOwner(id);
  if (listenerTotal_ == 0) return;
  // Also during a dispatch: a running listener is not in its place (see Deliver).
  for (auto& places : listeners_)
    for (Listener& l : places)
      if (l.used && l.owner == id) FreeListener(l);
}

int64_t TweenSystem::Start(TweenKind kind, SceneObject& owner, ObjectId target, float duration) {
  ++globalCounter;
  const int64_t slot = pool_->Allocate(kind, owner.id(), duration, frame());
  if (slot >= 0) pool_->Cold(static_cast<uint32_t>(slot)).target = target;
  return slot;
}

// Takes tween and sequence ids alike; stale ones do nothing. With capacity 400, node 3 and counter
// 32770, the id has 403 in its low bits and 2 above, as NodeId() keeps 15 counter bits so that the
// id stays non-negative. Here 403 - 400 gives node 3 back, and 32770 & 0x7FFF matches the 2.
void TweenSystem::Cancel(int32_t id) {
  if (id < 0) return;
  if (IsSequenceId(id)) {
    const uint32_t index = (static_cast<uint32_t>(id) & 0xFFFFu) - static_cast<uint32_t>(settings_.capacity);
    if (index >= nodes_.size()) return;
    const SequenceNode& n = nodes_[index];
    if (!n.inUse || (n.counter & 0x7FFFu) != (static_cast<uint32_t>(id) >> 16)) return;
    CancelChain(n.head);
    return;
  }
  const int64_t slot = SlotOf(id);
  if (slot >= 0) pool_->Kill(static_cast<uint32_t>(slot));
}

SceneObject& TweenSystem::DefaultObject() {
  if (auto* o = static_cast<SceneObject*>(Resolve(defaultObject_))) return *o;
  // A template belongs to no scene: never updated, never unloaded.
  SceneObject* o = Engine::Current().CreateTemplate("~Tweens");
  defaultObject_ = o->id();
  pool_->defaultOwner = defaultObject_;
  return *o;
}

// --- sequences ---

SequenceNode* TweenSystem::Node(uint32_t index, uint32_t counter) {
  if (index >= nodes_.size()) return nullptr;
  SequenceNode& n = nodes_[index];
  return n.inUse && n.counter == counter ? &n : nullptr;
}

float TweenSystem::DurationOf(SequenceNode& node) {
  const int64_t slot = SlotOf(node.tween.id());
  if (slot >= 0) node.tweenDuration = pool_->Duration(static_cast<uint32_t>(slot));
  return node.tweenDuration;
}

// The head's `current` is the chain's last node, and `previous` leads back from there to -1. The
// guard ends the walk after as many steps as there are nodes, whatever the links hold. The nodes
// stay in use here; AllocateNode() takes them back.
void TweenSystem::CancelChain(int32_t head) {
  size_t guard = nodes_.size();
  for (int32_t i = nodes_[static_cast<size_t>(head)].current; i >= 0 && guard-- > 0; i = nodes_[static_cast<size_t>(i)].previous)
    Cancel(nodes_[static_cast<size_t>(i)].tween.id());
}

bool TweenSystem::ChainFinished(int32_t head) const {
  const SequenceNode& h = nodes_[static_cast<size_t>(head)];
  bool placed = false;
  size_t guard = nodes_.size();
  for (int32_t i = h.current; i >= 0 && guard-- > 0; i = nodes_[static_cast<size_t>(i)].previous) {
    const SequenceNode& n = nodes_[static_cast<size_t>(i)];
    if (n.toggle) return false;
    if (n.tween.id() >= 0) {
      placed = true;
      if (SlotOf(n.tween.id()) >= 0) return false;
    }
  }
  // An empty chain lives through the frame it was made in, so its builder can fill it.
  return placed || h.createdFrame != frame();
}

bool TweenSystem::AnySequenceLive() const {
  for (const SequenceNode& n : nodes_)
    if (n.inUse && !ChainFinished(n.head)) return true;
  return false;
}

// Searches round from just past the last node handed out, so reuse is spread over the pool. The
// new node starts as a chain of one: its own head and its own last node.
int32_t TweenSystem::AllocateNode() {
  const uint32_t count = static_cast<uint32_t>(nodes_.size());
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t i = (nodeCursor_ + k) % count;
    SequenceNode& n = nodes_[i];
    if (n.inUse) {
      // Nodes come back a chain at a time, once nothing in the chain runs any more.
      if (n.toggle || !ChainFinished(n.head)) continue;
      size_t guard = nodes_.size();
      for (int32_t j = nodes_[static_cast<size_t>(n.head)].current; j >= 0 && guard-- > 0;) {
        SequenceNode& m = nodes_[static_cast<size_t>(j)];
        j = m.previous;
        m.inUse = false;
      }
    }
    nodeCursor_ = (i + 1) % count;
    ++globalCounter;
    n = SequenceNode{};
    n.inUse = true;
    n.current = static_cast<int32_t>(i);
    n.head = static_cast<int32_t>(i);
    n.counter = static_cast<uint32_t>(globalCounter);
    n.createdFrame = frame();
    return static_cast<int32_t>(i);
  }
  if (!warnedNodesFull_) {
    warnedNodesFull_ = true;
    log::Error("Tweens: all %u sequence nodes are in use; the sequence cannot grow (raise TweenSettings::sequenceCapacity)",
               count);
  }
  return -1;
}

// --- events ---

void TweenSystem::FreeListener(Listener& l) {
  TweenListener gone = std::move(l.fn);  // destroyed after the bookkeeping; empty while it runs
  l.used = false;
  l.owner = {};
  l.running = nullptr;
  --listenerTotal_;
}

bool TweenSystem::AddListener(SceneObject& owner, int eventId, TweenListener listener) {
  if (eventId < 0 || eventId >= Tweens::kEventCount) {
    log::Error("Tweens::addListener: event id %d is outside 0..%d; the listener of '%s' is refused", eventId,
               Tweens::kEventCount - 1, owner.name().c_str());
    return false;
  }
  Listener* place = nullptr;
  for (Listener& l : listeners_[eventId]) {
    if (l.used && !Resolve(l.owner)) FreeListener(l);
    if (!l.used && !place) place = &l;
  }
  if (!place) {
    log::Error("Tweens::addListener: event %d already has %d live listeners; the listener of '%s' is refused", eventId,
               Tweens::kListenersPerEvent, owner.name().c_str());
    return false;
  }
  place->owner = owner.id();
  place->fn = std::move(listener);
  place->serial = ++listenerSerial_;
  place->used = true;
  ++listenerTotal_;
  return true;
}

// The callable is moved onto this stack frame for the call, and back if its place still holds the
// same registration afterwards. Its owner may die and its place be reused meanwhile without
// touching the running code. A dispatch of the same id inside the call reaches it through
// `running`.
void TweenSystem::Deliver(Listener& l, const TweenEvent& event, Object* owner) {
  TweenListener local;
  TweenListener* fn = l.running;
  const uint64_t serial = l.serial;
  if (!fn) {
    local = std::move(l.fn);
    l.running = fn = &local;
  }
  try {
    (*fn)(event);
  } catch (const std::exception& e) {
    LogHookFailure(owner, "EventListener", e.what());
  } catch (...) {
    LogHookFailure(owner, "EventListener", "unknown exception");
  }
  // Only the call that moved the callable out may put it back; in a nested dispatch `fn` points at
  // the outer call's copy. The serial catches reuse: if registration 5 was freed and the place now
  // holds 8, the old callable must not overwrite the new one.
  if (fn == &local && l.used && l.serial == serial) {
    l.fn = std::move(local);
    l.running = nullptr;
  }
  // Otherwise the place was freed while the listener ran: `local` goes with this frame.
}

void TweenSystem::Dispatch(int eventId, std::any data) {
  if (eventId < 0 || eventId >= Tweens::kEventCount) {
    log::Warning("Tweens::dispatchEvent: event id %d is outside 0..%d; nothing delivered", eventId,
                 Tweens::kEventCount - 1);
    return;
  }
  const TweenEvent event{eventId, data};
  // Listeners registered by this dispatch's listeners wait for the next one, wherever their place is.
  const uint64_t newest = listenerSerial_;
  for (Listener& l : listeners_[eventId]) {
    if (!l.used || l.serial > newest) continue;
    // Resolved just before delivery, as an earlier listener of this dispatch may have destroyed
    // this owner.
    Object* owner = Resolve(l.owner);
    if (!owner) {
      FreeListener(l);
      continue;
    }
    Deliver(l, event, owner);
  }
}

int TweenSystem::ListenerCount(int eventId) const {
  if (eventId < 0 || eventId >= Tweens::kEventCount) return 0;
  int n = 0;
  for (const Listener& l : listeners_[eventId]) n += l.used && Resolve(l.owner) != nullptr;
  return n;
}

}  // namespace korrin::detail
