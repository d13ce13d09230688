#include "korrin/render/post_processing.hpp"

#include <algorithm>
#include <vector>


namespace korrin {

namespace {
float L(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

PostSettings PostSettings::Blend(const PostSettings& base, const PostSettings& target, float t) {
  t = mathf::Clamp01(t);
  PostSettings r = base;
  // Each volume pulls from the neutral look towards its own: vignettes combine by the stronger,
  // grading values add their weighted amounts, filters multiply.
  const float vig = target.vignetteIntensity * t;
  if (vig > r.vignetteIntensity) {
    r.vignetteIntensity = vig;
    r.vignetteSmoothness = target.vignetteSmoothness;
    r.vignetteColor = target.vignetteColor;
  }
  r.postExposure += target.postExposure * t;
  r.contrast += target.contrast * t;
  r.saturation += target.saturation * t;
  r.hueShift += target.hueShift * t;
  const Color f = target.colorFilter;
  r.colorFilter = r.colorFilter * Color{L(1.0f, f.r, t), L(1.0f, f.g, t), L(1.0f, f.b, t), 1.0f};
  return r;
}

bool PostSettings::neutral() const {
  return vignetteIntensity <= 0.0f && postExposure == 0.0f && contrast == 0.0f && saturation == 0.0f &&
         hueShift == 0.0f && colorFilter.r == 1.0f && colorFilter.g == 1.0f && colorFilter.b == 1.0f;
}

namespace {
std::vector<PostProcessVolume*>& Volumes() {
  static std::vector<PostProcessVolume*> r;
  return r;
}
}  // namespace

void PostProcessVolume::OnEnable() { Volumes().push_back(this); }
void PostProcessVolume::OnDisable() {
  auto& r = Volumes();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

PostSettings PostProcessVolume::Evaluate() {
  PostSettings result;
  // A handful of volumes at most: order by priority (stable), fold.
  PostProcessVolume* found[16];
  int n = 0;
  for (PostProcessVolume* v : Volumes())
    if (v->isActiveAndEnabled() && n < 16) found[n++] = v;
  for (int i = 1; i < n; ++i)  // insertion sort: stable and allocation-free
    for (int j = i; j > 0 && found[j]->priority < found[j - 1]->priority; --j) std::swap(found[j], found[j - 1]);
  for (int i = 0; i < n; ++i) {
    const float w = mathf::Clamp01(found[i]->weight);
    if (w > 0.0f) result = PostSettings::Blend(result, found[i]->settings, w);
  }
  return result;
}

}  // namespace korrin
