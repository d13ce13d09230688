#pragma once
// Textures: pixels kept on the CPU and uploaded to GL lazily, when the renderer first draws with
// them (or after they change). So a texture can be made, filled and inspected with no GL context
// at all, and survives a context being torn down and recreated (it simply uploads again).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

enum class TextureFormat : uint8_t {
  RGBA8,  // 4 bytes per pixel, straight alpha
  R8,     // 1 byte per pixel (glyph atlases, masks)
};
enum class TextureFilter : uint8_t { Nearest, Linear };
enum class TextureWrap : uint8_t { Clamp, Repeat };

namespace detail {
// A GL object name tagged with the context it was made in, so a handle from a destroyed context
// is never used or deleted in a new one. Copies start empty.
struct GpuName {
  unsigned name = 0;
  uint32_t context = 0;
  GpuName() = default;
  GpuName(const GpuName&) {}
  GpuName& operator=(const GpuName&) { return *this; }
};
}  // namespace detail

class Texture : public Asset {
 public:
  explicit Texture(std::string name = {});
  // A texture of the given size, every pixel transparent black.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, std::string name = {});
  Texture(const Texture& other);
  ~Texture() override;

  // Reads a PNG / JPEG / BMP / TGA file as RGBA8. Throws std::runtime_error naming the file and
  // the reason; the texture is unchanged then.
  void LoadFile(const std::string& path);
  // Creates an engine asset from a file (same errors as LoadFile).
  static Texture* Load(Engine& engine, const std::string& path);

  // Shared textures: 1x1 opaque white, and a 64x64 soft round dot (particles, blob shadows).
  static const Texture& White();
  static const Texture& SoftDot();

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }

  // Re-sizes and clears to transparent black.
  void Resize(int width, int height, TextureFormat format);
  // Raw pixel rows, bottom row first (GL's order), tightly packed. Writing through pixels()
  // needs MarkDirty() (or Apply()) afterwards.
  std::span<uint8_t> pixels() { return pixels_; }
  std::span<const uint8_t> pixels() const { return pixels_; }
  // (0, 0) is the bottom-left pixel. Out-of-range coordinates are ignored / read as clear.
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  void Fill(Color c);
  // Marks a region (or everything) for upload before the next draw.
  void MarkDirty(int x, int y, int w, int h);
  void MarkDirty() { MarkDirty(0, 0, width_, height_); }
  void Apply() { MarkDirty(); }

  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Repeat;
  // Grows with every change of the pixels; lets caches tell when to rebuild.
  uint32_t revision() const { return revision_; }

  // Renderer side: the GL texture name, uploading first if needed. Needs a current context.
  unsigned GpuHandle() const;

 private:
  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA8;
  std::vector<uint8_t> pixels_;
  mutable detail::GpuName gpu_;
  mutable int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;  // empty when x1 <= x0
  mutable bool sizeChanged_ = true;
  mutable TextureFilter uploadedFilter_ = TextureFilter::Linear;
  mutable TextureWrap uploadedWrap_ = TextureWrap::Repeat;
  uint32_t revision_ = 0;
};

}  // namespace korrin
