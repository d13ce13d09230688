/*
 * Lets the bot play four ever harder dense levels and prints a line for each with the outcome,
 * shots, health, game time and wall time. It asserts nothing; the figures are for reading.
 */
#include <chrono>
#include <random>
#include "../turn/turn_fixture.hpp"
#include "game/bot/KorrinBot.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "input/CheckFirstInput.hpp"
#include "korrin/core/random.hpp"
using namespace korrin;
namespace {
class Scratch : public turn_test::TurnTest {};
TEST_F(Scratch, Hard) {
  for (int variant = 0; variant < 4; ++variant) {
    PlayfieldDesc d;
    d.columns = 9; d.rows = 12;
    // Seeding with the variant gives the same block healths on every run.
    std::mt19937 rng(variant);
    int hp[] = {2, 4, 6, 8};
    int base = hp[variant];
    // The cap is met at the end of row 9: 35 blocks after row 6, then 43, 52 and 60.
    for (int r = 3; r < 12 && d.blocks.size() < 60; ++r)
      for (int c = 0; c < 9 && d.blocks.size() < 60; ++c) {
        if ((r == 5 && c == 2) || (r == 7 && c == 6) || (r==9 && c==4)) { d.obstacles.push_back({c, r}); continue; }
        if (r == 11 && c == 4) continue;
        // Health runs from base to twice base: 2 to 4 for the first variant, 8 to 16 for the last.
        d.blocks.push_back({c, r, float(base + rng() % (base + 1))});
      }
    d.tank = PlayfieldBlock{4, 11, float(10 * base), 3};
    d.playerHealth = 5;
    engine.LoadSceneNow(0);
    Build(d);
    SceneObject::Create("First Input")->AddComponent<CheckFirstInput>();
    Ref<KorrinBot> bot = SceneObject::Create("Bot")->AddComponentWith<KorrinBot>([this](KorrinBot& b) { b.input = &input; });
    auto t0 = std::chrono::steady_clock::now();
    double t = 0;
    for (; t < 3000 && bot->outcome() == KorrinBot::Outcome::Playing && bot->shots() < 80; t += kFrame) Step();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    auto* bar = SceneObject::RequireFind("Player Health").GetComponent<PlayerHealthBar>();
    printf("variant %d base %d: outcome %d shots %d health %g game %.0f s wall %.2f s\n", variant, base, (int)bot->outcome(), bot->shots(), bar->currentHealth, t, wall);
  }
}
}
