#include "progression/bound_lanterns.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>

// No spirit is bound before the spirit rules arrive.
Dict BoundLanterns::fingerprint(const Dict & /*state*/) const {
    return {};
}

double BoundLanterns::health_bonus(const Dict & /*state*/) const {
    return 0.0;
}

namespace {
constexpr std::string_view KEY = "bound_lanterns";
}

bool BoundLanterns::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    return configured_record_or_absent(state, KEY, content_errors_.empty(), check);
}

void BoundLanterns::configure(const Value *document, std::string_view name) {
    content_errors_ = validator_kit::unloaded_content(document, "Bound lanterns", name);
    document_.reset();
    if (content_errors_.empty() && document && document->is_object())
        document_ = document->get_object();
}

Dict BoundLanterns::snapshot(const Dict & /*state*/, int64_t /*max_stage*/) const {
    if (!document_)
        return Dict{{"ok", false}};
    List roster;
    for (const Value &v : json::list(*document_, "catalog")) {
        const Dict *entry = v.if_object();
        const std::string id = entry ? json::text(*entry, "id") : std::string();
        if (!id.empty())
            roster.push_back(Dict{{"id", id}, {"name", json::text(*entry, "name")}});
    }
    return Dict{{"ok", true}, {"roster", std::move(roster)}};
}

// No spirit can be slotted yet: the hooks leave every hit and every clock as it is.
Dict BoundLanterns::on_contact(GameState & /*game*/, std::string_view /*action_uid*/) {
    return Dict{{"triggered", false}, {"amount", 0.0}, {"id", ""}, {"element", ""}};
}

namespace bound_lanterns {

void before_normal(GameState & /*game*/, Enemy & /*enemy*/, std::string_view /*action_uid*/,
                   double /*amount*/) {}

void after_normal(GameState & /*game*/, Enemy & /*enemy*/, std::string_view /*action_uid*/,
                  double /*actual*/) {}

double damage_after_critical(GameState & /*game*/, const Enemy & /*enemy*/, double amount,
                             std::string_view /*normal_uid*/, std::string_view /*skill_uid*/,
                             std::string_view /*skill_id*/) {
    return amount;
}

std::optional<SpiritHpPlan> consume_hp_plan(GameState & /*game*/, std::string_view /*token*/) {
    return std::nullopt;
}

double enemy_delta(const GameState & /*game*/, const Enemy & /*enemy*/, double dt) {
    return dt;
}

} // namespace bound_lanterns

double bound_lanterns::normal_gold_bonus(GameState & /*game*/, const Enemy & /*enemy*/, double /*base*/) {
    return 0.0;
}

double bound_lanterns::chest_xp_bonus(GameState & /*game*/, double /*base*/) {
    return 0.0;
}

namespace bound_lanterns {

int64_t evolution_of(const Dict &record) {
    const int64_t rarity = std::clamp<int64_t>(json::whole(record, "rarity", 1), 1, 5);
    if (rarity < 5)
        return rarity - 1;
    return 4 + std::clamp<int64_t>(json::whole(record, "awakening", 0), 0, 18) / 6;
}

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->bound_lanterns() : nullptr, SAVED.key, state, check);
}

void tick_spirits(GameState &game, double dt) {
    game.bound_lanterns().tick(game, dt);
}

} // namespace bound_lanterns

namespace bound_lanterns {

Value fingerprint_piece(const GameState &game) {
    Dict lanterns = game.bound_lanterns().fingerprint(game.state());
    return lanterns.empty() ? Value() : Value(std::move(lanterns));
}

// The contact's answer is for the screens; the swing goes on whatever it says.
void contact(GameState &game, std::string_view action_uid) {
    game.bound_lanterns().on_contact(game, action_uid);
}

} // namespace bound_lanterns
