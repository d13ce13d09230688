#pragma once
// The maths of world-space canvases (canvas.hpp), on plain matrices so that it runs without GL:
// how big a canvas's text is on screen, which pixel size its glyphs are baked at, where its quads
// sit in the world and how the text shader keeps them off the face they lie on.
#include "korrin/core/math.hpp"
#include "korrin/ui/graphic.hpp"

namespace korrin {

// Screen pixels per local unit at `localPoint` of the plane placed by `localToWorld` (its local
// x / y), seen through `viewProj` on a viewport of `viewport` pixels: the longer of the two
// projected unit axes, so a face seen at a slant is baked for its less shortened direction and
// nothing is magnified. 0 when the point is not in front of the camera.
float ProjectedPixelsPerUnit(const Mat4& viewProj, const Rect& viewport, const Mat4& localToWorld, Vec2 localPoint);

// The pixel size to bake world-space glyphs at for text `projectedPixels` high on screen, given
// the size baked now (0: none yet). Sizes are whole pixels up to 16, then steps of about 8 % up to
// 255 (larger text is drawn magnified, so a block flying at the camera bakes no huge atlas); the
// current size is kept while the text stays within one step of it, so text moving in depth
// re-bakes now and then (never every frame, never back and forth at a boundary) and is never
// drawn more than a step larger or smaller than it was baked.
int WorldGlyphPixelSize(float projectedPixels, int current);

// A canvas placement turned to face a camera with `cameraRotation`: the canvas keeps its world
// position and scale, its x and y become the camera's right and up.
Mat4 BillboardMatrix(const Mat4& canvasToWorld, const Quat& cameraRotation);

// One quad of a world-space canvas (corners in canvas units, in the canvas plane) as the
// per-instance matrix the world text shader reads: columns 0 and 1 hold the world edges from
// corner 0 to corners 3 and 1, column 3 the world corner 0, and the bottom row the uv of
// corners 0 and 2 (u0, v0, u2, v2). False for a quad that is not a parallelogram with its uv
// along its edges (the pieces of radial fills), which world space does not draw.
bool WorldQuadMatrix(const UiQuad& quad, const Mat4& canvasToWorld, Mat4& out);
// World corners of such a matrix: bottom-left, top-left, top-right, bottom-right.
void WorldQuadCorners(const Mat4& quadMatrix, Vec3 out[4]);

// The text shader writes the depth of each point moved this fraction of its distance towards
// the camera: text on a face wins the depth test against that face at any distance (it scales
// with the depth buffer's precision), and loses against anything nearer by more than that.
constexpr float kWorldTextDepthPull = 0.001f;
// Normalised device depth the text shader writes for `world` (the point itself is drawn where
// it is; only its depth is pulled).
float WorldTextDepth(const Mat4& viewProj, Vec3 cameraPosition, Vec3 world);

}  // namespace korrin
