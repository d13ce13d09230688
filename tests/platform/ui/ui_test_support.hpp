#pragma once
// Shared set-up for interface tests: a headless engine, a screen size and a root canvas, and a font
// with simple fixed metrics so layout results can be worked out by hand.
#include <gtest/gtest.h>

#include "korrin/core/screen.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace korrin_test {

// Every glyph is 0.5 em wide and advances 0.5 em; ascent 0.8 em, descent 0.2 em, line height
// 1.25 em. '\x01' is missing from the font. Knows U+2026 unless told otherwise.
class FixedFont final : public korrin::FontFace {
 public:
  bool hasEllipsis = true;
  bool Glyph(uint32_t cp, int px, korrin::GlyphBox& out) override {
    if (cp == 1) return false;
    if (cp == 0x2026 && !hasEllipsis) return false;
    float s = static_cast<float>(px);
    out.advance = 0.5f * s;
    if (cp == ' ') {
      out.min = out.max = {};
    } else {
      out.min = {0.0f, -0.2f * s};
      out.max = {0.5f * s, 0.8f * s};
    }
    out.uvMin = {static_cast<float>(cp % 16) / 16.0f, 0.0f};
    out.uvMax = {static_cast<float>(cp % 16 + 1) / 16.0f, 1.0f};
    return true;
  }
  float Kerning(uint32_t, uint32_t, int) override { return 0.0f; }
  float LineHeight(int px) override { return 1.25f * static_cast<float>(px); }
  float Ascent(int px) override { return 0.8f * static_cast<float>(px); }
  float Descent(int px) override { return -0.2f * static_cast<float>(px); }
  const korrin::Texture* Atlas(int) override { return nullptr; }
};

class UiTest : public EngineTest {
 protected:
  UiTest() { korrin::Screen::SetSize(1080, 1920); }
  ~UiTest() override { korrin::Screen::Reset(); }

  // A root canvas with the default scaling.
  korrin::Canvas* MakeCanvas(const char* name = "Canvas") { return korrin::Canvas::Create(name); }

  // An element under `parent` with centre anchors and pivot, at `pos` with `size` (canvas units).
  korrin::RectTransform* MakeRect(korrin::Transform& parent, const char* name, korrin::Vec2 pos, korrin::Vec2 size) {
    auto* rt = korrin::RectTransform::Of(*korrin::CreateUiObject(name, &parent));
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  korrin::Image* MakeImage(korrin::Transform& parent, const char* name, korrin::Vec2 pos, korrin::Vec2 size) {
    return MakeRect(parent, name, pos, size)->sceneObject().AddComponent<korrin::Image>();
  }
  void Resize(int w, int h) {
    korrin::Screen::SetSize(w, h);
    Step();
  }
};

inline void ExpectVec2(korrin::Vec2 actual, korrin::Vec2 expected, float tol = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

}  // namespace korrin_test
