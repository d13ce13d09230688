#pragma once
// Sources of the render system's own passes (not materials): blob shadows and post-processing.
namespace korrin::builtin {
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kVignetteVertex;
extern const char* const kVignetteFragment;
extern const char* const kPostVertex;
extern const char* const kPostFragment;
}  // namespace korrin::builtin
