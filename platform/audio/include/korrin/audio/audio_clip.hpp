#pragma once
// Audio clips: PCM samples in memory, from a WAV file or made in code (synth.hpp).
//
// Samples are 32-bit floats in -1..1, interleaved by channel (mono or stereo). Clips are engine
// assets: they live as long as the engine that made them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korrin/core/engine.hpp"

namespace korrin {

// Decoded PCM data.
struct PcmData {
  std::vector<float> samples;  // interleaved
  int channels = 1;
  int sampleRate = 44100;
};

// Decodes a RIFF/WAVE file: PCM of 8, 16, 24 or 32 bits or IEEE float of 32 or 64 bits (also in the
// extensible format), mono or stereo. On failure returns false and writes a message that names the
// source, the chunk or field at fault and what was found, e.g.
//   "sounds/hit.wav: fmt chunk: bits per sample 12 is not supported (8, 16, 24, 32)".
bool DecodeWav(std::span<const uint8_t> bytes, std::string_view sourceName, PcmData& out, std::string& error);

class AudioClip : public Asset {
 public:
  // Samples interleaved by channel; channels 1 or 2; a positive sample rate (bad values are
  // corrected with an error line naming the clip).
  AudioClip(std::string name, std::vector<float> samples, int channels = 1, int sampleRate = 44100);

  // A clip owned by the current engine.
  static AudioClip* Create(std::string name, std::vector<float> samples, int channels = 1, int sampleRate = 44100);
  // Reads and decodes a WAV file into a clip owned by the current engine, named after the file.
  // On failure logs the error (file, field, problem), fills `error` when given and returns null.
  static AudioClip* LoadWav(const std::string& path, std::string* error = nullptr);

  const std::vector<float>& samples() const { return samples_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
  // Duration in seconds at pitch 1.
  double length() const { return static_cast<double>(frames()) / sampleRate_; }

 private:
  std::vector<float> samples_;
  int channels_;
  int sampleRate_;
};

}  // namespace korrin
