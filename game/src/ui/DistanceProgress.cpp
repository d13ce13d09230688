/*
 * Turns the distance left to an end point into progress and shows it on a fill bar and on sliding
 * indicators. Each tracker measures the full distance once at start and the remaining one on every
 * fixed step; the manager copies the results to the widgets.
 */
#include "game/ui/DistanceProgress.hpp"

#include <algorithm>

#include "korrin/core/time.hpp"
#include "korrin/ui/graphic.hpp"

using korrin::Vec3;

namespace VelkorGUI {

float DistanceRatio(float distance, float distanceToEnd) {
  // The range runs backwards, from the full distance to zero, so progress grows as the gap
  // shrinks: 10 in full with 4 left gives 0.6.
  return korrin::mathf::InverseLerp(distance, 0.0f, distanceToEnd);
}

void DistanceProgress::OnStart() { distance = Vec3::Distance(startPos->position(), endPos->position()); }

void DistanceProgress::OnFixedUpdate() {
  distanceToEnd = Vec3::Distance(trackObj->position(), endPos->position());
  progress = DistanceRatio(distance, distanceToEnd);
}

void NearEndProgress::OnStart() { distance = Vec3::Distance(startPos->position(), endPos->position()); }

void NearEndProgress::OnFixedUpdate() {
  for (const auto& t : trackObjList) {
    distanceToEnd = Vec3::Distance(t->position(), endPos->position());
    // Keeps the best value of all tracked objects so far, so progress does not drop when the
    // leader falls back.
    progress = std::max(progress, DistanceRatio(distance, distanceToEnd));
  }
}

void DistanceProgressBar::SetProgress(float _value) {
  fill = _value;
  fillBar->SetFillAmount(fill);
  ApplyRightNode();
}

void DistanceProgressBar::OnStart() { ApplyRightNode(); }

void DistanceProgressBar::ApplyRightNode() { rightNode->SetActive(fill >= 1.0f); }

void DistanceIndicator::OnStart() { Capture(); }

void DistanceIndicator::Capture() {
  _xMin = xMin->position().x;
  _xMax = xMax->position().x;
  // SetProgress changes only x, so y and z stay as captured here.
  indicatorPos = indicator->position();
}

void DistanceIndicator::SetProgress(float _value) {
  progress = _value;
  indicatorPos.x = korrin::mathf::Lerp(_xMin, _xMax, _value);
  indicator->SetPosition(indicatorPos);
}

void DistanceIndicator::OnValidate() {
  if (korrin::Application::isPlaying()) return;
  Capture();
  SetProgress(progress);
}

void DistanceProgressManager::OnFixedUpdate() {
  progressBar->SetProgress(distanceProgress->progress);
  progressIndicator->SetProgress(distanceProgress->progress);
  nearEndIndicator->SetProgress(nearEndProgress->progress);
}

}  // namespace VelkorGUI
