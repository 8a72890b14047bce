/*
 * Holds the rules of the support companions' saved record, prices and trains their ranks, and
 * turns the resulting hero stats into fight effects. Readers go through `joined` and `rank`, which
 * read a malformed record as no ranks, and `value` makes a bonus out of a rank. `change` writes
 * the record: it compares the caller's revision, lets `quote` price or refuse a training, edits a
 * copy, recalculates the hero and commits everything as one transaction. The fight side,
 * `damage_multiplier` and `opening`, reads finished stats and never the record.
 */
#include "companions/witness_support.h"
#include "combat/game_fight.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "companions/witness_group_catalog.h"
#include "companions/witness_income_rules.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace witness_support {

namespace {

constexpr const char *STALE = "Support changed. Open again.";
constexpr const char *CHANGE_PENDING = "Save pending reward first.";
constexpr const char *EARN_STAGE = "Earn the stage first.";
constexpr const char *UNSAVED = "Support change not saved. Materials kept.";
constexpr const char *UNKNOWN_TRACK = "Unknown or unavailable track";
constexpr const char *RECRUIT_FIRST = "Recruit first";
constexpr const char *GROUP_LOCKED = "Recruit all four to unlock this training";
constexpr const char *MAXIMUM = "Maximum level";
constexpr const char *LIMIT = "Training limit reached";
constexpr const char *NEED_SPLINTERS = "More Soul Splinters needed";
constexpr const char *QUOTE_PENDING = "Save pending reward first";

// Answers a pointer and not a copy, so that a caller can tell a missing row from a row whose value
// is 0. `step` and `effective_rank` choose their fallback by that null.
template <class T, size_t N>
const T *row_of(const std::array<TrackRow<T>, N> &table, std::string_view track) {
    for (const TrackRow<T> &row : table)
        if (row.track == track)
            return &row.value;
    return nullptr;
}

bool whole(const Value *v, double low, double high) {
    return witness_income_rules::integer(v, low, high);
}

// Affinity is open to every companion without standing in its `tracks`. Its rank is still saved
// under "tracks", although `quote` reports it as group II.
bool is_track(const Definition &def, std::string_view track) {
    return track == AFFINITY || std::find(def.tracks.begin(), def.tracks.end(), track) != def.tracks.end();
}

// A field left out reads as the empty record's (revision 0) or the default member's (not joined, no
// ranks); one that is there must keep its rule.
bool member_valid(const Definition &def, const Value &value) {
    const Dict *member = value.if_object();
    if (!member)
        return false;
    if (const Value *joined = member->if_contains("joined"); joined && !joined->is_bool())
        return false;
    if (const Value *tracks = member->if_contains("tracks")) {
        if (!tracks->is_object())
            return false;
        // A key that is no track of this companion breaks the whole record, even if it is a track
        // of another one.
        for (const auto &kv : tracks->get_object())
            if (!is_track(def, kv.key()) || !whole(&kv.value(), 0, double(RANK_MAX)))
                return false;
    }
    if (const Value *advanced = member->if_contains("advanced")) {
        if (!advanced->is_object())
            return false;
        for (const auto &kv : advanced->get_object())
            if (!is_advanced(def.id, kv.key()) || !whole(&kv.value(), 0, double(RANK_MAX)))
                return false;
    }
    return true;
}

// The first rule the record breaks, or "" for a sound one.
std::string_view broken_rule(const Dict &record) {
    // The version is the one number that must be there; a revision may be left out, but one that
    // is there may reach `CAP - 1` at most.
    if (!whole(record.if_contains("version"), 1, 1))
        return "version must be 1";
    if (const Value *revision = record.if_contains("revision");
        revision && !whole(revision, 0, double(CAP - 1)))
        return "revision must be a whole number below the cap";
    const Value *members = record.if_contains("members");
    if (!members || !members->is_object())
        return "members must be a record";
    if (const Value *latch = record.if_contains("group_II_unlocked"); latch && !latch->is_bool())
        return "group_II_unlocked must be true or false";
    if (!witness_income_rules::valid(record))
        return "income breaks its rules";
    for (const auto &kv : members->get_object()) {
        const Definition *def = definition(kv.key());
        if (!def)
            return "a member is no support companion";
        if (!member_valid(*def, kv.value()))
            return "a member breaks its rules";
    }
    return "";
}

// The saved record when it keeps every rule, else null.
const Dict *sound_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    const Dict *record = v ? v->if_object() : nullptr;
    return record && broken_rule(*record).empty() ? record : nullptr;
}

// The saved record when what `joined` and `rank` read of it is well formed: its version, its members
// and their ranks. A state in play has passed the whole check when it was loaded; these readers are
// also handed partial records by the views, which they read as far as they go.
const Dict *readable_members(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    const Dict *record = v ? v->if_object() : nullptr;
    if (!record || !whole(record->if_contains("version"), 1, 1))
        return nullptr;
    const Value *members = record->if_contains("members");
    if (!members || !members->is_object())
        return nullptr;
    // One malformed member makes the whole record unreadable, so the other members lose their
    // ranks here too. The revision, the latch and `income` are not looked at: a fault there leaves
    // ranks readable while `quote`, which goes through `readable`, refuses to train.
    for (const auto &kv : members->get_object()) {
        const Definition *def = definition(kv.key());
        const Dict *m = kv.value().if_object();
        if (!def || !m)
            return nullptr;
        if (const Value *joined = m->if_contains("joined"); joined && !joined->is_bool())
            return nullptr;
        for (const char *group : {"tracks", "advanced"}) {
            const Value *ranks = m->if_contains(group);
            if (!ranks)
                continue;
            if (!ranks->is_object())
                return nullptr;
            for (const auto &r : ranks->get_object()) {
                const bool known = group == std::string_view("tracks") ? is_track(*def, r.key())
                                                                       : is_advanced(def->id, r.key());
                if (!known || !whole(&r.value(), 0, double(RANK_MAX)))
                    return nullptr;
            }
        }
    }
    return record;
}

// The pointer leads into `record`, so the caller must keep that record alive while using it.
const Dict *member_of(const Dict &record, std::string_view id) {
    const Value *member = json::rec(record, "members").if_contains(id);
    return member ? member->if_object() : nullptr;
}

// Whether the record is absent (read as the empty one) or sound; null `out` for a broken one.
bool readable(const Dict &state, const Dict *&out) {
    // Static because `out` still points at it after the return.
    static const Dict none = empty();
    if (!state.contains(KEY)) {
        out = &none;
        return true;
    }
    out = sound_record(state);
    return out != nullptr;
}

// Compares as numbers, so a stage saved as 5 or as 5.0 counts the same.
bool first_cleared(const Dict &state, int64_t stage) {
    const List &clears = json::list(state, "first_clears");
    return std::any_of(clears.begin(), clears.end(), [&](const Value &v) {
        const std::optional<double> n = json::finite_of(&v);
        return n && *n == double(stage);
    });
}

bool reward_pending(const GameState &game) {
    return game.combat().phase() == FightPhase::RewardPending;
}

// The clamp makes a balance below 0 read as 0 and one above the cap read as the cap.
int64_t splinters(const Dict &state) {
    return std::clamp<int64_t>(json::whole(json::rec(state, EquipmentCollection::KEY), "cubes"), 0, CAP);
}

} // namespace

const Definition *definition(std::string_view id) {
    return find_row::where(DEFINITIONS, &Definition::id, id);
}

// A companion has one advanced track, the value of its `ADVANCED` row. The advanced track of
// another companion answers false.
bool is_advanced(std::string_view id, std::string_view track) {
    if (track.empty())
        return false;
    const std::string_view *own = row_of(ADVANCED, id);
    return own && *own == track;
}

Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"members", Dict{}}};
}

// Checks only that the entry is a record, so one that breaks the rules is handed out as it stands.
// Code that needs a sound one has to test it first, as `change` does through `readable`.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

Dict record(const Dict &state, std::string_view id) {
    // `member` points into this copy, so the copy needs a name that lives until the return.
    const Dict saved = view(state);
    const Dict *member = member_of(saved, id);
    return member ? *member : Dict{{"joined", false}, {"tracks", Dict{}}};
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &r) {
        if (const std::string_view rule = broken_rule(r); !rule.empty())
            return validator_kit::fail(check, KEY, rule);
        return true;
    });
}

bool valid(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return !v || (v->is_object() && broken_rule(v->get_object()).empty());
}

bool joined(const Dict &state, std::string_view id) {
    if (!definition(id))
        return false;
    // Her membership is read from `oath_companions` alone. A `joined` saved in the support record
    // does not count for her, and she can be joined while that record is absent.
    if (id == "mara_bellwatch") {
        const Dict &oath = json::rec(state, "oath_companions");
        const Value *owned = oath.if_contains("owned");
        return owned && owned->is_bool() && owned->get_bool();
    }
    const Dict *saved = readable_members(state);
    const Dict *member = saved ? member_of(*saved, id) : nullptr;
    return member && json::flag(*member, "joined");
}

int64_t rank(const Dict &state, std::string_view id, std::string_view track) {
    if (!joined(state, id))
        return 0;
    const Dict *saved = readable_members(state);
    const Dict *member = saved ? member_of(*saved, id) : nullptr;
    // Happens for Mara, who can be joined through her oath before the support record has a row for
    // her.
    if (!member)
        return 0;
    const Dict &ranks = json::rec(*member, is_advanced(id, track) ? "advanced" : "tracks");
    const Value *r = ranks.if_contains(track);
    return r ? std::clamp<int64_t>(json::whole(*r), 0, RANK_MAX) : 0;
}

// A track without a row in `STEPS` is worth the catalogue's advanced step. With no catalogue
// accepted that step is 0, and so is the value of any rank in it.
double step(std::string_view track, const ContentDB *db) {
    if (const double *own = row_of(STEPS, track))
        return *own;
    return witness_group_catalog::of(db).rules.advanced_step;
}

double effective_rank(std::string_view track, double r) {
    const double *top = row_of(SOFT_TOP, track);
    if (!top || r <= *top)
        return r;
    // Past the soft top each rank adds less, and the result nears twice the top without reaching
    // it. At r equal to the top the exponent is 0, so both formulas meet there without a jump.
    // With a top of 20, rank 40 counts as 20 + 20 × (1 − 1/e), about 32.6.
    return *top + *top * (1.0 - std::exp(1.0 - r / *top));
}

double value(const Dict &state, std::string_view id, std::string_view track, const ContentDB *db) {
    return effective_rank(track, double(rank(state, id, track))) * step(track, db);
}

bool group_II_open(const Dict &state) {
    const Dict saved = view(state);
    // The latch keeps the group open from then on, whatever the other tests say later.
    if (json::flag(saved, "group_II_unlocked"))
        return true;
    // A record without the latch that already holds advanced ranks also counts as open, so those
    // tracks stay trainable.
    for (const auto &kv : json::rec(saved, "members"))
        if (const Dict *m = kv.value().if_object(); m && !json::rec(*m, "advanced").empty())
            return true;
    return std::all_of(IDS.begin(), IDS.end(), [&](std::string_view id) { return joined(state, id); });
}

// The price of going from rank `r` to the next. It grows by one rate up to the knee and by 3
// percent a rank after it. An ordinary track costs 4 at rank 0, 13 at rank 10 (4 × 1.12^10 is
// about 12.4), 39 at rank 20 and 40 at rank 21.
int64_t price(std::string_view id, std::string_view track, int64_t r, const ContentDB *db) {
    const bool affinity = track == AFFINITY;
    const double knee = affinity ? 50.0 : 20.0;
    const double at = double(std::max<int64_t>(0, r));
    const double low = std::min(at, knee);
    double raw = 0.0;
    if (is_advanced(id, track)) {
        // With no catalogue accepted the base is 0 and the price comes out as 0, so readiness has
        // to be tested before this price is used, as `quote` does.
        const witness_group_catalog::Rules &rules = witness_group_catalog::of(db).rules;
        raw = rules.advanced_cost_base * std::pow(rules.advanced_cost_growth, low);
    } else if (affinity) {
        raw = 8.0 * std::pow(1.1, low);
    } else {
        raw = 4.0 * std::pow(1.12, low);
    }
    // Rounds up once, at the end, so the growth builds on unrounded prices.
    raw = std::ceil(raw * std::pow(1.03, std::max(0.0, at - knee)));
    // Must come before the cast: turning an infinite or far too large double into an integer is
    // undefined.
    if (!std::isfinite(raw) || raw > double(CAP))
        return UNPAYABLE;
    return int64_t(raw);
}

// Answers the whole record even when it refuses, so a caller can still show rank and value. A
// broken saved record gives revision 0.
Dict quote(const GameState &game, std::string_view id, std::string_view track) {
    const Dict &state = game.state();
    const ContentDB *db = game.data().get();
    const Definition *def = definition(id);
    const bool advanced = def && is_advanced(id, track);
    const bool known = def && (is_track(*def, track) || advanced);
    const int64_t current = known ? rank(state, id, track) : 0;
    const Dict *saved = nullptr;
    const bool sound = readable(state, saved);
    const int64_t revision = saved ? json::whole(*saved, "revision") : 0;

    Dict out{{"ok", false},
             {"id", id},
             {"track", track},
             {"rank", current},
             {"cap", RANK_MAX},
             {"cost", 0},
             {"revision", revision},
             {"message", ""},
             {"value", 0.0},
             {"next", 0.0},
             {"group", advanced || track == AFFINITY ? "II" : "I"}};
    if (known) {
        out["value"] = value(state, id, track, db);
        // At the top rank the `min` keeps `next` equal to `value`.
        out["next"] = effective_rank(track, double(std::min(current + 1, RANK_MAX))) * step(track, db);
    }
    // The first rule that fails gives the message, and `cost` stays 0 unless every rule before the
    // price has passed. A quote refused for too few splinters therefore still shows its price.
    std::string_view refusal;
    if (!known)
        refusal = UNKNOWN_TRACK;
    else if (!sound || !joined(state, id))
        refusal = RECRUIT_FIRST;
    else if (advanced && (!witness_group_catalog::advanced_ready(db, id, track) || !group_II_open(state)))
        refusal = GROUP_LOCKED;
    else if (current >= RANK_MAX)
        refusal = MAXIMUM;
    else if (revision >= CAP - 2)
        refusal = LIMIT;
    else {
        const int64_t cost = price(id, track, current, db);
        out["cost"] = cost;
        if (splinters(state) < cost)
            refusal = NEED_SPLINTERS;
    }
    // Comes last so that it replaces any other refusal, and it also stops a quote that would
    // otherwise be fine.
    if (reward_pending(game))
        refusal = QUOTE_PENDING;
    out["message"] = refusal;
    out["ok"] = refusal.empty();
    return out;
}

Dict change(GameState &game, std::string_view id, std::string_view track, int64_t revision) {
    const Definition *def = definition(id);
    const Dict *saved = nullptr;
    // The revision ties the request to the state the player saw. Two requests sent with revision 5
    // make one change: the first raises it to 6 and the second is refused as stale. With no saved
    // record, the first change must come with revision 0.
    if (!def || !readable(game.state(), saved) || json::whole(*saved, "revision") != revision)
        return game.result(false, STALE);
    // Keeps the revision written below at `CAP - 2` or less, inside what `broken_rule` accepts.
    if (revision >= CAP - 2 || reward_pending(game))
        return game.result(false, CHANGE_PENDING);
    const bool recruit = track == RECRUIT;
    int64_t cost = 0;
    // Recruiting does not go through `quote`, which refuses anyone who has not joined. It costs
    // nothing and asks only for the first clear of the companion's stage.
    if (recruit) {
        // Mara joins through her oath, never here.
        if (id == "mara_bellwatch" || joined(game.state(), id) || !first_cleared(game.state(), def->stage))
            return game.result(false, EARN_STAGE);
    } else {
        // Quoted again on the current state, so the rank and the price paid never come from the
        // caller.
        const Dict q = quote(game, id, track);
        if (!json::flag(q, "ok"))
            return game.result(false, json::text(q, "message"));
        cost = json::whole(q, "cost");
    }

    // Has to be taken before the first write below, as the commit is given it as the state without
    // this change.
    Dict previous = game.path_transaction_snapshot();
    Dict next = view(game.state());
    Dict &members = json::rec_mut(next, "members");
    Dict member = record(game.state(), id);
    // For a training this repeats what is saved, except for Mara: her first training creates her
    // row in this record.
    member["joined"] = true;
    if (recruit) {
        // A recruit starts with each track of the definition at rank 1. Affinity and the advanced
        // track are left out and start at 0.
        Dict &tracks = json::rec_mut(member, "tracks");
        for (std::string_view t : def->tracks)
            tracks[t] = 1;
    } else {
        Dict &ranks = json::rec_mut(member, is_advanced(id, track) ? "advanced" : "tracks");
        ranks[track] = std::min(RANK_MAX, json::whole(ranks, track) + 1);
    }
    members[id] = std::move(member);
    next["revision"] = revision + 1;
    game.state()[KEY] = next;
    // Runs after the new record is in place, because `group_II_open` reads the saved state.
    // Recruiting the last missing companion thus opens the group within the same change.
    if (group_II_open(game.state()))
        game.state().rec_mut(KEY)["group_II_unlocked"] = true;
    if (cost > 0) {
        Dict &collection = game.state().rec_mut(EquipmentCollection::KEY);
        collection["cubes"] = std::max<int64_t>(0, json::whole(collection, "cubes") - cost);
    }
    // Comes after the rank and the payment are both in the state, so the hero's stats are worked
    // out from the finished change.
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, UNSAVED);
    return game.result(true, fill("%s · %s", {def->name, recruit ? "Joined" : "Level up"}));
}

// The bonuses multiply and do not add up: affinity 0.10 and amplify 0.20 give 1.1 × 1.2 = 1.32,
// and a skill bonus of 0.05 makes it 1.386. An element without a row in `ELEMENT_FRACTIONS` leaves
// the factor at 1, and a hit without a skill id skips the skill bonus.
double damage_multiplier(const HeroStats &stats, std::string_view element, std::string_view skill_id) {
    double factor = 1.0;
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        if (name == element)
            factor = (1.0 + stats.witness_affinity.*member) * (1.0 + stats.orb_amplify.*member);
    if (!skill_id.empty())
        factor *= 1.0 + stats.witness_skill_damage;
    return factor;
}

void opening(GameState &game, Enemy &enemy) {
    if (enemy.witness_opening_applied.value_or(false) || enemy.boss || enemy.terminal ||
        enemy.is_field_chest())
        return;
    // Set before the cut is looked at, so each enemy gets one try: one met while the cut is 0 is
    // not cut later when the stat rises.
    enemy.witness_opening_applied = true;
    const double cut = std::clamp(game.fight().fight_stats().witness_opening_cut, 0.0, 0.5);
    if (!(cut > 0.0))
        return;
    // Health and its maximum shrink by the same share, so the filled part of the bar stays the
    // same. A cut of 0.2 turns 500 of 500 into 400 of 400.
    enemy.hp *= 1.0 - cut;
    enemy.max_hp *= 1.0 - cut;
}

int64_t splinter_bonus(GameState & /*game*/, std::string_view /*source*/, double /*base*/,
                       const Enemy * /*enemy*/) {
    return 0;
}

// Lists only joined companions and ranks above 0, so a missing or broken record and a sound one
// without ranks all give the same empty answer.
Dict fingerprint(const Dict &state) {
    const Dict *saved = sound_record(state);
    if (!saved)
        return {};
    Dict out;
    for (const Definition &def : DEFINITIONS) {
        if (!joined(state, def.id))
            continue;
        Dict ranks;
        auto keep = [&](std::string_view track) {
            if (const int64_t r = rank(state, def.id, track); r > 0)
                ranks[track] = r;
        };
        for (std::string_view t : def.tracks)
            keep(t);
        keep(AFFINITY);
        // Relies on `ADVANCED` holding a row for every definition, so a companion added to one
        // table needs a row in the other.
        keep(*row_of(ADVANCED, def.id));
        if (!ranks.empty())
            out[def.id] = std::move(ranks);
    }
    // Added only when some rank is listed; otherwise a player without ranks would no longer have
    // an empty fingerprint.
    if (!out.empty())
        out["_rules"] = Dict{{"attack_groups", 2}, {"skill_element_groups", 2}, {"foundation", 1}};
    return out;
}

Value fingerprint_piece(const GameState &game) {
    return fingerprint(game.state());
}

// The factor depends on the hero's stats, the element and the skill id alone, so the same hit gets
// the same factor on every target.
double hit_factor(const GameState & /*game*/, const HeroStats &hero, const Enemy & /*target*/,
                  std::string_view element, std::string_view skill_id) {
    return damage_multiplier(hero, element, skill_id);
}

} // namespace witness_support
