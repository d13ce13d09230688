#pragma once
// StartPanel: the start panel's own component. Each time it is enabled a pointing hand strokes
// from where it stands to handEndPos (world space, easing out, moveDuration per stroke), again and
// again from the same start; the new loop replaces the one of the previous enabling. SetText
// copies `text` into both labels.
#include <string>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"

namespace korrin {
class Label;
}

namespace VelkorGUI {

class StartPanel : public korrin::Component {
 public:
  StartPanel() : Component(Ticks::No) {}

  korrin::Ref<korrin::Transform> hand;
  korrin::Ref<korrin::Transform> handEndPos;
  korrin::Ref<korrin::Label> text1;
  korrin::Ref<korrin::Label> text2;
  std::string text;
  float moveDuration = 1.0f;
  TweenID handTween;

  void SetText();

  void OnEnable() override;

 private:
  void MoveHand();
};

}  // namespace VelkorGUI
