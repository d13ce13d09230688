/*
 * Queues messages in a ring of strings and shows them on one sliding panel. Show adds a message,
 * and ShowNext, called directly or by a repeating pump, puts the next one on the label and
 * restarts the hide timer. When that timer runs out, Hide slides the panel away, while the pump
 * keeps ticking.
 */
#include "ui/Toast.hpp"

#include <cstdio>

#include "events/TweenExt.hpp"
#include "korrin/core/datetime.hpp"

using korrin::Vec3;

void Toast::OnCreate() {
  Toast* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
  for (std::string& s : stringArray) s.reserve(64);
}

void Toast::OnEnable() {
  // Measuring again on a later enable could take the hidden position for the visible one.
  if (placed_.Try()) return;
  visiblePos = panel->localPosition();
  panel->SetLocalPosition(HiddenPos());
  panel->sceneObject().SetActive(true);
  moveOffset = panel->sizeDelta().y;
  strReadPointer = strWritePointer = -1;
}

Vec3 Toast::HiddenPos() const { return visiblePos + Vec3::up() * moveOffset; }

void Toast::Show(std::string_view _str) {
  if (Toast* self = instance.get()) self->_Show(_str);
}

void Toast::_Show(std::string_view _str) {
  AddStr(_str);
  // delayTween runs from a shown message until Hide, so an idle one means the new message need not
  // wait for the pump.
  if (!delayTween.isTweening()) {
    SlideIn();
    ShowNext();
  }
  if (!showNextTween.isTweening())
    TweenExt::setTweenId(TweenExt::Every(*this, kPumpInterval, [self = korrin::Ref<Toast>(this)] {
                           if (Toast* t = self.get()) t->ShowNext();
                         }),
                         showNextTween);
}

void Toast::AddStr(std::string_view _str) {
  strWritePointer = strWritePointer >= kSlots - 1 ? 0 : strWritePointer + 1;
  stringArray[static_cast<size_t>(strWritePointer)].assign(_str);
  // A full ring loses its oldest unread message to the new one.
  if (remainCount == kSlots) strReadPointer = (strReadPointer + 1) % kSlots;
  else ++remainCount;
}

void Toast::ShowNext() {
  if (remainCount == 0) return;
  --remainCount;
  // The pointer names the last slot read, so from -1 the first message comes from slot 0.
  strReadPointer = (strReadPointer + 1) % kSlots;
  if (!onScreen_) SlideIn();
  label->SetText(stringArray[static_cast<size_t>(strReadPointer)]);
  TweenExt::setTweenId(TweenExt::After(*this, kHideDelay, [self = korrin::Ref<Toast>(this)] {
                         if (Toast* t = self.get()) t->Hide();
                       }),
                       delayTween);
}

void Toast::SlideIn() {
  onScreen_ = true;
  hideTween.Cancel();  // a slide-out still running would fight the slide-in
  panel->SetLocalPosition(HiddenPos());
  TweenExt::setTweenId(
      TweenExt::TweenLocalPos(*panel, visiblePos, kSlideInTime).setEase(korrin::TweenEase::OutElastic), showTween);
}

void Toast::Hide() {
  onScreen_ = false;
  // The pointers start over only when nothing waits; otherwise they still name the waiting messages.
  if (remainCount == 0) strReadPointer = strWritePointer = -1;
  // The slide-in is stopped and the panel put exactly at its visible place, so the slide-out has a
  // fixed start.
  showTween.Cancel();
  panel->SetLocalPosition(visiblePos);
  TweenExt::setTweenId(TweenExt::TweenLocalPos(*panel, HiddenPos(), kSlideOutTime).setEase(korrin::TweenEase::InBack),
                       hideTween);
}

void Toast::Test() {
  const korrin::DateTime now = korrin::DateTime::Now();
  // Hours 0 and 12 both become 12, and 13 becomes 1.
  const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour12, now.minute, now.second);
  _Show(text);
}
