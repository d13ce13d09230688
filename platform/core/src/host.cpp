/*
 * Gives the program one set of calls to its surroundings: under Emscripten, saving and status go
 * to the web page's Module object, while elsewhere they do nothing and the display check reads
 * environment variables.
 */
#include "korrin/core/host.hpp"

#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace korrin::host {

#ifdef __EMSCRIPTEN__
bool DisplayAvailable() { return true; }
bool HasPage() { return true; }

// Module.korrinPersist is the page's (web/pre.js).
void PersistData() {
  EM_ASM({
    if (Module.korrinPersist) Module.korrinPersist();
  });
}

void PublishStatus(std::string_view json) {
  // The size goes along because a string_view need not end in a zero byte.
  EM_ASM({ Module.korrinStatus = JSON.parse(UTF8ToString($0, $1)); }, json.data(), json.size());
}
#else
bool DisplayAvailable() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }
bool HasPage() { return false; }
void PersistData() {}
void PublishStatus(std::string_view) {}
#endif

}  // namespace korrin::host
