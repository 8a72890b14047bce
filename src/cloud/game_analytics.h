#pragma once
// Analytics events of the game.

#include <string_view>

namespace game_analytics {
// Reports a rejected save (the reason cut to 90 characters), at most once in 600 seconds; answers
// whether it was sent.
bool save_rejected(std::string_view reason);
} // namespace game_analytics
