#pragma once
// A level built by the playfield builder, driven frame by frame with a scripted pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Playfield.hpp"
#include "game/probes/SphereCast.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "game/turn/PlayerBullet.hpp"
#include "game/turn/PlayerBulletCollider.hpp"
#include "input/Drag.hpp"
#include "korrin/core/kvstore.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/spline/spline.hpp"
#include "korrin/spline/spline_follower.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace turn_test {

inline ::testing::AssertionResult Near(korrin::Vec3 a, korrin::Vec3 b, float tol = 1e-3f) {
  if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// Counts the contacts a block hears from the projectile's relay.
class ContactCounter : public korrin::Component {
 public:
  ContactCounter() : korrin::Component(Ticks::No) {}
  int contacts = 0;
  void OnContactBegin(const korrin::Contact& c) override {
    if (korrin::SceneObject* o = c.otherObject(); o && o->CompareTag("Player")) ++contacts;
  }
};

class TurnTest : public korrin_test::EngineTest {
 protected:
  static constexpr float kCentreX = 540, kCentreY = 900;

  TurnTest() {
    // The analytics log goes to the data folder: a folder of this test's own.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    dataFolder = std::filesystem::path(::testing::TempDir()) / ("korrin_turn_" + name);
    std::filesystem::remove_all(dataFolder);
    korrin::KeyValueStore::SetGlobalFolder(dataFolder);
    korrin::Screen::SetSize(1080, 1920);
    engine.SetSceneList({{"level", nullptr}});
    engine.LoadSceneNow(0);
  }
  ~TurnTest() override {
    korrin::Screen::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dataFolder, ec);
  }

  void Build(const PlayfieldDesc& d, bool countContacts = false) {
    desc = d;
    PlayfieldHooks hooks;
    if (countContacts) {
      hooks.onBlock = [](korrin::SceneObject& block, const PlayfieldBlock&, bool) {
        block.AddComponent<ContactCounter>();
      };
    }
    field = BuildPlayfield(desc, hooks);
  }

  // The pointer x that maps to aim x, for a drag started at the centre with the ratio at 0.5.
  float PointerXFor(float aimX) const {
    const float ratio = (aimX + desc.aimRange) / (2 * desc.aimRange);
    return kCentreX + (ratio - 0.5f) * korrin::Screen::width() / GameInput::Drag::instance()->moveFactor;
  }

  // Press, hold `holdFrames` at the pointer x for aim x, release.
  void Aim(float aimX, int holdFrames = 2, double dt = kFrame) {
    GameInput::Drag::ResetRatio();
    input.SetPointer({kCentreX, kCentreY}, true);
    Step(1, dt);
    input.SetPointer({PointerXFor(aimX), kCentreY}, true);
    Step(holdFrames, dt);
  }
  void Release(double dt = kFrame) {
    input.SetPointer({PointerXFor(0), kCentreY}, false);
    Step(1, dt);
  }

  std::vector<korrin::SplinePoint> PreviewPoints() const {
    const korrin::Spline& s = *field.preview;
    return {s.points().begin(), s.points().end()};
  }

  PlayfieldDesc desc;
  Playfield field;
  std::filesystem::path dataFolder;
};

}  // namespace turn_test
