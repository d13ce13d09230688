/*
 * Builds a result card in code from a style: a panel, a score label and a row of stars, all placed
 * from their parent's centre. The card's own behaviour is attached last, once the label and stars
 * it refers to exist, and the returned parts give the caller access to the pieces.
 */
#include "game/ui/ResultCardBuilder.hpp"

#include "game/ui/CardUI.hpp"
#include "game/ui/StarUI.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"

namespace VelkorGUI {
namespace {

korrin::RectTransform* Place(korrin::SceneObject* o, korrin::Vec2 centre, korrin::Vec2 size) {
  korrin::RectTransform* rt = korrin::RectTransform::Of(*o);
  // Both anchors meet at the parent's centre, so the size stays fixed when the parent is resized
  // and the position is an offset from that centre.
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(centre);
  return rt;
}

}  // namespace

ResultCardParts BuildResultCard(korrin::Transform& parent, const ResultCardStyle& style) {
  ResultCardParts parts;
  korrin::SceneObject* cardObj = korrin::CreateUiObject("Result Card", &parent);
  korrin::RectTransform* card = Place(cardObj, {0, 0}, style.size);
  korrin::Image* back = cardObj->AddComponent<korrin::Image>();
  back->SetColor(style.panel);
  back->cornerRadius = 26;
  parts.card = card;

  korrin::SceneObject* scoreObj = korrin::CreateUiObject("Score", card);
  // The label is 60 narrower than the card, which leaves 30 free on each side.
  Place(scoreObj, {0, style.scoreY}, {style.size.x - 60, style.scoreFontSize + 24});
  korrin::Label* score = scoreObj->AddComponent<korrin::Label>();
  score->SetText("SCORE 0");
  score->fontSize = style.scoreFontSize;
  score->bold = true;
  score->SetColor(style.ink);
  score->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
  score->wordWrap = false;
  parts.score = score;

  const float count = static_cast<float>(style.starDelays.size());
  for (size_t i = 0; i < style.starDelays.size(); ++i) {
    korrin::SceneObject* star = korrin::CreateUiObject("Star", card);
    // Centres the row on the card: three stars at a spacing of 100 land at -100, 0 and 100, two at
    // -50 and 50.
    const float x = (static_cast<float>(i) - (count - 1) * 0.5f) * style.starSpacing;
    Place(star, {x, style.starY}, {style.starSize, style.starSize});
    // StarUI spins and scales this child, so the outer star object keeps its place and size in the
    // row.
    korrin::SceneObject* core = korrin::CreateUiObject("Star Core", &star->transform());
    Place(core, {0, 0}, {style.starSize, style.starSize});
    auto* img = core->AddComponent<korrin::ProceduralImage>();
    img->SetDrawShape(korrin::DrawShape::NStarPolygon);
    img->SetStarPolygonSideCount(5);
    img->SetStarPolygonInset(style.starSize * 0.25f);
    img->SetStarPolygonCornerRadius(style.starSize * 0.05f);
    img->SetColor(style.star);
    const float delay = style.starDelays[i];
    parts.stars.emplace_back(star->AddComponentWith<StarUI>([&](StarUI& s) {
      // Set in the callback because StarUI::OnCreate can call Hide, which dereferences starCore.
      s.starCore = &core->transform();
      s.showDelay = delay;
    }));
  }
  // CardUI reads the label and the stars in OnEnable, so both must be handed over here and not
  // after the call.
  parts.cardUI = cardObj->AddComponentWith<CardUI>([&](CardUI& c) {
    c.scoreLabel = score;
    c.stars = parts.stars;
  });
  return parts;
}

}  // namespace VelkorGUI
