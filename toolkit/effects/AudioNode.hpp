#pragma once
// AudioNode: plays its clip on the audio source of its object, each play at the next step of the
// RisingPitch on the same object. Both are taken when first active; without them Play stops with a
// missing reference.
#include "effects/RisingPitch.hpp"
#include "korrin/audio/audio.hpp"
#include "korrin/core/engine.hpp"

class AudioNode : public korrin::Component {
 public:
  korrin::Ref<korrin::AudioClip> audioClip;  // set per scene

  // Pitch = the rising pitch's next value, then the clip once on the source.
  void Play();

  void OnStart() override;

 private:
  korrin::Ref<korrin::AudioSource> audioSource;
  korrin::Ref<RisingPitch> pitchCom;
};
