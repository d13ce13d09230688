/*
 * Helpers for spline tests: one compares two vectors within a tolerance, the other turns bare
 * positions into spline points.
 */
#pragma once
// Tolerant comparisons and small path builders for the spline tests.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "korrin/core/math.hpp"
#include "korrin/spline/spline.hpp"

namespace korrin_test {

// The tolerance is absolute and applied per axis, bounds included; a NaN component fails, since
// its comparison is false.
inline ::testing::AssertionResult Near(korrin::Vec3 a, korrin::Vec3 b, float tol = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ") tolerance " << tol;
}

inline std::vector<korrin::SplinePoint> Points(std::initializer_list<korrin::Vec3> positions) {
  std::vector<korrin::SplinePoint> out;
  for (auto p : positions) out.emplace_back(p);
  return out;
}

}  // namespace korrin_test
