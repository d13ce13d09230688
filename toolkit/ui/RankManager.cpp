/*
 * Keeps a list of units that add and remove themselves, and a routine periodically sorts it and
 * writes each position back, so a rank can lag behind its data by up to one interval.
 */
#include "ui/RankManager.hpp"

#include <algorithm>

void RankManager::OnCreate() {
  if (RankManager* old = instance.get(); old && old != this) korrin::Destroy(old);
  instance = korrin::Ref<RankManager>(this);
}

// Restarted on every enable: routines stop with the component, and the ranking runs while it is active.
void RankManager::OnEnable() { StartRoutine(Repeat()); }

korrin::Routine RankManager::Repeat() {
  for (;;) {
    UpdateRank();
    co_await korrin::WaitSeconds{time};
  }
}

void RankManager::UpdateRank() {
  // Dead references go first because the comparators and the numbering loop dereference entries
  // unchecked.
  std::erase_if(unitList, [](const korrin::Ref<RankUnit>& u) { return !u; });
  // Values 5, 9, 7 get ranks 2, 0, 1 here; equal values get different ranks in no guaranteed
  // order.
  if (rankType == RankType::Descendant) {
    std::sort(unitList.begin(), unitList.end(), [](const auto& a, const auto& b) { return a->data > b->data; });
  } else {
    std::sort(unitList.begin(), unitList.end(), [](const auto& a, const auto& b) { return a->data < b->data; });
  }
  for (size_t i = 0; i < unitList.size(); ++i) unitList[i]->rank = static_cast<int32_t>(i);
}

void RankUnit::EnterRank() {
  if (RankManager* m = RankManager::instance.get()) m->unitList.emplace_back(this);
}

void RankUnit::ExitRank() {
  RankManager* m = RankManager::instance.get();
  if (!m) return;
  auto it = std::find(m->unitList.begin(), m->unitList.end(), this);
  if (it != m->unitList.end()) m->unitList.erase(it);
}
