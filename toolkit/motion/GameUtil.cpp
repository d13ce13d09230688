/*
 * Implements the helpers for ranges, random picks, transforms, smoothing, colours, scenes and the
 * physics step. They keep no state of their own: what must last between calls, such as the damping
 * velocity, belongs to the caller. The smoothing helpers read the frame time themselves, so
 * calling one twice in a frame moves twice as often. Index picks and gradient access go through
 * shared bounds checks that throw before anything is read or written.
 */
#include "motion/GameUtil.hpp"

#include <cmath>

#include "korrin/core/scene.hpp"
#include "korrin/core/time.hpp"

using namespace korrin;

float GameUtil::Remap(Vec2 range, float input, Vec2 toRange) {
  // Remap((0, 10), 2.5, (100, 200)) goes through t = 0.25 and returns 125.
  float t = mathf::InverseLerp(range.x, range.y, input);
  return mathf::Clamp(mathf::Lerp(toRange.x, toRange.y, t), toRange.x, toRange.y);
}

float GameUtil::Clamp(Vec2 range, float input) { return mathf::Clamp(input, range.x, range.y); }

float GameUtil::Lerp(Vec2 range, float percent) { return mathf::Lerp(range.x, range.y, percent); }

float GameUtil::ClampLerp(Vec2 range, float ratio) {
  return mathf::Clamp(mathf::Lerp(range.x, range.y, ratio), range.x, range.y);
}

float GameUtil::Random(Vec2 range) { return korrin::Random::Range(range.x, range.y); }

bool GameUtil::IsNear(float input, float compare, float torrence) { return std::fabs(input - compare) < torrence; }

bool GameUtil::InRangeX(float input, float min, float max) { return min < input && input < max; }

std::size_t GameUtil::RandomIndex(std::size_t count) {
  // Checked before drawing, because an empty list has no element that an index could name.
  if (count == 0) throw std::out_of_range("GameUtil::Random: the list is empty");
  // The integer Range leaves out its upper bound, so a count of 3 gives 0, 1 or 2.
  return static_cast<std::size_t>(korrin::Random::Range(0, static_cast<int>(count)));
}

bool GameUtil::RandomBool() { return korrin::Random::Value() >= 0.5f; }

float GameUtil::RandomSign() { return korrin::Random::Value() >= 0.5f ? 1.0f : -1.0f; }

Vec3 GameUtil::RandomInCircleXY(float magnitute) {
  Vec2 p = korrin::Random::InsideUnitCircle();
  return Vec3{p.x, p.y, 0.0f} * magnitute;
}

// The quarter turns Rotate would make (about right for xz, about up for yz), written out exactly so
// that the third component is exactly zero rather than a rounding residue.
Vec3 GameUtil::RandomInCircleXZ(float magnitute) {
  Vec2 p = korrin::Random::InsideUnitCircle();
  return Vec3{p.x, 0.0f, p.y} * magnitute;
}

Vec3 GameUtil::RandomInCircleYZ(float magnitute) {
  Vec2 p = korrin::Random::InsideUnitCircle();
  return Vec3{0.0f, p.y, -p.x} * magnitute;
}

void GameUtil::RandomRotation(Transform& transform, Vec3 center) {
  Vec3 axis = korrin::Random::InsideUnitSphere().Normalized();
  int angle = korrin::Random::Range(0, 360);
  // This changes the position as well as the rotation, unless the transform lies on the axis
  // through `center`.
  transform.RotateAround(center, axis, static_cast<float>(angle));
}

void GameUtil::RandomRotation(Transform& transform) { transform.SetRotation(korrin::Random::RotationUniform()); }

Vec3 GameUtil::Rotate(Vec3 orgVec, Vec3 direction, float amount) {
  Vec3 axis = Vec3::right();
  if (direction == Vec3::forward()) axis = Vec3::right();
  else if (direction == Vec3::back()) axis = Vec3::left();
  else if (direction == Vec3::up()) axis = Vec3::forward();
  else if (direction == Vec3::down()) axis = Vec3::back();
  else if (direction == Vec3::right()) axis = Vec3::up();
  else if (direction == Vec3::left()) axis = Vec3::down();
  return Quat::AngleAxis(amount, axis) * orgVec;
}

TransformData GameUtil::Copy(const Transform& transform) {
  // The values are matched to TransformData's fields by position, so the order here must follow
  // the order of declaration there.
  return TransformData{transform.position(), transform.rotation(), transform.localPosition(),
                       transform.localRotation(), transform.localScale()};
}

void GameUtil::RestoreLocal(Transform& transform, const TransformData& data) {
  transform.SetLocalPosition(data.localPosition);
  transform.SetLocalRotation(data.localRotation);
  transform.SetLocalScale(data.localScale);
}

Vec3 GameUtil::ToLocalPos(const Transform& transform, Vec3 worldVec) {
  Transform* parent = transform.parent();
  if (!parent)
    throw MissingReference("GameUtil::ToLocalPos: '" + transform.sceneObject().name() + "' has no parent");
  return parent->InverseTransformPoint(worldVec);
}

void GameUtil::SetAsChild(SceneObject& go, Transform& tf) {
  Transform& t = go.transform();
  // The parent changes first because the local values written next are relative to it; set
  // earlier, they would describe a place under the old parent.
  t.SetParent(&tf, true);
  t.SetLocalPosition(Vec3::zero());
  t.SetLocalEulerAngles(Vec3::zero());
  t.SetLocalScale(Vec3::one());
}

void GameUtil::DestroyAllChildren(Transform& parentTF) {
  // Counting down keeps the remaining indices valid when a child leaves the list at once: of three
  // children, 2, 1 and 0 are each reached.
  for (int i = parentTF.childCount() - 1; i >= 0; --i) {
    SceneObject* child = &parentTF.GetChild(i)->sceneObject();
    if (Application::isPlaying()) korrin::Destroy(child);
    else korrin::DestroyNow(child);
  }
}

void GameUtil::ScaleAround(Transform& target, Vec3 pivot, Vec3 newScale) {
  Vec3 pos = target.localPosition();
  Vec3 scale = target.localScale();
  // The distance from the pivot grows by the same ratio as the scale: with pivot 2, position 5 and
  // scale going from 1 to 2, the position becomes 2 + 3 * 2 = 8.
  for (int a = 0; a < 3; ++a) pos[a] = pivot[a] + (pos[a] - pivot[a]) * (newScale[a] / scale[a]);
  target.SetLocalPosition(pos);
  target.SetLocalScale(newScale);
}

void GameUtil::ScaleAroundRelative(Transform& target, Vec3 pivot, Vec3 scaleFactor) {
  // Takes the factor directly, with no division by the current scale, so a zero scale component is
  // allowed here.
  target.SetLocalPosition(pivot + Vec3::Scale(scaleFactor, target.localPosition() - pivot));
  target.SetLocalScale(Vec3::Scale(scaleFactor, target.localScale()));
}

void GameUtil::LerpPosition(Transform& tf, Vec3 targetPos, float lerpSpeed) {
  Vec3 p = tf.position();
  // The clamp prevents overshoot in long frames: 0.5 s at lerpSpeed 4 would be a step of 2, but is
  // cut to 1 and ends at the target.
  tf.SetPosition(p + (targetPos - p) * mathf::Clamp01(Time::deltaTime() * lerpSpeed));
}

void GameUtil::LerpScale(Transform& tf, Vec3 targetScale, float lerpSpeed) {
  Vec3 s = tf.localScale();
  tf.SetLocalScale(s + (targetScale - s) * mathf::Clamp01(Time::deltaTime() * lerpSpeed));
}

void GameUtil::LerpRotation(Transform& tf, Quat rotation, float lerpSpeed) {
  tf.SetRotation(Quat::Lerp(tf.rotation(), rotation, Time::deltaTime() * lerpSpeed));
}

void GameUtil::LerpRotation(Transform& tf, Vec3 direction, float lerpSpeed) {
  LerpRotation(tf, Quat::LookRotation(direction, Vec3::up()), lerpSpeed);
}

Quat GameUtil::SmoothDamp(Quat rot, Quat target, Quat& deriv, float time, float maxSpeed) {
  const float dt = Time::deltaTime();
  // With practically no time passed, `deriv` is left untouched too, so the motion resumes at the
  // same velocity.
  if (dt < mathf::kEpsilon) return rot;
  // A quaternion and its negative are the same rotation. Flipping the target to the side of `rot`
  // makes the components take the shorter way: from (0, 0, 0, 1) to (0, 0, 0, -1) the dot is -1,
  // the target becomes (0, 0, 0, 1) and nothing turns.
  const float s = Quat::Dot(rot, target) > 0.0f ? 1.0f : -1.0f;
  target = Quat{target.x * s, target.y * s, target.z * s, target.w * s};
  Vec4 r{mathf::SmoothDamp(rot.x, target.x, deriv.x, time, maxSpeed, dt),
         mathf::SmoothDamp(rot.y, target.y, deriv.y, time, maxSpeed, dt),
         mathf::SmoothDamp(rot.z, target.z, deriv.z, time, maxSpeed, dt),
         mathf::SmoothDamp(rot.w, target.w, deriv.w, time, maxSpeed, dt)};
  // Damping the four components separately does not preserve unit length, which a rotation needs.
  r = r.Normalized();
  Vec4 d{deriv.x, deriv.y, deriv.z, deriv.w};
  // Removes the part of the velocity that points along `r`, since it would only change the length
  // and not the rotation. The test avoids dividing by zero when `r` has no length.
  if (float rr = Vec4::Dot(r, r); rr > 0.0f) d = d - r * (Vec4::Dot(d, r) / rr);
  deriv = Quat{d.x, d.y, d.z, d.w};
  return Quat{r.x, r.y, r.z, r.w};
}

Color GameUtil::Negetive(Color color) {
  float h = 0, s = 0, v = 0;
  Color::RGBToHSV(color, h, s, v);
  // Hue runs from 0 to 1 and wraps: 0.75 + 0.5 = 1.25 becomes 0.25.
  h = std::fmod(h + 0.5f, 1.0f);
  Color out = Color::HSVToRGB(h, s, v);
  out.a = 1.0f;
  return out;
}

namespace {
void CheckKey(const Gradient& gradient, int idx, const char* what) {
  int n = static_cast<int>(gradient.colorKeys().size());
  // Without keys n is 0 and every index fails, including the 0 from GetStart and the -1 from
  // GetEnd.
  if (idx < 0 || idx >= n)
    throw std::out_of_range(std::string("GameUtil::") + what + ": colour key " + std::to_string(idx) +
                            " is outside 0.." + std::to_string(n - 1));
}
}  // namespace

Color GameUtil::GetColor(const Gradient& gradient, int idx) {
  CheckKey(gradient, idx, "GetColor");
  return gradient.colorKeys()[static_cast<size_t>(idx)].color;
}

Color GameUtil::GetStart(const Gradient& gradient) { return GetColor(gradient, 0); }

Color GameUtil::GetEnd(const Gradient& gradient) {
  return GetColor(gradient, static_cast<int>(gradient.colorKeys().size()) - 1);
}

void GameUtil::SetColor(Gradient& gradient, int idx, Color color) {
  CheckKey(gradient, idx, "SetColor");
  // The array has room for the maximum number of keys, so the edit needs no allocation. Only the
  // first current.size() entries are handed back, as the unused rest must not turn into keys.
  std::array<GradientColorKey, Gradient::kMaxKeys> keys{};
  auto current = gradient.colorKeys();
  std::copy(current.begin(), current.end(), keys.begin());
  keys[static_cast<size_t>(idx)].color = color;
  gradient.SetKeys(std::span<const GradientColorKey>(keys.data(), current.size()), gradient.alphaKeys());
}

void GameUtil::SetStart(Gradient& gradient, Color color) { SetColor(gradient, 0, color); }

void GameUtil::SetEnd(Gradient& gradient, Color color) {
  SetColor(gradient, static_cast<int>(gradient.colorKeys().size()) - 1, color);
}

void GameUtil::OpenScene(std::string_view sceneName) { Scenes::Load(sceneName); }

void GameUtil::ReloadScene() { OpenScene(Scenes::activeName()); }

SceneObject* GameUtil::NewSingleton(std::string_view _name) {
  SceneObject* go = SceneObject::Create(std::string(_name));
  KeepAcrossLoads(go);
  return go;
}

void GameUtil::UpdatePhysicsTimeScale() {
  // At time scale 0.5 the step is 0.01 s of game time, which still lasts 0.02 s of real time, so
  // slow motion keeps its physics steps as frequent as normal play.
  float step = Time::timeScale() * 0.02f;
  if (step > 0.0f) Time::SetFixedDeltaTime(step);
}

void GameUtil::SetExpandedRecursive(SceneObject&, bool) {}

void GameUtil::MarkTemplateDirty(Object*) {}
