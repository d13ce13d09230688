#pragma once
// The result card's objects: a rounded panel with the score line and a row of stars, each star a
// StarUI over a five-pointed star image that grows and spins, and the CardUI that plays them.
// The game's win panel and the interface demo build the same card.
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class Label;
class RectTransform;
class Transform;
}  // namespace korrin

namespace VelkorGUI {

class CardUI;
class StarUI;

// The card rests at its parent's centre: CardUI flies it to local (0, 0, 0) whenever it shows.
struct ResultCardStyle {
  korrin::Vec2 size{600, 350};
  korrin::Color panel{0.18f, 0.2f, 0.36f, 0.97f};
  korrin::Color ink = korrin::Color::white();
  korrin::Color star{1.0f, 0.72f, 0.3f, 1};
  float scoreY = 110;  // the score line's centre above the card's centre
  float scoreFontSize = 56;
  float starY = 0;
  float starSize = 120;
  float starSpacing = 140;
  std::vector<float> starDelays{0.7f, 0.9f, 1.1f};  // one star per entry
};

struct ResultCardParts {
  korrin::Ref<korrin::RectTransform> card;
  korrin::Ref<korrin::Label> score;
  std::vector<korrin::Ref<StarUI>> stars;
  korrin::Ref<CardUI> cardUI;
};

// Builds the card under `parent` (an interface object). The CardUI is added last, so it finds its
// stars made; it plays whenever the card's panel becomes active.
ResultCardParts BuildResultCard(korrin::Transform& parent, const ResultCardStyle& style = {});

}  // namespace VelkorGUI
