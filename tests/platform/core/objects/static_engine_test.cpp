// An engine kept in a static object goes after main returns, when function-local statics may be gone
// already; its objects must still release their ids safely (the sanitizer build checks the exit).
#include <gtest/gtest.h>

#include <optional>

#include "korrin/core/engine.hpp"

namespace {
std::optional<korrin::Engine> gEngine;

struct Holder : korrin::Component {
  korrin::Ref<korrin::SceneObject> other;
};
}  // namespace

TEST(StaticEngine, ObjectsOfAnEngineInAStaticGoAfterMain) {
  gEngine.emplace();
  korrin::SceneObject* a = korrin::SceneObject::Create("a");
  korrin::SceneObject* b = korrin::SceneObject::CreateChild(a->transform(), "b");
  a->AddComponent<Holder>()->other = b;
  gEngine->RunFrames(3, 0.02);
  EXPECT_EQ(a->transform().childCount(), 1);
  // Left for the static's destructor at exit.
}
