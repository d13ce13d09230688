#pragma once
// Audio sources, the listener and the audio system.
//
// The audio system (one per engine, created on first use) owns the output backend and the global
// settings: master volume, mute, pause. Headless runs use the silent software mixer, driven by the
// engine's frames, so a clip "plays" for exactly its length in frame time. A windowed game calls
// AudioSystem::Get().OpenDevice() at start-up for OpenAL output; when no device opens, it logs once
// and stays silent. While the engine is paused (the window pauses it in the background) the audio
// holds too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korrin/audio/audio_backend.hpp"
#include "korrin/audio/audio_clip.hpp"
#include "korrin/core/engine.hpp"

namespace korrin {

class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 900;  // after the frame's updates have started their sounds

  AudioSystem();
  ~AudioSystem() override;

  // The current engine's audio system, created on first use with the silent software mixer.
  static AudioSystem& Get();

  // Switches to OpenAL on the default (or named) output device. On failure keeps (or goes back to)
  // the silent mixer, logs the reason once and returns false.
  bool OpenDevice(const char* deviceName = nullptr);
  // Replaces the backend (tests: a recording mixer or a loopback device). Sounds playing stop.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  // Global settings. Mute silences without stopping anything; volume is 0..1.
  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  // Pause holds every sound where it is; resume goes on from there. The output also pauses by
  // itself while the engine is paused (the window does that when it loses focus or is minimised).
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // Whether the backend is held now: SetPaused, or the engine paused.
  bool outputPaused() const { return backendPaused_; }

  void Update(Engine& engine) override;
  void PauseChanged(Engine& engine) override;  // Update does not run while the engine is paused
  void AssetReleased(Asset& asset) override;  // a released clip stops sounding

  // Source and listener plumbing (called by the components).
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void SetListener(AudioListener* listener);
  void ClearListener(AudioListener& listener);
  AudioListener* listener() const { return listener_; }

 private:
  void ApplyGain();
  void StopAllSources();
  void SyncPause();

  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  AudioListener* listener_ = nullptr;
  float masterVolume_ = 1.0f;
  bool muted_ = false;
  bool paused_ = false;
  bool enginePaused_ = false;
  bool backendPaused_ = false;
  bool reportedNoDevice_ = false;
};

// Plays clips. Play() runs the source's own clip (restarting it if it plays); PlayOneShot layers
// another clip on top without interrupting anything, at the source's current pitch and
// volume x volumeScale. Stop() ends both. Disabling the source stops it; with playOnAwake it
// starts its clip each time it is enabled.
class AudioSource : public Component {
 public:
  static constexpr int kMaxOneShots = 16;  // per source; the oldest gives way to a newer one

  AudioSource() : Component(Ticks::No) {}
  AudioSource(const AudioSource& other);

  Ref<AudioClip> clip;
  bool playOnAwake = true;
  // 0: plain stereo; above 0.5 positioned at the object and heard from the listener.
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;

  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float p);  // clamped to 0.01..4
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);

  // Anything of this source still sounding (its clip or a one-shot); a paused source counts.
  bool isPlaying();
  // Seconds into the source's own clip (0 when it is not playing).
  double time();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  VoiceParams Params(float scale) const;
  void PushParams();
  void Forget();  // the backend changed: every voice is gone

  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool paused_ = false;
  uint32_t voice_ = 0;
  struct OneShot {
    uint32_t voice = 0;
    float scale = 1.0f;
  };
  OneShot oneShots_[kMaxOneShots];
  int nextOneShot_ = 0;
};

// Where sounds are heard from: the position and rotation of its object. The newest enabled
// listener is the one in use.
class AudioListener : public Component {
 public:
  AudioListener() : Component(Ticks::No) {}
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace korrin
