// OpenAL Soft output: a real device, or a loopback device rendered on the engine's frames.
#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// OpenAL without OpenAL Soft's extension header (the browser's, over Web Audio): the loopback
// extension's names, looked up at run time and reported missing there.
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
// Signatures of the functions that OpenOpenAlLoopback looks up by name; calls go through these
// pointers, so they have to match the extension.
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef ALCboolean (*LPALCISRENDERFORMATSUPPORTEDSOFT)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "korrin/audio/audio_backend.hpp"
#include "korrin/audio/audio_clip.hpp"

namespace korrin {

namespace {

// A voice handle is the generation shifted left by 8, plus the slot: generation 2 in slot 3 is
// 515. Eight bits leave room for 256 slots, so kMaxSources must not exceed that.
constexpr uint32_t kSlotBits = 8;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr int kChunkFrames = 1024;

// Our world looks down +z with y up (left-handed); OpenAL's listener looks down -z.
void ToAl(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  // Negating one axis also swaps the handedness, so what is on the right stays on the right: (1,
  // 2, 3) becomes (1, 2, -3).
  out[2] = -v.z;
}

// Plays clips on a fixed pool of OpenAL sources, one voice per source. Handles carry a generation,
// so a handle to a finished voice stops matching once its slot is reused. render_ tells the two
// modes apart: when null, the device plays by itself and Advance does nothing; when set, sound
// moves on only as Advance pulls frames. Buffers are shared by the voices of a clip and stay until
// ForgetClip or destruction.
class OpenAlBackend final : public AudioBackend {
 public:
  static constexpr int kMaxSources = 32;

  // Takes over device and context; the destructor releases both.
  OpenAlBackend(ALCdevice* device, ALCcontext* context, int rate, LPALCRENDERSAMPLESSOFT render)
      : device_(device), context_(context), rate_(rate), render_(render) {
    MakeCurrent();
    for (int i = 0; i < kMaxSources; ++i) {
      ALuint id = 0;
      alGenSources(1, &id);
      // Sources are made one at a time, so a device that offers fewer than kMaxSources just gives
      // a smaller pool.
      if (alGetError() != AL_NO_ERROR) break;
      sources_[sourceCount_++].id = id;
    }
    scratch_.resize(static_cast<size_t>(kChunkFrames) * 2);
  }

  ~OpenAlBackend() override {
    MakeCurrent();
    // Order matters: a buffer can be deleted only when no source holds it, a context should not be
    // current when destroyed, and the device closes only after its contexts are gone.
    for (int i = 0; i < sourceCount_; ++i) {
      alSourceStop(sources_[i].id);
      alSourcei(sources_[i].id, AL_BUFFER, 0);
      alDeleteSources(1, &sources_[i].id);
    }
    for (auto& [key, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* name() const override { return render_ ? "OpenAL Soft (loopback)" : "OpenAL Soft"; }
  int sampleRate() const override { return rate_; }

  // Returns 0, which is no valid handle, when the clip is empty, its buffer cannot be made or no
  // source is free. Playing voices are not cut off to make room.
  uint32_t Play(const AudioClip& clip, const VoiceParams& p) override {
    if (clip.frames() == 0) return 0;
    MakeCurrent();
    ALuint buffer = BufferFor(clip);
    if (!buffer) return 0;
    for (int slot = 0; slot < sourceCount_; ++slot) {
      Source& s = sources_[slot];
      if (Busy(s)) continue;
      // Wraps within the 24 bits left above the slot. Zero is skipped, since generation 0 in slot
      // 0 would give the handle 0.
      s.generation = (s.generation + 1) & (0xFFFFFFFFu >> kSlotBits);
      if (s.generation == 0) s.generation = 1;
      s.pausedByVoice = false;
      s.pausedGlobally = false;
      alSourceStop(s.id);
      alSourcei(s.id, AL_BUFFER, static_cast<ALint>(buffer));
      // Set before the start, so the first samples already have the right gain, pitch and
      // position.
      Apply(s.id, p);
      alSourcePlay(s.id);
      // Started and then paused, so the source counts as busy and keeps its slot; the mark makes
      // SetPaused(false) start it.
      if (paused_) {
        alSourcePause(s.id);
        s.pausedGlobally = true;
      }
      return (s.generation << kSlotBits) | static_cast<uint32_t>(slot);
    }
    return 0;
  }

  void Update(uint32_t voice, const VoiceParams& p) override {
    if (Source* s = Find(voice)) {
      MakeCurrent();
      Apply(s->id, p);
    }
  }

  void Stop(uint32_t voice) override {
    if (Source* s = Find(voice)) {
      MakeCurrent();
      alSourceStop(s->id);
      s->pausedByVoice = s->pausedGlobally = false;
    }
  }

  void SetVoicePaused(uint32_t voice, bool paused) override {
    Source* s = Find(voice);
    if (!s || s->pausedByVoice == paused) return;
    MakeCurrent();
    s->pausedByVoice = paused;
    if (paused)
      alSourcePause(s->id);
    else if (!paused_)
      alSourcePlay(s->id);
  }

  bool IsPlaying(uint32_t voice) override { return Find(voice) != nullptr; }

  // Offset within the clip rather than time since Play: it returns to the start with each loop. A
  // finished or unknown voice gives 0.
  double Time(uint32_t voice) override {
    Source* s = Find(voice);
    if (!s) return 0.0;
    MakeCurrent();
    ALfloat sec = 0;
    alGetSourcef(s->id, AL_SEC_OFFSET, &sec);
    return sec;
  }

  void SetListener(const Vec3& position, const Quat& rotation) override {
    MakeCurrent();
    ALfloat pos[3], at[3], up[3];
    ToAl(position, pos);
    ToAl(rotation * Vec3::forward(), at);
    ToAl(rotation * Vec3::up(), up);
    alListenerfv(AL_POSITION, pos);
    // OpenAL takes the forward vector first, then up, in one array of six.
    ALfloat orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
  }

  void SetMasterGain(float gain) override {
    MakeCurrent();
    // OpenAL rejects a negative gain, which would leave the previous one in force.
    alListenerf(AL_GAIN, std::max(0.0f, gain));
  }

  void SetPaused(bool paused) override {
    if (paused == paused_) return;
    MakeCurrent();
    paused_ = paused;
    for (int i = 0; i < sourceCount_; ++i) {
      Source& s = sources_[i];
      if (paused) {
        ALint state = 0;
        alGetSourcei(s.id, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) {
          alSourcePause(s.id);
          // Marks just the sources stopped here, so a voice already paused on its own is not
          // started by the resume.
          s.pausedGlobally = true;
        }
      } else if (s.pausedGlobally) {
        s.pausedGlobally = false;
        // A voice paused individually during the global pause stays paused.
        if (!s.pausedByVoice) alSourcePlay(s.id);
      }
    }
  }

  // Works in loopback mode only; the negated comparison also turns away NaN. Rendering goes on
  // while the backend is paused, so a recording then receives silence.
  void Advance(double seconds) override {
    if (!render_ || !(seconds > 0.0)) return;
    MakeCurrent();
    // The fraction of a frame is carried over: 16 ms at 44100 Hz is 705.6 frames, so 705 are
    // rendered now and 0.6 is added to the next call.
    pendingFrames_ += seconds * rate_;
    int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    while (frames > 0) {
      const int chunk = std::min(frames, kChunkFrames);
      render_(device_, scratch_.data(), chunk);
      // Room is in stereo frames, hence the halving. Once the recording is full nothing is kept,
      // but rendering continues because it is what moves the voices forward.
      const size_t room = recordCapacity_ > recorded_.size() ? (recordCapacity_ - recorded_.size()) / 2 : 0;
      const size_t keep = std::min(room, static_cast<size_t>(chunk)) * 2;
      recorded_.insert(recorded_.end(), scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(keep));
      frames -= chunk;
    }
  }

  // Discards any earlier recording. A limit of zero or less keeps nothing but still returns true;
  // only a backend without loopback returns false.
  bool StartRecording(double maxSeconds) override {
    if (!render_) return false;
    // Counted in floats, two per frame: 0.5 s at 48000 Hz is 48000. Reserving it all means that
    // Advance does not reallocate while recording.
    recordCapacity_ = maxSeconds > 0 ? static_cast<size_t>(std::ceil(maxSeconds * rate_)) * 2 : 0;
    recorded_.clear();
    recorded_.reserve(recordCapacity_);
    pendingFrames_ = 0.0;
    return true;
  }
  // A view into recorded_, not a copy; fetch it again after a later Advance or StartRecording.
  std::span<const float> recording() const override { return recorded_; }

 private:
  struct Source {
    ALuint id = 0;
    uint32_t generation = 1;
    bool pausedByVoice = false;
    bool pausedGlobally = false;
  };

  // The current context is shared by the whole process, so another backend may have changed it.
  // Busy and Apply rely on their caller having done this.
  void MakeCurrent() {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }

  // Paused counts as busy, or Play would hand a paused voice's source to another clip.
  bool Busy(const Source& s) const {
    ALint state = 0;
    alGetSourcei(s.id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  // Null for 0, for a slot outside the pool, for an older generation and for a voice that has
  // ended, so callers need no further check.
  Source* Find(uint32_t voice) {
    const uint32_t slot = voice & kSlotMask;
    if (voice == 0 || slot >= static_cast<uint32_t>(sourceCount_)) return nullptr;
    Source& s = sources_[slot];
    if (s.generation != (voice >> kSlotBits)) return nullptr;
    MakeCurrent();
    return Busy(s) ? &s : nullptr;
  }

  void Apply(ALuint id, const VoiceParams& p) {
    alSourcef(id, AL_GAIN, std::max(0.0f, p.gain));
    // OpenAL accepts only a pitch above zero.
    alSourcef(id, AL_PITCH, std::max(0.01f, p.pitch));
    alSourcei(id, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (p.spatial) {
      ALfloat pos[3];
      ToAl(p.position, pos);
      alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcefv(id, AL_POSITION, pos);
      // The reference distance is kept above zero for the distance model, and the maximum is kept
      // from falling below the minimum: 5 and 2 give 5 and 5.
      alSourcef(id, AL_REFERENCE_DISTANCE, std::max(1e-4f, p.minDistance));
      alSourcef(id, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
    } else {
      // Placed exactly on the listener, so the voice neither pans nor fades as the listener moves.
      // The flag is set in both branches because sources are reused.
      alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
  }

  // Stops the clip's voices and frees its buffer; a later Play would build a new one. Finished
  // sources are checked too, since they keep their buffer attached.
  void ForgetClip(const AudioClip& clip) override {
    auto it = buffers_.find(clip.id().bits());
    if (it == buffers_.end()) return;
    MakeCurrent();
    // A buffer still attached to a source cannot be deleted.
    for (int i = 0; i < sourceCount_; ++i) {
      ALint attached = 0;
      alGetSourcei(sources_[i].id, AL_BUFFER, &attached);
      if (static_cast<ALuint>(attached) != it->second) continue;
      alSourceStop(sources_[i].id);
      alSourcei(sources_[i].id, AL_BUFFER, 0);
      sources_[i].pausedByVoice = sources_[i].pausedGlobally = false;
    }
    alDeleteBuffers(1, &it->second);
    buffers_.erase(it);
  }

  // One buffer per clip, made the first time the clip plays.
  ALuint BufferFor(const AudioClip& clip) {
    const uint64_t key = clip.id().bits();
    auto it = buffers_.find(key);
    if (it != buffers_.end()) return it->second;
    // Converted to 16 bits with out-of-range samples clamped: 1 gives 32767, -1 gives -32767 and
    // 0.5 gives 16384.
    std::vector<int16_t> pcm(clip.samples().size());
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lrint(std::clamp(clip.samples()[i], -1.0f, 1.0f) * 32767.0f));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate());
    // A failed upload is not cached, so the next Play of the clip tries again.
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers_.emplace(key, buffer);
    return buffer;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  int rate_;
  LPALCRENDERSAMPLESSOFT render_;
  Source sources_[kMaxSources];
  int sourceCount_ = 0;
  std::unordered_map<uint64_t, ALuint> buffers_;
  bool paused_ = false;
  // Part of a frame owed from earlier Advance calls, below one between calls.
  double pendingFrames_ = 0.0;
  size_t recordCapacity_ = 0;
  std::vector<float> recorded_;
  std::vector<float> scratch_;
};

}  // namespace

// A null deviceName asks for the default output. On failure it returns null, fills error and
// closes what it had opened.
std::unique_ptr<AudioBackend> OpenOpenAlDevice(const char* deviceName, std::string& error) {
  ALCdevice* device = alcOpenDevice(deviceName);
  if (!device) {
    error = deviceName ? std::string("OpenAL cannot open the device '") + deviceName + "'"
                       : "OpenAL cannot open the default output device";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    error = "OpenAL opened the device but cannot create a context on it";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // Stands as the fallback if the query writes nothing.
  ALCint rate = 44100;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  return std::make_unique<OpenAlBackend>(device, context, rate, nullptr);
}

// Opens a device that makes no sound by itself and renders into memory on request, so the output
// follows the seconds given to Advance.
std::unique_ptr<AudioBackend> OpenOpenAlLoopback(int sampleRate, std::string& error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no ALC_SOFT_loopback extension";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) {
    error = "OpenAL's loopback functions are missing";
    return nullptr;
  }
  ALCdevice* device = open(nullptr);
  if (!device) {
    error = "OpenAL cannot open a loopback device";
    return nullptr;
  }
  if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    error = "OpenAL's loopback device cannot render stereo float at " + std::to_string(sampleRate) + " Hz";
    alcCloseDevice(device);
    return nullptr;
  }
  // Pairs of key and value ended by 0. Stereo float has to match scratch_, which holds two floats
  // per frame.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, sampleRate, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context || !alcMakeContextCurrent(context)) {
    error = "OpenAL cannot create a context on the loopback device";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlBackend>(device, context, sampleRate, render);
}

}  // namespace korrin
