/*
 * Synthesises six short effects from waves, noise and envelopes, and plays them when game events
 * or enemy hits arrive. The recipe functions build sample buffers, one copy of each is kept for
 * the process, and each engine gets named clips made from them. On creation the component fills
 * its empty clip fields, finds or builds its audio sources, and only then subscribes, so the
 * sources exist before a handler needs them. Hits that do not kill sound from a child object with
 * a rising pitch, while the rest are one-shots on the component's own source.
 */
#include "game/audio/GameSounds.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/AudioNode.hpp"
#include "effects/RisingPitch.hpp"
#include "events/TweenExt.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin/core/scene_object.hpp"

using korrin::AudioClip;
using korrin::AudioSource;
using korrin::Ref;
namespace synth = korrin::synth;
using synth::Wave;

namespace {

constexpr int kRate = GameSounds::kSampleRate;
using Samples = std::vector<float>;

Samples Shaped(Samples s, synth::Envelope env) {
  synth::ApplyEnvelope(s, env, kRate);
  return s;
}
// One-pole low-pass: takes the hiss off noise and the edge off square waves.
Samples LowPass(Samples s, float cutoff) {
  // The share of the gap to the input that each sample closes, between 0 and 1 for a positive
  // cutoff. At a rate of 48000, a cutoff of 3000 would give 1 - e^-0.393, about 0.325.
  const float a = 1.0f - std::exp(-2.0f * 3.14159265f * cutoff / kRate);
  float y = 0;
  // Filters in place, with y carrying the previous output forward. With a = 0.325, a constant
  // input of 1 comes out as 0.325, then 0.544, creeping towards 1.
  for (float& x : s) x = y += a * (x - y);
  return s;
}
// The parts are pointers, so the buffers are not copied into the list; they must stay alive until
// the call returns.
Samples Mix(std::initializer_list<std::pair<const Samples*, float>> parts) {
  Samples out;
  for (auto [s, offset] : parts) synth::MixInto(out, *s, offset, 1.0f, kRate);
  return out;
}
// Scaled to `peak`, leaving headroom for sounds that overlap in the mixer.
Samples Peak(Samples s, float peak) {
  float most = 0;
  for (float x : s) most = std::max(most, std::abs(x));
  // A silent or empty buffer is left alone, which avoids dividing by zero. A largest sample of 0.8
  // with a peak of 0.5 gives a gain of 0.625.
  if (most > 0) synth::Gain(s, peak / most);
  return s;
}

Samples Launch() {
  Samples body = synth::Sweep(Wave::Sine, 330, 990, 0.16f);
  const Samples edge = LowPass(synth::Sweep(Wave::Square, 330, 990, 0.16f, 0.18f), 3000);
  synth::MixInto(body, edge, 0, 1, kRate);
  // Peak comes last because the envelope changes the level; scaling earlier would leave the
  // loudest sample off its target.
  return Peak(Shaped(body, {0.004f, 0.05f, 0.6f, 0.08f}), 0.5f);
}

Samples Hit() {
  const Samples ping = synth::Sweep(Wave::Sine, 1320, 880, 0.09f);
  const Samples body = synth::Sweep(Wave::Triangle, 660, 440, 0.09f, 0.5f);
  const Samples click = LowPass(synth::Noise(0.012f, 0.4f, 7, kRate), 5000);
  return Peak(Shaped(Mix({{&ping, 0}, {&body, 0}, {&click, 0}}), {0.002f, 0.03f, 0.35f, 0.05f}), 0.55f);
}

Samples Death() {
  // Each layer gets its own envelope before the mix, so the noise, the drop and the thump fade
  // separately. Hit and Hurt shape the finished mix instead.
  const Samples crunch = Shaped(LowPass(synth::Noise(0.22f, 0.6f, 11, kRate), 2200), {0.001f, 0.05f, 0.3f, 0.15f});
  const Samples drop =
      Shaped(LowPass(synth::Sweep(Wave::Square, 520, 110, 0.26f, 0.35f), 2500), {0.002f, 0.08f, 0.4f, 0.15f});
  const Samples thump = Shaped(synth::Sweep(Wave::Sine, 260, 60, 0.26f, 0.8f), {0.002f, 0.06f, 0.5f, 0.16f});
  return Peak(Mix({{&crunch, 0}, {&drop, 0}, {&thump, 0}}), 0.6f);
}

Samples Hurt() {
  const Samples buzz = LowPass(synth::Sweep(Wave::Square, 220, 82, 0.34f, 0.5f), 2000);
  const Samples low = synth::Sweep(Wave::Sine, 110, 55, 0.34f);
  return Peak(Shaped(Mix({{&buzz, 0}, {&low, 0}}), {0.004f, 0.1f, 0.6f, 0.18f}), 0.6f);
}

// A note: a sine with a little triangle for colour.
Samples Note(float f, float seconds, float release) {
  Samples s = synth::Tone(Wave::Sine, f, seconds, 0.7f);
  synth::MixInto(s, synth::Tone(Wave::Triangle, f, seconds, 0.3f), 0, 1, kRate);
  return Shaped(s, {0.005f, 0.06f, 0.55f, release});
}

Samples Win() {
  // C5 E5 G5, then C6 held.
  const Samples c = Note(523.25f, 0.16f, 0.1f), e = Note(659.25f, 0.16f, 0.1f), g = Note(783.99f, 0.16f, 0.1f);
  const Samples top = Note(1046.5f, 0.5f, 0.38f);
  // Notes of 0.16 s start 0.1 s apart, so neighbours overlap by 0.06 s and their samples add up;
  // Peak brings the sum back to 0.6.
  return Peak(Mix({{&c, 0}, {&e, 0.1f}, {&g, 0.2f}, {&top, 0.3f}}), 0.6f);
}

Samples Fail() {
  // G4 Eb4 C4, then a slide down to G3.
  const Samples g = Note(392.0f, 0.2f, 0.12f), eb = Note(311.13f, 0.2f, 0.12f), c = Note(261.63f, 0.2f, 0.12f);
  const Samples slide = Shaped(synth::Sweep(Wave::Triangle, 261.63f, 196.0f, 0.5f), {0.005f, 0.1f, 0.6f, 0.35f});
  // Here the 0.2 s notes start 0.2 s apart, so each ends as the next begins, and the slide takes
  // over at 0.6 s.
  return Peak(Mix({{&g, 0}, {&eb, 0.2f}, {&c, 0.4f}, {&slide, 0.6f}}), 0.55f);
}

// The recipes take nothing and draw on no shared random source, so each is synthesised once per
// process and copied into the clip of every engine that plays: a program that makes engine after
// engine (tests, benchmarks) does not synthesise the same sounds again each time.
template <Samples (*Make)()>
const Samples& Synthesised() {
  // Every recipe instantiates its own static, filled on the first call, so the returned reference
  // stays valid for later callers.
  static const Samples samples = Make();
  return samples;
}

template <Samples (*Make)()>
Ref<AudioClip> ClipNamed(const char* name) {
  korrin::Engine& engine = korrin::Engine::Current();
  const std::string full = std::string("GameSounds.") + name;
  // Looking the name up first, for example "GameSounds.launch", lets several components in one
  // engine share a clip instead of creating it again.
  if (auto* c = engine.FindAsset<AudioClip>(full)) return c;
  return AudioClip::Create(full, Synthesised<Make>(), 1, kRate);
}

}  // namespace

GameSounds::Clips GameSounds::EngineClips() {
  return {ClipNamed<Launch>("launch"), ClipNamed<Hit>("hit"), ClipNamed<Death>("death"),
          ClipNamed<Hurt>("hurt"),     ClipNamed<Win>("win"), ClipNamed<Fail>("fail")};
}

void GameSounds::OnCreate() {
  const Clips made = EngineClips();
  // A clip field that is already set is kept; only empty ones take the synthesised sound.
  for (auto [mine, engine] : {std::pair{&clips.launch, &made.launch}, {&clips.hit, &made.hit},
                              {&clips.death, &made.death}, {&clips.hurt, &made.hurt}, {&clips.win, &made.win},
                              {&clips.fail, &made.fail}})
    if (!mine->get()) *mine = *engine;

  AudioSource* own = GetComponent<AudioSource>();
  // A source already on the object is reused with its own settings, apart from the volume, which
  // is overwritten either way.
  if (!own) own = sceneObject().AddComponentWith<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
  own->SetVolume(volume);
  source_ = own;

  // Hits get their own object so that the rising pitch does not touch the other sounds. An
  // existing child of that name is reused.
  korrin::SceneObject* hits = nullptr;
  for (korrin::Transform* child : transform().children())
    if (child->sceneObject().name() == "Hit Sounds") hits = &child->sceneObject();
  if (!hits) hits = korrin::SceneObject::CreateChild(transform(), "Hit Sounds");
  AudioSource* hitSource = hits->GetComponent<AudioSource>();
  if (!hitSource) hitSource = hits->AddComponentWith<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
  hitSource->SetVolume(volume);
  hitSource_ = hitSource;
  // About a semitone a hit, up to an octave.
  if (!hits->GetComponent<RisingPitch>())
    hits->AddComponentWith<RisingPitch>([](RisingPitch& p) {
      p.pitchRange = {1, 2};
      p.increasement = 0.06f;
    });
  AudioNode* node = hits->GetComponent<AudioNode>();
  // Reads clips.hit, so this has to follow the loop that fills the clips. A node that already
  // exists keeps its own clip.
  if (!node) node = hits->AddComponentWith<AudioNode>([&](AudioNode& n) { n.audioClip = clips.hit; });
  hitNode_ = node;

  const Ref<GameSounds> self(this);
  TweenExt::Add(*this, GameEvent::TurnStart, [self] { self->Play(self->clips.launch); });
  TweenExt::Add(*this, GameEvent::PlayerHurt, [self] { self->Play(self->clips.hurt); });
  TweenExt::Add(*this, GameEvent::LevelComplete, [self] { self->Play(self->clips.win); });
  // Every hurt at or below zero health fails the level again; the fail sounds once.
  TweenExt::Add(*this, GameEvent::LevelFail, [self] {
    if (self->failed_) return;
    self->failed_ = true;
    self->Play(self->clips.fail);
  });
  Enemy::AddHitListener(*this, *this);
}

void GameSounds::OnDestroy() { Enemy::RemoveHitListener(*this); }

// Uses source_ unchecked, so OnCreate must have run first.
void GameSounds::Play(const Ref<AudioClip>& clip, float scale) { source_->PlayOneShot(clip.get(), scale); }

// A killing hit plays the death sound alone and leaves the hit node, with its rising pitch,
// untouched.
void GameSounds::OnEnemyHit(Enemy&, const Ref<PlayerBullet>&, bool killed) {
  if (killed)
    Play(clips.death);
  else
    hitNode_->Play();
}
