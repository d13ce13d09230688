/*
 * Builds a whole scene in code and then animates it from a single component. BuildPackagesDemo
 * creates the path, runner, cameras, spark pool, column, shapes and interface, and at its end
 * hands the parts that move to a DemoDriver. From then on the driver's OnUpdate sets angles,
 * spawns sparks, fires impulses and switches cameras. It uses its references without checking
 * them, so they must be filled in before the first update. Sparks are spawned by the driver,
 * shrink by themselves and go back to the pool.
 */
#include "korrin/packages/demo.hpp"

#include <cmath>
#include <vector>

#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/time.hpp"
#include "korrin/deformers/deformable.hpp"
#include "korrin/deformers/kinds.hpp"
#include "korrin/joystick/joystick.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/light.hpp"
#include "korrin/render/line_renderer.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/shapes/shapes.hpp"
#include "korrin/spline/spline_follower.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"

namespace korrin {

namespace {

// Seconds. Used both for shrinking a spark and for the delay of its return to the pool, so that it
// reaches zero size just as it is taken back.
constexpr float kSparkLife = 1.2f;

// A 1 x 4 x 1 column standing on the origin, its sides cut into rings so that deformers can
// bend and twist it smoothly.
Mesh* MakeColumn(Engine& engine) {
  Mesh* m = engine.CreateAsset<Mesh>("Column");
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  const int rows = 40, cols = 6;
  // The first corner is repeated at the end, so the fourth side can read corners[side + 1] without
  // wrapping round.
  const Vec3 corners[5] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}};
  for (int side = 0; side < 4; ++side) {
    // Each side gets its own 41 x 7 vertices and shares none at the edges, so the recalculated
    // normals stay flat per side and the edges look sharp.
    const uint32_t base = static_cast<uint32_t>(v.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        Vec3 p = Vec3::Lerp(corners[side], corners[side + 1], float(c) / cols);
        // The corners lie at y = 0; the 40 rows are 0.1 high each and reach up to 4.
        p.y = 4.0f * float(r) / rows;
        v.push_back(p);
      }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // a is a grid point and b the one a row above it. On side 1, where base is 287, r = 2 and
        // c = 3 give a = 287 + 14 + 3 = 304 and b = 311.
        const uint32_t a = base + r * (cols + 1) + c, b = a + cols + 1;
        // Outward faces wind counter-clockwise on screen (see the renderer's meshes).
        idx.insert(idx.end(), {a, a + 1, b + 1, a, b + 1, b});
      }
  }
  // The lid has four vertices of its own, for the same reason as the sides. There is no face
  // underneath, where the column stands on the ground.
  const uint32_t top = static_cast<uint32_t>(v.size());
  for (int i = 0; i < 4; ++i) v.push_back(corners[i] + Vec3{0, 4, 0});
  idx.insert(idx.end(), {top, top + 1, top + 2, top, top + 2, top + 3});
  m->SetVertices(v);
  m->SetTriangles(idx);
  // Normals come from the triangles, so this has to follow both the vertices and the indices.
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

// A pooled spark: shrinks over its life, starting afresh at every spawn.
struct Spark : Component, PoolListener {
  float age = 0.0f;
  // Pooled objects are used again; without the reset a returning spark would keep its old age and
  // stay at size zero.
  void OnSpawn(ObjectPool&) override { age = 0.0f; }
  void OnUpdate() override {
    age += Time::deltaTime();
    // At age 0.6 the scale is 0.35 * 0.5 = 0.175. The Max keeps it from turning negative if an
    // update comes after the end of its life.
    const float s = 0.35f * mathf::Max(0.0f, 1.0f - age / kSparkLife);
    transform().SetLocalScale({s, s, s});
  }
};

// Runs the show: animates settings, spawns sparks, fires impulses, switches cameras.
struct DemoDriver : Component {
  Ref<SplineFollower> runner;
  Ref<ObjectPool> sparks;
  Ref<TwistDeformer> twist;
  Ref<BendDeformer> bend;
  Ref<Disc> ring, blip;
  Ref<Torus> torus;
  Ref<Line> tether;
  Ref<ImpulseSource> impulse;
  Ref<VirtualCamera> overview;
  Ref<Transform> marker, focus;
  Ref<Joystick> stick;
  Ref<ProceduralImageFull> star, bar;
  Ref<ProceduralImage> pulse;
  Ref<Label> status;
  // blipAge starts well past the 0.6 s a ring lasts, so no ring shows before the first impulse.
  float spawnClock = 0.0f, impulseClock = 0.0f, blipAge = 10.0f;
  int impulseIndex = 0;
  // Points at a string literal, here or in the names table below, so nothing has to be freed.
  const char* lastImpulse = "-";

  void OnUpdate() override {
    const float t = Time::time(), dt = Time::deltaTime();
    // Swings between -120 and 120 degrees. It is computed from the absolute time, so it does not
    // drift with the frame rate.
    twist->SetEndAngle(120.0f * std::sin(0.8f * t));
    bend->SetAngle(35.0f * std::sin(0.5f * t + 1.0f));
    ring->SetDashOffset(ring->dashOffset() + dt * 0.6f);
    torus->transform().Rotate({40.0f * dt, 70.0f * dt, 0.0f});
    const Vec3 at = runner->transform().position();
    // Just above the top of the column, which is 4 high at rest.
    tether->SetStart({0, 4.2f, 0});
    tether->SetEnd(at);

    // Sparks trail the runner and go back to their pool when their life is over.
    spawnClock += dt;
    // A loop, not a single test, so that a slow frame still gives the right number: 0.5 s yields
    // four sparks and leaves 0.02 s on the clock for the next frame.
    while (spawnClock >= 0.12f) {
      spawnClock -= 0.12f;
      // LookRotation turns the spark to face backwards along the path; the random turn is about
      // that same line, so it only rolls the spark and does not change where it points.
      const Quat spin = Quat::AngleAxis(Random::Range(0.0f, 360.0f), runner->sample().forward) *
                        Quat::LookRotation(-runner->sample().forward);
      // Spawn may return null, in which case this spark is skipped. The return to the pool is
      // arranged at once, with the spark's life as the delay.
      if (SceneObject* s = sparks->Spawn(at + Random::InsideUnitSphere() * 0.2f, spin)) sparks->Despawn(s, kSparkLife);
    }

    // Light, medium and heavy shakes in turn, each with a ring going out from the runner.
    impulseClock += dt;
    if (impulseClock >= 2.0f) {
      // Set to zero instead of subtracting, so a long frame fires one impulse and not several.
      impulseClock = 0.0f;
      // This table and the names below are read with the same index, so their order must match.
      static const ImpulsePreset presets[3] = {ImpulsePreset::Light, ImpulsePreset::Medium, ImpulsePreset::Heavy};
      static const char* names[3] = {"light", "medium", "heavy"};
      impulse->ApplyPreset(presets[impulseIndex]);
      impulse->GenerateImpulse();
      lastImpulse = names[impulseIndex];
      impulseIndex = (impulseIndex + 1) % 3;
      blip->transform().SetPosition(at);
      blipAge = 0.0f;
    }
    blipAge += dt;
    // Goes from 0 to 1 in 0.6 s and stays there. Halfway, at 0.3 s, the radius is 1.15 and the
    // thickness 0.125; at the end the thickness is 0, which hides the ring until the next impulse.
    const float k = mathf::Clamp01(blipAge / 0.6f);
    blip->SetRadius(0.3f + 1.7f * k);
    blip->SetThickness(0.25f * (1.0f - k));

    // The overview camera takes over for three seconds in every eight.
    overview->SetPriority(std::fmod(t, 8.0f) > 5.0f ? 20 : 5);

    // The joystick walks the marker the overview camera looks at.
    Vec3 m = marker->position() + Vec3{stick->horizontal(), 0.0f, stick->vertical()} * (4.0f * dt);
    // Keeps the marker within 6 units of the origin: a step to 6.05 is pulled back to 6 in the
    // same direction, so it can slide along the edge.
    if (m.Magnitude() > 6.0f) m = m.Normalized() * 6.0f;
    marker->SetPosition(m);
    focus->SetPosition(m * 0.5f);  // the overview keeps the middle of the scene in sight too

    star->SetShapeRotation(t * 40.0f);
    // Between 2 and 14, so the stroke never vanishes.
    pulse->SetStrokeWidth(8.0f + 6.0f * std::sin(t * 3.0f));
    // The sine is mapped from [-1, 1] to [0, 1], which runs the bar from empty to full and back.
    bar->SetFillAmount(0.5f + 0.5f * std::sin(t * 0.9f + 1.0f));
    status->SetTextFormat("impulse: %s   sparks: %d out of %d made", lastImpulse, sparks->spawnedCount(),
                          sparks->totalCount());
  }
};

Material* Lit(Engine& engine, Color c) {
  // A new material for each call, so changing the colour of one object does not touch another.
  Material* m = engine.CreateAsset<Material>(&Shader::Lit(), "Demo");
  m->SetColor(c);
  return m;
}

template <class T>
T* Shape(const char* name, Vec3 at, Color c) {
  // Works for a component with a SetColor method. The caller gets the component and reaches the
  // object through it.
  SceneObject* o = SceneObject::Create(name);
  o->transform().SetPosition(at);
  T* s = o->AddComponent<T>();
  s->SetColor(c);
  return s;
}

template <class T>
T* UiImage(Transform& parent, const char* name, Vec2 pos, Vec2 size, Color c) {
  SceneObject* o = CreateUiObject(name, &parent);
  RectTransform* rt = RectTransform::Of(*o);
  // Both anchors are the same point, so the size delta is the image's full size, and a negative y
  // in pos moves it down from the top edge.
  rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});  // from the top middle
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  T* img = o->AddComponent<T>();
  img->SetColor(c);
  return img;
}

}  // namespace

void BuildPackagesDemo(Scene&) {
  // The scene argument is not used: objects are made through SceneObject::Create and assets
  // through the current engine, so both depend on what is current at the time of the call.
  Engine& engine = Engine::Current();
  RenderSettings::Current().clearColor = {0.09f, 0.11f, 0.16f, 1.0f};
  // Created first but filled in last; no update may run in between.
  DemoDriver* driver = SceneObject::Create("Packages Demo")->AddComponent<DemoDriver>();

  SceneObject* sun = SceneObject::Create("Light");
  sun->AddComponent<Light>();
  sun->transform().SetRotation(Quat::Euler(55, -35, 0));
  SceneObject* ground = SceneObject::Create("Ground");
  ground->AddComponent<MeshRenderer>(PrimitiveType::Plane, Lit(engine, {0.23f, 0.27f, 0.33f, 1}))->castShadows = false;
  ground->transform().SetLocalScale({5, 1, 5});

  // --- spline, follower and the line that draws the path ---
  Spline* path = SceneObject::Create("Path")->AddComponent<Spline>();
  path->SetMode(SplineMode::CatmullRom);
  path->SetClosed(true);
  std::vector<SplinePoint> pts;
  for (int i = 0; i < 7; ++i) {
    // The first point has a = -pi/2, which gives r = 4.5 + 1.2 = 5.7 and the position (0, 0.6,
    // -5.7). The radius swings three times per round between 3.3 and 5.7, and the cameras stand on
    // the same negative z side.
    const float a = float(i) / 7 * 2 * mathf::kPi - mathf::kPi / 2;  // starts on the near side
    const float r = 4.5f + 1.2f * std::sin(3.0f * a);
    pts.emplace_back(Vec3{std::cos(a) * r, 0.6f + 0.5f * std::sin(2.0f * a), std::sin(a) * r});
  }
  path->SetPoints(pts);
  LineRenderer* drawn = path->sceneObject().AddComponent<LineRenderer>();
  std::vector<Vec3> samples;
  // 161 samples, so that the last one, at 1.0, meets the start of the closed path and leaves no
  // gap. They are taken once, after SetPoints; a later change to the spline needs new samples.
  for (int i = 0; i <= 160; ++i) samples.push_back(path->EvaluatePosition(i / 160.0));
  drawn->SetPositions(samples);
  drawn->SetWidth(0.07f);
  drawn->SetColor({0.55f, 0.8f, 1.0f, 0.9f});
  drawn->dashLength = 0.4f;
  drawn->gapLength = 0.2f;

  // The position is only a placeholder, since the follower moves the ball along the path.
  Sphere* runnerBall = Shape<Sphere>("Runner", {}, {1.0f, 0.55f, 0.15f, 1});
  runnerBall->SetRadius(0.35f);
  SplineFollower* runner = runnerBall->sceneObject().AddComponent<SplineFollower>();
  runner->SetSpline(path);
  runner->followSpeed = 3.2f;
  runner->wrap = FollowWrap::Loop;

  // --- camera rig ---
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  // The same colour as clearColor above; change both together.
  camObj->AddComponent<Camera>()->backgroundColor = {0.09f, 0.11f, 0.16f, 1.0f};
  camObj->AddComponent<CameraBrain>()->blendTime = 0.8f;
  VirtualCamera* chase = SceneObject::Create("Chase Camera")->AddComponent<VirtualCamera>();
  chase->transform().SetPosition({0, 16, -14});  // the chase keeps this steep angle
  chase->follow = &runnerBall->transform();
  chase->lookAt = &runnerBall->transform();
  chase->lookAtDamping = 0.15f;
  chase->lens.fieldOfView = 50;
  FramingTransposer* framing = chase->sceneObject().AddComponent<FramingTransposer>();
  framing->cameraDistance = 17;
  framing->damping = 0.25f;
  // Both virtual cameras carry a listener, so a shake is seen whichever of them is in charge.
  chase->sceneObject().AddComponent<ImpulseListener>();
  chase->SetPriority(10);
  VirtualCamera* overview = SceneObject::Create("Overview Camera")->AddComponent<VirtualCamera>();
  overview->transform().SetPosition({0, 17, -12});
  overview->lens.fieldOfView = 50;
  overview->sceneObject().AddComponent<ImpulseListener>();
  // Starts below the chase camera's 10. The driver switches this between 5 and 20, so the chase
  // priority has to stay between the two.
  overview->SetPriority(5);
  ImpulseSource* impulse = SceneObject::Create("Shakes")->AddComponent<ImpulseSource>();

  // --- pool of sparks ---
  SceneObject* sparkTemplate = engine.CreateTemplate("Spark");
  Cone* cone = sparkTemplate->AddComponent<Cone>();
  cone->SetRadius(0.5f);
  cone->SetLength(1.4f);
  cone->SetColor({1.0f, 0.85f, 0.3f, 1});
  cone->castShadows = false;
  sparkTemplate->AddComponent<Spark>();
  ObjectPool* sparks = SceneObject::Create("Spark Pool")->AddComponent<ObjectPool>();
  sparks->SetTemplate(sparkTemplate);
  // A spark every 0.12 s that lives 1.2 s means about 10 at a time, so 12 ready-made ones cover
  // the steady state.
  sparks->preload = 12;

  // --- deformed column ---
  SceneObject* column = SceneObject::Create("Column");
  column->AddComponent<MeshRenderer>(*MakeColumn(engine), Lit(engine, {0.45f, 0.85f, 0.6f, 1}));
  Deformable* deformable = column->AddComponent<Deformable>();
  TwistDeformer* twist = column->AddComponent<TwistDeformer>();
  twist->SetTop(4);
  BendDeformer* bend = column->AddComponent<BendDeformer>();
  // The lowest unit of the column stays upright and the arc starts above it.
  bend->SetBottom(1);
  bend->SetTop(4);
  RippleDeformer* ripple = column->AddComponent<RippleDeformer>();
  ripple->SetAmplitude(0.06f);
  ripple->SetFrequency(2);
  ripple->SetSpeed(6);
  TaperDeformer* taper = column->AddComponent<TaperDeformer>();
  taper->SetTop(4);
  // Narrows the top to 1 - 0.45 = 0.55 of its width and leaves the foot as it is.
  taper->SetFactor(-0.45f);
  // This order is not that of the AddComponent calls. Taper, twist and ripple measure from the y
  // axis, so they belong before the bend, which carries the column off that axis.
  deformable->AddDeformer(taper);
  deformable->AddDeformer(twist);
  deformable->AddDeformer(ripple);
  deformable->AddDeformer(bend);

  // --- vector shapes ---
  Disc* ring = Shape<Disc>("Dashed Ring", {0, 0.03f, 0}, {0.4f, 0.9f, 1.0f, 0.9f});
  ring->transform().SetRotation(Quat::Euler(90, 0, 0));  // lying on the ground
  ring->SetType(DiscType::Ring);
  ring->SetRadius(2.2f);
  ring->SetThickness(0.12f);
  ring->SetDash({true, 0.5f, 0.3f});
  // Radius and thickness are left out here, since the driver writes both on every update.
  Disc* blip = Shape<Disc>("Blip", {}, {1.0f, 1.0f, 1.0f, 0.8f});
  blip->SetType(DiscType::Ring);
  blip->transform().SetRotation(Quat::Euler(90, 0, 0));
  Torus* torus = Shape<Torus>("Torus", {-2.6f, 2.4f, 0.8f}, {0.9f, 0.35f, 0.8f, 1});
  torus->SetRadius(0.7f);
  torus->SetThickness(0.25f);
  Rectangle* panel = Shape<Rectangle>("Panel", {2.8f, 2.0f, 1.2f}, Color::white());
  panel->transform().SetRotation(Quat::Euler(0, 30, 0));
  panel->SetWidth(2.2f);
  panel->SetHeight(1.3f);
  panel->SetCornerRadius(0.3f);
  panel->SetGradient(true);
  panel->SetFillStart({1.0f, 0.4f, 0.5f, 0.9f});
  panel->SetFillEnd({0.3f, 0.5f, 1.0f, 0.9f});
  // Its two ends are set by the driver, from the column's top to the runner.
  Line* tether = Shape<Line>("Tether", {}, {1, 1, 1, 0.6f});
  tether->SetThickness(0.04f);
  tether->SetDash({true, 0.25f, 0.15f});
  Cone* marker = Shape<Cone>("Marker", {-2.6f, 0.01f, -1.5f}, {1.0f, 0.3f, 0.3f, 1});
  marker->transform().SetRotation(Quat::Euler(-90, 0, 0));  // pointing up
  marker->SetRadius(0.3f);
  marker->SetLength(0.8f);
  SceneObject* focus = SceneObject::Create("Overview Focus");
  // The same halfway rule as in the driver's update, so the overview camera aims correctly before
  // the first one.
  focus->transform().SetPosition(marker->transform().position() * 0.5f);
  overview->lookAt = &focus->transform();

  // --- interface: procedural images, a filling bar, a joystick ---
  Canvas* canvas = Canvas::Create("Canvas");
  Transform& ui = canvas->transform();
  SceneObject* titleObj = CreateUiObject("Title", &ui);
  RectTransform* titleRt = RectTransform::Of(*titleObj);
  // Anchored to both upper corners, so the width follows the canvas and the size delta of -60
  // leaves 30 units free on each side.
  titleRt->SetAnchors({0, 1}, {1, 1});
  titleRt->SetSizeDelta({-60, 90});
  titleRt->SetAnchoredPosition({0, -70});
  Label* title = titleObj->AddComponent<Label>();
  title->SetText("Korrin packages");
  title->fontSize = 64;
  title->bold = true;
  title->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);

  ProceduralImageFull* star = UiImage<ProceduralImageFull>(ui, "Star", {-390, -230}, {150, 150}, {1.0f, 0.85f, 0.2f, 1});
  star->SetDrawShape(DrawShape::NStarPolygon);
  star->SetNStarPolygon({5, 38, 4, {}});
  ProceduralImageFull* hex = UiImage<ProceduralImageFull>(ui, "Hexagon", {-200, -230}, {160, 130}, {0.3f, 0.8f, 1.0f, 1});
  hex->SetDrawShape(DrawShape::Hexagon);
  hex->SetHexagon({{10, 10, 10, 10}, {8, 8}, {40, 40}});
  hex->SetOutlineWidth(6);
  hex->SetOutlineColor(Color::white());
  ProceduralImageFull* pent = UiImage<ProceduralImageFull>(ui, "Pentagon", {0, -230}, {140, 150}, {0.55f, 1.0f, 0.5f, 1});
  pent->SetDrawShape(DrawShape::Pentagon);
  pent->SetPentagon({{12, 6, 6, 12}, 10, 55});
  ProceduralImage* tri = UiImage<ProceduralImage>(ui, "Triangle", {200, -230}, {150, 140}, {1.0f, 0.45f, 0.6f, 1});
  tri->SetDrawShape(DrawShape::Triangle);
  tri->SetTriangleCornerRadius({12, 12, 12});
  ProceduralImage* pulse = UiImage<ProceduralImage>(ui, "Pulse", {390, -230}, {150, 150}, Color::white());
  pulse->SetDrawShape(DrawShape::Circle);
  pulse->SetCircleRadius(70);
  pulse->SetFalloffDistance(2);

  ProceduralImageFull* barBack = UiImage<ProceduralImageFull>(ui, "Bar Back", {0, -370}, {860, 56}, {0, 0, 0, 0.45f});
  barBack->SetRectangle({{28, 28, 28, 28}});
  // 10 units smaller than its backing both ways, which leaves a rim of 5. The corner radii, 28 and
  // 23, are half the heights, so both bars have round ends.
  ProceduralImageFull* bar = UiImage<ProceduralImageFull>(ui, "Bar", {0, -370}, {850, 46}, Color::white());
  bar->SetRectangle({{23, 23, 23, 23}});
  // The driver animates the fill amount, which needs the filled image type.
  bar->type = ImageType::Filled;
  GradientEffect g;
  g.enabled = true;
  // Colour keys run from red at 0 through yellow in the middle to green at 1; the second list
  // keeps the alpha at 1 throughout.
  g.gradient.SetKeys({{{1.0f, 0.35f, 0.3f, 1}, 0}, {{1.0f, 0.85f, 0.25f, 1}, 0.5f}, {{0.35f, 0.95f, 0.45f, 1}, 1}},
                     {{1, 0}, {1, 1}});
  bar->SetGradientEffect(g);

  SceneObject* statusObj = CreateUiObject("Status", &ui);
  RectTransform* statusRt = RectTransform::Of(*statusObj);
  statusRt->SetAnchors({0, 1}, {1, 1});
  statusRt->SetSizeDelta({-60, 60});
  statusRt->SetAnchoredPosition({0, -450});
  Label* status = statusObj->AddComponent<Label>();
  status->fontSize = 36;
  status->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
  status->SetColor({0.85f, 0.9f, 1.0f, 1});

  Joystick* stick = Joystick::Create(ui, {0, -700}, {1000, 420}, 130, JoystickMode::Floating);
  // Moves the stick from the anchors it was created with to the bottom middle. The position given
  // to Create no longer fits those anchors, so the next line replaces it with 260 units above the
  // edge.
  RectTransform::Of(stick->sceneObject())->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
  RectTransform::Of(stick->sceneObject())->SetAnchoredPosition({0, 260});

  // A new reference in DemoDriver needs a line here as well, since its OnUpdate does not test for
  // missing ones.
  driver->runner = runner;
  driver->sparks = sparks;
  driver->twist = twist;
  driver->bend = bend;
  driver->ring = ring;
  driver->blip = blip;
  driver->torus = torus;
  driver->tether = tether;
  driver->impulse = impulse;
  driver->overview = overview;
  driver->marker = &marker->transform();
  driver->focus = &focus->transform();
  driver->stick = stick;
  driver->star = star;
  driver->bar = bar;
  driver->pulse = pulse;
  driver->status = status;
}

}  // namespace korrin
