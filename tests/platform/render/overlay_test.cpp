// The overlay batch drawn over the scene: quads at the right pixels, modes, clipping, batching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "gl_fixture.hpp"
#include "korrin/render/render.hpp"

using namespace korrin;
using korrin_render_test::ExpectColor;

namespace {

class OverlayTest : public korrin_render_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderSettings::Current().clearColor = Color::black();
  }
  void Draw(std::function<void(OverlayBatch&)> fill) {
    rs->AddOverlayPass(0, std::move(fill));
    Grab();
  }
};

TEST_F(OverlayTest, QuadCoversItsPixelsFromTheBottomLeft) {
  Draw([](OverlayBatch& b) { b.Add(OverlayQuad::FromRect({20, 30, 40, 50}, Color::red())); });
  ExpectColor(At(21, 31), Color::red(), 0.01f, "inside, bottom-left");
  ExpectColor(At(59, 79), Color::red(), 0.01f, "inside, top-right");
  ExpectColor(At(19, 40), Color::black(), 0.01f, "left of it");
  ExpectColor(At(40, 29), Color::black(), 0.01f, "below it");
  ExpectColor(At(40, 80), Color::black(), 0.01f, "above it");
  ExpectColor(At(60, 40), Color::black(), 0.01f, "right of it");
}

TEST_F(OverlayTest, PassesRunInOrderAndLaterQuadsCoverEarlierOnes) {
  rs->AddOverlayPass(10, [](OverlayBatch& b) { b.Add(OverlayQuad::FromRect({0, 0, 100, 100}, Color::green())); });
  rs->AddOverlayPass(-5, [](OverlayBatch& b) { b.Add(OverlayQuad::FromRect({0, 0, 100, 100}, Color::red())); });
  const int token = rs->AddOverlayPass(20, [](OverlayBatch& b) {
    b.Add(OverlayQuad::FromRect({50, 50, 100, 100}, Color{0, 0, 1, 0.5f}));
  });
  Grab();
  ExpectColor(At(10, 10), Color::green(), 0.01f, "higher order on top");
  ExpectColor(At(75, 75), Color{0, 0.5f, 0.5f, 1}, 0.02f, "half-transparent blue over green");
  rs->RemoveOverlayPass(token);
  Grab();
  ExpectColor(At(75, 75), Color::green(), 0.01f, "removed pass");
}

TEST_F(OverlayTest, OverlayDrawsOverTheSceneAndPostProcessing) {
  SceneObject* c = SceneObject::Create("Camera");
  c->transform().SetPosition({0, 0, -10});
  c->AddComponent<Camera>()->backgroundColor = Color::white();
  auto* volume = SceneObject::Create("Volume")->AddComponent<PostProcessVolume>();
  volume->settings.saturation = -100.0f;
  Draw([](OverlayBatch& b) { b.Add(OverlayQuad::FromRect({0, 0, 50, 50}, Color::red())); });
  ExpectColor(At(10, 10), Color::red(), 0.01f, "not graded");
  ExpectColor(At(150, 150), Color::white(), 0.01f, "scene");
}

// Blending changes colour only: the frame stays opaque for whatever composites the window.
TEST_F(OverlayTest, BlendedQuadsLeaveTheFrameOpaque) {
  Draw([](OverlayBatch& b) {
    b.Add(OverlayQuad::FromRect({0, 0, 100, 100}, Color{1, 0, 0, 0.5f}));
    OverlayQuad q = OverlayQuad::FromRect({50, 50, 100, 100}, Color{0, 1, 0, 0.25f});
    q.mode = OverlayMode::RoundedRect;
    q.params = {100, 100, 10, 1};
    b.Add(q);
  });
  ExpectColor(At(25, 25), Color{0.5f, 0, 0, 1}, 0.02f, "half red over black");
  ExpectColor(At(75, 75), Color{0.375f, 0.25f, 0, 1}, 0.02f, "quarter green over that");
  for (const auto& [x, y] : {std::pair{25, 25}, std::pair{75, 75}, std::pair{120, 120}, std::pair{190, 290}})
    EXPECT_EQ(pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3], 255)
        << "alpha at " << x << ", " << y;
}

TEST_F(OverlayTest, TexturedQuadSamplesItsUVs) {
  Texture* tex = engine.CreateAsset<Texture>(2, 1);
  tex->filter = TextureFilter::Nearest;
  tex->SetPixel(0, 0, Color::red());
  tex->SetPixel(1, 0, Color::green());
  Draw([tex](OverlayBatch& b) {
    b.Add(OverlayQuad::FromRect({0, 0, 100, 100}, Color::white(), tex));
    OverlayQuad q = OverlayQuad::FromRect({100, 0, 100, 100}, Color{1, 1, 1, 1}, tex);
    for (Vec2& uv : q.uv) uv.x = 1.0f - uv.x;  // mirrored
    b.Add(q);
  });
  ExpectColor(At(25, 50), Color::red(), 0.01f, "left texel");
  ExpectColor(At(75, 50), Color::green(), 0.01f, "right texel");
  ExpectColor(At(125, 50), Color::green(), 0.01f, "mirrored");
}

// Filtered textures drawn texel for texel on whole pixels (unrotated text) take a cheaper fetch
// that must give the same pixels; any other placement must stay filtered.
TEST_F(OverlayTest, TexelForTexelQuadsShowEachTexelAndOthersStayFiltered) {
  Texture* tex = engine.CreateAsset<Texture>(4, 2);  // filtered (the default)
  tex->wrap = TextureWrap::Clamp;
  const Color texels[2][4] = {{Color::red(), Color::green(), Color::blue(), Color::white()},
                              {Color::yellow(), Color::cyan(), Color::magenta(), Color::black()}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, texels[y][x]);
  Draw([tex](OverlayBatch& b) {
    b.Add(OverlayQuad::FromRect({10, 10, 4, 2}, Color::white(), tex));    // texel for texel
    b.Add(OverlayQuad::FromRect({30.5f, 10, 4, 2}, Color::white(), tex));  // half a pixel off
    b.Add(OverlayQuad::FromRect({50, 10, 8, 4}, Color::white(), tex));    // twice the size
  });
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) ExpectColor(At(10 + x, 10 + y), texels[y][x], 0.01f, "texel for texel");
  // Pixel centres fall between texels: each pixel mixes two neighbours.
  ExpectColor(At(31, 10), Color{0.5f, 0.5f, 0, 1}, 0.03f, "half a pixel off: red and green");
  ExpectColor(At(32, 10), Color{0, 0.5f, 0.5f, 1}, 0.03f, "half a pixel off: green and blue");
  // Magnified twice: the pixel left of a texel boundary is 3/4 its own texel, 1/4 the next.
  ExpectColor(At(51, 10), Color{0.75f, 0.25f, 0, 1}, 0.03f, "twice the size");
}

// Plain, rounded, textured and glyph quads in one batch each keep their own look: the glyph and
// the textured quad share a call, whose shader handles both modes.
TEST_F(OverlayTest, MixedModesEachDrawTheirOwnWay) {
  Font& font = Font::Default();
  const int size = 64;
  GlyphQuad g;
  ASSERT_TRUE(font.Glyph('I', size, g));
  const Texture& atlas = font.Atlas(size);
  Draw([&](OverlayBatch& b) {
    b.Add(OverlayQuad::FromRect({0, 0, 40, 40}, Color::red()));  // plain
    OverlayQuad panel = OverlayQuad::FromRect({50, 0, 100, 60}, Color::white());
    panel.mode = OverlayMode::RoundedRect;
    panel.params = {100, 60, 20, 1};
    b.Add(panel);
    OverlayQuad glyph;
    const Vec2 pen{20, 150};
    glyph.corners[0] = pen + g.min;
    glyph.corners[1] = pen + Vec2{g.min.x, g.max.y};
    glyph.corners[2] = pen + g.max;
    glyph.corners[3] = pen + Vec2{g.max.x, g.min.y};
    glyph.uv[0] = g.uvMin;
    glyph.uv[1] = {g.uvMin.x, g.uvMax.y};
    glyph.uv[2] = g.uvMax;
    glyph.uv[3] = {g.uvMax.x, g.uvMin.y};
    glyph.texture = &atlas;
    glyph.mode = OverlayMode::Glyph;
    glyph.color = Color::yellow();
    b.Add(glyph);
    // The atlas as a plain texture: its red channel is coverage, the rest read as zero.
    OverlayQuad sheet = OverlayQuad::FromRect({100, 100, 80, 80}, Color::white(), &atlas);
    sheet.uv[0] = sheet.uv[1] = sheet.uv[2] = sheet.uv[3] = (g.uvMin + g.uvMax) * 0.5f;  // inside the stem
    b.Add(sheet);
  });
  EXPECT_EQ(rs->overlay().drawCalls(), 3) << "plain; rounded; glyph and texture";
  ExpectColor(At(20, 20), Color::red(), 0.01f, "plain quad");
  ExpectColor(At(51, 59), Color::black(), 0.05f, "rounded corner cut away");
  ExpectColor(At(100, 30), Color::white(), 0.01f, "rounded middle");
  const int stemX = static_cast<int>(20 + (g.min.x + g.max.x) * 0.5f);
  ExpectColor(At(stemX, 170), Color::yellow(), 0.05f, "glyph stem");
  ExpectColor(At(static_cast<int>(20 + g.max.x + 5), 170), Color::black(), 0.01f, "beside the glyph");
  ExpectColor(At(140, 140), Color::red(), 0.05f, "atlas read as a texture");
}

TEST_F(OverlayTest, RoundedRectCutsItsCorners) {
  Draw([](OverlayBatch& b) {
    OverlayQuad q = OverlayQuad::FromRect({40, 40, 100, 60}, Color::white());
    q.mode = OverlayMode::RoundedRect;
    q.params = {100, 60, 20, 1};
    b.Add(q);
  });
  ExpectColor(At(41, 41), Color::black(), 0.05f, "corner cut away");
  ExpectColor(At(139, 99), Color::black(), 0.05f, "opposite corner cut away");
  ExpectColor(At(90, 70), Color::white(), 0.01f, "middle");
  ExpectColor(At(41, 70), Color::white(), 0.05f, "straight edge kept");
  ExpectColor(At(48, 48), Color::white(), 0.05f, "inside the rounding");
}

TEST_F(OverlayTest, GlyphModeDrawsTextFromTheAtlas) {
  Font& font = Font::Default();
  const int size = 64;
  GlyphQuad g;
  ASSERT_TRUE(font.Glyph('I', size, g));
  const Vec2 pen{50, 100};
  Draw([&](OverlayBatch& b) {
    OverlayQuad q;
    q.corners[0] = pen + g.min;
    q.corners[1] = pen + Vec2{g.min.x, g.max.y};
    q.corners[2] = pen + g.max;
    q.corners[3] = pen + Vec2{g.max.x, g.min.y};
    q.uv[0] = g.uvMin;
    q.uv[1] = {g.uvMin.x, g.uvMax.y};
    q.uv[2] = g.uvMax;
    q.uv[3] = {g.uvMax.x, g.uvMin.y};
    q.texture = &font.Atlas(size);
    q.mode = OverlayMode::Glyph;
    q.color = Color::yellow();
    b.Add(q);
  });
  // The stem of the I: the middle of its box, half the cap height up.
  const int x = static_cast<int>(pen.x + (g.min.x + g.max.x) * 0.5f);
  ExpectColor(At(x, static_cast<int>(pen.y + 20)), Color::yellow(), 0.05f, "stem");
  ExpectColor(At(x, static_cast<int>(pen.y - 10)), Color::black(), 0.01f, "below the baseline");
  ExpectColor(At(static_cast<int>(pen.x + g.max.x + 5), static_cast<int>(pen.y + 20)), Color::black(), 0.01f, "beside it");
}

TEST_F(OverlayTest, ClipRectScissorsTheQuad) {
  Draw([](OverlayBatch& b) {
    OverlayQuad q = OverlayQuad::FromRect({0, 0, 200, 300}, Color::red());
    q.clip = {50, 60, 20, 30};
    b.Add(q);
  });
  ExpectColor(At(55, 65), Color::red(), 0.01f, "inside the clip");
  ExpectColor(At(45, 65), Color::black(), 0.01f, "left of the clip");
  ExpectColor(At(55, 95), Color::black(), 0.01f, "above the clip");
}

// Quads share a call while material, clip and texture allow and the shader pays for the same
// work on each of their pixels: a texture fetch, a rounded box's distance or neither.
TEST_F(OverlayTest, QuadsShareDrawCallsUntilStateChanges) {
  Texture* a = engine.CreateAsset<Texture>(1, 1);
  Texture* c = engine.CreateAsset<Texture>(1, 1);
  Draw([&](OverlayBatch& b) {
    // Text and images of one texture: one call.
    for (int i = 0; i < 30; ++i) {
      OverlayQuad q = OverlayQuad::FromRect({static_cast<float>(i), 0, 1, 1}, Color::white(), a);
      q.mode = i % 2 ? OverlayMode::Glyph : OverlayMode::Textured;
      b.Add(q);
    }
    // Plain quads, then rounded ones: a call each.
    for (int i = 0; i < 3; ++i) b.Add(OverlayQuad::FromRect({static_cast<float>(i), 2, 1, 1}));
    for (int i = 0; i < 3; ++i) {
      OverlayQuad q = OverlayQuad::FromRect({static_cast<float>(i), 4, 1, 1});
      q.mode = OverlayMode::RoundedRect;
      b.Add(q);
    }
  });
  EXPECT_EQ(rs->overlay().drawCalls(), 3);
  rs->AddOverlayPass(1, [&](OverlayBatch& b) {
    b.Add(OverlayQuad::FromRect({0, 0, 5, 5}, Color::white(), c));  // another texture
    OverlayQuad q = OverlayQuad::FromRect({0, 0, 5, 5});
    q.clip = {0, 0, 2, 2};
    b.Add(q);                                     // clip on
    b.Add(OverlayQuad::FromRect({0, 0, 5, 5}));  // clip off again
  });
  Grab();
  EXPECT_EQ(rs->overlay().drawCalls(), 6);
  EXPECT_EQ(rs->stats().overlayDrawCalls, 6);
}

// A large rounded box is drawn as a plain middle and bands along its edges where the distance
// is worked out. Every pixel must come out as the whole box's distance says, drawn once (half
// transparent, a pixel drawn twice or missed shows), wherever and however turned the box lies.
struct BoxCase {
  const char* name;
  Vec2 origin;      // bottom-left corner, pixels
  float angle;      // degrees, counter-clockwise about the origin
  Vec4 params;      // width, height, corner radius, softness
  bool textured;
};

class RoundedBoxTest : public OverlayTest, public ::testing::WithParamInterface<BoxCase> {};

float RoundedBoxAlpha(Vec2 local, Vec4 params) {
  const Vec2 half{params.x * 0.5f, params.y * 0.5f};
  const float r = std::clamp(params.z, 0.0f, std::min(half.x, half.y));
  const Vec2 q{std::fabs(local.x - half.x) - half.x + r, std::fabs(local.y - half.y) - half.y + r};
  const float outside = std::sqrt(std::max(q.x, 0.0f) * std::max(q.x, 0.0f) + std::max(q.y, 0.0f) * std::max(q.y, 0.0f));
  const float d = outside + std::min(std::max(q.x, q.y), 0.0f) - r;
  return std::clamp(0.5f - d / std::max(params.w, 1.0f), 0.0f, 1.0f);
}

TEST_P(RoundedBoxTest, SplitBoxDrawsEveryPixelAsTheWholeBoxWould) {
  const BoxCase& c = GetParam();
  const float a = c.angle * mathf::kDeg2Rad;
  const Vec2 ex{std::cos(a), std::sin(a)}, ey{-std::sin(a), std::cos(a)};  // unit axes of the box
  Texture* white = engine.CreateAsset<Texture>(2, 2);
  for (int k = 0; k < 4; ++k) white->SetPixel(k % 2, k / 2, Color::white());
  Draw([&](OverlayBatch& b) {
    OverlayQuad q;
    q.corners[0] = c.origin;
    q.corners[1] = c.origin + ey * c.params.y;
    q.corners[2] = c.origin + ex * c.params.x + ey * c.params.y;
    q.corners[3] = c.origin + ex * c.params.x;
    q.color = Color{0.2f, 0.9f, 0.6f, 0.5f};
    q.mode = OverlayMode::RoundedRect;
    q.params = c.params;
    q.texture = c.textured ? white : nullptr;
    b.Add(q);
  });
  EXPECT_EQ(rs->overlay().drawCalls(), 2) << c.name << ": bands, then the plain middle";
  int checked = 0, wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Vec2 d = Vec2{x + 0.5f, y + 0.5f} - c.origin;
      const Vec2 local{d.x * ex.x + d.y * ex.y, d.x * ey.x + d.y * ey.y};
      // Pixel centres on the box's outline may fall either way.
      const float margin = std::min({std::fabs(local.x), std::fabs(local.y), std::fabs(local.x - c.params.x),
                                     std::fabs(local.y - c.params.y)});
      if (margin < 0.01f) continue;
      const bool inside = local.x > 0 && local.y > 0 && local.x < c.params.x && local.y < c.params.y;
      const float alpha = inside ? 0.5f * RoundedBoxAlpha(local, c.params) : 0.0f;
      const Color got = At(x, y);
      ++checked;
      if (std::fabs(got.g - 0.9f * alpha) > 2.5f / 255.0f || std::fabs(got.b - 0.6f * alpha) > 2.5f / 255.0f) {
        if (++wrong <= 5) ADD_FAILURE() << c.name << ": pixel (" << x << ", " << y << ") green " << got.g << ", want " << 0.9f * alpha;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << c.name << ", of " << checked << " pixels";
}

const BoxCase kBoxCases[] = {
    {"on whole pixels", {20, 30}, 0.0f, {150, 200, 24, 1}, false},
    {"between pixels", {20.4f, 30.7f}, 0.0f, {149.3f, 200.6f, 24, 1}, false},
    {"soft edges", {20, 30}, 0.0f, {150, 200, 10, 6}, false},
    {"turned", {80, 20}, 30.0f, {110, 180, 18, 1}, false},
    {"textured", {20.5f, 30}, 0.0f, {150, 200, 24, 2}, true},
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, RoundedBoxTest, ::testing::ValuesIn(kBoxCases));

TEST_F(OverlayTest, CustomOverlayMaterialDrawsWithItsShader) {
  Shader* stripes = Shader::CreateOverlay(engine, "Stripes",
                                          "uniform vec4 _Tint;\n"
                                          "vec4 OverlayColor() { return mod(floor(OverlayPixel().x / 10.0), 2.0) < 1.0 ? _Tint : vec4(0.0); }\n",
                                          {{"_Tint", PropertyType::Color, {1, 1, 1, 1}}});
  Material* m = engine.CreateAsset<Material>(stripes);
  m->SetColor("_Tint", Color::cyan());
  Draw([m](OverlayBatch& b) {
    OverlayQuad q = OverlayQuad::FromRect({0, 0, 100, 100});
    q.material = m;
    b.Add(q);
  });
  ExpectColor(At(5, 50), Color::cyan(), 0.01f, "stripe");
  ExpectColor(At(15, 50), Color::black(), 0.01f, "gap");
}

}  // namespace
