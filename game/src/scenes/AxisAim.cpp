#include "game/scenes/AxisAim.hpp"

#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "input/Drag.hpp"
#include "korrin/core/input.hpp"

void AxisAim::OnUpdate() {
  const float ratio = GameInput::Drag::x();
  const float last = lastRatio_;
  lastRatio_ = ratio;
  const korrin::Input& in = korrin::Input::Current();
  if (in.GetPointer() || in.GetPointerUp() || !input->enabled()) return;
  // The first frame only learns where the ratio starts; afterwards a change came from an axis.
  if (last < 0 || ratio == last) return;
  korrin::Transform& t = *target;
  const korrin::Vec3 local = t.localPosition();
  t.SetLocalPosition({GameInput::Drag::GetX(targetRangeX), local.y, local.z});
  KorrinPlayer& p = *player;
  p.ShowAim();
  p.UpdateAim(t);
  p.Preview();
}
