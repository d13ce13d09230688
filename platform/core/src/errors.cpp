/*
 * Turns counts of repeated errors into summary log lines. Key hashes an error's type, hook and
 * message, Claim hands out a site, and Flush and FlushAll report what the sites have counted. The
 * used_ count lets Flush return early, so it must change together with the sites' used flags.
 */
#include <cstring>
#include <string>

#include "detail_errors.hpp"
#include "korrin/core/log.hpp"

namespace korrin::detail {

void CopyTruncated(char* out, size_t size, std::string_view text) {
  // size must be at least 1, or size - 1 wraps. With size 4, "hello" becomes "hel" plus the
  // terminator.
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

uint64_t ErrorRepeats::Key(const std::type_info* type, std::string_view hook, std::string_view what) {
  // FNV-1a over the hook and the message, seeded by the type.
  uint64_t h = 1469598103934665603ull ^ reinterpret_cast<uintptr_t>(type);
  auto mix = [&h](std::string_view text) {
    for (char c : text) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    // Closes each text with a separator, so "ab" then "c" hashes different bytes from "a" then
    // "bc".
    h ^= 0xFF;
    h *= 1099511628211ull;
  };
  mix(hook);
  mix(what);
  return h;
}

ErrorRepeats::Site& ErrorRepeats::Claim(double now) {
  Site* oldest = nullptr;
  for (Site& s : sites_) {
    if (!s.used) {
      s.used = true;
      ++used_;
      return s;
    }
    if (!oldest || s.windowStart < oldest->windowStart) oldest = &s;
  }
  // Every site busy: the one counting longest gives its count and its place.
  if (oldest->repeats > 0) Report(*oldest, now);
  // The site stays used, so used_ is unchanged, and its previous typeName, hook and what are still
  // in place.
  return *oldest;
}

void ErrorRepeats::Report(Site& s, double now) {
  if (s.repeats > 0) {
    std::string_view name;
    if (const Object* o = Resolve(s.lastSubject)) name = o->DisplayName();
    const double span = now - s.windowStart;
    if (!name.empty())
      log::Error("%s.%s: the same error %u more times in the last %.1f s (last on '%.*s'): %s", s.typeName, s.hook,
                 s.repeats, span, static_cast<int>(name.size()), name.data(), s.what);
    else
      log::Error("%s%s%s: the same error %u more times in the last %.1f s: %s", s.typeName, *s.typeName ? "." : "",
                 s.hook, s.repeats, span, s.what);
  }
  s.repeats = 0;
  s.windowStart = now;
}

void ErrorRepeats::Flush(double now) {
  if (used_ == 0) return;
  for (Site& s : sites_) {
    if (!s.used || now - s.windowStart < kWindow) continue;
    if (s.repeats > 0) {
      // Report restarts the window, so a site is freed only after a further kWindow without
      // repeats.
      Report(s, now);
    } else {
      s.used = false;
      --used_;
    }
  }
}

void ErrorRepeats::FlushAll(double now) {
  for (Site& s : sites_)
    if (s.used && s.repeats > 0) Report(s, now);
}

}  // namespace korrin::detail
