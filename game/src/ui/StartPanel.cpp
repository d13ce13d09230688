/*
 * Puts one text on two labels and, whenever the panel is enabled, starts a repeating tween that
 * moves the hand towards its end position.
 */
#include "game/ui/StartPanel.hpp"

#include "events/TweenExt.hpp"
#include "korrin/ui/label.hpp"

namespace VelkorGUI {

void StartPanel::SetText() {
  text1->SetText(text);
  text2->SetText(text);
}

void StartPanel::OnEnable() { MoveHand(); }

void StartPanel::MoveHand() {
  TweenExt::setTweenId(TweenExt::TweenPos(*hand, handEndPos->position(), moveDuration)
                           .setEase(korrin::TweenEase::OutSine)
                           .setRepeat(-1),
                       handTween);
}

}  // namespace VelkorGUI
