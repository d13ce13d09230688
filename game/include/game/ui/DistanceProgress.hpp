#pragma once
// Distance progress: how far tracked objects have come from a start marker towards an end marker,
// measured on every fixed step and shown as a filled bar and as markers sliding between two stops.
//
// DistanceProgress measures one object, NearEndProgress the best of several (a high-water mark),
// DistanceProgressBar and DistanceIndicator show a ratio, DistanceProgressManager copies the
// measurements into the displays each fixed step. Which of them runs first within a step is not
// fixed, so a display may lag one step behind the measurement.
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class Image;
}

namespace VelkorGUI {

// 1 - distanceToEnd / distance, in [0, 1]; 0 when start and end coincide.
float DistanceRatio(float distance, float distanceToEnd);

class DistanceProgress : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> trackObj;
  korrin::Ref<korrin::Transform> startPos;
  korrin::Ref<korrin::Transform> endPos;
  float distance = 0;       // start to end, measured when first active
  float distanceToEnd = 0;  // last measured
  float progress = 0;       // last computed, in [0, 1]; falls again when the object moves back

  void OnStart() override;
  void OnFixedUpdate() override;
};

class NearEndProgress : public korrin::Component {
 public:
  std::vector<korrin::Ref<korrin::Transform>> trackObjList;
  korrin::Ref<korrin::Transform> startPos;
  korrin::Ref<korrin::Transform> endPos;
  float distance = 0;
  float distanceToEnd = 0;  // of the last object measured
  float progress = 0;       // the best any tracked object has reached; never decreases

  void OnStart() override;
  void OnFixedUpdate() override;
};

class DistanceProgressBar : public korrin::Component {
 public:
  korrin::Ref<korrin::Image> fillBar;
  korrin::Ref<korrin::SceneObject> rightNode;  // shown only while the bar is full
  float fill = 0;

  void SetProgress(float _value);
  void OnStart() override;

 private:
  void ApplyRightNode();
};

class DistanceIndicator : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> indicator;
  korrin::Ref<korrin::Transform> xMin;
  korrin::Ref<korrin::Transform> xMax;
  float progress = 0;
  float _xMin = 0;
  float _xMax = 0;
  korrin::Vec3 indicatorPos;

  // Places the marker at `_value` between the two stops (clamped); y and z stay as captured.
  void SetProgress(float _value);
  void OnStart() override;
  // Recaptures the stops and the marker and shows `progress` again, for markers moved while a
  // scene is edited; does nothing while the game runs.
  void OnValidate();

 private:
  void Capture();
};

class DistanceProgressManager : public korrin::Component {
 public:
  korrin::Ref<DistanceProgressBar> progressBar;
  korrin::Ref<DistanceIndicator> progressIndicator;
  korrin::Ref<DistanceIndicator> nearEndIndicator;
  korrin::Ref<DistanceProgress> distanceProgress;
  korrin::Ref<NearEndProgress> nearEndProgress;

  void OnFixedUpdate() override;
};

// Holds references for scene editing only.
class DistanceProgressEditor : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> player;
  std::vector<korrin::Ref<korrin::Transform>> playerList;
  korrin::Ref<korrin::Transform> startPos;
  korrin::Ref<korrin::Transform> endPos;
};

}  // namespace VelkorGUI
