// Material, sprite, body, constraint, volume, label and image tweens.
#include <gtest/gtest.h>

#include <memory>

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
#include "member_table.hpp"

namespace {

using addon_test::Near;
using addon_test::Owner;
using addon_test::Row;
using addon_test::Started;
using addon_test::V;
using korrin::Color;
using korrin::Material;
using korrin::RigidBody;
using korrin::SceneObject;
using korrin::TweenDescr;
using korrin::Vec2;
using korrin::Vec3;
using korrin::Vec4;

// The four channels all differ, so a tween that wrote to the wrong channel would show up.
constexpr Color kMain{0.2f, 0.4f, 0.6f, 1.0f};
constexpr Color kEmission{1, 0, 0, 0.5f};

// Fixture with builders for table rows. A row holds a closure that creates a fresh target and
// starts the tween, a reader for the driven value, and the expected start, end and duration. The
// closures of some rows use the fixture through `this`, so rows must be run while it lives.
class ExtensionTweens : public korrin_test::EngineTest {
 protected:
  ExtensionTweens() {
    // Static state, reset by the destructor so that later tests do not inherit it. It is set
    // before the canvas is created.
    korrin::Screen::SetSize(1080, 1920);
    canvas = korrin::Canvas::Create("Canvas");
  }
  ~ExtensionTweens() override { korrin::Screen::Reset(); }

  // A renderer's own material with known values, on a fresh object.
  Material& NewMaterial(SceneObject*& holder) {
    // `holder` is an output: the caller needs the object to destroy it or to name it in a row. The
    // returned reference is good only as long as the renderer on it.
    holder = SceneObject::Create("holder");
    Material& m = holder->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube)->material();
    m.SetColor(kMain);
    m.SetColor("_EmissionColor", kEmission);
    m.SetFloat("_Glow", 10);
    m.SetVector("_Wind", Vec4{5, 6, 7, 8});
    m.SetTextureScale("_DetailMap", {1, 1});
    // The two maps get different offsets, (0.25, 0.25) and (0.1, 0.3), so a tween that drove the
    // wrong map would start from the wrong value. The members that take no property name are read
    // back through _BaseMap.
    m.SetTextureOffset("_DetailMap", {0.25f, 0.25f});
    m.SetTextureScale("_BaseMap", {1, 1});
    m.SetTextureOffset("_BaseMap", {0.1f, 0.3f});
    return m;
  }

  // A material member: `member` starts it, `read` reads the property it drives.
  template <class Member, class Read>
  Row MaterialRow(std::string name, Member member, Read read, Vec4 from, Vec4 to) {
    // The row is marked as having no owning scene object, because a material tween is tied to the
    // material. `holder` is still handed over as the object that carries the renderer.
    return Row{std::move(name),
               [this, member, read] {
                 SceneObject* holder = nullptr;
                 // Kept as a pointer so that the reader closure can copy it; a captured reference
                 // to a local would dangle once this closure returns.
                 Material* m = &NewMaterial(holder);
                 return Started{member(*m), [m, read] { return read(*m); }, holder};
               },
               from, to, 1.0f, Owner::NoSceneObject};
  }

  // A kinematic body at `at`, turned by `yaw` degrees about y.
  RigidBody& NewBody(Vec3 at, float yaw = 0) {
    SceneObject* o = SceneObject::Create("body");
    // The pose is set on the transform before the body is added, so the body starts out there.
    o->transform().SetPosition(at);
    o->transform().SetRotation(korrin::Quat::Euler(0, yaw, 0));
    o->AddComponent<korrin::SphereCollider>(0.1f, Vec3{});
    auto* b = o->AddComponent<RigidBody>();
    // Kinematic and without gravity, so that only the tween moves it.
    b->SetKinematic(true);
    b->SetUseGravity(false);
    return *b;
  }

  // The yaw tells world moves from local ones. Turned by 90 degrees, TweenPosByX by 2 takes (1, 2,
  // 4) to (3, 2, 4), while TweenLocalPosByX by 2 takes it to (1, 2, 2).
  template <class Member>
  Row BodyRow(std::string name, Member member, Vec3 at, float yaw, Vec3 to) {
    Row r{std::move(name),
          [this, member, at, yaw] {
            RigidBody* b = &NewBody(at, yaw);
            return Started{member(*b), [b] { return V(b->position()); }, &b->sceneObject()};
          },
          V(at), V(to), 1.0f};
    r.applyAtStart = false;  // the update moves by the frame's delta time
    return r;
  }

  // A component of type C made by `make` on a fresh object; `member` starts, `read` reads.
  template <class C, class Make, class Member, class Read>
  Row ComponentRow(std::string name, Make make, Member member, Read read, Vec4 from, Vec4 to, float duration) {
    // C cannot be deduced from the arguments, so callers name it and the compiler works out the
    // rest. Here the tween is expected to belong to the component's scene object, unlike in
    // MaterialRow.
    return Row{std::move(name),
               [make, member, read] {
                 C* c = make();
                 return Started{member(*c), [c, read] { return read(*c); }, &c->sceneObject()};
               },
               from, to, duration};
  }

  // The colour must match `imageColor` in the table test, which is the start value its rows
  // expect.
  korrin::Image* NewImage() {
    auto* image = korrin::CreateUiObject("Image", &canvas->transform())->AddComponent<korrin::Image>();
    image->SetColor(Color{0.5f, 0.25f, 1, 0.8f});
    // A full fill lies outside the tested range of 0.2 to 0.7, so a tween that began at the
    // current value would show.
    image->SetFillAmount(1);
    return image;
  }

  // Creates a RichLabel but returns the base type, so the text members are called through Label.
  korrin::Label* NewLabel() {
    auto* label = korrin::CreateUiObject("Text", &canvas->transform())->AddComponent<korrin::RichLabel>();
    label->SetColor(Color{0.5f, 0.25f, 1, 0.8f});
    return label;
  }

  korrin::Canvas* canvas = nullptr;
};

// The readers widen their property to a Vec4 so that the table can compare floats, vectors and
// colours in one form.
Vec4 MainColor(const Material& m) { return V(m.color()); }
Vec4 Emission(const Material& m) { return V(m.GetColor("_EmissionColor")); }
Vec4 Glow(const Material& m) { return V(m.GetFloat("_Glow")); }
Vec4 Wind(const Material& m) { return m.GetVector("_Wind"); }
Vec4 DetailScale(const Material& m) { return V(m.GetTextureScale("_DetailMap")); }
Vec4 DetailOffset(const Material& m) { return V(m.GetTextureOffset("_DetailMap")); }
Vec4 BaseScale(const Material& m) { return V(m.GetTextureScale("_BaseMap")); }
Vec4 BaseOffset(const Material& m) { return V(m.GetTextureOffset("_BaseMap")); }

// One row for each member form. A form with a target expects to start from the value the builder
// set, a range form from its low bound whatever the current value is.
TEST_F(ExtensionTweens, EveryMemberStartsEndsAndBelongsWhereItShould) {
  using S = TweenExtSystem;
  // Same value as kEmission, the start of the alpha rows on _EmissionColor.
  const Color red{1, 0, 0, 0.5f};
  const Color imageColor{0.5f, 0.25f, 1, 0.8f};
  // The TweenVector rows expect the components past the given ones to be zero from the start:
  // _Wind is set to (5, 6, 7, 8), but a Vec2 target starts at (5, 6, 0, 0) and a Vec3 target at
  // (5, 6, 7, 0).
  std::vector<Row> rows = {
      MaterialRow("TweenColor(mat, to)", [](Material& m) { return S::TweenColor(m, Color{1, 1, 0, 0.5f}); },
                  MainColor, V(kMain), V(Color{1, 1, 0, 0.5f})),
      MaterialRow("TweenColor(mat, property, to)",
                  [](Material& m) { return S::TweenColor(m, "_EmissionColor", Color::blue()); }, Emission,
                  V(kEmission), V(Color::blue())),
      MaterialRow("TweenAlpha(mat, to)", [](Material& m) { return S::TweenAlpha(m, 0.25f); }, MainColor, V(kMain),
                  V(kMain.WithAlpha(0.25f))),
      MaterialRow("TweenAlpha(mat, range)", [](Material& m) { return S::TweenAlpha(m, Vec2{0.2f, 0.6f}); },
                  MainColor, V(kMain.WithAlpha(0.2f)), V(kMain.WithAlpha(0.6f))),
      MaterialRow("TweenAlpha(mat, property, to)",
                  [](Material& m) { return S::TweenAlpha(m, "_EmissionColor", 1.0f); }, Emission, V(red),
                  V(red.WithAlpha(1))),
      MaterialRow("TweenAlpha(mat, property, range)",
                  [](Material& m) { return S::TweenAlpha(m, "_EmissionColor", Vec2{0.2f, 1}); }, Emission,
                  V(red.WithAlpha(0.2f)), V(red.WithAlpha(1))),
      MaterialRow("TweenFloat(mat, property, to)", [](Material& m) { return S::TweenFloat(m, "_Glow", 3.0f); }, Glow,
                  V(10.0f), V(3.0f)),
      MaterialRow("TweenFloat(mat, property, range)",
                  [](Material& m) { return S::TweenFloat(m, "_Glow", Vec2{2, 5}); }, Glow, V(2.0f), V(5.0f)),
      MaterialRow("TweenVector(mat, property, Vec2)",
                  [](Material& m) { return S::TweenVector(m, "_Wind", Vec2{1, 2}); }, Wind, Vec4{5, 6, 0, 0},
                  Vec4{1, 2, 0, 0}),
      MaterialRow("TweenVector(mat, property, Vec3)",
                  [](Material& m) { return S::TweenVector(m, "_Wind", Vec3{1, 2, 3}); }, Wind, Vec4{5, 6, 7, 0},
                  Vec4{1, 2, 3, 0}),
      MaterialRow("TweenTextureScale(mat, property, to)",
                  [](Material& m) { return S::TweenTextureScale(m, "_DetailMap", Vec2{2, 3}); }, DetailScale,
                  V(Vec2{1, 1}), V(Vec2{2, 3})),
      MaterialRow("TweenTextureOffset(mat, property, offset)",
                  [](Material& m) { return S::TweenTextureOffset(m, "_DetailMap", Vec2{0.5f, 0}); }, DetailOffset,
                  V(Vec2{0.25f, 0.25f}), V(Vec2{0.5f, 0})),
      MaterialRow("TweenTextureScale(mat, to)", [](Material& m) { return S::TweenTextureScale(m, Vec2{2, 2}); },
                  BaseScale, V(Vec2{1, 1}), V(Vec2{2, 2})),
      MaterialRow("TweenTextureOffset(mat, offset)",
                  [](Material& m) { return S::TweenTextureOffset(m, Vec2{0.5f, 0}); }, BaseOffset,
                  V(Vec2{0.1f, 0.3f}), V(Vec2{0.5f, 0})),

      ComponentRow<korrin::SpriteRenderer>(
          "TweenColor(sprite, to)",
          [] {
            return SceneObject::Create("sprite")->AddComponent<korrin::SpriteRenderer>(nullptr, Color::white());
          },
          [](korrin::SpriteRenderer& s) { return S::TweenColor(s, Color{0, 0.5f, 1, 0.5f}); },
          [](korrin::SpriteRenderer& s) { return V(s.color); }, V(Color::white()), V(Color{0, 0.5f, 1, 0.5f}), 1),
      ComponentRow<korrin::SpriteRenderer>(
          "TweenAlpha(sprite, to)",
          [] {
            // Green starts opaque, so the fade to 0 must change alpha alone and leave the colour
            // channels as they were.
            return SceneObject::Create("sprite")->AddComponent<korrin::SpriteRenderer>(nullptr, Color::green());
          },
          [](korrin::SpriteRenderer& s) { return S::TweenAlpha(s, 0.0f); },
          [](korrin::SpriteRenderer& s) { return V(s.color); }, V(Color::green()), V(Color::green().WithAlpha(0)), 1),

      BodyRow("TweenMove", [](RigidBody& b) { return S::TweenMove(b, {3, 4, 5}); }, {1, 0, 0}, 0, {3, 4, 5}),
      BodyRow("TweenMoveX", [](RigidBody& b) { return S::TweenMoveX(b, 3); }, {1, 2, 4}, 0, {3, 2, 4}),
      BodyRow("TweenMoveY", [](RigidBody& b) { return S::TweenMoveY(b, 3); }, {1, 2, 4}, 0, {1, 3, 4}),
      BodyRow("TweenMoveZ", [](RigidBody& b) { return S::TweenMoveZ(b, 3); }, {1, 2, 4}, 0, {1, 2, 3}),
      BodyRow("TweenPosBy", [](RigidBody& b) { return S::TweenPosBy(b, {1, -1, 2}); }, {1, 2, 4}, 90, {2, 1, 6}),
      BodyRow("TweenPosByX", [](RigidBody& b) { return S::TweenPosByX(b, 2); }, {1, 2, 4}, 90, {3, 2, 4}),
      BodyRow("TweenPosByY", [](RigidBody& b) { return S::TweenPosByY(b, 2); }, {1, 2, 4}, 90, {1, 4, 4}),
      BodyRow("TweenPosByZ", [](RigidBody& b) { return S::TweenPosByZ(b, 2); }, {1, 2, 4}, 90, {1, 2, 6}),
      // Turned 90 degrees about y: own forward is world +x, own right world -z.
      BodyRow("TweenLocalPosBy", [](RigidBody& b) { return S::TweenLocalPosBy(b, {0, 0, 1}); }, {1, 2, 4}, 90,
              {2, 2, 4}),
      BodyRow("TweenLocalPosByX", [](RigidBody& b) { return S::TweenLocalPosByX(b, 2); }, {1, 2, 4}, 90, {1, 2, 2}),
      BodyRow("TweenLocalPosByY", [](RigidBody& b) { return S::TweenLocalPosByY(b, 2); }, {1, 2, 4}, 90, {1, 4, 4}),
      BodyRow("TweenLocalPosByZ", [](RigidBody& b) { return S::TweenLocalPosByZ(b, 2); }, {1, 2, 4}, 90, {3, 2, 4}),

      ComponentRow<korrin::ParentConstraint>(
          "TweenWeight(parentConstraint, to)",
          [] {
            auto* c = SceneObject::Create("constrained")->AddComponent<korrin::ParentConstraint>();
            // Set explicitly, so the row shows that the tween starts from the current weight of
            // 0.2.
            c->SetWeight(0.2f);
            return c;
          },
          [](korrin::ParentConstraint& c) { return S::TweenWeight(c, 0.9f); },
          [](korrin::ParentConstraint& c) { return V(c.weight()); }, V(0.2f), V(0.9f), 0.5f),
      ComponentRow<korrin::PositionConstraint>(
          "TweenWeight(positionConstraint, to)",
          [] {
            auto* c = SceneObject::Create("constrained")->AddComponent<korrin::PositionConstraint>();
            // This row runs downwards, from 0.8 to 0, where the parent constraint's row runs
            // upwards.
            c->SetWeight(0.8f);
            return c;
          },
          [](korrin::PositionConstraint& c) { return S::TweenWeight(c, 0.0f); },
          [](korrin::PositionConstraint& c) { return V(c.weight()); }, V(0.8f), V(0.0f), 0.5f),

      ComponentRow<korrin::PostProcessVolume>(
          "TweenWeight(volume, to)",
          [] {
            auto* v = SceneObject::Create("volume")->AddComponent<korrin::PostProcessVolume>();
            v->weight = 0.3f;
            return v;
          },
          [](korrin::PostProcessVolume& v) { return TweenExtRendering::TweenWeight(v, 0.8f); },
          [](korrin::PostProcessVolume& v) { return V(v.weight); }, V(0.3f), V(0.8f), 0.5f),
      ComponentRow<korrin::PostProcessVolume>(
          "TweenWeight(volume, range)",
          [] {
            auto* v = SceneObject::Create("volume")->AddComponent<korrin::PostProcessVolume>();
            // The current weight lies inside the range of 0.1 to 0.6, so starting from 0.3 instead
            // of 0.1 would be noticed.
            v->weight = 0.3f;
            return v;
          },
          [](korrin::PostProcessVolume& v) { return TweenExtRendering::TweenWeight(v, Vec2{0.1f, 0.6f}); },
          [](korrin::PostProcessVolume& v) { return V(v.weight); }, V(0.1f), V(0.6f), 0.5f),

      ComponentRow<korrin::Label>(
          "TweenColor(label, to)", [this] { return NewLabel(); },
          [](korrin::Label& l) { return TweenExtText::TweenColor(l, Color::red()); },
          [](korrin::Label& l) { return V(l.color()); }, V(imageColor), V(Color::red()), 1),
      ComponentRow<korrin::Label>(
          "TweenAlpha(label, to)", [this] { return NewLabel(); },
          [](korrin::Label& l) { return TweenExtText::TweenAlpha(l, 0.0f); },
          [](korrin::Label& l) { return V(l.color()); }, V(imageColor), V(imageColor.WithAlpha(0)), 1),
      ComponentRow<korrin::Label>(
          "TweenAlpha(label, range)", [this] { return NewLabel(); },
          [](korrin::Label& l) { return TweenExtText::TweenAlpha(l, Vec2{0, 1}); },
          [](korrin::Label& l) { return V(l.color()); }, V(imageColor.WithAlpha(0)), V(imageColor.WithAlpha(1)), 1),

      ComponentRow<korrin::Image>(
          "TweenColor(image, to)", [this] { return NewImage(); },
          [](korrin::Image& i) { return TweenExtUI::TweenColor(i, Color::red()); },
          [](korrin::Image& i) { return V(i.color()); }, V(imageColor), V(Color::red()), 1),
      ComponentRow<korrin::Image>(
          "TweenAlpha(image, to)", [this] { return NewImage(); },
          [](korrin::Image& i) { return TweenExtUI::TweenAlpha(i, 0.0f); },
          [](korrin::Image& i) { return V(i.color()); }, V(imageColor), V(imageColor.WithAlpha(0)), 1),
      ComponentRow<korrin::Image>(
          "TweenAlpha(image, range)", [this] { return NewImage(); },
          [](korrin::Image& i) { return TweenExtUI::TweenAlpha(i, Vec2{0.2f, 0.6f}); },
          [](korrin::Image& i) { return V(i.color()); }, V(imageColor.WithAlpha(0.2f)), V(imageColor.WithAlpha(0.6f)),
          1),
      ComponentRow<korrin::Image>(
          "TweenFill(image, range)", [this] { return NewImage(); },
          [](korrin::Image& i) { return TweenExtUI::TweenFill(i, Vec2{0.2f, 0.7f}); },
          [](korrin::Image& i) { return V(i.fillAmount()); }, V(0.2f), V(0.7f), 1),
  };
  // The targets are created as the rows' closures are called, so building the table starts no
  // tween.
  addon_test::CheckRows(rows);
}

TEST_F(ExtensionTweens, MaterialAlphaRangeStartsNearItsLowBound) {
  SceneObject* holder = nullptr;
  Material& m = NewMaterial(holder);
  // Replaces the builder's colour with an alpha of 0.5, well away from the low bound of 0.2.
  m.SetColor(Color{1, 0, 0, 0.5f});
  TweenExtSystem::TweenAlpha(m, Vec2{0.2f, 1});
  Step(1);
  // One 0.02 s step of a linear 1 s run gives 0.2 + 0.02 * 0.8 = 0.216, inside the tolerance. A
  // start from the current 0.5 would fail.
  EXPECT_NEAR(m.color().a, 0.2f, 0.02f);
  EXPECT_FLOAT_EQ(m.color().r, 1);
  // Together with the first step this is 1.02 s, just past the 1 s duration.
  RunFor(1);
  EXPECT_TRUE(Near(V(m.color()), V(Color{1, 0, 0, 1})));
}

TEST_F(ExtensionTweens, AMaterialFreedMidTweenStopsItUntouched) {
  // A renderer's own material dies with the renderer; the tween, owned by no scene object, would
  // otherwise write into it.
  SceneObject* holder = nullptr;
  Material& m = NewMaterial(holder);
  TweenDescr color = TweenExtSystem::TweenColor(m, Color::black());
  // A second tween on another property of the same material: both must stop, not just the first
  // one found.
  TweenDescr glow = TweenExtSystem::TweenFloat(m, "_Glow", Vec2{0, 1});
  Step(5);
  // Makes sure the tween is still running after 0.1 s, so that its end below comes from the
  // destroyed object and not from completion.
  ASSERT_TRUE(color.alive());
  korrin::Destroy(holder);
  Step(1);  // the renderer and its material are freed at the end of this frame
  // The material goes only at the end of the previous step, so one more update is needed for the
  // tweens to notice.
  Step(1);
  EXPECT_FALSE(color.alive());
  EXPECT_FALSE(glow.alive());

  // A free-standing material going out of scope.
  auto own = std::make_unique<Material>();
  TweenDescr d = TweenExtSystem::TweenVector(*own, "_Wind", Vec3{1, 1, 1});
  Step(2);
  // The unique_ptr frees the material at once, so a single step is enough here.
  own.reset();
  Step(1);
  EXPECT_FALSE(d.alive());
}

TEST_F(ExtensionTweens, BodyMovesEvenlyWhateverTheEasingAndSlowerWithALongerDuration) {
  RigidBody& body = NewBody({0, 0, 0});
  TweenDescr d = TweenExtSystem::TweenMove(body, {4, 0, 0}).setEase(korrin::TweenEase::OutCubic);
  // At an even pace 0.2 s covers 0.2 * 4 = 0.8. Ease out cubic would be at 1 - 0.8^3 = 0.488 of
  // the way, about 1.95.
  Step(10);  // 0.2 s of 1 s
  EXPECT_NEAR(body.position().x, 0.8f, 1e-4f) << "even pace, not ease out";

  // Placed 10 units away in z, so the two bodies cannot touch.
  RigidBody& slow = NewBody({0, 0, 10});
  TweenDescr s = TweenExtSystem::TweenMove(slow, {4, 0, 10}).setDuration(2);
  RunFor(1);
  EXPECT_NEAR(slow.position().x, 2.0f, 1e-3f) << "half as far per second";
  // One step more than the remaining second, so the 2 s tween has surely ended when it is checked.
  RunFor(1.02);
  EXPECT_FALSE(s.alive());
  EXPECT_NEAR(slow.position().x, 4.0f, 1e-3f);
  // The first tween had its 1 s long ago; the easing changed neither its duration nor its end
  // point.
  EXPECT_FALSE(d.alive());
  EXPECT_NEAR(body.position().x, 4.0f, 1e-3f);
}

TEST_F(ExtensionTweens, BodyMovesThroughTheKinematicMove) {
  // Moved by the physics engine within the step, it carries the velocity of the move (a teleport
  // of its transform would leave it at rest) and pushes a dynamic body in its way.
  RigidBody& mover = NewBody({0, 0, 0});
  SceneObject* ball = SceneObject::Create("ball");
  // The mover has a radius of 0.1 and the ball 0.5, so they meet when the mover reaches x = 0.9,
  // after about 0.225 s at 4 units per second.
  ball->transform().SetPosition({1.5f, 0, 0});
  ball->AddComponent<korrin::SphereCollider>(0.5f, Vec3{});
  auto* dynamic = ball->AddComponent<RigidBody>();
  // Without gravity the ball stays in the mover's path instead of falling out of it.
  dynamic->SetUseGravity(false);
  TweenExtSystem::TweenMove(mover, {4, 0, 0});
  Step(5);
  // After 0.1 s the mover is at about 0.4 and has not met the ball, so this is the plain speed of
  // the move: 4 units in 1 s.
  EXPECT_NEAR(mover.velocity().x, 4.0f, 0.05f);
  RunFor(0.5);
  // By now, 0.6 s in, the mover is near x = 2.4, well past where the ball began. The ball can be
  // beyond 1.6 only if it was pushed, as nothing else moves it.
  EXPECT_GT(ball->transform().position().x, 1.6f) << "pushed along";
}

}  // namespace
