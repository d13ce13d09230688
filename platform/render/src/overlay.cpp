/*
 * Turns rectangles into four-cornered overlay quads and collects them in a batch in the order
 * added.
 */
#include "korrin/render/overlay.hpp"

namespace korrin {

OverlayQuad OverlayQuad::FromRect(Rect r, Color color, const Texture* texture) {
  OverlayQuad q;
  q.corners[0] = {r.xMin(), r.yMin()};
  q.corners[1] = {r.xMin(), r.yMax()};
  q.corners[2] = {r.xMax(), r.yMax()};
  q.corners[3] = {r.xMax(), r.yMin()};
  q.color = color;
  q.texture = texture;
  // Sizes are stored as positive numbers, so a rectangle with width -20 gives 20.
  q.params = {r.width < 0 ? -r.width : r.width, r.height < 0 ? -r.height : r.height, 0.0f, 0.0f};
  return q;
}

OverlayBatch::OverlayBatch() { quads_.reserve(kInitialQuads); }

void OverlayBatch::Add(const OverlayQuad& q) { quads_.push_back(q); }

}  // namespace korrin
