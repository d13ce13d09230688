/*
 * Builds mono float buffers from simple waves or noise and shapes them. Tone, Sweep, Noise,
 * Silence and Concat return new buffers, while the envelope, fade, gain, mix and clip steps edit
 * one in place. Lengths and offsets in seconds become samples through FramesFor, so one sound
 * needs the same rate in each step. Mixing and gain do not limit the result, so Clip belongs after
 * them.
 */
#include "korrin/audio/synth.hpp"

#include <algorithm>
#include <cmath>

namespace korrin::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;

size_t FramesFor(float seconds, int rate) {
  // Written as a negation so that NaN also gives 0, which leads to an empty buffer.
  if (!(seconds > 0.0f) || rate <= 0) return 0;
  // Rounds because float seconds are inexact: 0.7f at 44100 is just under 30870 and truncation
  // would lose a sample.
  return static_cast<size_t>(std::llround(static_cast<double>(seconds) * rate));
}

// One period of the wave at phase p in [0, 1).
float WaveAt(Wave w, double p, float duty) {
  switch (w) {
    case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * p));
    // duty is the part of the period spent high: 0.25 gives a quarter at 1 and the rest at -1.
    case Wave::Square: return p < duty ? 1.0f : -1.0f;
    // Rises from -1 at phase 0 to 1 at 0.5, then falls back.
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Saw: return static_cast<float>(2.0 * p - 1.0);
  }
  return 0.0f;
}
}  // namespace

std::vector<float> Tone(Wave wave, float frequency, float seconds, float amplitude, int rate, float duty) {
  std::vector<float> out(FramesFor(seconds, rate));
  const double step = static_cast<double>(frequency) / rate;
  double phase = 0.0;
  for (float& s : out) {
    s = amplitude * WaveAt(wave, phase, duty);
    phase += step;
    // Keeps the phase within one period; floor also handles a negative frequency, turning -0.1
    // into 0.9.
    phase -= std::floor(phase);
  }
  return out;
}

std::vector<float> Sweep(Wave wave, float from, float to, float seconds, float amplitude, int rate) {
  std::vector<float> out(FramesFor(seconds, rate));
  // The ratio needs positive ends; otherwise the result is silence of the full length.
  if (out.empty() || !(from > 0.0f) || !(to > 0.0f)) return out;
  const double ratio = static_cast<double>(to) / from;
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(out.size());
    out[i] = amplitude * WaveAt(wave, phase, 0.5f);
    // The pitch moves by equal ratios in equal times: from 200 to 800, the midpoint is 400, not
    // 500. Adding up the phase keeps the wave free of jumps as the frequency changes.
    phase += from * std::pow(ratio, t) / rate;
    phase -= std::floor(phase);
  }
  return out;
}

std::vector<float> Noise(float seconds, float amplitude, uint32_t seed, int rate) {
  std::vector<float> out(FramesFor(seconds, rate));
  // Xorshift never leaves 0, so a zero seed is replaced. Equal seeds give equal noise.
  uint32_t x = seed ? seed : 0x9E3779B9u;
  for (float& s : out) {
    // xorshift32
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The top 24 bits fit a float exactly and map to -1 up to just below 1.
    s = amplitude * (static_cast<float>(x >> 8) / 8388608.0f - 1.0f);
  }
  return out;
}

std::vector<float> Silence(float seconds, int rate) { return std::vector<float>(FramesFor(seconds, rate), 0.0f); }

void ApplyEnvelope(std::vector<float>& s, const Envelope& env, int rate) {
  const double n = static_cast<double>(s.size());
  if (n == 0) return;
  const double a = std::max(0.0, static_cast<double>(env.attack) * rate);
  const double d = std::max(0.0, static_cast<double>(env.decay) * rate);
  // A release longer than the sound is cut to its length and starts at the first sample.
  const double r = std::min(n, std::max(0.0, static_cast<double>(env.release) * rate));
  const double releaseStart = n - r;
  const double sustain = std::clamp(static_cast<double>(env.sustain), 0.0, 1.0);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i);
    double level;
    // With a zero attack or decay its branch is never taken, so neither division sees 0.
    if (t < a) level = t / a;
    else if (t < a + d) level = 1.0 - (1.0 - sustain) * (t - a) / d;
    else level = sustain;
    if (t >= releaseStart && r > 0) {
      // Release from wherever the envelope stands when it begins.
      double atRelease = releaseStart < a ? releaseStart / std::max(a, 1.0)
                         : releaseStart < a + d ? 1.0 - (1.0 - sustain) * (releaseStart - a) / std::max(d, 1.0)
                                                : sustain;
      // With 1000 samples, sustain 0.5 already reached and a release of 200, sample 900 gets 0.5 *
      // 0.5 = 0.25.
      level = atRelease * (1.0 - (t - releaseStart) / r);
    }
    s[i] = static_cast<float>(s[i] * level);
  }
}

void FadeOut(std::vector<float>& s, float seconds, int rate) {
  size_t n = std::min(s.size(), FramesFor(seconds, rate));
  // The last sample reaches exactly 0: four samples are scaled by 0.75, 0.5, 0.25 and 0.
  for (size_t i = 0; i < n; ++i) s[s.size() - n + i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(n);
}

void Gain(std::vector<float>& s, float gain) {
  for (float& v : s) v *= gain;
}

void MixInto(std::vector<float>& dst, const std::vector<float>& src, float offsetSeconds, float gain, int rate) {
  const size_t offset = offsetSeconds > 0.0f ? FramesFor(offsetSeconds, rate) : 0;
  // Grows dst but never shortens it: 1000 samples with 500 mixed in at 800 become 1300.
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

std::vector<float> Concat(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

void Clip(std::vector<float>& s) {
  for (float& v : s) v = std::clamp(v, -1.0f, 1.0f);
}

}  // namespace korrin::synth
