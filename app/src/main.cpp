// korrin: the game's executable. Until the game's scenes land it runs a demo scene of the engine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/kvstore.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/random.hpp"
#include "options.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  korrin::app::ParseResult parsed = korrin::app::ParseOptions(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "korrin: %s\n", parsed.error.c_str());
    return 2;
  }
  const korrin::app::Options& options = parsed.options;
  if (options.help) {
    std::fputs(korrin::app::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("korrin 0.1.0");
    return 0;
  }
  if (!options.dataDir.empty()) korrin::KeyValueStore::SetGlobalFolder(options.dataDir);

  korrin::Engine engine;
  korrin::Random::Seed(options.seed.value_or(20261222));
  return korrin::app::RunDemo(engine, options);
}
