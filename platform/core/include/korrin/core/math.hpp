#pragma once
// Math value types: vectors, rotations, colours, matrices, rectangles, rays and scalar helpers.
//
// Frame: x right, y up, z forward (left-handed). Cross products and quaternion products use the
// standard textbook formulas; in this frame that makes a positive angle turn clockwise when seen
// from the tip of the axis looking back at the origin (the left-hand rule):
//   AngleAxis(90, up)      takes forward to right,
//   AngleAxis(90, right)   takes forward to down,
//   AngleAxis(90, forward) takes right to up.
// Cross(a, b) points the way a left thumb does when the fingers curl from a to b:
// Cross(up, forward) == right, Cross(forward, right) == up.
//
// Every type is a plain aggregate of floats; Quat{} is the identity, Mat4{} the identity matrix,
// every other type zero-initialises.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace korrin {

namespace detail {
// Fatal: an index outside a vector or matrix is a bug in the caller.
[[noreturn]] void IndexOutOfRange(const char* type, int index, int size);
}  // namespace detail

namespace mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// The smallest positive float: anything below it is zero. For tolerant comparisons use Approximately.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();

constexpr float Abs(float v) { return v < 0.0f ? -v : v; }
constexpr int Abs(int v) { return v < 0 ? -v : v; }
constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }
constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// The bounds are not sorted: the lower test runs first, so Clamp(5, 10, 0) is 10.
constexpr float Clamp(float v, float min, float max) {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}
constexpr int Clamp(int v, int min, int max) {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}
// Mixed int / float arguments (Clamp(x, 0, 1)) take the float version rather than being ambiguous.
template <typename V, typename Lo, typename Hi>
  requires(std::is_arithmetic_v<V> && std::is_arithmetic_v<Lo> && std::is_arithmetic_v<Hi> &&
           (std::is_floating_point_v<V> || std::is_floating_point_v<Lo> || std::is_floating_point_v<Hi>))
constexpr float Clamp(V v, Lo min, Hi max) {
  return Clamp(static_cast<float>(v), static_cast<float>(min), static_cast<float>(max));
}

constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// t is clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

// Steps from current towards target by at most maxDelta, never past it. A negative maxDelta moves away.
constexpr float MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// Hermite ease between from and to; t clamped.
constexpr float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return to * t + from * (1.0f - t);
}

// t wrapped into [0, length). A length that is not positive gives 0.
inline float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  float r = t - std::floor(t / length) * length;
  if (r < 0.0f) r = 0.0f;
  if (r >= length) r = 0.0f;
  return r;
}

// t bounced between 0 and length: 0 .. length .. 0 .. length.
inline float PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  return length - std::fabs(Repeat(t, length * 2.0f) - length);
}

// Shortest signed difference target - current in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// Lerp along the shorter way round the circle; t clamped.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// MoveTowards that wraps at 360 degrees; returns target itself once within maxDelta.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// Critically damped follow of target. velocity carries over between calls; smoothTime is roughly the
// time to reach the target (at least 1e-4); the speed never exceeds maxSpeed; the result never
// overshoots the target. A deltaTime that is not positive returns current and leaves velocity alone.
float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed = kInfinity, float deltaTime = 1.0f / 60.0f);

// Nearest integer as a float; halves go to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
inline float RoundHalfToEven(float v) {
  if (!std::isfinite(v)) return v;
  float lower = std::floor(v);
  float diff = v - lower;
  if (diff > 0.5f) return lower + 1.0f;
  if (diff < 0.5f) return lower;
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

namespace detail {
// Saturating float -> int: NaN gives 0, values beyond int range give the nearest limit.
inline int SaturateToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace detail

inline int RoundToInt(float v) { return detail::SaturateToInt(RoundHalfToEven(v)); }
inline int FloorToInt(float v) { return detail::SaturateToInt(std::floor(v)); }
inline int CeilToInt(float v) { return detail::SaturateToInt(std::ceil(v)); }

// True when a and b differ by less than a millionth of the larger magnitude (or by a few
// denormals for values at zero).
constexpr bool Approximately(float a, float b) {
  return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), kEpsilon * 8.0f);
}

}  // namespace mathf

// ---------------------------------------------------------------------------------------------
struct Vec2 {
  float x = 0.0f, y = 0.0f;

  static constexpr Vec2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vec2 one() { return {1.0f, 1.0f}; }
  static constexpr Vec2 up() { return {0.0f, 1.0f}; }
  static constexpr Vec2 down() { return {0.0f, -1.0f}; }
  static constexpr Vec2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vec2 right() { return {1.0f, 0.0f}; }

  constexpr float& operator[](int i) {
    switch (i) {
      case 0: return x;
      case 1: return y;
      default: detail::IndexOutOfRange("Vec2", i, 2);
    }
  }
  constexpr float operator[](int i) const { return const_cast<Vec2&>(*this)[i]; }

  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Zero for vectors too short to give a direction (squared length <= 1e-15).
  Vec2 Normalized() const {
    float sq = SqrMagnitude();
    if (sq <= 1e-15f) return zero();
    float inv = 1.0f / std::sqrt(sq);
    return {x * inv, y * inv};
  }
  void Normalize() { *this = Normalized(); }

  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
  friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
  constexpr Vec2& operator+=(Vec2 b) { return *this = *this + b; }
  constexpr Vec2& operator-=(Vec2 b) { return *this = *this - b; }
  constexpr Vec2& operator*=(float s) { return *this = *this * s; }
  constexpr Vec2& operator/=(float s) { return *this = *this / s; }
  // Equal when the squared distance is below 1e-10.
  friend constexpr bool operator==(Vec2 a, Vec2 b) { return (a - b).SqrMagnitude() < 1e-10f; }

  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, mathf::Clamp01(t)); }
  static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
  static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta);
  // Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
  static float Angle(Vec2 from, Vec2 to);
  // Signed angle in degrees, positive counter-clockwise (from right towards up).
  static float SignedAngle(Vec2 from, Vec2 to);
  // Mirror of dir about the line with the given unit normal.
  static constexpr Vec2 Reflect(Vec2 dir, Vec2 normal) { return dir - normal * (2.0f * Dot(dir, normal)); }
  static constexpr Vec2 Perpendicular(Vec2 v) { return {-v.y, v.x}; }
  static Vec2 Project(Vec2 v, Vec2 onNormal);
  static Vec2 ClampMagnitude(Vec2 v, float maxLength);
  static constexpr Vec2 Min(Vec2 a, Vec2 b) { return {mathf::Min(a.x, b.x), mathf::Min(a.y, b.y)}; }
  static constexpr Vec2 Max(Vec2 a, Vec2 b) { return {mathf::Max(a.x, b.x), mathf::Max(a.y, b.y)}; }
  // Vector form of mathf::SmoothDamp; maxSpeed limits the length of the velocity.
  static Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime,
                         float maxSpeed = mathf::kInfinity, float deltaTime = 1.0f / 60.0f);
};

// ---------------------------------------------------------------------------------------------
struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  static constexpr Vec3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vec3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vec3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vec3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vec3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vec3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vec3 back() { return {0.0f, 0.0f, -1.0f}; }

  constexpr float& operator[](int i) {
    switch (i) {
      case 0: return x;
      case 1: return y;
      case 2: return z;
      default: detail::IndexOutOfRange("Vec3", i, 3);
    }
  }
  constexpr float operator[](int i) const { return const_cast<Vec3&>(*this)[i]; }

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Zero for vectors too short to give a direction (squared length <= 1e-15).
  Vec3 Normalized() const {
    float sq = SqrMagnitude();
    if (sq <= 1e-15f) return zero();
    float inv = 1.0f / std::sqrt(sq);
    return {x * inv, y * inv, z * inv};
  }
  void Normalize() { *this = Normalized(); }

  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  constexpr Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  constexpr Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  constexpr Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr Vec3& operator/=(float s) { return *this = *this / s; }
  // Equal when the squared distance is below 1e-10.
  friend constexpr bool operator==(Vec3 a, Vec3 b) { return (a - b).SqrMagnitude() < 1e-10f; }

  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, mathf::Clamp01(t)); }
  static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
  // Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
  static float Angle(Vec3 from, Vec3 to);
  // Angle in degrees, positive when AngleAxis(angle, axis) turns from towards to (the sign of
  // Dot(axis, Cross(from, to))); parallel vectors count as positive.
  static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
  // Mirror of dir about the plane with the given unit normal.
  static constexpr Vec3 Reflect(Vec3 dir, Vec3 normal) { return dir - normal * (2.0f * Dot(dir, normal)); }
  // Component of v along onNormal (which need not be unit length); zero for a zero normal.
  static Vec3 Project(Vec3 v, Vec3 onNormal);
  static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }
  static Vec3 ClampMagnitude(Vec3 v, float maxLength);
  static constexpr Vec3 Min(Vec3 a, Vec3 b) {
    return {mathf::Min(a.x, b.x), mathf::Min(a.y, b.y), mathf::Min(a.z, b.z)};
  }
  static constexpr Vec3 Max(Vec3 a, Vec3 b) {
    return {mathf::Max(a.x, b.x), mathf::Max(a.y, b.y), mathf::Max(a.z, b.z)};
  }
  // Turns the direction of a towards b along the great circle and lerps the length; t clamped.
  static Vec3 Slerp(Vec3 a, Vec3 b, float t) { return SlerpUnclamped(a, b, mathf::Clamp01(t)); }
  static Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t);
  // Vector form of mathf::SmoothDamp; maxSpeed limits the length of the velocity.
  static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                         float maxSpeed = mathf::kInfinity, float deltaTime = 1.0f / 60.0f);
  // A unit vector perpendicular to v (v need not be unit length); zero for a zero v.
  static Vec3 AnyPerpendicular(Vec3 v);
};

// ---------------------------------------------------------------------------------------------
struct Vec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  static constexpr Vec4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vec4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  constexpr float& operator[](int i) {
    switch (i) {
      case 0: return x;
      case 1: return y;
      case 2: return z;
      case 3: return w;
      default: detail::IndexOutOfRange("Vec4", i, 4);
    }
  }
  constexpr float operator[](int i) const { return const_cast<Vec4&>(*this)[i]; }

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vec4 Normalized() const {
    float sq = SqrMagnitude();
    if (sq <= 1e-15f) return zero();
    float inv = 1.0f / std::sqrt(sq);
    return {x * inv, y * inv, z * inv, w * inv};
  }
  void Normalize() { *this = Normalized(); }

  friend constexpr Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend constexpr Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend constexpr Vec4 operator-(Vec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  friend constexpr Vec4 operator*(float s, Vec4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  friend constexpr Vec4 operator/(Vec4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
  constexpr Vec4& operator+=(Vec4 b) { return *this = *this + b; }
  constexpr Vec4& operator-=(Vec4 b) { return *this = *this - b; }
  constexpr Vec4& operator*=(float s) { return *this = *this * s; }
  constexpr Vec4& operator/=(float s) { return *this = *this / s; }
  friend constexpr bool operator==(Vec4 a, Vec4 b) { return (a - b).SqrMagnitude() < 1e-10f; }

  static constexpr float Dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static constexpr Vec4 Scale(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static float Distance(Vec4 a, Vec4 b) { return (a - b).Magnitude(); }
  static constexpr Vec4 Lerp(Vec4 a, Vec4 b, float t) { return LerpUnclamped(a, b, mathf::Clamp01(t)); }
  static constexpr Vec4 LerpUnclamped(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }
  static Vec4 MoveTowards(Vec4 current, Vec4 target, float maxDistanceDelta);
  static Vec4 Project(Vec4 v, Vec4 onNormal);
  static constexpr Vec4 Min(Vec4 a, Vec4 b) {
    return {mathf::Min(a.x, b.x), mathf::Min(a.y, b.y), mathf::Min(a.z, b.z), mathf::Min(a.w, b.w)};
  }
  static constexpr Vec4 Max(Vec4 a, Vec4 b) {
    return {mathf::Max(a.x, b.x), mathf::Max(a.y, b.y), mathf::Max(a.z, b.z), mathf::Max(a.w, b.w)};
  }
};

constexpr Vec3 ToVec3(Vec2 v) { return {v.x, v.y, 0.0f}; }
constexpr Vec2 ToVec2(Vec3 v) { return {v.x, v.y}; }
constexpr Vec4 ToVec4(Vec3 v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }
constexpr Vec3 ToVec3(Vec4 v) { return {v.x, v.y, v.z}; }

// ---------------------------------------------------------------------------------------------
// Unit quaternion rotation (x, y, z vector part, w scalar part). a * b applies b first, then a.
struct Quat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  static constexpr Quat identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  friend constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  constexpr Quat& operator*=(Quat b) { return *this = *this * b; }
  // Rotates v (q v q*, for a unit q).
  friend constexpr Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vec3::Cross(u, t);
  }
  // Same rotation: |Dot| > 1 - 1e-6 (q and -q are equal).
  friend constexpr bool operator==(Quat a, Quat b) { return mathf::Abs(Dot(a, b)) > 1.0f - 1e-6f; }

  static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // The reverse rotation (conjugate over squared length, so non-unit input is fine too).
  static constexpr Quat Inverse(Quat q) {
    float sq = Dot(q, q);
    if (sq <= 0.0f) return identity();
    float inv = 1.0f / sq;
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
  }
  constexpr Quat Inverse() const { return Inverse(*this); }
  // Unit length; the identity for a zero quaternion.
  Quat Normalized() const {
    float sq = Dot(*this, *this);
    if (sq <= 1e-30f) return identity();
    float inv = 1.0f / std::sqrt(sq);
    return {x * inv, y * inv, z * inv, w * inv};
  }
  void Normalize() { *this = Normalized(); }

  // Rotation by `degrees` about `axis` (normalised here; a zero axis gives the identity). Positive
  // degrees turn clockwise seen from the axis tip: AngleAxis(90, up) * forward == right.
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Rotation about z, then x, then y (q = qy * qx * qz), angles in degrees.
  static Quat Euler(float x, float y, float z);
  static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Angles for Euler(), each in [0, 360); Euler(q.EulerAngles()) == q. With x at 90 or 270
  // (looking straight down or up) only y - z or y + z is defined: z is reported as 0.
  Vec3 EulerAngles() const;
  // The angle in [0, 360] and unit axis such that AngleAxis(degrees, axis) gives back this
  // quaternion exactly (not just the same rotation). Identity gives 0 about right.
  void ToAngleAxis(float& degrees, Vec3& axis) const;
  // Takes z to forward and y as close to up as possible. A zero forward gives the identity; an up
  // parallel to forward gives the smallest turn of z onto forward.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::up());
  // Smallest rotation taking the direction of from onto that of to; identity if either is zero.
  static Quat FromToRotation(Vec3 from, Vec3 to);
  // Angle in degrees, [0, 180], between the two rotations.
  static float Angle(Quat a, Quat b);
  // Spherical interpolation along the shorter arc; t clamped.
  static Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, mathf::Clamp01(t)); }
  static Quat SlerpUnclamped(Quat a, Quat b, float t);
  // Normalised linear interpolation along the shorter arc; t clamped.
  static Quat Lerp(Quat a, Quat b, float t);
  // Turns from towards to by at most maxDegrees (negative turns away).
  static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
  // The rotation taking x, y, z to the given orthonormal axes (the columns of its matrix).
  static Quat FromBasis(Vec3 right, Vec3 up, Vec3 forward);
};

// ---------------------------------------------------------------------------------------------
// RGBA colour with float channels (values above 1 are allowed for HDR).
struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color gray() { return grey(); }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend constexpr Color operator*(float s, Color x) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
  constexpr Color& operator+=(Color y) { return *this = *this + y; }
  constexpr Color& operator-=(Color y) { return *this = *this - y; }
  constexpr Color& operator*=(Color y) { return *this = *this * y; }
  constexpr Color& operator*=(float s) { return *this = *this * s; }
  constexpr Color& operator/=(float s) { return *this = *this / s; }
  // Equal when the squared RGBA distance is below 1e-10.
  friend constexpr bool operator==(Color x, Color y) {
    Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
  }

  constexpr operator Vec4() const { return {r, g, b, a}; }
  constexpr Vec4 ToVec4() const { return {r, g, b, a}; }
  static constexpr Color FromVec4(Vec4 v) { return {v.x, v.y, v.z, v.w}; }

  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Perceived brightness (Rec. 601 weights).
  constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float MaxColorComponent() const { return mathf::Max(mathf::Max(r, g), b); }

  static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, mathf::Clamp01(t)); }
  static constexpr Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }

  // Hue in [0, 1), saturation and value; alpha is ignored. Value may exceed 1 for HDR colours.
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  // Opaque colour from hue (wrapped into [0, 1)), saturation and value. Without hdr the channels
  // are clamped to [0, 1].
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);
};

constexpr Vec4 ToVec4(Color c) { return {c.r, c.g, c.b, c.a}; }
constexpr Color FromVec4(Vec4 v) { return {v.x, v.y, v.z, v.w}; }

// ---------------------------------------------------------------------------------------------
// 4x4 matrix, column-major (m[col * 4 + row]), acting on column vectors: M * v.
//
// Clip space follows OpenGL (x, y, z in [-1, 1] after the divide), but the view space looks down
// +z like the world does, so no axis is mirrored anywhere: in view space x is right, y up, z
// forward; in normalised device space x is right, y up, z the depth (near -1, far +1).
struct Mat4 {
  float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  static constexpr Mat4 identity() { return {}; }
  static constexpr Mat4 zero() {
    Mat4 r;
    for (float& v : r.m) v = 0.0f;
    return r;
  }

  constexpr float& operator()(int row, int col) {
    if (row < 0 || row > 3) detail::IndexOutOfRange("Mat4 row", row, 4);
    if (col < 0 || col > 3) detail::IndexOutOfRange("Mat4 column", col, 4);
    return m[col * 4 + row];
  }
  constexpr float operator()(int row, int col) const { return const_cast<Mat4&>(*this)(row, col); }

  constexpr Vec4 GetColumn(int i) const {
    if (i < 0 || i > 3) detail::IndexOutOfRange("Mat4 column", i, 4);
    return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
  }
  constexpr void SetColumn(int i, Vec4 v) {
    if (i < 0 || i > 3) detail::IndexOutOfRange("Mat4 column", i, 4);
    m[i * 4] = v.x;
    m[i * 4 + 1] = v.y;
    m[i * 4 + 2] = v.z;
    m[i * 4 + 3] = v.w;
  }
  constexpr Vec4 GetRow(int i) const {
    if (i < 0 || i > 3) detail::IndexOutOfRange("Mat4 row", i, 4);
    return {m[i], m[4 + i], m[8 + i], m[12 + i]};
  }
  constexpr void SetRow(int i, Vec4 v) {
    if (i < 0 || i > 3) detail::IndexOutOfRange("Mat4 row", i, 4);
    m[i] = v.x;
    m[4 + i] = v.y;
    m[8 + i] = v.z;
    m[12 + i] = v.w;
  }
  constexpr Vec3 Translation() const { return {m[12], m[13], m[14]}; }

  friend constexpr Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
      for (int row = 0; row < 4; ++row) {
        r.m[c * 4 + row] = a.m[row] * b.m[c * 4] + a.m[4 + row] * b.m[c * 4 + 1] +
                           a.m[8 + row] * b.m[c * 4 + 2] + a.m[12 + row] * b.m[c * 4 + 3];
      }
    }
    return r;
  }
  friend constexpr Vec4 operator*(const Mat4& a, Vec4 v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
  }
  constexpr Mat4& operator*=(const Mat4& b) { return *this = *this * b; }

  // Full transform with the perspective divide. A w of zero (a point on the camera plane) is
  // not divided.
  constexpr Vec3 MultiplyPoint(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
  }
  // Affine transform: ignores the bottom row.
  constexpr Vec3 MultiplyPoint3x4(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Direction transform: the upper 3x3 only.
  constexpr Vec3 MultiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  constexpr Mat4 Transpose() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) r.m[row * 4 + c] = m[c * 4 + row];
    return r;
  }
  float Determinant() const;
  // The inverse; the zero matrix if this one is singular.
  Mat4 Inverse() const;
  // Rotation of the upper 3x3 with the column scale divided out.
  Quat Rotation() const;
  // Lengths of the first three columns (exact for TRS without shear; negative scale shows as positive).
  Vec3 LossyScale() const;

  static constexpr Mat4 Translate(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
  }
  static constexpr Mat4 Scale(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
  }
  static Mat4 Rotate(Quat q);
  // Translate(t) * Rotate(r) * Scale(s): scale first, then rotate, then move.
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  // Perspective projection of a view space looking down +z: a point at depth near lands on NDC
  // z = -1, one at far on +1, and clip w is the view depth. Degenerate arguments (fov outside
  // (0, 180), aspect 0, near == far) log an error and give the identity.
  static Mat4 Perspective(float fovYDegrees, float aspect, float near, float far);
  // Orthographic projection mapping the box to NDC [-1, 1]^3, near to -1 and far to +1 (+z
  // forward as above). An empty box logs an error and gives the identity.
  static Mat4 Orthographic(float left, float right, float bottom, float top, float near, float far);
  // World-to-view matrix of a camera at eye looking at target: the inverse of
  // TRS(eye, Quat::LookRotation(target - eye, up), one). target == eye looks down +z.
  static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::up());
};

// ---------------------------------------------------------------------------------------------
// Axis-aligned rectangle from a corner (x, y) and a size. A negative width or height describes
// the same area as the positive one: the min / max accessors always give the lower / upper edge.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  static constexpr Rect FromCenter(Vec2 center, Vec2 size) {
    return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
  }

  constexpr float xMin() const { return mathf::Min(x, x + width); }
  constexpr float xMax() const { return mathf::Max(x, x + width); }
  constexpr float yMin() const { return mathf::Min(y, y + height); }
  constexpr float yMax() const { return mathf::Max(y, y + height); }
  constexpr Vec2 position() const { return {x, y}; }
  constexpr Vec2 min() const { return {xMin(), yMin()}; }
  constexpr Vec2 max() const { return {xMax(), yMax()}; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 size() const { return {width, height}; }

  // Lower edges inclusive, upper edges exclusive, so rectangles that tile share no point.
  constexpr bool Contains(Vec2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  // True when the interiors intersect; touching edges do not overlap.
  constexpr bool Overlaps(Rect o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }

  // (0,0) is (xMin, yMin) and (1,1) is (xMax, yMax); the normalised coordinate is clamped to [0, 1].
  static constexpr Vec2 NormalizedToPoint(Rect r, Vec2 normalized) {
    return {mathf::Lerp(r.xMin(), r.xMax(), normalized.x), mathf::Lerp(r.yMin(), r.yMax(), normalized.y)};
  }
  static constexpr Vec2 PointToNormalized(Rect r, Vec2 point) {
    return {mathf::InverseLerp(r.xMin(), r.xMax(), point.x), mathf::InverseLerp(r.yMin(), r.yMax(), point.y)};
  }

  friend constexpr bool operator==(Rect a, Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

// ---------------------------------------------------------------------------------------------
// Half-line from origin along a unit direction (normalised on construction; a zero direction
// stays zero).
struct Ray {
  Vec3 origin;
  Vec3 direction = Vec3::forward();

  constexpr Ray() = default;
  Ray(Vec3 origin_, Vec3 direction_) : origin(origin_), direction(direction_.Normalized()) {}

  constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace korrin
