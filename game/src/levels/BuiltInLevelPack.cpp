/*
 * Parses the embedded level files into one pack on the first call; later calls return the same
 * static pack, including its errors if a file had faults.
 */
#include "BuiltInLevels.hpp"
#include "game/levels/LevelFile.hpp"

const LevelPack& BuiltInLevelPack() {
  static const LevelPack pack = [] {
    std::vector<LevelText> texts;
    texts.reserve(kEmbeddedLevelCount);
    for (std::size_t i = 0; i < kEmbeddedLevelCount; ++i) {
      const EmbeddedLevel& e = kEmbeddedLevels[i];
      texts.push_back({std::string("levels/") + e.fileName, std::string_view(reinterpret_cast<const char*>(e.bytes), e.size)});
    }
    return ParseLevelPack("built-in", texts);
  }();
  return pack;
}
