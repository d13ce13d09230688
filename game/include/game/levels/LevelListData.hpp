#pragma once
// LevelListData: a data asset listing one object template per level, in play order. It is read
// from a JSON file that names the templates (the engine's template store must hold them):
//
//   {
//     "name": "Forest levels",               optional; the asset's name, else the file's stem
//     "levelList": ["Forest 1", "Forest 2"]  required, at least one template name
//   }
//
// Every name must match exactly one template. Any other field, a repeated field, a wrong type or
// an unknown name refuses the whole file with a LevelListError naming the file, the line and the
// field ("levels.json:3: levelList[1]: no template named 'Forst 2'"); no asset is made then.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "korrin/core/engine.hpp"

class LevelListError : public std::runtime_error {
 public:
  LevelListError(std::string file, int line, std::string field, const std::string& message);
  const std::string file;
  const int line;  // 1-based; 0 when the fault is not on a line (the file cannot be read)
  const std::string field;  // "levelList[2]"; empty for a syntax error
};

class LevelListData : public korrin::Asset {
 public:
  // Where the editor offers the asset type; nothing uses it at run time.
  static constexpr const char* kAssetMenu = "Tamsor/LevelList";

  explicit LevelListData(std::string name = {}) : Asset(std::move(name)) {}

  // One template per level, in play order.
  std::vector<korrin::Ref<korrin::SceneObject>> levelList;

  // The template at position i; throws std::out_of_range outside the list and MissingReference
  // when that template is gone.
  korrin::SceneObject& operator[](int i) const;

  // Reads `file` and makes the asset in `engine`; throws LevelListError.
  static LevelListData& Load(korrin::Engine& engine, const std::filesystem::path& file);
  // Same from text; `source` names it in errors.
  static LevelListData& Parse(korrin::Engine& engine, std::string_view text, std::string_view source);
  // Load that logs the error and returns null instead of throwing.
  static LevelListData* TryLoad(korrin::Engine& engine, const std::filesystem::path& file);
};
