/*
 * Drives an object's transform from a weighted blend of other transforms, mixed with a rest pose
 * by the constraint's own weight. Enabled constraints register with ConstraintSystem, whose
 * LateUpdate calls Apply on them in enable order; Apply runs the subclass's ApplyNow and then
 * records the resulting pose. On the next pass an unlocked constraint compares the transform with
 * that record and takes a difference as a deliberate move, folding it into its offsets or rest
 * pose before evaluating again. ParentConstraint keeps its offsets in a list parallel to the
 * sources, so edits to the sources must go through the methods that report removals.
 */
#include "korrin/physics/constraints.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "korrin/core/log.hpp"
#include "korrin/core/scene_object.hpp"

namespace korrin {

namespace {
std::string Who(const Component& c) {
  std::string s = c.TypeName();
  if (!c.DisplayName().empty()) s.append(" on '").append(c.DisplayName()).append("'");
  return s;
}

// A source whose weight is not positive, or whose transform is gone, is left out of the blend
// altogether.
bool Usable(const ConstraintSource& s) { return s.weight > 0 && s.sourceTransform.get() != nullptr; }

// Chooses per axis: constrained axes take the driven value, the others keep the current one.
Vec3 PickAxes(Axes axes, const Vec3& driven, const Vec3& current) {
  if (axes == Axes::All) return driven;
  Vec3 r = current;
  for (int i = 0; i < 3; ++i)
    if (HasAxis(axes, i)) r[i] = driven[i];
  return r;
}

// Stands in for sources beyond the end of a parent constraint's offset list. It has static
// lifetime because GetOffset returns it by reference.
const ParentOffset kNoOffset{};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Constraint

Constraint::Constraint(const Constraint& other)
    : Component(other),
      sources_(other.sources_),
      weight_(other.weight_),
      active_(other.active_),
      locked_(other.locked_) {}

// The system holds raw pointers, so a constraint that is still registered must give up its slot
// before its memory goes.
Constraint::~Constraint() {
  if (slot_ >= 0)
    if (Engine* e = Engine::TryCurrent())
      if (auto* s = e->GetSystem<ConstraintSystem>()) s->Unregister(*this);
}

// NaN is refused before the clamp, since it would otherwise spread into the pose. Numbers out of
// range are clamped, so 3 becomes 1.
void Constraint::SetWeight(float weight) {
  if (std::isnan(weight)) {
    log::Error("%s: weight must be a number; kept %g", Who(*this).c_str(), static_cast<double>(weight_));
    return;
  }
  weight_ = mathf::Clamp01(weight);
}

void Constraint::CheckIndex(int index, const char* what) const {
  if (index < 0 || index >= sourceCount())
    throw std::out_of_range(Who(*this) + ": " + what + " " + std::to_string(index) + " is outside the " +
                            std::to_string(sourceCount()) + " sources");
}

const ConstraintSource& Constraint::GetSource(int index) const {
  CheckIndex(index, "source");
  return sources_[static_cast<size_t>(index)];
}

void Constraint::SetSource(int index, const ConstraintSource& source) {
  CheckIndex(index, "source");
  sources_[static_cast<size_t>(index)] = source;
}

int Constraint::AddSource(const ConstraintSource& source) {
  sources_.push_back(source);
  return sourceCount() - 1;
}

// The hook runs after the erase and gets the old index, so that per-source data kept by a subclass
// can drop the same entry.
void Constraint::RemoveSource(int index) {
  CheckIndex(index, "source");
  sources_.erase(sources_.begin() + index);
  SourceRemoved(index);
}

void Constraint::SetSources(const std::vector<ConstraintSource>& sources) {
  sources_ = sources;
  // An index of -1 means that the whole list was replaced, so no per-source data carries over.
  SourceRemoved(-1);
}

void Constraint::ClearSources() {
  sources_.clear();
  SourceRemoved(-1);
}

// Divisor that normalises the source weights. Weights 1 and 3 give shares of 0.25 and 0.75; if the
// second transform disappears, the first source gets the full share.
float Constraint::TotalWeight() const {
  float total = 0;
  for (const auto& s : sources_)
    if (Usable(s)) total += s.weight;
  return total;
}

void Constraint::Apply() {
  if (!active_) return;
  ApplyNow();
  applied_ = true;
  // The pose is read back from the transform, not taken from the computed values, because the next
  // pass compares for exact equality and rounding in the transform would look like a move.
  lastPosition_ = transform().position();
  lastRotation_ = transform().rotation();
}

void Constraint::OnEnable() { ConstraintSystem::Of(Engine::Current()).Register(*this); }

void Constraint::OnDisable() {
  if (slot_ >= 0) ConstraintSystem::Of(Engine::Current()).Unregister(*this);
  applied_ = false;  // a move made while disabled is nobody's to absorb
}

// ---------------------------------------------------------------------------------------------
// PositionConstraint

Vec3 PositionConstraint::Evaluate() const {
  const Vec3 current = transform().position();
  const float total = TotalWeight();
  // Without a usable source the rest position applies in full, whatever the constraint's weight.
  if (!(total > 0)) return PickAxes(axes_, rest_, current);
  Vec3 blend;
  for (const auto& s : sources_)
    if (Usable(s)) blend += s.sourceTransform.get()->position() * (s.weight / total);
  // With rest 0, blend 10, offset 0 and weight 0.5, an axis lands on 5.
  return PickAxes(axes_, rest_ + (blend + offset_ - rest_) * weight_, current);
}

void PositionConstraint::ApplyNow() {
  Transform& t = transform();
  const Vec3 current = t.position();
  if (!locked_ && applied_ && !(current.x == lastPosition_.x && current.y == lastPosition_.y && current.z == lastPosition_.z)) {
    // Keep the move: solve current = rest + (blend + offset - rest) * w for the offset.
    const float total = TotalWeight();
    // The offset can only absorb the move when it affects the result; at weight 0 the division
    // below would also fail.
    if (total > 0 && weight_ > 0) {
      Vec3 blend;
      for (const auto& s : sources_)
        if (Usable(s)) blend += s.sourceTransform.get()->position() * (s.weight / total);
      // Continuing with rest 0, blend 10 and weight 0.5: a move to 7 gives the offset 7 / 0.5 + 0
      // - 10 = 4, and Evaluate then returns (10 + 4) * 0.5 = 7.
      offset_ = (current - rest_) / weight_ + rest_ - blend;
    } else {
      rest_ = current;
    }
  }
  const Vec3 p = Evaluate();
  if (!(p.x == current.x && p.y == current.y && p.z == current.z)) t.SetPosition(p);
}

// ---------------------------------------------------------------------------------------------
// ParentConstraint

const ParentOffset& ParentConstraint::GetOffset(int index) const {
  CheckIndex(index, "offset of source");
  return static_cast<size_t>(index) < offsets_.size() ? offsets_[static_cast<size_t>(index)] : kNoOffset;
}

void ParentConstraint::SetTranslationOffset(int index, const Vec3& offset) {
  CheckIndex(index, "offset of source");
  // The offset list may be shorter than the source list, because adding a source does not extend
  // it. Growing it here makes the index valid.
  offsets_.resize(sources_.size());
  offsets_[static_cast<size_t>(index)].translation = offset;
}

void ParentConstraint::SetRotationOffset(int index, const Quat& offset) {
  CheckIndex(index, "offset of source");
  offsets_.resize(sources_.size());
  offsets_[static_cast<size_t>(index)].rotation = offset.Normalized();
}

void ParentConstraint::SourceRemoved(int index) {
  if (index < 0)
    offsets_.clear();
  else if (static_cast<size_t>(index) < offsets_.size())
    offsets_.erase(offsets_.begin() + index);
}

// Stores the current pose relative to each source, in that source's frame, so that each source
// combined with its offset reproduces this pose. An unrotated source at x = 2 and an object at x =
// 5 give a translation of 3. Sources without a transform keep the offset they had.
void ParentConstraint::CaptureOffsets() {
  offsets_.resize(sources_.size());
  const Vec3 p = transform().position();
  const Quat q = transform().rotation();
  for (size_t i = 0; i < sources_.size(); ++i) {
    const Transform* s = sources_[i].sourceTransform.get();
    if (!s) continue;
    const Quat inv = s->rotation().Inverse();
    offsets_[i].translation = inv * (p - s->position());
    offsets_[i].rotation = (inv * q).Normalized();
  }
}

void ParentConstraint::Evaluate(Vec3& position, Quat& rotation) const {
  const Vec3 currentP = transform().position();
  const Quat currentR = transform().rotation();
  const float total = TotalWeight();
  Vec3 blendP = restPosition_;
  Quat blendR = restRotation_;
  if (total > 0) {
    blendP = Vec3::zero();
    // Starts from all zeros, not identity, because it accumulates a weighted sum that is
    // normalised after the loop.
    Quat acc{0, 0, 0, 0};
    bool first = true;
    Quat ref;
    for (size_t i = 0; i < sources_.size(); ++i) {
      const ConstraintSource& s = sources_[i];
      if (!Usable(s)) continue;
      const Transform& t = *s.sourceTransform.get();
      const ParentOffset& off = i < offsets_.size() ? offsets_[i] : kNoOffset;
      const float w = s.weight / total;
      const Quat sr = t.rotation();
      blendP += (t.position() + sr * off.translation) * w;
      Quat q = sr * off.rotation;
      if (first) {
        ref = q;
        first = false;
      } else if (Quat::Dot(ref, q) < 0) {
        q = {-q.x, -q.y, -q.z, -q.w};  // same rotation, same hemisphere as the first
      }
      acc = {acc.x + q.x * w, acc.y + q.y * w, acc.z + q.z * w, acc.w + q.w * w};
    }
    blendR = acc.Normalized();
    blendP = restPosition_ + (blendP - restPosition_) * weight_;
    blendR = Quat::Slerp(restRotation_, blendR, weight_);
  }
  position = PickAxes(translationAxes_, blendP, currentP);
  // With all axes driven the quaternion is used directly; only a partial selection goes through
  // Euler angles, where single axes can be swapped.
  if (rotationAxes_ == Axes::All) {
    rotation = blendR;
  } else {
    const Vec3 driven = blendR.EulerAngles();
    const Vec3 kept = currentR.EulerAngles();
    rotation = Quat::Euler(PickAxes(rotationAxes_, driven, kept));
  }
}

void ParentConstraint::ApplyNow() {
  Transform& t = transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  const bool movedP = !(p.x == lastPosition_.x && p.y == lastPosition_.y && p.z == lastPosition_.z);
  const bool movedR = !(q.x == lastRotation_.x && q.y == lastRotation_.y && q.z == lastRotation_.z && q.w == lastRotation_.w);
  if (!locked_ && applied_ && (movedP || movedR)) {
    // Keep the move: shift every source's offset by it (the rest pose while the weight is 0).
    const Vec3 d = p - lastPosition_;
    // The world-space rotation that leads from the recorded rotation to the present one.
    const Quat turn = (q * lastRotation_.Inverse()).Normalized();
    if (TotalWeight() > 0 && weight_ > 0) {
      offsets_.resize(sources_.size());
      for (size_t i = 0; i < sources_.size(); ++i) {
        const Transform* s = sources_[i].sourceTransform.get();
        if (!s) continue;
        const Quat sr = s->rotation();
        const Quat inv = sr.Inverse();
        // Evaluate scales the blend by the weight, so the shift is divided by it: at weight 0.5 a
        // move of 1 shifts the offset by 2. Each source takes the whole shift because the
        // normalised shares add up to 1.
        offsets_[i].translation = offsets_[i].translation + inv * (d / weight_);
        // Conjugating by the source rotation puts the world turn into the source's frame, so the
        // source rotation times the new offset equals the turn applied to the old product.
        offsets_[i].rotation = (inv * turn * sr * offsets_[i].rotation).Normalized();
      }
    } else {
      restPosition_ = restPosition_ + d;
      restRotation_ = (turn * restRotation_).Normalized();
    }
  }
  Vec3 np;
  Quat nq;
  Evaluate(np, nq);
  t.SetPositionAndRotation(np, nq);
}

// ---------------------------------------------------------------------------------------------
// ConstraintSystem

ConstraintSystem& ConstraintSystem::Of(Engine& engine) { return engine.AddSystem<ConstraintSystem>(kOrder); }

// Registering twice is harmless: a slot of 0 or more means the constraint is already listed.
void ConstraintSystem::Register(Constraint& c) {
  if (c.slot_ >= 0) return;
  c.slot_ = static_cast<int32_t>(list_.size());
  list_.push_back(&c);
  ++live_;
}

void ConstraintSystem::Unregister(Constraint& c) {
  if (c.slot_ < 0) return;
  // The entry is blanked, not erased, so other constraints' slots stay valid and a running
  // LateUpdate can go on indexing the list.
  list_[static_cast<size_t>(c.slot_)] = nullptr;
  c.slot_ = -1;
  --live_;
  if (!applying_ && live_ == 0) list_.clear();
}

void ConstraintSystem::LateUpdate(Engine&) {
  applying_ = true;
  // The count is fixed up front, so a constraint enabled during the pass is appended and first
  // runs in the next one. Constraints run one after another, so one that follows an object driven
  // earlier in the list sees its new pose.
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    Constraint* c = list_[i];
    if (c && c->isActiveAndEnabled()) Engine::Guard(c, "LateUpdate", [c] { c->Apply(); });
  }
  applying_ = false;
  // Close the holes left by constraints that went away, keeping the enable order.
  if (static_cast<size_t>(live_) != list_.size()) {
    size_t w = 0;
    for (size_t r = 0; r < list_.size(); ++r) {
      if (Constraint* c = list_[r]) {
        // Slots must follow their entries as these move down, or a later Unregister would blank
        // the wrong one.
        c->slot_ = static_cast<int32_t>(w);
        list_[w++] = c;
      }
    }
    list_.resize(w);
  }
}

}  // namespace korrin
