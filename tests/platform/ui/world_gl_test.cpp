// World-space labels drawn with the 3D scene: a number lying on a block's top face, seen in
// perspective, lands inside the face's projected quad in its own colour; a nearer block hides
// it, and once gone leaves no depth that would; a grey material swap on the block leaves it alone;
// it follows the block when the block is thrown; and the glyphs are baked at their projected size
// at 540 x 960 and 1080 x 1920.
#include <gtest/gtest.h>

#include <string>

#include "korrin/render/render.hpp"
#include "korrin/ui/world_space.hpp"
#include "ui_gl_support.hpp"
#include "ui_test_support.hpp"

using namespace korrin;

namespace {

const Color kText{1.0f, 0.9f, 0.1f, 1.0f};  // a yellow nothing else in the scene has

bool IsText(Color c) { return c.r > 0.85f && c.g > 0.75f && c.b < 0.35f; }

// Point in a convex quad given in order (either winding).
bool InQuad(const Vec2 q[4], Vec2 p) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = q[i], b = q[(i + 1) % 4];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}

class WorldTextDraw : public korrin_test::UiTest {
 protected:
  // A w x h frame with a camera looking down at the playfield; false (the reason in `why`)
  // when no GL context can be made.
  bool Open(int w, int h) {
    Screen::SetSize(w, h);
    rs = korrin_test::OpenOffscreen(engine, w, h, why);
    if (!rs) return false;
    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 5, -4});
    camObj->transform().LookAt(Vec3{0, 0, 1.5f});
    cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 50;
    cam->backgroundColor = Color::black();
    SceneObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({60, -25, 0});
    return true;
  }

  // A unit block at `pos` with its number on the top face: a world-space canvas on a child of
  // the block, the size of the face, turned to lie flat and read from the camera's side.
  Label* MakeBlock(Vec3 pos, const char* number, Color body = Color{0.2f, 0.35f, 0.9f, 1}) {
    SceneObject* block = SceneObject::Create("Block");
    block->transform().SetPosition(pos);
    Material* m = engine.CreateAsset<Material>(&Shader::Lit());
    m->SetColor(body);
    block->AddComponent<MeshRenderer>(PrimitiveType::Cube, m);
    Canvas* face = Canvas::CreateWorldSpace("Health", &block->transform(), {100, 100}, 0.01f);
    face->transform().SetLocalPosition({0, 0.5f, 0});
    face->transform().SetLocalEulerAngles({90, 0, 0});
    Label* label = face->sceneObject().AddComponent<RichLabel>();
    label->fontSize = 70;
    label->bold = true;
    label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label->SetColor(kText);
    label->SetText(number);
    return label;
  }

  // The block's top face (y = 0.5 above its centre) on screen.
  void FaceOnScreen(const Transform& block, Vec2 out[4]) const {
    const Vec3 local[4] = {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}};
    for (int i = 0; i < 4; ++i) {
      const Vec3 s = cam->WorldToScreenPoint(block.TransformPoint(local[i]));
      out[i] = {s.x, s.y};
    }
  }

  void Grab() {
    Step();
    rs->ReadPixels(pixels, width, height);
  }
  Color At(int x, int y) const { return PixelOf(pixels, width, height, x, y); }

  // Text-coloured pixels inside and outside a screen quad.
  void CountText(const Vec2 quad[4], int& inside, int& outside) const {
    inside = outside = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (IsText(At(x, y))) (InQuad(quad, {x + 0.5f, y + 0.5f}) ? inside : outside)++;
  }

  RenderSystem* rs = nullptr;
  std::string why;
  Camera* cam = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(WorldTextDraw, NumberOnTopFaceIsDrawnInsideTheFaceInPerspective) {
  if (!Open(540, 960)) KORRIN_NO_GL_CONTEXT(why);
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "7");
  Grab();
  Vec2 face[4];
  FaceOnScreen(label->transform().parent()->transform(), face);
  int inside = 0, outside = 0;
  CountText(face, inside, outside);
  EXPECT_GT(inside, 300) << "the glyph covers a good part of the face";
  EXPECT_EQ(outside, 0) << "nothing of it leaves the face";
  // Drawn over the face it lies on: the face's own pixels are there too, around the number.
  Vec2 centre = (face[0] + face[2]) * 0.5f;
  int body = 0;
  for (int dy = -60; dy <= 60; dy += 4)
    for (int dx = -60; dx <= 60; dx += 4) {
      Color c = At(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
      if (c.b > 0.5f && c.r < 0.4f) ++body;
    }
  EXPECT_GT(body, 50);
}

TEST_F(WorldTextDraw, NearerBlockHidesTheNumber) {
  if (!Open(540, 960)) KORRIN_NO_GL_CONTEXT(why);
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "7");
  // A tall block between the camera and the numbered one covers its top face on screen.
  SceneObject* wall = SceneObject::Create("Wall");
  wall->transform().SetPosition({0, 1.5f, 0.2f});
  wall->transform().SetLocalScale({3, 3, 0.5f});
  Material* grey = engine.CreateAsset<Material>(&Shader::Lit());
  grey->SetColor(Color{0.4f, 0.4f, 0.4f, 1});
  wall->AddComponent<MeshRenderer>(PrimitiveType::Cube, grey);
  Grab();
  Vec2 face[4];
  FaceOnScreen(label->transform().parent()->transform(), face);
  int inside = 0, outside = 0;
  CountText(face, inside, outside);
  EXPECT_EQ(inside + outside, 0) << "text shows through the nearer block";
  // Moved aside, the same block no longer hides it.
  wall->transform().SetPosition({6, 1.5f, 0.2f});
  Grab();
  CountText(face, inside, outside);
  EXPECT_GT(inside, 300);
}

// Depth is cleared only under what is drawn with depth testing; a label gives its own place, so
// standing where a nearer block was the frame before, it is not hidden by that block's depth.
TEST_F(WorldTextDraw, LabelWhereANearerBlockStoodTheFrameBeforeIsSeen) {
  if (!Open(540, 960)) KORRIN_NO_GL_CONTEXT(why);
  Canvas* sign = Canvas::CreateWorldSpace("Sign", nullptr, {100, 100}, 0.01f);
  sign->transform().SetPosition({0, 0.6f, 3});
  sign->faceCamera = true;
  Label* label = sign->sceneObject().AddComponent<RichLabel>();
  label->fontSize = 70;
  label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
  label->SetColor(kText);
  label->SetText("8");
  SceneObject* wall = SceneObject::Create("Wall");
  wall->transform().SetPosition({0, 2.8f, -0.5f});  // halfway from the camera to the label
  wall->transform().SetLocalScale({1.2f, 1.2f, 0.2f});
  wall->AddComponent<MeshRenderer>(PrimitiveType::Cube, engine.CreateAsset<Material>(&Shader::Unlit()));
  const Vec3 at = cam->WorldToScreenPoint({0, 0.6f, 3});
  const Vec2 around[4] = {{at.x - 40, at.y - 40}, {at.x - 40, at.y + 40}, {at.x + 40, at.y + 40}, {at.x + 40, at.y - 40}};
  int inside = 0, outside = 0;
  Grab();
  CountText(around, inside, outside);
  EXPECT_EQ(inside, 0) << "behind the wall";
  wall->SetActive(false);
  Grab();
  CountText(around, inside, outside);
  EXPECT_GT(inside, 100) << "the wall's depth was left where it stood";
  EXPECT_LT(rs->stats().depthClearedPixels, 540L * 960 / 2) << "depth cleared under the label only";
}

TEST_F(WorldTextDraw, GreyMaterialSwapOnTheBlockLeavesTheTextAlone) {
  if (!Open(540, 960)) KORRIN_NO_GL_CONTEXT(why);
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "5");
  SceneObject& block = label->transform().parent()->sceneObject();
  Grab();
  Vec2 face[4];
  FaceOnScreen(block.transform(), face);
  int before = 0, outside = 0;
  CountText(face, before, outside);
  ASSERT_GT(before, 200);
  Vec2 corner = face[0] * 0.85f + face[2] * 0.15f;
  Color c = At(static_cast<int>(corner.x), static_cast<int>(corner.y));
  ASSERT_GT(c.b - c.r, 0.3f) << "block face is blue";

  // Every renderer of the block's hierarchy (the text's own one included) gets the grey material.
  Material* grey = engine.CreateAsset<Material>(&Shader::Lit());
  grey->SetColor(Color{0.5f, 0.5f, 0.5f, 1});
  std::vector<Renderer*> renderers;
  block.GetComponentsInChildren<Renderer>(renderers);
  ASSERT_GE(renderers.size(), 2u);
  for (Renderer* r : renderers) r->SetSharedMaterial(grey);
  Grab();
  int after = 0;
  CountText(face, after, outside);
  EXPECT_NEAR(after, before, before / 20) << "the number keeps its colour and shape";
  EXPECT_EQ(outside, 0);
  // The swap did reach the block: its face is grey now.
  c = At(static_cast<int>(corner.x), static_cast<int>(corner.y));
  EXPECT_NEAR(c.r, c.b, 0.1f) << "block face is grey";
}

TEST_F(WorldTextDraw, NumberStaysOnTheFaceOfAThrownTumblingBlock) {
  if (!Open(540, 960)) KORRIN_NO_GL_CONTEXT(why);
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "3");
  Transform& block = label->transform().parent()->transform();
  // Thrown up and tumbling about -x, as a destroyed block is.
  const float angles[] = {20.0f, 35.0f, -25.0f};
  const Vec3 positions[] = {{0, 1.6f, 1.8f}, {0.3f, 2.4f, 2.0f}, {-0.4f, 1.2f, 1.3f}};
  for (int i = 0; i < 3; ++i) {
    block.SetPosition(positions[i]);
    block.SetRotation(Quat::Euler(-angles[i], 10.0f * static_cast<float>(i), 0));
    Grab();
    Vec2 face[4];
    FaceOnScreen(block, face);
    int inside = 0, outside = 0;
    CountText(face, inside, outside);
    EXPECT_GT(inside, 150) << "pose " << i;
    EXPECT_EQ(outside, 0) << "pose " << i;
  }
}

// At both portrait resolutions the glyphs are baked for their size on screen (so the 1080 x 1920
// frame bakes about twice the pixels) and drawn crisp: mostly solid text pixels, a thin fringe.
class WorldTextResolution : public WorldTextDraw, public ::testing::WithParamInterface<int> {};

TEST_P(WorldTextResolution, GlyphsAreBakedAtTheirProjectedSizeAndDrawnCrisp) {
  const int scale = GetParam();
  if (!Open(540 * scale, 960 * scale)) KORRIN_NO_GL_CONTEXT(why);
  Label* label = MakeBlock({0, 0.5f, 1.5f}, "8");
  Grab();
  const Transform& face = label->transform();
  const float projected = label->fontSize * ProjectedPixelsPerUnit(cam->viewProjectionMatrix(), cam->pixelRect(),
                                                                    face.localToWorldMatrix(), {0, 0});
  const int baked = label->layout().pixelSize();
  EXPECT_GE(baked, projected / 1.09f);
  EXPECT_LE(baked, projected * 1.09f);
  EXPECT_GT(baked, 40 * scale) << "a number readable at a glance";

  Vec2 quad[4];
  FaceOnScreen(face.parent()->transform(), quad);
  int solid = 0, fringe = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!InQuad(quad, {x + 0.5f, y + 0.5f})) continue;
      Color c = At(x, y);
      if (IsText(c)) ++solid;
      else if (c.r > 0.3f) ++fringe;  // between the face's blue and the text's yellow
    }
  EXPECT_GT(solid, 300 * scale * scale);
  EXPECT_LT(fringe, solid / 2) << "solid " << solid << ", fringe " << fringe;
}

INSTANTIATE_TEST_SUITE_P(PortraitSizes, WorldTextResolution, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? std::string("540x960") : std::string("1080x1920"); });

}  // namespace
