/*
 * Lists the enabled lights in enable order, so Light::main() is the first active one, and keeps an
 * engine's RenderSettings inside an engine system.
 */
#include "korrin/render/light.hpp"

#include <algorithm>
#include <vector>

namespace korrin {

namespace {
std::vector<Light*>& Lights() {
  static std::vector<Light*> r;
  return r;
}
struct RenderSettingsHolder : EngineSystem {
  RenderSettings settings;
};
}  // namespace

void Light::OnEnable() { Lights().push_back(this); }
void Light::OnDisable() {
  auto& r = Lights();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Light* Light::main() {
  for (Light* l : Lights())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

// Goes through AddSystem, so it may create the holder; Find() just looks and gives null without
// one.
RenderSettings& RenderSettings::Of(Engine& engine) { return engine.AddSystem<RenderSettingsHolder>(0).settings; }

RenderSettings* RenderSettings::Find(const Engine& engine) {
  auto* holder = engine.GetSystem<RenderSettingsHolder>();
  return holder ? &holder->settings : nullptr;
}

}  // namespace korrin
