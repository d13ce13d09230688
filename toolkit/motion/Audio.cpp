/*
 * Routes each clip request to one shared source, which ComponentInit must have added before Play
 * dereferences it.
 */
#include "motion/Audio.hpp"

korrin::AudioSource* Audio::Play(korrin::AudioClip* _clip) {
  korrin::AudioSource& s = *instance()->source;
  s.PlayOneShot(_clip);
  return &s;
}

void Audio::ComponentInit() { source = sceneObject().AddComponent<korrin::AudioSource>(); }

korrin::AudioSource* GameUtil::Play(korrin::AudioClip* _audioClip) { return Audio::Play(_audioClip); }
