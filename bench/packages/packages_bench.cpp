// Package costs side by side with a peer doing the same work directly, in the same run; the
// counters report the ratios (package time / peer time), for projection the error, and the heap
// allocations per iteration of both sides together (the peers allocate nothing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/time.hpp"
#include "korrin/deformers/deformable.hpp"
#include "korrin/deformers/kinds.hpp"
#include "korrin/shapes/shapes.hpp"
#include "korrin/spline/spline_follower.hpp"
#include "korrin_test/alloc_counter.hpp"

using namespace korrin;

namespace {

using Clock = std::chrono::steady_clock;
// Reads the clock at the moment of the call, so it has to come right after the work being
// measured, before any bookkeeping.
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }
// `since` is the allocation count taken just before the timed loop, and the call belongs right
// after that loop: anything allocated in between is charged to the iterations, also what happens
// outside the timers. With zero iterations it divides by 1.
void ReportAllocations(benchmark::State& state, long since) {
  state.counters["allocs_per_iter"] =
      double(korrin_test::AllocationCount() - since) / double(state.iterations() ? state.iterations() : 1);
}

// Points one unit apart in x, so 20 of them span x from 0 to 19, with y within 3 and z within 2 of
// zero.
std::vector<SplinePoint> Wiggle(int n) {
  std::vector<SplinePoint> pts;
  for (int i = 0; i < n; ++i) pts.emplace_back(Vec3{float(i), std::sin(i * 0.7f) * 3, std::cos(i * 0.3f) * 2});
  return pts;
}

// Catmull-Rom through the same points at a raw parameter: what a spline without arc-length
// measuring would do (uniform form, no table).
Vec3 RawCatmullRom(const std::vector<SplinePoint>& pts, float u) {
  const int segs = int(pts.size()) - 1;
  float f = u * segs;
  // With 20 points there are 19 segments: u = 0.5 gives f = 9.5, so segment 9 at t = 0.5. The cap
  // puts u = 1 at the end of segment 18, with t = 1, instead of opening a segment 19.
  int i = std::min(int(f), segs - 1);
  float t = f - i;
  // Clamping the index repeats the end points, which gives the first and last segments the outer
  // neighbour they lack: in segment 0, p0 equals p1.
  auto P = [&](int k) { return pts[std::clamp(k, 0, segs)].position; };
  const Vec3 p0 = P(i - 1), p1 = P(i), p2 = P(i + 1), p3 = P(i + 2);
  const float t2 = t * t, t3 = t2 * t;
  // At t = 0 this reduces to p1 and at t = 1 to p2, so the curve passes through its points and
  // neighbouring segments meet.
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

// Evaluate by arc length against the raw parameter evaluation of the same curve.
void BM_SplineEvaluate(benchmark::State& state) {
  Engine engine;
  const auto pts = Wiggle(20);
  Spline* s = SceneObject::Create("s")->AddComponent<Spline>();
  s->SetMode(SplineMode::CatmullRom);
  s->SetPoints(pts);
  // Done ahead of the allocation count and the timers, so this call's cost is in neither figure.
  s->Rebuild(true);
  const int kPer = 1000;
  SplineSample out;
  double ours = 0, peer = 0;
  // Both loops add their positions to this one sum, which is handed to DoNotOptimize at the end.
  // Without that use the compiler could drop the peer's arithmetic as dead code.
  Vec3 sink;
  const long allocsBefore = korrin_test::AllocationCount();
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kPer; ++i) {
      s->Evaluate(i / double(kPer), out);
      sink += out.position;
    }
    ours += Seconds(t0);
    t0 = Clock::now();
    for (int i = 0; i < kPer; ++i) sink += RawCatmullRom(pts, i / float(kPer));
    peer += Seconds(t0);
  }
  ReportAllocations(state, allocsBefore);
  benchmark::DoNotOptimize(sink);
  state.counters["ratio_vs_raw_parameter"] = ours / peer;
  // Total seconds over total calls, in nanoseconds: 0.002 s over 10 iterations of 1000 calls is
  // 200 ns.
  state.counters["ns_per_evaluate"] = ours / double(state.iterations() * kPer) * 1e9;
}

// Positions only, against the same peer: the cost of measuring by arc length alone.
void BM_SplineEvaluatePosition(benchmark::State& state) {
  Engine engine;
  const auto pts = Wiggle(20);
  Spline* s = SceneObject::Create("s")->AddComponent<Spline>();
  s->SetMode(SplineMode::CatmullRom);
  s->SetPoints(pts);
  s->Rebuild(true);
  const int kPer = 1000;
  double ours = 0, peer = 0;
  Vec3 sink;
  const long allocsBefore = korrin_test::AllocationCount();
  for (auto _ : state) {
    auto t0 = Clock::now();
    // The parameter runs from 0 to 0.999, the same values as the peer's, so both sides cover the
    // same stretch of the curve.
    for (int i = 0; i < kPer; ++i) sink += s->EvaluatePosition(i / double(kPer));
    ours += Seconds(t0);
    t0 = Clock::now();
    for (int i = 0; i < kPer; ++i) sink += RawCatmullRom(pts, i / float(kPer));
    peer += Seconds(t0);
  }
  ReportAllocations(state, allocsBefore);
  benchmark::DoNotOptimize(sink);
  state.counters["ratio_vs_raw_parameter"] = ours / peer;
  state.counters["ns_per_evaluate"] = ours / double(state.iterations() * kPer) * 1e9;
}

// Projection against a brute force: the nearest of 4000 evaluations along the whole path.
void BM_SplineProject(benchmark::State& state) {
  Engine engine;
  Spline* s = SceneObject::Create("s")->AddComponent<Spline>();
  s->SetMode(SplineMode::CatmullRom);
  s->SetPoints(Wiggle(20));
  s->Rebuild(true);
  std::vector<Vec3> dense(4001);
  // Filled before timing, so the peer pays only for its distance search and not for evaluating the
  // path. Both ends are included, hence 4001 entries.
  for (int i = 0; i <= 4000; ++i) dense[i] = s->EvaluatePosition(i / 4000.0);
  Rng rng(7);
  double ours = 0, peer = 0, worst = 0;
  const long allocsBefore = korrin_test::AllocationCount();
  for (auto _ : state) {
    // The box reaches one unit beyond the points in y and z, so queries fall off the curve as well
    // as near it.
    const Vec3 p{rng.Range(0.0f, 19.0f), rng.Range(-4.0f, 4.0f), rng.Range(-3.0f, 3.0f)};
    auto t0 = Clock::now();
    const double pct = s->Project(p);
    ours += Seconds(t0);
    t0 = Clock::now();
    int best = 0;
    float bestD = mathf::kInfinity;
    for (int i = 0; i <= 4000; ++i) {
      const float d = (dense[i] - p).SqrMagnitude();
      // Squared distances order the samples just as distances do, which saves a root per sample;
      // the root is taken once, outside both timers.
      if (d < bestD) bestD = d, best = i;
    }
    peer += Seconds(t0);
    // How much farther our point is than the brute force's (never much nearer: it samples).
    const double diff = Vec3::Distance(s->EvaluatePosition(pct), p) - std::sqrt(bestD);
    // Starts at 0, so a projection nearer than the best sample leaves it unchanged.
    worst = std::max(worst, diff);
    benchmark::DoNotOptimize(best);
  }
  ReportAllocations(state, allocsBefore);
  state.counters["ratio_vs_brute_force"] = ours / peer;
  state.counters["worst_extra_distance"] = worst;
}

// Engine frames of N followers against a plain loop doing Travel + Evaluate + SetPosition.
void BM_FollowerFrame(benchmark::State& state) {
  Engine engine;
  Spline* s = SceneObject::Create("s")->AddComponent<Spline>();
  s->SetMode(SplineMode::CatmullRom);
  s->SetPoints(Wiggle(20));
  std::vector<SplineFollower*> fs;
  std::vector<Transform*> plain;
  for (int i = 0; i < state.range(0); ++i) {
    SplineFollower* f = SceneObject::Create("f")->AddComponent<SplineFollower>();
    f->SetSpline(s);
    // Speeds cycle through 1 to 5 units a second; the plain loop must use the same formula for the
    // comparison to hold.
    f->followSpeed = 1.0f + i % 5;
    f->wrap = FollowWrap::Loop;
    fs.push_back(f);
    plain.push_back(&SceneObject::Create("p")->transform());
  }
  // Warm-up frames, run before the allocation count is taken so that first-frame work stays out of
  // it.
  engine.RunFrames(5, 1.0 / 60);
  std::vector<double> pct(plain.size(), 0.0);
  SplineSample smp;
  double ours = 0, peer = 0;
  const long allocsBefore = korrin_test::AllocationCount();
  for (auto _ : state) {
    auto t0 = Clock::now();
    // Times the whole engine frame, its fixed overhead included, which weighs more with few
    // followers.
    engine.Step(1.0 / 60);
    ours += Seconds(t0);
    t0 = Clock::now();
    for (size_t i = 0; i < plain.size(); ++i) {
      // Distance for one frame at 1/60 s: for i = 7 the speed is 3, so 0.05 units.
      pct[i] = s->Travel(pct[i], (1.0 + i % 5) / 60.0);
      // Stands in for the followers' loop mode by restarting at 0.
      if (pct[i] >= 1.0) pct[i] = 0.0;
      s->Evaluate(pct[i], smp);
      plain[i]->SetPositionAndRotation(smp.position, smp.rotation);
    }
    peer += Seconds(t0);
  }
  ReportAllocations(state, allocsBefore);
  state.counters["ratio_vs_plain_loop"] = ours / peer;
  state.counters["us_per_frame"] = ours / double(state.iterations()) * 1e6;
}

// A deformable of N vertices with twist and sine against the same formulas in one loop.
void BM_DeformerUpdate(benchmark::State& state) {
  Engine engine;
  const int n = int(state.range(0));
  std::vector<Vec3> src(n);
  // A helix of radius 1 whose height stays in [0, 1), so the clamp in the peer's twist leaves it
  // unchanged.
  for (int i = 0; i < n; ++i) src[i] = {std::cos(i * 0.1f), float(i) / n, std::sin(i * 0.1f)};
  SceneObject* o = SceneObject::Create("mesh");
  Deformable* d = o->AddComponent<Deformable>();
  d->SetSource(src);
  auto* twist = o->AddComponent<TwistDeformer>();
  twist->SetEndAngle(90);
  auto* sine = o->AddComponent<SineDeformer>();
  sine->SetAmplitude(0.2f);
  // Twist is added before sine, the order the peer applies them in. It matters there, since the
  // sine reads the x that the twist has already turned.
  d->AddDeformer(twist);
  d->AddDeformer(sine);
  d->UpdateNow();
  std::vector<Vec3> out(n);
  double ours = 0, peer = 0;
  const long allocsBefore = korrin_test::AllocationCount();
  for (auto _ : state) {
    auto t0 = Clock::now();
    d->UpdateNow();
    ours += Seconds(t0);
    t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      Vec3 p = src[i];
      // The angle grows with height: y = 0.5 turns the vertex by 45 degrees.
      const float a = 90.0f * mathf::Clamp01(p.y) * mathf::kDeg2Rad, c = std::cos(a), s = std::sin(a);
      // The braces build a whole new vector from the old p before assigning, so the new z still
      // uses the old x.
      p = {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
      p.y += 0.2f * std::sin(2 * mathf::kPi * p.x);
      out[i] = p;
    }
    benchmark::DoNotOptimize(out.data());
    peer += Seconds(t0);
  }
  ReportAllocations(state, allocsBefore);
  state.counters["ratio_vs_plain_loop"] = ours / peer;
  state.counters["ns_per_vertex"] = ours / double(state.iterations() * n) * 1e9;
}

// Rebuilding a dashed ring's mesh against writing the same vertex count into plain arrays.
void BM_ShapeRebuild(benchmark::State& state) {
  Engine engine;
  Disc* ring = SceneObject::Create("ring")->AddComponent<Disc>();
  ring->SetType(DiscType::Ring);
  ring->SetSegments(256);
  ring->SetDash({true, 0.1f, 0.05f});
  // Read once, before the thickness starts to change; it sizes the peer's arrays for the whole
  // run.
  const size_t verts = ring->mesh().vertices().size();
  std::vector<Vec3> pos(verts), nrm(verts);
  double ours = 0, peer = 0;
  float t = 0;
  const long allocsBefore = korrin_test::AllocationCount();
  for (auto _ : state) {
    // A different thickness each pass, 0.101 then 0.102, so the ring requested below is not the
    // one already built. The setter itself runs outside the timer.
    ring->SetThickness(0.1f + (t += 0.001f));
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(&ring->mesh());
    ours += Seconds(t0);
    t0 = Clock::now();
    for (size_t i = 0; i < verts; ++i) {
      const float a = float(i) * 0.01f;
      pos[i] = {std::cos(a), std::sin(a), 0};
      nrm[i] = Vec3::back();
    }
    benchmark::DoNotOptimize(pos.data());
    peer += Seconds(t0);
  }
  ReportAllocations(state, allocsBefore);
  state.counters["ratio_vs_plain_arrays"] = ours / peer;
  state.counters["vertices"] = double(verts);
}

}  // namespace

// The library's own time column covers package and peer together, so the counters are what tell
// them apart.
BENCHMARK(BM_SplineEvaluate);
BENCHMARK(BM_SplineEvaluatePosition);
BENCHMARK(BM_SplineProject);
// Two sizes show whether the ratio holds as the count grows.
BENCHMARK(BM_FollowerFrame)->Arg(100)->Arg(1000);
BENCHMARK(BM_DeformerUpdate)->Arg(1000)->Arg(20000);
BENCHMARK(BM_ShapeRebuild);
BENCHMARK_MAIN();
