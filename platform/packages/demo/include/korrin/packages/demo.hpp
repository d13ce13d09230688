#pragma once
// The packages demo scene: every add-on package at work together.
//
//   a runner (a sphere) loops along a Catmull-Rom spline drawn as a line, followed by a chase
//   camera of the camera rig; an overview camera takes over every few seconds (blended);
//   pooled sparks (cones) trail the runner and return to their pool;
//   a twisting, bending, rippling column in the middle (mesh deformers);
//   a crawling dashed ring, a torus, a gradient panel and a line (vector shapes);
//   light, medium and heavy camera impulses in turn, each with an expanding ring;
//   on the interface: procedural images (star, hexagon, pentagon, rounded triangle, a stroked
//   circle, a gradient bar filling up) and a floating joystick that moves a marker the overview
//   camera watches.
//
// Build it into an empty scene with the engine current; it needs a renderer only to be seen.
#include "korrin/core/scene.hpp"

namespace korrin {

void BuildPackagesDemo(Scene& scene);

}  // namespace korrin
