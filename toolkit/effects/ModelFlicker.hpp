#pragma once
// ModelFlicker: a scene object takes the opposite of its rest visibility in the on-phases of a
// blink (a hidden object shows, a shown one hides).
#include "effects/Flicker.hpp"

class ModelFlicker : public Flicker {
 public:
  korrin::Ref<korrin::SceneObject> go;

 protected:
  void StoreState() override;
  void UpdateState() override;

 private:
  bool isActive = false;  // visibility in the on-state
};
