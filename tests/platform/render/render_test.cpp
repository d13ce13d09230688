// The renderer on an offscreen context: known scenes read back pixel by pixel.
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gl_fixture.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/gl_context.hpp"

using namespace korrin;
using korrin_render_test::ExpectColor;

namespace {

// Adds scene-building helpers to the GL fixture. A test places a camera and shapes, draws with
// Grab or Step, then compares pixels at points that WorldToScreenPoint projects, so expectations
// are written in world coordinates. The helpers are public because the builders in kDepthCases
// call them through a RenderTest reference.
class RenderTest : public korrin_render_test::GlTest {
 public:
  // The blue default background stands out from the colours the tests draw, so a pixel with
  // nothing on it is easy to tell. The MainCamera tag is what lets a test fetch this camera
  // through Camera::main().
  Camera* MakeCamera(Vec3 position, Vec3 lookAt, Color background = Color::blue()) {
    SceneObject* o = SceneObject::Create("Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition(position);
    o->transform().LookAt(lookAt);
    auto* cam = o->AddComponent<Camera>();
    cam->backgroundColor = background;
    return cam;
  }
  // Makes a new material on each call, so recolouring one does not touch another shape. Being
  // unlit, it shows the colour as given, which lets the tests compare it within 0.02.
  Material* Unlit(Color c) {
    Material* m = engine.CreateAsset<Material>(&Shader::Unlit());
    m->SetColor(c);
    return m;
  }
  // Starts the shape without a shadow, so that a blob shadow cannot tint the pixels being
  // compared. Tests about shadows or batching turn castShadows back on.
  MeshRenderer* Shape(PrimitiveType type, Vec3 position, Material* m, Vec3 scale = Vec3::one()) {
    SceneObject* o = SceneObject::Create("Shape");
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>(type, m);
    r->castShadows = false;
    return r;
  }
};

TEST_F(RenderTest, ScreenshotOfAKnownSceneHasTheExpectedColours) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  Shape(PrimitiveType::Cube, {-1.5f, 1.5f, 0}, Unlit(Color::red()));
  Shape(PrimitiveType::Sphere, {1.5f, -1.5f, 0}, Unlit(Color::green()));
  Step();
  const std::string path = (std::filesystem::temp_directory_path() / "korrin_render_known_scene.png").string();
  // Removes a file left by an earlier run, which could otherwise pass for this run's screenshot.
  std::remove(path.c_str());
  rs->SaveScreenshot(path);
  int w = 0, h = 0;
  ReadImage(path, pixels, w, h);
  // At reads the fixture's pixels, width and height. Grab is not used here, so the size of the
  // decoded image has to be stored by hand.
  width = w;
  height = h;
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  ExpectColor(At(cam->WorldToScreenPoint({-1.5f, 1.5f, 0})), Color::red(), 0.02f, "cube");
  ExpectColor(At(cam->WorldToScreenPoint({1.5f, -1.5f, 0})), Color::green(), 0.02f, "sphere");
  ExpectColor(At(5, 5), Color::blue(), 0.02f, "background");
  ExpectColor(At(cam->WorldToScreenPoint({-1.5f, -1.5f, 0})), Color::blue(), 0.02f, "nothing there");
  // The cube is where the camera math says: its silhouette's right edge (the far edge of the
  // face at x = -1, which the camera sees side-on) lies between two pixels.
  const Vec3 edge = cam->WorldToScreenPoint({-1.0f, 1.5f, 0.5f});
  ExpectColor(At(static_cast<int>(edge.x) - 2, static_cast<int>(edge.y)), Color::red(), 0.02f, "inside the edge");
  ExpectColor(At(static_cast<int>(edge.x) + 2, static_cast<int>(edge.y)), Color::blue(), 0.02f, "outside the edge");
  std::remove(path.c_str());
}

TEST_F(RenderTest, RequestedScreenshotIsWrittenAfterTheFrame) {
  MakeCamera({0, 0, -10}, {0, 0, 0}, Color::yellow());
  const std::string path = (std::filesystem::temp_directory_path() / "korrin_render_request.png").string();
  std::remove(path.c_str());
  rs->RequestScreenshot(path);
  // The request only queues the work; the file appears once a frame has been drawn.
  EXPECT_FALSE(std::filesystem::exists(path));
  Step();
  ASSERT_TRUE(std::filesystem::exists(path));
  int w = 0, h = 0;
  ReadImage(path, pixels, w, h);
  width = w;
  height = h;
  ExpectColor(At(w / 2, h / 2), Color::yellow(), 0.02f, "whole frame");
  std::remove(path.c_str());
}

TEST_F(RenderTest, UnwritableScreenshotPathIsReported) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  try {
    // The failure has to arrive as a runtime_error whose text names the path, so that a user can
    // tell which file could not be written.
    rs->SaveScreenshot("/nonexistent-dir/shot.png");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/shot.png"), std::string::npos);
  }
}

TEST_F(RenderTest, CubeFacesAreVisibleFromEverySide) {
  Shape(PrimitiveType::Cube, {0, 0, 0}, Unlit(Color::red()));
  Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
  // The views from above and below sit slightly off the axis, because looking exactly along the up
  // direction leaves LookAt no way to choose a roll.
  const Vec3 sides[] = {{0, 0, -6}, {0, 0, 6}, {6, 0, 0}, {-6, 0, 0}, {0, 6, 0.01f}, {0, -6, 0.01f}};
  for (const Vec3& p : sides) {
    cam->transform().SetPosition(p);
    cam->transform().LookAt(Vec3::zero());
    Grab();
    ExpectColor(At(kWidth / 2, kHeight / 2), Color::red(), 0.02f, "front faces wind the right way");
  }
}

TEST_F(RenderTest, LightingShadesFacesAndEmissionBrightens) {
  MakeCamera({0, 4, -6}, {0, 0, 0}, Color::black());
  SceneObject* sun = SceneObject::Create("Sun");
  // Light from straight above meets the top face head on and only grazes the front face, so the
  // front shows ambient alone: about 0.5 * 0.2 = 0.1, above the 0.05 asked for below.
  sun->transform().SetEulerAngles({90, 0, 0});  // straight down
  sun->AddComponent<Light>()->intensity = 1.0f;
  RenderSettings::Current().ambient = Color{0.2f, 0.2f, 0.2f, 1};
  Material* grey = engine.CreateAsset<Material>();
  grey->SetColor(Color{0.5f, 0.5f, 0.5f, 1});
  MeshRenderer* cube = Shape(PrimitiveType::Cube, {0, 0, 0}, grey, {2, 2, 2});
  Camera* cam = Camera::main();
  Grab();
  // The cube is scaled to 2, so its top lies at y = 1 and its front at z = -1; both probes are
  // face centres.
  const Color top = At(cam->WorldToScreenPoint({0, 1, 0}));
  const Color front = At(cam->WorldToScreenPoint({0, 0, -1}));
  EXPECT_GT(top.r, front.r + 0.2f) << "lit from above";
  EXPECT_GT(front.r, 0.05f) << "ambient keeps the side visible";
  cube->material().SetColor("_EmissionColor", Color{0.5f, 0, 0, 1});
  Grab();
  // Emission adds to the lit result: 0.5 more red on the front face, checked with a margin of 0.1.
  EXPECT_GT(At(cam->WorldToScreenPoint({0, 0, -1})).r, front.r + 0.4f);
}

TEST_F(RenderTest, TwoHundredBlocksDrawInAHandfulOfCalls) {
  Camera* cam = MakeCamera({0, 30, -20}, {0, 0, 5});
  // All blocks start from one material; with a material each, the draw call limits below would no
  // longer test the shared case.
  Material* shared = engine.CreateAsset<Material>(nullptr, "Block");
  std::vector<MeshRenderer*> blocks;
  for (int i = 0; i < 200; ++i) {
    MeshRenderer* r = Shape(PrimitiveType::Cube, {static_cast<float>(i % 20 - 10), 0.5f, static_cast<float>(i / 20)}, shared,
                            {0.8f, 0.8f, 0.8f});
    // Shape turned shadows off; they are wanted here because the total draw call limit includes
    // them.
    r->castShadows = true;
    blocks.push_back(r);
  }
  // Own instances with their own colours still share one batch: colours go per instance.
  blocks[0]->material().SetColor(Color::red());
  blocks[199]->material().SetColor(Color::green());
  Step();
  // The count shows that no block was culled or dropped, so the low draw call numbers are not the
  // result of drawing less.
  EXPECT_EQ(rs->stats().instances, 200);
  EXPECT_LE(rs->stats().sceneDrawCalls, 2);
  EXPECT_LE(rs->stats().drawCalls, 4);  // blocks, shadows, and nothing else
  Grab();
  // The tops of the blocks lie at 0.5 + 0.4 = 0.9. Block 0 stands at x = -10, z = 0 and block 199
  // at x = 199 % 20 - 10 = 9, z = 199 / 20 = 9. Finding each colour in its own place shows that
  // instance data stays matched to its block within the batch.
  const Color first = At(cam->WorldToScreenPoint({-10, 0.9f, 0}));
  const Color last = At(cam->WorldToScreenPoint({9, 0.9f, 9}));
  EXPECT_GT(first.r, 0.5f);
  EXPECT_LT(first.g, 0.2f);
  EXPECT_GT(last.g, 0.5f);
  EXPECT_LT(last.r, 0.2f);
}

TEST_F(RenderTest, MaterialChangesShowOnTheNextFrame) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  MeshRenderer* r = Shape(PrimitiveType::Cube, {0, 0, 0}, Unlit(Color::red()), {3, 3, 3});
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::red(), 0.02f, "before");
  // The change is made after a frame has already been drawn with the old colour, so a renderer
  // that kept the first value would still show red.
  r->material().SetColor(Color::cyan());
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::cyan(), 0.02f, "after");
  r->SetEnabled(false);
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::blue(), 0.02f, "disabled renderer");
}

TEST_F(RenderTest, TransparentObjectsBlendOverWhatIsBehind) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0}, Color::black());
  Shape(PrimitiveType::Quad, {0, 0, 2}, Unlit(Color::red()), {4, 4, 1});
  // An alpha below 1 is enough to make the material blend; no blend mode is set. Half blue over
  // red gives 0.5 red and 0.5 blue.
  Shape(PrimitiveType::Quad, {0, 0, 0}, Unlit(Color{0, 0, 1, 0.5f}), {4, 4, 1});
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color{0.5f, 0, 0.5f, 1}, 0.03f, "half and half");
}

TEST_F(RenderTest, EditedMeshVerticesDrawWhereTheyMoved) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  // Works on a copy, because the built-in quad is shared and moving its vertices would move other
  // quads too.
  Mesh* mesh = engine.CreateAsset<Mesh>(Mesh::Builtin(PrimitiveType::Quad));
  SceneObject* o = SceneObject::Create("Deformed");
  o->AddComponent<MeshRenderer>(*mesh, Unlit(Color::red()));
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::red(), 0.02f, "in place");
  // Writing through EditVertices is all that is needed for the next frame to pick up the change.
  // The quad then spans x 2.5 to 3.5, which leaves the centre empty.
  for (Vec3& v : mesh->EditVertices()) v.x += 3.0f;
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::blue(), 0.02f, "moved away");
  ExpectColor(At(cam->WorldToScreenPoint({3, 0, 0})), Color::red(), 0.02f, "moved here");
}

// Faceted meshes take a cheaper variant; a mesh whose colours vary across its triangles must not.
TEST_F(RenderTest, VertexColoursBlendAcrossTrianglesUnlessTheMeshIsFaceted) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  Mesh* mesh = engine.CreateAsset<Mesh>(Mesh::Builtin(PrimitiveType::Quad));
  mesh->SetVertices(std::vector<Vec3>{{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}});
  SceneObject* o = SceneObject::Create("Strip");
  o->AddComponent<MeshRenderer>(*mesh, Unlit(Color::white()))->castShadows = false;
  const Color gradient[4] = {Color::red(), Color::green(), Color::green(), Color::red()};  // left red, right green
  mesh->SetColors(gradient);
  Grab();
  // Green grows with (x + 2) / 4: 0.5 here in the middle, 0.1 / 4 = 0.025 at x = -1.9 and 0.75 at
  // x = 1.
  ExpectColor(At(cam->WorldToScreenPoint({0, 0.5f, 0})), Color{0.5f, 0.5f, 0, 1}, 0.03f, "middle of the gradient");
  ExpectColor(At(cam->WorldToScreenPoint({-1.9f, 0, 0})), Color{0.975f, 0.025f, 0, 1}, 0.03f, "left end");
  const Color plain[4] = {Color::yellow(), Color::yellow(), Color::yellow(), Color::yellow()};
  // With one colour throughout, the mesh now counts as faceted. Going back to the gradient below
  // checks that this choice is made again when the colours change, not kept from before.
  mesh->SetColors(plain);
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0.5f, 0})), Color::yellow(), 0.01f, "one colour");
  mesh->SetColors(gradient);
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({1.0f, -0.5f, 0})), Color{0.25f, 0.75f, 0, 1}, 0.03f, "gradient again");
}

TEST_F(RenderTest, SpriteShowsItsTextureTintedByItsColour) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0}, Color::black());
  Texture* tex = engine.CreateAsset<Texture>(2, 2);
  // Nearest filtering keeps each quadrant a single colour; blending between four texels would
  // spoil the exact comparisons.
  tex->filter = TextureFilter::Nearest;
  tex->SetPixel(0, 0, Color::white());
  tex->SetPixel(1, 0, Color::red());
  tex->SetPixel(0, 1, Color::green());
  tex->SetPixel(1, 1, Color::clear());
  SceneObject* o = SceneObject::Create("Sprite");
  // The yellow tint multiplies the texel and so removes only blue: white becomes yellow, while red
  // and green stay as they are.
  auto* s = o->AddComponent<SpriteRenderer>(tex, Color{1, 1, 0, 1});
  s->size = {4, 4};
  Grab();
  // Pixel (0, 0) of the texture is the lower left one. The sprite is 4 wide and high, so each
  // texel covers 2 by 2 units and the probes at 1 and -1 hit their centres.
  ExpectColor(At(cam->WorldToScreenPoint({-1, -1, 0})), Color::yellow(), 0.02f, "white texel, yellow tint");
  ExpectColor(At(cam->WorldToScreenPoint({1, -1, 0})), Color::red(), 0.02f, "red texel");
  ExpectColor(At(cam->WorldToScreenPoint({-1, 1, 0})), Color::green(), 0.02f, "green texel");
  ExpectColor(At(cam->WorldToScreenPoint({1, 1, 0})), Color::black(), 0.02f, "transparent texel");
}

TEST_F(RenderTest, LineDrawsItsWidthAndDashes) {
  Camera* cam = MakeCamera({0, 10, 0}, {0, 0, 0}, Color::black());
  // Replaces the LookAt rotation from MakeCamera, which is ill-defined when looking straight down
  // along the up direction.
  cam->transform().SetEulerAngles({90, 0, 0});
  SceneObject* o = SceneObject::Create("Aim");
  auto* line = o->AddComponent<LineRenderer>();
  const Vec3 pts[] = {{-3, 0, 0}, {3, 0, 0}};
  line->SetPositions(pts);
  line->SetWidth(0.5f);
  line->SetColor(Color::red());
  line->alignment = LineAlignment::Normal;
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::red(), 0.02f, "on the line");
  // A width of 0.5 reaches 0.25 to each side, so a probe at 0.5 is clear of the line.
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0.5f})), Color::black(), 0.02f, "beside it");
  line->dashLength = 0.5f;
  line->gapLength = 0.5f;
  Grab();
  // The pattern starts with a dash at the first point, x = -3: dash to -2.5, gap to -2. Both
  // probes sit in the middle of their stretch.
  ExpectColor(At(cam->WorldToScreenPoint({-2.75f, 0, 0})), Color::red(), 0.05f, "dash");
  ExpectColor(At(cam->WorldToScreenPoint({-2.25f, 0, 0})), Color::black(), 0.05f, "gap");
  EXPECT_NEAR(line->length(), 6.0f, 1e-5f);
}

TEST_F(RenderTest, ShineBandCoversOnlyTheSpanBetweenItsEdges) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0}, Color::black());
  Material* shine = engine.CreateAsset<Material>(&Shader::Shine());
  shine->SetColor("MAIN_COLOR", Color::white());
  shine->SetFloat("EDGE_1", 0.3f);
  shine->SetFloat("EDGE_2", 0.6f);
  Shape(PrimitiveType::Quad, {0, 0, 0}, shine, {4, 4, 1});
  Grab();
  // The quad spans x -2..2, so u = 0.5 at x = 0; the band is at u 0.3..0.6 = x -0.8..0.4.
  const float inside = At(cam->WorldToScreenPoint({0.2f, 0, 0})).r;
  // x = 0.2 is u = 0.55, just short of the bright edge at 0.6. The two dark probes below are at u
  // = 0.125 and u = 0.8, one on each side of the band.
  EXPECT_GT(inside, 0.7f);
  EXPECT_LT(At(cam->WorldToScreenPoint({-1.5f, 0, 0})).r, 0.02f);
  EXPECT_LT(At(cam->WorldToScreenPoint({1.2f, 0, 0})).r, 0.02f);
  // The band leads with its brightest edge.
  EXPECT_GT(inside, At(cam->WorldToScreenPoint({-0.7f, 0, 0})).r);
  // Rotating by 90 degrees turns the band to run along v instead.
  shine->SetFloat("TEXTURE_ROTATION", 90.0f);
  Grab();
  // Now the height decides: y = 0.2 is v = 0.55, inside the band even far out at x = 1.5, while y
  // = 1.5 is v = 0.875 and outside.
  EXPECT_GT(At(cam->WorldToScreenPoint({1.5f, 0.2f, 0})).r, 0.7f);
  EXPECT_LT(At(cam->WorldToScreenPoint({0.2f, 1.5f, 0})).r, 0.02f);
  // Offsetting slides it; meeting edges hide it.
  shine->SetFloat("TEXTURE_ROTATION", 0.0f);
  shine->SetFloat("TEXTURE_OFFSET", 0.25f);  // s = u + 0.25: the band moves to u 0.05..0.35
  Grab();
  // x = -1 is u = 0.25, so s = 0.5 falls between the edges. The earlier bright spot at x = 0.2 now
  // has s = 0.8.
  EXPECT_GT(At(cam->WorldToScreenPoint({-1.0f, 0, 0})).r, 0.7f);
  EXPECT_LT(At(cam->WorldToScreenPoint({0.2f, 0, 0})).r, 0.02f);
  shine->SetFloat("EDGE_1", 0.5f);
  shine->SetFloat("EDGE_2", 0.5f);
  Grab();
  float brightest = 0.0f;
  // Takes the brightest pixel of the whole middle row, since a thin leftover line could otherwise
  // slip between fixed probes.
  for (int x = 0; x < width; ++x) brightest = std::max(brightest, At(x, kHeight / 2).r);
  EXPECT_LT(brightest, 0.02f);
}

TEST_F(RenderTest, PostProcessingWeightScalesTheVignetteAndGrading) {
  MakeCamera({0, 0, -10}, {0, 0, 0}, Color{0.6f, 0.3f, 0.3f, 1});
  SceneObject* o = SceneObject::Create("Volume");
  auto* volume = o->AddComponent<PostProcessVolume>();
  volume->settings.vignetteIntensity = 0.8f;
  volume->settings.vignetteSmoothness = 0.3f;
  // Weight 0 gives the reference image: the volume is present with strong settings, yet must leave
  // the colours alone.
  volume->weight = 0.0f;
  Grab();
  const Color plainCorner = At(2, 2), plainCentre = At(kWidth / 2, kHeight / 2);
  ExpectColor(plainCorner, Color{0.6f, 0.3f, 0.3f, 1}, 0.02f, "weight 0 changes nothing");
  volume->weight = 1.0f;
  Grab();
  const Color fullCorner = At(2, 2);
  EXPECT_LT(fullCorner.r, plainCorner.r - 0.3f);
  ExpectColor(At(kWidth / 2, kHeight / 2), plainCentre, 0.02f, "centre untouched");
  volume->weight = 0.5f;
  Grab();
  const Color halfCorner = At(2, 2);
  // Half weight has to land between the two extremes, at least 0.05 away from each, which rules
  // out a weight that merely switches the effect on or off.
  EXPECT_LT(halfCorner.r, plainCorner.r - 0.05f);
  EXPECT_GT(halfCorner.r, fullCorner.r + 0.05f);
  // Grading: full desaturation turns the colour grey.
  volume->settings.vignetteIntensity = 0.0f;
  volume->settings.saturation = -100.0f;
  // The weight is not part of settings, so it stays at 1 when settings is reset for the cases
  // below.
  volume->weight = 1.0f;
  Grab();
  const Color grey = At(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(grey.r, grey.g, 0.02f);
  EXPECT_NEAR(grey.g, grey.b, 0.02f);
  // A hue turn of 120 degrees takes red to green; exposure +1 doubles; contrast spreads from grey.
  volume->settings = {};
  // Resetting first keeps each grading step on its own; otherwise the desaturation above would
  // leave no hue to turn.
  volume->settings.hueShift = 120.0f;
  Grab();
  ExpectColor(At(kWidth / 2, kHeight / 2), Color{0.3f, 0.6f, 0.3f, 1}, 0.02f, "hue");
  volume->settings = {};
  // One stop doubles: 0.6 becomes 1.2 and is clamped to 1, while 0.3 becomes 0.6.
  volume->settings.postExposure = 1.0f;
  Grab();
  ExpectColor(At(kWidth / 2, kHeight / 2), Color{1.0f, 0.6f, 0.6f, 1}, 0.02f, "exposure, clamped");
  volume->settings = {};
  // Contrast 100 doubles the distance from 0.5: 0.6 goes to 0.5 + 0.2 = 0.7 and 0.3 goes to 0.5 -
  // 0.4 = 0.1.
  volume->settings.contrast = 100.0f;
  Grab();
  ExpectColor(At(kWidth / 2, kHeight / 2), Color{0.7f, 0.1f, 0.1f, 1}, 0.02f, "contrast");
}

TEST_F(RenderTest, ParticlesDrawAsBillboards) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0}, Color::black());
  SceneObject* o = SceneObject::Create("Sparks");
  auto* e = o->AddComponent<ParticleEmitter>();
  e->rateOverTime = 0.0f;
  e->startSpeed = 0.0f;
  // A size of 3 reaches 1.5 from the centre, so the probe at x = 2 is outside the particle.
  e->startSize = 3.0f;
  e->startLifetime = 5.0f;
  e->shape = EmitterShape::Point;
  // Setting both ends of the colour range to green leaves nothing for the random source to vary.
  e->startColor = e->startColorMax = Color::green();
  e->Emit(1);
  Grab();
  EXPECT_GT(At(cam->WorldToScreenPoint({0, 0, 0})).g, 0.8f);
  EXPECT_LT(At(cam->WorldToScreenPoint({2, 0, 0})).g, 0.05f);
  EXPECT_EQ(rs->stats().sceneDrawCalls, 1);
}

TEST_F(RenderTest, BlobShadowDarkensTheGroundUnderACaster) {
  Camera* cam = MakeCamera({0, 6, -6}, {0, 0, 0});
  Shape(PrimitiveType::Plane, {0, 0, 0}, Unlit(Color::white()));
  MeshRenderer* cube = Shape(PrimitiveType::Cube, {0, 2, 0}, Unlit(Color::red()));
  cube->castShadows = true;
  Grab();
  // The ground under the cube can be seen past it: the line of sight to the origin has y = -z, so
  // at the cube's height of 1.5 to 2.5 it is still at z = -1.5 or nearer the camera, in front of
  // the cube.
  const Color under = At(cam->WorldToScreenPoint({0, 0, 0}));
  const Color away = At(cam->WorldToScreenPoint({3, 0, 3}));
  ExpectColor(away, Color::white(), 0.02f, "open ground");
  EXPECT_LT(under.r, 0.9f);
  // The bounds are loose because this test asks only for a visible, soft shadow; the round disc
  // test below checks the exact falloff.
  EXPECT_GT(under.r, 0.3f);  // soft, not black
  cube->castShadows = false;
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::white(), 0.02f, "no caster");
}

// The shadow is a disc whose darkness falls off with the distance from its centre alone: the
// same in every direction, clear beyond its radius. Among the directions are those where the
// polygon it is drawn on touches the circle (30 and 90 degrees), so a cut edge would show.
TEST_F(RenderTest, BlobShadowIsARoundDiscFadingToItsEdge) {
  struct ShadowOnly : Renderer {
    // Submits a shadow with no mesh, so nothing hides the middle of the disc from the camera
    // overhead.
    void Submit(RenderQueue& q) override { q.AddBlobShadow({0, 0, 0}, 2.0f); }
  };
  SceneObject* o = SceneObject::Create("Camera");
  o->SetTag("MainCamera");
  o->transform().SetPosition({0, 8, 0});
  o->transform().SetEulerAngles({90, 0, 0});  // straight down
  Camera* cam = o->AddComponent<Camera>();
  Shape(PrimitiveType::Plane, {0, 0, 0}, Unlit(Color::white()));
  SceneObject::Create("Caster")->AddComponent<ShadowOnly>();
  // Within this test rs means the settings and hides the fixture's render system of the same name.
  const RenderSettings& rs = RenderSettings::Current();
  // The probes below are points at y = 0, so they hit the shadow only if it is drawn on that
  // plane.
  ASSERT_EQ(rs.shadowPlaneY, 0.0f);
  Grab();
  for (float degrees : {0.0f, 22.5f, 30.0f, 45.0f, 67.5f, 90.0f, 112.5f, 200.0f}) {
    for (float d : {0.1f, 0.5f, 0.8f, 0.93f, 1.03f}) {
      const float a = degrees * mathf::kDeg2Rad;
      // d is a fraction of the radius, which is 2: at d = 0.5 the probe lies 1 unit from the
      // centre.
      const Vec3 at{std::cos(a) * d * 2.0f, 0, std::sin(a) * d * 2.0f};
      // Full strength up to a quarter of the radius, then a smooth fall to nothing at the edge. At
      // d = 0.5, t = 0.333 and t * t * (3 - 2t) = 0.26, leaving 74% of the strength. At d = 1.03,
      // t is clamped to 1 and the ground must be plain white.
      const float t = std::clamp((d - 0.25f) / 0.75f, 0.0f, 1.0f);
      const float alpha = rs.shadowStrength * (1.0f - t * t * (3.0f - 2.0f * t));
      const std::string where = std::to_string(degrees) + " degrees, " + std::to_string(d) + " of the radius";
      ExpectColor(At(cam->WorldToScreenPoint(at)), Color{1 - alpha, 1 - alpha, 1 - alpha, 1}, 0.02f, where.c_str());
    }
  }
}

TEST_F(RenderTest, FrameDataOutgrowingItsBufferKeepsWhatWasWrittenBefore) {
  // Enough casters that their shadows overflow the frame's upload buffer after the instances
  // were written: the transparent cube, drawn after the shadows, still needs its instance data.
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  Material* grey = Unlit(Color::grey());
  // A grid of 30 by 20 small cubes in the upper part of the view, which keeps them and their
  // shadows' casters away from the probe at y = -2.
  for (int i = 0; i < 600; ++i)
    Shape(PrimitiveType::Cube, {-3.0f + 0.2f * static_cast<float>(i % 30), 0.5f + 0.1f * static_cast<float>(i / 30), 0}, grey,
          {0.05f, 0.05f, 0.05f})
        ->castShadows = true;
  Shape(PrimitiveType::Cube, {0, -2, -2}, Unlit(Color{1, 0, 0, 0.5f}));
  Grab();
  // z = -2.5 is the front face of the transparent cube. If its instance data were lost when the
  // buffer grew, the cube would be missing or misplaced and plain blue would show.
  ExpectColor(At(cam->WorldToScreenPoint({0, -2, -2.5f})), Color{0.5f, 0, 0.5f, 1}, 0.03f, "half red over blue");
  Grab();  // the next frame, in the buffers grown the first time
  ExpectColor(At(cam->WorldToScreenPoint({0, -2, -2.5f})), Color{0.5f, 0, 0.5f, 1}, 0.03f, "next frame");
}

// Depth is cleared only under what this frame depth-tests. Each case draws something behind
// where a nearer cube stood the frame before; wherever the renderer's idea of its place is
// wrong, the old cube's depth would hide it.
struct DepthCase {
  const char* name;
  // Builds the far object around `at`, green, and returns what to do before the second frame.
  std::function<std::function<void()>(RenderTest&, Vec3 at)> build;
  bool partClear;  // the renderer knows its place, so it clears depth under part of the view
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

// Joins the render fixture to a parameter, so each DepthCase runs as a test of its own with a
// fresh scene.
class DepthClearTest : public RenderTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthClearTest, WhatIsDrawnWhereANearerObjectStoodIsSeen) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0}, Color::black());
  // Relative to the camera these are (-1, 1, 3) and three times that, (-3, 3, 9), so both project
  // to the same pixel and one probe serves both frames.
  const Vec3 nearAt{-1, 1, -7}, farAt{-3, 3, -1};  // on one ray from the camera, 3 and 9 away
  MeshRenderer* nearCube = Shape(PrimitiveType::Cube, nearAt, Unlit(Color::red()));
  const std::function<void()> beforeSecond = GetParam().build(*this, farAt);
  Step();
  Grab();
  const Vec3 probe = cam->WorldToScreenPoint(nearAt);
  ExpectColor(At(probe), Color::red(), 0.02f, "first frame: the near cube");
  // Hides the cube only after it has been drawn, so its depth values are what the second part
  // starts from.
  nearCube->sceneObject().SetActive(false);
  if (beforeSecond) beforeSecond();
  Step();
  Grab();
  ExpectColor(At(probe), Color::green(), 0.05f, GetParam().name);
  const long view = static_cast<long>(kWidth) * kHeight;
  // Checks the cost as well as the picture: with a known place, less than half the view may be
  // cleared. Otherwise the count must be the whole view, since a partial clear would rest on a
  // wrong place.
  if (GetParam().partClear) EXPECT_LT(rs->stats().depthClearedPixels, view / 2) << GetParam().name;
  else EXPECT_EQ(rs->stats().depthClearedPixels, view) << GetParam().name;
}

const DepthCase kDepthCases[] = {
        DepthCase{"a cube placed by its model matrix",
                  [](RenderTest& t, Vec3 at) -> std::function<void()> {
                    t.Shape(PrimitiveType::Cube, at, t.Unlit(Color::green()), {3, 3, 3});
                    return nullptr;
                  },
                  true},
        DepthCase{"a particle whose emitter moved it there after the first frame",
                  [](RenderTest&, Vec3 at) -> std::function<void()> {
                    auto* e = SceneObject::Create("Spark")->AddComponent<ParticleEmitter>();
                    // The first frame draws the particle well away from the probe, so its place
                    // from that frame is out of date by the time it matters.
                    e->transform().SetPosition(at + Vec3{6, -6, 0});
                    e->simulationSpace = SimulationSpace::Local;  // vertices rewritten in place as it moves
                    e->rateOverTime = 0.0f;
                    e->startSpeed = 0.0f;
                    e->startSize = 4.0f;
                    e->startLifetime = 10.0f;
                    e->shape = EmitterShape::Point;
                    e->startColor = e->startColorMax = Color::green();
                    e->Emit(1);
                    // Captures by value, because the function runs after the builder has returned
                    // and its own variables are gone.
                    return [e, at] { e->transform().SetPosition(at); };
                  },
                  true},
        DepthCase{"a mesh whose shader moves its vertices away from its bounds",
                  [](RenderTest& t, Vec3 at) -> std::function<void()> {
                    ShaderOptions o;
                    o.instanceColor0 = "_BaseColor";
                    // The vertex shader moves each vertex 6 units towards negative x after the
                    // model matrix, which the mesh bounds and the matrix cannot show.
                    auto* shifting = Engine::Current().CreateAsset<Shader>(
                        "Shifting",
                        "#version 330 core\n"
                        "layout(location = 0) in vec3 a_Position;\n"
                        "layout(location = 4) in mat4 i_Model;\n"
                        "layout(location = 8) in vec4 i_Color0;\n"
                        "uniform mat4 u_ViewProj;\n"
                        "flat out vec4 v_Color;\n"
                        "void main() {\n"
                        "  v_Color = i_Color0;\n"
                        "  gl_Position = u_ViewProj * (i_Model * vec4(a_Position, 1.0) - vec4(6.0, 0.0, 0.0, 0.0));\n"
                        "}\n",
                        "#version 330 core\nflat in vec4 v_Color;\nout vec4 o_Color;\nvoid main() { o_Color = v_Color; }\n",
                        std::vector<ShaderProperty>{{"_BaseColor", PropertyType::Color, {1, 1, 1, 1}}}, o);
                    Material* m = Engine::Current().CreateAsset<Material>(shifting);
                    m->SetColor(Color::green());
                    // Placed 6 units to the right so that the shader's shift brings the cube back
                    // onto the probe.
                    t.Shape(PrimitiveType::Cube, at + Vec3{6, 0, 0}, m, {3, 3, 3});
                    return nullptr;
                  },
                  false}};

std::string DepthCaseName(const ::testing::TestParamInfo<DepthCase>& info) {
  // Must follow the order of kDepthCases, as the index links the two. The descriptions in the
  // cases contain spaces, which GoogleTest does not accept in test names.
  static const char* kNames[] = {"ModelPlaced", "MovedParticle", "ShaderPlaced"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Cases, DepthClearTest, ::testing::ValuesIn(kDepthCases), DepthCaseName);

TEST_F(RenderTest, EmptyFrameClearsNoDepthUnlessACameraKeepsWhatWasDrawn) {
  Camera* first = MakeCamera({0, 0, -10}, {0, 0, 0});
  Grab();
  EXPECT_EQ(rs->stats().depthClearedPixels, 0) << "nothing depth tested";
  // So far to the side that it is out of view; an object that cannot be seen must not cost a depth
  // clear.
  MeshRenderer* aside = Shape(PrimitiveType::Cube, {1e6f, 0, 0}, Unlit(Color::green()));
  Grab();
  EXPECT_EQ(rs->stats().depthClearedPixels, 0) << "a cube far beside the view";
  aside->sceneObject().SetActive(false);
  // A second camera drawing over the first without clearing reads the depth the first left, so
  // the frame's depth is cleared whole.
  Camera* second = MakeCamera({0, 0, -10}, {0, 0, 0});
  second->clear = CameraClear::Nothing;
  // The higher depth makes this camera draw after the first one, which is what makes it depend on
  // the depth already there.
  second->depth = first->depth + 1;
  Shape(PrimitiveType::Cube, {0, 0, 0}, Unlit(Color::green()));
  Grab();
  // At least the whole view, not exactly: the check leaves room for more than one clear in a frame
  // with two cameras.
  EXPECT_GE(rs->stats().depthClearedPixels, static_cast<long>(kWidth) * kHeight);
  ExpectColor(At(first->WorldToScreenPoint({0, 0, -0.5f})), Color::green(), 0.02f, "the cube");
}

TEST_F(RenderTest, NoCameraClearsToTheSettingsColour) {
  RenderSettings::Current().clearColor = Color::magenta();
  Grab();
  ExpectColor(At(10, 10), Color::magenta(), 0.02f, "clear");
}

TEST_F(RenderTest, ResizingTheWindowResizesTheScreen) {
  // Screen has to report the new size at once, before another frame is drawn; the Grab below then
  // checks that the image follows.
  rs->window().SetSize(120, 160);
  EXPECT_EQ(Screen::width(), 120);
  EXPECT_EQ(Screen::height(), 160);
  Grab();
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 160);
}

TEST_F(RenderTest, ThrowingRendererIsLoggedAndTheFrameGoesOn) {
  struct Broken : Renderer {
    void Submit(RenderQueue&) override { throw MissingReference("no mesh set"); }
  };
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  SceneObject::Create("Broken")->AddComponent<Broken>();
  Shape(PrimitiveType::Cube, {0, 0, 0}, Unlit(Color::red()));
  // Has to exist before Grab, because the error is logged while the frame is being drawn.
  LogCapture capture;
  Grab();
  // One broken renderer in one frame gives one message, and the exception must not leave Grab.
  EXPECT_EQ(capture.Count(LogLevel::Error, "no mesh set"), 1);
  ExpectColor(At(cam->WorldToScreenPoint({0, 0, 0})), Color::red(), 0.02f, "the rest still drawn");
}

TEST_F(RenderTest, CustomRendererSubmitsItsOwnMesh) {
  // What a shape package does: keep a mesh, rebuild it on change, submit it.
  struct Triangle : Renderer {
    // The mesh and material are members because the DrawItem carries only their addresses; locals
    // in Submit would be gone when it returns.
    Mesh mesh;
    Material mat{&Shader::Unlit()};
    void Submit(RenderQueue& q) override {
      // Builds the mesh on the first Submit only; later frames find the vertices in place and
      // submit the same mesh again.
      if (mesh.vertexCount() == 0) {
        const Vec3 v[] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};  // counter-clockwise on screen
        mesh.SetVertices(v);
        const uint32_t idx[] = {0, 1, 2};
        mesh.SetTriangles(idx);
        mat.SetColor(Color::yellow());
        mat.SetBlendMode(BlendMode::Opaque);
      }
      DrawItem item;
      item.mesh = &mesh;
      item.material = &mat;
      // Takes the transform on each Submit, so the triangle follows its object without a rebuild
      // of the mesh.
      item.model = transform().localToWorldMatrix();
      q.Add(item);
    }
  };
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  auto* shape = SceneObject::Create("Shape")->AddComponent<Triangle>();
  shape->material();  // harmless: own instance of the default, unused by this renderer
  Grab();
  ExpectColor(At(cam->WorldToScreenPoint({0, -0.5f, 0})), Color::yellow(), 0.02f, "triangle");
  ExpectColor(At(cam->WorldToScreenPoint({0.9f, 0.9f, 0})), Color::blue(), 0.02f, "outside");
}

TEST(RenderContextTest, AssetsUploadAgainInANewContext) {
  // Built-in meshes and shaders outlive a context; a second one must draw them just the same.
  for (int round = 0; round < 2; ++round) {
    // Declared inside the loop, so each round ends by destroying its engine before the next one
    // opens a context.
    Engine engine;
    WindowSettings s;
    s.width = 64;
    s.height = 64;
    s.headless = true;
    s.installInput = false;
    RenderSystem* rs = nullptr;
    try {
      rs = &RenderSystem::Open(engine, s);
    } catch (const std::exception& e) {
      KORRIN_NO_GL_CONTEXT(e.what());
    }
    SceneObject* c = SceneObject::Create("Camera");
    c->transform().SetPosition({0, 0, -5});
    c->AddComponent<Camera>();
    Material* m = engine.CreateAsset<Material>(&Shader::Unlit());
    m->SetColor(Color::red());
    SceneObject::Create("Cube")->AddComponent<MeshRenderer>(PrimitiveType::Cube, m);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Pixel (32, 32) of the 64 by 64 image is the centre, where the cube stands in front of the
    // camera.
    rs->ReadPixels(px, w, h);
    ExpectColor(PixelOf(px, w, h, 32, 32), Color::red(), 0.02f, round == 0 ? "first context" : "second context");
    // Screen is global state that outlasts the engine, so it is reset before the next engine
    // starts.
    Screen::Reset();
  }
}

// Lists the shared objects loaded in the process right now, sorted because set_difference needs
// sorted input.
std::vector<std::string> LoadedObjects() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        // The main program is reported with an empty name and is left out. The callback is a plain
        // function pointer and cannot capture, so the vector comes in through the void pointer.
        if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        // Any other value would end the walk at the first object.
        return 0;
      },
      &paths);
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(RenderContextTest, GlDriverStaysLoadedAfterTheWindowCloses) {
  // Unloaded, the driver leaves its allocations to a leak checker as an unknown module's, and the
  // next window loads it all again.
  std::vector<std::string> open;
  {
    // The inner block ends the engine's life, and the window's with it, before the second list is
    // taken.
    Engine engine;
    WindowSettings s;
    s.width = 32;
    s.height = 32;
    s.headless = true;
    s.installInput = false;
    try {
      RenderSystem::Open(engine, s);
    } catch (const std::exception& e) {
      KORRIN_NO_GL_CONTEXT(e.what());
    }
    // Taken while the window is still open, so the driver's libraries are on the list.
    open = LoadedObjects();
    Screen::Reset();
  }
  const std::vector<std::string> after = LoadedObjects();
  std::vector<std::string> unloaded;
  // Keeps what was loaded before and is missing now; objects loaded in the meantime do not count.
  std::set_difference(open.begin(), open.end(), after.begin(), after.end(), std::back_inserter(unloaded));
  // The message is built only when the check fails, so front() is not called on an empty vector.
  EXPECT_TRUE(unloaded.empty()) << unloaded.size() << " objects unloaded, first " << unloaded.front();
}

}  // namespace
