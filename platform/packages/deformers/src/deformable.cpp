/*
 * Turns a list of deformers into displaced vertices, and also holds the keyed curve some of them
 * read. Each update copies the original points into one working buffer, which every active
 * deformer edits in turn, so a later one sees the output of those before it; normals and the
 * output mesh follow. An update ends by recording stamps of the deformers, and the next check
 * takes fresh stamps and compares them to decide whether work is due. The system holds the enabled
 * objects and makes that check once per LateUpdate.
 */
#include "korrin/deformers/deformable.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "korrin/core/log.hpp"
#include "korrin/core/time.hpp"
#include "korrin/core/transform.hpp"
#include "korrin/render/renderer.hpp"

namespace korrin {

// --- curve ----------------------------------------------------------------------------------

void DeformCurve::SetKeys(std::span<const Key> keys) {
  if (keys.size() > size_t(kMaxKeys))
    log::Warning("DeformCurve: %zu keys given, only the first %d are kept", keys.size(), kMaxKeys);
  count_ = int(std::min(keys.size(), size_t(kMaxKeys)));
  std::copy_n(keys.begin(), count_, keys_.begin());
  // Stable, so keys sharing a time stay in the order given, which makes a step in the curve: the
  // value jumps from the first of them to the last.
  std::stable_sort(keys_.begin(), keys_.begin() + count_, [](const Key& a, const Key& b) { return a.time < b.time; });
}

float DeformCurve::Evaluate(float t) const {
  if (count_ == 0) return 0.0f;
  // Written as a negation so that a NaN time also ends here rather than in the search below.
  if (!(t > keys_[0].time)) return keys_[0].value;
  if (t >= keys_[count_ - 1].time) return keys_[count_ - 1].value;
  // The two tests above put t strictly between the first and last key times, so the search stops
  // inside the array. With keys (-1, 0), (0, 0.5), (1, 0) and t = -0.5 it stops at i = 1 and the
  // result is 0 + 0.5 * 0.5 = 0.25.
  int i = 1;
  while (keys_[i].time < t) ++i;
  const Key& a = keys_[i - 1];
  const Key& b = keys_[i];
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  return a.value + (b.value - a.value) * ((t - a.time) / span);
}

bool operator==(const DeformCurve& a, const DeformCurve& b) {
  // Compares only the first count_ keys, since a shorter SetKeys leaves older keys behind in the
  // rest of the array.
  return a.count_ == b.count_ && std::equal(a.keys_.begin(), a.keys_.begin() + a.count_, b.keys_.begin());
}

// --- deformable -----------------------------------------------------------------------------

Deformable::Deformable(const Deformable& other)
    : Component(other),
      updateMode(other.updateMode),
      onUpdated(nullptr),  // bound to the original's consumer
      sourceMesh_(other.sourceMesh_),
      original_(other.original_),
      originalNormals_(other.originalNormals_),
      triangles_(other.triangles_),
      entries_(other.entries_) {}

void Deformable::SetSource(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                           std::span<const Vec3> normals) {
  // All checks come before the first assignment, so a throw leaves the previous source intact.
  if (triangles.size() % 3 != 0)
    throw std::invalid_argument("Deformable on '" + sceneObject().name() + "': " + std::to_string(triangles.size()) +
                                " triangle indices is not a multiple of 3");
  // RecalculateNormals indexes the vertex buffer with these values unchecked and relies on this
  // test.
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] >= vertices.size())
      throw std::invalid_argument("Deformable on '" + sceneObject().name() + "': triangle index " + std::to_string(i) +
                                  " is " + std::to_string(triangles[i]) + ", beyond the " +
                                  std::to_string(vertices.size()) + " vertices");
  if (!normals.empty() && normals.size() != vertices.size())
    throw std::invalid_argument("Deformable on '" + sceneObject().name() + "': " + std::to_string(normals.size()) +
                                " normals for " + std::to_string(vertices.size()) + " vertices");
  original_.assign(vertices.begin(), vertices.end());
  triangles_.assign(triangles.begin(), triangles.end());
  originalNormals_.assign(normals.begin(), normals.end());
  sourceChanged_ = true;
}

void Deformable::CheckIndex(int index, int count) const {
  if (index >= 0 && index < count) return;
  throw std::out_of_range("Deformable on '" + sceneObject().name() + "': deformer index " + std::to_string(index) +
                          " out of range (" + std::to_string(count) + ")");
}

void Deformable::AddDeformer(Deformer* d) { InsertDeformer(deformerCount(), d); }

void Deformable::InsertDeformer(int index, Deformer* d) {
  if (!d) throw std::invalid_argument("Deformable on '" + sceneObject().name() + "': null deformer");
  // One more than the count, because inserting at the end is allowed: with 3 entries, 0 to 3 are
  // valid.
  CheckIndex(index, deformerCount() + 1);
  entries_.insert(entries_.begin() + index, Entry{d, true});
}

// Drops every entry holding d, as the same deformer may be listed more than once. Later entries
// move down, so their indices change.
void Deformable::RemoveDeformer(Deformer* d) {
  std::erase_if(entries_, [d](const Entry& e) { return e.deformer.get() == d; });
}

Deformer* Deformable::GetDeformer(int index) const {
  CheckIndex(index, deformerCount());
  return entries_[index].deformer.get();
}

void Deformable::SetDeformerActive(int index, bool active) {
  CheckIndex(index, deformerCount());
  entries_[index].active = active;
}

bool Deformable::IsDeformerActive(int index) const {
  CheckIndex(index, deformerCount());
  return entries_[index].active;
}

// Reads right to left: mesh local to world, then world to deformer local. On a shared object the
// result is identity, so moving that object does not count as a change.
Mat4 Deformable::Placement(const Deformer& d) const {
  if (&d.sceneObject() == &sceneObject()) return Mat4::identity();
  return d.transform().worldToLocalMatrix() * transform().localToWorldMatrix();
}

void Deformable::TakeStamps(std::vector<Stamp>& out) const {
  out.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    Stamp& s = out[i];
    Deformer* d = entries_[i].deformer.get();
    s.id = entries_[i].deformer.id();
    // A destroyed deformer keeps its entry but stamps as inactive, so losing one that was active
    // triggers an update.
    s.active = entries_[i].active && d && d->enabled();
    s.revision = d ? d->revision() : 0;
    s.animated = d && d->animated();
    s.placement = d ? Placement(*d) : Mat4::identity();
  }
}

bool Deformable::SameStamps(const std::vector<Stamp>& a, const std::vector<Stamp>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Stamp &x = a[i], &y = b[i];
    if (!(x.id == y.id) || x.revision != y.revision || x.active != y.active) return false;
    if (x.active && x.animated) return false;  // moves with time alone
    // Compares bits, so 0 and -0 count as different; that costs an extra update but misses no
    // change.
    if (x.active && std::memcmp(x.placement.m, y.placement.m, sizeof x.placement.m) != 0) return false;
  }
  return true;
}

bool Deformable::changed() const {
  if (sourceChanged_ || scheduled_) return true;
  // probe_ is a member only to reuse its storage between checks.
  TakeStamps(probe_);
  return !SameStamps(probe_, stamps_);
}

void Deformable::UpdateNow() {
  out_.assign(original_.begin(), original_.end());
  const float time = Time::time();
  for (const Entry& e : entries_) {
    Deformer* d = e.deformer.get();
    if (!e.active || !d || !d->enabled()) continue;
    const Mat4 m = Placement(*d);
    const bool moved = &d->sceneObject() != &sceneObject();
    std::span<Vec3> pts(out_);
    if (moved)
      for (Vec3& p : pts) p = m.MultiplyPoint3x4(p);
    DeformContext ctx;
    ctx.time = time;
    // The bounds are taken anew for each deformer because the ones before it may have moved the
    // points; the test protects pts[0] for an empty mesh.
    if (!pts.empty()) {
      ctx.boundsMin = ctx.boundsMax = pts[0];
      for (const Vec3& p : pts) {
        ctx.boundsMin = Vec3::Min(ctx.boundsMin, p);
        ctx.boundsMax = Vec3::Max(ctx.boundsMax, p);
      }
    }
    Engine::Guard(d, d->kindName(), [&] { d->Deform(pts, ctx); });
    if (moved) {
      // Back to mesh space before the next deformer, which applies its own placement from there.
      const Mat4 back = m.Inverse();
      for (Vec3& p : pts) p = back.MultiplyPoint3x4(p);
    }
  }
  if (!triangles_.empty()) RecalculateNormals();
  else outNormals_.assign(originalNormals_.begin(), originalNormals_.end());
  WriteMesh();
  TakeStamps(stamps_);
  // Cleared before onUpdated runs, so a Schedule or SetSource made in the callback survives to the
  // next LateUpdate.
  sourceChanged_ = false;
  scheduled_ = false;
  ++updates_;
  if (onUpdated) Engine::Guard(this, "onUpdated", [&] { onUpdated(*this); });
}

void Deformable::RecalculateNormals() {
  outNormals_.assign(out_.size(), Vec3::zero());
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // Twice the triangle's area along its normal: larger faces weigh more. Front faces wind so
    // that this cross product points inwards, as the renderer's meshes do.
    const Vec3 n = -Vec3::Cross(out_[b] - out_[a], out_[c] - out_[a]);
    // The sum is left unnormalised to keep the weighting: a right triangle with legs of 2 adds a
    // vector of length 4, one with legs of 1 adds length 1.
    outNormals_[a] += n;
    outNormals_[b] += n;
    outNormals_[c] += n;
  }
  for (size_t i = 0; i < outNormals_.size(); ++i) {
    const Vec3 n = outNormals_[i].Normalized();
    // A vertex in no triangle, or whose faces cancel out, has no direction of its own and takes
    // its original normal, or up if there is none.
    outNormals_[i] = n.SqrMagnitude() > 0.0f ? n : (i < originalNormals_.size() ? originalNormals_[i] : Vec3::up());
  }
}

Deformable::~Deformable() = default;

void Deformable::SetSource(const Mesh& mesh) {
  SetSource(mesh.vertices(), mesh.indices(), mesh.normals());
  sourceMesh_ = &mesh;
  // The old output mesh was copied from the previous source and may differ in vertex count, in
  // which case WriteMesh would skip it.
  if (outMesh_) BindMesh();
}

void Deformable::BindMesh() {
  const Mesh* src = sourceMesh_.get();
  if (!src) return;
  outMesh_ = std::make_unique<Mesh>(*src);
  outMesh_->SetName(src->name() + " (deformed)");
  if (MeshRenderer* r = GetComponent<MeshRenderer>()) r->SetMesh(outMesh_.get());
  // The new copy still shows the undeformed shape, so an update has to fill it.
  sourceChanged_ = true;
}

void Deformable::WriteMesh() {
  // The counts can differ after a SetSource from plain vertices; the output mesh then keeps its
  // last contents.
  if (!outMesh_ || outMesh_->vertexCount() != int(out_.size())) return;
  std::span<Vec3> v = outMesh_->EditVertices();
  std::copy(out_.begin(), out_.end(), v.begin());
  if (outNormals_.size() == out_.size() && !outMesh_->normals().empty()) {
    std::span<Vec3> n = outMesh_->EditNormals();
    std::copy(outNormals_.begin(), outNormals_.end(), n.begin());
  }
  outMesh_->RecalculateBounds();
}

void Deformable::OnCreate() {
  MeshRenderer* r = GetComponent<MeshRenderer>();
  if (!r) return;
  // A copied object already carries sourceMesh_, so the renderer's mesh, which may be another
  // Deformable's output, is not taken as the original. Vertices set beforehand also take
  // precedence.
  if (!sourceMesh_ && r->mesh() && original_.empty()) SetSource(*r->mesh());
  if (sourceMesh_) BindMesh();
}

void Deformable::OnDestroy() {
  if (!outMesh_) return;
  // Restores the source only if the renderer still shows this output, leaving a mesh assigned
  // since then in place.
  if (MeshRenderer* r = GetComponent<MeshRenderer>(); r && r->mesh() == outMesh_.get()) r->SetMesh(sourceMesh_.get());
}

void Deformable::OnEnable() { DeformerSystem::Current().Add(this); }
void Deformable::OnDisable() {
  // Looks the system up instead of calling Current(), which would create it just to remove
  // something.
  if (auto* s = Engine::Current().GetSystem<DeformerSystem>()) s->Remove(this);
}

// --- system ---------------------------------------------------------------------------------

DeformerSystem& DeformerSystem::Current() { return Engine::Current().AddSystem<DeformerSystem>(kOrder); }

void DeformerSystem::Add(Deformable* d) {
  // Adding twice has no effect, so an object is not checked twice per frame.
  for (auto& r : deformables_)
    if (r.get() == d) return;
  deformables_.push_back(d);
}

void DeformerSystem::Remove(Deformable* d) {
  // Also sweeps out references whose object is gone.
  std::erase_if(deformables_, [d](const Ref<Deformable>& r) { return r.get() == d || !r; });
}

void DeformerSystem::LateUpdate(Engine&) {
  for (const auto& r : deformables_) {
    Deformable* d = r.get();
    // In Manual mode a scheduled request stays pending until UpdateNow runs or the mode returns to
    // Auto.
    if (!d || !d->isActiveAndEnabled() || d->updateMode != DeformUpdate::Auto) continue;
    if (d->changed()) Engine::Guard(d, "Deformable.Update", [&] { d->UpdateNow(); });
  }
}

}  // namespace korrin
