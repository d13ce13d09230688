/*
 * Turns pointer callbacks into clicks and a tint on a Graphic. The pointer handlers only set the
 * hovered and pressed flags, and state() combines them with interactability each time it is asked.
 * OnUpdate feeds the resulting colour through ApplyTint, which fades over unscaled time. A click
 * goes through Press, which checks interactability again before running the onClick listeners.
 */
#include "korrin/ui/button.hpp"

#include <algorithm>

#include "korrin/core/engine.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/graphic.hpp"

namespace korrin {

int UiEvent::AddListener(std::function<void()> f) {
  int token = nextToken_++;
  listeners_.push_back({token, std::move(f)});
  return token;
}

void UiEvent::RemoveListener(int token) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [token](const Listener& l) { return l.token == token; }),
                   listeners_.end());
}

void UiEvent::Invoke(const Object* owner) {
  // By index over a size taken now: a listener may add more (they run from the next call on).
  const size_t n = listeners_.size();
  // The second test ends the loop early when a listener removes others during the call and the
  // list becomes shorter than n.
  for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
    if (!listeners_[i].f) continue;
    Engine::Guard(owner, "onClick", [&] { listeners_[i].f(); });
  }
}

// A copy starts at rest, with the same settings and listeners.
Button::Button(const Button& other)
    : Component(other),
      IPointerEnterHandler(other),
      IPointerExitHandler(other),
      IPointerDownHandler(other),
      IPointerUpHandler(other),
      IPointerClickHandler(other),
      interactable(other.interactable),
      colors(other.colors),
      targetGraphic(other.targetGraphic),
      onClick(other.onClick) {}

Graphic* Button::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

// Walks from the button's own object to the root, and one enabled CanvasGroup that is not
// interactable is enough to refuse. A group with ignoreParentGroups still has its own flag tested
// before it ends the walk.
bool Button::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    CanvasGroup* g = t->sceneObject().GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

Button::State Button::state() const {
  if (!IsInteractable()) return State::Disabled;
  // Pressing and then sliding off gives Normal, and sliding back on gives Pressed again, because
  // pressed_ lasts until the release.
  if (pressed_ && hovered_) return State::Pressed;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

Color Button::TargetTint() const {
  Color c;
  switch (state()) {
    case State::Normal: c = colors.normal; break;
    case State::Highlighted: c = colors.highlighted; break;
    case State::Pressed: c = colors.pressed; break;
    case State::Disabled: c = colors.disabled; break;
  }
  return c * colors.colorMultiplier;
}

void Button::ApplyTint(bool instant) {
  Graphic* g = graphic();
  if (!g) return;
  Color target = TargetTint();
  if (instant || colors.fadeDuration <= 0.0f) {
    fadeFrom_ = fadeTo_ = target;
    fadeTime_ = colors.fadeDuration;
    g->SetTint(target);
    return;
  }
  // A new target starts from the tint now shown, so a fade interrupted halfway turns without a
  // jump.
  if (!(target == fadeTo_)) {
    fadeFrom_ = g->tint();
    fadeTo_ = target;
    fadeTime_ = 0.0f;
  }
  fadeTime_ += Time::unscaledDeltaTime();
  g->SetTint(Color::Lerp(fadeFrom_, fadeTo_, fadeTime_ / colors.fadeDuration));
}

void Button::OnStart() { ApplyTint(true); }

void Button::OnUpdate() { ApplyTint(false); }

void Button::OnDisable() {
  // Cleared here because the event system skips disabled components, so no exit or release would
  // arrive to do it.
  hovered_ = pressed_ = false;
  if (Graphic* g = graphic()) g->SetTint(Color::white());  // a switched-off button leaves its graphic untinted
}

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke(this);
}

void Button::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Button::OnPointerExit(PointerEventData&) { hovered_ = false; }
void Button::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace korrin
