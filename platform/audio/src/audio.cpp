/*
 * Connects audio sources and the listener to one output backend and keeps its gain, pause state
 * and positions in step with the engine. Sources register when enabled, and stop and unregister
 * when disabled; in between they hold backend voice ids, where 0 means no voice. Setters push
 * changes to running voices at once, while Update refreshes the listener and spatial sources
 * before it advances the mix. The system stores raw pointers to both kinds of component, so they
 * must be removed before they are destroyed.
 */
#include "korrin/audio/audio.hpp"

#include <algorithm>

#include "korrin/core/log.hpp"

namespace korrin {

// --- AudioSystem ---

AudioSystem::AudioSystem() : backend_(std::make_unique<SoftwareMixer>()) { sources_.reserve(64); }

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Get() { return Engine::Current().AddSystem<AudioSystem>(kOrder); }

bool AudioSystem::OpenDevice(const char* deviceName) {
  std::string error;
  std::unique_ptr<AudioBackend> device = OpenOpenAlDevice(deviceName, error);
  if (!device) {
    if (!reportedNoDevice_) {
      log::Warning("Audio: %s; sounds are silent", error.c_str());
      reportedNoDevice_ = true;
    }
    // The backend in use has not been touched, so whatever it is playing goes on.
    return false;
  }
  SetBackend(std::move(device));
  return true;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  // Voice ids belong to the backend that issued them, so sources must stop and drop theirs while
  // the old one still exists.
  StopAllSources();
  backend_ = std::move(backend);
  // A new backend knows nothing of the current volume, mute or pause, so these are applied again.
  ApplyGain();
  backend_->SetPaused(backendPaused_);
}

void AudioSystem::StopAllSources() {
  for (AudioSource* s : sources_) s->Stop();
  for (AudioSource* s : sources_) s->Forget();
}

void AudioSystem::ApplyGain() { backend_->SetMasterGain(muted_ ? 0.0f : masterVolume_); }

void AudioSystem::SetMuted(bool muted) {
  muted_ = muted;
  ApplyGain();
}

void AudioSystem::SetMasterVolume(float volume) {
  masterVolume_ = mathf::Clamp01(volume);
  ApplyGain();
}

void AudioSystem::SetPaused(bool paused) {
  paused_ = paused;
  SyncPause();
}

void AudioSystem::SyncPause() {
  // Either reason is enough to hold the output. If the game pauses the audio and the engine then
  // pauses and resumes, paused_ is still true and the sound stays held.
  const bool want = paused_ || enginePaused_;
  if (want == backendPaused_) return;
  backendPaused_ = want;
  backend_->SetPaused(want);
}

void AudioSystem::PauseChanged(Engine& engine) {
  enginePaused_ = engine.paused();
  SyncPause();
}

void AudioSystem::Update(Engine& engine) {
  enginePaused_ = engine.paused();
  SyncPause();
  if (AudioListener* l = listener_) backend_->SetListener(l->transform().position(), l->transform().rotation());
  // Objects can move between frames, so spatial sources are pushed each time; volume, pitch, loop
  // and mute are pushed by their own setters.
  for (AudioSource* s : sources_)
    if (s->spatialBlend > 0.5f) s->PushParams();
  // Unscaled time keeps sounds at normal speed when the game's time scale changes.
  if (!backendPaused_) backend_->Advance(engine.clock().unscaledDeltaTime);
}

void AudioSystem::AssetReleased(Asset& asset) {
  if (const auto* clip = dynamic_cast<const AudioClip*>(&asset)) backend_->ForgetClip(*clip);
}

void AudioSystem::Register(AudioSource& source) {
  // The check for duplicates keeps each source in the list once, so Unregister, which erases a
  // single entry, leaves no dangling pointer.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  auto it = std::find(sources_.begin(), sources_.end(), &source);
  if (it != sources_.end()) sources_.erase(it);
}

void AudioSystem::SetListener(AudioListener* listener) { listener_ = listener; }

void AudioSystem::ClearListener(AudioListener& listener) {
  // Disabling an older listener must not silence the claim of a newer one, so only the current
  // listener is cleared.
  if (listener_ == &listener) listener_ = nullptr;
}

// --- AudioSource ---

// A copy plays nothing yet: it has the settings, not the voices.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      playOnAwake(other.playOnAwake),
      spatialBlend(other.spatialBlend),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_) {}

VoiceParams AudioSource::Params(float scale) const {
  VoiceParams p;
  // A source volume of 0.5 and a one-shot scale of 0.5 give a gain of 0.25; the master volume is
  // applied separately by the backend.
  p.gain = mute_ ? 0.0f : volume_ * scale;
  p.pitch = pitch_;
  // One-shots use these values as they are and so do not loop; code that handles the source's own
  // clip sets loop afterwards.
  p.loop = false;
  p.spatial = spatialBlend > 0.5f;
  if (p.spatial) p.position = transform().position();
  p.minDistance = minDistance;
  p.maxDistance = maxDistance;
  return p;
}

void AudioSource::PushParams() {
  // GetSystem, unlike AudioSystem::Get, does not create the system, so changing a setting on a
  // source is no reason to start audio.
  AudioSystem* sys = Engine::Current().GetSystem<AudioSystem>();
  if (!sys) return;
  AudioBackend& b = sys->backend();
  if (voice_) {
    VoiceParams p = Params(1.0f);
    p.loop = loop_;
    b.Update(voice_, p);
  }
  for (const OneShot& o : oneShots_)
    if (o.voice) b.Update(o.voice, Params(o.scale));
}

void AudioSource::SetVolume(float v) {
  volume_ = mathf::Clamp01(v);
  PushParams();
}

void AudioSource::SetPitch(float p) {
  pitch_ = mathf::Clamp(p, 0.01f, 4.0f);
  PushParams();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  PushParams();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  PushParams();
}

void AudioSource::Play() {
  AudioClip* c = clip.get();
  if (!c) {
    log::Warning("AudioSource on '%s': Play without a clip", sceneObject().name().c_str());
    return;
  }
  if (!isActiveAndEnabled()) {
    log::Warning("AudioSource on '%s': cannot play while disabled or inactive", sceneObject().name().c_str());
    return;
  }
  AudioBackend& b = AudioSystem::Get().backend();
  // Only the source's own voice is replaced; one-shots in progress keep sounding.
  if (voice_) b.Stop(voice_);
  VoiceParams p = Params(1.0f);
  p.loop = loop_;
  // The result is 0 when no voice is free, which the rest of the class treats as nothing playing.
  voice_ = b.Play(*c, p);
  paused_ = false;
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
  if (!c) {
    log::Warning("AudioSource on '%s': PlayOneShot without a clip", sceneObject().name().c_str());
    return;
  }
  if (!isActiveAndEnabled()) {
    log::Warning("AudioSource on '%s': cannot play while disabled or inactive", sceneObject().name().c_str());
    return;
  }
  AudioBackend& b = AudioSystem::Get().backend();
  // A slot whose sound has ended, else the oldest.
  int slot = -1;
  for (int i = 0; i < kMaxOneShots && slot < 0; ++i)
    if (!oneShots_[i].voice || !b.IsPlaying(oneShots_[i].voice)) slot = i;
  if (slot < 0) {
    slot = nextOneShot_;
    // The slot is about to be overwritten, and with it the only id through which this source could
    // stop the old voice.
    b.Stop(oneShots_[slot].voice);
  }
  // Continues after the slot just used and wraps round, so 15 is followed by 0.
  nextOneShot_ = (slot + 1) % kMaxOneShots;
  const float scale = std::max(0.0f, volumeScale);
  oneShots_[slot] = {b.Play(*c, Params(scale)), scale};
  // A one-shot added to a paused source waits with the other voices until UnPause.
  if (paused_ && oneShots_[slot].voice) b.SetVoicePaused(oneShots_[slot].voice, true);
}

void AudioSource::Stop() {
  AudioSystem* sys = Engine::Current().GetSystem<AudioSystem>();
  if (sys) {
    AudioBackend& b = sys->backend();
    if (voice_) b.Stop(voice_);
    for (const OneShot& o : oneShots_)
      if (o.voice) b.Stop(o.voice);
  }
  // Runs even when there is no audio system, so no stale voice id or pause flag is left behind.
  Forget();
}

void AudioSource::Forget() {
  voice_ = 0;
  for (OneShot& o : oneShots_) o = OneShot{};
  paused_ = false;
}

void AudioSource::Pause() {
  AudioBackend& b = AudioSystem::Get().backend();
  if (voice_) b.SetVoicePaused(voice_, true);
  for (const OneShot& o : oneShots_)
    if (o.voice) b.SetVoicePaused(o.voice, true);
  paused_ = true;
}

void AudioSource::UnPause() {
  AudioBackend& b = AudioSystem::Get().backend();
  if (voice_) b.SetVoicePaused(voice_, false);
  for (const OneShot& o : oneShots_)
    if (o.voice) b.SetVoicePaused(o.voice, false);
  paused_ = false;
}

bool AudioSource::isPlaying() {
  AudioSystem* sys = Engine::Current().GetSystem<AudioSystem>();
  if (!sys) return false;
  AudioBackend& b = sys->backend();
  if (voice_ && b.IsPlaying(voice_)) return true;
  for (const OneShot& o : oneShots_)
    if (o.voice && b.IsPlaying(o.voice)) return true;
  return false;
}

double AudioSource::time() {
  AudioSystem* sys = Engine::Current().GetSystem<AudioSystem>();
  return sys && voice_ ? sys->backend().Time(voice_) : 0.0;
}

void AudioSource::OnEnable() {
  // Registration comes before Play, so a sound started here already belongs to a source that
  // SetBackend can stop.
  AudioSystem::Get().Register(*this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  // Looks the system up without creating it, since a source may be disabled when no audio system
  // exists.
  if (AudioSystem* sys = Engine::Current().GetSystem<AudioSystem>()) sys->Unregister(*this);
}

// --- AudioListener ---

void AudioListener::OnEnable() { AudioSystem::Get().SetListener(this); }

void AudioListener::OnDisable() {
  if (AudioSystem* sys = Engine::Current().GetSystem<AudioSystem>()) sys->ClearListener(*this);
}

}  // namespace korrin
