/*
 * Mixes voices into interleaved stereo floats without an audio device. Play claims a free slot and
 * returns a handle of generation and slot, which the other voice calls resolve through Find. Time
 * moves only in Advance, which turns seconds into frames and calls Render while a recording has
 * room, or the cheaper Skip when nobody would hear the result. Both move voice positions in the
 * same way, so voices end or loop alike in either case.
 */
#include <algorithm>
#include <cmath>

#include "korrin/audio/audio_backend.hpp"
#include "korrin/audio/audio_clip.hpp"

namespace korrin {

namespace {
constexpr int kChunkFrames = 1024;
constexpr uint32_t kSlotBits = 8;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
}  // namespace

// rate_ is a divisor when stepping through clips, so a rate of zero or less is replaced.
SoftwareMixer::SoftwareMixer(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 48000) {
  scratch_.resize(static_cast<size_t>(kChunkFrames) * 2);
}

SoftwareMixer::Voice* SoftwareMixer::Find(uint32_t id) {
  const uint32_t slot = id & kSlotMask;
  if (id == 0 || slot >= kMaxVoices) return nullptr;
  Voice& v = voices_[slot];
  return v.active && v.generation == (id >> kSlotBits) ? &v : nullptr;
}

uint32_t SoftwareMixer::Play(const AudioClip& clip, const VoiceParams& params) {
  for (uint32_t slot = 0; slot < kMaxVoices; ++slot) {
    Voice& v = voices_[slot];
    if (v.active) continue;
    // A new generation makes older handles to this slot fail in Find; 0 is skipped so that no
    // handle equals 0.
    v.generation = (v.generation + 1) & (0xFFFFFFFFu >> kSlotBits);
    if (v.generation == 0) v.generation = 1;
    v.clip = &clip;
    v.params = params;
    v.position = 0.0;
    v.paused = false;
    // An empty clip leaves the slot free and gives 0. Active voices thus have at least one frame,
    // which Render relies on for frames() - 1.
    v.active = clip.frames() > 0;
    return v.active ? (v.generation << kSlotBits) | slot : 0;
  }
  return 0;
}

void SoftwareMixer::Update(uint32_t id, const VoiceParams& params) {
  if (Voice* v = Find(id)) v->params = params;
}

void SoftwareMixer::Stop(uint32_t id) {
  if (Voice* v = Find(id)) v->active = false;
}

void SoftwareMixer::SetVoicePaused(uint32_t id, bool paused) {
  if (Voice* v = Find(id)) v->paused = paused;
}

// Voices hold a plain pointer to the clip, so this has to run before the clip is destroyed. Ended
// voices are cleared as well.
void SoftwareMixer::ForgetClip(const AudioClip& clip) {
  for (Voice& v : voices_)
    if (v.clip == &clip) {
      v.active = false;
      v.clip = nullptr;
    }
}

bool SoftwareMixer::IsPlaying(uint32_t id) { return Find(id) != nullptr; }

double SoftwareMixer::Time(uint32_t id) {
  Voice* v = Find(id);
  return v ? v->position / v->clip->sampleRate() : 0.0;
}

void SoftwareMixer::SetListener(const Vec3& position, const Quat&) { listenerPosition_ = position; }

int SoftwareMixer::activeVoices() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.active;
  return n;
}

float SoftwareMixer::SpatialGain(const Voice& v) const {
  if (!v.params.spatial) return 1.0f;
  // Inverse distance, clamped to [minDistance, maxDistance], as OpenAL's default model.
  const float minD = std::max(v.params.minDistance, 1e-4f);
  const float d = std::clamp(Vec3::Distance(v.params.position, listenerPosition_), minD, std::max(minD, v.params.maxDistance));
  // With a minimum of 1 and a maximum of 50, distance 4 gives 0.25, anything nearer than 1 gives
  // 1, and anything past 50 stays at 0.02.
  return minD / d;
}

// Overwrites out, which must hold two floats per frame. The sum is not clamped, so loud voices can
// pass 1.
void SoftwareMixer::Render(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  if (paused_) return;
  for (Voice& v : voices_) {
    if (!v.active || v.paused) continue;
    const AudioClip& clip = *v.clip;
    const float* s = clip.samples().data();
    const size_t ch = static_cast<size_t>(clip.channels());
    const double n = static_cast<double>(clip.frames());
    // Clip frames per output frame: 22050 Hz at pitch 2 into 44100 Hz steps by 1.
    const double step = static_cast<double>(v.params.pitch) * clip.sampleRate() / rate_;
    const float gain = v.params.gain * masterGain_ * SpatialGain(v);
    const size_t last = clip.frames() - 1;
    for (int f = 0; f < frames; ++f) {
      if (v.position >= n) {
        // Leaves the rest of the block silent; the check after the loop then frees the voice.
        if (!v.params.loop) break;
        v.position = std::fmod(v.position, n);
      }
      const size_t i0 = static_cast<size_t>(v.position);
      // The sample after the last one is the first (looping) or the last held (not looping).
      const size_t i1 = i0 < last ? i0 + 1 : (v.params.loop ? 0 : last);
      // Blends linearly between neighbouring frames: position 10.25 takes three quarters of frame
      // 10 and one quarter of frame 11.
      const float t = static_cast<float>(v.position - static_cast<double>(i0));
      const float l = s[i0 * ch] + (s[i1 * ch] - s[i0 * ch]) * t;
      const float r = ch == 2 ? s[i0 * ch + 1] + (s[i1 * ch + 1] - s[i0 * ch + 1]) * t : l;
      out[2 * f] += l * gain;
      out[2 * f + 1] += r * gain;
      v.position += step;
    }
    if (v.position >= n) {
      if (v.params.loop)
        v.position = std::fmod(v.position, n);
      else
        v.active = false;
    }
  }
}

// Must treat the end of a clip as Render does, or voices would end differently with and without a
// recording.
void SoftwareMixer::Skip(int frames) {
  if (paused_) return;
  for (Voice& v : voices_) {
    if (!v.active || v.paused) continue;
    const double n = static_cast<double>(v.clip->frames());
    v.position += static_cast<double>(v.params.pitch) * v.clip->sampleRate() / rate_ * frames;
    if (v.position >= n) {
      if (v.params.loop)
        v.position = std::fmod(v.position, n);
      else
        v.active = false;
    }
  }
}

void SoftwareMixer::Advance(double seconds) {
  if (paused_ || !(seconds > 0.0)) return;
  // Whole frames are used now and the fraction waits for the next call, so rounding does not add
  // up to drift.
  pendingFrames_ += seconds * rate_;
  int frames = static_cast<int>(pendingFrames_);
  pendingFrames_ -= frames;
  while (frames > 0) {
    const int chunk = std::min(frames, kChunkFrames);
    // Free space in stereo frames, 0 when not recording. The last chunk is rendered whole but only
    // the part that fits is kept.
    const size_t room = recordingOn_ && recordCapacity_ > recorded_.size() ? (recordCapacity_ - recorded_.size()) / 2 : 0;
    if (room == 0) {
      Skip(chunk);
    } else {
      Render(scratch_.data(), chunk);
      const size_t keep = std::min(room, static_cast<size_t>(chunk)) * 2;
      recorded_.insert(recorded_.end(), scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(keep));
    }
    frames -= chunk;
  }
}

bool SoftwareMixer::StartRecording(double maxSeconds) {
  recordingOn_ = maxSeconds > 0.0;
  recordCapacity_ = recordingOn_ ? static_cast<size_t>(std::ceil(maxSeconds * rate_)) * 2 : 0;
  recorded_.clear();
  recorded_.reserve(recordCapacity_);
  pendingFrames_ = 0.0;
  return true;
}

}  // namespace korrin
