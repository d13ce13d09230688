#pragma once
// Audio: the game-wide one-shot sound player. The first Play of a run makes it, as the single
// instance "~Audio" that survives scene loads (see MonoSingleton).
#include <string_view>

#include "korrin/audio/audio.hpp"
#include "korrin/audio/audio_clip.hpp"
#include "motion/MonoSingleton.hpp"

class Audio : public MonoSingleton<Audio> {
 public:
  static constexpr std::string_view kFullTypeName = "Audio";

  // Plays `_clip` once on the instance's source, layered over whatever else it plays, and returns
  // that source.
  static korrin::AudioSource* Play(korrin::AudioClip* _clip);

  // Adds the audio source the instance plays on.
  void ComponentInit() override;

  korrin::Ref<korrin::AudioSource> source;
};
