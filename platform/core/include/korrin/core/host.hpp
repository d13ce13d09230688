#pragma once
// The host the program runs in: a desktop process, or a web page (emscripten), where a few things
// go through the page instead.
#include <string_view>

namespace korrin::host {

// Whether a window can be shown: an X or Wayland display, or the web page's canvas.
bool DisplayAvailable();

// The web page keeps files in memory: this copies the data folder into the browser's storage
// (IndexedDB, one transaction per copy; a call while one runs queues one more), so a reload finds
// each file as the last finished write left it. On disk that already holds: nothing to do.
void PersistData();

// Whether there is a page to show a status to (the web page).
bool HasPage();
// Hands the page a JSON object for its scripts (`Module.korrinStatus` on the web page); nothing
// elsewhere.
void PublishStatus(std::string_view json);

}  // namespace korrin::host
