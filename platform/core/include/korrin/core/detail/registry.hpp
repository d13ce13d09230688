#pragma once
// Engine-internal: id reservation and remapping used by Instantiate.
#include <unordered_map>

#include "korrin/core/object.hpp"

namespace korrin::detail {

struct RemapTable {
  std::unordered_map<uint64_t, ObjectId> map;
  void Add(ObjectId original, ObjectId copy) { map.emplace(original.bits(), copy); }
  ObjectId Find(ObjectId original) const;
};

// While alive, Ref copies and Object copies consult `table`.
class RemapScope {
 public:
  explicit RemapScope(const RemapTable& table);
  ~RemapScope();
  RemapScope(const RemapScope&) = delete;
  RemapScope& operator=(const RemapScope&) = delete;

 private:
  const RemapTable* previous_;
};

ObjectId ReserveId();
// Frees a reserved id that no object took (a copy that failed half-way).
void ReleaseReservedId(ObjectId id);

}  // namespace korrin::detail
