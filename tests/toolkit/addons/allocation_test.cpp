// Starting the extension members allocates nothing once the tweening library is warm.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "addons/TweenExtDeformer.hpp"
#include "addons/TweenExtProceduralImage.hpp"
#include "addons/TweenExtShape.hpp"
#include "events/TweenExtRendering.hpp"
#include "events/TweenExtSystem.hpp"
#include "events/TweenExtText.hpp"
#include "events/TweenExtUI.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/constraints.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/post_processing.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/ui/ui.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::Color;
using korrin::SceneObject;
using korrin::Vec2;
using korrin::Vec3;

// Fixture for tests that hand over a list of closures, one for each member call. The fixture
// replays the list and measures the starts, so a closure must be callable three times on the same
// target.
class AddonAllocations : public korrin_test::EngineTest {
 protected:
  // The screen size is static state that later tests would see, so the destructor resets it.
  AddonAllocations() { korrin::Screen::SetSize(1080, 1920); }
  ~AddonAllocations() override { korrin::Screen::Reset(); }

  // Starts every member of `starts` three rounds over, running each round to its end; in the last
  // round, with the library warm, no start may allocate.
  void ExpectWarmStartsAllocateNothing(const std::vector<std::function<void()>>& starts) {
    // Rounds 0 and 1 make the same calls unmeasured, so that what the library keeps can grow to
    // the size round 2 needs. The tweens of a round run side by side, since time moves only after
    // the inner loop.
    for (int round = 0; round < 3; ++round) {
      for (size_t i = 0; i < starts.size(); ++i) {
        // One window per start limits the count to that call and lets the message give its index,
        // counted from 0. The frames stepped by RunFor stay outside it.
        const korrin_test::AllocationWindow window;
        starts[i]();
        if (round == 2) {
          EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "member " << i << " of the list";
        }
      }
      // The members timed in extension_tweens_test.cpp last 0.5 s or 1 s by default, so 1.1 s sees
      // such tweens out before the next round starts them again.
      RunFor(1.1);
    }
  }
};

// Several closures here tween the same property in one round. Only allocations are checked, so it
// does not matter which value wins.
TEST_F(AddonAllocations, MaterialBodyAndInterfaceMembers) {
  using S = TweenExtSystem;
  korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
  SceneObject* thing = SceneObject::Create("thing");
  // The material belongs to the renderer on `thing`, so this reference holds only while that
  // renderer lives.
  korrin::Material& m = thing->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube)->material();
  // The properties named by the starts get their values here, outside the measuring windows.
  m.SetColor("_EmissionColor", Color::red());
  m.SetFloat("_Glow", 1);
  m.SetVector("_Wind", {1, 2, 3, 4});
  m.SetTextureScale("_DetailMap", {1, 1});
  auto* sprite = SceneObject::Create("sprite")->AddComponent<korrin::SpriteRenderer>();
  SceneObject* b = SceneObject::Create("body");
  b->AddComponent<korrin::SphereCollider>(0.1f, Vec3{});
  auto* body = b->AddComponent<korrin::RigidBody>();
  body->SetKinematic(true);
  auto* parent = thing->AddComponent<korrin::ParentConstraint>();
  auto* position = sprite->sceneObject().AddComponent<korrin::PositionConstraint>();
  auto* volume = thing->AddComponent<korrin::PostProcessVolume>();
  auto* label = korrin::CreateUiObject("Text", &canvas->transform())->AddComponent<korrin::RichLabel>();
  auto* image = korrin::CreateUiObject("Image", &canvas->transform())->AddComponent<korrin::Image>();

  // The closures capture by reference, which works because the list is used up before these locals
  // go out of scope. Building the std::function objects may allocate, but that happens before a
  // window opens.
  const std::vector<std::function<void()>> starts = {
      [&] { S::TweenColor(m, Color::blue()); },
      [&] { S::TweenColor(m, "_EmissionColor", Color::blue()); },
      [&] { S::TweenAlpha(m, 0.5f); },
      [&] { S::TweenAlpha(m, Vec2{0, 1}); },
      [&] { S::TweenAlpha(m, "_EmissionColor", 0.5f); },
      [&] { S::TweenAlpha(m, "_EmissionColor", Vec2{0, 1}); },
      [&] { S::TweenFloat(m, "_Glow", 2.0f); },
      [&] { S::TweenFloat(m, "_Glow", Vec2{0, 1}); },
      [&] { S::TweenVector(m, "_Wind", Vec2{0, 1}); },
      [&] { S::TweenVector(m, "_Wind", Vec3{0, 1, 2}); },
      [&] { S::TweenTextureScale(m, "_DetailMap", Vec2{2, 2}); },
      [&] { S::TweenTextureOffset(m, "_DetailMap", Vec2{2, 2}); },
      [&] { S::TweenTextureScale(m, Vec2{2, 2}); },
      [&] { S::TweenTextureOffset(m, Vec2{2, 2}); },
      [&] { S::TweenColor(*sprite, Color::blue()); },
      [&] { S::TweenAlpha(*sprite, 0.5f); },
      [&] { S::TweenMove(*body, {1, 2, 3}); },
      [&] { S::TweenMoveX(*body, 1); },
      [&] { S::TweenPosBy(*body, {1, 0, 0}); },
      [&] { S::TweenPosByY(*body, 1); },
      [&] { S::TweenLocalPosBy(*body, {0, 0, 1}); },
      [&] { S::TweenLocalPosByZ(*body, -1); },
      [&] { S::TweenWeight(*parent, 0.5f); },
      [&] { S::TweenWeight(*position, 0.5f); },
      [&] { TweenExtRendering::TweenWeight(*volume, 0.5f); },
      [&] { TweenExtRendering::TweenWeight(*volume, Vec2{0, 1}); },
      [&] { TweenExtText::TweenColor(*label, Color::blue()); },
      [&] { TweenExtText::TweenAlpha(*label, 0.5f); },
      [&] { TweenExtText::TweenAlpha(*label, Vec2{0, 1}); },
      [&] { TweenExtUI::TweenColor(*image, Color::blue()); },
      [&] { TweenExtUI::TweenAlpha(*image, 0.5f); },
      [&] { TweenExtUI::TweenAlpha(*image, Vec2{0, 1}); },
      [&] { TweenExtUI::TweenFill(*image, Vec2{0, 1}); },
  };
  ExpectWarmStartsAllocateNothing(starts);
}

TEST_F(AddonAllocations, DeformerMembers) {
  SceneObject* o = SceneObject::Create("deformers");
  std::vector<std::function<void()>> starts;
// The list passes three arguments, so the macro must take the getter name although it does not
// need it. An entry adds one deformer to the shared object and two starts, one to a value and one
// over a range. `d` is captured by value because it is local to the block, while the closures run
// later.
#define STARTS(Kind, Setting, setting)                                                         \
  {                                                                                            \
    auto* d = o->AddComponent<korrin::Kind##Deformer>();                                       \
    starts.push_back([d] { TweenExtDeformer::Tween##Setting(*d, 0.5f); });                     \
    starts.push_back([d] { TweenExtDeformer::Tween##Setting(*d, Vec2{0, 1}); });               \
  }
  // deformer_tweens_test.cpp expects 65 settings in this list, which makes 130 starts; the two for
  // the taper bring it to 132.
  TAMSOR_DEFORMER_SETTINGS(STARTS)
#undef STARTS
  auto* taper = o->AddComponent<korrin::TaperDeformer>();
  // TweenFactor goes through the factor interface instead of a setter of one kind, so it is
  // started separately from the list.
  starts.push_back([taper] { TweenExtDeformer::TweenFactor(*taper, 0.5f); });
  starts.push_back([taper] { TweenExtDeformer::TweenFactor(*taper, Vec2{0, 1}); });
  ExpectWarmStartsAllocateNothing(starts);
}

TEST_F(AddonAllocations, ShapeMembers) {
  std::vector<std::function<void()>> starts;
// Shape is a macro parameter here, so korrin::Shape in the body becomes the class the entry names.
// Each entry gets a scene object of its own.
#define STARTS(Shape, Member, getter, Setter)                                             \
  {                                                                                       \
    auto* s = SceneObject::Create("shape")->AddComponent<korrin::Shape>();                \
    starts.push_back([s] { TweenExtShape::Tween##Member(*s, 0.5f); });                    \
    starts.push_back([s] { TweenExtShape::Tween##Member(*s, Vec2{0, 1}); });              \
  }
  TAMSOR_SHAPE_FLOATS(STARTS)
#undef STARTS
  auto* disc = SceneObject::Create("disc")->AddComponent<korrin::Disc>();
  auto* rectangle = SceneObject::Create("rectangle")->AddComponent<korrin::Rectangle>();
  // Calls written out by hand, among them the colours and the forms with two separate end values,
  // which the macro's float pattern cannot express.
  starts.push_back([disc] { TweenExtShape::TweenDashOffset(*disc, 1.0f); });
  starts.push_back([disc] { TweenExtShape::TweenAngleStart(*disc, 90.0f); });
  starts.push_back([disc] { TweenExtShape::TweenAngleEnd(*disc, Vec2{0, 90}); });
  starts.push_back([disc] { TweenExtShape::TweenAngleEnd(*disc, 0.0f, 90.0f); });
  starts.push_back([rectangle] { TweenExtShape::TweenFillStart(*rectangle, Color::red()); });
  starts.push_back([rectangle] { TweenExtShape::TweenFillEnd(*rectangle, Color::red()); });
  starts.push_back([disc] { TweenExtShape::TweenColor(*disc, Color::red()); });
  starts.push_back([disc] { TweenExtShape::TweenColor(*disc, Color::red(), Color::blue()); });
  starts.push_back([disc] { TweenExtShape::TweenAlpha(*disc, 0.5f); });
  starts.push_back([disc] { TweenExtShape::TweenAlpha(*disc, Vec2{1, 0}); });
  ExpectWarmStartsAllocateNothing(starts);
}

TEST_F(AddonAllocations, ProceduralImageMembers) {
  using Ext = TweenExtProceduralImage;
  using korrin::DrawShape;
  korrin::Canvas* canvas = korrin::Canvas::Create("Canvas");
  // The first argument is only a type tag: callers pass a typed null pointer, and the lambda takes
  // the image class from its type without reading the pointer.
  auto make = [canvas](auto* kind, DrawShape shape) {
    using I = std::remove_pointer_t<decltype(kind)>;
    I* img = korrin::CreateUiObject("Image", &canvas->transform())->AddComponent<I>();
    img->SetDrawShape(shape);
    return img;
  };
  std::vector<std::function<void()>> starts;
  // The same starts are repeated for five shapes on fresh images. `b` and `f` are captured by
  // value, since they end with the loop body but the closures run after the loop.
  for (DrawShape shape : {DrawShape::Triangle, DrawShape::Rectangle, DrawShape::Pentagon, DrawShape::Hexagon,
                          DrawShape::NStarPolygon}) {
    korrin::ProceduralImage* b = make(static_cast<korrin::ProceduralImage*>(nullptr), shape);
    korrin::ProceduralImageFull* f = make(static_cast<korrin::ProceduralImageFull*>(nullptr), shape);
// A member both classes share is started once on each: the plain image takes the single value and
// the full one the range, so both forms run without doubling the list.
#define SHARED(Member, getter, Setter)                                  \
  starts.push_back([b] { Ext::Tween##Member(*b, 1.0f); });              \
  starts.push_back([f] { Ext::Tween##Member(*f, Vec2{0, 1}); });
#define BASIC(Member, getter, Setter) starts.push_back([b] { Ext::Tween##Member(*b, Vec2{0, 1}); });
// Record and field come with the list's arguments; the start needs only the member name.
#define RECORD(Member, Record, getter, Setter, field) starts.push_back([f] { Ext::Tween##Member(*f, 4.0f); });
    TAMSOR_PROCEDURAL_SHARED_FLOATS(SHARED)
    TAMSOR_PROCEDURAL_BASIC_FLOATS(BASIC)
    TAMSOR_PROCEDURAL_RECORD_FLOATS(RECORD)
#undef RECORD
#undef BASIC
#undef SHARED
    starts.push_back([b] { Ext::TweenSideCount(*b, 6.0f); });
    starts.push_back([b] { Ext::TweenCornerRadius(*b, 6.0f); });
    starts.push_back([f] { Ext::TweenCornerRadius(*f, Vec2{0, 6}); });
    starts.push_back([f] { Ext::TweenTipSize(*f, 6.0f); });
    starts.push_back([f] { Ext::TweenTipRadius(*f, Vec2{0, 6}); });
    starts.push_back([f] { Ext::TweenOffset(*f, Vec2{1, 1}); });
    starts.push_back([b] { Ext::TweenOutline(*b, Color::red()); });
    starts.push_back([f] { Ext::TweenColor(*f, Color::red()); });
    starts.push_back([b] { Ext::TweenAlpha(*b, 0.5f); });
    starts.push_back([f] { Ext::TweenAlpha(*f, Vec2{0, 1}); });
    starts.push_back([b] { Ext::TweenFill(*b, Vec2{0, 1}); });
    starts.push_back([f] { Ext::TweenFill(*f, 0.5f); });
  }
  ExpectWarmStartsAllocateNothing(starts);

  // The one exception: the gradient record both halves share is one heap block.
  korrin::ProceduralImageFull* g = make(static_cast<korrin::ProceduralImageFull*>(nullptr), DrawShape::Rectangle);
  // The warm-up is written out again because the helper accepts no allocation at all, while here
  // exactly one is expected.
  for (int round = 0; round < 3; ++round) {
    const korrin_test::AllocationWindow window;
    // The temporary Gradient is built inside the window, so the expected 1 covers its construction
    // too.
    Ext::TweenGradient(*g, korrin::Gradient{});
    // Taken before the checks below, so that nothing they allocate gets into the count.
    const korrin_test::AllocationCounts made = window.counted();
    if (round == 2) {
      EXPECT_TRUE(korrin_test::CounterSawProbe(window));
      EXPECT_EQ(made.total(), 1);
    }
    RunFor(1.1);
  }
}

}  // namespace
