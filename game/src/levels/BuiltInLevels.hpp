#pragma once
// The level files compiled into the game, generated at build time from game/levels/*.json in
// file-name order (cmake/EmbedLevels.cmake).
#include <cstddef>

struct EmbeddedLevel {
  const char* fileName;  // "01.json"
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedLevel kEmbeddedLevels[];
extern const std::size_t kEmbeddedLevelCount;
