/*
 * Steps a label through its strings with a repeating timer, then clears it with a second one. Both
 * timers use countDownTween, and their callbacks hold a Ref, so they do nothing once the component
 * is gone.
 */
#include "ui/CountDownLabel.hpp"

#include "events/TweenExt.hpp"

void CountDownLabel::OnCreate() {
  if (UID.empty()) return;
  // UID only decides whether to listen; the callback does not compare it with anything in the
  // event.
  TweenExt::Add(*this, startEvent, [self = korrin::Ref<CountDownLabel>(this)] {
    if (CountDownLabel* c = self.get()) c->StartCountDown();
  });
}

void CountDownLabel::StartCountDown() {
  index = 0;
  if (stringList.empty()) {
    // The library repeats a call counted 0 without end; there is nothing to count down.
    countDownTween.Cancel();
    return;
  }
  TweenExt::setTweenId(TweenExt::After(*this, kStep,
                                       [self = korrin::Ref<CountDownLabel>(this)] {
                                         if (CountDownLabel* c = self.get()) c->ShowStep();
                                       })
                           .setRepeat(static_cast<int>(stringList.size()))
                           .setOnCompleteOnStart(),
                       countDownTween);
}

void CountDownLabel::ShowStep() {
  // Ends quietly if the list was shortened during the count; endEvent is then not sent from here.
  if (index < 0 || static_cast<size_t>(index) >= stringList.size()) return;
  label->SetText(stringList[static_cast<size_t>(index)]);
  ++index;
  if (static_cast<size_t>(index) == stringList.size()) EndStep();
}

void CountDownLabel::EndStep() {
  TweenExt::setTweenId(TweenExt::After(*this, kStep,
                                       [self = korrin::Ref<CountDownLabel>(this)] {
                                         if (CountDownLabel* c = self.get()) c->label->SetText("");
                                       }),
                       countDownTween);
  // Dispatched after the clearing timer is stored, so a handler that restarts the count does not
  // get its new handle overwritten.
  TweenExt::Dispatch(*this, endEvent, UID);
}
