// Steady-state audio frames allocate nothing: mixing, recording, one-shots every few frames and
// parameter changes.
#include <gtest/gtest.h>

#include "korrin/audio/audio.hpp"
#include "korrin/audio/synth.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// Exercises the source from inside the frame loop. Each update counts a frame, starts a
// half-volume one-shot on every third and sets a new pitch, cycling from 1.0 to 1.9 over ten
// frames.
class Blipper : public Component {
 public:
  AudioSource* source = nullptr;
  AudioClip* blip = nullptr;
  int frame = 0;
  void OnUpdate() override {
    if (++frame % 3 == 0) source->PlayOneShot(blip, 0.5f);
    source->SetPitch(1.0f + 0.1f * static_cast<float>(frame % 10));
  }
};

class AudioAllocations : public korrin_test::EngineTest {};

TEST_F(AudioAllocations, SteadyFramesAllocateNothing) {
  auto mixer = std::make_unique<SoftwareMixer>(48000);
  mixer->StartRecording(5.0);
  AudioSystem::Get().SetBackend(std::move(mixer));
  SceneObject::Create("Ears")->AddComponent<AudioListener>();
  SceneObject* o = SceneObject::Create("Speaker");
  auto* source = o->AddComponent<AudioSource>();
  source->clip = AudioClip::Create("music", synth::Sine(220, 0.5f));
  source->SetLoop(true);
  source->spatialBlend = 1.0f;
  source->Play();
  auto* b = o->AddComponent<Blipper>();
  b->source = source;
  b->blip = AudioClip::Create("blip", synth::Square(880, 0.05f));

  // Warm-up frames run before the window is constructed, so buffers that grow on first use are not
  // counted. The 100 frames after it are the ones measured.
  Step(20);
  korrin_test::AllocationWindow window;
  Step(100);
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  EXPECT_TRUE(source->isPlaying());
  // Guards against an empty pass: without recorded output, a mixer that did nothing would also
  // allocate nothing.
  EXPECT_GT(AudioSystem::Get().backend().recording().size(), 0u);
}

}  // namespace
