// The effects demo: the toolkit's feedback effects and motion helpers on one screen. A card
// sweeps with the shine shader and blinks; blips and focus rings pop up around it; a fountain of
// pooled gems flies along random curves onto a goal, each landing a step higher in pitch; a
// frozen tower of blocks is knocked loose by a hit and rebuilt; and the camera dolly-zooms, its
// field of view swinging while the framed width stays put.
#if defined(HAVE_KORRIN_PLATFORM_RENDER) && defined(HAVE_KORRIN_TOOLKIT)
#include <array>
#include <cstdio>

#include "demo.hpp"
#include "effects/AudioNode.hpp"
#include "effects/DollyZoom.hpp"
#include "effects/RisingPitch.hpp"
#include "effects/SceneEffect.hpp"
#include "effects/ShinyShader.hpp"
#include "events/TweenExt.hpp"
#include "korrin/audio/audio.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/render/render.hpp"
#include "korrin/shapes/shapes.hpp"
#include "korrin/ui/ui.hpp"
#include "motion/Spawning.hpp"

namespace korrin::app {
namespace {

// The default emission is black, which adds no light. Each call makes a new material, so the
// tower's blocks can differ in colour.
Material* Lit(Color c, Color emission = Color{0, 0, 0, 1}) {
  Material* m = Engine::Current().CreateAsset<Material>(&Shader::Lit());
  m->SetColor(c);
  m->SetColor("_EmissionColor", emission);
  return m;
}

// Gives the cube a renderer only. What takes part in the physics, the floor and the tower's
// blocks, gets its collider from the caller.
SceneObject* Block(const char* name, Vec3 at, Vec3 scale, Material* m) {
  SceneObject* o = SceneObject::Create(name);
  o->transform().SetPosition(at);
  o->transform().SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(PrimitiveType::Cube, m);
  return o;
}

// Offsets are measured from the canvas centre, with y upwards. The text also serves as the
// object's name.
Label* Caption(Transform& ui, const char* text, Vec2 at, float size, Color c) {
  SceneObject* o = CreateUiObject(text, &ui);
  RectTransform* rt = RectTransform::Of(*o);
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetSizeDelta({1000, size * 1.6f});
  rt->SetAnchoredPosition(at);
  Label* l = o->AddComponent<Label>();
  l->SetText(text);
  l->fontSize = size;
  l->SetColor(c);
  l->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
  return l;
}

// Plays the card's shine and blink, and pops rings around it, on a loop.
struct Showman : Component {
  Ref<ShinyShader> shine;
  Ref<Blip> blip;
  Ref<VisualFocus> focus;
  int beat = 0;
  void OnStart() override {
    // The callback is held by the tween, so it carries a Ref and not a bare pointer: once the
    // component is gone, get() gives null and the tick does nothing.
    Ref<Showman> self(this);
    TweenExt::Every(*this, 0.45f, [self] {
      if (Showman* s = self.get()) s->Beat();
    }).setOnCompleteOnStart();
  }
  void Beat() {
    // Uses the count before the increment, so the first beat is 0 and shines. Shine falls on even
    // beats and focus rings on odd ones, each 0.9 s apart, while a blip comes every 0.45 s.
    const int b = beat++;
    if (b % 2 == 0 && shine) shine->ShinyAndBlink();
    // The card covers x -0.8 to 0.8, so blips appear to its left and focus rings to its right. The
    // z of -0.3 puts both nearer the camera than the card.
    if (blip) blip->PlayClone({Random::Range(-1.7f, -1.1f), Random::Range(2.7f, 4.3f), -0.3f});
    if (b % 2 == 1 && focus) focus->PlayClone({Random::Range(1.1f, 1.7f), Random::Range(2.7f, 4.3f), -0.3f});
  }
};

// Sends a burst of pooled gems every couple of seconds.
struct Fountain : Component {
  Ref<ObjectErupt> erupt;
  void OnStart() override {
    Ref<Fountain> self(this);
    TweenExt::Every(*this, 2.2f, [self] {
      // `erupt` is used without a test, so it has to be set before the first tick;
      // BuildEffectsDemo does this in the AddComponentWith initialiser.
      if (Fountain* f = self.get()) f->erupt->Spread(10, 0.5f);
    }).setOnCompleteOnStart();
  }
};

// A tower of frozen blocks: knocked loose by a hit on its base, then rebuilt.
struct Tower : Component {
  Ref<RagdollBody> body;
  // Holds four positions, one for each block BuildEffectsDemo stacks. The loops stop at the
  // shorter of the two lists, so a fifth block would be neither recorded nor put back unless this
  // grows too.
  std::array<Vec3, 4> rest{};
  void OnStart() override {
    // The positions have to be recorded before Rebuild runs, since Rebuild writes them back to the
    // blocks.
    for (size_t i = 0; i < body->components.size() && i < rest.size(); ++i)
      rest[i] = body->components[i]->transform().position();
    Rebuild();
    Ref<Tower> self(this);
    // There is no call at the start here, unlike in Showman and Fountain, so the tower stands for
    // 3 s before the first hit.
    TweenExt::Every(*this, 3.0f, [self] {
      if (Tower* t = self.get()) t->Knock();
    });
  }
  // Puts each block back in its place, unrotated as it was built, and clears both velocities so
  // that speed left from the fall does not carry into the next round. Freezing comes last, once
  // the whole tower is in place.
  void Rebuild() {
    for (size_t i = 0; i < body->components.size() && i < rest.size(); ++i) {
      RagdollComponent& c = *body->components[i];
      c.transform().SetPositionAndRotation(rest[i], Quat::identity());
      c.rigidbody().SetVelocity(Vec3::zero());
      c.rigidbody().SetAngularVelocity(Vec3::zero());
    }
    body->Freeze();
  }
  void Knock() {
    // The front component is the lowest block, because the limbs are listed from the bottom up.
    // The list must not be empty. The hit points to the right and upwards.
    body->components.front()->OnHit({5, 2.5f, 0});
    Ref<Tower> self(this);
    // The delay has to stay below the 3 s between hits. A hit at 3.0 is followed by a rebuild at
    // 5.2, which leaves the tower standing for 0.8 s until the next hit at 6.0.
    TweenExt::After(*this, 2.2f, [self] {
      if (Tower* t = self.get()) t->Rebuild();
    });
  }
};

void BuildEffectsDemo(Scene&) {
  const Color background{0.07f, 0.08f, 0.14f, 1};
  RenderSettings::Current().clearColor = background;
  RenderSettings::Current().ambient = Color{0.55f, 0.58f, 0.7f, 1};
  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetEulerAngles({35, 20, 0});
  sun->AddComponent<Light>()->intensity = 1.1f;

  // --- camera: a virtual camera framing the middle of the stage, dolly-zooming ---
  SceneObject* focusPoint = SceneObject::Create("Stage Centre");
  focusPoint->transform().SetPosition({0, 0.9f, 0});
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  Camera* cam = camObj->AddComponent<Camera>();
  cam->backgroundColor = background;
  // The brain takes the view from the virtual camera, so pose, lens and distance are set on that
  // one and not here.
  camObj->AddComponent<CameraBrain>();
  SceneObject* vcamObj = SceneObject::Create("Dolly Camera");
  vcamObj->transform().SetRotation(Quat::Euler(6, 0, 0));
  auto* vcam = vcamObj->AddComponent<VirtualCamera>();
  vcam->follow = &focusPoint->transform();
  vcam->lens.fieldOfView = 40;
  vcamObj->AddComponent<FramingTransposer>()->cameraDistance = 15;
  auto* dolly = vcamObj->AddComponent<DollyZoom>();
  // Has to come after the field of view and the distance are set, as the width to hold follows
  // from both. Half of it is 15 * tan(20°), about 5.46, so at 62 degrees the camera must come in
  // to about 5.46 / tan(31°) = 9.1.
  dolly->StoreWidth();
  Ref<DollyZoom> dz = dolly;
  // Starts at 40, the lens's own field of view, so the first frame does not jump.
  TweenExt::Tween(*dolly, 40.0f, 62.0f)
      .setDuration(2.5f)
      .setEase(TweenEase::InOutSine)
      .setLoopPingPong()
      .setOnUpdate([dz](float fov) {
        if (DollyZoom* d = dz.get()) d->SetFieldOfView(fov);
      });

  // --- the stage ---
  SceneObject* floor = Block("Floor", {0, -2.7f, 0}, {6, 0.3f, 2}, Lit({0.2f, 0.23f, 0.35f, 1}));
  floor->AddComponent<BoxCollider>();

  // --- shine: a card with the shine shader, swept and blinked ---
  Material* cardMat = Engine::Current().CreateAsset<Material>(&Shader::Shine());
  cardMat->SetColor("MAIN_COLOR", {1, 1, 0.9f, 1});
  SceneObject* cardBack = Block("Card", {0, 3.5f, 0.08f}, {1.6f, 1.1f, 0.1f}, Lit({0.85f, 0.45f, 0.15f, 1}));
  (void)cardBack;
  SceneObject* shineObj = SceneObject::Create("Card Shine");
  // The card's front face is at z 0.08 - 0.05 = 0.03. The quad has the same width and height and
  // lies 0.04 in front of it, so the two surfaces do not fight for depth.
  shineObj->transform().SetPosition({0, 3.5f, -0.01f});
  shineObj->transform().SetLocalScale({1.6f, 1.1f, 1});
  shineObj->AddComponent<MeshRenderer>(PrimitiveType::Quad, cardMat)->castShadows = false;
  auto* shine = shineObj->AddComponent<ShinyShader>();

  // --- rings: blip and focus templates, cloned around the card ---
  SceneObject* blipT = Engine::Current().CreateTemplate("Blip");
  auto* blipDisc = blipT->AddComponent<Disc>();
  blipDisc->SetType(DiscType::Ring);
  blipDisc->SetColor({0.45f, 0.9f, 1.0f, 1});
  // The initialiser sets the values before the component's hooks run. The template is not shown
  // itself; Showman plays clones of it.
  auto* blip = blipT->AddComponentWith<Blip>([](Blip& b) {
    b.radius = 0.45f;
    b.thick = 0.18f;
  });
  SceneObject* focusT = Engine::Current().CreateTemplate("Focus");
  auto* focusDisc = focusT->AddComponent<Disc>();
  focusDisc->SetType(DiscType::Ring);
  focusDisc->SetColor({1.0f, 0.45f, 0.7f, 1});
  auto* focus = focusT->AddComponentWith<VisualFocus>([](VisualFocus& f) {
    f.radiusRange = {0.9f, 0.2f};
    f.thickRange = {0.02f, 0.12f};
  });
  // Showman's first beat comes as soon as it starts, so its references are filled in here, before
  // OnStart.
  SceneObject::Create("Showman")->AddComponentWith<Showman>([&](Showman& s) {
    s.shine = shine;
    s.blip = blip;
    s.focus = focus;
  });

  // --- eruption: pooled gems along random curves onto a goal, each landing a pitch step higher ---
  SceneObject* gem = Engine::Current().CreateTemplate("Gem");
  gem->transform().SetLocalScale({0.26f, 0.26f, 0.26f});
  gem->transform().SetRotation(Quat::Euler(45, 0, 45));
  gem->AddComponent<MeshRenderer>(PrimitiveType::Cube, Lit({0.4f, 1.0f, 0.6f, 1}, {0.1f, 0.35f, 0.15f, 1}))
      ->castShadows = false;
  auto* pool = SceneObject::Create("Gem Pool")->AddComponent<ObjectPool>();
  pool->SetTemplate(gem);
  // Enough for two bursts of ten.
  pool->preload = 20;
  SceneObject* goal = Block("Goal", {1.5f, 0.6f, 0}, {0.6f, 0.6f, 0.6f}, Lit({0.3f, 0.55f, 1.0f, 1}));
  SceneObject* source = Block("Source", {-1.5f, 0.6f, 0}, {0.45f, 0.45f, 0.45f}, Lit({0.95f, 0.95f, 1.0f, 1}));
  SceneObject* sfx = SceneObject::Create("Landing Sound");
  auto* speaker = sfx->AddComponent<AudioSource>();
  speaker->playOnAwake = false;
  speaker->SetVolume(0.35f);
  sfx->AddComponentWith<RisingPitch>([](RisingPitch& p) {
    // The 0.6 s delay is well under the 2.2 s between bursts, so the pitch can fall back before
    // the next burst climbs again.
    p.increasement = 0.08f;
    p.resetDelay = 0.6f;
  });
  auto* node = sfx->AddComponent<AudioNode>();
  // The sample rate is given twice, to the synthesiser and to the clip. The two have to agree, or
  // the tone plays at another pitch and length than the 660 Hz and 0.07 s asked for.
  node->audioClip = AudioClip::Create("blip", synth::Sine(660, 0.07f, 0.6f, 48000), 1, 48000);
  // Sits on the source cube, with the goal 3 units to its right as the target.
  auto* erupt = source->AddComponentWith<ObjectErupt>([&](ObjectErupt& e) {
    e.objectPool = pool;
    e.target = &goal->transform();
    e.spreadRadius = 1.2f;
    e.moveTime = 0.9f;
    e.audioCom = node;
  });
  SceneObject::Create("Fountain")->AddComponentWith<Fountain>([&](Fountain& f) { f.erupt = erupt; });

  // --- ragdoll: a frozen tower knocked loose and rebuilt ---
  std::vector<Ref<RagdollComponent>> limbs;
  // One colour per block: this list, the loop's bound of 4 and Tower::rest have to change
  // together.
  const Color tones[] = {{1.0f, 0.42f, 0.35f, 1}, {1.0f, 0.7f, 0.3f, 1}, {0.55f, 0.85f, 0.4f, 1}, {0.4f, 0.65f, 1.0f, 1}};
  for (int i = 0; i < 4; ++i) {
    // The lowest block's underside is at -2.24 - 0.3 = -2.54, just above the floor's top at -2.55.
    // The step of 0.62 for a height of 0.6 leaves gaps of 0.02, so the blocks do not start out
    // overlapping.
    SceneObject* b = Block("Tower Block", {-0.1f, -2.24f + 0.62f * static_cast<float>(i), 0}, {0.9f, 0.6f, 0.9f},
                           Lit(tones[i]));
    b->AddComponent<BoxCollider>();
    b->AddComponent<RigidBody>();
    // Added after the rigid body, which Tower later reaches through this component. The order of
    // the list matters too: its first entry is the block that Knock hits.
    limbs.emplace_back(b->AddComponent<RagdollComponent>());
  }
  auto* tower = SceneObject::Create("Tower")->AddComponentWith<RagdollBody>([&](RagdollBody& r) { r.components = limbs; });
  SceneObject::Create("Tower Keeper")->AddComponentWith<Tower>([&](Tower& t) { t.body = tower; });

  // --- captions ---
  Canvas* canvas = Canvas::Create("Canvas");
  Transform& ui = canvas->transform();
  const Color caption{0.75f, 0.8f, 0.95f, 1};
  Caption(ui, "Tamsor effects", {0, 820}, 68, Color::white());
  Caption(ui, "shine, blips and focus rings", {0, 330}, 34, caption);
  Caption(ui, "pooled eruption, rising pitch", {0, 130}, 34, caption);
  Caption(ui, "ragdoll tower and dolly zoom", {0, -840}, 34, caption);
}

}  // namespace

int RunEffectsDemo(Engine& engine, const Options& options, bool window) {
  // The headless run lasts 3.2 s and not the default 3, so it goes on just past the first hit at 3
  // s and ends with the tower coming apart.
  return RunSceneDemo(engine, options, window, {"Effects Demo", "effects", BuildEffectsDemo, 3.2});
}

}  // namespace korrin::app
#endif
