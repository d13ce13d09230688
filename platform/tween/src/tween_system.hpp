#pragma once
// The engine system behind Tweens: one per engine, created on first use, updated at order 100 of the
// frame's Update phase. It owns the tween pool, the sequence node pool and the event dispatcher, and
// turns slots into ids.
#include <memory>
#include <vector>

#include "korrin/tween/sequence.hpp"
#include "korrin/tween/tweens.hpp"
#include "tween_pool.hpp"

namespace korrin::detail {

struct SequenceNode {
  int32_t previous = -1;  // node indices, -1 for none
  int32_t current = -1;
  int32_t head = -1;
  TweenDescr tween;
  float tweenDuration = 0;  // the placed tween's duration, kept for when it has finished
  float totalDelay = 0;
  float timeScale = 1;
  int32_t debugIter = 0;
  uint32_t counter = 0;
  bool isJoin = false;
  bool toggle = false;
  bool inUse = false;
  int64_t createdFrame = 0;
};

class TweenSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 100;

  explicit TweenSystem(const TweenSettings& settings);
  ~TweenSystem() override;

  // The current engine's system, created on first use.
  static TweenSystem& Get();
  // The current engine's system, or null: queries use it so they never create one.
  static TweenSystem* Find();

  void Update(Engine& engine) override;
  void ObjectDestroyed(SceneObject& object) override;

  bool Reconfigure(const TweenSettings& settings);
  const TweenSettings& settings() const { return settings_; }
  TweenPool& pool() { return *pool_; }

  // --- ids ---
  int32_t IdOf(uint32_t slot) const {
    return static_cast<int32_t>(slot | (static_cast<uint32_t>(pool_->Cold(slot).counter) << 16));
  }
  // The slot of the live tween `id` names, or -1 (negative, dead and sequence ids).
  int64_t SlotOf(int32_t id) const {
    if (id < 0) return -1;
    return pool_->Find(static_cast<uint32_t>(id) & 0xFFFFu, static_cast<uint32_t>(id) >> 16);
  }
  bool IsSequenceId(int32_t id) const {
    return id >= 0 && (static_cast<uint32_t>(id) & 0xFFFFu) >= static_cast<uint32_t>(settings_.capacity);
  }
  // A new tween tied to `owner`, driving `target` (may be empty); -1 when the pool is full.
  int64_t Start(TweenKind kind, SceneObject& owner, ObjectId target, float duration);
  void Cancel(int32_t id);
  SceneObject& DefaultObject();
  int64_t frame() const;

  float manualDelta = 0;
  int64_t lastUpdateFrame = -1;
  uint64_t globalCounter = 0;  // moves on with every tween and sequence node handed out

  // --- sequences ---
  int32_t AllocateNode();  // -1 when the pool is full (logged once)
  SequenceNode* Node(uint32_t index, uint32_t counter);
  SequenceNode& NodeAt(int32_t index) { return nodes_[static_cast<size_t>(index)]; }
  int32_t NodeId(int32_t index) const {
    const SequenceNode& n = nodes_[static_cast<size_t>(index)];
    return static_cast<int32_t>((static_cast<uint32_t>(index) + static_cast<uint32_t>(settings_.capacity)) |
                                ((n.counter & 0x7FFFu) << 16));
  }
  float DurationOf(SequenceNode& node);
  void CancelChain(int32_t head);
  bool ChainFinished(int32_t head) const;
  bool AnySequenceLive() const;

  // --- events ---
  bool AddListener(SceneObject& owner, int eventId, TweenListener listener);
  void Dispatch(int eventId, std::any data);
  int ListenerCount(int eventId) const;

 private:
  struct Listener {
    ObjectId owner;
    TweenListener fn;
    // While a dispatch runs the listener, the callable lives on that dispatch's stack and this points
    // at it: the place itself holds nothing running, so it can be freed and reused at any time.
    TweenListener* running = nullptr;
    uint64_t serial = 0;  // registration number: a dispatch delivers to listeners older than itself
    bool used = false;
  };
  void FreeListener(Listener& l);
  void Deliver(Listener& l, const TweenEvent& event, Object* owner);

  TweenSettings settings_;
  std::unique_ptr<TweenPool> pool_;
  std::vector<SequenceNode> nodes_;
  uint32_t nodeCursor_ = 0;
  bool warnedNodesFull_ = false;
  ObjectId defaultObject_;
  Listener listeners_[Tweens::kEventCount][Tweens::kListenersPerEvent];
  uint64_t listenerSerial_ = 0;
  int listenerTotal_ = 0;
};

}  // namespace korrin::detail
