#pragma once
// The interface demo's scene, laid out on the 1080 x 1920 reference canvas. Built by the demo and
// by the layout tests, which read what it reports here.
#include <vector>

#include "korrin/core/engine.hpp"

namespace korrin {
class Label;
class RectTransform;
}  // namespace korrin

namespace korrin::app {

struct InterfaceLayout {
  // The sections: each must lie on screen and overlap no other.
  std::vector<Ref<RectTransform>> blocks;
  // Every fixed text, for size checks (canvas units) and to see that it fits its box.
  std::vector<Ref<Label>> texts;
  // Touch targets.
  std::vector<Ref<RectTransform>> buttons;
};

// Builds the scene into the active scene; fills `layout` when given. With `scriptedFinger` a
// scripted pointer drives the hint (and every other pointer reader) while the scene runs; without
// it the engine's own pointer does (a window: the player's).
void BuildInterfaceScene(InterfaceLayout* layout = nullptr, bool scriptedFinger = true);

}  // namespace korrin::app
