#pragma once
// SwipeWrapper: one push of the named axes becomes one swipe, a unit direction handed to every
// receiver once, at the start of the push; the next swipe needs both axes back at rest first.
#include <functional>
#include <string_view>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace GameInput {

class SwipeWrapper : public korrin::Component {
 public:
  static constexpr std::string_view HorizontalStr = "Horizontal";
  static constexpr std::string_view VerticalStr = "Vertical";

  // Receivers of each swipe (set per scene).
  std::vector<std::function<void(korrin::Vec2)>> OnDelta;
  bool axisInputing = false;
  korrin::Vec2 swipeVector;

  // Hands `delta` to every receiver, only while the component is enabled; other sources may
  // inject swipes through it.
  void OnDeltaVec(korrin::Vec2 delta);

  void OnUpdate() override;
};

}  // namespace GameInput
