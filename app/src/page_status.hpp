#pragma once
// The game's state as the page around it sees it (host::PublishStatus; on the web page
// `Module.korrinStatus`), so a page script can follow a game being played, e.g. the browser smoke
// test. One JSON object, published when it changes:
//
//   {"level":1,"turns":2,"hits":5,"won":0,"lost":0,"progress":1,"paused":false,
//    "button":"Next Button","buttonAt":[540,1210]}
//
// - level: the active scene's index (0 the launcher, k level k); progress: "LevelProgress";
// - turns: turns ended (TurnEnd), hits: enemy hits, won / lost: levels ended, all counted since
//   the start of the run;
// - paused: the engine is paused (the tab is in the background);
// - button / buttonAt: the win or fail panel's control, once it is on screen and can be
//   pressed, with its centre in drawable pixels from the top left; null otherwise.
namespace korrin {
class Engine;
}

namespace korrin::app {

// Where there is a page (host::HasPage), adds the system that keeps the counts (one counting
// component per level scene) and publishes.
void AddPageStatus(Engine& engine);

}  // namespace korrin::app
