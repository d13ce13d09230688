#pragma once
// The enemy side of a level on a built playfield: an Enemy (with its blink) on every block and a
// TankAgent on the tank, the enemy manager with its confetti, the effect and figure managers, the
// player's and the tank's health bars on a screen canvas. Parts the playfield already carries are
// kept as they are.
#include "game/Playfield.hpp"
#include "korrin/core/object.hpp"

class EnemyManager;
class PlayerHealthBar;
class TankHealthBar;
class UIFigureManager;
class VFXManager;
namespace korrin {
class Canvas;
class SceneObject;
}  // namespace korrin

struct EnemyLevel {
  Playfield field;
  korrin::Ref<EnemyManager> manager;
  korrin::Ref<korrin::SceneObject> confetti;
  korrin::Ref<UIFigureManager> figures;
  korrin::Ref<VFXManager> vfx;
  korrin::Ref<PlayerHealthBar> playerBar;
  korrin::Ref<TankHealthBar> tankBar;
  korrin::Ref<korrin::Canvas> canvas;
};

// Builds the playfield of `desc` with the enemy side; `hooks` run after this level's own.
EnemyLevel BuildEnemyLevel(const PlayfieldDesc& desc, const PlayfieldHooks& hooks = {});
