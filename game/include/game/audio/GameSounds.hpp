#pragma once
// GameSounds: the level's sounds, synthesised when the first one is made in an engine (no files)
// and kept as the engine's clips, so later level scenes find them by name.
//
//   launch  TurnStart          a rising blip as the projectile leaves
//   hit     a block hit        a short bright knock; quick hits climb in pitch (RisingPitch through
//                              an AudioNode) and a pause of `RisingPitch::resetDelay` starts again low
//   death   a block destroyed  a pop with a falling crunch
//   hurt    PlayerHurt         a low, buzzing drop
//   win     LevelComplete      a rising major arpeggio
//   fail    LevelFail          a falling minor line, once per level (every hurt at or below zero
//                              health fails the level again)
//
// Its object carries the source of every sound but the hits; the hits play on a child of their
// own ("Hit Sounds", with its AudioSource, RisingPitch and AudioNode), since the climbing pitch is
// the source's. Both are made at creation when missing. Nothing allocates per sound once warm.
#include "effects/AudioNode.hpp"
#include "game/gameplay/Enemy.hpp"
#include "korrin/audio/audio.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin/core/engine.hpp"



class GameSounds : public korrin::Component, public EnemyHitListener {
 public:
  GameSounds() : Component(Ticks::No) {}

  struct Clips {
    korrin::Ref<korrin::AudioClip> launch, hit, death, hurt, win, fail;
  };
  // The current engine's clips, made on first use.
  static Clips EngineClips();
  static constexpr int kSampleRate = korrin::synth::kDefaultRate;

  Clips clips;  // taken from EngineClips() at creation when unset
  float volume = 0.7f;

  korrin::AudioSource& source() const { return *source_; }
  korrin::AudioSource& hitSource() const { return *hitSource_; }
  AudioNode& hitNode() const { return *hitNode_; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnEnemyHit(Enemy& enemy, const korrin::Ref<PlayerBullet>& bullet, bool killed) override;

 private:
  void Play(const korrin::Ref<korrin::AudioClip>& clip, float scale = 1.0f);

  korrin::Ref<korrin::AudioSource> source_;
  korrin::Ref<korrin::AudioSource> hitSource_;
  korrin::Ref<AudioNode> hitNode_;
  bool failed_ = false;
};
