#pragma once
// KorrinBot: plays a level's turns as a player would, through the pointer.
//
// When the aim input is ready (enabled, the projectile at rest, no block still stepping or
// attacking, the pointer up), it tries candidate aims across the whole aim range through the
// player's own preview, scores each path, and puts the preview, the player's turn and the aim
// target back as they were. The chosen aim is then played through `input`, the engine's input
// backend: a press, a drag over `dragFrames` frames to the pointer position whose drag ratio gives
// that aim, and a release. Nothing else moves the game: the first press also starts the level
// (the first-input check), the release launches through the aim input.
//
// Scoring, per block in the enemy manager's list: every touch of the ball's sphere along the path
// is a point off (a touch carried over a bounce counts once, as the projectile's relay counts it),
// at most the block's health; a block brought to 0 is a kill. Points and kills weigh more the
// nearer the block is to the player's row and the harder it hits; a block whose look-ahead cell
// is the player's row attacks in this turn's enemy phase, so killing it is worth most. Among
// equal paths the one passing nearest to a block wins, so a field with nothing in reach still
// gets shots towards the blocks.
//
// Listeners on the bot's own object count the shots (TurnStart) and the outcome (LevelComplete
// wins for good; LevelFail loses unless the level was already won).
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/spline/spline.hpp"

namespace korrin {
class ScriptedInput;
}
class Enemy;
class KorrinPlayer;
class KorrinRotateInput;

// What one aim would do, from its preview path.
struct AimScore {
  float aimX = 0;    // local x of the aim target
  float ratio = 0;   // the drag ratio that gives it
  float value = 0;   // the score the bot ranks by
  int hits = 0;      // points taken off blocks
  int kills = 0;     // blocks brought to 0
  int frontKills = 0;  // of which attack in this turn's enemy phase
  int points = 0;    // points of the preview path
};

class KorrinBot : public korrin::Component {
 public:
  enum class Outcome { Playing, Won, Lost };

  korrin::ScriptedInput* input = nullptr;  // the backend the engine polls; set before the first frame
  int candidates = 201;       // aims tried across the range, evenly spaced in drag ratio
  int dragFrames = 4;         // frames from the press to the aim
  float thinkTime = 0.1f;     // seconds the aim must stay ready before the press
  float pressHeight = 0.3f;   // of the screen's height, where the finger goes down
  float shotWaitLimit = 3.0f;  // seconds to wait for stepping blocks to land before aiming anyway
  int shotLimit = 0;           // no shot after this many (0: no limit)
  // Tries of this level before this one that were lost. A retry picks among the near-best aims
  // (the wider the more tries failed) with the engine's random source, so it is not a replay of
  // the loss; the first try always takes the best aim.
  int attempt = 0;

  Outcome outcome() const { return outcome_; }
  int shots() const { return shots_; }
  // The aim is ready again, the level still runs and shotLimit shots are spent.
  bool outOfShots() const { return outOfShots_; }
  const AimScore& lastChoice() const { return lastChoice_; }

  // Tries every candidate aim and returns the best; the game is left as it was.
  AimScore ChooseAim();
  // The score of one aim (local x of the aim target); the game is left as it was.
  AimScore ScoreAim(float aimX);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  enum class Phase { Waiting, Dragging, Releasing };
  struct Block {
    korrin::Ref<Enemy> enemy;
    korrin::Mat4 worldToBox;  // into the box collider's frame, centred
    korrin::Vec3 boxHalf;          // box units
    float radius = 0;              // the ball's, in box units
    korrin::Vec3 centre;           // of the box, world
    float reach = 0;               // the ball's centre is farther away than this from `centre`: no touch
    int health = 0;
    float weight = 1;
    float killBonus = 0;
    bool front = false;
    // Per path while scoring.
    int hits = 0;
    bool touchingAtEnd = false;
  };

  bool FindParts();
  bool AimReady();
  void SnapshotBlocks();
  void SaveAim();
  void RestoreAim();
  void PreviewAt(float aimX);
  AimScore ScorePath(float aimX);
  void Press(const AimScore& choice);

  korrin::Ref<KorrinRotateInput> aimInput_;
  korrin::Ref<KorrinPlayer> player_;
  float ballRadius_ = 0.2f;
  korrin::LayerMask contactMask_ = 0;

  std::vector<Block> blocks_;
  std::vector<float> values_;
  std::vector<int> nearBest_;
  std::vector<AimScore> scores_;
  std::vector<korrin::SplinePoint> savedPoints_;
  korrin::SplineSpace savedSpace_ = korrin::SplineSpace::World;
  korrin::Vec3 savedTarget_;
  korrin::Quat savedRotation_;
  bool savedHit_ = false;
  korrin::CastHit savedHitResult_;
  korrin::Vec3 savedDirection_;

  Phase phase_ = Phase::Waiting;
  Outcome outcome_ = Outcome::Playing;
  int shots_ = 0;
  int dragFrame_ = 0;
  int settleFrames_ = 0;
  bool outOfShots_ = false;
  float readyFor_ = 0;
  float waitedForBlocks_ = 0;
  korrin::Vec2 from_, to_;
  AimScore lastChoice_;
};
