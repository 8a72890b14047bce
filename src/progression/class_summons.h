#pragma once
// Class summons: drawing starting classes with tickets. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class ClassSummons {
public:
    // A `class_ticket` in `wallets` must be a whole number; then true without `class_summons`; false
    // when the content failed and the key is present; otherwise its rules (for now: a record). A
    // document without the key never fails for the content alone: a module whose content failed is a
    // start-up content error, so no save becomes unloadable because of it.
    bool valid(const Dict &state, SaveCheck &check) const;
    // Problems with the module's content, reported at start-up beside the content database's errors.
    // Empty until the feature's content is configured and fails.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    // Takes the feature's content document (null when it could not be read); a document that is not
    // a record is a content error.
    void configure(const Value *document, std::string_view name);

private:
    std::vector<std::string> content_errors_;
};

namespace class_summons {
// The seal mantles a class summon draws, in grade order: a mantle's grade is its place counted from 1.
inline constexpr std::array<std::string_view, 19> IDS{
    // clang-format off
    "mantle_ash_linen",            "mantle_cinderstitch_cape",  "mantle_bellbound_shroud",
    "mantle_ironveil_coat",        "mantle_bulwark_tabard",     "mantle_spearwake_mantle",
    "mantle_shatterhide",          "mantle_thornwalker_cloak",  "mantle_vowlight_surcoat",
    "mantle_arena_scar_harness",   "mantle_bloodsand_harness",  "mantle_pilgrims_pyre_mantle",
    "mantle_hundred_blade_mantle", "mantle_duskstalker_shroud", "mantle_laurel_of_cinders",
    "mantle_sepulchre_aegis",      "mantle_night_oath_plate",   "mantle_ruinlord_mantle",
    "mantle_ashstorm_shroud",
    // clang-format on
};
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"class_summons", valid_saved};
} // namespace class_summons
