/*
 * Checks the transform hierarchy with small placements that can be worked out by hand: local to
 * world conversion and back, reparenting, sibling order, rotation helpers and change flags. The
 * tests build their objects through one helper and then read positions and directions from the
 * transforms. Refused operations are checked by the unchanged parent and by the logged errors.
 */
#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

class Transform_ : public korrin_test::EngineTest {
 protected:
  // Without a parent the object becomes a root; with one it is created directly as a child.
  SceneObject* Make(const char* name, Transform* parent = nullptr) {
    return parent ? SceneObject::CreateChild(*parent, name) : SceneObject::Create(name);
  }
};

TEST_F(Transform_, WorldFromParentChain) {
  Transform& a = Make("a")->transform();
  Transform& b = Make("b", &a)->transform();
  a.SetPosition({10, 0, 0});
  a.SetRotation(Quat::Euler(0, 90, 0));  // local forward becomes world right
  a.SetLocalScale({2, 2, 2});
  b.SetLocalPosition({0, 0, 1});
  // The local point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by (10,
  // 0, 0).
  EXPECT_EQ(b.position(), (Vec3{12, 0, 0}));
  EXPECT_EQ(b.forward(), (Vec3{1, 0, 0}));
  EXPECT_EQ(b.lossyScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(a.InverseTransformPoint(b.position()), (Vec3{0, 0, 1}));
  // A direction is turned but not scaled, while a vector takes the scale of 2 as well.
  EXPECT_EQ(a.TransformDirection(Vec3::forward()), (Vec3{1, 0, 0}));
  EXPECT_EQ(a.TransformVector(Vec3::forward()), (Vec3{2, 0, 0}));
  EXPECT_EQ(a.InverseTransformVector(Vec3{2, 0, 0}), Vec3::forward());
  b.SetPosition({0, 5, 0});
  EXPECT_EQ(b.position(), (Vec3{0, 5, 0}));
}

TEST_F(Transform_, ReparentKeepingOrNotKeepingWorldPlacement) {
  Transform& p = Make("p")->transform();
  p.SetPosition({0, 0, 10});
  p.SetEulerAngles({0, 0, 90});
  Transform& c = Make("c")->transform();
  c.SetPosition({1, 1, 1});
  // With true the world placement stays, so the local values must absorb the parent's offset and
  // quarter turn.
  c.SetParent(&p, true);
  EXPECT_EQ(c.position(), (Vec3{1, 1, 1}));
  EXPECT_TRUE(Quat::Angle(c.rotation(), Quat::identity()) < 0.01f);
  Transform& d = Make("d")->transform();
  d.SetLocalPosition({1, 0, 0});
  d.SetParent(&p, false);
  EXPECT_EQ(d.localPosition(), (Vec3{1, 0, 0}));
  // Here the local values were kept: (1, 0, 0) turned 90 degrees about z is (0, 1, 0), and the
  // parent adds 10 in z.
  EXPECT_EQ(d.position(), (Vec3{0, 1, 10}));
  // Leaving out the second argument keeps the world placement.
  d.SetParent(nullptr);
  EXPECT_EQ(d.position(), (Vec3{0, 1, 10}));
  EXPECT_EQ(d.parent(), nullptr);
}

TEST_F(Transform_, RefusesCyclesAndTemplateMixing) {
  LogCapture capture;
  Transform& a = Make("a")->transform();
  Transform& b = Make("b", &a)->transform();
  // Hanging a under its own child would close a loop, so the call is logged and a stays a root.
  a.SetParent(&b);
  EXPECT_EQ(a.parent(), nullptr);
  Transform& t = engine.CreateTemplate("tpl")->transform();
  // A live object cannot move under a template; b keeps its old parent.
  b.SetParent(&t);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(capture.Count(LogLevel::Error, "SetParent"), 2);
}

TEST_F(Transform_, SiblingOrder) {
  Transform& p = Make("p")->transform();
  Transform& x = Make("x", &p)->transform();
  Transform& y = Make("y", &p)->transform();
  Transform& z = Make("z", &p)->transform();
  EXPECT_EQ(z.GetSiblingIndex(), 2);
  z.SetAsFirstSibling();
  EXPECT_EQ(p.GetChild(0), &z);
  // The order is already z, x, y, so giving x its present index must disturb nothing.
  x.SetSiblingIndex(1);
  EXPECT_EQ(p.children(), (std::vector<Transform*>{&z, &x, &y}));
  z.SetAsLastSibling();
  EXPECT_EQ(p.children(), (std::vector<Transform*>{&x, &y, &z}));
  EXPECT_THROW(p.GetChild(3), std::out_of_range);
  EXPECT_EQ(p.Find("y"), &y);
  Transform& deep = Make("deep", &y)->transform();
  EXPECT_EQ(p.Find("y/deep"), &deep);
  EXPECT_EQ(p.Find("y/none"), nullptr);
  EXPECT_TRUE(deep.IsChildOf(p));
  EXPECT_FALSE(p.IsChildOf(deep));
}

TEST_F(Transform_, RotateLookAtAndRotateAround) {
  Transform& t = Make("t")->transform();
  t.LookAt(Vec3{0, 0, -5});
  EXPECT_EQ(t.forward(), (Vec3{0, 0, -1}));
  t.SetRotation(Quat::identity());
  t.Rotate(Vec3{0, 90, 0});
  EXPECT_EQ(t.forward(), (Vec3{1, 0, 0}));
  // A turn of -90 degrees about the world's up axis undoes the local quarter turn before it.
  t.Rotate(Vec3::up(), -90, Space::World);
  EXPECT_EQ(t.forward(), (Vec3{0, 0, 1}));
  t.SetPosition({2, 0, 0});
  // The object's own rotation turns along with its position, which is why forward changes too.
  t.RotateAround(Vec3::zero(), Vec3::up(), 90);  // a quarter turn about the origin
  EXPECT_EQ(t.position(), (Vec3{0, 0, -2}));
  EXPECT_EQ(t.forward(), (Vec3{1, 0, 0}));
  // Without a space argument the move follows the object's own axes, and its forward is now world
  // right.
  t.Translate(Vec3::forward());
  EXPECT_EQ(t.position(), (Vec3{1, 0, -2}));
  t.Translate(Vec3::forward(), Space::World);
  EXPECT_EQ(t.position(), (Vec3{1, 0, -1}));
}

TEST_F(Transform_, HasChangedReachesChildren) {
  Transform& p = Make("p")->transform();
  Transform& c = Make("c", &p)->transform();
  // Both flags are cleared first so that what is read below stems from the scale change.
  p.hasChanged = c.hasChanged = false;
  p.SetLocalScale({2, 1, 1});
  EXPECT_TRUE(p.hasChanged);
  EXPECT_TRUE(c.hasChanged);
}
