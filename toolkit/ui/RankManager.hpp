#pragma once
// A live ranking of scene objects by a number: every RankUnit carries its value in `data`, the
// scene's one RankManager re-sorts the units every `time` seconds of game time and writes each
// unit's place (0 first) into its `rank`. Nothing is drawn; other components read `rank`.
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/routine.hpp"

class RankUnit;

class RankManager : public korrin::Component {
 public:
  enum class RankType : int32_t { Descendant = 0, Ascendant = 1 };

  std::vector<korrin::Ref<RankUnit>> unitList;
  RankType rankType = RankType::Descendant;
  float time = 0.2f;

  // The live manager: the newest one; an older one is destroyed when a new one is created.
  static inline korrin::Ref<RankManager> instance;

  // Sorts the list by `data` and renumbers the units at once. Units that are gone are dropped.
  void UpdateRank();

  void OnCreate() override;
  void OnEnable() override;

 private:
  korrin::Routine Repeat();
};

class RankUnit : public korrin::Component {
 public:
  int32_t rank = 0;
  float data = 0;

  // True while the unit is enabled; a disabled unit stays ranked.
  bool onRank() const { return enabled(); }
  // Adds the unit to / removes it from the live manager's list; nothing without a manager.
  void EnterRank();
  void ExitRank();

  void OnStart() override { EnterRank(); }
  void OnDestroy() override { ExitRank(); }
};
