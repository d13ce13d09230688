#pragma once
// The level scene built from a description: grid, blocks, obstacles, player, projectile, camera.
//
// Layout (world units; the player faces +z, enemies stand at greater z and advance towards it):
//   - cells are `cellPitch` apart; column c sits at x = (c - (columns - 1) / 2) * pitch, row r at
//     z = (r + 1) * pitch, so row 0 is the row in front of the player's row (z = 0);
//   - far and side walls: tag "Obstacle", layer kObstacleLayer; inner obstacles the same;
//   - the return surface across the near edge (behind the player): tag "Return", layer
//     kReturnLayer, so every preview path ends there;
//   - the floor is on kFloorLayer, outside the preview's and the look-ahead's masks;
//   - blocks: tag "Enemy", a frozen body, layer 3 above one point and 0 on their last (the preview
//     pierces those), their number on the top face (a world-space canvas and label child), a
//     look-ahead probe one row ahead starting above the block tops (a ray ignores the collider it
//     starts in);
//   - the player's row: a collider tagged "Player" on kPlayerRowLayer;
//   - the projectile's contact relay is built active (its creation hook registers its listeners),
//     then deactivated; its trigger sphere sits on kProjectileLayer, which makes no physics
//     contacts, as the relay finds its own along the path;
//   - a scene-held Drag, so the first drag of the level continues smoothly;
//   - the rendered camera follows a virtual camera of the camera rig that has an impulse
//     listener, so screen shakes show.
#include <functional>
#include <optional>
#include <vector>

#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"
#include "korrin/physics/physics.hpp"

namespace korrin {
class Camera;
class SceneObject;
class Spline;
class Transform;
}  // namespace korrin
class KorrinPlayer;
class KorrinRotateInput;
class PlayerBullet;
class PlayerBulletCollider;
class SphereCast;

struct PlayfieldBlock {
  int column = 0;
  int row = 0;
  float health = 1;
  float firePower = 1;
};

struct PlayfieldCell {
  int column = 0;
  int row = 0;
};

// The level's palette; every material, the backdrop and the effects the builder makes take their
// colours from it. `blockRamp[i]` colours a block of i + 1 points (a block above the ramp takes
// its last colour) and a block is repainted as its health drops; its number is dark or white,
// whichever reads better on it. The defaults: a light floor under a sky backdrop, saturated blocks
// from warm (few points) to cool (many).
struct PlayfieldColours {
  korrin::Color background{0.42f, 0.71f, 0.97f, 1};
  korrin::Color floor{0.93f, 0.94f, 0.98f, 1};
  korrin::Color wall{0.56f, 0.63f, 0.93f, 1};
  korrin::Color obstacle{0.47f, 0.52f, 0.64f, 1};
  korrin::Color tank{0.25f, 0.28f, 0.40f, 1};
  korrin::Color player{0.13f, 0.78f, 0.60f, 1};
  std::vector<korrin::Color> blockRamp{{1.00f, 0.80f, 0.16f, 1}, {1.00f, 0.55f, 0.15f, 1}, {0.97f, 0.30f, 0.33f, 1},
                                       {0.91f, 0.26f, 0.62f, 1}, {0.62f, 0.33f, 0.92f, 1}, {0.25f, 0.47f, 0.97f, 1},
                                       {0.05f, 0.68f, 0.80f, 1}, {0.22f, 0.74f, 0.34f, 1}};
};

struct PlayfieldDesc {
  int columns = 7;
  int rows = 8;
  float cellPitch = 1.0f;
  float blockSize = 0.85f;  // edge of a block (and height of walls), world units
  std::vector<PlayfieldBlock> blocks;
  std::vector<PlayfieldCell> obstacles;
  std::optional<PlayfieldBlock> tank;
  float playerHealth = 3;
  int playerColumn = -1;  // -1: the middle
  // Speed phases of the projectile (world units per second, seconds).
  korrin::Vec2 initSpeedRange{6, 14};
  float initSpeedTime = 0.6f;
  korrin::Vec2 accerateSpeedRange{14, 24};
  float accerateSpeedTime = 2.0f;
  // The aim target's local x range is (-aimRange, aimRange); the target stands aimDistance ahead.
  float aimRange = 2.8f;
  float aimDistance = 3.0f;
  float sweepRadius = 0.25f;
  float ballRadius = 0.2f;
  PlayfieldColours colours;
};

// What the builder made, for level code, demos and tests.
struct Playfield {
  korrin::Ref<KorrinPlayer> player;
  korrin::Ref<KorrinRotateInput> input;
  korrin::Ref<PlayerBullet> bullet;
  korrin::Ref<PlayerBulletCollider> relay;
  korrin::Ref<SphereCast> sphereCast;
  korrin::Ref<korrin::Spline> preview;
  korrin::Ref<korrin::Transform> aimTarget;
  korrin::Ref<korrin::SceneObject> lines;
  korrin::Ref<korrin::Camera> camera;
  std::vector<korrin::Ref<korrin::SceneObject>> blocks;  // in the description's order, the tank last
  korrin::Ref<korrin::SceneObject> tank;

  // Where a cell's centre is, on the floor.
  korrin::Vec3 CellPosition(int column, int row) const;
  float pitch = 1;
  int columns = 0;
};

// Points where level code adds its own components while the scene is built.
struct PlayfieldHooks {
  std::function<void(korrin::SceneObject& block, const PlayfieldBlock& desc, bool isTank)> onBlock;
  std::function<void(Playfield& field)> onBuilt;
};

namespace playfield {
inline constexpr int kFloorLayer = 1;
inline constexpr int kObstacleLayer = 3;
inline constexpr int kReturnLayer = 4;
inline constexpr int kProjectileLayer = 8;
inline constexpr int kPlayerRowLayer = 10;
inline constexpr korrin::LayerMask kPreviewMask = korrin::LayerBit(kObstacleLayer) | korrin::LayerBit(kReturnLayer);
inline constexpr korrin::LayerMask kLookAheadMask =
    korrin::LayerBit(0) | korrin::LayerBit(kObstacleLayer) | korrin::LayerBit(kPlayerRowLayer);
inline constexpr const char* kReturnTag = "Return";
// A block's layer: 3 above one point, 0 on its last.
inline int BlockLayer(float health) { return health > 1 ? 3 : 0; }
}  // namespace playfield

// Builds the level into the current scene. A block or obstacle outside the grid, two on one cell,
// or a value that would misbehave (a negative speed or a final speed of 0, which would never bring
// the projectile back; a radius, range or health of 0 or less) throws std::invalid_argument
// naming it, before anything is built.
Playfield BuildPlayfield(const PlayfieldDesc& desc, const PlayfieldHooks& hooks = {});
