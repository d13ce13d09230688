// The add-on tween demo: every animation on screen is one member of the toolkit's extension
// classes with an endless loop set on its descriptor. A fluted column twists and bends
// (TweenExtDeformer), a sphere's material changes colour (TweenExtSystem), a dashed ring sweeps
// and crawls and a gradient rectangle breathes (TweenExtShape), procedural images change their
// points, corners, strokes and gradient (TweenExtProceduralImage), the title's colour and the post
// volume's weight pulse (TweenExtText, TweenExtRendering).
#if defined(HAVE_KORRIN_PLATFORM_RENDER) && defined(HAVE_KORRIN_TOOLKIT)
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "addons/TweenExtDeformer.hpp"
#include "addons/TweenExtProceduralImage.hpp"
#include "addons/TweenExtShape.hpp"
#include "demo.hpp"
#include "events/TweenExtRendering.hpp"
#include "events/TweenExtSystem.hpp"
#include "events/TweenExtText.hpp"
#include "korrin/render/render.hpp"
#include "korrin/ui/ui.hpp"

namespace korrin::app {
namespace {

// MakeFlutedColumn and the SetTop calls of all three deformers use this one height, so the
// deformed range ends exactly at the mesh's top ring. Change it here and nowhere else.
constexpr float kColumnHeight = 1.6f;

// A column of `kColumnHeight` standing on its object's origin, its cross-section fluted (eight
// ridges) so that a twist shows, cut into many rings so that it bends smoothly.
Mesh* MakeFlutedColumn(Engine& engine) {
  Mesh* m = engine.CreateAsset<Mesh>("Fluted Column");
  // This gives 49 rows of 65 vertices. With eight ridges over 64 segments each ridge gets eight
  // samples; a segment count that is not a multiple of eight would make the ridges uneven.
  constexpr int rings = 48, segments = 64;
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  for (int r = 0; r <= rings; ++r) {
    // The loop runs to `segments` inclusive, so the last vertex of a row repeats the position of
    // the first. The quad at s = 63 can then use s + 1 like the others, with no wrap-around.
    for (int s = 0; s <= segments; ++s) {
      // From -z round through +x, so faces seen from outside wind counter-clockwise.
      const float a = -mathf::kPi / 2 + 2 * mathf::kPi * float(s) / segments;
      // The radius runs between 0.25 and 0.35. At s = 0 the angle is -pi/2 and cos(8a) is 1, a
      // ridge of 0.35; at s = 4 it is -1, a groove of 0.25.
      const float radius = 0.3f + 0.05f * std::cos(8 * a);
      v.push_back({radius * std::cos(a), kColumnHeight * float(r) / rings, radius * std::sin(a)});
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // `a` is a vertex in the lower row and `b` the one straight above it, a full row of 65
      // later. For r = 0 and s = 0 they are 0 and 65, giving the triangles 0, 1, 66 and 0, 66, 65.
      const uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
      idx.insert(idx.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
  }
  // The top, its own vertices so its normals point up.
  const uint32_t centre = static_cast<uint32_t>(v.size());
  // `centre` was taken before this push, so it is the index this vertex receives: 49 * 65 = 3185.
  v.push_back({0, kColumnHeight, 0});
  // Copies the last ring, which starts at 48 * 65 = 3120, so that rim copy s sits at centre + 1 +
  // s. The source is an element of the vector being grown, which push_back handles even when it
  // reallocates.
  for (int s = 0; s <= segments; ++s) v.push_back(v[rings * (segments + 1) + s]);
  for (int s = 0; s < segments; ++s) idx.insert(idx.end(), {centre, centre + 1 + s + 1, centre + 1 + s});
  m->SetVertices(v);
  m->SetTriangles(idx);
  // Normals depend on both positions and triangles, so this has to follow the two calls above.
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

// Creates a new material on each call, so recolouring or tweening one object's material leaves the
// others alone.
Material* Lit(Color c) {
  Material* m = Engine::Current().CreateAsset<Material>(&Shader::Lit());
  m->SetColor(c);
  return m;
}

// S has to be a component with SetColor(Color). The position is in world space; type, size and
// dashes are left to the caller, who sets them on the returned component.
template <class S>
S* Shape(const char* name, Vec3 at, Color c) {
  SceneObject* o = SceneObject::Create(name);
  o->transform().SetPosition(at);
  S* s = o->AddComponent<S>();
  s->SetColor(c);
  return s;
}

template <class I>
I* UiShape(Transform& parent, const char* name, Vec2 at, Vec2 size, Color c, DrawShape shape) {
  SceneObject* o = CreateUiObject(name, &parent);
  RectTransform* rt = RectTransform::Of(*o);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
  I* img = o->AddComponent<I>();
  img->SetColor(c);
  img->SetDrawShape(shape);
  return img;
}

// The text also names the object. Both anchors are the same point, so the size delta is the full
// box: at font size 68 it is 1000 by 108.8. `at` is the offset from that anchor, so {0, -110} with
// anchor {0.5, 1} lies 110 below the canvas's top edge.
Label* Text(Transform& parent, const char* text, Vec2 anchor, Vec2 at, float size, bool bold, Color c) {
  SceneObject* o = CreateUiObject(text, &parent);
  RectTransform* rt = RectTransform::Of(*o);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta({1000, size * 1.6f});
  rt->SetAnchoredPosition(at);
  Label* l = o->AddComponent<Label>();
  l->SetText(text);
  l->fontSize = size;
  l->bold = bold;
  l->SetColor(c);
  l->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
  return l;
}

// Endless there-and-back with a smooth turn at each end.
TweenDescr Swing(TweenDescr d, float seconds) {
  // The tweens passed in carry no duration of their own here, so it is set together with the
  // easing. Motions that must keep going one way, such as the dash offset and the star's rotation,
  // use setRepeat(-1) instead.
  return d.setDuration(seconds).setEase(TweenEase::InOutSine).setLoopPingPong();
}

// Swaps the bar's gradient between two palettes, one chained sequence at a time.
struct GradientSwapper : Component {
  Ref<ProceduralImageFull> bar;
  // BuildAddonsDemo fills the bar and the palettes after AddComponent has returned, so nothing may
  // read them in OnCreate.
  Gradient palettes[2];
  int next = 0;
  void OnStart() override {
    TweenExt::Every(*this, 1.0f, [this] {
      // The bar is looked up and tested on each tick; without one the tick starts no tween but
      // still moves on to the other palette.
      if (ProceduralImageFull* b = bar.get()) TweenExtProceduralImage::TweenGradient(*b, palettes[next]);
      // Turns 0 into 1 and 1 into 0, so the index stays within the two palettes.
      next = 1 - next;
    }).setOnCompleteOnStart();
  }
};

void BuildAddonsDemo(Scene&) {
  const Color background{0.08f, 0.09f, 0.15f, 1};
  RenderSettings::Current().clearColor = background;
  RenderSettings::Current().ambient = Color{0.6f, 0.62f, 0.72f, 1};
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform().SetPosition({0, 0.2f, -10});
  Camera* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 40;
  cam->backgroundColor = background;
  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetEulerAngles({30, 25, 0});
  sun->AddComponent<Light>()->intensity = 1.1f;

  // --- deformers: a fluted column twisting and bending ---
  SceneObject* column = SceneObject::Create("Column");
  // The mesh stands on its origin, so the column spans y 1.34 to 2.94. Its middle, 2.14, is level
  // with the ball at 2.13.
  column->transform().SetPosition({-1.05f, 1.34f, 0});
  column->AddComponent<MeshRenderer>(*MakeFlutedColumn(Engine::Current()), Lit({0.35f, 0.85f, 0.62f, 1}))
      ->castShadows = false;
  auto* deformable = column->AddComponent<Deformable>();
  auto* twist = column->AddComponent<TwistDeformer>();
  twist->SetTop(kColumnHeight);
  auto* bend = column->AddComponent<BendDeformer>();
  bend->SetTop(kColumnHeight);
  auto* taper = column->AddComponent<TaperDeformer>();
  taper->SetTop(kColumnHeight);
  // Taper and twist work about the column's straight axis, so the bend, which curves that axis, is
  // added last.
  deformable->AddDeformer(taper);
  deformable->AddDeformer(twist);
  deformable->AddDeformer(bend);
  Swing(TweenExtDeformer::TweenEndAngle(*twist, 150.0f), 1.3f);
  // The bend and taper ranges both cross zero, so the column passes through its upright, untapered
  // form on each swing. The three durations differ, which keeps the motions from falling into
  // step.
  Swing(TweenExtDeformer::TweenAngle(*bend, Vec2{-40, 40}), 1.7f);
  Swing(TweenExtDeformer::TweenFactor(*taper, Vec2{0.3f, -0.45f}), 1.1f);

  // --- a material: a sphere changing colour ---
  SceneObject* ball = SceneObject::Create("Ball");
  ball->transform().SetPosition({1.05f, 2.13f, 0});
  ball->transform().SetLocalScale({1.25f, 1.25f, 1.25f});
  MeshRenderer* ballRenderer = ball->AddComponent<MeshRenderer>(PrimitiveType::Sphere, Lit({1.0f, 0.55f, 0.2f, 1}));
  ballRenderer->castShadows = false;
  // Taken from the renderer and not kept from Lit, so that both tweens act on the material the
  // renderer draws with.
  Material& ballMaterial = ballRenderer->material();
  Swing(TweenExtSystem::TweenColor(ballMaterial, Color{0.85f, 0.3f, 0.95f, 1}), 1.6f);
  // The same 1.6 s as the base colour, so the two reach their ends together.
  Swing(TweenExtSystem::TweenColor(ballMaterial, "_EmissionColor", Color{0.25f, 0.1f, 0.3f, 1}), 1.6f);

  // --- shapes: a dashed ring with a pie inside, a gradient rectangle ---
  const Vec3 ringAt{-1.05f, 0.09f, 0};
  Disc* ring = Shape<Disc>("Ring", ringAt, {0.45f, 0.85f, 1.0f, 1});
  ring->SetType(DiscType::Ring);
  ring->SetRadius(0.62f);
  ring->SetThickness(0.1f);
  ring->SetDash({true, 0.22f, 0.12f});
  TweenExtShape::TweenDashOffset(*ring, 1.0f).setDuration(1.2f).setRepeat(-1);
  Swing(TweenExtShape::TweenThick(*ring, Vec2{0.06f, 0.16f}), 0.9f);
  Disc* pie = Shape<Disc>("Pie", ringAt, {1.0f, 0.8f, 0.3f, 1});
  // Even if the ring's greatest thickness, 0.16, lay wholly inside its radius, the hole would be
  // 0.62 - 0.16 = 0.46, so a pie of 0.42 stays clear of it.
  pie->SetRadius(0.42f);
  Swing(TweenExtShape::TweenAngleEnd(*pie, Vec2{40, 320}), 2.2f);
  Swing(TweenExtShape::TweenAngleStart(*pie, 0.0f, 60.0f), 1.4f);

  Rectangle* panel = Shape<Rectangle>("Panel", {1.05f, 0.09f, 0}, Color::white());
  panel->SetHeight(1.05f);
  panel->SetGradient(true);
  panel->SetGradientAngle(90);
  panel->SetFillStart({0.35f, 0.45f, 1.0f, 1});
  panel->SetFillEnd({1.0f, 0.4f, 0.55f, 1});
  Swing(TweenExtShape::TweenWidth(*panel, Vec2{1.0f, 1.55f}), 1.5f);
  // The largest corner radius, 0.45, stays under half the height (0.525) and half the narrowest
  // width (0.5), so opposite corners do not meet.
  Swing(TweenExtShape::TweenRadius(*panel, Vec2{0.05f, 0.45f}), 1.9f);
  Swing(TweenExtShape::TweenFillEnd(*panel, Color{1.0f, 0.85f, 0.3f, 1}), 1.2f);

  // --- post-processing: the vignette and saturation breathe ---
  auto* volume = SceneObject::Create("Post")->AddComponent<PostProcessVolume>();
  volume->settings.vignetteIntensity = 0.75f;
  volume->settings.vignetteSmoothness = 0.5f;
  volume->settings.saturation = 30;
  // The weight governs how strongly the settings above count, so one tween moves vignette and
  // saturation together.
  Swing(TweenExtRendering::TweenWeight(*volume, Vec2{1, 0.3f}), 1.5f);

  // --- interface: captions and procedural images ---
  Canvas* canvas = Canvas::Create("Canvas");
  Transform& ui = canvas->transform();
  const Color caption{0.75f, 0.8f, 0.95f, 1};
  Label* title = Text(ui, "Tamsor add-on tweens", {0.5f, 1}, {0, -110}, 68, true, Color::white());
  Swing(TweenExtText::TweenColor(*title, Color{1.0f, 0.82f, 0.35f, 1}), 1.8f);
  // These captions are placed in canvas units from the centre, while the objects they name are
  // placed in world units. Moving the camera or changing its field of view shifts the objects but
  // not the captions.
  Text(ui, "deformers", {0.5f, 0.5f}, {-290, 250}, 34, false, caption);
  Text(ui, "material colour", {0.5f, 0.5f}, {290, 250}, 34, false, caption);
  Text(ui, "ring and pie", {0.5f, 0.5f}, {-290, -262}, 34, false, caption);
  Text(ui, "rectangle", {0.5f, 0.5f}, {290, -262}, 34, false, caption);
  Text(ui, "procedural images", {0.5f, 0.5f}, {0, -735}, 34, false, caption);
  Text(ui, "post volume weight: the vignette", {0.5f, 0.5f}, {0, -850}, 34, false, caption);

  // The four images of this row are 250 apart, at x -375, -125, 125 and 375.
  auto* star = UiShape<ProceduralImage>(ui, "Star", {-375, -450}, {170, 170}, {1.0f, 0.82f, 0.25f, 1},
                                        DrawShape::NStarPolygon);
  star->SetStarPolygonInset(30);
  star->SetStarPolygonCornerRadius(6);
  Swing(TweenExtProceduralImage::TweenSideCount(*star, Vec2{3, 9}), 2.4f);
  // A whole turn ends in the orientation it began with, so the restart causes no jump in angle.
  TweenExtProceduralImage::TweenRotation(*star, 360.0f).setDuration(4).setRepeat(-1);

  auto* hex = UiShape<ProceduralImageFull>(ui, "Hexagon", {-125, -450}, {180, 150}, {0.35f, 0.8f, 1.0f, 1},
                                           DrawShape::Hexagon);
  hex->SetOutlineWidth(5);
  hex->SetOutlineColor(Color::white());
  Swing(TweenExtProceduralImage::TweenCornerRadius(*hex, Vec2{0, 24}), 1.3f);
  Swing(TweenExtProceduralImage::TweenTipSize(*hex, Vec2{10, 55}), 1.7f);

  auto* pent = UiShape<ProceduralImageFull>(ui, "Pentagon", {125, -450}, {150, 165}, {0.55f, 1.0f, 0.5f, 1},
                                            DrawShape::Pentagon);
  pent->SetPentagon({{10, 4, 4, 10}, 8, 55});
  Swing(TweenExtProceduralImage::TweenTipRadius(*pent, Vec2{0, 30}), 1.5f);
  Swing(TweenExtProceduralImage::TweenColor(*pent, Color{0.3f, 0.9f, 0.85f, 1}), 2.0f);

  auto* pulse = UiShape<ProceduralImage>(ui, "Pulse", {375, -450}, {170, 170}, Color::white(), DrawShape::Circle);
  // A circle of 144 across in a box of 170 leaves 13 on each side, enough for the outline's
  // greatest width of 12.
  pulse->SetCircleRadius(72);
  pulse->SetOutlineColor({1.0f, 0.4f, 0.55f, 1});
  Swing(TweenExtProceduralImage::TweenStroke(*pulse, Vec2{6, 40}), 1.2f);
  Swing(TweenExtProceduralImage::TweenOutline(*pulse, Vec2{0, 12}), 1.2f);
  Swing(TweenExtProceduralImage::TweenFallOff(*pulse, Vec2{1, 10}), 2.6f);

  auto* barBack = UiShape<ProceduralImageFull>(ui, "Bar Back", {0, -625}, {880, 60}, {0, 0, 0, 0.45f},
                                               DrawShape::Rectangle);
  barBack->SetRectangle({{30, 30, 30, 30}});
  auto* bar = UiShape<ProceduralImageFull>(ui, "Bar", {0, -625}, {866, 46}, Color::white(), DrawShape::Rectangle);
  // The corner radius is half the height, 23 of 46 as 30 of 60 in the back, which makes both ends
  // round. The bar is 14 smaller in each direction, leaving an even rim of 7; keep these numbers
  // together when resizing.
  bar->SetRectangle({{23, 23, 23, 23}});
  // The fill amount that TweenFill moves below applies to an image of this type.
  bar->type = ImageType::Filled;
  GradientEffect g;
  g.enabled = true;
  g.gradient.SetKeys({{{1.0f, 0.35f, 0.3f, 1}, 0}, {{1.0f, 0.85f, 0.25f, 1}, 0.5f}, {{0.35f, 0.95f, 0.45f, 1}, 1}},
                     {{1, 0}, {1, 1}});
  // This gradient is only the starting point: the swapper begins with palettes[0] and then
  // alternates between its own two.
  bar->SetGradientEffect(g);
  Swing(TweenExtProceduralImage::TweenFill(*bar, Vec2{0.25f, 1}), 2.0f);
  auto* swapper = SceneObject::Create("Gradient Swapper")->AddComponent<GradientSwapper>();
  swapper->bar = bar;
  swapper->palettes[0].SetKeys({{{0.3f, 0.5f, 1.0f, 1}, 0}, {{0.85f, 0.4f, 1.0f, 1}, 1}}, {{1, 0}, {1, 1}});
  swapper->palettes[1].SetKeys({{{1.0f, 0.35f, 0.3f, 1}, 0}, {{0.35f, 0.95f, 0.45f, 1}, 1}}, {{1, 0}, {1, 1}});
}

}  // namespace

int RunAddonsDemo(Engine& engine, const Options& options, bool window) {
  // The headless length is left out, so DemoScene's default of 3 seconds applies.
  return RunSceneDemo(engine, options, window, {"Add-ons Demo", "addons", BuildAddonsDemo});
}

}  // namespace korrin::app
#endif
