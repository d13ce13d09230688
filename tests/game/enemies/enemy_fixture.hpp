/*
 * Builds a small enemy level by hand and records what happens in it, for the enemy and health
 * tests. Build has to run first, because it makes the materials that AddBlock uses and the manager
 * that a starting Enemy registers with. Tests then place blocks by column and row, step a frame so
 * that the components start, and send events with Dispatch. EventLog hears those events and
 * appends them to the scene's vector, which Count and Of read back.
 */
#pragma once
// A small playfield of my own: blocks on a grid (pitch 1, the player's row at z = 0, row r at
// z = r + 1), each with a frozen body, a box collider, its number on a world-space label, a blink,
// a vibrator and a look-ahead probe one row ahead above the block tops; a "Player" row collider,
// obstacles, the player, the enemy manager and the hit effects. Every game event is recorded with
// its time and payload.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <string>
#include <vector>

#include "effects/ModelFlicker.hpp"
#include "effects/Vibrator.hpp"
#include "effects_fixture.hpp"
#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/probes/RayCast.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/mesh.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"

namespace enemies_test {

inline constexpr int kPlayerRowLayer = 10;
// Blocks sit on layer 3 above one point and on layer 0 at their last, and obstacles use layer 3,
// so a probe needs both bits to see what stands ahead and the third to see the player's row.
inline constexpr korrin::LayerMask kLookAhead =
    korrin::LayerBit(0) | korrin::LayerBit(3) | korrin::LayerBit(kPlayerRowLayer);

struct EventEntry {
  double time;
  GameEvent event;
  bool hasPayload;
  float payload;  // 0 without one
  // Times are compared exactly, so two logs are equal only if their events fell at identical
  // times.
  bool operator==(const EventEntry&) const = default;
};

// Records every game event into `out`, owned by its own object.
class EventLog : public korrin::Component {
 public:
  EventLog() : Component(Ticks::No) {}
  // Not owned. OnCreate copies this pointer into its listeners, so it must be set before then, and
  // the vector must stay at its address while events can still arrive.
  std::vector<EventEntry>* out = nullptr;
  void OnCreate() override {
    // Covers ids from 0 through PlayerHurt; an event numbered above PlayerHurt would not be
    // recorded.
    for (int id = 0; id <= static_cast<int>(GameEvent::PlayerHurt); ++id) {
      TweenExt::Add(*this, static_cast<GameEvent>(id), [o = out, id](const EventRecord& e) {
        // The pointer form of any_cast gives null on a type mismatch instead of throwing, so an
        // int or double payload is logged as none, with 0.
        const float* f = std::any_cast<float>(&e.data);
        o->push_back({korrin::Time::timeAsDouble(), static_cast<GameEvent>(id), f != nullptr, f ? *f : 0.0f});
      });
    }
  }
};

struct EnemyScene : EffectsScene {
  korrin::Material* blockMat = nullptr;
  korrin::Material* greyMat = nullptr;
  EnemyManager* manager = nullptr;
  SceneObject* confetti = nullptr;
  SceneObject* player = nullptr;
  SceneObject* playerRow = nullptr;
  std::vector<EventEntry> events;

  // Cell(2, 3) is {2, 0.425, 4}. The height is half of the 0.85 box, which puts its underside at y
  // = 0.
  static Vec3 Cell(int column, int row) { return {static_cast<float>(column), 0.425f, static_cast<float>(row + 1)}; }

  void Build(korrin::Engine& engine, bool withManager = true, bool withPlayer = true) {
    EffectsScene::Build(engine);
    blockMat = engine.CreateAsset<korrin::Material>(nullptr, "block");
    blockMat->SetColor(korrin::Color{0.9f, 0.3f, 0.2f, 1});
    greyMat = engine.CreateAsset<korrin::Material>(nullptr, "grey");
    greyMat->SetColor(korrin::Color{0.5f, 0.5f, 0.5f, 1});
    SceneObject* logObj = SceneObject::Create("event log");
    logObj->AddComponentWith<EventLog>([&](EventLog& l) { l.out = &events; });
    if (withManager) {
      confetti = SceneObject::Create("confetti");
      confetti->SetActive(false);
      manager = SceneObject::Create("enemies")->AddComponentWith<EnemyManager>([&](EnemyManager& m) {
        m.confettiNode = confetti;
      });
    }
    // Made even when withPlayer is false, so front-row blocks still choose to attack and the case
    // of a missing KorrinPlayer can be tested. The box covers z from -0.45 to 0.45, and so the
    // point one row ahead of a row 0 block.
    playerRow = SceneObject::Create("player row");
    playerRow->SetTag("Player");
    playerRow->SetLayer(kPlayerRowLayer);
    playerRow->AddComponent<korrin::BoxCollider>(Vec3{40, 0.2f, 0.9f})->SetCenter({0, 0.1f, 0});
    if (withPlayer) {
      player = SceneObject::Create("player");
      auto* vib = player->AddComponent<Vibrator>();
      player->AddComponentWith<KorrinPlayer>([&](KorrinPlayer& p) { p.vibrator = vib; });
    }
  }

  SceneObject* AddObstacle(int column, int row) {
    SceneObject* o = SceneObject::Create("obstacle");
    o->SetTag("Obstacle");
    o->SetLayer(3);
    o->transform().SetPosition(Cell(column, row));
    o->AddComponent<korrin::BoxCollider>(Vec3{0.85f, 0.85f, 0.85f});
    return o;
  }

  // The Enemy component is added last, since its callback hands over parts that must exist by
  // then. The label stays empty until the Enemy has started, so step a frame before reading it.
  Enemy* AddBlock(int column, int row, float health, float firePower = 1) {
    SceneObject* b = SceneObject::Create("block " + std::to_string(column) + "," + std::to_string(row));
    b->SetTag("Enemy");
    b->transform().SetPosition(Cell(column, row));
    auto* body = b->AddComponent<korrin::RigidBody>();
    body->SetConstraints(korrin::BodyConstraints::FreezeAll);
    b->AddComponent<korrin::BoxCollider>(Vec3{0.85f, 0.85f, 0.85f});
    SceneObject* visual = SceneObject::CreateChild(b->transform(), "visual");
    visual->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, blockMat);
    // Created before the number, because a test reads the edge as the visual's child 0 to check
    // that a dead block's children turn grey too.
    SceneObject* edge = SceneObject::CreateChild(visual->transform(), "edge");
    edge->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, blockMat);
    korrin::Canvas* face = korrin::Canvas::CreateWorldSpace("number", &visual->transform(), {100, 100}, 0.008f);
    face->transform().SetLocalPosition({0, 0.43f, 0});
    face->transform().SetLocalEulerAngles({90, 0, 0});
    auto* label = korrin::CreateUiObject("text", &face->transform())->AddComponent<korrin::RichLabel>();
    auto* vib = visual->AddComponentWith<Vibrator>([](Vibrator& v) { v._x = true; });
    auto* flicker = b->AddComponentWith<ModelFlicker>([&](ModelFlicker& f) { f.go = visual; });
    SceneObject* probe = SceneObject::CreateChild(b->transform(), "look ahead");
    // Relative to the block, so it travels with it. A block in row 3 stands at z = 4 and probes at
    // z = 3, at height 0.425 + 1 = 1.425, clear of the block tops at 0.85.
    probe->transform().SetLocalPosition({0, 1.0f, -1.0f});
    auto* ray = probe->AddComponentWith<RayCast>([](RayCast& r) {
      r.layerMask = kLookAhead;
      r.maxDistance = 3;
      r.castCount = 1;
    });
    return b->AddComponentWith<Enemy>([&](Enemy& e) {
      e.visualRoot = &visual->transform();
      e.health = health;
      e.firePower = firePower;
      e.vibrator = vib;
      e.rayCast = ray;
      e.hitFlicker = flicker;
      e.healthLabel = label;
      e.greyMat = greyMat;
    });
  }

  int Count(GameEvent e) const {
    int n = 0;
    for (const auto& x : events) n += x.event == e;
    return n;
  }
  std::vector<EventEntry> Of(GameEvent e) const {
    std::vector<EventEntry> out;
    for (const auto& x : events)
      if (x.event == e) out.push_back(x);
    return out;
  }
  void Dispatch(GameEvent e) { korrin::Tweens::dispatchEvent(static_cast<int>(e)); }
};

}  // namespace enemies_test
