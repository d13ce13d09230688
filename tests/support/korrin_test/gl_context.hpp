#pragma once
// What a GL test does when no offscreen GL context can be made. It fails: a broken renderer must
// not pass as a row of skipped tests. Only a machine declared to have no GL (KORRIN_REQUIRE_GL=0)
// skips them, saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace korrin_test {
inline bool GlRequired() {
  const char* v = std::getenv("KORRIN_REQUIRE_GL");
  return v == nullptr || std::strcmp(v, "0") != 0;
}
}  // namespace korrin_test

// Use in SetUp or a test body, where `error` says why the context could not be made.
#define KORRIN_NO_GL_CONTEXT(error)                                                                              \
  do {                                                                                                           \
    if (::korrin_test::GlRequired())                                                                             \
      FAIL() << "no offscreen GL context (KORRIN_REQUIRE_GL=0 would skip the GL tests): " << (error);            \
    else                                                                                                         \
      GTEST_SKIP() << "no offscreen GL context on this machine: " << (error);                                    \
  } while (0)
