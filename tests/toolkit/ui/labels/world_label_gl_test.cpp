// A pooled label at a world point, drawn through the real renderer while the camera rig shakes the
// camera: in every frame its text sits where the camera of that frame projects the point, never
// where the previous frame's camera did.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/camera_rig/impulse.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/render/camera.hpp"
#include "../../../platform/ui/ui_gl_support.hpp"  // OpenOffscreen
#include "labels_fixture.hpp"

namespace {

using korrin::SceneObject;
using korrin::Vec3;

constexpr korrin::Color kText{1.0f, 0.9f, 0.1f, 1.0f};

class WorldLabelDraw : public labels_test::LabelsTest {
 protected:
  bool Open() {
    rs = korrin_test::OpenOffscreen(engine, 540, 960, why);
    return rs != nullptr;
  }

  // The centre of the text-coloured pixels of the frame just stepped; false when there are none.
  bool TextCentre(korrin::Vec2& centre) {
    rs->ReadPixels(pixels, width, height);
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        if (p[0] > 215 && p[1] > 190 && p[2] < 90) {
          sx += x + 0.5;
          sy += y + 0.5;
          ++n;
        }
      }
    if (n < 50) return false;
    centre = {static_cast<float>(sx / static_cast<double>(n)), static_cast<float>(sy / static_cast<double>(n))};
    return true;
  }

  korrin::RenderSystem* rs = nullptr;
  std::string why;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(WorldLabelDraw, PooledLabelStaysOnItsPointInEveryFrameOfACameraShake) {
  if (!Open()) KORRIN_NO_GL_CONTEXT(why);
  const Vec3 cameraPos{0, 2, -4};
  const Vec3 point{0.5f, 1, 4};
  SceneObject* camera = SceneObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform().SetPosition(cameraPos);
  camera->transform().LookAt(point);
  korrin::Camera* cam = camera->AddComponent<korrin::Camera>();
  cam->backgroundColor = korrin::Color::black();
  camera->AddComponent<korrin::CameraBrain>();
  SceneObject* vcam = SceneObject::Create("vcam");
  vcam->transform().SetPosition(cameraPos);
  vcam->transform().LookAt(point);
  vcam->AddComponent<korrin::VirtualCamera>();
  vcam->AddComponent<korrin::ImpulseListener>();
  auto* source = SceneObject::Create("shake")->AddComponent<korrin::ImpulseSource>();
  source->ApplyPreset(korrin::ImpulsePreset::Heavy);

  MakePool([](TweenLabel& l) {
    l.textMesh->SetColor(kText);
    l.SetShowTime(5);
  });
  LabelPool::Show(point, "88");
  Step(2);
  korrin::Vec2 centre;
  ASSERT_TRUE(TextCentre(centre)) << "the label is drawn";
  const Vec3 still = cam->WorldToScreenPoint(point);
  // The glyphs' centre is a fixed few pixels from the point (the shapes of the digits).
  const korrin::Vec2 bias = centre - korrin::Vec2{still.x, still.y};
  ASSERT_LT(bias.Magnitude(), 12.0f) << "drawn at its point";

  source->GenerateImpulse();
  float pointMoved = 0;
  korrin::Vec2 lastProjected{still.x, still.y};
  for (int frame = 0; frame < 25; ++frame) {
    Step();
    const Vec3 p = cam->WorldToScreenPoint(point);
    const korrin::Vec2 projected{p.x, p.y};
    ASSERT_TRUE(TextCentre(centre)) << "frame " << frame;
    const korrin::Vec2 off = centre - projected - bias;
    EXPECT_LT(off.Magnitude(), 2.0f) << "frame " << frame << ": the text is " << off.x << ", " << off.y
                                     << " px from where this frame's camera shows the point";
    pointMoved = std::max(pointMoved, (projected - lastProjected).Magnitude());
    lastProjected = projected;
  }
  // The shake moved the picture by more than the tolerance between frames, so a label placed with
  // the previous frame's camera would have failed above.
  EXPECT_GT(pointMoved, 6.0f);
}

}  // namespace
