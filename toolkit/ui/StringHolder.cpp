/*
 * Creates a shared parent object on demand and places loose transforms under it.
 */
#include "ui/StringHolder.hpp"

void StringHolder::CheckInstance() {
  // An object marked for destruction still resolves, so both marks are checked as well.
  if (StringHolder* h = _instance.get(); h && !h->markedForDestroy() && !h->sceneObject().markedForDestroy()) return;
  korrin::SceneObject* o = korrin::SceneObject::Create(kObjectName);
  _instance = o->AddComponent<StringHolder>();
}

StringHolder& StringHolder::Get() {
  CheckInstance();
  return *_instance;
}

void StringHolder::AddString(korrin::Transform& _tf) {
  _tf.SetParent(&Get().transform());
  _tf.SetPosition(korrin::Vec3{0, 0, 0});
}
