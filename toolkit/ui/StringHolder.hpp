#pragma once
// StringHolder: one shared parent for loose transforms (labels and markers that belong to no
// object of their own), so they sit together in the hierarchy instead of at the scene root.
//
// CheckInstance makes it on first use: a scene object named "StringHolder" at the world origin in
// the active scene (a scene load takes it and its children away; the next use makes a new one).
// An instance that is destroyed, or marked for destruction, counts as gone.
#include "korrin/core/engine.hpp"

class StringHolder : public korrin::Component {
 public:
  StringHolder() : Component(Ticks::No) {}

  static constexpr const char* kObjectName = "StringHolder";

  static void CheckInstance();
  // Makes `_tf` a child of the holder and moves it to the world origin.
  static void AddString(korrin::Transform& _tf);
  // The live holder (made if needed).
  static StringHolder& Get();

 private:
  static inline korrin::Ref<StringHolder> _instance;
};
