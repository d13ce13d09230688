// The state each flicker subclass captures and applies.
#include "effects/CanvasFlicker.hpp"
#include "effects/ColorFlicker.hpp"
#include "effects/ModelFlicker.hpp"
#include "effects/ScaleFlicker.hpp"
#include "korrin/render/material.hpp"

void CanvasFlicker::StoreState() { fromColor = mainRenderer->color(); }

void CanvasFlicker::UpdateState() { mainRenderer->SetColor(stateOn ? toColor : fromColor); }

// The type must not change between this capture and the writes: fromColor holds the colour of one
// property, and UpdateState picks the property by the type it finds then.
void ColorFlicker::StoreState() {
  korrin::Material& own = mainRenderer->material();
  switch (type) {
    case ColorFlickerType::Color:
      fromColor = own.GetColor(BaseColor);
      break;
    case ColorFlickerType::Alpha:
      fromColor = own.GetColor(BaseColor);
      // Overwrites the public toColor, so that UpdateState can handle alpha like a colour blink. A
      // rest colour of (1, 0, 0, 1) with toAlpha 0 gives (1, 0, 0, 0).
      toColor = fromColor.WithAlpha(toAlpha);
      break;
    case ColorFlickerType::Emission:
      fromColor = own.GetColor(EmissionColor);
      break;
  }
}

void ColorFlicker::UpdateState() {
  korrin::Material& own = mainRenderer->material();
  if (isEmissionType()) own.SetColor(EmissionColor, stateOn ? toEmissionColor : fromColor);
  else own.SetColor(BaseColor, stateOn ? toColor : fromColor);
}

void ColorFlicker::ResetEmission() {
  const korrin::Material* shared = mainRenderer->sharedMaterial();
  toEmissionColor = shared ? shared->GetColor(EmissionColor) : korrin::Color{0, 0, 0, 0};
}

// Holds the opposite of the rest visibility: a hidden object gives true, so the on-phase shows it
// and the off-phase hides it again.
void ModelFlicker::StoreState() { isActive = !go->activeSelf(); }

void ModelFlicker::UpdateState() { go->SetActive(stateOn ? isActive : !isActive); }

void ScaleFlicker::StoreState() { orgScale = mainRenderer->localScale(); }

// Scales from the captured value, not the current one, so repeated flips do not compound.
void ScaleFlicker::UpdateState() { mainRenderer->SetLocalScale(stateOn ? orgScale * targetScale : orgScale); }
