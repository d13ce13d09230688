#pragma once
// Splines: a path through control points, as a component on a scene object.
//
// Interpolation modes:
//   Linear      straight segments; the path passes exactly through every point, in order.
//   CatmullRom  a smooth curve through every point (centripetal form: no cusps or loops, and
//               repeated points are allowed; a segment between two equal points stays on it).
//   Bezier      cubic segments shaped by each point's handles: the segment from point i to i+1
//               has the control points p[i].position + p[i].tangent and
//               p[i+1].position + p[i+1].inTangent.
//
// Percent. Every query speaks of a percent in [0, 1] along the path's arc length: 0.5 is half
// way along, whatever the spacing of the points. Linear splines are measured exactly; curves
// through a table of `samplesPerSegment` samples per segment, and positions are always exact
// points on the curve. `Travel` and `CalculateLength` therefore agree with `Evaluate`.
//
// Space. Points are stored in world space or in the local space of the spline's transform
// (`SplineSpace::Local`: the path moves, turns and scales with its object). Whatever the storage,
// every query takes and returns world-space values; setters say in which space their input is.
//
// Rebuilding. Changing points or settings marks the spline for a rebuild, which happens at the
// latest at the next query (`Rebuild(true)` does it at once). A local-space spline also rebuilds
// when its transform has moved since the last build. Rebuilding reuses its buffers, so a spline
// whose point count stays the same allocates nothing, even when rewritten every frame.
//
// Copies (Instantiate) carry the points, the settings and the triggers.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

class SplineFollower;

enum class SplineMode : uint8_t { Linear, CatmullRom, Bezier };
enum class SplineSpace : uint8_t { World, Local };
enum class TravelDirection : uint8_t { Forward, Backward };

const char* ToString(SplineMode mode);

struct SplinePoint {
  Vec3 position;
  // Outgoing handle, relative to `position`. Bezier splines shape their segments with it; the
  // other modes keep it as data (a path recorder may store a direction here).
  Vec3 tangent;
  // Incoming handle, relative to `position` (Bezier only).
  Vec3 inTangent;
  // Up direction of the path at this point; evaluated ups are made perpendicular to the path.
  Vec3 normal = Vec3::up();
  float size = 1.0f;
  Color color = Color::white();

  SplinePoint() = default;
  explicit SplinePoint(Vec3 p) : position(p) {}
  SplinePoint(Vec3 p, Vec3 tangent_) : position(p), tangent(tangent_) {}
  // A smooth Bezier point: the incoming handle mirrors the outgoing one.
  static SplinePoint Smooth(Vec3 p, Vec3 handle) {
    SplinePoint s(p, handle);
    s.inTangent = -handle;
    return s;
  }
};

// The state of the path at one percent, in world space.
struct SplineSample {
  Vec3 position;
  Vec3 forward = Vec3::forward();  // unit direction of travel
  Vec3 up = Vec3::up();            // unit, perpendicular to forward
  Quat rotation;                   // looks along forward with up as up
  float size = 1.0f;
  Color color = Color::white();
  double percent = 0.0;

  Vec3 right() const { return Vec3::Cross(up, forward); }
};

enum class TriggerDirection : uint8_t { Forward, Backward, Both };

// A point of the path that fires its action when a follower passes it.
struct SplineTrigger {
  std::string name;
  double percent = 0.0;
  TriggerDirection direction = TriggerDirection::Both;
  std::function<void(SplineFollower&)> action;
};

class Spline : public Component {
 public:
  Spline();
  Spline(const Spline& other);
  ~Spline() override;

  // --- points ---
  int pointCount() const { return static_cast<int>(points_.size()); }
  // As stored (in `space()`).
  std::span<const SplinePoint> points() const { return points_; }
  // One point expressed in `in`; throws std::out_of_range naming the spline and the index.
  SplinePoint GetPoint(int index, SplineSpace in = SplineSpace::World) const;
  // Replaces every point. `in` is the space the given points are expressed in.
  void SetPoints(std::span<const SplinePoint> points, SplineSpace in = SplineSpace::World);
  void SetPoints(std::initializer_list<SplinePoint> points, SplineSpace in = SplineSpace::World) {
    SetPoints(std::span<const SplinePoint>(points.begin(), points.size()), in);
  }
  void SetPoint(int index, const SplinePoint& point, SplineSpace in = SplineSpace::World);
  void SetPointPosition(int index, Vec3 position, SplineSpace in = SplineSpace::World);
  void AddPoint(const SplinePoint& point, SplineSpace in = SplineSpace::World);
  void InsertPoint(int index, const SplinePoint& point, SplineSpace in = SplineSpace::World);  // 0..count
  void RemovePoint(int index);
  void Clear();

  // --- settings ---
  SplineMode mode() const { return mode_; }
  void SetMode(SplineMode mode);
  SplineSpace space() const { return space_; }
  // Changes how points are stored; every point keeps its world placement.
  void SetSpace(SplineSpace space);
  // A closed spline runs on from the last point back to the first.
  bool closed() const { return closed_; }
  void SetClosed(bool closed);
  // Samples per curved segment for measuring (1..1024; default 24). Linear splines need none.
  int samplesPerSegment() const { return samplesPerSegment_; }
  void SetSamplesPerSegment(int samples);  // std::invalid_argument outside 1..1024

  // --- building ---
  // Immediate: rebuild now. Otherwise the rebuild waits for the next query.
  void Rebuild(bool immediate = false);
  bool needsRebuild() const;
  // Incremented by every rebuild; tracers use it to notice a changed path.
  uint32_t buildVersion() const { return buildVersion_; }

  // --- queries (world space) ---
  // An empty spline evaluates to its object's position.
  SplineSample Evaluate(double percent) const;
  void Evaluate(double percent, SplineSample& out) const;
  Vec3 EvaluatePosition(double percent) const;
  // Percent of the point of the path nearest to `worldPoint` (the first, on ties), searched
  // between the percents `from` and `to` (default: the whole path).
  double Project(Vec3 worldPoint, double from = 0.0, double to = 1.0) const;
  // Percent reached by travelling `distance` world units along the path from `from`, clamped
  // to the path's ends. A path of no length is at its end after any positive distance.
  double Travel(double from, double distance, TravelDirection direction = TravelDirection::Forward) const;
  // Path length between two percents (the order does not matter).
  double CalculateLength(double from = 0.0, double to = 1.0) const;
  double length() const { return CalculateLength(0.0, 1.0); }
  // Percent at which the path passes point `index`.
  double GetPointPercent(int index) const;

  // --- triggers ---
  // Returns the trigger's index.
  int AddTrigger(double percent, std::function<void(SplineFollower&)> action,
                 TriggerDirection direction = TriggerDirection::Both, std::string name = {});
  void RemoveTrigger(int index);
  void ClearTriggers() { triggers_.clear(); }
  std::span<const SplineTrigger> triggers() const { return triggers_; }

 private:
  struct WorldPoint {
    Vec3 position, outHandle, inHandle, normal;
    float size;
    Color color;
  };
  // Catmull-Rom: each segment's Hermite tangents at its two ends; zero tangents and the flag
  // `degenerate` for a segment between two equal points.
  struct CrSegment {
    Vec3 m1, m2;
    bool degenerate;
  };
  void EnsureBuilt() const;
  void BuildNow() const;
  SplinePoint ToStorage(const SplinePoint& p, SplineSpace in) const;
  SplinePoint FromStorage(const SplinePoint& p, SplineSpace out) const;
  void CheckIndex(int index, int count, const char* what) const;
  int segmentCount() const;
  int samplesFor() const;
  const WorldPoint& WP(int i) const;
  CrSegment ComputeCr(int segment) const;
  Vec3 SegmentPosition(int segment, double t) const;
  Vec3 SegmentDerivative(int segment, double t) const;
  void EvaluateSegment(int segment, double t, double percent, SplineSample& out) const;
  // Distance along the path -> segment and its curve parameter.
  void Locate(double distance, int& segment, double& t) const;
  double DistanceAt(int segment, double t) const;

  std::vector<SplinePoint> points_;
  std::vector<SplineTrigger> triggers_;
  SplineMode mode_ = SplineMode::Linear;
  SplineSpace space_ = SplineSpace::World;
  bool closed_ = false;
  int samplesPerSegment_ = 24;

  // Build cache (world space).
  mutable std::vector<WorldPoint> world_;
  mutable std::vector<CrSegment> cr_;
  mutable std::vector<Vec3> samplePos_;     // per sample, S per segment plus the final one
  mutable std::vector<double> sampleDist_;  // arc length at each sample
  mutable Mat4 builtMatrix_;
  mutable bool dirty_ = true;
  mutable uint32_t buildVersion_ = 0;
};

}  // namespace korrin
