#pragma once
// Buttons: a clickable element with colour-tint feedback.
//
// States, from the event system: disabled (not interactable: the button's own flag, or a canvas group
// above with interactable off), pressed (the pointer went down on it and is still held over it),
// highlighted (hovered), normal. The state's colour times colorMultiplier becomes the target
// graphic's tint (not its colour, so colour tweens keep working), fading over fadeDuration seconds
// of unscaled time.
#include <functional>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/object.hpp"
#include "korrin/ui/event_system.hpp"

namespace korrin {

class Graphic;

// A list of parameterless callbacks.
class UiEvent {
 public:
  // Returns a token for RemoveListener.
  int AddListener(std::function<void()> f);
  void RemoveListener(int token);
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  // Calls every listener in the order added; an exception is logged against `owner` and the rest
  // still run.
  void Invoke(const Object* owner = nullptr);

 private:
  struct Listener {
    int token;
    std::function<void()> f;
  };
  std::vector<Listener> listeners_;
  int nextToken_ = 1;
};

struct ColorBlock {
  Color normal = Color::white();
  Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;  // seconds, unscaled; 0 switches at once
};

class Button : public Component,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  Button() = default;
  Button(const Button& other);

  bool interactable = true;
  ColorBlock colors;
  // The graphic tinted by the state; when unset, the first graphic on the button's object.
  Ref<Graphic> targetGraphic;
  UiEvent onClick;

  // Own flag, enabled, and every canvas group above interactable.
  bool IsInteractable() const;
  State state() const;

  // Clicks as if the pointer had (for keyboard or tests); does nothing when not interactable.
  void Press();

  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  Graphic* graphic() const;
  Color TargetTint() const;
  void ApplyTint(bool instant);

  bool hovered_ = false;
  bool pressed_ = false;
  Color fadeFrom_ = Color::white();
  Color fadeTo_ = Color::white();
  float fadeTime_ = 0.0f;
};

}  // namespace korrin
