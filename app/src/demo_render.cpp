// The renderer demo: a playfield of blocks with their numbers on their top faces, a ball, a
// bouncing aim line, particles and interface text. Autoplays: the aim sweeps, the ball flies the
// line, blocks flash when it passes, and every few seconds a block is thrown up, tumbling and
// greyed out as a destroyed one is, and lands back in its place.
#ifdef HAVE_KORRIN_PLATFORM_RENDER
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo.hpp"
#include "korrin/core/random.hpp"
#include "korrin/render/render.hpp"
#ifdef HAVE_KORRIN_PLATFORM_UI
#include "korrin/ui/ui.hpp"
#endif
#ifdef HAVE_KORRIN_PKG_DEMO
#include "korrin/packages/demo.hpp"
#endif

namespace korrin::app {
namespace {

constexpr float kHalfWidth = 4.0f;  // playfield walls at x = +-4
constexpr float kFar = 13.0f;

Color HealthColor(int health) {
  static const Color palette[] = {{0.98f, 0.80f, 0.25f, 1}, {0.98f, 0.55f, 0.20f, 1}, {0.93f, 0.33f, 0.33f, 1},
                                  {0.75f, 0.30f, 0.65f, 1}, {0.40f, 0.40f, 0.85f, 1}};
  return palette[(health - 1) % 5];
}

// Reflects a ray between the two side walls and the far wall; fills `points` (no allocation once
// `points` has its capacity).
void TracePath(Vec3 from, Vec3 dir, int bounces, std::vector<Vec3>& points) {
  points.clear();
  points.push_back(from);
  for (int i = 0; i < bounces; ++i) {
    float tx = dir.x > 0 ? (kHalfWidth - 0.5f - from.x) / dir.x : dir.x < 0 ? (-kHalfWidth + 0.5f - from.x) / dir.x : 1e9f;
    float tz = dir.z > 0 ? (kFar - 0.5f - from.z) / dir.z : dir.z < 0 ? (0.0f - from.z) / dir.z : 1e9f;
    float t = std::min(tx, tz);
    from = from + dir * t;
    points.push_back(from);
    if (tx < tz)
      dir.x = -dir.x;
    else
      dir.z = -dir.z;
  }
}

struct Block : Component {
  int health = 1;
  Ref<MeshRenderer> body;
  float flash = 0;
  bool thrown = false;
  void OnUpdate() override {
    if (flash <= 0 || !body || thrown) return;
    flash = std::max(0.0f, flash - Time::deltaTime() * 3);
    body->material().SetColor("_EmissionColor", Color{0.45f * flash, 0.45f * flash, 0.45f * flash, 1});
  }
};

#ifdef HAVE_KORRIN_PLATFORM_UI
// Throws one block as a destroyed one goes: up, tumbling about the world's -x axis, its
// materials swapped for grey (every renderer below it, the number's own included) and its
// number at 0; it lands back in its place with its colour and number. Timed so that the default
// headless run (3 s) ends mid-throw.
struct Thrower : Component {
  Ref<Block> block;
  Ref<Label> label;
  Ref<Material> grey, own;
  Vec3 home;
  static constexpr float kPeriod = 5.0f, kStart = 2.68f, kFlight = 1.6f, kHeight = 6.0f;
  std::vector<Renderer*> renderers;

  void OnCreate() override { renderers.reserve(8); }

  void Swap(Material* m) {
    renderers.clear();
    block->sceneObject().GetComponentsInChildren<Renderer>(renderers);
    for (Renderer* r : renderers) r->SetSharedMaterial(m);
  }

  void OnUpdate() override {
    if (!block) return;
    Transform& t = block->transform();
    const float u = (std::fmod(static_cast<float>(Time::time()), kPeriod) - kStart) / kFlight;
    const bool flying = u >= 0.0f && u < 1.0f;
    if (flying != block->thrown) {
      block->thrown = flying;
      Swap(flying ? grey.get() : own.get());
      if (flying) label->SetInteger(0);
      else label->SetInteger(block->health);
    }
    if (!flying) {
      t.SetPositionAndRotation(home, Quat::identity());
      return;
    }
    const float side = std::sin(u * mathf::kPi);
    const Vec3 arc{0.3f * side, 4.0f * kHeight * u * (1.0f - u), -2.0f * side};
    // A whole turn over the flight, slow at first, with a roll that is gone again by the landing.
    const Quat tumble = Quat::AngleAxis(360.0f * u * std::sqrt(u), Vec3::left());
    t.SetPositionAndRotation(home + arc, Quat::AngleAxis(25.0f * side, Vec3::forward()) * tumble);
  }
};
#endif

struct Autoplay : Component {
  Ref<LineRenderer> line;
  Ref<Transform> ball;
  Ref<ParticleEmitter> sparks;
  std::vector<Vec3> path;
  float travelled = 0;
  float pathLength = 0;
  int shots = 0;
#ifdef HAVE_KORRIN_PLATFORM_UI
  Ref<Label> status;
#endif

  void OnCreate() override { path.reserve(16); }

  void OnUpdate() override {
    const float t = Time::time();
    const float aim = std::sin(t * 0.6f) * 0.65f;  // the drag sweeps the aim left and right
    TracePath({0, 0.5f, 0.6f}, Vec3{aim, 0, 1}.Normalized(), 6, path);
    line->SetPositions(path);
    line->dashOffset = -t * 2.0f;
    pathLength = 0;
    for (size_t i = 1; i < path.size(); ++i) pathLength += Vec3::Distance(path[i - 1], path[i]);

    travelled += Time::deltaTime() * 12.0f;
    if (travelled > pathLength) {
      travelled = 0;
      ++shots;
#ifdef HAVE_KORRIN_PLATFORM_UI
      if (status) status->SetTextFormat("Shots %d", shots);
#endif
    }
    float left = travelled;
    for (size_t i = 1; i < path.size(); ++i) {
      float seg = Vec3::Distance(path[i - 1], path[i]);
      if (left <= seg) {
        ball->SetPosition(Vec3::Lerp(path[i - 1], path[i], seg > 0 ? left / seg : 0));
        break;
      }
      left -= seg;
    }
    // Blocks the ball passes flash and spark.
    std::vector<Block*>& blocks = scratch;  // keeps its capacity: no allocation per frame
    blocks.clear();
    FindAllOfType<Block>(blocks);
    for (Block* b : blocks) {
      if (Vec3::Distance(b->transform().position(), ball->position()) < 0.9f && b->flash <= 0) {
        b->flash = 1;
        sparks->transform().SetPosition(ball->position());
        sparks->Emit(12);
      }
    }
  }
  std::vector<Block*> scratch;
};

void BuildScene(Scene&) {
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform().SetPosition({0, 15.5f, -5.5f});
  camObj->transform().LookAt(Vec3{0, 0, 5.2f});
  Camera* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 52;
  cam->backgroundColor = Color{0.10f, 0.12f, 0.20f, 1};

  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetEulerAngles({60, -25, 0});
  sun->AddComponent<Light>()->intensity = 0.9f;
  RenderSettings::Current().ambient = Color{0.45f, 0.47f, 0.55f, 1};

  Engine& e = Engine::Current();
  auto lit = [&](Color c) {
    Material* m = e.CreateAsset<Material>(&Shader::Lit());
    m->SetColor(c);
    return m;
  };
  Material* floor = lit({0.22f, 0.25f, 0.36f, 1});
  Material* wall = lit({0.35f, 0.40f, 0.55f, 1});

  auto shape = [&](const char* name, PrimitiveType type, Vec3 pos, Vec3 scale, Material* m) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(pos);
    o->transform().SetLocalScale(scale);
    return o->AddComponent<MeshRenderer>(type, m);
  };
  shape("Floor", PrimitiveType::Cube, {0, -0.05f, kFar / 2 - 0.5f}, {kHalfWidth * 2, 0.1f, kFar + 1}, floor)->castShadows = false;
  shape("Left Wall", PrimitiveType::Cube, {-kHalfWidth, 0.4f, kFar / 2 - 0.5f}, {0.4f, 0.8f, kFar + 1}, wall);
  shape("Right Wall", PrimitiveType::Cube, {kHalfWidth, 0.4f, kFar / 2 - 0.5f}, {0.4f, 0.8f, kFar + 1}, wall);
  shape("Far Wall", PrimitiveType::Cube, {0, 0.4f, kFar}, {kHalfWidth * 2, 0.8f, 0.4f}, wall);

#ifdef HAVE_KORRIN_PLATFORM_UI
  Canvas* canvas = Canvas::Create("Canvas");
  auto text = [&](const char* name, const std::string& s, Vec2 anchor, Vec2 pos, float size, bool bold) {
    SceneObject* o = CreateUiObject(name, &canvas->transform());
    auto* rt = static_cast<RectTransform*>(&o->transform());
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta({900, size * 1.6f});
    rt->SetAnchoredPosition(pos);
    Label* l = o->AddComponent<Label>();
    l->SetText(s);
    l->fontSize = size;
    l->bold = bold;
    l->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    return l;
  };
#endif

  // Rows of numbered blocks.
#ifdef HAVE_KORRIN_PLATFORM_UI
  Thrower* thrower = nullptr;
#endif
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 7; ++col) {
      if (Random::Value() < 0.3f) continue;
      int health = Random::Range(1, 6);
      Vec3 pos{-3.0f + col * 1.0f, 0.45f, 6.5f + row * 1.3f};
      MeshRenderer* r = shape("Block", PrimitiveType::Cube, pos, {0.85f, 0.85f, 0.85f}, lit(HealthColor(health)));
      Block* b = r->sceneObject().AddComponent<Block>();
      b->health = health;
      b->body = r;
#ifdef HAVE_KORRIN_PLATFORM_UI
      // The number lies on the top face: a world-space canvas the size of the face.
      Canvas* face = Canvas::CreateWorldSpace("Health", &r->transform(), {100, 100}, 0.01f);
      face->transform().SetLocalPosition({0, 0.5f, 0});
      face->transform().SetLocalEulerAngles({90, 0, 0});
      Label* l = face->sceneObject().AddComponent<RichLabel>();
      l->fontSize = 64;
      l->bold = true;
      l->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
      const Color c = HealthColor(health);
      const bool light = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b > 0.6f;
      l->SetColor(light ? Color{0.12f, 0.13f, 0.22f, 1} : Color::white());
      l->SetInteger(health);
      if (row == 0 && !thrower && col >= 3) {
        thrower = SceneObject::Create("Thrower")->AddComponent<Thrower>();
        thrower->block = b;
        thrower->label = l;
        thrower->own = r->sharedMaterial();
        thrower->grey = lit({0.36f, 0.37f, 0.41f, 1});
        thrower->home = pos;
      }
#endif
    }
  }

  // The player and the ball.
  shape("Player", PrimitiveType::Capsule, {0, 0.6f, -0.4f}, {0.7f, 0.6f, 0.7f}, lit({0.30f, 0.85f, 0.65f, 1}));
  MeshRenderer* ball = shape("Ball", PrimitiveType::Sphere, {0, 0.5f, 0.6f}, {0.4f, 0.4f, 0.4f}, lit(Color::white()));
  ball->material().SetColor("_EmissionColor", Color{0.35f, 0.35f, 0.30f, 1});

  SceneObject* lineObj = SceneObject::Create("Aim Line");
  LineRenderer* line = lineObj->AddComponent<LineRenderer>();
  line->SetWidth(0.12f);
  line->SetColor(Color{1, 1, 1, 0.85f});
  line->dashLength = 0.35f;
  line->gapLength = 0.25f;
  line->castShadows = false;

  SceneObject* sparkObj = SceneObject::Create("Sparks");
  // Set up before its hooks run: with playOnAwake set late it would burst once as it is added.
  ParticleEmitter* sparks = sparkObj->AddComponentWith<ParticleEmitter>([](ParticleEmitter& p) {
    p.playOnAwake = false;
    p.startLifetime = {0.3f, 0.7f};
    p.startSpeed = {2.0f, 5.0f};
    p.startSize = {0.08f, 0.18f};
    p.startColor = Color{1.0f, 0.9f, 0.4f, 1};
    p.startColorMax = Color{1.0f, 0.5f, 0.2f, 1};
    p.gravityModifier = 0.6f;
    p.shape = EmitterShape::Sphere;
    p.additive = true;
    p.castShadows = false;
  });

  SceneObject* trailObj = SceneObject::CreateChild(ball->transform(), "Trail");
  ParticleEmitter* trail = trailObj->AddComponent<ParticleEmitter>();
  trail->looping = true;
  trail->rateOverTime = 0;
  trail->rateOverDistance = 8;
  trail->startLifetime = {0.35f, 0.35f};
  trail->startSpeed = {0, 0};
  trail->startSize = {0.25f, 0.3f};
  trail->startColor = Color{0.6f, 0.85f, 1.0f, 0.6f};
  trail->sizeOverLifetime.AddKey(0, 1);
  trail->sizeOverLifetime.AddKey(1, 0);
  trail->castShadows = false;

  SceneObject* post = SceneObject::Create("Post");
  PostProcessVolume* volume = post->AddComponent<PostProcessVolume>();
  volume->settings.vignetteIntensity = 0.35f;
  volume->settings.saturation = 10;
  volume->weight = 1;

  Autoplay* autoplay = SceneObject::Create("Autoplay")->AddComponent<Autoplay>();
  autoplay->line = line;
  autoplay->ball = &ball->transform();
  autoplay->sparks = sparks;
#ifdef HAVE_KORRIN_PLATFORM_UI
  text("Title", "KORRIN", {0.5f, 1}, {0, -120}, 96, true);
  text("Hint", "Drag to aim, release to fire", {0.5f, 0}, {0, 150}, 44, false)->SetColor(Color{1, 1, 1, 0.8f});
  autoplay->status = text("Status", "Shots 0", {0.5f, 1}, {0, -220}, 48, false);
#endif
}

}  // namespace

bool RunRenderDemo(Engine& engine, const Options& options, bool window) {
#ifdef HAVE_KORRIN_PKG_DEMO
  if (options.demo == "packages")
    return RunSceneDemo(engine, options, window, {"Packages Demo", "packages", BuildPackagesDemo}) == 0;
#endif
  return RunSceneDemo(engine, options, window, {"Render Demo", "render", BuildScene}) == 0;
}

}  // namespace korrin::app
#endif
