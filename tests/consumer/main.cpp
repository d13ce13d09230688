// Uses the engine, renderer, interface, physics, toolkit and game libraries from an installed
// prefix, headless: a tween slides a cube into the camera's view, a crate falls, an interface
// image covers a corner, a half-second tone plays on the silent mixer, a level list resolves
// its templates; the game's own scene list opens its first level. Exit status 1 on any mismatch.
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "events/TweenExt.hpp"
#include "game/KorrinGame.hpp"
#include "game/levels/LevelListData.hpp"
#include "korrin/audio/audio.hpp"
#include "korrin/audio/audio_clip.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/render/render.hpp"
#include "korrin/ui/ui.hpp"
#include "motion/ShuffleBag.hpp"

using namespace korrin;

namespace {

// Counts mismatches over the whole run and decides the exit status at the end.
int failures = 0;

// Reports and carries on, so one run lists every mismatch instead of stopping at the first.
void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

// Allows a difference of 0.05 per channel, about 12 steps of 255, to absorb rounding in the frame.
// Alpha is not compared.
bool Near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.05f && std::fabs(a.g - b.g) < 0.05f && std::fabs(a.b - b.b) < 0.05f;
}

}  // namespace

int main() {
  Engine engine;
  WindowSettings ws;
  ws.width = 64;
  ws.height = 64;
  ws.headless = true;
  ws.installInput = false;
  RenderSystem* rs = nullptr;
  try {
    // Opening throws when no context can be made. The pointer is declared outside the block
    // because the pixel reads further down need it, and returning 1 makes a machine without
    // offscreen drawing count as a failure.
    rs = &RenderSystem::Open(engine, ws);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korrin_consumer: no offscreen GL context: %s\n", e.what());
    return 1;
  }
  RenderSettings::Current().clearColor = Color::black();

  SceneObject* camera = SceneObject::Create("Camera");
  camera->SetTag("MainCamera");
  camera->transform().SetPosition({0, 0, -5});
  camera->AddComponent<Camera>()->backgroundColor = Color::blue();

  Material* red = engine.CreateAsset<Material>(&Shader::Unlit());
  red->SetColor(Color::red());
  SceneObject* cube = SceneObject::Create("Cube");
  // Seen from 5 units away, 20 units aside is about 76 degrees off the axis, well out of view
  // until the tween brings the cube to the middle.
  cube->transform().SetPosition({20, 0, 0});
  cube->AddComponent<MeshRenderer>(PrimitiveType::Cube, red)->castShadows = false;
  TweenExt::TweenPosX(cube->transform(), 0.0f, 1.0f);

  SceneObject* crate = SceneObject::Create("Crate");
  // High above the picture, so the crate cannot cover the pixels that are checked. At 9.81 units
  // per second squared, 1.2 seconds of falling cover about 7 units, leaving it near 43 and below
  // the 45 tested for.
  crate->transform().SetPosition({0, 50, 0});
  crate->AddComponent<BoxCollider>(Vec3::one());
  crate->AddComponent<RigidBody>()->SetMass(1);

  Canvas* canvas = Canvas::Create("Canvas");
  auto* corner = RectTransform::Of(*CreateUiObject("Corner", &canvas->transform()));
  // With no extra size, the anchors alone set the area: a quarter of 64 pixels each way, so 16 x
  // 16 at the bottom left. Pixel (4, 4) falls inside it and (60, 60) outside.
  corner->SetAnchors({0, 0}, {0.25f, 0.25f});
  corner->SetSizeDelta({0, 0});
  corner->SetAnchoredPosition({0, 0});
  corner->sceneObject().AddComponent<Image>()->SetColor(Color::green());

  auto* tone = SceneObject::Create("Tone")->AddComponent<AudioSource>();
  tone->clip = AudioClip::Create("tone", synth::Sine(440, 0.5f));
  tone->Play();

  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  // Must come before the engine runs, while the cube is still at its starting place.
  rs->ReadPixels(pixels, w, h);
  Check(Near(PixelOf(pixels, w, h, w / 2, h / 2), Color::blue()), "the cube starts out of view");

  // Ten steps of 1/50 second, ending inside the tone's half second.
  engine.RunFor(0.2, 1.0 / 50);
  Check(tone->isPlaying(), "the tone plays");
  // Brings the total to 1.2 seconds, past the end of both the tone and the one-second tween.
  engine.RunFor(1.0, 1.0 / 50);
  Check(!tone->isPlaying(), "the tone ends after its half second");
  Check(std::fabs(cube->transform().position().x) < 1e-4f, "the tween brought the cube to x = 0");
  rs->ReadPixels(pixels, w, h);
  Check(w == 64 && h == 64, "the frame is 64 x 64");
  Check(Near(PixelOf(pixels, w, h, w / 2, h / 2), Color::red()), "the cube fills the middle of the frame");
  Check(Near(PixelOf(pixels, w, h, 4, 4), Color::green()), "the image covers the bottom left corner");
  Check(Near(PixelOf(pixels, w, h, w - 4, h - 4), Color::blue()), "the top right corner shows the background");
  Check(crate->transform().position().y < 45, "the crate falls under gravity");

  engine.CreateTemplate("Level A");
  engine.CreateTemplate("Level B");
  // The list names the templates in the reverse of their creation order, so a result in creation
  // order would fail.
  LevelListData& list = LevelListData::Parse(engine, R"({"levelList": ["Level B", "Level A"]})", "consumer.json");
  Check(list.levelList.size() == 2 && list[0].name() == "Level B", "the level list resolves its templates in order");
  try {
    LevelListData::Parse(engine, "{\n  \"levelList\": [\"Nope\"]\n}", "bad.json");
    // Reached only if the parse did not throw.
    Check(false, "an unknown template is refused");
  } catch (const LevelListError& e) {
    Check(e.line == 2 && e.field == "levelList[0]", "an unknown template is refused with line and field");
  }

  ShuffleBag<int> bag{1, 2, 3};
  // One cycle of three draws adds up to 1 + 2 + 3 = 6 in whatever order the items come.
  int sum = bag.Next() + bag.Next() + bag.Next();
  Check(sum == 6, "the shuffle bag hands out each item once per cycle");

  // Korrin's own scenes from the installed game library: the launcher opens the first level.
  InstallGameScenes(engine, BuiltInLevelPack());
  engine.LoadSceneNow(0);
  // Gives the launcher, scene 0, frames in which to move on to scene 1.
  engine.RunFrames(3, 1.0 / 60);
  // The launcher is the one scene on top of the pack's levels, hence the + 1.
  Check(Scenes::count() == static_cast<int>(BuiltInLevelPack().levels.size()) + 1 && Scenes::activeIndex() == 1 &&
            SceneObject::Find(game_scene::kAimInputName) != nullptr,
        "the game's scene list opens its first level");

  std::printf("%s\n", failures == 0 ? "consumer: all checks passed" : "consumer: some checks failed");
  return failures == 0 ? 0 : 1;
}
