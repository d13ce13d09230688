#pragma once
// GL plumbing shared by the render sources: the context generation that GPU names are tagged with,
// draw-call counting, and shader compilation.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2
#else
#include <epoxy/gl.h>
#endif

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

// Frames the CPU may run ahead of the rasteriser: before frame N is drawn, frame N - 2 must be
// done. Unbounded, a software rasteriser queues frame after frame and memory grows without end.
constexpr int kFramesInFlight = 2;
#ifdef __EMSCRIPTEN__
// The browser paces the frames itself, and signals a WebGL fence only between frames: no waiting.
constexpr bool kFencedFrames = false;
#else
constexpr bool kFencedFrames = true;
#endif

// Room for data rewritten every frame (instances, shadows, the vignette, overlay vertices): one
// buffer per frame in flight, so this frame's writes never touch storage a queued frame still
// reads, and each keeps its size, growing only when the content does. Nothing is orphaned or
// reallocated in steady state.
class StreamBuffer {
 public:
  void Create();
  void Destroy();
  // Starts filling the buffer of frame slot `slot` from its beginning.
  void Begin(int slot);
  // Copies `bytes` in and returns their byte offset in the buffer, which is left bound to
  // GL_ARRAY_BUFFER. A full buffer grows: draws made before keep the storage they read.
  size_t Write(const void* data, size_t bytes);
  GLuint name() const { return names_[slot_]; }

 private:
  GLuint names_[kFramesInFlight] = {};
  size_t capacity_[kFramesInFlight] = {};
  size_t cursor_ = 0;
  int slot_ = 0;
};

// Compiles and links; on failure returns 0 and fills `error`.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string& error);

}  // namespace korrin::gl
