// Exact ray and distance tests against boxes, spheres and capsules. Bullet's own ray test is
// approximate on rotated boxes, so rays use Bullet for the broadphase only and intersect here.
#include <algorithm>
#include <cmath>

#include "world_impl.hpp"

namespace korrin::detail {
namespace {

// Capsule as a segment a..b with a radius, in world space.
void CapsuleSegment(const btCapsuleShape& c, const btTransform& tr, btVector3& a, btVector3& b, float& radius) {
  btVector3 axis(0, 0, 0);
  axis[c.getUpAxis()] = c.getHalfHeight();
  a = tr(-axis);
  b = tr(axis);
  radius = c.getRadius();
}

btVector3 ClosestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p) {
  btVector3 ab = b - a;
  float len2 = ab.length2();
  if (len2 <= 0) return a;
  float t = std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// The quadratics below run in double: near-tangent hits are ill-conditioned, and float rounding
// in the discriminant would move a grazing hit point by several times 1e-5.
struct D3 {
  double x, y, z;
  D3(const btVector3& v) : x(v.x()), y(v.y()), z(v.z()) {}
  D3(double a, double b, double c) : x(a), y(b), z(c) {}
  D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double dot(const D3& o) const { return x * o.x + y * o.y + z * o.z; }
  btVector3 bt() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
};

// Ray (unit dir) against a sphere; origin inside gives no hit.
bool RaySphere(const btVector3& from, const btVector3& dir, const btVector3& centre, float radius, float& t) {
  const D3 m = D3(from) - D3(centre), d(dir);
  const double r = radius;
  const double c = m.dot(m) - r * r;
  if (c < 0) return false;
  const double b = m.dot(d);
  if (b > 0) return false;  // outside and pointing away
  const double disc = b * b - c;
  if (disc < 0) return false;
  t = static_cast<float>(std::max(0.0, -b - std::sqrt(disc)));
  return true;
}

// Ray against a capsule a..b of `radius`; origin inside gives no hit.
bool RayCapsule(const btVector3& from, const btVector3& dir, const btVector3& a, const btVector3& b, float radius,
                float& t, btVector3& normal) {
  if ((from - ClosestOnSegment(a, b, from)).length2() < radius * radius) return false;
  const D3 A(a), AB = D3(b) - D3(a), O(from), d(dir);
  const double r = radius;
  const double len2 = AB.dot(AB);
  double best = HUGE_VAL;
  btVector3 bestNormal(0, 0, 0);
  if (len2 > 0) {
    // Side of the infinite cylinder, kept where the foot lies between the caps.
    const D3 ao = O - A;
    const double abd = AB.dot(d), abo = AB.dot(ao);
    const D3 dPerp = d - AB * (abd / len2);
    const D3 oPerp = ao - AB * (abo / len2);
    const double qa = dPerp.dot(dPerp);
    const double qb = 2 * dPerp.dot(oPerp);
    const double qc = oPerp.dot(oPerp) - r * r;
    if (qa > 1e-18) {
      const double disc = qb * qb - 4 * qa * qc;
      if (disc >= 0) {
        const double s = (-qb - std::sqrt(disc)) / (2 * qa);
        const double foot = (abo + s * abd) / len2;
        if (s >= 0 && foot >= 0 && foot <= 1) {
          best = s;
          const D3 n = (O + d * s) - (A + AB * foot);
          bestNormal = (n * (1 / std::sqrt(n.dot(n)))).bt();
        }
      }
    }
  }
  for (const btVector3* cap : {&a, &b}) {
    const D3 m = O - D3(*cap);
    const double c = m.dot(m) - r * r;
    const double bb = m.dot(d);
    const double disc = bb * bb - c;
    if (c < 0 || bb > 0 || disc < 0) continue;
    const double s = std::max(0.0, -bb - std::sqrt(disc));
    if (s < best) {
      best = s;
      const D3 n = m + d * s;
      bestNormal = (n * (1 / std::sqrt(n.dot(n)))).bt();
    }
  }
  if (best == HUGE_VAL) return false;
  t = static_cast<float>(best);
  normal = bestNormal;
  return true;
}

// Ray against a box of half extents h (slab test in its frame); origin inside gives no hit.
bool RayBox(const btVector3& half, const btTransform& tr, const btVector3& from, const btVector3& dir, float& t,
            btVector3& normal) {
  const btMatrix3x3& basis = tr.getBasis();
  btVector3 o = tr.invXform(from);
  btVector3 d = basis.transpose() * dir;
  float enter = -SIMD_INFINITY, exit = SIMD_INFINITY;
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-half[i] - o[i]) * inv;
    float t2 = (half[i] - o[i]) * inv;
    float sign = -1;  // entering through the -half face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > enter) {
      enter = t1;
      enterAxis = i;
      enterSign = sign;
    }
    exit = std::min(exit, t2);
    if (enter > exit) return false;
  }
  if (enterAxis < 0 || enter < 0 || exit < 0) return false;  // starts inside (or behind)
  btVector3 n(0, 0, 0);
  n[enterAxis] = enterSign;
  normal = basis * n;
  t = enter;
  return true;
}

// Sphere of radius r swept along a ray against a box of half extents h: the centre against the box
// grown by r (flat faces, cylinders along the edges, spheres at the corners). The entry point into
// the grown slabs tells which part of the rounded box it can meet first.
bool SweepBox(const btVector3& half, const btTransform& tr, const btVector3& from, const btVector3& dir, float r,
              float& t, btVector3& point, btVector3& normal) {
  const btMatrix3x3& basis = tr.getBasis();
  const btVector3 o = tr.invXform(from);
  const btVector3 d = basis.transpose() * dir;
  const btVector3 grown = half + btVector3(r, r, r);
  float enter = -SIMD_INFINITY, exit = SIMD_INFINITY;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -grown[i] || o[i] > grown[i]) return false;
      continue;
    }
    float t1 = (-grown[i] - o[i]) / d[i];
    float t2 = (grown[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    exit = std::min(exit, t2);
    if (enter > exit) return false;
  }
  if (exit < 0) return false;
  const float start = std::max(enter, 0.0f);
  const btVector3 p = o + d * start;
  int sign[3], outside = 0;
  for (int i = 0; i < 3; ++i) {
    sign[i] = p[i] < -half[i] ? -1 : (p[i] > half[i] ? 1 : 0);
    outside += sign[i] != 0;
  }
  float hitT;
  if (outside <= 1) {
    if (enter < 0) return false;  // starts inside the grown box over a face: overlapping
    hitT = start;
  } else {
    // Edge region: that edge's capsule. Corner region: the three edges meeting at the corner.
    hitT = SIMD_INFINITY;
    btVector3 corner(sign[0] * half[0], sign[1] * half[1], sign[2] * half[2]);
    btVector3 unused;
    for (int axis = 0; axis < 3; ++axis) {
      if (outside == 2 && sign[axis] != 0) continue;
      btVector3 a = corner, b = corner;
      if (outside == 2) {
        a[axis] = -half[axis];
        b[axis] = half[axis];
      } else {
        b[axis] = -corner[axis];
      }
      float s;
      if (RayCapsule(o, d, a, b, r, s, unused) && s < hitT) hitT = s;
    }
    if (hitT == SIMD_INFINITY) return false;
  }
  const btVector3 centre = o + d * hitT;
  btVector3 q = centre;
  for (int i = 0; i < 3; ++i) q[i] = std::clamp(q[i], -half[i], half[i]);
  btVector3 n = centre - q;
  n = n.length2() > 0 ? n.normalized() : btVector3(0, 0, 0);
  t = hitT;
  point = tr(q);
  normal = basis * n;
  return true;
}

}  // namespace

bool SweepShape(const btCollisionShape& shape, const btTransform& tr, const btVector3& from, const btVector3& dir,
                float radius, float maxDistance, float& t, btVector3& point, btVector3& normal) {
  bool hit = false;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = SweepBox(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), tr, from, dir, radius, t, point,
                     normal);
      break;
    case SPHERE_SHAPE_PROXYTYPE: {
      const btVector3& c = tr.getOrigin();
      const float r = static_cast<const btSphereShape&>(shape).getRadius();
      hit = RaySphere(from, dir, c, r + radius, t);
      if (hit) {
        normal = (from + dir * t - c).normalized();
        point = c + normal * r;
      }
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      btVector3 a, b;
      float r;
      CapsuleSegment(static_cast<const btCapsuleShape&>(shape), tr, a, b, r);
      hit = RayCapsule(from, dir, a, b, r + radius, t, normal);
      if (hit) point = ClosestOnSegment(a, b, from + dir * t) + normal * r;
      break;
    }
    default:
      return false;
  }
  return hit && t <= maxDistance;
}

bool RayShape(const btCollisionShape& shape, const btTransform& tr, const btVector3& from, const btVector3& dir,
              float maxDistance, float& t, btVector3& normal) {
  bool hit = false;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = RayBox(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), tr, from, dir, t, normal);
      break;
    case SPHERE_SHAPE_PROXYTYPE: {
      const btVector3& c = tr.getOrigin();
      hit = RaySphere(from, dir, c, static_cast<const btSphereShape&>(shape).getRadius(), t);
      if (hit) normal = (from + dir * t - c).normalized();
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      btVector3 a, b;
      float r;
      CapsuleSegment(static_cast<const btCapsuleShape&>(shape), tr, a, b, r);
      hit = RayCapsule(from, dir, a, b, r, t, normal);
      break;
    }
    default:
      return false;
  }
  return hit && t <= maxDistance;
}

float SqrDistanceToShape(const btCollisionShape& shape, const btTransform& tr, const btVector3& p, btVector3* closest) {
  btVector3 q;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3& h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      btVector3 local = tr.invXform(p);
      for (int i = 0; i < 3; ++i) local[i] = std::clamp(local[i], -h[i], h[i]);
      q = tr(local);
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btVector3& c = tr.getOrigin();
      float r = static_cast<const btSphereShape&>(shape).getRadius();
      btVector3 d = p - c;
      float len = d.length();
      q = len <= r ? p : c + d * (r / len);
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      btVector3 a, b;
      float r;
      CapsuleSegment(static_cast<const btCapsuleShape&>(shape), tr, a, b, r);
      btVector3 s = ClosestOnSegment(a, b, p);
      btVector3 d = p - s;
      float len = d.length();
      q = len <= r ? p : s + d * (r / len);
      break;
    }
    default:
      q = tr.getOrigin();
      break;
  }
  if (closest) *closest = q;
  return (p - q).length2();
}

}  // namespace korrin::detail
