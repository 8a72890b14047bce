#pragma once
// The local player profile kept in the saved state: nickname, avatar and the local profile id. Random
// ids and names come from the system's generator, never the game's, so they never shift a roll.

#include "base/json.h"

#include <string>
#include <string_view>

#include <array>

namespace player_profile {
// The portrait avatars a profile may hold.
inline constexpr std::array<std::string_view, 3> AVATARS = {"avatar_arel", "avatar_ira", "avatar_seal"};
// A clean profile for `gender`, keeping each valid field of `value` (when it is a record).
Dict normalize(const Value *value, std::string_view gender);
// Gives a profile without a local id 16 random bytes as 32 hex digits.
void ensure_id(Dict &profile);
// Gives a profile without a nickname "Cinder" and 4 to 6 random digits.
void ensure_name(Dict &profile);
// "" for a valid name, else the message to show.
std::string nickname_error(std::string_view value);
} // namespace player_profile
