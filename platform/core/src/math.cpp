/*
 * Implements the larger vector, quaternion, colour and 4x4 matrix operations. Vector types of
 * different sizes share templates, while LookRotation and LookAt both take their axes from
 * LookBasis. Angles are degrees at the interface and radians inside, and matrices are stored by
 * column, element (row, col) at m[col * 4 + row]. Inputs that would lead to a division by zero
 * mostly have a fallback, such as a zero vector, the identity or the target itself. The functions
 * keep no state between calls; the SmoothDamp family hands its velocity back to the caller, who
 * must pass it in again on the next step.
 */
#include "korrin/core/math.hpp"

#include <cstdio>
#include <cstdlib>

#include "korrin/core/log.hpp"

namespace korrin {

namespace detail {
void IndexOutOfRange(const char* type, int index, int size) {
  std::fprintf(stderr, "korrin: %s index %d out of range [0, %d)\n", type, index, size);
  std::abort();
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
namespace mathf {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // Written as a negated test so that a NaN step also returns here, with velocity untouched.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Max(1e-4f, smoothTime);
  // Damped spring step. With smoothTime 0.5 and deltaTime 0.1, omega is 4, x is 0.4 and decay
  // about 0.670. From 0 towards 10 at rest, change is -10 and temp -4, so the result is 10 - 14 *
  // 0.670, about 0.62, and velocity becomes about 10.7.
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Cheap fit of exp(-x), accurate for the small x of a frame step.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float goal = target;
  // Speed is limited by shortening the gap the spring sees: maxSpeed 4 with smoothTime 0.5 lets it
  // pull over at most 2 units. The target is then moved to match, which is why goal keeps the real
  // one for the arrival test.
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Arrived or passed the goal this step: stop on it instead of swinging back.
  if ((goal - current > 0.0f) == (out > goal)) {
    out = goal;
    velocity = 0.0f;
  }
  return out;
}

}  // namespace mathf

// ---------------------------------------------------------------------------------------------
namespace {

// Shared by the vector SmoothDamps: V is Vec2 or Vec3.
template <typename V>
V SmoothDampVec(V current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = mathf::Max(1e-4f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const V goal = target;
  const float maxChange = maxSpeed * smoothTime;
  V change = current - target;
  const float sq = change.SqrMagnitude();
  // Scales the whole vector rather than clamping each component, so the direction of travel is
  // kept. Reaching this branch means sq is above zero, so the division is defined.
  if (sq > maxChange * maxChange) change = change * (maxChange / std::sqrt(sq));
  target = current - change;
  const V temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  V out = target + (change + temp) * decay;
  // A positive dot means the result lies beyond the goal as seen from the start. From (0,0) to
  // goal (1,0), a result of (1.1,0) gives 0.1 and is snapped back.
  if (V::Dot(goal - current, out - goal) > 0.0f) {
    out = goal;
    velocity = V::zero();
  }
  return out;
}

// Steps along the straight line without passing the target: from (0,0) to (3,4) with a step of 2
// gives (1.2,1.6). A negative step moves away from the target, so its sign is tested before
// squaring; otherwise -10 would count as having reached a target 5 away. Equal points return early
// because the division needs a non-zero length.
template <typename V>
V MoveTowardsVec(V current, V target, float maxDistanceDelta) {
  const V d = target - current;
  const float sq = d.SqrMagnitude();
  if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d * (maxDistanceDelta / std::sqrt(sq));
}

template <typename V>
V ProjectVec(V v, V onNormal) {
  // Dividing by the squared length means onNormal need not be a unit vector: (2,3) onto (4,0)
  // gives 8 / 16 = 0.5, hence (2,0).
  const float sq = V::Dot(onNormal, onNormal);
  if (sq < 1e-15f) return V::zero();
  return onNormal * (V::Dot(v, onNormal) / sq);
}

template <typename V>
V ClampMagnitudeVec(V v, float maxLength) {
  const float sq = v.SqrMagnitude();
  // Compares squares so that the root is taken only when shortening is needed; (6,8) limited to 5
  // becomes (3,4).
  if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
Vec2 Vec2::MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
  return MoveTowardsVec(current, target, maxDistanceDelta);
}

float Vec2::Angle(Vec2 from, Vec2 to) {
  if (from.SqrMagnitude() <= 1e-15f || to.SqrMagnitude() <= 1e-15f) return 0.0f;
  // atan2 keeps precision for nearly parallel vectors, where acos of the dot does not.
  const float cross = from.x * to.y - from.y * to.x;
  return std::atan2(std::fabs(cross), Dot(from, to)) * mathf::kRad2Deg;
}

// Positive for a turn from +x towards +y, so (1,0) to (0,1) is +90 and the reverse is -90.
float Vec2::SignedAngle(Vec2 from, Vec2 to) {
  return Angle(from, to) * mathf::Sign(from.x * to.y - from.y * to.x);
}

Vec2 Vec2::Project(Vec2 v, Vec2 onNormal) { return ProjectVec(v, onNormal); }

Vec2 Vec2::ClampMagnitude(Vec2 v, float maxLength) { return ClampMagnitudeVec(v, maxLength); }

Vec2 Vec2::SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
  return SmoothDampVec(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

// ---------------------------------------------------------------------------------------------
Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
  return MoveTowardsVec(current, target, maxDistanceDelta);
}

float Vec3::Angle(Vec3 from, Vec3 to) {
  if (from.SqrMagnitude() <= 1e-15f || to.SqrMagnitude() <= 1e-15f) return 0.0f;
  // The length of the cross product is never negative, so the angle stays within 0 to 180.
  return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * mathf::kRad2Deg;
}

// The axis only picks the sign: x to y is +90 when axis is on the +z side and -90 when it is on
// the other. It need not be perpendicular to the two vectors or of unit length.
float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  return Angle(from, to) * mathf::Sign(Dot(axis, Cross(from, to)));
}

Vec3 Vec3::Project(Vec3 v, Vec3 onNormal) { return ProjectVec(v, onNormal); }

Vec3 Vec3::ClampMagnitude(Vec3 v, float maxLength) { return ClampMagnitudeVec(v, maxLength); }

Vec3 Vec3::AnyPerpendicular(Vec3 v) {
  // Cross with the world axis least aligned with v, so the result is never tiny.
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  Vec3 other = ax <= ay && ax <= az ? right() : (ay <= az ? up() : forward());
  return Cross(v, other).Normalized();
}

// Turns the direction and blends the length separately. Halfway from (1,0,0) to (0,3,0) the length
// is 2 and the direction 45 degrees, about (1.41,1.41,0). Values of t outside 0 to 1 continue both
// the turn and the change of length.
Vec3 Vec3::SlerpUnclamped(Vec3 a, Vec3 b, float t) {
  const float ma = a.Magnitude();
  const float mb = b.Magnitude();
  // A vector this short has no reliable direction to turn, so the blend is a straight line.
  if (ma < 1e-7f || mb < 1e-7f) return LerpUnclamped(a, b, t);
  const Vec3 da = a / ma;
  const Vec3 db = b / mb;
  const float length = ma + (mb - ma) * t;
  Vec3 axis = Cross(da, db);
  const float sinTheta = axis.Magnitude();
  const float cosTheta = Dot(da, db);
  // The cross product vanishes for both equal and opposite directions and cannot be normalised
  // into an axis; the sign of the cosine tells the two apart.
  if (sinTheta < 1e-6f) {
    if (cosTheta > 0.0f) return LerpUnclamped(da, db, t).Normalized() * length;
    // Opposite directions: every great circle works, pick one.
    axis = AnyPerpendicular(da);
  } else {
    axis = axis / sinTheta;
  }
  // For opposite directions this is half a turn times t, carried out about the axis picked above.
  const float angle = std::atan2(sinTheta, cosTheta) * t;
  // Rodrigues with axis perpendicular to da.
  const Vec3 dir = da * std::cos(angle) + Cross(axis, da) * std::sin(angle);
  return dir * length;
}

Vec3 Vec3::SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
  return SmoothDampVec(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

// ---------------------------------------------------------------------------------------------
Vec4 Vec4::MoveTowards(Vec4 current, Vec4 target, float maxDistanceDelta) {
  return MoveTowardsVec(current, target, maxDistanceDelta);
}

Vec4 Vec4::Project(Vec4 v, Vec4 onNormal) { return ProjectVec(v, onNormal); }

// ---------------------------------------------------------------------------------------------
namespace {

// Angles wrapped to [0, 360); the second test catches -tiny + 360 rounding up to 360.
float Wrap360(double degrees) {
  double r = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input: -450 leaves -90, which becomes 270.
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  if (f >= 360.0f) f = 0.0f;
  return f;
}

// Orthonormal camera frame looking along forward; false when forward is zero.
bool LookBasis(Vec3 forward, Vec3 up, Vec3& r, Vec3& u, Vec3& f) {
  f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return false;
  const Vec3 side = Vec3::Cross(up.Normalized(), f);
  // The side vector vanishes when up is zero or parallel to f. With f and up both +y, the fallback
  // turns +z onto +y and gives r = +x and u = -z.
  if (side.SqrMagnitude() < 1e-12f) {
    // No usable up: take the frame of the smallest turn from +z onto f.
    const Quat q = Quat::FromToRotation(Vec3::forward(), f);
    r = q * Vec3::right();
    u = q * Vec3::up();
    return true;
  }
  r = side.Normalized();
  // Recomputed from f and r, so the caller's up only has to be roughly right. Both inputs are unit
  // length and perpendicular, so no normalising is needed.
  u = Vec3::Cross(f, r);
  return true;
}

}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = axis.Normalized();
  if (n.SqrMagnitude() == 0.0f) return identity();
  // A unit quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
  const float half = degrees * mathf::kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float x, float y, float z) {
  const float hx = x * mathf::kDeg2Rad * 0.5f;
  const float hy = y * mathf::kDeg2Rad * 0.5f;
  const float hz = z * mathf::kDeg2Rad * 0.5f;
  const Quat qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
  const Quat qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
  const Quat qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
  // The rightmost factor acts first: z, then x, then y. EulerAngles takes apart this same order,
  // so the two must change together.
  return qy * qx * qz;
}

Vec3 Quat::EulerAngles() const {
  // In double: near x = ±90 the decomposition is ill-conditioned and float noise shows.
  double qx = x, qy = y, qz = z, qw = w;
  // The matrix formulas below hold for unit quaternions only, so the length is divided out first;
  // a zero quaternion has no rotation and reports zero angles.
  const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (len <= 0.0) return Vec3::zero();
  qx /= len;
  qy /= len;
  qz /= len;
  qw /= len;
  // Matrix elements used below (row, column) of R = Ry * Rx * Rz.
  const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  const double m02 = 2.0 * (qx * qz + qw * qy);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m20 = 2.0 * (qx * qz - qw * qy);
  const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  // Row 1 is (cos x sin z, cos x cos z, -sin x); column 2 is (sin y cos x, -sin x, cos y cos x).
  const double cosX = std::sqrt(m10 * m10 + m11 * m11);
  const double ax = std::atan2(-m12, cosX);
  double ay, az;
  if (cosX > 1e-5) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Gimbal lock: y and z turn about the same axis; put it all in y.
    az = 0.0;
    // With z fixed at zero, m20 is -sin y and m00 is cos y. At x = 90 only y - z matters, so
    // Euler(90,30,10) comes back as about (90,20,0).
    ay = std::atan2(-m20, m00);
  }
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  return {Wrap360(ax * kToDeg), Wrap360(ay * kToDeg), Wrap360(az * kToDeg)};
}

void Quat::ToAngleAxis(float& degrees, Vec3& axis) const {
  const Quat q = Normalized();
  const Vec3 v{q.x, q.y, q.z};
  const float s = v.Magnitude();
  // s is never negative, so the angle runs from 0 to 360. A negative w reads as more than half a
  // turn: w = -0.707 gives 270.
  degrees = 2.0f * std::atan2(s, q.w) * mathf::kRad2Deg;
  // With almost no vector part the axis is undefined, so a fixed one is reported to avoid dividing
  // by near zero.
  if (s < 1e-7f) {
    axis = Vec3::right();
    return;
  }
  axis = v / s;
}

// Expects perpendicular unit axes with Cross(r, u) equal to f. A mirrored set is not a rotation,
// which is why Mat4::Rotation flips an axis before calling.
Quat Quat::FromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Matrix columns are r, u, f; element (row, col).
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  // Divide by the largest of the four candidates to stay well-conditioned.
  if (trace > 0.0f) {
    // For a rotation the trace is 4w² - 1, so s is 4w. The identity has trace 3, giving s = 4 and
    // w = 1.
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    // Here s is 4x. A half turn about x has diagonal (1,-1,-1) and trace -1, so w is zero and
    // could not be the divisor; s is 4 and x is 1. The next two branches do the same for y and z.
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 r, u, f;
  if (!LookBasis(forward, up, r, u, f)) return identity();
  return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  const Vec3 a = from.Normalized();
  const Vec3 b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return identity();
  const float d = Vec3::Dot(a, b);
  // Near this point both the cross product and 1 + d vanish, leaving nothing to normalise. A zero
  // w means exactly half a turn.
  if (d < -1.0f + 1e-6f) {
    // Opposite: half a turn about any perpendicular axis.
    const Vec3 axis = Vec3::AnyPerpendicular(a);
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // Half-angle form: (sin θ · n, 1 + cos θ) normalised is the rotation by θ about n.
  const Vec3 c = Vec3::Cross(a, b);
  // For x onto y the cross product is (0,0,1) and d is 0, so (0,0,1,1) normalises to 90 degrees
  // about z.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Quat::Angle(Quat a, Quat b) {
  const Quat d = a.Normalized().Inverse() * b.Normalized();
  const float s = Vec3{d.x, d.y, d.z}.Magnitude();
  // A quaternion and its negation are the same rotation. Dropping the sign of w picks the shorter
  // turn, so the result is between 0 and 180.
  return 2.0f * std::atan2(s, std::fabs(d.w)) * mathf::kRad2Deg;
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
  a = a.Normalized();
  b = b.Normalized();
  float d = Dot(a, b);
  // Negating b keeps its rotation but puts it on the near side of a, so the blend takes the
  // shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  // The limit is about 1.8 degrees between the quaternions, or 3.6 degrees of rotation, where
  // straight weights are very close to the sine ones.
  if (d > 0.9995f) {
    // Nearly the same: sin θ is too small to divide by.
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(d);
    const float inv = 1.0f / std::sin(theta);
    wa = std::sin((1.0f - t) * theta) * inv;
    wb = std::sin(t * theta) * inv;
  }
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
  t = mathf::Clamp01(t);
  // Flips b when needed for the shorter way, as the slerp does. The inputs are not normalised
  // first, so a longer quaternion pulls the blend towards itself.
  const float s = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float u = 1.0f - t;
  return Quat{a.x * u + b.x * s * t, a.y * u + b.y * s * t, a.z * u + b.z * s * t, a.w * u + b.w * s * t}
      .Normalized();
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to.Normalized();
  // The fraction is capped at 1 to stop on the target: 30 of 90 degrees gives t = 1/3. A negative
  // maxDegrees gives a negative t and turns away from it. The test above keeps angle from being a
  // zero divisor.
  return SlerpUnclamped(from, to, mathf::Min(1.0f, maxDegrees / angle));
}

// ---------------------------------------------------------------------------------------------
void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  // Hue is a fraction of a full turn in [0, 1), not degrees. For (0.2, 0.4, 0.8) delta is 0.6, so
  // v is 0.8, s is 0.75, the sector is 4 - 0.333 and h is about 0.611.
  const float mx = mathf::Max(mathf::Max(c.r, c.g), c.b);
  const float mn = mathf::Min(mathf::Min(c.r, c.g), c.b);
  const float delta = mx - mn;
  v = mx;
  s = mx > 0.0f ? delta / mx : 0.0f;
  // Greys have no hue; zero is reported and the divisions by delta are skipped.
  if (!(delta > 0.0f)) {
    h = 0.0f;
    return;
  }
  float sector;
  if (mx == c.r) {
    sector = (c.g - c.b) / delta;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5, which wraps to 5.5 and a hue
    // of about 0.917.
    if (sector < 0.0f) sector += 6.0f;
  } else if (mx == c.g) {
    sector = 2.0f + (c.b - c.r) / delta;
  } else {
    sector = 4.0f + (c.r - c.g) / delta;
  }
  h = sector / 6.0f;
  if (h >= 1.0f) h -= 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color out{v, v, v, 1.0f};
  if (s != 0.0f) {
    // Hue repeats each whole turn, so 1.25 and -0.75 both mean 0.25.
    h -= std::floor(h);
    const float h6 = h * 6.0f;
    const float sectorF = std::floor(h6);
    const float f = h6 - sectorF;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // The remainder matters when a tiny negative hue rounds up to exactly 1 in the wrap: sector 6
    // then becomes 0, which is red again. For h 0.611, s 0.75 and v 0.8, case 3 gives back about
    // (0.2, 0.4, 0.8).
    switch (static_cast<int>(sectorF) % 6) {
      case 0: out = {v, t, p, 1.0f}; break;
      case 1: out = {q, v, p, 1.0f}; break;
      case 2: out = {p, v, t, 1.0f}; break;
      case 3: out = {p, q, v, 1.0f}; break;
      case 4: out = {t, p, v, 1.0f}; break;
      default: out = {v, p, q, 1.0f}; break;
    }
  }
  // With hdr set, a v above 1 passes through to the channels.
  if (!hdr) {
    out.r = mathf::Clamp01(out.r);
    out.g = mathf::Clamp01(out.g);
    out.b = mathf::Clamp01(out.b);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
namespace {

// The 2x2 minors of rows (0,1) and (2,3) expand the 4x4 determinant and adjugate (Laplace).
struct Minors {
  // Indices 0 to 5 stand for the column pairs 01, 02, 03, 12, 13, 23 in both sets, so s0 and c5,
  // or s1 and c4, together cover all four columns. Det and Inverse rely on this numbering.
  double s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
};

Minors ComputeMinors(const Mat4& a) {
  auto e = [&](int row, int col) { return static_cast<double>(a.m[col * 4 + row]); };
  Minors n;
  n.s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  n.s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  n.s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  n.s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  n.s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  n.s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  n.c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  n.c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  n.c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  n.c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  n.c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  n.c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  return n;
}

double Det(const Minors& n) {
  // For a diagonal of 2, 3, 4, 1 only s0 = 6 and c5 = 4 are non-zero, giving 24.
  return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

}  // namespace

float Mat4::Determinant() const { return static_cast<float>(Det(ComputeMinors(*this))); }

Mat4 Mat4::Inverse() const {
  const Minors n = ComputeMinors(*this);
  const double det = Det(n);
  // A matrix with no inverse, or one whose determinant is infinite or NaN, yields the zero matrix,
  // which callers can test for.
  if (det == 0.0 || !std::isfinite(det)) return zero();
  const double inv = 1.0 / det;
  auto e = [&](int row, int col) { return static_cast<double>(m[col * 4 + row]); };
  double r[4][4];  // r[row][col]
  // r first holds the adjugate, already transposed, and is divided by the determinant in the final
  // loop. For the diagonal 2, 3, 4, 1 this entry is 12, and 12 / 24 is 0.5.
  r[0][0] = (e(1, 1) * n.c5 - e(1, 2) * n.c4 + e(1, 3) * n.c3);
  r[0][1] = (-e(0, 1) * n.c5 + e(0, 2) * n.c4 - e(0, 3) * n.c3);
  r[0][2] = (e(3, 1) * n.s5 - e(3, 2) * n.s4 + e(3, 3) * n.s3);
  r[0][3] = (-e(2, 1) * n.s5 + e(2, 2) * n.s4 - e(2, 3) * n.s3);
  r[1][0] = (-e(1, 0) * n.c5 + e(1, 2) * n.c2 - e(1, 3) * n.c1);
  r[1][1] = (e(0, 0) * n.c5 - e(0, 2) * n.c2 + e(0, 3) * n.c1);
  r[1][2] = (-e(3, 0) * n.s5 + e(3, 2) * n.s2 - e(3, 3) * n.s1);
  r[1][3] = (e(2, 0) * n.s5 - e(2, 2) * n.s2 + e(2, 3) * n.s1);
  r[2][0] = (e(1, 0) * n.c4 - e(1, 1) * n.c2 + e(1, 3) * n.c0);
  r[2][1] = (-e(0, 0) * n.c4 + e(0, 1) * n.c2 - e(0, 3) * n.c0);
  r[2][2] = (e(3, 0) * n.s4 - e(3, 1) * n.s2 + e(3, 3) * n.s0);
  r[2][3] = (-e(2, 0) * n.s4 + e(2, 1) * n.s2 - e(2, 3) * n.s0);
  r[3][0] = (-e(1, 0) * n.c3 + e(1, 1) * n.c1 - e(1, 2) * n.c0);
  r[3][1] = (e(0, 0) * n.c3 - e(0, 1) * n.c1 + e(0, 2) * n.c0);
  r[3][2] = (-e(3, 0) * n.s3 + e(3, 1) * n.s1 - e(3, 2) * n.s0);
  r[3][3] = (e(2, 0) * n.s3 - e(2, 1) * n.s1 + e(2, 2) * n.s0);
  Mat4 out;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) out.m[col * 4 + row] = static_cast<float>(r[row][col] * inv);
  return out;
}

Vec3 Mat4::LossyScale() const {
  // Column lengths are never negative, so a scale of -2 reads back as 2.
  return {ToVec3(GetColumn(0)).Magnitude(), ToVec3(GetColumn(1)).Magnitude(), ToVec3(GetColumn(2)).Magnitude()};
}

Quat Mat4::Rotation() const {
  Vec3 r = ToVec3(GetColumn(0)).Normalized();
  Vec3 u = ToVec3(GetColumn(1)).Normalized();
  Vec3 f = ToVec3(GetColumn(2)).Normalized();
  // A mirrored basis has no rotation; flip one axis so the rest still reads sensibly.
  if (Vec3::Dot(Vec3::Cross(r, u), f) < 0.0f) f = -f;
  return Quat::FromBasis(r, u, f);
}

Mat4 Mat4::Rotate(Quat q) {
  q = q.Normalized();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Only the upper 3x3 is assigned below; the last row and column keep their default-constructed
  // values.
  Mat4 r;
  r.m[0] = 1.0f - 2.0f * (yy + zz);
  r.m[1] = 2.0f * (xy + wz);
  r.m[2] = 2.0f * (xz - wy);
  r.m[4] = 2.0f * (xy - wz);
  r.m[5] = 1.0f - 2.0f * (xx + zz);
  r.m[6] = 2.0f * (yz + wx);
  r.m[8] = 2.0f * (xz + wy);
  r.m[9] = 2.0f * (yz - wx);
  r.m[10] = 1.0f - 2.0f * (xx + yy);
  return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = Rotate(q);
  // Scaling the columns puts scale before rotation, and translation comes last. With scale 2, a
  // quarter turn about z and t = (5,0,0), the point (1,0,0) goes to (2,0,0), (0,2,0) and then
  // (5,2,0).
  for (int i = 0; i < 3; ++i) {
    r.m[i] *= s.x;
    r.m[4 + i] *= s.y;
    r.m[8 + i] *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float near, float far) {
  if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f) || aspect == 0.0f || !std::isfinite(aspect) ||
      near == far) {
    log::Error("Mat4::Perspective: unusable fovY %g, aspect %g, near %g, far %g; using identity",
               fovYDegrees, aspect, near, far);
    return identity();
  }
  const float f = 1.0f / std::tan(fovYDegrees * mathf::kDeg2Rad * 0.5f);
  Mat4 r = zero();
  r.m[0] = f / aspect;
  r.m[5] = f;
  // After the divide by w, depth near lands on -1 and far on 1. With near 1 and far 3 the terms
  // are 2 and -3: depth 1 gives -1, and depth 3 gives 3 / 3 = 1.
  r.m[10] = (far + near) / (far - near);
  r.m[11] = 1.0f;  // clip w = view depth
  r.m[14] = -2.0f * far * near / (far - near);
  return r;
}

Mat4 Mat4::Orthographic(float left, float right, float bottom, float top, float near, float far) {
  if (left == right || bottom == top || near == far) {
    log::Error("Mat4::Orthographic: empty box left %g right %g bottom %g top %g near %g far %g; using identity",
               left, right, bottom, top, near, far);
    return identity();
  }
  Mat4 r;
  // Each axis of the box is scaled and shifted onto -1 to 1. For left 0 and right 10 the scale is
  // 0.2 and the shift -1, so 0 maps to -1 and 10 to 1.
  r.m[0] = 2.0f / (right - left);
  r.m[5] = 2.0f / (top - bottom);
  r.m[10] = 2.0f / (far - near);
  r.m[12] = -(right + left) / (right - left);
  r.m[13] = -(top + bottom) / (top - bottom);
  r.m[14] = -(far + near) / (far - near);
  return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 r = Vec3::right(), u = Vec3::up(), f = Vec3::forward();
  LookBasis(target - eye, up, r, u, f);
  // Rows of the view matrix are the camera axes: the transpose of the camera's rotation.
  Mat4 v;
  // The last column moves the eye to the origin. An eye at (0,0,-5) facing +z gets 5 in row 2, so
  // the world origin lies at depth 5.
  v.SetRow(0, {r.x, r.y, r.z, -Vec3::Dot(r, eye)});
  v.SetRow(1, {u.x, u.y, u.z, -Vec3::Dot(u, eye)});
  v.SetRow(2, {f.x, f.y, f.z, -Vec3::Dot(f, eye)});
  return v;
}

}  // namespace korrin
