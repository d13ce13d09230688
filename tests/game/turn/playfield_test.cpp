// The playfield builder: what the turn relies on (tags, layers, masks, probes, the relay's
// listeners, the scene's Drag and camera rig), and refused descriptions.
#include <stdexcept>
#include <string>

#include "game/probes/RayCast.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/camera_rig/impulse.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"
#include "events/TweenExt.hpp"
#include "turn_fixture.hpp"

using namespace korrin;
using turn_test::Near;

namespace {

// Adds no state of its own: the layout test reads the field that Build leaves in the fixture,
// while the refusal test calls BuildPlayfield directly so that it can catch what it throws.
class PlayfieldTest : public turn_test::TurnTest {};

TEST_F(PlayfieldTest, LaysOutWhatTheTurnReliesOn) {
  PlayfieldDesc d;
  d.blocks = {{3, 0, 1}, {1, 2, 4}};
  d.obstacles = {{5, 4}};
  Build(d);
  Step();

  // Walls and obstacles share layer 3 with blocks of several points, and the sweep mask checked
  // below includes that layer, so the preview bounces off them.
  for (const char* name : {"Left Wall", "Right Wall", "Far Wall", "Obstacle"}) {
    SceneObject& o = SceneObject::RequireFind(name);
    EXPECT_TRUE(o.CompareTag("Obstacle")) << name;
    EXPECT_EQ(o.layer(), 3) << name;
  }
  SceneObject& ret = SceneObject::RequireFind("Return");
  EXPECT_TRUE(ret.CompareTag(playfield::kReturnTag));
  // The preview path ends on this surface, so the sweep has to be able to hit it.
  EXPECT_TRUE(MaskHasLayer(field.sphereCast->layerMask, ret.layer()));
  EXPECT_FALSE(MaskHasLayer(field.sphereCast->layerMask, 0)) << "blocks on their last point are pierced";
  EXPECT_TRUE(MaskHasLayer(field.sphereCast->layerMask, 3));
  // The floor's layer is read from the object, not written as a number. If the look-ahead could
  // see the floor, a cast into a free cell would report a hit instead of nothing.
  const int floorLayer = SceneObject::RequireFind("Floor").layer();
  EXPECT_FALSE(MaskHasLayer(field.sphereCast->layerMask, floorLayer));
  EXPECT_FALSE(MaskHasLayer(playfield::kLookAheadMask, floorLayer));
  SceneObject& row = SceneObject::RequireFind("Player Row");
  EXPECT_TRUE(row.CompareTag("Player"));
  EXPECT_EQ(row.layer(), 10);

  ASSERT_EQ(field.blocks.size(), 2u);
  // The layer follows from the health given above: the block with 1 point sits on layer 0, outside
  // the sweep mask, and the block with 4 points on layer 3, inside it.
  const int layers[] = {0, 3};
  const char* numbers[] = {"1", "4"};
  for (size_t i = 0; i < 2; ++i) {
    SceneObject& b = *field.blocks[i];
    EXPECT_TRUE(b.CompareTag("Enemy"));
    EXPECT_EQ(b.layer(), layers[i]);
    EXPECT_EQ(b.RequireComponent<RigidBody>().constraints(), BodyConstraints::FreezeAll);
    Label* label = b.GetComponentInChildren<Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), numbers[i]);
    EXPECT_EQ(label->GetComponentInParent<Canvas>()->renderMode, CanvasRenderMode::WorldSpace);
    // The look-ahead starts above the block tops, one row nearer the player.
    RayCast* ahead = b.GetComponentInChildren<RayCast>();
    ASSERT_NE(ahead, nullptr);
    // The probe casts straight down from here. Row 0 stands one pitch from the player, so its
    // probe is over z = 0, the player's row; row 2 stands at three pitches, so its probe is over
    // row 1.
    const Vec3 at = ahead->transform().position();
    EXPECT_GT(at.y, d.blockSize);
    EXPECT_NEAR(at.z, b.transform().position().z - d.cellPitch, 1e-5f);
    EXPECT_EQ(ahead->layerMask, playfield::kLookAheadMask);
  }
  // Row 0's look-ahead finds the player's row; row 2's finds the free cell (nothing).
  RayCast& front = *field.blocks[0]->GetComponentInChildren<RayCast>();
  // Fatal on a miss, because the next line reads hit 0.
  ASSERT_EQ(front.CastOne(front.transform().position(), Vec3::down()), 1);
  EXPECT_TRUE(front[0].transform->sceneObject().CompareTag("Player"));
  // This block is at column 1, row 2, and the layout puts nothing at column 1, row 1.
  RayCast& back = *field.blocks[1]->GetComponentInChildren<RayCast>();
  EXPECT_EQ(back.CastOne(back.transform().position(), Vec3::down()), 0);

  // The relay was built active (its listeners are registered), and rests inactive.
  SceneObject& relay = field.relay->sceneObject();
  EXPECT_FALSE(relay.activeSelf());
  EXPECT_TRUE(relay.CompareTag("Player"));
  // TurnStart has to come first: the relay is already inactive, so the check after
  // AllBulletReturned would prove nothing unless it had been switched on.
  TweenExt::Dispatch(*field.player, GameEvent::TurnStart);
  EXPECT_TRUE(relay.activeSelf());
  TweenExt::Dispatch(*field.player, GameEvent::AllBulletReturned);
  EXPECT_FALSE(relay.activeSelf());
  EXPECT_EQ(field.relay->playerBullet.get(), field.bullet.get());

  // The scene holds its Drag; the rendered camera is the rig's, with an impulse listener.
  EXPECT_NE(SceneObject::Find("Drag"), nullptr);
  // The static instance must be this scene's component, not one remaining from an earlier scene.
  EXPECT_EQ(GameInput::Drag::_instance.get(), SceneObject::RequireFind("Drag").GetComponent<GameInput::Drag>());
  EXPECT_NE(field.camera->GetComponent<CameraBrain>(), nullptr);
  SceneObject& vcam = SceneObject::RequireFind("Virtual Camera");
  EXPECT_NE(vcam.GetComponent<VirtualCamera>(), nullptr);
  EXPECT_NE(vcam.GetComponent<ImpulseListener>(), nullptr);
  EXPECT_FALSE(field.lines->activeSelf());
}

TEST_F(PlayfieldTest, RefusesBadDescriptionsNamingTheEntry) {
  struct Case {
    const char* what;
    PlayfieldDesc desc;
    const char* message;
  };
  // Each case starts from a default description and makes one edit, so the refusal can be put down
  // to that edit.
  auto with = [](auto edit) {
    PlayfieldDesc d;
    edit(d);
    return d;
  };
  // Columns count from 0 and column 3 is the middle, so 7 is the first one outside. Blocks and
  // obstacles are indexed separately, which is why both are entry 0 in the shared cell. A starting
  // speed of 0 is allowed, but the final speed must be positive, as the ball keeps it for the rest
  // of the flight.
  const Case cases[] = {
      {"outside", with([](PlayfieldDesc& d) { d.blocks = {{7, 0, 1}}; }), "block 0 at column 7, row 0 lies outside"},
      {"shared", with([](PlayfieldDesc& d) {
         d.blocks = {{1, 1, 1}};
         d.obstacles = {{1, 1}};
       }),
       "obstacle 0 at column 1, row 1 shares its cell with block 0"},
      {"health", with([](PlayfieldDesc& d) { d.blocks = {{1, 1, 0}}; }), "block 0 has health <= 0"},
      {"tank", with([](PlayfieldDesc& d) { d.tank = PlayfieldBlock{2, 9, 10}; }), "the tank at column 2, row 9"},
      {"size", with([](PlayfieldDesc& d) { d.blockSize = 2; }), "blockSize"},
      {"no final speed", with([](PlayfieldDesc& d) { d.accerateSpeedRange = {5, 0}; }),
       "accerateSpeedRange.y must be above 0"},
      {"backwards", with([](PlayfieldDesc& d) { d.initSpeedRange = {-2, 8}; }), "initSpeedRange.x must be at least 0"},
      {"radius", with([](PlayfieldDesc& d) { d.ballRadius = 0; }), "ballRadius must be above 0"},
      {"health", with([](PlayfieldDesc& d) { d.playerHealth = -1; }), "playerHealth must be above 0"},
  };
  for (const Case& c : cases) {
    try {
      // Reaching the next line means the description was accepted; that failure is not fatal, so
      // the remaining cases still run.
      BuildPlayfield(c.desc);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::invalid_argument& e) {
      // Matches part of the text, so the message may say more as long as it names the entry.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Refused before anything was built.
  EXPECT_EQ(SceneObject::Find("Floor"), nullptr);
  // Nothing clears the scene between cases, so one look after the loop covers them all.
  EXPECT_EQ(SceneObject::Find("Player"), nullptr);
}

}  // namespace
