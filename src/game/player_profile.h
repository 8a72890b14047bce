#pragma once
// The local player profile kept in the saved state: the save's id, the nickname, the portrait avatar
// and the cosmetics the public card shows. Random ids and names come from the system's generator,
// never the game's, so they never shift a roll.

#include "base/json.h"

#include <array>
#include <string>
#include <string_view>

namespace player_profile {
// The portrait avatars a profile may hold (a chat message's "female"/"male" are another list).
inline constexpr std::array<std::string_view, 3> AVATARS = {"avatar_arel", "avatar_ira", "avatar_seal"};
// The portrait frames a profile may wear, and those of them sold in the shop; the frames' own table
// sits above the saved state and must list the same ids.
inline constexpr std::array<std::string_view, 5> FRAME_IDS = {"frame_bronze", "frame_silver", "frame_ember",
                                                              "frame_mythic", "frame_arena"};
inline constexpr std::array<std::string_view, 4> SHOP_FRAME_IDS = {"frame_bronze", "frame_silver",
                                                                   "frame_ember", "frame_mythic"};
// The longest weapon look id.
inline constexpr size_t LOOK_ID_MAX = 48;

// A new profile for a hero of `gender` ("female", or any other value read as male).
Dict default_profile(std::string_view gender);
// A clean profile for `gender`, keeping each valid field of `value` (when it is a record).
Dict normalize(const Value *value, std::string_view gender);
// Gives a profile without a local id 16 random bytes as 32 hex digits.
void ensure_id(Dict &profile);
// Gives a profile without a nickname "Cinder" and 4 to 6 random digits.
void ensure_name(Dict &profile);
// "" for a valid name, else the message to show.
std::string nickname_error(std::string_view value);
} // namespace player_profile
