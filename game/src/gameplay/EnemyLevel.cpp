/*
 * Builds a playfield and adds what turns its blocks into enemies: components on the blocks,
 * managers, particle effects, a canvas, damage figures and health bars. BuildEnemyLevel does this
 * by passing its own hooks to BuildPlayfield; each does its work and then calls the caller's hook,
 * which therefore sees the finished result. Managers and bars that the scene already has are kept,
 * and the rest is created. The returned EnemyLevel gathers the parts for the caller.
 */
#include "game/gameplay/EnemyLevel.hpp"

#include "effects/ModelFlicker.hpp"
#include "effects/Vibrator.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/gameplay/TankAgent.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "game/probes/RayCast.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/particles.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"

using korrin::Color;
using korrin::SceneObject;
using korrin::Vec3;

namespace {

// Looked up by name before it is created, so the enemies share one grey material instead of each
// adding an asset.
korrin::Material* GreyMaterial() {
  korrin::Engine& engine = korrin::Engine::Current();
  if (auto* m = engine.FindAsset<korrin::Material>("Enemy Grey")) return m;
  auto* m = engine.CreateAsset<korrin::Material>(nullptr, "Enemy Grey");
  m->SetColor(Color{0.42f, 0.43f, 0.46f, 1});
  return m;
}

// Makes a template for a one-shot puff: the steady rate is zero and a single burst at time 0 emits
// all the particles, which is why maxParticles equals count. Speeds spread from half to full, so a
// speed of 3 gives 1.5 to 3. Both ends of the colour range are the same, so the particles do not
// vary in colour.
korrin::ParticleEmitter* Effect(const char* name, Color color, int count, float speed) {
  SceneObject* t = korrin::Engine::Current().CreateTemplate(name);
  return t->AddComponentWith<korrin::ParticleEmitter>([&](korrin::ParticleEmitter& e) {
    e.playOnAwake = false;
    e.rateOverTime = 0;
    e.bursts.push_back({0.0f, count, 1, 0.0f});
    e.maxParticles = count;
    e.shape = korrin::EmitterShape::Sphere;
    e.radius = 0.3f;
    e.startSpeed = {speed * 0.5f, speed};
    e.startLifetime = {0.4f, 0.8f};
    e.startSize = {0.08f, 0.16f};
    e.gravityModifier = 1;
    e.startColor = color;
    e.startColorMax = color;
  });
}

// A block that already has an Enemy keeps it with its health and fire power; desc is then not
// applied. The tank check stands apart, so such a block can still gain a TankAgent.
void AddEnemy(SceneObject& block, const PlayfieldBlock& desc, bool isTank) {
  if (!block.GetComponent<Enemy>()) {
    korrin::Transform* visual = block.transform().Find("Visual");
    korrin::Transform* ahead = block.transform().Find("Look Ahead");
    // Checked before the first component is added, so a badly formed block throws without being
    // left half equipped.
    if (!visual || !ahead)
      throw korrin::MissingReference("EnemyLevel: block '" + block.name() + "' has no Visual or Look Ahead child");
    // Created before the Enemy, which stores the pointer and calls Blink on it at each hit that
    // does not kill.
    auto* flicker = block.AddComponentWith<ModelFlicker>([&](ModelFlicker& f) {
      f.go = &visual->sceneObject();
      f.duration = 0.06f;
    });
    block.AddComponentWith<Enemy>([&](Enemy& e) {
      e.visualRoot = visual;
      e.health = desc.health;
      e.firePower = desc.firePower;
      e.vibrator = visual->sceneObject().GetComponent<Vibrator>();
      e.rayCast = ahead->sceneObject().GetComponent<RayCast>();
      e.hitFlicker = flicker;
      e.healthLabel = visual->sceneObject().GetComponentInChildren<korrin::Label>(true);
      e.greyMat = GreyMaterial();
    });
  }
  if (isTank && !block.GetComponent<TankAgent>()) block.AddComponent<TankAgent>();
}

// The parts of a new bar that its health component needs. The pointers do not own anything; the
// objects belong to the canvas hierarchy.
struct Bar {
  SceneObject* object;
  korrin::ProceduralImage* fill;
  korrin::Label* label;
};

// Back, fill and label all take the full size of the bar, of which only x and y are read. The text
// is 80% of the height, so a bar 40 high gets a font size of 32.
Bar MakeBar(korrin::Canvas& canvas, const char* name, Vec3 size, Color color) {
  SceneObject* o = korrin::CreateUiObject(name, &canvas.transform());
  korrin::RectTransform::Of(*o)->SetSizeDelta({size.x, size.y});
  SceneObject* back = korrin::CreateUiObject("Back", &o->transform());
  korrin::RectTransform::Of(*back)->SetSizeDelta({size.x, size.y});
  back->AddComponent<korrin::ProceduralImage>()->SetColor(Color{0, 0, 0, 0.45f});
  SceneObject* fillObj = korrin::CreateUiObject("Fill", &o->transform());
  korrin::RectTransform::Of(*fillObj)->SetSizeDelta({size.x, size.y});
  auto* fill = fillObj->AddComponent<korrin::ProceduralImage>();
  fill->type = korrin::ImageType::Filled;
  fill->SetColor(color);
  SceneObject* labelObj = korrin::CreateUiObject("Label", &o->transform());
  korrin::RectTransform::Of(*labelObj)->SetSizeDelta({size.x, size.y});
  auto* label = labelObj->AddComponent<korrin::Label>();
  label->fontSize = size.y * 0.8f;
  label->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
  return {o, fill, label};
}

}  // namespace

EnemyLevel BuildEnemyLevel(const PlayfieldDesc& desc, const PlayfieldHooks& hooks) {
  EnemyLevel level;
  PlayfieldHooks own;
  // These hooks capture locals and parameters by reference, so they are valid only while
  // BuildPlayfield runs and must not be stored beyond it.
  own.onBlock = [&](SceneObject& block, const PlayfieldBlock& b, bool isTank) {
    AddEnemy(block, b, isTank);
    if (hooks.onBlock) hooks.onBlock(block, b, isTank);
  };
  own.onBuilt = [&](Playfield& field) {
    if (!EnemyManager::instance.get()) {
      SceneObject* confetti = SceneObject::Create("Confetti");
      // Above the middle column of row 3, raised by 3 units. The division drops the remainder: 7
      // columns give column 3.
      confetti->transform().SetPosition(field.CellPosition(field.columns / 2, 3) + Vec3{0, 3, 0});
      confetti->AddComponentWith<korrin::ParticleEmitter>([](korrin::ParticleEmitter& e) {
        e.rateOverTime = 0;
        e.bursts.push_back({0.0f, 120, 1, 0.0f});
        e.maxParticles = 120;
        e.shape = korrin::EmitterShape::Sphere;
        e.startSpeed = {3, 7};
        e.gravityModifier = 0.6f;
        e.startColor = Color{1.0f, 0.85f, 0.2f, 1};
        e.startColorMax = Color{0.3f, 0.8f, 1.0f, 1};
      });
      // Stays inactive until EnemyManager finds no enemies left at the end of a turn and activates
      // it.
      confetti->SetActive(false);
      level.confetti = confetti;
      level.manager = SceneObject::Create("Enemy Manager")->AddComponentWith<EnemyManager>([&](EnemyManager& m) {
        m.confettiNode = confetti;
      });
    } else {
      // With a manager already present no confetti is made, and level.confetti is not assigned;
      // that manager goes on using its own node.
      level.manager = EnemyManager::instance;
    }
    if (!VFXManager::instance.get()) {
      korrin::ParticleEmitter* hit = Effect("Enemy Hit", Color{1, 0.9f, 0.6f, 1}, 10, 3);
      korrin::ParticleEmitter* dead = Effect("Enemy Dead", Color{0.7f, 0.7f, 0.75f, 1}, 24, 5);
      level.vfx = SceneObject::Create("VFX Manager")->AddComponentWith<VFXManager>([&](VFXManager& v) {
        v.enemyHit = hit;
        v.enemyDead = dead;
      });
    } else {
      level.vfx = VFXManager::instance;
    }

    // Parent of the figures and bars created below, so it has to come first.
    korrin::Canvas* canvas = korrin::Canvas::Create("Level Canvas");
    level.canvas = canvas;
    if (!UIFigureManager::instance.get()) {
      // An inactive interface object stands as the template; each figure is an active copy.
      SceneObject* t = korrin::CreateUiObject("Figure Template", &canvas->transform());
      korrin::RectTransform::Of(*t)->SetSizeDelta({200, 80});
      t->SetActive(false);
      auto* label = t->AddComponent<korrin::Label>();
      label->fontSize = 56;
      label->bold = true;
      label->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
      label->SetColor(Color{1, 0.95f, 0.85f, 1});
      SceneObject* figures = korrin::CreateUiObject("Figures", &canvas->transform());
      level.figures = figures->AddComponentWith<UIFigureManager>([&](UIFigureManager& m) {
        m.labelTemplate = label;
        m.mainCam = field.camera;
      });
    } else {
      level.figures = UIFigureManager::instance;
    }
    // When a bar already exists, level.playerBar is not assigned and the existing bar keeps its
    // total health. The tank bar below follows the same pattern.
    if (!korrin::FindFirstOfType<PlayerHealthBar>()) {
      Bar b = MakeBar(*canvas, "Player Health", {220, 36, 0}, Color{0.35f, 0.9f, 0.55f, 1});
      level.playerBar = b.object->AddComponentWith<PlayerHealthBar>([&](PlayerHealthBar& h) {
        h.barFill = b.fill;
        h.mainLabel = b.label;
        h.totalHealth = desc.playerHealth;
      });
    }
    if (!korrin::FindFirstOfType<TankHealthBar>(true)) {
      Bar b = MakeBar(*canvas, "Tank Health", {260, 40, 0}, Color{0.95f, 0.4f, 0.35f, 1});
      level.tankBar = b.object->AddComponentWith<TankHealthBar>([&](TankHealthBar& h) {
        h.barFill = b.fill;
        h.mainLabel = b.label;
        h.posOffset = {0, 120, 0};
      });
    }
    // Runs while BuildPlayfield has not yet returned, so level.field is not set at this point; the
    // caller's hook gets the field as its argument.
    if (hooks.onBuilt) hooks.onBuilt(field);
  };
  level.field = BuildPlayfield(desc, own);
  return level;
}
