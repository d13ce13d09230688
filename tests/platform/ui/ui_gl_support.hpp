#pragma once
// An offscreen renderer for the interface's GL tests.
#include <exception>
#include <string>

#include "korrin/render/light.hpp"
#include "korrin/render/render_system.hpp"
#include "korrin_test/gl_context.hpp"

namespace korrin_test {

// Opens a headless w x h renderer on `engine` with a black clear colour; null, with the reason
// in `why`, when no GL context can be made (the caller then says KORRIN_NO_GL_CONTEXT(why)).
inline korrin::RenderSystem* OpenOffscreen(korrin::Engine& engine, int w, int h, std::string& why) {
  korrin::WindowSettings s;
  s.width = w;
  s.height = h;
  s.headless = true;
  s.highDpi = false;
  s.installInput = false;
  try {
    korrin::RenderSystem* rs = &korrin::RenderSystem::Open(engine, s);
    korrin::RenderSettings::Current().clearColor = korrin::Color::black();
    return rs;
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
}

}  // namespace korrin_test
