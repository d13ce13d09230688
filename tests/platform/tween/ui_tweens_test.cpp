// Interface and renderer starters.
#include "korrin/core/log.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/tween/ui_tweens.hpp"
#include "korrin/ui/ui.hpp"
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::ExpectVec;
using korrin_test::TweenTest;

class UiTweensTest : public TweenTest {
 protected:
  // CreateWith<RectTransform> builds the object with a RectTransform as its transform, which is
  // what makes this unchecked downcast valid.
  RectTransform& Element(const char* name = "element") {
    return static_cast<RectTransform&>(SceneObject::CreateWith<RectTransform>(name)->transform());
  }
};

TEST_F(UiTweensTest, ElementMoveRotateScaleSize) {
  RectTransform& e = Element();
  e.SetAnchoredPosition3D({5, 5, 0});
  // Four tweens run on one element at the same time, each driving its own property. After 8 of
  // their 16 frames the position has gone from (5, 5, 0) to the midpoint (15, -5, 1).
  UiTweens::move(e, {25, -15, 2}, 0.25f);
  UiTweens::size(e, {300, 40}, 0.25f);
  UiTweens::rotate(e, {0, 0, 90}, 0.25f);
  UiTweens::scale(e, {2, 2, 1}, 0.25f);
  Frames(8);
  ExpectVec(e.anchoredPosition3D(), {15, -5, 1});
  // A width of 200 half way to 300 means the element started 100 wide, although nothing here set a
  // size.
  EXPECT_NEAR(e.sizeDelta().x, 200, 1e-3);
  Frames(8);
  ExpectVec(e.anchoredPosition3D(), {25, -15, 2}, 0);
  EXPECT_EQ(e.sizeDelta(), (Vec2{300, 40}));
  EXPECT_NEAR(Quat::Angle(e.localRotation(), Quat::Euler(0, 0, 90)), 0.0f, 0.01f);
  ExpectVec(e.localScale(), {2, 2, 1}, 0);
  // Turning by -90 about z undoes the quarter turn the rotate above ended with, so the element is
  // back at identity.
  UiTweens::rotateAround(e, {0, 0, 1}, -90, 0.25f);
  Frames(16);
  EXPECT_NEAR(Quat::Angle(e.localRotation(), Quat::identity()), 0.0f, 0.01f);
}

TEST_F(UiTweensTest, AlphaOfGraphicGroupAndText) {
  RectTransform& img = Element("image");
  Image* image = img.sceneObject().AddComponent<Image>();
  RectTransform& text = Element("text");
  Label* label = text.sceneObject().AddComponent<Label>();
  SceneObject* panel = SceneObject::CreateWith<RectTransform>("panel");
  CanvasGroup* group = panel->AddComponent<CanvasGroup>();
  SceneObject* plain = SceneObject::CreateWith<RectTransform>("caption");
  Label* caption = plain->AddComponent<Label>();
  // The image and the two labels are looked up from the element or object passed in, while the
  // canvas group is passed directly.
  UiTweens::alpha(img, 0.25f, 0.25f);
  UiTweens::alphaText(text, 0.0f, 0.25f);
  UiTweens::alpha(*group, 0.5f, 0.25f);
  TweenDescr t = UiTweens::textAlpha(*plain, 0.75f, 0.25f);
  // The tween belongs to the scene object, not to the label whose alpha it changes.
  EXPECT_EQ(t.owner(), plain);
  Frames(8);
  // The image started opaque, so half way from 1 to 0.25 is 0.625.
  EXPECT_NEAR(image->alpha(), 0.625f, 1e-5);
  Frames(8);
  EXPECT_EQ(image->alpha(), 0.25f);
  EXPECT_EQ(label->alpha(), 0.0f);
  EXPECT_EQ(group->alpha(), 0.5f);
  EXPECT_EQ(caption->alpha(), 0.75f);
  EXPECT_EQ(image->color().r, 1.0f);  // only the alpha moved
}

TEST_F(UiTweensTest, MissingComponentIsRefusedWithError) {
  // The capture has to exist before the starters run, because the errors are logged within those
  // calls. A refused starter still returns a handle, but one that is not alive.
  LogCapture capture;
  RectTransform& bare = Element("bare");
  EXPECT_FALSE(UiTweens::alpha(bare, 0.0f, 1.0f).alive());
  EXPECT_FALSE(UiTweens::alphaText(bare, 0.0f, 1.0f).alive());
  EXPECT_FALSE(UiTweens::color(bare.sceneObject(), Color::red(), 1.0f).alive());
  EXPECT_EQ(capture.Count(LogLevel::Error, "UiTweens::alpha: 'bare' has no graphic"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "UiTweens::alphaText: 'bare' has no text label"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "UiTweens::color: 'bare' has no sprite renderer"), 1);
}

TEST_F(UiTweensTest, ColourOfSpriteRendererAndGraphic) {
  SceneObject* s = Obj("sprite");
  auto* sprite = s->AddComponent<SpriteRenderer>(nullptr, Color{1, 1, 1, 0.5f});
  SceneObject* m = Obj("mesh");
  Material* shared = engine.CreateAsset<Material>(nullptr, "shared");
  shared->SetColor(Color::white());
  auto* mesh = m->AddComponent<MeshRenderer>(PrimitiveType::Cube, shared);
  RectTransform& g = Element("graphic");
  Image* image = g.sceneObject().AddComponent<Image>();
  // The same call finds its target from what the object carries: a sprite renderer, a mesh
  // renderer or a graphic.
  UiTweens::color(*s, Color{0, 0, 1, 1}, 0.25f);
  UiTweens::color(*m, Color::red(), 0.25f);
  UiTweens::color(g.sceneObject(), Color::green(), 0.25f);
  Frames(8);
  // Alpha runs along with the colour: half way, red has gone from 1 to 0.5 and alpha from 0.5 to
  // 0.75.
  EXPECT_NEAR(sprite->color.r, 0.5f, 1e-5);
  EXPECT_NEAR(sprite->color.a, 0.75f, 1e-5);
  Frames(8);
  EXPECT_EQ(sprite->color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(mesh->color(), Color::red());
  EXPECT_EQ(shared->color(), Color::white());  // the renderer's own instance was tinted
  EXPECT_EQ(image->color(), Color::green());
}

TEST_F(UiTweensTest, SpriteAlphaFromRangeKeepsItsColour) {
  SceneObject* s = Obj("sprite");
  auto* sprite = s->AddComponent<SpriteRenderer>(nullptr, Color{1, 0, 0, 0.5f});
  // Alpha only: the colour stays, the alpha starts from 0.2 (the stored start is (0, alpha, 0)).
  UiTweens::color(*sprite, Color{1, 0, 0, 1}, 1.0f).setFrom(Vec3{0, 0.2f, 0});
  // One frame of 64 puts the alpha at 0.2 + 0.8 / 64 = 0.2125, inside the tolerance. Starting from
  // the sprite's own 0.5 it would be about 0.508.
  Frames(1);
  EXPECT_NEAR(sprite->color.a, 0.2f, 0.02f);
  Frames(63);
  EXPECT_EQ(sprite->color, (Color{1, 0, 0, 1}));
}

TEST_F(UiTweensTest, ColourFollowReadsAndWritesObjects) {
  UiTweens::installColorChannel();
  SceneObject* a = Obj("a");
  SceneObject* b = Obj("b");
  auto* sa = a->AddComponent<SpriteRenderer>(nullptr, Color::black());
  b->AddComponent<SpriteRenderer>(nullptr, Color{0.2f, 0.4f, 0.6f, 0.8f});
  Tweens::followDamp(a->transform(), b->transform(), FollowProperty::Color, 0.05f);
  // A damped follow closes in on its target and has no set end, so it gets a full second and the
  // result is compared with a tolerance.
  Frames(64);
  EXPECT_NEAR(sa->color.g, 0.4f, 1e-3);
  EXPECT_NEAR(sa->color.a, 0.8f, 1e-3);
}

TEST_F(UiTweensTest, DestroyingTheElementEndsItsTweens) {
  RectTransform& e = Element();
  Image* image = e.sceneObject().AddComponent<Image>();
  // With endless repeats the tween cannot finish by itself, so a dead handle below can only come
  // from the destruction.
  TweenDescr t = UiTweens::alpha(*image, 0.0f, 1.0f).setRepeat(-1);
  Frames(2);
  Destroy(&e.sceneObject());
  // From here on e and image are not touched again; only the handle and the running count are
  // read.
  Frames(1);
  EXPECT_FALSE(t.alive());
  EXPECT_EQ(Tweens::tweensRunning(), 0);
}
