// Long runs keep their memory flat: a minute of frames at 60 fps (simulated time) ends with the
// resident size within a tenth of what it was after ten seconds. Frames queued to the rasteriser
// without bound, or buffer storage orphaned every frame, grow it by gigabytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "korrin/core/screen.hpp"
#include "korrin/render/render.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "play_scene.hpp"

using namespace korrin;

namespace {

long ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return got == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

struct RunCase {
  const char* name;
  bool headless;  // false: a window on whatever driver SDL_VIDEODRIVER names (offscreen here)
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class LongRunTest : public korrin_test::EngineTest, public ::testing::WithParamInterface<RunCase> {
 protected:
  void TearDown() override { Screen::Reset(); }
};

TEST_P(LongRunTest, ResidentMemoryStaysFlat) {
  WindowSettings ws;
  ws.width = 540;
  ws.height = 960;
  ws.headless = GetParam().headless;
  ws.highDpi = false;
  ws.installInput = false;
  RenderSystem& rs = RenderSystem::Open(engine, ws);
  korrin_render_test::BuildPlayScene(engine, rs);
  constexpr double kDt = 1.0 / 60.0;
  RunFor(10.0, kDt);
  const long early = ResidentBytes();
  RunFor(50.0, kDt);
  const long late = ResidentBytes();
  ASSERT_GT(early, 0);
  EXPECT_LE(static_cast<double>(late), 1.10 * static_cast<double>(early))
      << "resident " << early / 1048576 << " MB after 10 s, " << late / 1048576 << " MB after 60 s";
  EXPECT_GE(rs.frameCount(), 3600);
}

INSTANTIATE_TEST_SUITE_P(Paths, LongRunTest,
                         ::testing::Values(RunCase{"Headless", true}, RunCase{"Window", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
