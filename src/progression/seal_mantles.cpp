/*
 * Gives neutral answers for mantles: zero bonuses, a snapshot that is not ok, refused equips and
 * an empty fingerprint. The hooks named in the header are free functions that fetch the game's one
 * runtime and pass it the game state. Saved data is still read for the awakening steps, the copy
 * counts and the discovered list. The save check also depends on the errors that configure keeps,
 * so content has to be configured before its failure can affect a save.
 */
#include "progression/seal_mantles.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "progression/constellation.h"

#include <algorithm>

// No mantle is owned before the mantle rules arrive.
void SealMantles::apply_to_stats(HeroStats &stats, const Dict & /*state*/) const {
    // Both keys are written even at zero, and the record replaces the old one whole, so repeated
    // recalculations cannot add up.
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

int64_t SealMantles::awakening(const Dict &state) {
    // A saved 1,500,000 reads as 1,000,000 and a negative number as 0.
    return std::clamp<int64_t>(json::whole(json::rec(state, "seal_mantles"), "awakening"), 0, 1'000'000);
}

std::string SealMantles::mantle_of_grade(const Dict & /*state*/, int64_t /*grade*/) {
    return "";
}

// A count that is missing or refused for the range 0 to 1e15 gives ok false and zeros. With 5
// copies, 1 is reserved and protected and 4 are spare; with 0 copies all three are 0, since the
// kept copy cannot exceed the count.
Dict SealMantles::copy_protection(const Dict &s, std::string_view id) {
    const Value *v = json::rec(s, "copies").if_contains(id);
    const bool ok = v && validator_kit::whole_in(v, 0.0, 1e15);
    const int64_t copies = ok ? json::whole(*v) : 0;
    const int64_t kept = std::min<int64_t>(copies, 1);
    return Dict{{"ok", ok},      {"locked", false},   {"reserved", kept},
                {"worn", false}, {"protected", kept}, {"spare", ok ? copies - kept : 0}};
}

int64_t SealMantles::level_cap(const ContentDB *db, const Dict &state, int64_t now, int64_t base) {
    return base + constellation::max_level_add(db, state, now);
}

int64_t SealMantles::highest_cap(const ContentDB *db, int64_t base) {
    return base + constellation::max_level_add_cap(db);
}

Dict SealMantles::fingerprint(const Dict & /*state*/) const {
    return {};
}

namespace {
constexpr std::string_view KEY = "seal_mantles";
}

bool SealMantles::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    // An empty error list stands for usable content, which is also the state before configure has
    // run.
    return configured_record_or_absent(state, KEY, content_errors_.empty(), check);
}

void SealMantles::configure(const Value *document, std::string_view name) {
    // Assigning drops the errors of an earlier call, so the list describes the last document only.
    content_errors_ = validator_kit::unloaded_content(document, "Seal mantles", name);
}

namespace seal_mantles {

bool valid_saved(const Dict &state, SaveCheck &check) {
    // A check without a game hands over a null runtime instead of reaching through the null game
    // pointer.
    return runtime_valid(check.game ? &check.game->seal_mantles() : nullptr, SAVED.key, state, check);
}

void record_cycle(GameState &game) {
    game.seal_mantles().record_field_cycle(game);
}

} // namespace seal_mantles

namespace seal_mantles {

void apply_to_hero(GameState &game, HeroStats &stats) {
    game.seal_mantles().apply_to_stats(stats, game.state());
}

Value fingerprint_piece(const GameState &game) {
    Dict mantles = game.seal_mantles().fingerprint(game.state());
    return mantles.empty() ? Value() : Value(std::move(mantles));
}

void suggest_best_gear(GameState &game, const best_gear::Look &look, List &out) {
    constexpr const char *CLASS_FALLBACK = "4fd0e0";
    const int64_t published = game.data() ? game.data()->max_stage() : 0;
    const Dict snapshot = game.seal_mantles().snapshot(game.state(), published);
    // Both flags must be set before the rows are looked at; a snapshot that is not ok ends the
    // search with nothing added to `out`.
    if (!json::flag(snapshot, "ok") || !json::flag(snapshot, "enabled"))
        return;
    const List &rows = json::list(snapshot, "rows");
    // Health counts half as much as attack: 10 percent attack and 10 percent health give 10 + 0.5
    // x 10 = 15.
    auto strength = [](const Dict &row) {
        return json::num(row, "equipped_attack_percent") + 0.5 * json::num(row, "equipped_health_percent");
    };
    // The worn strength is found in a pass of its own because a candidate may come before the
    // equipped row. It stays 0 when nothing is equipped.
    double worn = 0.0;
    for (const Value &v : rows)
        if (v.is_object() && json::flag(v.get_object(), "equipped"))
            worn = strength(v.get_object());
    best_gear::Best best;
    for (const Value &v : rows) {
        if (!v.is_object())
            continue;
        const Dict &row = v.get_object();
        // The equipped row is no candidate for itself. A row with no copies still counts when it
        // is flagged as discovered.
        if (json::flag(row, "equipped") ||
            (json::whole(row, "copies") <= 0 && !json::flag(row, "discovered")))
            continue;
        const double value = strength(row);
        // The callback captures the loop's locals by reference, so it may only run during this
        // call to offer.
        best.offer(value, worn, [&] {
            const std::string id = json::text(row, "id");
            Dict s;
            s["kind"] = "mantle";
            s["id"] = id;
            s["name"] = json::text(row, "name", id);
            s["value"] = value;
            s["worn"] = worn;
            s["icon"] = json::text(row, "portrait_path");
            s["rotation"] = 0.0;
            s["label"] = fill("%d grade", {json::whole(row, "grade", 1)});
            s["color"] = look.class_color.empty() ? std::string(CLASS_FALLBACK) : look.class_color;
            // The revision travels with the suggestion, and equip_best_gear hands it back to
            // equip, tying the request to the snapshot it came from.
            s["revision"] = json::whole(snapshot, "revision");
            return s;
        });
    }
    if (best.record)
        out.emplace_back(std::move(*best.record));
}

Dict equip_best_gear(GameState &game, const Dict &suggestion) {
    return game.seal_mantles().equip(game, json::text(suggestion, "id"), json::whole(suggestion, "revision"));
}

} // namespace seal_mantles

namespace seal_mantles {

int64_t discovered(const Dict &state) {
    const List &seen = json::list(json::rec(state, "seal_mantles"), "discovered");
    // Entries that are not strings are skipped, but repeated names are not merged: "a", "a" and 3
    // count as 2.
    return int64_t(std::count_if(seen.begin(), seen.end(), [](const Value &v) { return v.is_string(); }));
}

bool grant(GameState & /*game*/, std::string_view /*id*/, int64_t /*amount*/) {
    return false;
}

std::string portrait(const GameState & /*game*/, std::string_view /*id*/) {
    return "";
}

} // namespace seal_mantles
