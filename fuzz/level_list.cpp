// The level list reader. Every text either makes a list whose entries are templates of the
// engine, or is refused with a LevelListError naming the source and a line that exists; any
// other exception escaping is a fault. An accepted text must also read, through the JSON
// library's own document parser, as the same names in the same order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "game/levels/LevelListData.hpp"
#include "korrin/core/engine.hpp"

namespace {

constexpr const char* kSource = "levels.json";
// Names of templates the inputs can refer to, one of them twice (ambiguous) and one odd.
constexpr const char* kTemplates[] = {"Level A", "Level B", "Level C", "Twin", "Twin", "ünï \"q\" \\"};

// Never destroyed at exit: the object registry, a static of the engine layer, may be gone by then.
korrin::Engine* engine = nullptr;
int lists = 0;

korrin::Engine& FreshEnough() {
  // The engine keeps every asset it made; start a new one now and then so memory stays flat.
  if (!engine || lists >= 256) {
    delete engine;
    engine = new korrin::Engine();
    for (const char* name : kTemplates) engine->CreateTemplate(name);
    lists = 0;
  }
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  korrin::Engine& e = FreshEnough();
  try {
    LevelListData& list = LevelListData::Parse(e, text, kSource);
    ++lists;
    if (list.levelList.empty() || list.name().empty()) __builtin_trap();
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) __builtin_trap();
    const nlohmann::json& names = doc.at("levelList");
    if (names.size() != list.levelList.size()) __builtin_trap();
    const std::string wantedName = doc.contains("name") ? doc["name"].get<std::string>() : std::string();
    if (list.name() != (wantedName.empty() ? "levels" : wantedName)) __builtin_trap();
    for (int i = 0; i < static_cast<int>(list.levelList.size()); ++i) {
      const std::string& name = list[i].name();
      bool known = false;
      for (const char* t : kTemplates) known = known || name == t;
      if (!known || name == "Twin" || names[static_cast<size_t>(i)] != name) __builtin_trap();
    }
  } catch (const LevelListError& error) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (error.file != kSource || error.line < 0 || static_cast<size_t>(error.line) > lines) __builtin_trap();
    if (std::strncmp(error.what(), kSource, std::strlen(kSource)) != 0) __builtin_trap();
  }
  return 0;
}
