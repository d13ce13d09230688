/*
 * Supplies the math tests with tolerant comparisons and readable failure text. The Near overloads
 * and SameRotation return an AssertionResult, so EXPECT_TRUE prints the values that differed along
 * with the failure. Printing goes two ways: GoogleTest calls PrintTo for values inside its own
 * macros, while text streamed with << needs a stream operator.
 */
#pragma once
// Tolerant comparisons and printers for the math value types.
#include <gtest/gtest.h>

#include <ostream>

#include "korrin/core/math.hpp"

namespace korrin {

// GoogleTest finds these by argument-dependent lookup, so they must stay in the namespace of the
// types they print.
inline void PrintTo(Vec2 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(Vec3 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(Vec4 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")"; }
inline void PrintTo(Quat q, std::ostream* os) { *os << "Quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")"; }
inline void PrintTo(Color c, std::ostream* os) { *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

// Needed because a message streamed after an assertion uses operator<< and does not look at
// PrintTo.
inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
  PrintTo(v, &os);
  return os;
}
inline std::ostream& operator<<(std::ostream& os, Quat q) {
  PrintTo(q, &os);
  return os;
}

// Written as "difference <= tol" so that a NaN in either value makes the comparison false and the
// check fails.
inline ::testing::AssertionResult Near(Vec2 a, Vec2 b, float tol = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tol << ")";
}

inline ::testing::AssertionResult Near(Color a, Color b, float tol = 1e-5f) {
  if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
      std::fabs(a.a - b.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "RGBA(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs RGBA("
                                       << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

// Same rotation within `degrees`.
inline ::testing::AssertionResult SameRotation(Quat a, Quat b, float degrees = 0.01f) {
  // Quat::Angle ignores the sign of a quaternion, so q and -q count as the same rotation here.
  const float angle = Quat::Angle(a, b);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << angle << " degrees";
}

inline ::testing::AssertionResult Near(const Mat4& a, const Mat4& b, float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) {
    // The negated test is deliberate: "difference > tol" would be false for NaN and let it pass.
    if (!(std::fabs(a.m[i] - b.m[i]) <= tol)) {
      // Storage is column by column, so m[14] is reported as column 3, row 2. The search stops at
      // the first mismatch.
      return ::testing::AssertionFailure() << "element m[" << i << "] (column " << i / 4 << ", row " << i % 4
                                           << "): " << a.m[i] << " vs " << b.m[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace korrin
