#include "progression/seal_mantles.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

// No mantle is owned before the mantle rules arrive.
void SealMantles::apply_to_stats(HeroStats &stats, const Dict & /*state*/) const {
    Dict bonus;
    bonus["attack_percent"] = 0.0;
    bonus["health_percent"] = 0.0;
    stats.seal_mantle_bonus = std::move(bonus);
}

Dict SealMantles::snapshot(const Dict & /*state*/, int64_t /*published*/) const {
    return Dict{{"ok", false}, {"enabled", false}, {"revision", 0}, {"rows", List{}}};
}

// Nothing can be owned yet, so every mantle is refused.
Dict SealMantles::equip(GameState &game, std::string_view /*id*/, int64_t /*revision*/) const {
    return game._result(false, "Choose an owned mantle.");
}

Dict SealMantles::fingerprint(const Dict & /*state*/) const {
    return {};
}

namespace {
constexpr std::string_view KEY = "seal_mantles";
}

bool SealMantles::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    return configured_record_or_absent(state, KEY, content_errors_.empty(), check);
}

void SealMantles::configure(const Value *document, std::string_view name) {
    content_errors_ = validator_kit::unloaded_content(document, "Seal mantles", name);
}

namespace seal_mantles {

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->seal_mantles() : nullptr, SAVED.key, state, check);
}

} // namespace seal_mantles
