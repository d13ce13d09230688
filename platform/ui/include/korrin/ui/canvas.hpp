#pragma once
// Canvases, canvas groups and rect masks.
//
// A root canvas is a screen-space layer: its object's rect transform covers the whole screen, its
// world space is screen pixels (origin bottom-left, y up) and its local units are canvas units.
// The scale factor maps a reference resolution (1080 x 1920, portrait) to the screen:
//
//   ScaleWithScreenSize + Expand (the default): factor = min(width / 1080, height / 1920). The whole
//     reference area always fits: on a narrower screen than 9:16 the width matches, on a wider one
//     the height matches, and the canvas grows in the other direction. 540 x 960 gives 0.5.
//   Shrink: max of the two ratios (the reference area always covers the screen).
//   MatchWidth / MatchHeight: that ratio alone.
//   ConstantPixelSize: constantScaleFactor, whatever the screen.
//
// The canvas follows the screen size at the start of every frame (and when it is enabled); its
// children keep their anchored positions and stretch with it.
//
// A canvas on an object below another canvas is a nested canvas: with overrideSorting it draws as a
// layer of its own, ordered by sortingOrder among the root canvases; without it, it draws in place.
//
// A root canvas under an ordinary scene object still covers the screen: it undoes its parent's
// placement whenever that changes (checked at the start of every frame and before drawing and hit
// testing), so it never takes on the object's position, rotation or scale.
//
// World space (renderMode = WorldSpace): the canvas lives in the scene instead. Nothing fits it to
// the screen; its rect transform is placed by its transform like any object (position, rotation and
// scale of its own and its parents': a label lying flat on a block's top face is a world-space canvas
// on a child of the block, turned 90 degrees about x). Its own local scale is the number of world
// units per canvas unit (SetWorldUnitsPerUnit), its sizeDelta the canvas size in canvas units. Labels,
// rich labels and images below it keep their API. The renderer draws them with the 3D scene: depth
// tested against it (a nearer block hides them), never fighting the face they lie on, with their own
// material (a block's material swap leaves its text alone), glyphs baked at their projected size on
// screen. faceCamera turns the canvas to the camera (billboard) at draw time, keeping its position and
// scale. Screen-space only: pointer hits (numbers on blocks never make the pointer count as over
// the interface), rect masks, rounded corners (square in world space),
// custom image materials (plain texture times colour there) and radial fills (not drawn there).
// A canvas's mode is its root canvas's.
#include <string>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

class RectTransform;
class SceneObject;
class Transform;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { Expand, Shrink, MatchWidth, MatchHeight };
enum class CanvasRenderMode { ScreenSpace, WorldSpace };

class Canvas : public Component {
 public:
  Canvas();
  Canvas(const Canvas& other);

  // Creates an object with a rect transform and a canvas: a root canvas unless `parent` is given.
  static Canvas* Create(std::string name = "Canvas", Transform* parent = nullptr);
  // Creates a world-space canvas of `size` canvas units, `worldUnitsPerUnit` world units each, at
  // the origin of `parent` (or of the world), facing -z like a quad.
  static Canvas* CreateWorldSpace(std::string name, Transform* parent, Vec2 size, float worldUnitsPerUnit = 0.01f);

  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  ScreenMatchMode matchMode = ScreenMatchMode::Expand;
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float constantScaleFactor = 1.0f;

  // Draw order among layers: lower first (behind). Ties: the canvas enabled first is behind.
  // World space: the order among transparent draw items (higher later, before depth decides).
  int sortingOrder = 0;
  // For a nested canvas: draw as a layer of its own ordered by sortingOrder.
  bool overrideSorting = false;

  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  // World space: turn towards the camera when drawn, about the canvas's own position (a pooled
  // label at a world point that should face the camera is a world-space canvas of its own).
  bool faceCamera = false;
  // World space: the canvas's local scale, uniform.
  float worldUnitsPerUnit() const;
  void SetWorldUnitsPerUnit(float units);
  // True when this canvas's root is a world-space canvas.
  bool isWorldSpace() const;

  // The factor a root canvas uses for the current screen size (also for a nested canvas: its root's).
  float scaleFactor() const;
  // Scale factor the given rules give for a screen of width x height pixels.
  static float ComputeScaleFactor(CanvasScaleMode mode, ScreenMatchMode match, Vec2 reference, float constant,
                                  int width, int height);

  bool isRootCanvas() const;
  // The root canvas above (or this one).
  Canvas* rootCanvas();
  RectTransform* rectTransform() const;
  // True when this canvas starts a layer of its own (a root canvas, or nested with overrideSorting).
  bool isLayer() const { return isRootCanvas() || overrideSorting; }
  // Registration order, for stable draw order between equal sorting orders.
  uint64_t serial() const { return serial_; }

  // Fits a root canvas to the current screen size and scale settings now (the system does it every
  // frame). Returns true when anything changed.
  bool ApplyScreenSize();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  int appliedWidth_ = -1;
  int appliedHeight_ = -1;
  float appliedScale_ = -1.0f;
  Mat4 appliedParent_;  // the parent's world matrix the placement was last undone for
  Ref<Component> worldRenderer_;  // world space: the renderer that draws this canvas
  uint64_t serial_ = 0;
};

// Multiplies the alpha of every graphic below it (itself included) and gates interaction.
// Nested groups combine: alpha multiplies, interactable and blocksRaycasts must all be true.
// ignoreParentGroups makes this group the start of the chain again.
class CanvasGroup : public Component {
 public:
  CanvasGroup() : Component(Ticks::No) {}
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = mathf::Clamp01(a); }
  bool interactable = true;    // buttons below respond
  bool blocksRaycasts = true;  // graphics below can be hit by the pointer
  bool ignoreParentGroups = false;

 private:
  float alpha_ = 1.0f;
};

// Clips the drawing and the pointer hits of everything below it to its own rectangle (its
// axis-aligned screen bounds).
class RectMask : public Component {
 public:
  RectMask() : Component(Ticks::No) {}
};

}  // namespace korrin
