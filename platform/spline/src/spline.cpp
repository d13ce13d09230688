/*
 * Turns a list of control points into a world-space path and answers questions about it by percent
 * of arc length. Setters store converted points and raise `dirty_`; queries that measure or
 * evaluate the path first call `EnsureBuilt`, where `BuildNow` fills the mutable caches: world
 * points, Catmull-Rom tangents, sample positions and running distances. `Locate` then maps a
 * distance to a segment and curve parameter, the segment functions compute the curve there, and
 * `DistanceAt` maps back. The segment functions and `WP` read these caches, so they may run only
 * after the cache they need has been filled.
 */
#include "korrin/spline/spline.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "korrin/core/scene_object.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

namespace {

// Paths no longer than this count as having no length, so queries take a separate branch before
// they would divide by the total.
constexpr double kTiny = 1e-12;

Vec3 Lerp3(Vec3 a, Vec3 b, float t) {
  // This form gives a at t = 0 and b at t = 1 exactly: a linear path hits its points.
  const float u = 1.0f - t;
  return {a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t};
}

// Compares bits and not values: the smallest change counts as a move, and a matrix holding NaN
// still equals its own copy, so it does not force a rebuild at every query.
bool SameMatrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// NaN fails both range tests and then `v == v`, so it becomes 0; infinities go to the nearer end.
double Clamp01d(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : (v == v ? v : 0.0)); }

}  // namespace

const char* ToString(SplineMode mode) {
  switch (mode) {
    case SplineMode::Linear: return "Linear";
    case SplineMode::CatmullRom: return "CatmullRom";
    case SplineMode::Bezier: return "Bezier";
  }
  return "?";
}

Spline::Spline() : Component(Ticks::No) {}
// The build cache is left out on purpose: `dirty_` starts true in the copy, so its first query
// builds from its own transform. Trigger actions are copied together with whatever they captured.
Spline::Spline(const Spline& other)
    : Component(other),
      points_(other.points_),
      triggers_(other.triggers_),
      mode_(other.mode_),
      space_(other.space_),
      closed_(other.closed_),
      samplesPerSegment_(other.samplesPerSegment_) {}
Spline::~Spline() = default;

// --- points ---------------------------------------------------------------------------------

void Spline::CheckIndex(int index, int count, const char* what) const {
  // `count` is exclusive. `InsertPoint` passes one more than the point count, so that inserting at
  // the end is allowed.
  if (index >= 0 && index < count) return;
  throw std::out_of_range("Spline '" + std::string(sceneObject().name()) + "': " + what + " index " +
                          std::to_string(index) + " out of range (" + std::to_string(count) + ")");
}

namespace {
// Moves a point's position, tangents and normal between a transform's local space and the world.
SplinePoint ConvertPoint(const SplinePoint& p, const Transform& t, bool toWorld) {
  // Starting from a copy carries size and color over unchanged; only the spatial fields are
  // converted. Handles are offsets from the point, so they go through the vector conversion, which
  // must not add the object's position.
  SplinePoint r = p;
  if (toWorld) {
    r.position = t.TransformPoint(p.position);
    r.tangent = t.TransformVector(p.tangent);
    r.inTangent = t.TransformVector(p.inTangent);
    r.normal = t.TransformDirection(p.normal);
  } else {
    r.position = t.InverseTransformPoint(p.position);
    r.tangent = t.InverseTransformVector(p.tangent);
    r.inTangent = t.InverseTransformVector(p.inTangent);
    r.normal = t.InverseTransformDirection(p.normal);
  }
  return r;
}
}  // namespace

SplinePoint Spline::ToStorage(const SplinePoint& p, SplineSpace in) const {
  if (in == space_) return p;
  // The two spaces differ here, so storing in world space means the input was local and must go to
  // world; otherwise it goes the other way. `FromStorage` is the mirror image.
  return ConvertPoint(p, transform(), space_ == SplineSpace::World);
}

SplinePoint Spline::FromStorage(const SplinePoint& p, SplineSpace out) const {
  if (out == space_) return p;
  return ConvertPoint(p, transform(), space_ == SplineSpace::Local);
}

SplinePoint Spline::GetPoint(int index, SplineSpace in) const {
  CheckIndex(index, pointCount(), "point");
  return FromStorage(points_[index], in);
}

void Spline::SetPoints(std::span<const SplinePoint> points, SplineSpace in) {
  // resize + assign element-wise keeps the buffer: rewriting the same count never allocates.
  points_.resize(points.size());
  // World input for a local spline is converted with the transform as it is now; moving the object
  // later carries the points along.
  for (size_t i = 0; i < points.size(); ++i) points_[i] = ToStorage(points[i], in);
  dirty_ = true;
}

void Spline::SetPoint(int index, const SplinePoint& point, SplineSpace in) {
  CheckIndex(index, pointCount(), "point");
  points_[index] = ToStorage(point, in);
  dirty_ = true;
}

void Spline::SetPointPosition(int index, Vec3 position, SplineSpace in) {
  CheckIndex(index, pointCount(), "point");
  // The point is read in the caller's space, changed and stored again, so its handles, normal,
  // size and color keep their meaning while only the position is replaced.
  SplinePoint p = FromStorage(points_[index], in);
  p.position = position;
  points_[index] = ToStorage(p, in);
  dirty_ = true;
}

void Spline::AddPoint(const SplinePoint& point, SplineSpace in) {
  points_.push_back(ToStorage(point, in));
  dirty_ = true;
}

void Spline::InsertPoint(int index, const SplinePoint& point, SplineSpace in) {
  CheckIndex(index, pointCount() + 1, "insert");
  points_.insert(points_.begin() + index, ToStorage(point, in));
  dirty_ = true;
}

// Later points move down by one index. Triggers store percents and not point indices, so they keep
// their percent, and their place in the world may shift with the new path length.
void Spline::RemovePoint(int index) {
  CheckIndex(index, pointCount(), "point");
  points_.erase(points_.begin() + index);
  dirty_ = true;
}

void Spline::Clear() {
  points_.clear();
  dirty_ = true;
}

// --- settings -------------------------------------------------------------------------------

void Spline::SetMode(SplineMode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  dirty_ = true;
}

void Spline::SetSpace(SplineSpace space) {
  if (space_ == space) return;
  // Both converters read `space_`, so it is switched for the write and put back before the next
  // point is read. Going from World to Local, the read returns the point as it is and the write
  // converts it. Without the restore, the second point would be read as if it were already local.
  for (auto& p : points_) {
    SplinePoint world = FromStorage(p, SplineSpace::World);
    SplineSpace old = space_;
    space_ = space;
    p = ToStorage(world, SplineSpace::World);
    space_ = old;
  }
  space_ = space;
  dirty_ = true;
}

void Spline::SetClosed(bool closed) {
  if (closed_ == closed) return;
  closed_ = closed;
  dirty_ = true;
}

void Spline::SetSamplesPerSegment(int samples) {
  // Checked before anything is stored, so a rejected value leaves the spline as it was.
  if (samples < 1 || samples > 1024)
    throw std::invalid_argument("Spline '" + std::string(sceneObject().name()) +
                                "': samplesPerSegment must be in 1..1024, got " + std::to_string(samples));
  if (samplesPerSegment_ == samples) return;
  samplesPerSegment_ = samples;
  dirty_ = true;
}

// --- building -------------------------------------------------------------------------------

int Spline::segmentCount() const {
  // Four points give three segments when open and four when closed. Two closed points give two
  // segments, out and back; fewer than two points give none.
  const int n = pointCount();
  if (n < 2) return 0;
  return closed_ ? n : n - 1;
}

// A straight segment is measured exactly by its single chord, so one interval is enough.
int Spline::samplesFor() const { return mode_ == SplineMode::Linear ? 1 : samplesPerSegment_; }

void Spline::Rebuild(bool immediate) {
  dirty_ = true;
  if (immediate) BuildNow();
}

bool Spline::needsRebuild() const {
  if (dirty_) return true;
  // World-space points do not depend on the transform, so only local storage compares matrices.
  // `SetSpace` sets `dirty_`, so a matrix left from the other storage mode is never relied on.
  return space_ == SplineSpace::Local && !SameMatrix(builtMatrix_, transform().localToWorldMatrix());
}

void Spline::EnsureBuilt() const {
  if (needsRebuild()) BuildNow();
}

// The order matters: world points come first, because `ComputeCr` reads them, then the tangents,
// because `SegmentPosition` reads both while the samples are taken.
void Spline::BuildNow() const {
  const int n = pointCount();
  world_.resize(n);
  const bool local = space_ == SplineSpace::Local;
  // One matrix serves all points and is also the one remembered for `needsRebuild`, so the
  // comparison describes exactly what was built.
  const Mat4 m = local ? transform().localToWorldMatrix() : Mat4::identity();
  for (int i = 0; i < n; ++i) {
    const SplinePoint& p = points_[i];
    WorldPoint& w = world_[i];
    if (local) {
      w.position = m.MultiplyPoint3x4(p.position);
      w.outHandle = m.MultiplyVector(p.tangent);
      w.inHandle = m.MultiplyVector(p.inTangent);
      w.normal = m.MultiplyVector(p.normal).Normalized();
    } else {
      w.position = p.position;
      w.outHandle = p.tangent;
      w.inHandle = p.inTangent;
      w.normal = p.normal.Normalized();
    }
    w.size = p.size;
    w.color = p.color;
  }
  builtMatrix_ = m;

  const int segs = segmentCount();
  cr_.resize(mode_ == SplineMode::CatmullRom ? size_t(segs) : 0);
  for (size_t i = 0; i < cr_.size(); ++i) cr_[i] = ComputeCr(int(i));
  const int s = samplesFor();
  // Three open points at 24 samples give 2 * 24 + 1 = 49 entries. A single point gets one entry,
  // and an empty spline gets none, so callers must check before using `back()`.
  const size_t count = segs > 0 ? size_t(segs) * s + 1 : (n > 0 ? 1 : 0);
  samplePos_.resize(count);
  sampleDist_.resize(count);
  if (segs == 0) {
    if (n > 0) {
      samplePos_[0] = world_[0].position;
      sampleDist_[0] = 0.0;
    }
  } else {
    size_t k = 0;
    for (int seg = 0; seg < segs; ++seg)
      for (int j = 0; j < s; ++j) samplePos_[k++] = SegmentPosition(seg, double(j) / s);
    // The loop stops short of t = 1 in each segment, since the next segment's first sample is that
    // same point. Only the last segment needs its end added; on a closed spline that is the first
    // point again.
    samplePos_[k] = SegmentPosition(segs - 1, 1.0);
    sampleDist_[0] = 0.0;
    // Sums are kept in double so that long paths lose little precision. The distances never
    // decrease for finite points, which the binary search in `Locate` relies on.
    for (size_t i = 1; i < count; ++i)
      sampleDist_[i] = sampleDist_[i - 1] + double(Vec3::Distance(samplePos_[i - 1], samplePos_[i]));
  }
  dirty_ = false;
  ++buildVersion_;
}

// --- curve math -----------------------------------------------------------------------------

const Spline::WorldPoint& Spline::WP(int i) const {
  // Needs at least one point. On a closed spline of four points, index -1 wraps to 3 and 4 wraps
  // to 0; the second `+ n` is there because `%` keeps the sign of a negative index. Open splines
  // clamp to the end points.
  const int n = pointCount();
  if (closed_) i = ((i % n) + n) % n;
  return world_[std::clamp(i, 0, n - 1)];
}

namespace {

// Neighbour positions of a Catmull-Rom segment; open ends are mirrored.
struct CrPoints {
  Vec3 p0, p1, p2, p3;
};

// Tangents of a centripetal Catmull-Rom segment as a cubic Hermite over [0, 1].
void CrTangents(const CrPoints& c, Vec3& m1, Vec3& m2, bool& degenerate) {
  // Knot spacing is the square root of the distance, which makes the curve centripetal: points 9
  // units apart get a spacing of 3.
  double d0 = std::sqrt(double(Vec3::Distance(c.p0, c.p1)));
  double d1 = std::sqrt(double(Vec3::Distance(c.p1, c.p2)));
  double d2 = std::sqrt(double(Vec3::Distance(c.p2, c.p3)));
  degenerate = d1 < 1e-6;
  if (degenerate) {
    m1 = m2 = Vec3::zero();
    return;
  }
  // Repeated neighbours (a hit recorded twice) borrow the segment's own spacing.
  if (d0 < 1e-6) d0 = d1;
  // Without this the division by `d2` below would blow up. With p0 equal to p1, the same
  // substitution for `d0` makes `m1` half of p2 - p1.
  if (d2 < 1e-6) d2 = d1;
  auto scaled = [](Vec3 v, double k) { return v * float(k); };
  Vec3 t1 = scaled(c.p1 - c.p0, 1.0 / d0) - scaled(c.p2 - c.p0, 1.0 / (d0 + d1)) + scaled(c.p2 - c.p1, 1.0 / d1);
  Vec3 t2 = scaled(c.p2 - c.p1, 1.0 / d1) - scaled(c.p3 - c.p1, 1.0 / (d1 + d2)) + scaled(c.p3 - c.p2, 1.0 / d2);
  // `t1` and `t2` are rates per knot unit; multiplying by the segment's spacing turns them into
  // rates over t in [0, 1]. For points at 0, 4, 8 and 12 each spacing is 2, `t1` is 2 - 2 + 2 = 2
  // and `m1` is 4, the length of the segment.
  m1 = scaled(t1, d1);
  m2 = scaled(t2, d1);
}

}  // namespace

Spline::CrSegment Spline::ComputeCr(int seg) const {
  const int n = pointCount();
  CrPoints c;
  c.p1 = WP(seg).position;
  c.p2 = WP(seg + 1).position;
  // An open end has no neighbour, so the segment's other point is reflected through the end: with
  // p1 at 2 and p2 at 5, p0 becomes -1. An open spline of two points is therefore a straight line.
  c.p0 = (closed_ || seg > 0) ? WP(seg - 1).position : c.p1 * 2.0f - c.p2;
  c.p3 = (closed_ || seg + 2 < n) ? WP(seg + 2).position : c.p2 * 2.0f - c.p1;
  CrSegment out;
  CrTangents(c, out.m1, out.m2, out.degenerate);
  return out;
}

Vec3 Spline::SegmentPosition(int seg, double td) const {
  const float t = float(td);
  const WorldPoint& a = WP(seg);
  const WorldPoint& b = WP(seg + 1);
  switch (mode_) {
    case SplineMode::Linear: return Lerp3(a.position, b.position, t);
    case SplineMode::Bezier: {
      const Vec3 p0 = a.position, p1 = a.position + a.outHandle, p2 = b.position + b.inHandle, p3 = b.position;
      const float u = 1.0f - t;
      return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
    }
    case SplineMode::CatmullRom: {
      const CrSegment& c = cr_[seg];
      if (c.degenerate) return Lerp3(a.position, b.position, t);
      const float t2 = t * t, t3 = t2 * t;
      // The cubic Hermite weights are 1, 0, 0, 0 at t = 0 and 0, 0, 1, 0 at t = 1, so the curve
      // meets both points whatever the tangents are.
      return a.position * (2 * t3 - 3 * t2 + 1) + c.m1 * (t3 - 2 * t2 + t) + b.position * (-2 * t3 + 3 * t2) +
             c.m2 * (t3 - t2);
    }
  }
  return a.position;
}

// The result is the rate of change per unit of t, not of distance, and is not normalized;
// `EvaluateSegment` uses only its direction.
Vec3 Spline::SegmentDerivative(int seg, double td) const {
  const float t = float(td);
  const WorldPoint& a = WP(seg);
  const WorldPoint& b = WP(seg + 1);
  switch (mode_) {
    case SplineMode::Linear: return b.position - a.position;
    case SplineMode::Bezier: {
      const Vec3 p0 = a.position, p1 = a.position + a.outHandle, p2 = b.position + b.inHandle, p3 = b.position;
      const float u = 1.0f - t;
      // At t = 0 this is three times the outgoing handle, so a zero handle gives a zero vector
      // that the caller must replace.
      return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
    }
    case SplineMode::CatmullRom: {
      const CrSegment& c = cr_[seg];
      if (c.degenerate) return b.position - a.position;
      const float t2 = t * t;
      return a.position * (6 * t2 - 6 * t) + c.m1 * (3 * t2 - 4 * t + 1) + b.position * (-6 * t2 + 6 * t) +
             c.m2 * (3 * t2 - 2 * t);
    }
  }
  return Vec3::forward();
}

// Take three linear points at distances 0, 3 and 10. A distance of 3 selects the second interval,
// giving segment 1 and t = 0; a distance of 10 is pulled back to that last interval, giving
// segment 1 and t = 1.
void Spline::Locate(double distance, int& segment, double& t) const {
  const int s = samplesFor();
  const size_t last = sampleDist_.size() - 1;  // caller guarantees at least one segment
  const double d = std::clamp(distance, 0.0, sampleDist_[last]);
  // The last sample at or before d; at a point shared by two segments that is the later one.
  size_t k = size_t(std::upper_bound(sampleDist_.begin(), sampleDist_.end(), d) - sampleDist_.begin());
  k = k == 0 ? 0 : k - 1;
  if (k >= last) k = last - 1;
  // At the very end, step back over trailing intervals of no length.
  while (k > 0 && sampleDist_[k + 1] <= sampleDist_[k] && d >= sampleDist_[k + 1]) --k;
  // A percent computed from a point's own percent may miss it by a rounding step: snap to the
  // sample, so that a linear path gives back its points bit for bit.
  const double snap = 1e-12 * sampleDist_[last];
  // The bound keeps `k + 1` a valid sample after the step; the inner loop then passes over
  // intervals of no length, so a repeated point resolves to the later segment.
  if (k + 1 < last && sampleDist_[k + 1] - d <= snap) {
    ++k;
    while (k + 1 < last && sampleDist_[k + 1] <= sampleDist_[k]) ++k;
  }
  const double span = sampleDist_[k + 1] - sampleDist_[k];
  double frac = span > 0.0 ? (d - sampleDist_[k]) / span : 0.0;
  if (d - sampleDist_[k] <= snap) frac = 0.0;
  else if (sampleDist_[k + 1] - d <= snap) frac = 1.0;
  frac = std::clamp(frac, 0.0, 1.0);
  segment = int(k / size_t(s));
  // With 24 samples per segment, k = 30 and a fraction of 0.5 give segment 1 and t = 6.5 / 24,
  // about 0.271.
  t = (double(k % size_t(s)) + frac) / s;
}

double Spline::DistanceAt(int segment, double t) const {
  const int s = samplesFor();
  double scaled = std::clamp(t, 0.0, 1.0) * s;
  // At t = 1 the floor would name the next segment's first interval, so it is held to this
  // segment's last one, with a fraction of 1. The result is then exactly the distance at the
  // segment's end.
  int j = std::min(int(std::floor(scaled)), s - 1);
  const size_t k = size_t(segment) * s + j;
  const double frac = scaled - j;
  return sampleDist_[k] + frac * (sampleDist_[k + 1] - sampleDist_[k]);
}

void Spline::EvaluateSegment(int seg, double t, double percent, SplineSample& out) const {
  const WorldPoint& a = WP(seg);
  const WorldPoint& b = WP(seg + 1);
  const float tf = float(t);
  out.position = SegmentPosition(seg, t);
  out.percent = percent;
  // Finding a direction is a chain of fallbacks: the derivative, a short chord, the nearest
  // segment with length, the outgoing handle, and finally the fixed forward axis. `forward` must
  // be a usable unit vector, because the up direction and rotation below are built on it.
  Vec3 d = SegmentDerivative(seg, t);
  if (d.SqrMagnitude() < 1e-12f) {
    // A handle of zero length stalls the curve at a point: take the chord around it.
    const double h = 1e-3;
    d = SegmentPosition(seg, std::min(1.0, t + h)) - SegmentPosition(seg, std::max(0.0, t - h));
  }
  if (d.SqrMagnitude() < 1e-12f) {
    // A segment of no length: look along the nearest segment that has one.
    const int segs = segmentCount();
    // Searches outward one segment at a time, trying the later neighbour before the earlier one at
    // equal distance.
    for (int off = 1; off < segs && d.SqrMagnitude() < 1e-12f; ++off) {
      if (seg + off < segs) d = WP(seg + off + 1).position - WP(seg + off).position;
      if (d.SqrMagnitude() < 1e-12f && seg - off >= 0) d = WP(seg - off + 1).position - WP(seg - off).position;
    }
  }
  if (d.SqrMagnitude() < 1e-12f) d = a.outHandle;
  out.forward = d.SqrMagnitude() < 1e-12f ? Vec3::forward() : d.Normalized();

  Vec3 n = Lerp3(a.normal, b.normal, tf);
  // Removes the part of the normal that lies along the path: forward (0, 0, 1) and normal (0, 1,
  // 1) leave (0, 1, 0). A normal parallel to the path leaves almost nothing, so world up is tried
  // next, and for a vertical path any perpendicular.
  Vec3 up = n - out.forward * Vec3::Dot(n, out.forward);
  if (up.SqrMagnitude() < 1e-10f) up = Vec3::up() - out.forward * Vec3::Dot(Vec3::up(), out.forward);
  if (up.SqrMagnitude() < 1e-10f) up = Vec3::AnyPerpendicular(out.forward);
  out.up = up.Normalized();
  out.rotation = Quat::LookRotation(out.forward, out.up);
  // Size and color blend by the curve parameter, so on curves they need not change evenly with
  // distance.
  out.size = a.size + (b.size - a.size) * tf;
  out.color = Color::LerpUnclamped(a.color, b.color, tf);
}

// --- queries --------------------------------------------------------------------------------

void Spline::Evaluate(double percent, SplineSample& out) const {
  EnsureBuilt();
  percent = Clamp01d(percent);
  const int n = pointCount();
  if (n == 0) {
    // The caller's sample may hold values from an earlier call; resetting it gives size and color
    // their defaults.
    out = SplineSample{};
    out.position = transform().position();
    out.rotation = transform().rotation();
    out.forward = transform().forward();
    out.up = transform().up();
    out.percent = percent;
    return;
  }
  // The segment test comes first. A single point or a path with all its points in one place has no
  // direction of its own, so the first point's handle supplies it.
  if (segmentCount() == 0 || sampleDist_.back() <= kTiny) {
    const WorldPoint& p = world_[0];
    out.position = p.position;
    out.percent = percent;
    out.forward = p.outHandle.SqrMagnitude() > 1e-12f ? p.outHandle.Normalized() : Vec3::forward();
    Vec3 up = p.normal - out.forward * Vec3::Dot(p.normal, out.forward);
    out.up = up.SqrMagnitude() > 1e-10f ? up.Normalized() : Vec3::AnyPerpendicular(out.forward);
    out.rotation = Quat::LookRotation(out.forward, out.up);
    out.size = p.size;
    out.color = p.color;
    return;
  }
  int seg;
  double t;
  Locate(percent * sampleDist_.back(), seg, t);
  EvaluateSegment(seg, t, percent, out);
}

SplineSample Spline::Evaluate(double percent) const {
  SplineSample s;
  Evaluate(percent, s);
  return s;
}

Vec3 Spline::EvaluatePosition(double percent) const {
  EnsureBuilt();
  // The count tests must precede `back()`, which is invalid on an empty table. The rare cases go
  // through the full evaluation so that both functions agree on them; otherwise only the position
  // is computed.
  if (pointCount() == 0 || segmentCount() == 0 || sampleDist_.back() <= kTiny) {
    SplineSample s;
    Evaluate(percent, s);
    return s.position;
  }
  int seg;
  double t;
  Locate(Clamp01d(percent) * sampleDist_.back(), seg, t);
  return SegmentPosition(seg, t);
}

double Spline::Project(Vec3 point, double from, double to) const {
  EnsureBuilt();
  from = Clamp01d(from);
  to = Clamp01d(to);
  if (from > to) std::swap(from, to);
  if (segmentCount() == 0 || sampleDist_.back() <= kTiny) return from;
  const size_t count = samplePos_.size();
  const double total = sampleDist_.back();
  const double dLo = from * total, dHi = to * total;
  float best = mathf::kInfinity;
  size_t bestK = 0;
  float bestU = 0.0f;
  for (size_t k = 0; k + 1 < count; ++k) {
    const double c0 = sampleDist_[k], c1 = sampleDist_[k + 1];
    if (c1 < dLo || c0 > dHi) continue;
    float uLo = 0.0f, uHi = 1.0f;
    // Limits the chord to the requested range: for a chord from distance 4 to 8 and a lower limit
    // of 5, `uLo` is 0.25. A chord of no length keeps 0 to 1, which avoids dividing by zero.
    if (c1 > c0) {
      uLo = float(std::max(0.0, (dLo - c0) / (c1 - c0)));
      uHi = float(std::min(1.0, (dHi - c0) / (c1 - c0)));
    }
    const Vec3 a = samplePos_[k], ab = samplePos_[k + 1] - a;
    const float len2 = ab.SqrMagnitude();
    const float u = len2 > 0.0f ? mathf::Clamp(Vec3::Dot(point - a, ab) / len2, uLo, uHi) : uLo;
    const float d2 = (a + ab * u - point).SqrMagnitude();
    // The strict comparison keeps the earliest chord when several are equally near.
    if (d2 < best) {
      best = d2;
      bestK = k;
      bestU = u;
    }
  }
  if (mode_ == SplineMode::Linear) {
    const double d = sampleDist_[bestK] + bestU * (sampleDist_[bestK + 1] - sampleDist_[bestK]);
    return std::clamp(d, dLo, dHi) / total;
  }
  // Curves: refine on the true curve around the best chord (golden-section search).
  const int s = samplesFor();
  const int seg = int(bestK / size_t(s));
  const int j = int(bestK % size_t(s));
  // The true nearest point may lie just outside the best chord, so the search spans one more
  // interval on each side without leaving the segment: j = 5 of 24 searches from 4/24 to 7/24.
  double lo = std::max(0.0, double(j - 1) / s), hi = std::min(1.0, double(j + 2) / s);
  auto dist2 = [&](double t) { return double((SegmentPosition(seg, t) - point).SqrMagnitude()); };
  const double g = 0.6180339887498949;
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  double f1 = dist2(x1), f2 = dist2(x2);
  // Each step keeps about 0.618 of the bracket and reuses one of the two measured points, so it
  // costs one new evaluation. Forty steps shrink the bracket to under a hundred-millionth of its
  // width.
  for (int it = 0; it < 40; ++it) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = dist2(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = dist2(x2);
    }
  }
  double t = 0.5 * (lo + hi);
  // The search keeps to the interior; the ends of the range may be nearer still.
  const double tLo = std::max(0.0, double(j - 1) / s), tHi = std::min(1.0, double(j + 2) / s);
  if (dist2(tLo) < dist2(t)) t = tLo;
  if (dist2(tHi) < dist2(t)) t = tHi;
  // The widened bracket can reach past the requested percents, so the distance is clamped back
  // into them before it becomes a percent.
  return std::clamp(DistanceAt(seg, t), dLo, dHi) / total;
}

double Spline::Travel(double from, double distance, TravelDirection direction) const {
  EnsureBuilt();
  from = Clamp01d(from);
  const double total = sampleDist_.empty() ? 0.0 : sampleDist_.back();
  const double signedDist = direction == TravelDirection::Forward ? distance : -distance;
  // There is no distance to divide by here, so only the sign counts: any positive step reaches the
  // end and any negative one the beginning, which lets a caller still see an arrival.
  if (total <= kTiny) {
    if (signedDist > 0.0) return 1.0;
    if (signedDist < 0.0) return 0.0;
    return from;
  }
  // On a path of length 20, going 10 forward from 0.25 reaches distance 15, which is 0.75; going
  // 10 backward would reach -5 and stops at 0. A negative distance travels against `direction`.
  const double d = std::clamp(from * total + signedDist, 0.0, total);
  return d / total;
}

double Spline::CalculateLength(double from, double to) const {
  EnsureBuilt();
  if (sampleDist_.empty()) return 0.0;
  // Percent is proportional to arc length, so no table lookup is needed: 0.25 to 0.75 of a path of
  // length 20 is 10.
  return std::fabs(Clamp01d(to) - Clamp01d(from)) * sampleDist_.back();
}

double Spline::GetPointPercent(int index) const {
  CheckIndex(index, pointCount(), "point");
  EnsureBuilt();
  const double total = sampleDist_.empty() ? 0.0 : sampleDist_.back();
  if (total <= kTiny) return 0.0;
  if (!closed_ && index == pointCount() - 1) return 1.0;
  // Each segment starts at a multiple of the sample count, so with 24 samples point 1 is sample
  // 24. On a closed spline the last point starts the closing segment, and percent 1 belongs to the
  // return to the first point.
  return sampleDist_[size_t(index) * samplesFor()] / total;
}

// --- triggers -------------------------------------------------------------------------------

int Spline::AddTrigger(double percent, std::function<void(SplineFollower&)> action, TriggerDirection direction,
                       std::string name) {
  // Triggers stay in the order they were added and are not sorted by percent.
  triggers_.push_back(SplineTrigger{std::move(name), Clamp01d(percent), direction, std::move(action)});
  return static_cast<int>(triggers_.size()) - 1;
}

void Spline::RemoveTrigger(int index) {
  CheckIndex(index, static_cast<int>(triggers_.size()), "trigger");
  // Later triggers move down by one, so indices returned earlier by `AddTrigger` for those
  // triggers no longer match.
  triggers_.erase(triggers_.begin() + index);
}

}  // namespace korrin
