#pragma once
// Headless engine with factories for static and simulated shapes, and exact reference sweeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "korrin/physics/collider.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/physics/physics_world.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace physics_test {

using namespace korrin;

class PhysicsTest : public korrin_test::EngineTest {
 protected:
  SceneObject* Box(const std::string& name, Vec3 position, Vec3 size, Quat rotation = Quat::identity(), int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPositionAndRotation(position, rotation);
    o->AddComponent<BoxCollider>(size);
    return o;
  }
  SceneObject* Ball(const std::string& name, Vec3 position, float radius, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPosition(position);
    o->AddComponent<SphereCollider>(radius);
    return o;
  }
  // A dynamic body with a box collider.
  RigidBody* BoxBody(const std::string& name, Vec3 position, Vec3 size = Vec3::one(), float mass = 1) {
    SceneObject* o = Box(name, position, size);
    RigidBody* b = o->AddComponent<RigidBody>();
    b->SetMass(mass);
    return b;
  }
  PhysicsWorld& world() { return Physics::World(); }
};

// Reference: a sphere of radius r swept from o along unit d against a box (centre c, half extents
// h, rotation q). Exact: the sphere's centre runs into the box grown by r (faces, edge cylinders,
// corner spheres). Returns the travel, the surface point and the normal towards the caster.
struct RefHit {
  bool hit = false;
  float t = 0;
  Vec3 point, normal;
};

// Distance from p to a turned box, in double so the reference is not limited by float rounding.
inline double SqrDistancePointBox(Vec3 p, Vec3 c, Vec3 h, Quat q, Vec3* closest = nullptr) {
  // Rotate by the inverse of q: v' = v + 2w(u x v)... with u = -q.xyz.
  const double ux = -q.x, uy = -q.y, uz = -q.z, w = q.w;
  const double vx = double(p.x) - c.x, vy = double(p.y) - c.y, vz = double(p.z) - c.z;
  auto rotate = [](double ux, double uy, double uz, double w, double& x, double& y, double& z) {
    const double tx = 2 * (uy * z - uz * y), ty = 2 * (uz * x - ux * z), tz = 2 * (ux * y - uy * x);
    const double rx = x + w * tx + (uy * tz - uz * ty), ry = y + w * ty + (uz * tx - ux * tz),
                 rz = z + w * tz + (ux * ty - uy * tx);
    x = rx, y = ry, z = rz;
  };
  double lx = vx, ly = vy, lz = vz;
  rotate(ux, uy, uz, w, lx, ly, lz);
  double kx = std::clamp(lx, -double(h.x), double(h.x)), ky = std::clamp(ly, -double(h.y), double(h.y)),
         kz = std::clamp(lz, -double(h.z), double(h.z));
  if (closest) {
    double x = kx, y = ky, z = kz;
    rotate(q.x, q.y, q.z, q.w, x, y, z);
    *closest = {float(x + c.x), float(y + c.y), float(z + c.z)};
  }
  return (lx - kx) * (lx - kx) + (ly - ky) * (ly - ky) + (lz - kz) * (lz - kz);
}

inline RefHit RefSweepBox(Vec3 o, Vec3 d, float r, float maxDistance, Vec3 c, Vec3 h, Quat q) {
  RefHit best;
  if (SqrDistancePointBox(o, c, h, q) < r * r) return best;  // overlapping at the start: ignored
  // The centre's distance to a convex box is convex along the ray: find its minimum by ternary
  // search, then the first point where it comes down to r by bisection, both to float precision.
  auto at = [&](double t) {
    return Vec3{float(o.x + d.x * t), float(o.y + d.y * t), float(o.z + d.z * t)};
  };
  auto dist = [&](double t) { return std::sqrt(SqrDistancePointBox(at(t), c, h, q)); };
  double lo = 0, hi = maxDistance;
  for (int k = 0; k < 200; ++k) {
    double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (dist(m1) <= dist(m2))
      hi = m2;
    else
      lo = m1;
  }
  const double tMin = 0.5 * (lo + hi);
  if (dist(tMin) > r) return best;
  lo = 0, hi = tMin;
  for (int k = 0; k < 100; ++k) {
    double mid = 0.5 * (lo + hi);
    (dist(mid) <= r ? hi : lo) = mid;
  }
  best.hit = true;
  best.t = static_cast<float>(hi);
  Vec3 centre = at(hi);
  SqrDistancePointBox(centre, c, h, q, &best.point);
  best.normal = (centre - best.point).Normalized();
  return best;
}

inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol) {
  if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << "), off by " << (a - b).Magnitude();
}

}  // namespace physics_test
