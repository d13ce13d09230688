/*
 * OnStart must run before Play, which dereferences the two references found there and advances the
 * pitch on each call.
 */
#include "effects/AudioNode.hpp"

void AudioNode::OnStart() {
  audioSource = sceneObject().GetComponent<korrin::AudioSource>();
  pitchCom = sceneObject().GetComponent<RisingPitch>();
}

void AudioNode::Play() {
  korrin::AudioSource& source = *audioSource;
  source.SetPitch(pitchCom->newPitch());
  source.PlayOneShot(audioClip.get());
}
