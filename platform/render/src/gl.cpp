/*
 * Holds what the render sources share: the current context generation, the draw counters, the
 * per-frame stream buffers and the program builder. A StreamBuffer needs Create() first, then for
 * a frame Begin() with its slot followed by the Write() calls; Destroy() needs the same context
 * current. BuildProgram() sends both stages through Compile(), where ForThisContext() adapts the
 * source on the web.
 */
#include "gl.hpp"

#include <algorithm>
#include <vector>

namespace korrin::gl {

namespace {
uint32_t gCurrent = 0;
// Starts at 1 because 0 stands for no context.
uint32_t gNextGeneration = 1;
}  // namespace

int gDrawCalls = 0;
int gTriangles = 0;

uint32_t CurrentContext() { return gCurrent; }
void SetCurrentContext(uint32_t generation) { gCurrent = generation; }
uint32_t NewContextGeneration() { return gNextGeneration++; }

// Makes names only; capacity_ stays 0, so the first Write() with data allocates the storage.
void StreamBuffer::Create() { glGenBuffers(kFramesInFlight, names_); }

void StreamBuffer::Destroy() {
  glDeleteBuffers(kFramesInFlight, names_);
  for (int i = 0; i < kFramesInFlight; ++i) {
    names_[i] = 0;
    capacity_[i] = 0;
  }
}

void StreamBuffer::Begin(int slot) {
  slot_ = slot;
  cursor_ = 0;
}

size_t StreamBuffer::Write(const void* data, size_t bytes) {
  constexpr size_t kAlign = 16, kMinimum = 64 * 1024;
  glBindBuffer(GL_ARRAY_BUFFER, names_[slot_]);
  // Rounds up to a multiple of 16: a cursor at 20 gives offset 32.
  size_t at = (cursor_ + kAlign - 1) / kAlign * kAlign;
  if (at + bytes > capacity_[slot_]) {
    // A larger buffer that starts with what this frame wrote so far, so the offsets handed out
    // stay good; draws already made keep reading the old one, which GL frees after them.
    const size_t capacity = std::max({kMinimum, at + bytes, capacity_[slot_] * 2});
    GLuint grown = 0;
    glGenBuffers(1, &grown);
    glBindBuffer(GL_COPY_WRITE_BUFFER, grown);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (cursor_ > 0) {
      glBindBuffer(GL_COPY_READ_BUFFER, names_[slot_]);
      glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, static_cast<GLsizeiptr>(cursor_));
    }
    glDeleteBuffers(1, &names_[slot_]);
    names_[slot_] = grown;
    capacity_[slot_] = capacity;
    glBindBuffer(GL_ARRAY_BUFFER, grown);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  cursor_ = at + bytes;
  return at;
}

namespace {
#ifdef __EMSCRIPTEN__
// Shaders are written for GLSL 3.30; WebGL 2 takes GLSL ES 3.00, which wants default precisions and
// has no noperspective (the shaders use it only where w is 1, so perspective-correct is the same).
std::string ForThisContext(const std::string& source) {
  std::string out = source;
  const std::string desktop = "#version 330 core";
  if (out.rfind(desktop, 0) == 0)
    out.replace(0, desktop.size(),
                "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;");
  // Searches on from the erased position, since the text behind it has moved up.
  for (size_t at = out.find("noperspective "); at != std::string::npos; at = out.find("noperspective ", at))
    out.erase(at, sizeof "noperspective " - 1);
  return out;
}
#else
const std::string& ForThisContext(const std::string& source) { return source; }
#endif

GLuint Compile(GLenum type, const std::string& original, std::string& error) {
  GLuint s = glCreateShader(type);
  // On the web this binds a temporary string, whose life the reference extends, so src stays valid
  // until glShaderSource has copied it.
  const auto& source = ForThisContext(original);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so log.data() is a valid empty string when the driver gives no
    // log.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are just flagged here; GL frees them together with the program, so deleting p
  // is enough from now on.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, log.data());
    error = std::string("link: ") + log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace korrin::gl
