#pragma once
// Sound synthesis for clips made at start-up: tones, sweeps, noise, envelopes and mixing, all on
// mono float buffers (-1..1) at a given sample rate.
//
//   auto hit = synth::Tone(synth::Wave::Square, 440, 0.12f);
//   synth::ApplyEnvelope(hit, {0.002f, 0.03f, 0.5f, 0.06f});
//   AudioClip* clip = AudioClip::Create("hit", std::move(hit));
#include <cstdint>
#include <vector>

namespace korrin::synth {

inline constexpr int kDefaultRate = 44100;

enum class Wave { Sine, Square, Triangle, Saw };

// `seconds` of a periodic wave at `frequency` Hz. Square uses `duty` (0..1, the high share).
std::vector<float> Tone(Wave wave, float frequency, float seconds, float amplitude = 1.0f, int sampleRate = kDefaultRate,
                        float duty = 0.5f);
inline std::vector<float> Sine(float frequency, float seconds, float amplitude = 1.0f, int sampleRate = kDefaultRate) {
  return Tone(Wave::Sine, frequency, seconds, amplitude, sampleRate);
}
inline std::vector<float> Square(float frequency, float seconds, float amplitude = 1.0f, float duty = 0.5f,
                                 int sampleRate = kDefaultRate) {
  return Tone(Wave::Square, frequency, seconds, amplitude, sampleRate, duty);
}
// A wave whose frequency glides from `from` to `to` Hz (exponentially, as pitch is heard).
std::vector<float> Sweep(Wave wave, float from, float to, float seconds, float amplitude = 1.0f,
                         int sampleRate = kDefaultRate);
// White noise from its own generator (the game's random source is left alone); the same seed gives
// the same noise.
std::vector<float> Noise(float seconds, float amplitude = 1.0f, uint32_t seed = 1, int sampleRate = kDefaultRate);
// Silence.
std::vector<float> Silence(float seconds, int sampleRate = kDefaultRate);

// Attack, decay and release in seconds; sustain as a level 0..1. The release ends the buffer.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.1f;
};
void ApplyEnvelope(std::vector<float>& samples, const Envelope& env, int sampleRate = kDefaultRate);
// Linear fade from 1 to 0 over the last `seconds`.
void FadeOut(std::vector<float>& samples, float seconds, int sampleRate = kDefaultRate);
void Gain(std::vector<float>& samples, float gain);
// Adds `src` times `gain` into `dst` starting `offsetSeconds` in, growing `dst` as needed.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, float offsetSeconds = 0.0f, float gain = 1.0f,
             int sampleRate = kDefaultRate);
// `a` followed by `b`.
std::vector<float> Concat(const std::vector<float>& a, const std::vector<float>& b);
// Limits every sample to -1..1.
void Clip(std::vector<float>& samples);

}  // namespace korrin::synth
