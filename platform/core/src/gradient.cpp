/*
 * Holds colour and alpha keys in fixed-size arrays and evaluates them at a time from 0 to 1.
 * SetKeys cleans the times and sorts each list once, so that Evaluate can find the keys around t
 * with a plain forward scan. Colour and alpha are looked up separately, since the two lists may
 * differ in length and times, and are joined at the end. Both lists hold at least one key from
 * construction on, and the lookup relies on that when it reads the last key.
 */
#include "korrin/core/gradient.hpp"

#include <cmath>

#include "korrin/core/log.hpp"

namespace korrin {

namespace {

float CleanTime(float t) {
  // NaN compares false with everything, which would upset both the sort and the scan, so it is
  // mapped to 0 first.
  if (std::isnan(t)) return 0.0f;
  return mathf::Clamp01(t);
}

// Copies at most kMaxKeys keys with clean times, then insertion-sorts (stable, no allocation).
template <typename Key, std::size_t N>
int StoreKeys(std::span<const Key> in, std::array<Key, N>& out, const char* what) {
  const std::size_t n = in.size() < N ? in.size() : N;
  if (in.size() > N) {
    log::Warning("Gradient::SetKeys: %zu %s keys given, at most %zu are kept; dropped the last %zu",
                 in.size(), what, N, in.size() - N);
  }
  std::array<Key, N> tmp{};
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(in[i].time)) {
      log::Warning("Gradient::SetKeys: %s key %zu has a NaN time; using 0", what, i);
    }
    tmp[i] = in[i];
    tmp[i].time = CleanTime(in[i].time);
  }
  for (std::size_t i = 1; i < n; ++i) {
    Key k = tmp[i];
    std::size_t j = i;
    // Only strictly later keys move. Of two keys at 0.5, the first ends the blend on the left and
    // the second starts the one on the right, so swapping them would change the gradient.
    while (j > 0 && tmp[j - 1].time > k.time) {
      tmp[j] = tmp[j - 1];
      --j;
    }
    tmp[j] = k;
  }
  // Written last: the input may alias `out`.
  out = tmp;
  return static_cast<int>(n);
}

// Index of the first key whose time is >= t, or count if none; keys are sorted.
template <typename Key>
int FirstAtOrAfter(const Key* keys, int count, float t) {
  int i = 0;
  while (i < count && keys[i].time < t) ++i;
  return i;
}

// Blend / Fixed lookup shared by colour and alpha; Get reads the value of a key.
template <typename Key, typename Get, typename Mix>
auto Sample(const Key* keys, int count, float t, GradientMode mode, Get get, Mix mix) {
  const int i = FirstAtOrAfter(keys, count, t);
  // Past the last key its value holds; count must be at least 1.
  if (i >= count) return get(keys[count - 1]);
  // Fixed takes the key at or after t: with keys at 0.3 and 1, t = 0.5 gives the key at 1.
  if (i == 0 || mode == GradientMode::Fixed) return get(keys[i]);
  // With keys at 0.2 and 0.6, t = 0.3 gives u = 0.1 / 0.4 = 0.25.
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  // a.time < t <= b.time, so the span is never zero.
  const float u = (t - a.time) / (b.time - a.time);
  return mix(get(a), get(b), u);
}

}  // namespace

Gradient::Gradient() {
  colorKeys_[0] = {Color::white(), 0.0f};
  colorKeys_[1] = {Color::white(), 1.0f};
  alphaKeys_[0] = {1.0f, 0.0f};
  alphaKeys_[1] = {1.0f, 1.0f};
  colorCount_ = 2;
  alphaCount_ = 2;
}

Gradient::Gradient(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys,
                   GradientMode m)
    : mode(m) {
  SetKeys(colorKeys, alphaKeys);
}

void Gradient::SetKeys(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys) {
  // An empty list becomes a single key, which gives the same value at each t.
  if (colorKeys.empty()) {
    log::Warning("Gradient::SetKeys: no colour keys given; using white");
    colorKeys_[0] = {Color::white(), 0.0f};
    colorCount_ = 1;
  } else {
    colorCount_ = StoreKeys(colorKeys, colorKeys_, "colour");
  }
  if (alphaKeys.empty()) {
    log::Warning("Gradient::SetKeys: no alpha keys given; using opaque");
    alphaKeys_[0] = {1.0f, 0.0f};
    alphaCount_ = 1;
  } else {
    alphaCount_ = StoreKeys(alphaKeys, alphaKeys_, "alpha");
  }
}

Color Gradient::Evaluate(float t) const {
  t = CleanTime(t);
  const Color rgb = Sample(
      colorKeys_.data(), colorCount_, t, mode, [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float u) { return Color::LerpUnclamped(a, b, u); });
  const float alpha = Sample(
      alphaKeys_.data(), alphaCount_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float u) { return mathf::LerpUnclamped(a, b, u); });
  // The alpha inside the colour keys is ignored.
  return {rgb.r, rgb.g, rgb.b, alpha};
}

// Slots past the counts may still hold keys of an earlier, longer list, so they are not compared.
bool operator==(const Gradient& a, const Gradient& b) {
  if (a.mode != b.mode || a.colorCount_ != b.colorCount_ || a.alphaCount_ != b.alphaCount_) return false;
  for (int i = 0; i < a.colorCount_; ++i)
    if (!(a.colorKeys_[i] == b.colorKeys_[i])) return false;
  for (int i = 0; i < a.alphaCount_; ++i)
    if (!(a.alphaKeys_[i] == b.alphaKeys_[i])) return false;
  return true;
}

}  // namespace korrin
