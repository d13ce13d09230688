/*
 * Keeps the player's health and shows it as a fill and a "current/total" label that follows the
 * player on screen. A PlayerHurt event takes its float off the health, redraws the bar and
 * dispatches LevelFail at zero or below. The tank's bar shares the ratio and text helpers.
 */
#include "game/gameplay/PlayerHealthBar.hpp"

#include <array>
#include <cstring>

#include "events/TweenExt.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "ui/NumberText.hpp"

namespace health_text {

void SetRatioText(korrin::Label& label, float current, float total) {
  // Room for two numbers of kMaxChars each and the slash; the second number starts right after the
  // slash, at n + 1.
  std::array<char, 2 * NumberText::kMaxChars + 1> buf{};
  const std::string_view a = NumberText::Write(std::span<char>(buf.data(), NumberText::kMaxChars), current);
  const size_t n = a.size();
  buf[n] = '/';
  const std::string_view b = NumberText::Write(std::span<char>(buf.data() + n + 1, NumberText::kMaxChars), total);
  label.SetText(std::string_view(buf.data(), n + 1 + b.size()));
}

// A total of zero gives 0 instead of a division by zero.
float Ratio(float current, float total) { return total > 0 ? current / total : 0.0f; }

}  // namespace health_text

void PlayerHealthBar::OnCreate() {
  TweenExt::Add(*this, GameEvent::PlayerHurt, [self = korrin::Ref<PlayerHealthBar>(this)](const EventRecord& e) {
    PlayerHealthBar& bar = *self;
    bar.currentHealth -= e.Read<float>();
    bar.UpdateHealth();
    if (bar.currentHealth <= 0) TweenExt::Dispatch(bar, GameEvent::LevelFail);
  });
}

void PlayerHealthBar::OnStart() {
  mainCam = korrin::Camera::main();
  player = korrin::FindFirstOfType<KorrinPlayer>();
  currentHealth = totalHealth;
  UpdateHealth();
}

void PlayerHealthBar::OnFixedUpdate() {
  const korrin::Vec3 screen = mainCam->WorldToScreenPoint(player->transform().position());
  transform().SetPosition({screen.x, screen.y, 0});
}

void PlayerHealthBar::UpdateHealth() {
  barFill->SetFillAmount(health_text::Ratio(currentHealth, totalHealth));
  health_text::SetRatioText(*mainLabel, currentHealth, totalHealth);
}
