#pragma once
// GL plumbing shared by the render sources: the context generation that GPU names are tagged with,
// draw-call counting, and shader compilation.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>

#include "korrin/render/texture.hpp"

namespace korrin::gl {

// The generation of the current context: 0 when none is current. Names made under another
// generation belong to a context that is gone.
uint32_t CurrentContext();
void SetCurrentContext(uint32_t generation);
uint32_t NewContextGeneration();

inline bool Valid(const detail::GpuName& n) { return n.name != 0 && n.context != 0 && n.context == CurrentContext(); }

// Draw calls since the counter was last reset.
extern int gDrawCalls;
extern int gTriangles;
inline void CountDraw(int triangles) {
  ++gDrawCalls;
  gTriangles += triangles;
}

// Compiles and links; on failure returns 0 and fills `error`.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string& error);

}  // namespace korrin::gl
