// TweenExt members on renderers.
#include "events/TweenExt.hpp"
#include "korrin/render/renderer.hpp"

// The renderer is looked up at each call; the check must precede the dereference, and the
// exception names the object.
korrin::Color TweenExt::LeanColor(korrin::Transform& t) {
  const korrin::Renderer* r = t.GetComponent<korrin::Renderer>();
  if (!r) throw korrin::MissingReference("TweenExt::LeanColor: '" + t.sceneObject().name() + "' has no renderer");
  return r->color();
}
