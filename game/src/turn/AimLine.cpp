/*
 * Draws the aimed spline as a line raised by `lift`. Each update rebuilds the spline if it is
 * stale, then redraws only when its build version has changed.
 */
#include "game/turn/AimLine.hpp"

#include "game/turn/KorrinPlayer.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/render/line_renderer.hpp"
#include "korrin/spline/spline.hpp"

void AimLine::OnCreate() {
  points_.reserve(KorrinPlayer::kMaxPoints);
  if (auto* line = GetComponent<korrin::LineRenderer>()) {
    // Going to the largest count and back sizes the line ahead of play without changing what it
    // shows.
    const int kept = line->positionCount();
    line->SetPositionCount(KorrinPlayer::kMaxPoints);
    line->SetPositionCount(kept);
  }
}

// Forces one redraw after enabling, even if the spline's version is still the one last drawn.
void AimLine::OnEnable() { drawn_ = false; }

void AimLine::OnUpdate() {
  korrin::Spline* s = spline.get();
  if (!s) return;
  if (s->needsRebuild()) s->Rebuild(true);
  if (drawn_ && s->buildVersion() == drawnVersion_) return;
  Draw();
}

void AimLine::Draw() {
  korrin::Spline& s = *spline;
  points_.clear();
  for (int i = 0; i < s.pointCount(); ++i) {
    const korrin::Vec3 p = s.GetPoint(i).position + korrin::Vec3{0, lift, 0};
    // The two points of a bounce sit on one spot; one is enough for a line.
    if (!points_.empty() && points_.back() == p) continue;
    points_.push_back(p);
  }
  if (auto* line = GetComponent<korrin::LineRenderer>()) line->SetPositions(points_);
  drawnVersion_ = s.buildVersion();
  drawn_ = true;
}
