#pragma once
// Table-driven checks for the tween extension members: each row starts one member on a freshly made
// target and the same checks run over every row.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace addon_test {

using korrin::Color;
using korrin::Vec2;
using korrin::Vec3;
using korrin::Vec4;

inline Vec4 V(float v) { return {v, 0, 0, 0}; }
inline Vec4 V(Vec2 v) { return {v.x, v.y, 0, 0}; }
inline Vec4 V(Vec3 v) { return {v.x, v.y, v.z, 0}; }
inline Vec4 V(Vec4 v) { return v; }
inline Vec4 V(Color c) { return {c.r, c.g, c.b, c.a}; }

inline ::testing::AssertionResult Near(const Vec4& a, const Vec4& b, float tolerance = 1e-4f) {
  const float d = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                       << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// What a row's start function hands back.
struct Started {
  korrin::TweenDescr tween;
  std::function<Vec4()> read;  // the driven property now
  // The object the thing sits on: cancelling its tweens ends the member's tween unless the tween
  // belongs to no scene object.
  korrin::SceneObject* thingObject = nullptr;
};

enum class Owner { ThingObject, NoSceneObject };

struct Row {
  std::string name;
  // Makes the target with its property at a value different from every bound, starts the member.
  std::function<Started()> start;
  Vec4 from;  // the value written at elapsed 0: the current value for `to` forms, range.x otherwise
  Vec4 to;
  float duration;
  Owner owner = Owner::ThingObject;
  // The halfway value; by default the mean of from and to (linear, no easing set).
  std::function<Vec4(Vec4, Vec4)> halfway = nullptr;
  // Applies the state at elapsed 0 before reading the start value (off for members whose update
  // moves by the frame's delta time rather than writing the value).
  bool applyAtStart = true;
};

// For each row: default duration, owner, start value, halfway value, end value (written exactly at
// the end and kept), and whether cancelling the thing's object reaches the tween.
inline void Frames(int frames, double dt) { korrin::Engine::Current().RunFrames(frames, dt); }

inline void CheckRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Started s = row.start();
    ASSERT_TRUE(s.tween.alive());
    EXPECT_FLOAT_EQ(s.tween.duration(), row.duration);
    if (row.owner == Owner::NoSceneObject) {
      EXPECT_EQ(s.tween.owner(), &korrin::Tweens::defaultObject());
    } else {
      EXPECT_EQ(s.tween.owner(), s.thingObject);
    }
    if (row.applyAtStart) s.tween.updateNow();
    EXPECT_TRUE(Near(s.read(), row.from)) << "start value";
    const double dt = row.duration / 8.0;  // exact in binary, so eight frames make the duration
    Frames(4, dt);
    const Vec4 half = row.halfway ? row.halfway(row.from, row.to)
                                  : Vec4{(row.from.x + row.to.x) / 2, (row.from.y + row.to.y) / 2,
                                         (row.from.z + row.to.z) / 2, (row.from.w + row.to.w) / 2};
    EXPECT_TRUE(Near(s.read(), half, 1e-3f)) << "halfway";
    EXPECT_TRUE(s.tween.alive());
    Frames(4, dt);
    EXPECT_FALSE(s.tween.alive()) << "ends after its default duration";
    EXPECT_TRUE(Near(s.read(), row.to)) << "end value";
    Frames(1, dt);
    EXPECT_TRUE(Near(s.read(), row.to)) << "stays at the end";

    Started again = row.start();
    korrin::Tweens::cancel(*again.thingObject);
    EXPECT_EQ(again.tween.alive(), row.owner == Owner::NoSceneObject) << "reached by the object's cancel";
    again.tween.cancel();
    korrin::Tweens::cancel(*again.thingObject);
  }
}

}  // namespace addon_test
