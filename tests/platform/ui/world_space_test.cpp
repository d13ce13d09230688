// World-space canvases without GL: the projection and bake-size maths, the quad encoding, and what
// a world canvas's renderer submits (placement on a block's face through hops, slides, shakes and
// throws, billboards, its own material whatever the block's renderers hold). Also: screen-space
// root canvases under scene objects keep covering the screen, and world canvases stay out of the
// screen's quads and hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "korrin/render/render.hpp"
#include "korrin/ui/world_space.hpp"
#include "ui_test_support.hpp"

using namespace korrin;
using korrin_test::ExpectVec2;

namespace {

void ExpectVec3(Vec3 a, Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class WorldSpace : public korrin_test::UiTest {
 protected:
  WorldSpace() {
    Screen::SetSize(540, 960);
    SceneObject* o = SceneObject::Create("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 5, -4});
    o->transform().LookAt(Vec3{0, 0, 1.5f});
    cam = o->AddComponent<Camera>();
    cam->fieldOfView = 50;
  }

  // A unit block with its number lying on its top face, as the game's blocks carry it.
  Label* MakeBlock(Vec3 pos, const char* number) {
    SceneObject* block = SceneObject::Create("Block");
    block->transform().SetPosition(pos);
    block->AddComponent<MeshRenderer>(PrimitiveType::Cube, engine.CreateAsset<Material>(&Shader::Lit()));
    Canvas* face = Canvas::CreateWorldSpace("Health", &block->transform(), {100, 100}, 0.01f);
    face->transform().SetLocalPosition({0, 0.5f, 0});
    face->transform().SetLocalEulerAngles({90, 0, 0});
    Label* label = face->sceneObject().AddComponent<RichLabel>();
    label->fontSize = 70;
    label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label->SetText(number);
    return label;
  }

  // What the label's canvas submits for the main camera this frame.
  std::vector<DrawItem>& Submitted(Label* label) {
    queue.Begin(*cam, 0.0f);
    label->sceneObject().GetComponent<Renderer>()->Submit(queue);
    return queue.items();
  }

  Camera* cam = nullptr;
  RenderQueue queue;
};

TEST_F(WorldSpace, ProjectedPixelsPerUnitIsTheCamerasScreenScale) {
  const Mat4 vp = cam->viewProjectionMatrix();
  const Rect viewport = cam->pixelRect();
  // Planes in front of the camera, turned every way: the longer projected unit axis, measured
  // against the camera's own world-to-screen mapping over a small step.
  const Quat turns[] = {Quat::identity(), Quat::Euler(90, 0, 0), Quat::Euler(30, 40, 10), Quat::Euler(-60, 0, 25)};
  const Vec3 places[] = {{0, 0.5f, 1.5f}, {2, 1, 6}, {-1, 0, 12}};
  for (const Quat& q : turns)
    for (const Vec3& p : places) {
      const Mat4 m = Mat4::TRS(p, q, {0.01f, 0.01f, 0.01f});
      const float h = 0.5f;  // local units
      float expected = 0.0f;
      for (Vec3 axis : {Vec3{h, 0, 0}, Vec3{0, h, 0}}) {
        Vec3 a = cam->WorldToScreenPoint(m.MultiplyPoint3x4(axis * -1.0f));
        Vec3 b = cam->WorldToScreenPoint(m.MultiplyPoint3x4(axis));
        expected = std::max(expected, Vec2::Distance({a.x, a.y}, {b.x, b.y}) / (2 * h));
      }
      EXPECT_NEAR(ProjectedPixelsPerUnit(vp, viewport, m, {0, 0}), expected, expected * 2e-3f);
    }
  // Behind the camera nothing is on screen.
  EXPECT_EQ(ProjectedPixelsPerUnit(vp, viewport, Mat4::Translate({0, 5, -10}), {0, 0}), 0.0f);
  // Twice the screen resolution, twice the pixels.
  Rect big{0, 0, viewport.width * 2, viewport.height * 2};
  const Mat4 m = Mat4::TRS({0, 0.5f, 1.5f}, Quat::Euler(90, 0, 0), {0.01f, 0.01f, 0.01f});
  EXPECT_NEAR(ProjectedPixelsPerUnit(vp, big, m, {0, 0}), 2 * ProjectedPixelsPerUnit(vp, viewport, m, {0, 0}), 1e-4f);
}

struct BakeCase {
  float projected;
  int current;
  int expected;
};

// Failures name the case, not the bytes of the parameter.
void PrintTo(const BakeCase& c, std::ostream* os) { *os << c.projected << " px, baked " << c.current; }

class WorldBakeSize : public ::testing::TestWithParam<BakeCase> {};

TEST_P(WorldBakeSize, StepsWithHysteresis) {
  const BakeCase& c = GetParam();
  EXPECT_EQ(WorldGlyphPixelSize(c.projected, c.current), c.expected) << c.projected << " px, baked " << c.current;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldBakeSize,
    ::testing::Values(BakeCase{9.4f, 0, 9},        // small sizes: whole pixels
                      BakeCase{9.6f, 9, 9},        // kept within a pixel
                      BakeCase{10.1f, 9, 10},      // moved on past it
                      BakeCase{60.0f, 0, 59},      // ladder of about 8 %: 16 * 1.08^17 = 59
                      BakeCase{63.5f, 59, 59},     // nearly 8 % larger: still baked at 59
                      BakeCase{55.0f, 59, 59},     // 7 % smaller: still 59
                      BakeCase{66.0f, 59, 64},     // left the step: the nearest rung
                      BakeCase{0.0f, 40, 40},      // not on screen: keep what there is
                      BakeCase{-3.0f, 0, 1},
                      BakeCase{5000.0f, 0, 255},   // the last rung: larger text is magnified, not baked huge
                      BakeCase{NAN, 12, 12}),
    [](const ::testing::TestParamInfo<BakeCase>& info) {
      // "Projected9_4Baked0", "ProjectedMinus3Baked0", "ProjectedNaNBaked12"
      const BakeCase& c = info.param;
      char px[32];
      std::snprintf(px, sizeof px, "%g", static_cast<double>(c.projected));
      if (std::isnan(c.projected)) std::snprintf(px, sizeof px, "NaN");
      std::string name = "Projected";
      for (const char* ch = px; *ch; ++ch) name += *ch == '.' ? std::string("_") : *ch == '-' ? std::string("Minus") : std::string(1, *ch);
      return name + "Baked" + std::to_string(c.current);
    });

TEST(WorldBakeSizeSweep, TextMovingInDepthRebakesRarelyAndNeverFlipsBack) {
  // Text growing smoothly from 20 to 200 px re-bakes a few dozen times, each time by about a step;
  // hovering around a switch point re-bakes once.
  int current = WorldGlyphPixelSize(20.0f, 0), changes = 0;
  for (int i = 0; i <= 1000; ++i) {
    const float p = 20.0f * std::pow(10.0f, static_cast<float>(i) / 1000.0f);
    const int next = WorldGlyphPixelSize(p, current);
    if (next != current) {
      ++changes;
      EXPECT_GT(next, current);
      EXPECT_LE(std::fabs(p / static_cast<float>(next) - 1.0f), 0.05f) << "re-baked near the size shown";
    }
    EXPECT_LE(std::fabs(p / static_cast<float>(next) - 1.0f), 0.09f) << "drawn within a step of its bake";
    current = next;
  }
  EXPECT_GT(changes, 20);
  EXPECT_LT(changes, 40);
  current = 59;
  int flips = 0;
  for (int i = 0; i < 200; ++i) {
    const float p = 63.7f * (1.0f + 0.01f * std::sin(static_cast<float>(i)));  // jitter at the edge
    const int next = WorldGlyphPixelSize(p, current);
    flips += next != current;
    current = next;
  }
  EXPECT_LE(flips, 1);
}

TEST(WorldQuads, EncodeAParallelogramAndItsUvAndRefuseOtherShapes) {
  UiQuad q;
  q.corners[0] = {10, 20};
  q.corners[1] = {12, 50};
  q.corners[2] = {52, 50};
  q.corners[3] = {50, 20};  // a sheared box: still a parallelogram
  q.uv[0] = {0.25f, 0.5f};
  q.uv[1] = {0.25f, 0.75f};
  q.uv[2] = {0.5f, 0.75f};
  q.uv[3] = {0.5f, 0.5f};
  const Mat4 canvas = Mat4::TRS({1, 2, 3}, Quat::Euler(90, 30, 0), {0.01f, 0.01f, 0.01f});
  Mat4 m;
  ASSERT_TRUE(WorldQuadMatrix(q, canvas, m));
  Vec3 corners[4];
  WorldQuadCorners(m, corners);
  for (int i = 0; i < 4; ++i)
    ExpectVec3(corners[i], canvas.MultiplyPoint3x4({q.corners[i].x, q.corners[i].y, 0}), 1e-5f, "corner");
  EXPECT_FLOAT_EQ(m(3, 0), 0.25f);
  EXPECT_FLOAT_EQ(m(3, 1), 0.5f);
  EXPECT_FLOAT_EQ(m(3, 2), 0.5f);
  EXPECT_FLOAT_EQ(m(3, 3), 0.75f);
  // The sort depth the renderer reads is the quad's first corner.
  ExpectVec3(m.Translation(), corners[0], 1e-5f);

  UiQuad triangle = q;  // a radial fill's piece
  triangle.corners[2] = triangle.corners[3];
  EXPECT_FALSE(WorldQuadMatrix(triangle, canvas, m));
  UiQuad turnedUv = q;
  turnedUv.uv[1] = {0.3f, 0.75f};
  EXPECT_FALSE(WorldQuadMatrix(turnedUv, canvas, m));
}

TEST_F(WorldSpace, BillboardKeepsPositionAndScaleAndTakesTheCamerasAxes) {
  const Quat camRot = cam->transform().rotation();
  const Mat4 canvas = Mat4::TRS({2, 1, 4}, Quat::Euler(90, 45, 0), {0.02f, 0.02f, 0.02f});
  const Mat4 b = BillboardMatrix(canvas, camRot);
  ExpectVec3(b.Translation(), {2, 1, 4}, 1e-6f);
  ExpectVec3(b.MultiplyVector({1, 0, 0}), cam->transform().right() * 0.02f, 1e-6f, "x is the camera's right");
  ExpectVec3(b.MultiplyVector({0, 1, 0}), cam->transform().up() * 0.02f, 1e-6f, "y is the camera's up");
}

TEST_F(WorldSpace, TextDepthWinsOnItsFaceAndLosesToAnythingNearer) {
  const Mat4 vp = cam->viewProjectionMatrix();
  const Vec3 eye = cam->transform().position();
  // A face point at distances from close to the far end of a playfield, seen along varied rays.
  for (float d : {2.0f, 6.0f, 15.0f, 40.0f}) {
    for (Vec3 dir : {Vec3{0, -0.8f, 0.6f}, Vec3{0.3f, -0.5f, 0.81f}}) {
      const Vec3 n = dir.Normalized();
      const Vec3 onFace = eye + n * d;
      const float face = vp.MultiplyPoint(onFace).z;
      const float text = WorldTextDepth(vp, eye, onFace);
      EXPECT_LT(text, face) << "text on the face passes the depth test at " << d;
      // The difference is well above a 24-bit depth buffer's step there.
      EXPECT_GT(face - text, 16.0f * 2.0f / 16777216.0f) << d;
      // A surface nearer by 2 % of the distance (another block in front) still hides the text.
      const float nearer = vp.MultiplyPoint(eye + n * (d * 0.98f)).z;
      EXPECT_LT(nearer, text) << d;
    }
  }
}

// --- what a world canvas submits ---

TEST_F(WorldSpace, LabelOnTopFaceFollowsTheBlockThroughHopSlideShakeAndThrow) {
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "12");
  Transform& block = label->transform().parent()->transform();
  Step();
  struct Pose {
    const char* what;
    Vec3 position;
    Vec3 euler;
  };
  const Pose poses[] = {{"resting", {0, 0.5f, 1.5f}, {0, 0, 0}},
                        {"mid-hop", {0, 1.0f, 1.5f}, {0, 0, 0}},
                        {"sliding a row", {0, 0.5f, 0.9f}, {0, 0, 0}},
                        {"shaking", {0.05f, 0.5f, 1.5f}, {0, 0, 6}},
                        {"thrown, tumbling", {0.2f, 2.5f, 2.0f}, {-70, 15, 0}}};
  for (const Pose& p : poses) {
    block.SetPosition(p.position);
    block.SetEulerAngles(p.euler);
    const std::vector<DrawItem>& items = Submitted(label);
    ASSERT_EQ(items.size(), 2u) << p.what << ": a quad per digit";
    for (const DrawItem& it : items) {
      Vec3 corners[4];
      WorldQuadCorners(it.model, corners);
      for (const Vec3& c : corners) {
        const Vec3 local = block.InverseTransformPoint(c);
        EXPECT_NEAR(local.y, 0.5f, 1e-4f) << p.what << ": on the top face's plane";
        EXPECT_LT(std::fabs(local.x), 0.5f) << p.what;
        EXPECT_LT(std::fabs(local.z), 0.5f) << p.what;
      }
      ExpectVec3(it.sortPoint, block.TransformPoint({0, 0.5f, 0}), 1e-4f, p.what);
    }
    // The digits read left to right from the camera's side and upright away from it.
    Vec3 first[4], second[4];
    WorldQuadCorners(items[0].model, first);
    WorldQuadCorners(items[1].model, second);
    EXPECT_LT(block.InverseTransformPoint(first[0]).x, block.InverseTransformPoint(second[0]).x) << p.what;
    EXPECT_LT(block.InverseTransformPoint(first[0]).z, block.InverseTransformPoint(first[1]).z) << p.what;
  }
}

TEST_F(WorldSpace, TextDrawsWithItsOwnMaterialWhateverTheBlocksRenderersHold) {
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "5");
  SceneObject& block = label->transform().parent()->sceneObject();
  Step();
  const Material* textMaterial = Submitted(label).at(0).material;
  const Texture* atlas = queue.items()[0].textureOverride;
  ASSERT_NE(textMaterial, nullptr);
  EXPECT_NE(textMaterial, block.GetComponent<MeshRenderer>()->DrawMaterial(0));
  EXPECT_EQ(atlas, DefaultFontFace(false)->Atlas(label->layout().pixelSize()));

  // The grey-out swap: every renderer below the block, the text's own included.
  Material* grey = engine.CreateAsset<Material>(&Shader::Lit());
  grey->SetColor(Color::grey());
  std::vector<Renderer*> renderers;
  block.GetComponentsInChildren<Renderer>(renderers);
  for (Renderer* r : renderers) {
    r->SetSharedMaterial(grey);
    r->material().SetColor(Color::grey());  // and an instance of its own, as tweens make
  }
  Step();
  const DrawItem& after = Submitted(label).at(0);
  EXPECT_EQ(after.material, textMaterial);
  EXPECT_EQ(after.textureOverride, atlas);
  EXPECT_EQ(after.tint, label->color());
  EXPECT_EQ(textMaterial->color(), Color::white()) << "nothing wrote into the text's material";
}

TEST_F(WorldSpace, FacingTheCameraTurnsTheQuadsToIt) {
  Label* label = MakeBlock({1, 0.5f, 3}, "8");
  Canvas* canvas = label->sceneObject().GetComponent<Canvas>();
  canvas->faceCamera = true;
  Step();
  const DrawItem& it = Submitted(label).at(0);
  Vec3 c[4];
  WorldQuadCorners(it.model, c);
  const Vec3 right = (c[3] - c[0]).Normalized(), up = (c[1] - c[0]).Normalized();
  ExpectVec3(right, cam->transform().right(), 1e-4f, "glyph width along the camera's right");
  ExpectVec3(up, cam->transform().up(), 1e-4f, "glyph height along the camera's up");
}

TEST_F(WorldSpace, GlyphsRebakeWhenTheProjectedSizeChangesEnoughOnly) {
  Label* label = MakeBlock({0, 0.5f, 4}, "9");
  Step();
  Submitted(label);
  const int far = label->layout().pixelSize();
  const float projected = label->fontSize * ProjectedPixelsPerUnit(cam->viewProjectionMatrix(), cam->pixelRect(),
                                                                   label->transform().localToWorldMatrix(), {0, 0});
  EXPECT_NEAR(static_cast<float>(far), projected, projected * 0.09f);
  // A nudge of the camera (a shake) keeps the atlas.
  cam->transform().Translate({0.02f, 0.01f, 0.03f}, Space::World);
  Submitted(label);
  EXPECT_EQ(label->layout().pixelSize(), far);
  // Twice the resolution bakes about twice the pixels.
  Screen::SetSize(1080, 1920);
  Submitted(label);
  EXPECT_NEAR(static_cast<float>(label->layout().pixelSize()), 2.0f * static_cast<float>(far), 0.09f * 2.0f * static_cast<float>(far));
  // Items name the atlas of the size now baked.
  EXPECT_EQ(queue.items().at(0).textureOverride, DefaultFontFace(false)->Atlas(label->layout().pixelSize()));
}

TEST_F(WorldSpace, CopiesOfABlockDrawTheirOwnNumbers) {
  Label* label = MakeBlock({0, 0.5f, 2}, "4");
  SceneObject& block = label->transform().parent()->sceneObject();
  SceneObject* copy = engine.Instantiate(block);
  copy->transform().SetPosition({2, 0.5f, 2});
  Step();
  Label* copyLabel = copy->transform().GetChild(0)->sceneObject().GetComponent<Label>();
  ASSERT_NE(copyLabel, nullptr);
  copyLabel->SetText("6");
  std::vector<Renderer*> renderers;
  copyLabel->sceneObject().GetComponents<Renderer>(renderers);
  EXPECT_EQ(renderers.size(), 1u) << "one text renderer on the copy";
  const DrawItem it = Submitted(copyLabel).at(0);
  Vec3 c[4];
  WorldQuadCorners(it.model, c);
  EXPECT_NEAR(copy->transform().InverseTransformPoint(c[0]).y, 0.5f, 1e-4f) << "on the copy's face";
  EXPECT_EQ(Submitted(label).size(), 1u) << "the original still draws its own";
}

TEST_F(WorldSpace, ImagesAndRichTextKeepTheirApiInWorldSpace) {
  Canvas* sign = Canvas::CreateWorldSpace("Sign", nullptr, {200, 100}, 0.01f);
  sign->transform().SetPosition({0, 1, 3});
  Image* panel = MakeImage(sign->transform(), "Panel", {0, 0}, {200, 100});
  panel->SetColor(Color{0.2f, 0.3f, 0.4f, 0.5f});
  Image* bar = MakeImage(sign->transform(), "Bar", {0, -40}, {200, 20});
  bar->type = ImageType::Filled;
  bar->SetFillAmount(0.25f);
  Image* dial = MakeImage(sign->transform(), "Dial", {80, 30}, {40, 40});
  dial->type = ImageType::Filled;
  dial->fillMethod = FillMethod::Radial360;  // screen-space only: world space draws none of it
  dial->SetFillAmount(0.6f);
  RectTransform* textRect = MakeRect(sign->transform(), "Text", {0, 0}, {200, 60});
  auto* text = textRect->sceneObject().AddComponent<RichLabel>();
  text->fontSize = 40;
  text->SetText("a<color=#FF0000>b</color>");
  Step();
  queue.Begin(*cam, 0.0f);
  sign->sceneObject().GetComponent<Renderer>()->Submit(queue);
  const std::vector<DrawItem>& items = queue.items();
  ASSERT_EQ(items.size(), 4u) << "panel, bar, two glyphs";
  const Material* imageMaterial = UiSystem::Get().worldImageMaterial();
  EXPECT_EQ(items[0].material, imageMaterial);
  EXPECT_EQ(items[0].textureOverride, &Texture::White());
  EXPECT_EQ(items[0].tint, panel->color());
  Vec3 c[4];
  WorldQuadCorners(items[0].model, c);
  ExpectVec3(c[0], {-1, 0.5f, 3}, 1e-4f, "panel bottom-left");
  ExpectVec3(c[2], {1, 1.5f, 3}, 1e-4f, "panel top-right");
  WorldQuadCorners(items[1].model, c);
  EXPECT_NEAR(c[3].x - c[0].x, 0.5f, 1e-4f) << "a quarter of the 2 m bar";
  EXPECT_EQ(items[2].material, UiSystem::Get().worldGlyphMaterial());
  EXPECT_EQ(items[2].tint, Color::white());
  EXPECT_EQ(items[3].tint, Color::red()) << "the tagged run keeps its colour";
}

// A block template kept inactive, then activated (as pools and level templates do): the canvas
// gets its renderer when it is first enabled, once, and draws.
TEST_F(WorldSpace, CanvasMadeUnderAnInactiveParentDrawsOnceActivated) {
  SceneObject* holder = SceneObject::Create("Template");
  holder->SetActive(false);
  Canvas* face = Canvas::CreateWorldSpace("Health", &holder->transform(), {100, 100}, 0.01f);
  face->sceneObject().AddComponent<Label>()->SetText("2");
  EXPECT_EQ(face->sceneObject().GetComponent<Renderer>(), nullptr);
  const size_t before = Renderer::Enabled().size();
  holder->SetActive(true);
  Step();
  std::vector<Renderer*> renderers;
  face->sceneObject().GetComponents<Renderer>(renderers);
  ASSERT_EQ(renderers.size(), 1u);
  EXPECT_EQ(Renderer::Enabled().size(), before + 1) << "registered once";
  queue.Begin(*cam, 0.0f);
  renderers[0]->Submit(queue);
  EXPECT_EQ(queue.items().size(), 1u);
  // Switched to screen space it draws with the interface instead, and no longer in the scene.
  face->renderMode = CanvasRenderMode::ScreenSpace;
  Step();
  queue.Begin(*cam, 0.0f);
  renderers[0]->Submit(queue);
  EXPECT_TRUE(queue.items().empty());
  std::vector<UiQuad> quads;
  UiSystem::Get().BuildQuads(quads);
  EXPECT_EQ(quads.size(), 1u);
}

// --- the screen's draw order and hit tests ---

TEST_F(WorldSpace, WorldCanvasesStayOutOfTheScreensQuadsAndHitTests) {
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "3");
  Canvas* screen = MakeCanvas();
  MakeImage(screen->transform(), "Panel", {0, 800}, {200, 100});
  Step();
  std::vector<UiQuad> quads;
  UiSystem::Get().BuildQuads(quads);
  EXPECT_EQ(quads.size(), 1u) << "only the screen canvas's panel";
  for (const UiElement& e : UiSystem::Get().CollectElements()) EXPECT_NE(e.graphic, label);
  const Vec3 s = cam->WorldToScreenPoint(label->transform().position());
  EXPECT_EQ(EventSystem::Get().Raycast({s.x, s.y}).graphic, nullptr);
}

// A root canvas created under an ordinary scene object, which moves, turns and scales: the
// canvas and its elements stay where they would be with no parent at all.
TEST_F(WorldSpace, ScreenCanvasUnderASceneObjectIgnoresItsTransform) {
  Canvas* plain = MakeCanvas("Plain");
  Image* ref = MakeImage(plain->transform(), "Ref", {100, -200}, {300, 120});
  SceneObject* holder = SceneObject::Create("Holder");
  holder->transform().SetPosition({5, 7, 3});
  holder->transform().SetEulerAngles({0, 0, 30});
  holder->transform().SetLocalScale({2, 2, 2});
  Canvas* under = Canvas::Create("Under", &holder->transform());
  Image* img = MakeImage(under->transform(), "Img", {100, -200}, {300, 120});
  EXPECT_TRUE(under->isRootCanvas());

  auto expectSame = [&](const char* when) {
    Vec3 a[4], b[4];
    under->rectTransform()->GetWorldCorners(a);
    ExpectVec3(a[0], {0, 0, 0}, 1e-2f, when);
    ExpectVec3(a[2], {540, 960, 0}, 1e-2f, when);
    ref->rectTransform()->GetWorldCorners(a);
    img->rectTransform()->GetWorldCorners(b);
    for (int i = 0; i < 4; ++i) ExpectVec3(b[i], a[i], 1e-2f, when);
  };
  Step();
  expectSame("at the start");
  // The holder moves, turns and scales during a frame: drawing and hit tests see the screen.
  holder->transform().SetPosition({-40, 3, 9});
  holder->transform().SetEulerAngles({10, 20, -50});
  holder->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  std::vector<UiQuad> quads;
  UiSystem::Get().BuildQuads(quads);
  expectSame("after the holder moved");
  ASSERT_EQ(quads.size(), 2u);
  for (int i = 0; i < 4; ++i) ExpectVec2(quads[1].corners[i], quads[0].corners[i], 1e-2f);
  const Vec3 centre = img->rectTransform()->position();
  EXPECT_EQ(EventSystem::Get().Raycast({centre.x, centre.y}).graphic, img);
  Step();
  expectSame("next frame");
  Resize(1080, 1920);
  Vec3 c[4];
  under->rectTransform()->GetWorldCorners(c);
  ExpectVec3(c[2], {1080, 1920, 0}, 1e-2f, "after a resize");
}

TEST_F(WorldSpace, WorldLabelLayoutKeepsTheSizeItIsDrawnAt) {
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "10");
  // Before it is drawn, measured in canvas units (a pixel each), not at the 1 px that the 0.01
  // world units per canvas unit would give.
  EXPECT_EQ(label->layout().pixelSize(), 70);
  Step();
  Submitted(label);
  const TextLayout& l = label->layout();
  EXPECT_GT(l.pixelSize(), 20) << "not the 1 px a 0.01 scale would give";
  // Measured in canvas units, the text fits the face's 100 x 100 canvas.
  EXPECT_GT(label->preferredSize().x, 20.0f);
  EXPECT_LT(label->preferredSize().x, 100.0f);
}

}  // namespace
