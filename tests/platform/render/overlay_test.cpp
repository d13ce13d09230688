// The overlay batch drawn over the scene: quads at the right pixels, modes, clipping, batching.
#include <gtest/gtest.h>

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

// One call draws plain, rounded, textured and glyph quads together: each keeps its own look.
TEST_F(OverlayTest, MixedModesInOneCallEachDrawTheirOwnWay) {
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
  EXPECT_EQ(rs->overlay().drawCalls(), 1);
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

TEST_F(OverlayTest, QuadsShareDrawCallsUntilStateChanges) {
  Texture* a = engine.CreateAsset<Texture>(1, 1);
  Texture* c = engine.CreateAsset<Texture>(1, 1);
  Draw([&](OverlayBatch& b) {
    // Text over panels: one texture, untextured quads and two modes in between: one call.
    for (int i = 0; i < 30; ++i) {
      OverlayQuad q = OverlayQuad::FromRect({static_cast<float>(i), 0, 1, 1}, Color::white(), i % 2 ? a : nullptr);
      q.mode = i % 2 ? OverlayMode::Glyph : OverlayMode::RoundedRect;
      b.Add(q);
    }
  });
  EXPECT_EQ(rs->overlay().drawCalls(), 1);
  rs->AddOverlayPass(1, [&](OverlayBatch& b) {
    b.Add(OverlayQuad::FromRect({0, 0, 5, 5}, Color::white(), c));  // another texture
    OverlayQuad q = OverlayQuad::FromRect({0, 0, 5, 5});
    q.clip = {0, 0, 2, 2};
    b.Add(q);                                     // clip on
    b.Add(OverlayQuad::FromRect({0, 0, 5, 5}));  // clip off again
  });
  Grab();
  EXPECT_EQ(rs->overlay().drawCalls(), 4);
  EXPECT_EQ(rs->stats().overlayDrawCalls, 4);
}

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
