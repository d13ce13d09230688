/*
 * Builds a playable level from a description: floor and walls, blocks with health numbers, the
 * aiming player and its projectile, camera, HUD and sounds. A short-lived builder checks the
 * description first, then runs its steps in a fixed order, because later steps use what earlier
 * ones leave in its members: the block look, the grey material and the growing result. Components
 * are wired by handing each one references to objects made before it, and the caller's hooks run
 * after each block and once at the end. Grid cells become world positions through one function, so
 * walls, blocks, probes and camera share the same layout.
 */
#include "game/Playfield.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "effects/ModelFlicker.hpp"
#include "effects/ScreenShake.hpp"
#include "effects/Vibrator.hpp"
#include "game/audio/GameSounds.hpp"
#include "game/gameplay/BlockLook.hpp"
#include "game/gameplay/CameraManager.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/gameplay/TankAgent.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "game/probes/RayCast.hpp"
#include "game/probes/SphereCast.hpp"
#include "game/turn/AimLine.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "game/turn/PlayerBullet.hpp"
#include "game/turn/PlayerBulletCollider.hpp"
#include "input/Drag.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/camera_rig/impulse.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/constraints.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/light.hpp"
#include "korrin/render/line_renderer.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/mesh.hpp"
#include "korrin/render/particles.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/render/shader.hpp"
#include "korrin/render/texture.hpp"
#include "korrin/spline/spline.hpp"
#include "korrin/spline/spline_follower.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"

using korrin::Color;
using korrin::SceneObject;
using korrin::Vec3;

namespace {

// A slightly cool grey as bright as `c` times `level`.
Color Grey(Color c, float level) {
  // Red and green take the scaled brightness and blue gets 4% more, which gives the cool tint.
  // Alpha is always 1, whatever `c` had.
  const float l = c.Grayscale() * level;
  return {l, l, l * 1.04f, 1};
}

// Confetti pieces are small flat squares rather than soft dots.
const korrin::Texture& ConfettiTexture() {
  korrin::Engine& engine = korrin::Engine::Current();
  static constexpr const char* kName = "Confetti Piece";
  // The texture is looked up by name first, so the confetti and the death effect share one copy
  // and a later level finds it again while the engine still holds it.
  if (auto* t = engine.FindAsset<korrin::Texture>(kName)) return *t;
  auto* t = engine.CreateAsset<korrin::Texture>(8, 8, korrin::TextureFormat::RGBA8, kName);
  // Rows 0 and 7 are left unpainted, so the white piece is 8 texels wide and 6 high.
  for (int y = 1; y < 7; ++y)
    for (int x = 0; x < 8; ++x) t->SetPixel(x, y, Color::white());
  t->Apply();
  return *t;
}

// Holds the state of one build. The steps pass materials and objects to each other through the
// members, so a new step has to go after the ones that set what it reads.
class Builder {
 public:
  Builder(const PlayfieldDesc& d, const PlayfieldHooks& h) : desc(d), hooks(h) {
    // Pitch and column count go in before any step runs, because CellPosition reads them from the
    // field and the ground, blocks and player are all placed through it.
    field.pitch = d.cellPitch;
    field.columns = d.columns;
  }

  // The order matters. Check throws before any object exists, so a bad description leaves no
  // half-built scene. Palette sets `look`, which Block, Player and Hud dereference without a test.
  // Managers makes the grey material that Block copies into each Enemy, so blocks built earlier
  // would receive null.
  Playfield Build() {
    Check();
    Lights();
    Palette();
    Managers();
    Ground();
    for (const PlayfieldCell& o : desc.obstacles) Obstacle(o);
    for (const PlayfieldBlock& b : desc.blocks) field.blocks.push_back(Block(b, false));
    // The tank is built like a block and is in the result twice: as `tank` and as the last entry
    // of `blocks`. Code that walks `blocks` meets it too.
    if (desc.tank) {
      field.tank = Block(*desc.tank, true);
      field.blocks.push_back(field.tank);
    }
    Player();
    Camera();
    Hud();
    SceneObject::Create("Sounds")->AddComponent<GameSounds>();
    // Runs after the last step, so the hook finds the player, camera, HUD and sounds in place.
    if (hooks.onBuilt) hooks.onBuilt(field);
    return field;
  }

 private:
  // The blocks' edge length doubles as the height of the walls and of the player row's collider.
  float Height() const { return desc.blockSize; }
  float HalfWidth() const { return desc.columns * desc.cellPitch * 0.5f; }
  // Row r is centred at z = (r + 1) * pitch, so the last row's far edge is half a pitch beyond
  // rows * pitch. With 8 rows and pitch 1 that is 8.5.
  float FarZ() const { return (desc.rows + 0.5f) * desc.cellPitch; }
  // The player stands at z = 0 in a row of its own, one pitch before row 0; this is that row's
  // near edge. With 8 rows and pitch 1 the field runs from -0.5 to 8.5, a depth of 9.
  float NearZ() const { return -0.5f * desc.cellPitch; }

  // Throws std::invalid_argument at the first problem found. The later steps rely on these limits
  // and don't test them again.
  void Check() const {
    if (desc.columns < 1 || desc.rows < 1) throw std::invalid_argument("playfield: columns and rows must be at least 1");
    // Written as !(x > 0) rather than x <= 0 so that NaN is refused as well.
    if (!(desc.cellPitch > 0) || !(desc.blockSize > 0) || desc.blockSize > desc.cellPitch)
      throw std::invalid_argument("playfield: blockSize must be in (0, cellPitch]");
    // Maps each taken cell to the name of what stands there, shared by blocks, obstacles and the
    // tank, so clashes between different kinds are found too.
    std::map<std::pair<int, int>, std::string> used;
    auto take = [&](int c, int r, const std::string& what) {
      if (c < 0 || c >= desc.columns || r < 0 || r >= desc.rows)
        throw std::invalid_argument("playfield: " + what + " at column " + std::to_string(c) + ", row " +
                                    std::to_string(r) + " lies outside the " + std::to_string(desc.columns) + " x " +
                                    std::to_string(desc.rows) + " grid");
      // emplace leaves an existing entry alone and returns it, so `it->second` names the earlier
      // occupant. If block 2 and obstacle 0 both ask for column 3, row 1, the message says
      // obstacle 0 shares its cell with block 2.
      auto [it, fresh] = used.emplace(std::make_pair(c, r), what);
      if (!fresh)
        throw std::invalid_argument("playfield: " + what + " at column " + std::to_string(c) + ", row " +
                                    std::to_string(r) + " shares its cell with " + it->second);
    };
    for (size_t i = 0; i < desc.blocks.size(); ++i) {
      const PlayfieldBlock& b = desc.blocks[i];
      take(b.column, b.row, "block " + std::to_string(i));
      if (!(b.health > 0)) throw std::invalid_argument("playfield: block " + std::to_string(i) + " has health <= 0");
    }
    for (size_t i = 0; i < desc.obstacles.size(); ++i)
      take(desc.obstacles[i].column, desc.obstacles[i].row, "obstacle " + std::to_string(i));
    if (desc.tank) take(desc.tank->column, desc.tank->row, "the tank");
    // Only the upper end is tested: a negative column is valid and makes Player start in the
    // middle of the field.
    if (desc.playerColumn >= desc.columns) throw std::invalid_argument("playfield: playerColumn lies outside the grid");
    // A flight must reach the end of its path: no negative speed, a positive final one.
    auto positive = [](float v, const char* field, bool zeroAllowed) {
      // NaN fails both comparisons and is refused like a negative value.
      if (!(v > 0 || (zeroAllowed && v == 0)))
        throw std::invalid_argument(std::string("playfield: ") + field + " must be " + (zeroAllowed ? "at least 0" : "above 0") +
                                    ", not " + std::to_string(v));
    };
    positive(desc.initSpeedRange.x, "initSpeedRange.x", true);
    positive(desc.initSpeedRange.y, "initSpeedRange.y", true);
    positive(desc.initSpeedTime, "initSpeedTime", true);
    positive(desc.accerateSpeedRange.x, "accerateSpeedRange.x", true);
    positive(desc.accerateSpeedRange.y, "accerateSpeedRange.y", false);
    positive(desc.accerateSpeedTime, "accerateSpeedTime", true);
    positive(desc.playerHealth, "playerHealth", false);
    positive(desc.aimRange, "aimRange", false);
    positive(desc.aimDistance, "aimDistance", false);
    positive(desc.sweepRadius, "sweepRadius", false);
    positive(desc.ballRadius, "ballRadius", false);
    // An empty ramp would break the colour picks further on: Managers takes ramp.front() and a
    // remainder by ramp.size(), and Hud computes size() - 1, which wraps round at zero.
    if (desc.colours.blockRamp.empty()) throw std::invalid_argument("playfield: colours.blockRamp needs at least one colour");
  }

  // The scene's own: a level's materials and effect templates go when it unloads.
  korrin::Material* Lit(Color c) {
    // Each call makes a new material. Callers that want sharing keep the pointer, as the walls,
    // obstacles, tank and grey material do.
    korrin::Material* m = korrin::Engine::Current().CreateSceneAsset<korrin::Material>(&korrin::Shader::Lit());
    m->SetColor(c);
    return m;
  }
  const PlayfieldColours& Colours() const { return desc.colours; }
  // The edge behind the player, in a pale shade of the player's colour, so the full health bar in that
  // colour still stands out against it.
  Color ReturnColour() const { return Color::Lerp(Colours().player, Colours().floor, 0.6f); }
  // Text and lines drawn over `surface`: dark on light palettes, white on dark ones.
  Color InkOn(Color surface) const { return BlockLook::InkOn(surface, look->darkInk, look->lightInk); }

  // The root stays unscaled: the size goes to the collider and to the scale of a separate visual
  // child. Other children can therefore be attached and sized in world units, as the floor's
  // strips are. With a null material the box has a collider and nothing to draw.
  SceneObject* Box(const char* name, Vec3 centre, Vec3 size, const char* tag, int layer, korrin::Material* m) {
    SceneObject* o = SceneObject::Create(name);
    o->SetTag(tag);
    o->SetLayer(layer);
    o->transform().SetPosition(centre);
    o->AddComponent<korrin::BoxCollider>(size);
    if (m) {
      SceneObject* v = SceneObject::CreateChild(o->transform(), "Visual");
      v->transform().SetLocalScale(size);
      v->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, m);
    }
    return o;
  }

  // A warm sun from behind the player's left and a cool ambient, balanced so a top face shows
  // its palette colour as it is, the faces towards the camera a little darker and the faces
  // turned away darker still: the shading alone tells the block's shape.
  void Lights() {
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform().SetEulerAngles({58, -30, 0});
    korrin::Light* light = sun->AddComponent<korrin::Light>();
    light->color = Color{1.0f, 0.97f, 0.92f, 1};
    light->intensity = 0.56f;
    korrin::RenderSettings& rs = korrin::RenderSettings::Current();
    rs.ambient = Color{0.50f, 0.52f, 0.57f, 1};
    rs.shadowStrength = 0.30f;
    rs.clearColor = Colours().background;
  }

  // One material per step of the block ramp, shared by every block of that health.
  void Palette() {
    SceneObject* o = SceneObject::Create("Block Look");
    // The materials are added in the ramp's order, so an index into blockRamp and one into
    // rampMaterials mean the same step.
    look = o->AddComponentWith<BlockLook>([&](BlockLook& l) {
      for (const Color& c : Colours().blockRamp) l.rampMaterials.push_back(Lit(c));
    });
  }

  // The enemy phase's manager with its confetti, the hit effects.
  void Managers() {
    // Besides the confetti and effects this step makes `greyMat`, so it has to run before the
    // first Block.
    korrin::Engine& engine = korrin::Engine::Current();
    SceneObject* confetti = SceneObject::Create("Confetti");
    confetti->transform().SetPosition({0, 2, (FarZ() + NearZ()) * 0.5f});
    // Pieces in the ramp's colours, two neighbouring colours per emitter.
    const std::vector<Color>& ramp = Colours().blockRamp;
    // One to three emitters share 96 pieces: 96 each for one, 48 for two, 32 for three. Check has
    // refused an empty ramp, so the division by `pieces` below is never by zero.
    const size_t pieces = std::min<size_t>(ramp.size(), 3);
    for (size_t i = 0; i < pieces; ++i) {
      SceneObject* part = SceneObject::CreateChild(confetti->transform(), "Pieces");
      part->AddComponentWith<korrin::ParticleEmitter>([&](korrin::ParticleEmitter& e) {
        const int count = static_cast<int>(96 / pieces);
        // The whole share leaves in one burst at time 0. The continuous rate is zero and
        // maxParticles equals the burst, so raising one count means raising the other.
        e.bursts.push_back({0.0f, count, 1, 0.0f});
        e.rateOverTime = 0;
        e.maxParticles = count;
        e.duration = 2.5f;
        e.startLifetime = {1.6f, 2.4f};
        e.startSpeed = {5, 9};
        e.startSize = {0.14f, 0.24f};
        e.startRotation = {0, 360};
        e.angularVelocity = {-540, 540};
        // The remainder wraps the pairs round a short ramp. With 5 colours the three emitters use
        // 0 and 1, 2 and 3, 4 and 0; with a single colour both ends are that colour.
        e.startColor = ramp[(2 * i) % ramp.size()];
        e.startColorMax = ramp[(2 * i + 1) % ramp.size()];
        e.gravityModifier = 0.55f;
        e.drag = 0.6f;
        e.shape = korrin::EmitterShape::Cone;
        e.angle = 35;
        e.radius = HalfWidth() * 0.6f;
        e.SetTexture(&ConfettiTexture());
        e.castShadows = false;
      });
      // Straight up, so the pieces rise over the field and flutter down across it.
      part->transform().SetEulerAngles({-90, 0, 0});
    }
    confetti->SetActive(false);
    SceneObject::Create("Enemies")->AddComponentWith<EnemyManager>([&](EnemyManager& m) { m.confettiNode = confetti; });

    // Sparks from the face a hit touched (a cone towards the projectile); a burst of pieces in
    // every direction where a block died. Alpha blended, since adding light to a light floor
    // shows nothing.
    auto effect = [&](const char* name, Color from, Color to, int count, bool cone) {
      // Makes a template holding one emitter and returns a reference to that emitter for
      // VFXManager. `cone` picks between two looks: small, fast, short-lived sparks, or slower and
      // heavier pieces that tumble and wear the confetti texture.
      SceneObject* t = engine.CreateSceneTemplate(name);
      return korrin::Ref<korrin::ParticleEmitter>(t->AddComponentWith<korrin::ParticleEmitter>([&](korrin::ParticleEmitter& e) {
        e.bursts.push_back({0.0f, count, 1, 0.0f});
        e.rateOverTime = 0;
        e.looping = false;
        e.maxParticles = count;
        e.startLifetime = cone ? korrin::FloatRange{0.18f, 0.4f} : korrin::FloatRange{0.45f, 0.85f};
        e.startSpeed = cone ? korrin::FloatRange{3.0f, 7.0f} : korrin::FloatRange{2.5f, 6.0f};
        e.startSize = cone ? korrin::FloatRange{0.1f, 0.2f} : korrin::FloatRange{0.12f, 0.26f};
        e.startColor = from;
        e.startColorMax = to;
        e.gravityModifier = cone ? 0.4f : 0.9f;
        e.drag = 1.5f;
        e.sizeOverLifetime.AddKey(0, 1);
        // Particles shrink to a fifth of their starting size by the end of their life.
        e.sizeOverLifetime.AddKey(1, 0.2f);
        e.shape = cone ? korrin::EmitterShape::Cone : korrin::EmitterShape::Sphere;
        e.angle = 55;
        e.radius = cone ? 0.05f : 0.3f;
        e.castShadows = false;
        if (!cone) {
          e.startRotation = {0, 360};
          e.angularVelocity = {-360, 360};
          e.SetTexture(&ConfettiTexture());
        }
      }));
    };
    // A killing hit always takes a block off its last point, so the pieces wear the ramp's first
    // colour, the one the block had.
    const Color last = ramp.front(), next = ramp[std::min<size_t>(1, ramp.size() - 1)];
    korrin::Ref<korrin::ParticleEmitter> hit =
        effect("Enemy Hit", Color::Lerp(last, Color::white(), 0.35f), Color::Lerp(last, next, 0.6f), 14, true);
    korrin::Ref<korrin::ParticleEmitter> dead = effect("Enemy Dead", last, Color::Lerp(last, next, 0.5f), 28, false);
    SceneObject::Create("VFX")->AddComponentWith<VFXManager>([&](VFXManager& v) {
      v.enemyHit = hit;
      v.enemyDead = dead;
    });
    // One material shared by all enemies, tank included: the wall colour's brightness at 78%, with
    // the hue removed. Block hands it to each Enemy as it builds it.
    greyMat = Lit(Grey(Colours().wall, 0.78f));
  }

  // The screen-space interface: the player's and the tank's health bars, the floating figures.
  void Hud() {
    // Needs `look` from Palette, as the label colours come from InkOn. Each bar's pieces are made
    // first and then given to the component that drives them.
    korrin::Engine& engine = korrin::Engine::Current();
    korrin::Canvas* canvas = korrin::Canvas::Create("HUD");
    // The bars' pieces sit `below` the point their bar is placed at (the player's or the tank's).
    auto bar = [&](const char* name, Color colour, float below, Color ink) {
      SceneObject* o = korrin::CreateUiObject(name, &canvas->transform());
      auto* rt = static_cast<korrin::RectTransform*>(&o->transform());
      rt->SetAnchors({0, 0}, {0, 0});
      rt->SetSizeDelta({180, 26});
      SceneObject* back = korrin::CreateUiObject("Back", &o->transform());
      static_cast<korrin::RectTransform&>(back->transform()).SetSizeDelta({180, 26});
      static_cast<korrin::RectTransform&>(back->transform()).SetAnchoredPosition({0, -below});
      auto* backImage = back->AddComponent<korrin::ProceduralImage>();
      backImage->SetColor(Color{0.05f, 0.06f, 0.10f, 0.85f});
      // Pill-shaped: the back round the fill, the fill's ends rounded inside it.
      backImage->SetDrawShape(korrin::DrawShape::Rectangle);
      backImage->SetRectangleCornerRadius({13, 13, 13, 13});
      SceneObject* fillObj = korrin::CreateUiObject("Fill", &o->transform());
      // The fill is 8 units smaller than the back both ways, which leaves a 4-unit rim all round.
      // Each corner radius is half its own piece's height, 13 of 26 and 9 of 18, so a change of
      // height needs a change of radius to keep the pill shape.
      static_cast<korrin::RectTransform&>(fillObj->transform()).SetSizeDelta({172, 18});
      static_cast<korrin::RectTransform&>(fillObj->transform()).SetAnchoredPosition({0, -below});
      auto* fill = fillObj->AddComponent<korrin::ProceduralImage>();
      fill->type = korrin::ImageType::Filled;
      fill->SetColor(colour);
      fill->SetDrawShape(korrin::DrawShape::Rectangle);
      fill->SetRectangleCornerRadius({9, 9, 9, 9});
      SceneObject* labelObj = korrin::CreateUiObject("Label", &o->transform());
      auto* lrt = static_cast<korrin::RectTransform*>(&labelObj->transform());
      lrt->SetSizeDelta({180, 40});
      // The label goes on the side away from the bar's owner. For the player, `below` is 90 and
      // the label lands at -126, 36 under the bar; for the tank it is 0 and the label sits 34
      // above the bar.
      lrt->SetAnchoredPosition({0, below > 0 ? -below - 36 : 34});
      auto* label = labelObj->AddComponent<korrin::Label>();
      label->fontSize = 30;
      label->bold = true;
      label->SetColor(ink);
      label->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
      return std::make_tuple(o, fill, label);
    };
    auto [playerBar, playerFill, playerLabel] = bar("Player Health", Colours().player, 90, InkOn(ReturnColour()));
    // C++17 lambdas can't capture structured bindings directly, so the init captures copy the
    // pointers into ordinary variables. The tank's bar below does the same.
    playerBar->AddComponentWith<PlayerHealthBar>([&, playerFill = playerFill, playerLabel = playerLabel](PlayerHealthBar& h) {
      h.barFill = playerFill;
      h.mainLabel = playerLabel;
      h.totalHealth = desc.playerHealth;
    });
    // The third ramp colour, or the last one of a shorter ramp: index 0 for one colour, 1 for two,
    // 2 from three upwards.
    const Color tankFillColour = Colours().blockRamp[std::min<size_t>(2, Colours().blockRamp.size() - 1)];
    auto [tankBar, tankFill, tankLabel] = bar("Tank Health", tankFillColour, 0, InkOn(Colours().floor));
    tankBar->AddComponentWith<TankHealthBar>([&, tankFill = tankFill, tankLabel = tankLabel](TankHealthBar& h) {
      h.barFill = tankFill;
      h.mainLabel = tankLabel;
      // The tank's bar has its pieces right on its own point, so its 90 units of distance are
      // given here, upwards, rather than through `below`.
      h.posOffset = {0, 90, 0};
    });

    SceneObject* figureTemplate = engine.CreateSceneTemplate("Figure");
    auto* figureLabel = korrin::CreateUiObject("Text", &figureTemplate->transform())->AddComponent<korrin::Label>();
    // Pivot below the box: the figure starts above its block's number rather than over it.
    static_cast<korrin::RectTransform&>(figureLabel->transform()).SetSizeDelta({160, 60});
    // With a box 60 high, a pivot of -0.4 lies 24 units under its bottom edge.
    static_cast<korrin::RectTransform&>(figureLabel->transform()).SetPivot({0.5f, -0.4f});
    figureLabel->fontSize = 54;
    figureLabel->bold = true;
    figureLabel->SetColor(InkOn(Colours().floor));
    figureLabel->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
    SceneObject* figures = korrin::CreateUiObject("Figures", &canvas->transform());
    figures->AddComponentWith<UIFigureManager>([&](UIFigureManager& m) { m.labelTemplate = figureLabel; });
  }

  // The floor's top is at y = 0, the level that cell positions refer to. The walls, the return
  // edge and the player's row get different tags and layers, because the probes pick what they see
  // by layer mask.
  void Ground() {
    const float w = HalfWidth(), h = Height(), wall = 0.4f;
    const float zMid = 0.5f * (FarZ() + NearZ());
    const float depth = FarZ() - NearZ();
    // The floor is one collider drawn as a strip per column, every other one a shade towards the
    // walls so the columns read at a glance when aiming; the outer strips reach under the walls.
    // Strips side by side cost no more pixels than one floor.
    SceneObject* floor = Box("Floor", {0, -0.05f, zMid}, {2 * w + 2 * wall, 0.1f, depth + 2 * wall}, "Untagged",
                             playfield::kFloorLayer, nullptr);
    korrin::Material* floorMat = Lit(Colours().floor);
    korrin::Material* laneMat = Lit(Color::Lerp(Colours().floor, Colours().wall, 0.14f));
    for (int c = 0; c < desc.columns; ++c) {
      // The inner edges are half a pitch from the column centres, so neighbouring strips meet
      // without a gap. With 3 columns, pitch 1 and walls 0.4 thick, the strips run from -1.9 to
      // -0.5, -0.5 to 0.5 and 0.5 to 1.9. A single column takes both outer cases and spans the
      // full width.
      const float left = c == 0 ? -w - wall : field.CellPosition(c, 0).x - 0.5f * desc.cellPitch;
      const float right = c == desc.columns - 1 ? w + wall : field.CellPosition(c, 0).x + 0.5f * desc.cellPitch;
      SceneObject* strip = SceneObject::CreateChild(floor->transform(), "Visual");
      // The position is set in world space and the scale locally; the two agree because the floor
      // object itself is unscaled.
      strip->transform().SetPosition({0.5f * (left + right), -0.05f, zMid});
      strip->transform().SetLocalScale({right - left, 0.1f, depth + 2 * wall});
      strip->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, c % 2 ? laneMat : floorMat)->castShadows =
          false;
    }
    korrin::Material* wallMat = Lit(Colours().wall);
    // The edges cast no blob shadow: a shadow as long as a wall would darken the whole floor.
    auto edge = [](SceneObject* o) { o->GetComponentInChildren<korrin::MeshRenderer>()->castShadows = false; };
    const int obstacles = playfield::kObstacleLayer;
    // Wall centres lie half a thickness outside the field, which puts the inner faces exactly at
    // -w and w. The side walls run one thickness past both ends and so close the corners, while
    // the far and return edges fit between them.
    edge(Box("Left Wall", {-w - wall / 2, h / 2, zMid}, {wall, h, depth + 2 * wall}, "Obstacle", obstacles, wallMat));
    edge(Box("Right Wall", {w + wall / 2, h / 2, zMid}, {wall, h, depth + 2 * wall}, "Obstacle", obstacles, wallMat));
    edge(Box("Far Wall", {0, h / 2, FarZ() + wall / 2}, {2 * w, h, wall}, "Obstacle", obstacles, wallMat));
    // Across the near edge, behind the player: every path ends on it.
    edge(Box("Return", {0, h / 2, NearZ() - wall / 2}, {2 * w, h, wall}, playfield::kReturnTag, playfield::kReturnLayer,
             Lit(ReturnColour())));
    // The player's row, for the blocks' look-ahead; no visual.
    Box("Player Row", {0, h / 2, 0}, {2 * w, h, desc.cellPitch * 0.9f}, "Player", playfield::kPlayerRowLayer, nullptr);
  }

  void Obstacle(const PlayfieldCell& c) {
    const float s = desc.blockSize;
    // The material is made at the first obstacle and reused for the rest, so a level without
    // obstacles creates none. Half a block size is added to y to rest the cube on the floor.
    Box("Obstacle", field.CellPosition(c.column, c.row) + Vec3{0, s / 2, 0}, {s, s, s}, "Obstacle",
        playfield::kObstacleLayer, obstacleMat ? obstacleMat : (obstacleMat = Lit(Colours().obstacle)));
  }

  // The root carries the collider, rigid body and Enemy; everything drawn hangs under Visual. The
  // Vibrator sits on Visual and the flicker targets Body below it, so neither acts on the root
  // with its collider, and shaking and blinking stay independent of each other.
  korrin::Ref<SceneObject> Block(const PlayfieldBlock& b, bool isTank) {
    const float s = desc.blockSize;
    SceneObject* o = SceneObject::Create(isTank ? "Tank" : "Block");
    o->SetTag("Enemy");
    // The layer depends on the block's health at build time, through BlockLayer.
    o->SetLayer(playfield::BlockLayer(b.health));
    o->transform().SetPosition(field.CellPosition(b.column, b.row) + Vec3{0, s / 2, 0});
    o->AddComponent<korrin::BoxCollider>(Vec3{s, s, s});
    o->AddComponentWith<korrin::RigidBody>([](korrin::RigidBody& body) { body.SetConstraints(korrin::BodyConstraints::FreezeAll); });

    SceneObject* visual = SceneObject::CreateChild(o->transform(), "Visual");
    // The hit blink hides the body: the cube and the number on it together.
    SceneObject* body = SceneObject::CreateChild(visual->transform(), "Body");
    SceneObject* model = SceneObject::CreateChild(body->transform(), "Model");
    // The tank is drawn 1.2 times as tall as a block, but its collider stays a cube of side s, so
    // hits land on the same shape as for a block.
    model->transform().SetLocalScale(isTank ? Vec3{s, s * 1.2f, s} : Vec3{s, s, s});
    if (isTank && !tankMat) tankMat = Lit(Colours().tank);
    // Blocks take their ramp material from BlockLook by health. The tank has a single material of
    // its own, made when the first tank is built.
    model->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, isTank ? tankMat : &look->MaterialFor(b.health));
    visual->AddComponentWith<Vibrator>([](Vibrator& v) {
      v._x = true;
      v._z = true;
      v.shakeAmount = 0.08f;
    });

    // The number lies on the top face.
    korrin::Canvas* face = korrin::Canvas::CreateWorldSpace("Health", &body->transform(), {100, 100}, s / 100);
    // Half the model's height plus 0.002, which keeps the number from flickering against the face
    // it lies on. With s = 1 that is 0.502 for a block and 0.602 for the taller tank.
    face->transform().SetLocalPosition({0, (isTank ? s * 1.2f : s) / 2 + 0.002f, 0});
    face->transform().SetLocalEulerAngles({90, 0, 0});
    korrin::Label* label = face->sceneObject().AddComponent<korrin::RichLabel>();
    label->fontSize = 60;
    label->bold = true;
    label->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
    label->SetColor(isTank ? InkOn(Colours().tank) : look->InkFor(b.health));
    label->SetNumber(b.health);

    // One row ahead, above the block tops, looking down.
    SceneObject* ahead = SceneObject::CreateChild(o->transform(), "Look Ahead");
    // The root is at half a block's height, so the probe starts 1.5 s above the floor, one pitch
    // nearer the player. For a block in row 0 that is z = 0, over the middle of the player's row.
    // The reach of 2s + 1 is 3 for s = 1, enough to get down to the floor.
    ahead->transform().SetLocalPosition({0, s, -desc.cellPitch});
    ahead->AddComponentWith<RayCast>([&](RayCast& r) {
      r.layerMask = playfield::kLookAheadMask;
      r.castCount = 1;
      r.maxDistance = 2 * s + 1;
    });

    // The flicker, probe and shaker are made before Enemy, which receives references to all three.
    ModelFlicker* flicker = o->AddComponentWith<ModelFlicker>([&](ModelFlicker& f) { f.go = body; });
    RayCast* probe = ahead->GetComponent<RayCast>();
    Vibrator* shaker = visual->GetComponent<Vibrator>();
    o->AddComponentWith<Enemy>([&](Enemy& e) {
      e.visualRoot = &visual->transform();
      e.health = b.health;
      e.firePower = b.firePower;
      e.vibrator = shaker;
      e.rayCast = probe;
      e.hitFlicker = flicker;
      e.healthLabel = label;
      e.greyMat = greyMat;
    });
    if (isTank) o->AddComponent<TankAgent>();

    // The object is complete here, but the player, camera and HUD don't exist yet and the block
    // isn't in `field.blocks` until this method returns. Work that needs those belongs in onBuilt.
    if (hooks.onBlock) hooks.onBlock(*o, b, isTank);
    return o;
  }

  // Builds the player, projectile, preview path, aim line and aiming input. The parts refer to
  // each other, so the creation order below follows who needs whom.
  void Player() {
    const float h = Height() / 2;
    const int column = desc.playerColumn < 0 ? -1 : desc.playerColumn;
    // A negative column gives x = 0, the field's middle. With an even number of columns that is
    // between two of them: 4 columns at pitch 1 have centres at -0.5 and 0.5.
    const Vec3 start = column < 0 ? Vec3{0, 0, 0} : Vec3{field.CellPosition(column, 0).x, 0, 0};

    // Drawn from the preview spline while aiming.
    SceneObject* previewObj = SceneObject::Create("Preview Path");
    korrin::Spline* preview = previewObj->AddComponent<korrin::Spline>();
    preview->SetMode(korrin::SplineMode::Linear);
    // The path starts as a single point at half a block's height, the height at which the sphere
    // cast and the projectile's rest pose are placed too. Changing one means changing all three.
    preview->SetPoints({korrin::SplinePoint(start + Vec3{0, h, 0})});
    field.preview = preview;

    SceneObject* p = SceneObject::Create("Player");
    p->transform().SetPosition(start);
    SceneObject* visual = SceneObject::CreateChild(p->transform(), "Visual");
    SceneObject* body = SceneObject::CreateChild(visual->transform(), "Model");
    body->transform().SetLocalPosition({0, 0.45f, -0.3f});
    body->transform().SetLocalScale({0.55f, 0.45f, 0.55f});
    body->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Capsule, Lit(Colours().player));
    Vibrator* vibrator = visual->AddComponentWith<Vibrator>([](Vibrator& v) {
      v._x = true;
      v._z = true;
    });

    SceneObject* castObj = SceneObject::CreateChild(p->transform(), "Sphere Cast");
    castObj->transform().SetLocalPosition({0, h, 0});
    SphereCast* cast = castObj->AddComponentWith<SphereCast>([&](SphereCast& c) {
      c.layerMask = playfield::kPreviewMask;
      c.radius = desc.sweepRadius;
      // Four times the field's depth plus width, but at least 50. A field 9 deep and 7 wide gives
      // 64; one 6 deep and 5 wide gives 44 and is raised to 50.
      c.maxDistance = std::max(50.0f, 4 * (FarZ() - NearZ() + 2 * HalfWidth()));
    });
    field.sphereCast = cast;

    // The projectile and its rest pose hang under a home that follows the player's position but
    // not its turning: the catch turns the player before it reads where the projectile ended.
    SceneObject* home = SceneObject::Create("Bullet Home");
    home->transform().SetPosition(start);
    // The constraint copies the player's position at full weight and leaves rotation alone. As a
    // child of the player instead, the projectile would swing round with each turn.
    home->AddComponent<korrin::PositionConstraint>()->AddSource({&p->transform(), 1.0f});
    SceneObject* rest = SceneObject::CreateChild(home->transform(), "Bullet Rest");
    // At the start of the preview, so a launch projects onto the start of its path.
    rest->transform().SetLocalPosition({0, h, 0});

    SceneObject* b = SceneObject::CreateChild(home->transform(), "Bullet");
    b->transform().SetLocalPosition(rest->transform().localPosition());
    korrin::SplineFollower* follower = b->AddComponentWith<korrin::SplineFollower>([](korrin::SplineFollower& f) {
      f.follow = false;
      f.applyRotation = false;
    });
    // The follower starts disabled and with `follow` off, so the projectile rests at its home
    // until it is launched.
    follower->SetEnabled(false);
    SceneObject* ballModel = SceneObject::CreateChild(b->transform(), "Model");
    // The primitive sphere is one unit across, so the scale is the diameter: a radius of 0.25
    // gives 0.5.
    ballModel->transform().SetLocalScale(Vec3::one() * (2 * desc.ballRadius));
    // A shade deeper than the player, so it stands out on a light floor; a little emission keeps
    // its shaded side from going dull.
    korrin::MeshRenderer* ball = ballModel->AddComponent<korrin::MeshRenderer>(
        korrin::PrimitiveType::Sphere, Lit(Color::Lerp(Colours().player, look->darkInk, 0.3f)));
    ball->material().SetColor("_EmissionColor", Color{0.12f, 0.12f, 0.12f, 1});
    SceneObject* jetObj = SceneObject::CreateChild(b->transform(), "Jet");
    korrin::ParticleEmitter* jet = jetObj->AddComponentWith<korrin::ParticleEmitter>([&](korrin::ParticleEmitter& e) {
      e.playOnAwake = false;
      e.looping = true;
      e.rateOverTime = 0;
      // Puffs are emitted by distance travelled, ten per unit, and none by time, so a ball at rest
      // leaves no trail.
      e.rateOverDistance = 10;
      e.startLifetime = {0.3f, 0.3f};
      e.startSpeed = {0, 0};
      e.startSize = {desc.ballRadius * 1.6f, desc.ballRadius * 1.8f};
      e.startColor = Colours().player.WithAlpha(0.55f);
      e.sizeOverLifetime.AddKey(0, 1);
      e.sizeOverLifetime.AddKey(1, 0);
      e.castShadows = false;
    });
    KorrinPlayer* player = nullptr;
    // PlayerBullet and KorrinPlayer point at each other. The bullet is made first, without its
    // player, then handed to KorrinPlayer; the link back is filled in once that component exists.
    PlayerBullet* bullet = b->AddComponentWith<PlayerBullet>([&](PlayerBullet& pb) {
      pb.follower = follower;
      pb.restPos = &rest->transform();
      pb.jetVFX = jet;
      pb.initSpeedRange = desc.initSpeedRange;
      pb.initSpeedTime = desc.initSpeedTime;
      pb.accerateSpeedRange = desc.accerateSpeedRange;
      pb.accerateSpeedTime = desc.accerateSpeedTime;
    });
    bullet->SetEnabled(false);
    field.bullet = bullet;

    // Built active, so its creation hook registers its listeners; at rest it is inactive.
    SceneObject* relayObj = SceneObject::CreateChild(b->transform(), "Bullet Collider");
    relayObj->SetTag("Player");
    relayObj->SetLayer(playfield::kProjectileLayer);
    // This sets a rule for the whole projectile layer, not just for this collider: an empty mask,
    // so the layer is paired with no other in the collision matrix.
    korrin::Physics::SetLayerCollisionMask(playfield::kProjectileLayer, 0);
    relayObj->AddComponentWith<korrin::SphereCollider>([](korrin::SphereCollider& c) { c.SetTrigger(true); })->SetRadius(desc.ballRadius);
    field.relay = relayObj->AddComponentWith<PlayerBulletCollider>([&](PlayerBulletCollider& r) { r.playerBullet = bullet; });
    // Switched off after its component was added, not before; the other order would leave the
    // creation hook without an active object.
    relayObj->SetActive(false);

    SceneObject* linesObj = SceneObject::Create("Aim Line");
    korrin::LineRenderer* line = linesObj->AddComponent<korrin::LineRenderer>();
    line->SetWidth(0.1f);
    line->SetColor(InkOn(Colours().floor).WithAlpha(0.7f));
    line->dashLength = 0.3f;
    line->gapLength = 0.2f;
    line->castShadows = false;
    linesObj->SetActive(false);
    field.lines = linesObj;

    player = p->AddComponentWith<KorrinPlayer>([&](KorrinPlayer& k) {
      k.lines = linesObj;
      k.bullet = bullet;
      k.sphereCast = cast;
      k.spline = preview;
      k.vibrator = vibrator;
    });
    // Closes the circle between the two. Until this line the bullet has no player, which is why it
    // was disabled right after it was made.
    bullet->player = player;
    field.player = player;

    SceneObject* target = SceneObject::Create("Aim Target");
    target->transform().SetPosition({0, 0, desc.aimDistance});
    field.aimTarget = &target->transform();

    SceneObject::Create("Drag")->AddComponent<GameInput::Drag>();
    SceneObject* inputObj = SceneObject::Create("Aim Input");
    // The aim target's sideways range is symmetric: an aimRange of 4 gives -4 to 4. Check
    // guarantees that the range isn't empty.
    field.input = inputObj->AddComponentWith<KorrinRotateInput>([&](KorrinRotateInput& in) {
      in.korrinPlayer = player;
      in.target = &target->transform();
      in.targetRangeX = {-desc.aimRange, desc.aimRange};
    });
    // Added after the input, so it updates after the input wrote the preview.
    linesObj->AddComponentWith<AimLine>([&](AimLine& a) { a.spline = preview; });
  }

  void Camera() {
    // Frame the whole field from behind the player and above: far enough that the walls fit the
    // width of a portrait screen (9:16) and the depth fits its height.
    constexpr float kFov = 50, kPitch = 64, kAspect = 9.0f / 16.0f;
    // Includes one unit of margin: 0.4 for the wall at each end and 0.2 to spare.
    const float depth = FarZ() - NearZ() + 1.0f;
    const float halfFov = kFov * 0.5f * korrin::mathf::kDeg2Rad;
    const float halfWidth = HalfWidth() + 0.6f;
    // The field of view is vertical, so the half-width's angle is narrowed by the aspect ratio.
    // With 7 columns at pitch 1 the half-width is 4.1, the divisor about 0.262 and the distance
    // about 15.6.
    const float byWidth = halfWidth / (std::tan(halfFov) * kAspect);
    // The ground is seen at a slant, so its depth counts by the sine of the pitch, and one unit is
    // added for the near end being closer. With 8 rows at pitch 1 the depth is 10 and the distance
    // about 10.6.
    const float byDepth = depth * 0.5f * std::sin(kPitch * korrin::mathf::kDeg2Rad) / std::tan(halfFov) + 1.0f;
    // The larger distance satisfies both limits. With 7 columns and 8 rows the width decides, 15.6
    // against 10.6.
    const float dist = std::max(byWidth, byDepth);
    // The middle of the framed depth, counted from the outer face of the return edge. With 8 rows
    // at pitch 1 the frame runs from -0.9 to 9.1 and the camera looks at z = 4.1. Inside this
    // method the name hides the BlockLook member.
    const Vec3 look{0, 0, NearZ() - 0.4f + depth * 0.5f};
    const float pitch = kPitch * korrin::mathf::kDeg2Rad;
    // Steps back from the look point along the pitch. For a distance of 15.6 and z = 4.1 the eye
    // is about 14 high and at z = -2.7, behind the player.
    const Vec3 eye = look + Vec3{0, dist * std::sin(pitch), -dist * std::cos(pitch)};

    SceneObject* vcamObj = SceneObject::Create("Virtual Camera");
    vcamObj->transform().SetPosition(eye);
    vcamObj->transform().LookAt(look);
    korrin::VirtualCamera* vcam = vcamObj->AddComponent<korrin::VirtualCamera>();
    vcam->lens.fieldOfView = kFov;
    vcamObj->AddComponent<korrin::ImpulseListener>();
    SceneObject::Create("Camera Manager")->AddComponentWith<CameraManager>([&](CameraManager& m) {
      m.cameraAgent = &vcamObj->transform();
    });

    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    // The real camera starts with the same position, direction and field of view as the virtual
    // one, so the two agree from the start. Change them together.
    camObj->transform().SetPosition(eye);
    camObj->transform().LookAt(look);
    korrin::Camera* cam = camObj->AddComponent<korrin::Camera>();
    cam->fieldOfView = kFov;
    cam->backgroundColor = Colours().background;
    camObj->AddComponent<korrin::CameraBrain>();
    field.camera = cam;

    SceneObject* shakeObj = SceneObject::Create("Screen Shake");
    // Each strength gets a child object with its own impulse source, so ScreenShake can hold the
    // three separately.
    auto source = [&](const char* name, korrin::ImpulsePreset preset) {
      SceneObject* s = SceneObject::CreateChild(shakeObj->transform(), name);
      korrin::ImpulseSource* src = s->AddComponent<korrin::ImpulseSource>();
      src->ApplyPreset(preset);
      return korrin::Ref<korrin::ImpulseSource>(src);
    };
    korrin::Ref<korrin::ImpulseSource> light = source("Light", korrin::ImpulsePreset::Light);
    korrin::Ref<korrin::ImpulseSource> medium = source("Medium", korrin::ImpulsePreset::Medium);
    korrin::Ref<korrin::ImpulseSource> heavy = source("Heavy", korrin::ImpulsePreset::Heavy);
    shakeObj->AddComponentWith<ScreenShake>([&](ScreenShake& s) {
      s.sourceLight = light;
      s.sourceMedium = medium;
      s.sourceHeavy = heavy;
    });
  }

  // Both are references, so the description and hooks must outlive the builder. BuildPlayfield
  // uses it within a single expression, which also keeps default arguments alive long enough.
  const PlayfieldDesc& desc;
  const PlayfieldHooks& hooks;
  Playfield field;
  // Null until Palette has run; InkOn, Block and Player use it untested.
  BlockLook* look = nullptr;
  // The tank and obstacle materials are made on first use and stay null in a level that has no
  // such object.
  korrin::Material* tankMat = nullptr;
  korrin::Material* obstacleMat = nullptr;
  korrin::Material* greyMat = nullptr;
};

}  // namespace

// Columns are centred on x = 0 and row 0 is one pitch in front of the player. With 7 columns at
// pitch 1, column 0 is at x = -3, column 3 at 0, and row 0 at z = 1. The result lies on the floor,
// so callers add half a height for anything that stands on it. Indices aren't checked here.
Vec3 Playfield::CellPosition(int column, int row) const {
  return {(column - (columns - 1) * 0.5f) * pitch, 0, (row + 1) * pitch};
}

// An invalid description reaches the caller as std::invalid_argument, thrown before anything is
// created.
Playfield BuildPlayfield(const PlayfieldDesc& desc, const PlayfieldHooks& hooks) { return Builder(desc, hooks).Build(); }
