// GameUtil members on interface elements and the pointer.
#include <vector>

#include "korrin/core/input.hpp"
#include "korrin/ui/event_system.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "motion/GameUtil.hpp"

using namespace korrin;

float GameUtil::GetWidth(const RectTransform& rectTransform) { return rectTransform.rect().width; }

float GameUtil::GetHeight(const RectTransform& rectTransform) { return rectTransform.rect().height; }

// Passes the current y back, so the height part stays. It writes sizeDelta, whereas GetWidth reads
// the resulting rect.
void GameUtil::SetWidth(RectTransform& rectTransform, float width) {
  rectTransform.SetSizeDelta({width, rectTransform.sizeDelta().y});
}

void GameUtil::SetHeight(RectTransform& rectTransform, float height) {
  rectTransform.SetSizeDelta({rectTransform.sizeDelta().x, height});
}

bool GameUtil::ContainPoint(const RectTransform& rect, Vec2 pos) { return rect.ContainsScreenPoint(pos); }

// Tests the pointer position at the moment of the call through ContainPoint, so both methods agree
// on what counts as inside.
bool GameUtil::ContainMousePos(const RectTransform& rect) {
  Vec2 p = Input::Current().pointerPosition();
  return ContainPoint(rect, {p.x, p.y});
}

bool GameUtil::IsPointerOverUI() {
  // Kept between calls so that asking every frame allocates nothing once it has grown.
  static std::vector<RaycastResult> hits;
  EventSystem::Get().RaycastAll(Input::Current().pointerPosition(), hits);
  // The answer must be taken before the clear, which empties the list but keeps its capacity for
  // the next call.
  const bool over = !hits.empty();
  hits.clear();
  return over;
}
