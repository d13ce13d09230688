// Steady-state frames of a rendered scene allocate nothing: blocks with their own materials, an
// aim line rebuilt every frame, particle bursts and a trail, a post volume and changing text
// through the overlay batch.
// Its own executable: it replaces the allocation functions to count. The GL driver's own
// allocations (Mesa allocates while it draws) are told apart and left out of the verdict.
#include <gtest/gtest.h>

#include <string>

#include "gl_fixture.hpp"
#include "play_scene.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/gl_context.hpp"

using namespace korrin;

namespace {

using RenderAllocationTest = korrin_render_test::GlTest;

TEST_F(RenderAllocationTest, SteadyFramesAllocateNothing) {
  korrin_render_test::PlayAnimator* play = korrin_render_test::BuildPlayScene(engine, *rs);
  Step(60);  // warm: uploads, pools, atlases
  korrin_test::AllocationWindow window;
  Step(60);
  EXPECT_TRUE(korrin_test::NothingAllocatedButByDriver(window));
  // The driver's share, for the record (it depends on the GL implementation, not on this code).
  const korrin_test::AllocationCounts counted = window.counted();
  RecordProperty("driver_allocations_per_frame", std::to_string(counted.driver / 60));
  EXPECT_GT(play->sparks->particleCount(), 0);  // the bursts were drawn in the window
}

// The counter tells the driver's allocations from ours: making a GL context allocates in Mesa.
TEST(RenderAllocationCounter, ContextCreationIsChargedToTheDriver) {
  Engine engine;
  WindowSettings s;
  s.width = 64;
  s.height = 64;
  s.headless = true;
  s.installInput = false;
  korrin_test::AllocationWindow window;
  try {
    RenderSystem::Open(engine, s);
  } catch (const std::exception& e) {
    KORRIN_NO_GL_CONTEXT(e.what());
  }
  const korrin_test::AllocationCounts counted = window.counted();
  EXPECT_TRUE(korrin_test::CounterSawProbe(window));
  EXPECT_GT(counted.driver, 0) << "ours " << counted.ours << ", other " << counted.other;
  EXPECT_GT(counted.ours, 0) << "the render system's own set-up";
  Screen::Reset();
}

}  // namespace
