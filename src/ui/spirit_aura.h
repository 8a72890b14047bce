#pragma once
// The spirit aura: the glow layers a portrait of a spirit wears from evolution stage 7. No spirit
// has aura sheets yet, so attaching adds no layer; it only marks the portrait with the aura it
// wears (`AURA_META`, the evolution stage), so a later look at the portrait can tell.

#include <cstdint>
#include <string_view>

class Control;

namespace spirit_aura {

inline constexpr int64_t FIRST_STAGE = 7;
inline constexpr const char *AURA_META = "spirit_aura_stage";

// Adds the aura layers of the spirit's element to `portrait` from stage 7; answers how many layers
// it added.
int attach(Control &portrait, std::string_view spirit_id, int64_t stage);

} // namespace spirit_aura
