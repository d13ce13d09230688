/*
 * Keeps an image in main memory and copies it to a GL texture when one is asked for. Edits change
 * pixels_ and widen a single dirty rectangle, so they need no GL context. GpuHandle then uploads
 * the whole image after a size change or for a new GL name, otherwise just the rectangle, and
 * clears the record. It also compares filter and wrap with the values last applied, so assigning
 * them is enough.
 */
#include "korrin/render/texture.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "gl.hpp"

namespace korrin {

namespace {
// Rounds to the nearest step: 0.5 becomes 127.5 and then 128. The clamp keeps the cast within a
// byte.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(mathf::Clamp01(v) * 255.0f)); }
}  // namespace

Texture::Texture(std::string name) : Asset(std::move(name)) {}

Texture::Texture(int width, int height, TextureFormat format, std::string name) : Asset(std::move(name)) {
  Resize(width, height, format);
}

// The GL name is not copied, since two destructors would then delete the same texture. The copy
// gets its own name and a full upload in its first GpuHandle call with a context.
Texture::Texture(const Texture& other)
    : Asset(other),
      filter(other.filter),
      wrap(other.wrap),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      pixels_(other.pixels_) {
  MarkDirty();
}

Texture::~Texture() {
  if (gl::Valid(gpu_)) glDeleteTextures(1, &gpu_.name);
}

void Texture::Resize(int width, int height, TextureFormat format) {
  // Checked before any field changes, so a failed resize leaves the texture as it was.
  if (width < 0 || height < 0) throw std::invalid_argument("Texture '" + name() + "': negative size");
  width_ = width;
  height_ = height;
  format_ = format;
  // Old pixels are discarded, not rescaled. format_ must be set before this, because the byte
  // count per pixel follows from it.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel()), 0);
  sizeChanged_ = true;
  MarkDirty();
}

void Texture::LoadFile(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // GL takes the first row as the bottom one, while image files usually start at the top.
  stbi_set_flip_vertically_on_load(1);
  // The 4 asks for RGBA whatever the file holds, so the size below can count four bytes a pixel.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    throw std::runtime_error(path + ": cannot read image (" + (why ? why : "unknown error") + ")");
  }
  width_ = w;
  height_ = h;
  format_ = TextureFormat::RGBA8;
  pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  if (name().empty()) SetName(path);
  sizeChanged_ = true;
  MarkDirty();
}

Texture* Texture::Load(Engine& engine, const std::string& path) {
  Texture probe;
  probe.LoadFile(path);  // throws before an asset exists
  Texture* t = engine.CreateAsset<Texture>(probe);
  t->SetName(path);
  return t;
}

// Not deleted, so no GL call is made for it at process exit, when the context may be gone.
const Texture& Texture::White() {
  static Texture* white = [] {
    auto* t = new Texture(1, 1, TextureFormat::RGBA8, "White");
    t->Fill(Color::white());
    return t;
  }();
  return *white;
}

const Texture& Texture::SoftDot() {
  static Texture* dot = [] {
    const int n = 64;
    auto* t = new Texture(n, n, TextureFormat::RGBA8, "SoftDot");
    t->wrap = TextureWrap::Clamp;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Samples at texel centres, so the dot is symmetric: x = 0 gives -0.984 and x = 63 gives
        // 0.984.
        float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
        float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = mathf::Clamp01(1.0f - d);
        a = a * a * (3.0f - 2.0f * a);
        t->SetPixel(x, y, Color{1.0f, 1.0f, 1.0f, a});
      }
    }
    return t;
  }();
  return *dot;
}

// Pixels outside the image are ignored. A single-channel texture keeps only red, and GetPixel
// returns it with green and blue 0 and alpha 1.
void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * static_cast<size_t>(bytesPerPixel());
  if (format_ == TextureFormat::RGBA8) {
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
  } else {
    pixels_[i] = ToByte(c.r);
  }
  MarkDirty(x, y, 1, 1);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * static_cast<size_t>(bytesPerPixel());
  if (format_ == TextureFormat::RGBA8)
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
  float v = pixels_[i] / 255.0f;
  return {v, 0.0f, 0.0f, 1.0f};
}

void Texture::Fill(Color c) {
  if (format_ == TextureFormat::RGBA8) {
    const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
  } else {
    std::fill(pixels_.begin(), pixels_.end(), ToByte(c.r));
  }
  MarkDirty();
}

// The rectangle is clipped to the image and merged into one bounding box: pixels (0, 0) and (10,
// 10) together mark 11 by 11. The revision goes up even when nothing is left after clipping.
void Texture::MarkDirty(int x, int y, int w, int h) {
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  ++revision_;
  if (x1 <= x0 || y1 <= y0) return;
  if (dirtyX1_ <= dirtyX0_ || dirtyY1_ <= dirtyY0_) {
    dirtyX0_ = x0;
    dirtyY0_ = y0;
    dirtyX1_ = x1;
    dirtyY1_ = y1;
  } else {
    dirtyX0_ = std::min(dirtyX0_, x0);
    dirtyY0_ = std::min(dirtyY0_, y0);
    dirtyX1_ = std::max(dirtyX1_, x1);
    dirtyY1_ = std::max(dirtyY1_, y1);
  }
}

// Returns 0 without a current context; otherwise the texture is left bound to the active unit.
unsigned Texture::GpuHandle() const {
  const uint32_t ctx = gl::CurrentContext();
  if (ctx == 0) return 0;
  const bool fresh = !gl::Valid(gpu_);
  if (fresh) {
    glGenTextures(1, &gpu_.name);
    gpu_.context = ctx;
    sizeChanged_ = true;
  }
  glBindTexture(GL_TEXTURE_2D, gpu_.name);
  const GLenum internal = format_ == TextureFormat::RGBA8 ? GL_RGBA8 : GL_R8;
  const GLenum fmt = format_ == TextureFormat::RGBA8 ? GL_RGBA : GL_RED;
  // With GL's default alignment of 4, rows of a single-channel image 5 wide would be read as 8
  // bytes each.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (sizeChanged_) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), std::max(1, width_), std::max(1, height_), 0, fmt,
                 GL_UNSIGNED_BYTE, pixels_.empty() ? nullptr : pixels_.data());
    sizeChanged_ = false;
    dirtyX0_ = dirtyX1_ = dirtyY0_ = dirtyY1_ = 0;
    uploadedFilter_ = filter == TextureFilter::Linear ? TextureFilter::Nearest : TextureFilter::Linear;  // force
  } else if (dirtyX1_ > dirtyX0_ && dirtyY1_ > dirtyY0_) {
    const int bpp = bytesPerPixel();
    // Makes GL step a full image row between the rectangle's rows. It is reset below because the
    // setting would affect later uploads too.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    const uint8_t* start = pixels_.data() + (static_cast<size_t>(dirtyY0_) * static_cast<size_t>(width_) + static_cast<size_t>(dirtyX0_)) * static_cast<size_t>(bpp);
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_, fmt,
                    GL_UNSIGNED_BYTE, start);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    dirtyX0_ = dirtyX1_ = dirtyY0_ = dirtyY1_ = 0;
  }
  // A new texture must get a filter here: GL's default expects mipmaps, and none are uploaded.
  if (fresh || uploadedFilter_ != filter || uploadedWrap_ != wrap) {
    const GLint f = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
    const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    uploadedFilter_ = filter;
    uploadedWrap_ = wrap;
  }
  return gpu_.name;
}

}  // namespace korrin
