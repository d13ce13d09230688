#pragma once
// A headless engine with an offscreen GL window. Cases fail when no GL context can be made, or
// skip, saying why, where KORRIN_REQUIRE_GL=0 declares the machine to have none.
#include <gtest/gtest.h>

#include <vector>

#include "korrin/core/screen.hpp"
#include "korrin/render/render_system.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "korrin_test/gl_context.hpp"

namespace korrin_render_test {

class GlTest : public korrin_test::EngineTest {
 protected:
  static constexpr int kWidth = 200, kHeight = 300;

  void SetUp() override {
    korrin::WindowSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.headless = true;
    s.highDpi = false;
    s.installInput = installInput;
    try {
      rs = &korrin::RenderSystem::Open(engine, s);
    } catch (const std::exception& e) {
      KORRIN_NO_GL_CONTEXT(e.what());
    }
  }
  void TearDown() override { korrin::Screen::Reset(); }

  // Draws the current state and reads it back.
  void Grab() { rs->ReadPixels(pixels, width, height); }
  korrin::Color At(int x, int y) const { return korrin::PixelOf(pixels, width, height, x, y); }
  korrin::Color At(korrin::Vec3 screen) const {
    return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  bool installInput = false;
  korrin::RenderSystem* rs = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

// Colours equal within 8-bit rounding and a little filtering.
inline void ExpectColor(korrin::Color got, korrin::Color want, float tol, const char* what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace korrin_render_test
