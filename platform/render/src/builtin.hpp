#pragma once
// Sources of the render system's own passes (not materials): blob shadows and the vignette.
namespace korrin::builtin {
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kVignetteVertex;
extern const char* const kVignetteFragment;
}  // namespace korrin::builtin
