/*
 * Stores easing curves as keyframes, evaluates them as cubic Hermite segments, and forwards named
 * easings to the inline formulas. Whichever way a curve is built, keys_ ends up pointing at a
 * shared, constant list that is never empty and is sorted by time. Evaluate relies on that: it
 * reads the first and last key unchecked and finds its segment by binary search. Smooth only works
 * out tangents, then goes through the same key filtering as the constructors.
 */
#include "korrin/tween/ease.hpp"

#include <algorithm>
#include <cmath>

#include "ease_inline.hpp"
#include "korrin/core/log.hpp"

namespace korrin {

namespace {
const std::shared_ptr<const std::vector<EaseCurveKey>>& LinearKeys() {
  // Built once and shared, so default curves and curves left without usable keys need no list of
  // their own.
  static const auto keys =
      std::make_shared<const std::vector<EaseCurveKey>>(std::vector<EaseCurveKey>{{0, 0, 1, 1}, {1, 1, 1, 1}});
  return keys;
}
}  // namespace

EaseCurve::EaseCurve() : keys_(LinearKeys()) {}

EaseCurve::EaseCurve(std::initializer_list<EaseCurveKey> keys) {
  SetKeys(std::span<const EaseCurveKey>(keys.begin(), keys.size()));
}

EaseCurve::EaseCurve(std::span<const EaseCurveKey> keys) { SetKeys(keys); }

void EaseCurve::SetKeys(std::span<const EaseCurveKey> keys) {
  std::vector<EaseCurveKey> kept;
  kept.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const EaseCurveKey& k = keys[i];
    // A NaN time would break the ordering that the sort and Evaluate's search depend on.
    if (!std::isfinite(k.time) || !std::isfinite(k.value)) {
      log::Error("EaseCurve: key %zu has a non-finite time or value (time %g, value %g); key dropped", i,
                 static_cast<double>(k.time), static_cast<double>(k.value));
      continue;
    }
    EaseCurveKey c = k;
    // A bad tangent costs only the slope: the key stays and is flat on that side.
    if (!std::isfinite(c.inTangent)) c.inTangent = 0;
    if (!std::isfinite(c.outTangent)) c.outTangent = 0;
    kept.push_back(c);
  }
  if (kept.empty()) {
    keys_ = LinearKeys();
    return;
  }
  // Stable, so keys at the same time keep their given order. Two keys at 0.5 with values 0 and 1
  // make a step: just before 0.5 the curve heads for 0, and from 0.5 on it starts at 1.
  std::stable_sort(kept.begin(), kept.end(), [](const EaseCurveKey& a, const EaseCurveKey& b) { return a.time < b.time; });
  keys_ = std::make_shared<const std::vector<EaseCurveKey>>(std::move(kept));
}

EaseCurve EaseCurve::Smooth(std::span<const EaseCurveKey> points) {
  std::vector<EaseCurveKey> keys(points.begin(), points.end());
  // Sorted before the slopes are taken, because each tangent depends on its neighbours in time.
  std::stable_sort(keys.begin(), keys.end(), [](const EaseCurveKey& a, const EaseCurveKey& b) { return a.time < b.time; });
  auto slope = [&](size_t a, size_t b) {
    float dt = keys[b].time - keys[a].time;
    return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
  };
  const size_t n = keys.size();
  for (size_t i = 0; i < n; ++i) {
    float s = 0;
    if (n >= 2) {
      // End points use the slope to their only neighbour, inner points the slope across both. For
      // (0,0), (1,2), (3,2) the tangents are 2, 2/3 and 0.
      if (i == 0) s = slope(0, 1);
      else if (i == n - 1) s = slope(n - 2, n - 1);
      else s = slope(i - 1, i + 1);
    }
    keys[i].inTangent = keys[i].outTangent = s;
  }
  return EaseCurve(std::span<const EaseCurveKey>(keys));
}

std::span<const EaseCurveKey> EaseCurve::keys() const { return {keys_->data(), keys_->size()}; }

float EaseCurve::Evaluate(float t) const {
  const std::vector<EaseCurveKey>& k = *keys_;
  // Written as a negation so that a NaN t also returns the first value. Past both tests t lies
  // strictly between the first and last time, so the search result and the key before it both
  // exist.
  if (!(t > k.front().time)) return k.front().value;
  if (t >= k.back().time) return k.back().value;
  // First key after t; keys are few, so a binary search is plenty.
  auto it = std::upper_bound(k.begin(), k.end(), t, [](float v, const EaseCurveKey& key) { return v < key.time; });
  const EaseCurveKey& b = *it;
  const EaseCurveKey& a = *(it - 1);
  float dt = b.time - a.time;
  if (!(dt > 0)) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Hermite weights. Tangents are value per unit of time while s runs from 0 to 1, hence the
  // factor dt. With the linear keys at t = 0.25 the terms are 0 + 0.140625 + 0.15625 - 0.046875 =
  // 0.25.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Progress outside 0 to 1 is clamped and NaN counts as 0. The curve is read only for
// TweenEase::Curve; if it is null, the clamped progress comes back unchanged.
float EvaluateEase(TweenEase ease, float p, const EaseShape& shape, const EaseCurve* curve) {
  return detail::Ease(ease, p, shape, curve);
}

}  // namespace korrin
