// korrin --demo turn: one level of the game's turn. Drag to aim (the dashed line shows the path),
// release to fire; blocks lose a point per hit and step towards the player after each return.
// Headless, a scripted pointer plays the turns.
#if defined(HAVE_KORRIN_PLATFORM_RENDER)
#include <cmath>

#include "demo.hpp"
#include "game/Playfield.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "input/Drag.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/core/time.hpp"
#include "korrin/render/post_processing.hpp"

namespace korrin::app {
namespace {

// The field: five rows of numbered blocks, a stone in the middle, a tank at the back.
PlayfieldDesc TurnDemoField() {
  PlayfieldDesc d;
  d.columns = 7;
  d.rows = 9;
  const char* rows[] = {
      // one string per row from the front, a digit per column ('.' empty, '#' an obstacle)
      "..2.1..", ".3.1.42", "14#.2.3", "2.5.6.1", ".7.3..5", "3..8.2.",
  };
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 7; ++c) {
      const char ch = rows[r][c];
      if (ch == '#') d.obstacles.push_back({c, r + 1});
      if (ch >= '1' && ch <= '9') d.blocks.push_back({c, r + 1, static_cast<float>(ch - '0')});
    }
  }
  d.tank = PlayfieldBlock{3, 7, 12, 2};
  d.playerHealth = 5;
  return d;
}

// Plays the turns with a scripted pointer: press, sweep to the aim, hold, release.
class TurnScript : public Component {
 public:
  Ref<KorrinRotateInput> aim;
  ScriptedInput* input = nullptr;

  void OnUpdate() override {
    KorrinRotateInput* in = aim.get();
    if (!in || !input) return;
    const float cx = Screen::width() * 0.5f, cy = Screen::height() * 0.4f;
    if (!in->enabled()) {  // flight or enemy phase
      input->SetPointer({cx, cy}, false);
      phase_ = -0.25f;  // a short pause before the next aim
      return;
    }
    phase_ += Time::deltaTime();
    if (phase_ < 0) return;
    // Each turn aims somewhere else: a swing of the pointer, then a still moment, then release.
    const float target = kAims[turn_ % 4];
    const float t = std::fmin(phase_ / 0.6f, 1.0f);
    const float dx = target * Screen::width() * 0.28f * t * t * (3 - 2 * t);
    if (phase_ < 1.0f) {
      if (!held_) GameInput::Drag::ResetRatio();  // every aim is measured from the middle
      input->SetPointer({cx + dx, cy}, true);
      held_ = true;
    } else {
      input->SetPointer({cx + dx, cy}, false);
      held_ = false;
      ++turn_;
      phase_ = -10;  // until the aim is back
    }
  }

 private:
  static constexpr float kAims[4] = {0.62f, -0.45f, 0.2f, -0.8f};
  float phase_ = 0;
  int turn_ = 0;
  bool held_ = false;
};

ScriptedInput gScript;

void BuildTurnDemo(Scene&) {
  BuildPlayfield(TurnDemoField());
  SceneObject* post = SceneObject::Create("Post");
  PostProcessVolume* volume = post->AddComponent<PostProcessVolume>();
  volume->settings.vignetteIntensity = 0.3f;
  volume->settings.saturation = 12;
  volume->weight = 1;
}

}  // namespace

int RunTurnDemo(Engine& engine, const Options& options, bool window) {
  DemoScene scene{"Turn Demo", "turn", [window](Scene& s) {
                    BuildTurnDemo(s);
                    if (window) return;
                    Engine::Current().SetInputBackend(&gScript);
                    SceneObject* o = SceneObject::Create("Turn Script");
                    o->AddComponentWith<TurnScript>([](TurnScript& t) {
                      t.input = &gScript;
                      t.aim = SceneObject::RequireFind("Aim Input").GetComponent<KorrinRotateInput>();
                    });
                  },
                  5.0};
  return RunSceneDemo(engine, options, window, scene);
}

}  // namespace korrin::app
#endif
