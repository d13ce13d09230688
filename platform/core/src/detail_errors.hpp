#pragma once
// Engine-internal: keeps errors that repeat from flooding the log.
//
// A failure site is the subject's type, the hook and the message text (not the object: several
// objects of one type failing the same way are one site). The first failure of a site is logged in
// full; later ones are only counted, and the count is logged at most once per window, with the
// last object that failed. A site quiet for a whole window is forgotten, so its next failure is
// logged in full again. Times are the engine's real time (caller-given frame times when headless),
// so the window holds during a pause and at any time scale. Counting allocates nothing.
#include <array>
#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "korrin/core/object.hpp"

namespace korrin::detail {

class ErrorRepeats {
 public:
  static constexpr double kWindow = 1.0;
  static constexpr size_t kSites = 64;

  // Counts a failure; true when it is to be logged in full. `typeName` is asked for only then.
  template <class TypeName>
  bool Admit(const std::type_info* type, std::string_view hook, std::string_view what, ObjectId subject, double now,
             TypeName&& typeName);
  // Logs the counts whose window has passed and forgets quiet sites; at the end of every frame.
  void Flush(double now);
  // Logs every count still pending (engine teardown).
  void FlushAll(double now);

 private:
  struct Site {
    uint64_t key = 0;
    const std::type_info* type = nullptr;
    ObjectId lastSubject;
    double windowStart = 0;
    uint32_t repeats = 0;
    bool used = false;
    char typeName[64] = {};
    char hook[64] = {};
    char what[192] = {};
  };
  Site& Claim(double now);
  void Report(Site& site, double now);
  static uint64_t Key(const std::type_info* type, std::string_view hook, std::string_view what);

  std::array<Site, kSites> sites_{};
  size_t used_ = 0;
};

void CopyTruncated(char* out, size_t size, std::string_view text);

template <class TypeName>
bool ErrorRepeats::Admit(const std::type_info* type, std::string_view hook, std::string_view what, ObjectId subject,
                         double now, TypeName&& typeName) {
  const uint64_t key = Key(type, hook, what);
  for (Site& s : sites_) {
    if (s.used && s.key == key && s.type == type) {
      ++s.repeats;
      s.lastSubject = subject;
      return false;
    }
  }
  Site& s = Claim(now);
  s.key = key;
  s.type = type;
  s.lastSubject = subject;
  s.windowStart = now;
  s.repeats = 0;
  CopyTruncated(s.typeName, sizeof s.typeName, typeName());
  CopyTruncated(s.hook, sizeof s.hook, hook);
  CopyTruncated(s.what, sizeof s.what, what);
  return true;
}

}  // namespace korrin::detail
