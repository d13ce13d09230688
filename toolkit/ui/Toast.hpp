#pragma once
// Toast: one message panel that slides in from above, shows queued messages one after another and
// slides out again.
//
//   Toast::Show("Saved");
//
// Messages go into a ring of 15 slots; when all 15 wait unread, a new one replaces the oldest
// unread one. The first message (with the panel hidden) slides the panel in and shows at once;
// after that a pump every 0.5 s puts the next waiting message on the label, so each one stays at
// least until the next tick. The panel slides out 1.6 s after the last message was put on screen.
// A message that arrives just before the panel slides out is shown by the next tick, which slides
// the panel in again.
//
// Slide in: from the hidden position (`visiblePos` + up x `moveOffset`) to `visiblePos` in 0.5 s,
// easing out elastic. Slide out: from `visiblePos` to the hidden position in 0.2 s, easing in back.
// When first active the toast takes `visiblePos` from the panel's local position, puts the panel at
// the hidden position for the configured `moveOffset`, activates it, and from then on hides it by
// its own height (its size delta y).
//
// Single instance: a new Toast destroys the older component (not its object) at creation.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "motion/TryTrue.hpp"

class Toast : public korrin::Component {
 public:
  Toast() : Component(Ticks::No) {}

  static constexpr int kSlots = 15;
  static constexpr float kPumpInterval = 0.5f;
  static constexpr float kHideDelay = 1.6f;
  static constexpr float kSlideInTime = 0.5f;
  static constexpr float kSlideOutTime = 0.2f;

  korrin::Ref<korrin::Label> label;         // set per scene
  korrin::Ref<korrin::RectTransform> panel;  // set per scene
  korrin::Vec3 visiblePos{0, 0, 0};
  float moveOffset = 60.0f;
  TweenID showTween;
  TweenID hideTween;
  TweenID delayTween;
  TweenID showNextTween;
  std::array<std::string, kSlots> stringArray;
  int32_t strReadPointer = -1;
  int32_t strWritePointer = -1;
  uint32_t remainCount = 0;

  static inline korrin::Ref<Toast> instance;

  // Queues a message on the live toast; nothing when there is none.
  static void Show(std::string_view _str);

  // Queues the local time as "hh:mm:ss" on the 12-hour clock (a check for a button).
  void Test();

  void OnCreate() override;
  void OnEnable() override;

 private:
  void _Show(std::string_view _str);
  void AddStr(std::string_view _str);
  void ShowNext();
  void SlideIn();
  void Hide();
  korrin::Vec3 HiddenPos() const;

  TryTrue placed_;
  bool onScreen_ = false;  // slid in and not slid out since
};
