/*
 * Checks ranking with units and a manager living in real engine frames. Units list themselves with
 * the current manager once started, and ranks change either on a direct UpdateRank call or on the
 * manager's own repeating update. Rank 0 is the top place and goes to the largest data unless the
 * direction is switched. Tests that call UpdateRank directly therefore step a frame after creating
 * their units.
 */
#include <gtest/gtest.h>

#include <vector>

#include "korrin_test/engine_fixture.hpp"
#include "ui/RankManager.hpp"

using namespace korrin;

class Ranking : public korrin_test::EngineTest {
 protected:
  RankManager* manager = SceneObject::Create("ranks")->AddComponent<RankManager>();

  RankUnit* Unit(float data) {
    auto* u = SceneObject::Create("unit")->AddComponent<RankUnit>();
    u->data = data;
    return u;
  }
  // Ranks come back in creation order, not sorted, so {2, 0, 1} for data 5, 9, 7 reads unit by
  // unit: 5 is last, 9 first, 7 second.
  std::vector<int> Ranks(const std::vector<RankUnit*>& units) {
    std::vector<int> r;
    for (auto* u : units) r.push_back(u->rank);
    return r;
  }
};

TEST_F(Ranking, BothDirections) {
  std::vector<RankUnit*> units{Unit(5), Unit(9), Unit(7)};
  Step();
  manager->UpdateRank();
  EXPECT_EQ(Ranks(units), (std::vector<int>{2, 0, 1}));
  manager->rankType = RankManager::RankType::Ascendant;
  manager->UpdateRank();
  EXPECT_EQ(Ranks(units), (std::vector<int>{0, 2, 1}));
}

TEST_F(Ranking, NewUnitKeepsZeroUntilTheNextUpdate) {
  std::vector<RankUnit*> units{Unit(5), Unit(9)};
  // Places the late unit between two repeating updates, so one further frame lists it without
  // ranking it.
  RunFor(0.1);
  RankUnit* late = Unit(1);
  Step();  // started and listed, not yet ranked
  EXPECT_EQ(late->rank, 0);
  EXPECT_EQ(manager->unitList.size(), 3u);
  RunFor(0.2);
  EXPECT_EQ(late->rank, 2);
}

TEST_F(Ranking, DestroyedUnitLeavesAndTheOthersCloseUp) {
  std::vector<RankUnit*> units{Unit(5), Unit(9), Unit(7)};
  Step();
  manager->UpdateRank();
  Destroy(&units[1]->sceneObject());
  Step();
  EXPECT_EQ(manager->unitList.size(), 2u);
  manager->UpdateRank();
  // With 9 gone, 7 moves up to 0 and 5 to 1. The destroyed unit's pointer stays in the vector and
  // must not be read.
  EXPECT_EQ(units[0]->rank, 1);
  EXPECT_EQ(units[2]->rank, 0);
}

TEST_F(Ranking, ChangeShowsWithinTheIntervalOfGameTime) {
  RankUnit* a = Unit(1);
  RankUnit* b = Unit(2);
  RunFor(0.25);
  ASSERT_EQ(a->rank, 1);
  a->data = 3;
  double waited = 0;
  // The one second cap ends the loop when the rank never changes, leaving the checks below to
  // fail.
  while (a->rank != 0 && waited < 1) {
    Step();
    waited += kFrame;
  }
  EXPECT_EQ(a->rank, 0);
  // The small allowance absorbs rounding from summing frame times.
  EXPECT_LE(waited, 0.2 + 1e-9);
  EXPECT_EQ(b->rank, 1);
}

TEST_F(Ranking, DisabledUnitStaysRankedButReportsOffRank) {
  RankUnit* a = Unit(1);
  RankUnit* b = Unit(2);
  Step();
  a->SetEnabled(false);
  a->data = 9;
  manager->UpdateRank();
  EXPECT_FALSE(a->onRank());
  EXPECT_TRUE(b->onRank());
  // Data 9 beats 2 even while disabled, so ranking ignores the enabled state and only onRank
  // reflects it.
  EXPECT_EQ(a->rank, 0);
}

TEST_F(Ranking, NewManagerReplacesTheOldOne) {
  // A Ref can be tested after its target is destroyed, which the raw manager pointer cannot.
  Ref<RankManager> first = manager;
  SceneObject& firstObject = manager->sceneObject();
  auto* second = SceneObject::Create("ranks 2")->AddComponent<RankManager>();
  EXPECT_EQ(RankManager::instance.get(), second);
  Step();
  EXPECT_FALSE(first);  // the older component is gone, its object stays
  EXPECT_EQ(firstObject.GetComponent<RankManager>(), nullptr);
}

TEST_F(Ranking, UnitsWithoutAManagerAreNeitherAddedNorRemoved) {
  Destroy(manager);
  Step();
  RankUnit* u = Unit(4);
  Step();
  Destroy(&u->sceneObject());
  Step();  // no manager: nothing to do, nothing to throw
  auto* fresh = SceneObject::Create("ranks 3")->AddComponent<RankManager>();
  Step();
  EXPECT_TRUE(fresh->unitList.empty());
}

TEST_F(Ranking, TheRepeatingUpdateStopsWhileDisabledAndResumesWhenEnabled) {
  RankUnit* a = Unit(1);
  RankUnit* b = Unit(2);
  RunFor(0.25);
  ASSERT_EQ(a->rank, 1);
  manager->SetEnabled(false);
  a->data = 3;
  RunFor(0.5);
  EXPECT_EQ(a->rank, 1);
  manager->SetEnabled(true);
  // A single frame is enough: the update that fell due while disabled runs at once, without
  // waiting for another interval.
  Step();
  EXPECT_EQ(a->rank, 0);
  EXPECT_EQ(b->rank, 1);
}
