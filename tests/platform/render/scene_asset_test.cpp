// Materials and textures a scene owns go with it; the next scene's, often at the same addresses,
// draw as themselves and not with what the renderer made of the old ones.
#include <gtest/gtest.h>

#include "gl_fixture.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/render/texture.hpp"

using namespace korrin;
using korrin_render_test::ExpectColor;

namespace {

class SceneAssetDraw : public korrin_render_test::GlTest {
 protected:
  // A textured quad on the left, a plain one on the right, in colours of their own per load.
  void Build(Color texel, Color plain) {
    SceneObject* o = SceneObject::Create("Camera");
    o->transform().SetPosition({0, 0, -10});
    o->transform().LookAt({0, 0, 0});
    cam = o->AddComponent<Camera>();
    cam->backgroundColor = Color::black();
    Texture* t = engine.CreateSceneAsset<Texture>(1, 1);
    t->SetPixel(0, 0, texel);
    t->Apply();
    Material* textured = engine.CreateSceneAsset<Material>(&Shader::Unlit());
    textured->SetMainTexture(t);
    Material* flat = engine.CreateSceneAsset<Material>(&Shader::Unlit());
    flat->SetColor(plain);
    for (auto [x, m] : {std::pair{-1.5f, textured}, std::pair{1.5f, flat}}) {
      SceneObject* q = SceneObject::Create("Quad");
      q->transform().SetPosition({x, 0, 0});
      q->transform().SetLocalScale({2.5f, 2.5f, 1});
      q->AddComponent<MeshRenderer>(PrimitiveType::Quad, m)->castShadows = false;
    }
    texture = t;
  }

  Camera* cam = nullptr;
  Ref<Texture> texture;
};

TEST_F(SceneAssetDraw, EachLoadDrawsWithItsOwnMaterialsAndTextures) {
  const Color looks[2][2] = {{Color::red(), Color::green()}, {Color::cyan(), Color::yellow()}};
  engine.SetSceneList({{"A", [&](Scene&) { Build(looks[0][0], looks[0][1]); }},
                       {"B", [&](Scene&) { Build(looks[1][0], looks[1][1]); }}});
  const size_t assets = engine.assetCount();
  for (int load = 0; load < 6; ++load) {
    SCOPED_TRACE(load);
    Ref<Texture> before = texture;
    engine.LoadSceneNow(load % 2);
    EXPECT_FALSE(before) << "the previous scene's texture is gone";
    EXPECT_EQ(engine.assetCount(), assets + 3);
    Step();
    Grab();
    ExpectColor(At(cam->WorldToScreenPoint({-1.5f, 0, 0})), looks[load % 2][0], 0.02f, "textured quad");
    ExpectColor(At(cam->WorldToScreenPoint({1.5f, 0, 0})), looks[load % 2][1], 0.02f, "plain quad");
  }
}

}  // namespace
