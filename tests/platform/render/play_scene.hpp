/*
 * Builds a busy scene and keeps it changing without input. BuildPlayScene creates the objects,
 * hands the line, ball and sparks to a PlayAnimator and returns it. On each update the animator
 * works out a bouncing path from the time, gives it to the line, places the ball on it and now and
 * then fires sparks. The overlay pass reads the animator's frame counter through a plain pointer,
 * so the animator has to live as long as the pass runs.
 */
#pragma once
// A scene like the game's playfield, for the long-run and allocation cases: a floor and walls,
// rows of blocks with their own colours, a ball flying a bouncing dashed aim line that changes
// every frame, sparks and a trail whose particle counts vary, a post volume with vignette and
// grading, and a line of text through the overlay batch.
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "korrin/core/time.hpp"
#include "korrin/render/render.hpp"

namespace korrin_render_test {

// Moves the ball along the aim line, sweeps the aim and sets sparks off on the way.
struct PlayAnimator : korrin::Component {
  korrin::Ref<korrin::LineRenderer> line;
  korrin::Ref<korrin::Transform> ball;
  korrin::Ref<korrin::ParticleEmitter> sparks;
  std::vector<korrin::Vec3> path;
  int frame = 0;

  // A path is the start plus five bounces, 6 points, so with 8 reserved the push_backs in OnUpdate
  // do not allocate; clear keeps the capacity.
  void OnCreate() override { path.reserve(8); }
  void OnUpdate() override {
    using korrin::Vec3;
    const float t = korrin::Time::time();
    const float aim = std::sin(t * 0.6f) * 0.65f;
    path.clear();
    Vec3 from{0, 0.5f, 0.6f}, dir = Vec3{aim, 0, 1}.Normalized();
    path.push_back(from);
    for (int i = 0; i < 5; ++i) {
      // Distance along dir to the side wall ahead at x = 3.5 or -3.5. A ray straight down z never
      // meets one, so 1e9 lets the end wall win without a division by zero. At t = 0, tz is 12.5 -
      // 0.6 = 11.9.
      const float tx = dir.x > 0 ? (3.5f - from.x) / dir.x : dir.x < 0 ? (-3.5f - from.x) / dir.x : 1e9f;
      // Needs no zero case: dir.z starts positive and after that only changes sign.
      const float tz = dir.z > 0 ? (12.5f - from.z) / dir.z : (0.0f - from.z) / dir.z;
      from = from + dir * std::min(tx, tz);
      path.push_back(from);
      // Turning after the move makes the next pass measure to the opposite wall. In an exact
      // corner only z turns here, and the next pass turns x after a leg of no length.
      if (tx < tz) dir.x = -dir.x;
      else dir.z = -dir.z;
    }
    line->SetPositions(path);
    line->dashOffset = -t * 2.0f;
    // The whole path takes 2 s, the same time for each leg whatever its length. u stays below 5,
    // so path[seg + 1] exists; at t = 1 it is 2.5, halfway along the third leg.
    const float u = std::fmod(t * 0.5f, 1.0f) * static_cast<float>(path.size() - 1);
    const size_t seg = static_cast<size_t>(u);
    ball->SetPosition(Vec3::Lerp(path[seg], path[seg + 1], u - static_cast<float>(seg)));
    if (++frame % 20 == 0) {
      sparks->transform().SetPosition(ball->position());
      // Counts run from 12 to 18: frame 20 emits 12 + 6 = 18, frame 40 emits 17.
      sparks->Emit(12 + frame % 7);
    }
  }
};

inline PlayAnimator* BuildPlayScene(korrin::Engine& engine, korrin::RenderSystem& rs) {
  using namespace korrin;
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform().SetPosition({0, 15.5f, -5.5f});
  camObj->transform().LookAt(Vec3{0, 0, 5.2f});
  camObj->AddComponent<Camera>()->backgroundColor = Color{0.10f, 0.12f, 0.20f, 1};
  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetEulerAngles({60, -25, 0});
  sun->AddComponent<Light>();

  auto lit = [&](Color c) {
    Material* m = engine.CreateAsset<Material>(&Shader::Lit());
    m->SetColor(c);
    return m;
  };
  auto shape = [&](PrimitiveType type, Vec3 pos, Vec3 scale, Material* m) {
    SceneObject* o = SceneObject::Create("Shape");
    o->transform().SetPosition(pos);
    o->transform().SetLocalScale(scale);
    return o->AddComponent<MeshRenderer>(type, m);
  };
  Material* wall = lit({0.35f, 0.40f, 0.55f, 1});
  shape(PrimitiveType::Cube, {0, -0.05f, 6}, {8, 0.1f, 14}, lit({0.22f, 0.25f, 0.36f, 1}))->castShadows = false;
  shape(PrimitiveType::Cube, {-4, 0.4f, 6}, {0.4f, 0.8f, 14}, wall);
  shape(PrimitiveType::Cube, {4, 0.4f, 6}, {0.4f, 0.8f, 14}, wall);
  Material* block = lit(Color::white());
  // Four rows of seven: block 27 lands in column 6 and row 3, at x = 3 and z = 10.4.
  for (int i = 0; i < 28; ++i) {
    MeshRenderer* r = shape(PrimitiveType::Cube, {-3.0f + static_cast<float>(i % 7), 0.45f, 6.5f + 1.3f * static_cast<float>(i / 7)},
                            {0.85f, 0.85f, 0.85f}, block);
    // material() gives this renderer its own instance, so the colour does not spread to the other
    // blocks.
    r->material().SetColor(Color::HSVToRGB(static_cast<float>(i) / 28.0f, 0.6f, 0.95f));
  }
  MeshRenderer* ball = shape(PrimitiveType::Sphere, {0, 0.5f, 0.6f}, {0.4f, 0.4f, 0.4f}, lit(Color::white()));
  shape(PrimitiveType::Capsule, {0, 0.6f, -0.4f}, {0.7f, 0.6f, 0.7f}, lit({0.30f, 0.85f, 0.65f, 1}));

  auto* line = SceneObject::Create("Aim")->AddComponent<LineRenderer>();
  line->SetWidth(0.12f);
  line->dashLength = 0.35f;
  line->gapLength = 0.25f;
  auto* sparks = SceneObject::Create("Sparks")->AddComponent<ParticleEmitter>();
  sparks->playOnAwake = false;
  sparks->startLifetime = {0.3f, 0.7f};
  sparks->startSpeed = {2.0f, 5.0f};
  sparks->gravityModifier = 0.6f;
  sparks->additive = true;
  auto* trail = SceneObject::CreateChild(ball->transform(), "Trail")->AddComponent<ParticleEmitter>();
  trail->looping = true;
  trail->rateOverTime = 0;
  // Emission follows the ball's travel, and longer legs are crossed faster, so the number of live
  // trail particles varies.
  trail->rateOverDistance = 8;
  trail->startLifetime = {0.35f, 0.35f};
  trail->startSpeed = {0, 0};

  auto* volume = SceneObject::Create("Post")->AddComponent<PostProcessVolume>();
  volume->settings.vignetteIntensity = 0.35f;
  volume->settings.saturation = 10;

  auto* anim = SceneObject::Create("Animator")->AddComponent<PlayAnimator>();
  // These three must be set before the first update, because OnUpdate uses them unchecked.
  anim->line = line;
  anim->ball = &ball->transform();
  anim->sparks = sparks;

  rs.AddOverlayPass(0, [anim](OverlayBatch& b) {
    Font& f = Font::Default();
    char text[32];
    std::snprintf(text, sizeof text, "Score %d", anim->frame);
    GlyphQuad g;
    float pen = 10;
    for (char c : std::string_view(text)) {
      // The cast keeps characters above 127 from turning negative where char is signed.
      f.Glyph(static_cast<uint8_t>(c), 32, g);
      OverlayQuad q = OverlayQuad::FromRect({pen + g.min.x, 100 + g.min.y, g.max.x - g.min.x, g.max.y - g.min.y},
                                            Color::white(), &f.Atlas(32));
      q.mode = OverlayMode::Glyph;
      b.Add(q);
      pen += g.advance;
    }
  });
  return anim;
}

}  // namespace korrin_render_test
