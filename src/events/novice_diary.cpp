/*
 * Runs a timed diary of missions and milestones in up to three successive tiers. The content is
 * read into Tier objects, while the player's progress is one record in the saved state under KEY,
 * holding the tier, start time, counter baselines and claims. ensure creates that record and later
 * replaces it with the next tier's; value, ready, score and finished derive their answers from
 * record, content and state on each call. claim and claim_mile change record and rewards together
 * between a snapshot and a commit. Before ensure has run, the record reads as empty and the tier
 * as novice.
 */
#include "events/novice_diary.h"

#include "base/clock.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "companions/witness_support.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "growth/content_unlocks.h"
#include "growth/promotion.h"
#include "quests/guide_quests.h"
#include "shop/offers.h"
#include "trials/morvane_chronicle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace novice_diary {

namespace {

using content_error::Fields;

// Upper bound for most content numbers. Its square, 10^18, still fits in an int64, which
// clamp_whole relies on.
constexpr int64_t BIG = 1'000'000'000;
constexpr int64_t MOST_DAYS = 366;

struct Label {
    std::string_view kind;
    std::string_view text;
};
// This table is also the list of mission kinds read_tier accepts. A new kind needs a row here and
// either an entry in COUNTERS or a branch in measured; without those it measures 0.
constexpr Label LABELS[] = {
    {"level", "Reach hero Lv %d"},
    {"stage", "Clear Stage %d"},
    {"promotion", "Promote - %s"},
    {"train_crit_chance", "Train Crit Chance to Lv %d"},
    {"train_recovery", "Train HP Recovery"},
    {"train_death_strike", "Enhance Death Strike to Lv %d"},
    {"growth_str", "Spend Growth on STR"},
    {"equip_weapon", "Equip a weapon"},
    {"equip_accessory", "Equip a talisman"},
    {"learn_skill", "Learn Skill - %s"},
    {"equip_skill", "Equip Skill - %s"},
    {"lore", "Morvane Lore: clear a trial"},
    {"soul_weapon", "Forge a soul weapon"},
    {"engraving", "Complete a soul weapon engraving"},
    {"rift_level", "Reach Mourning Rift depth %d"},
    {"grove_level", "Clear Vigil Grove depth %d"},
    {"companions", "Get a companion"},
    {"tale", "Read a companion tale"},
    {"beasts", "Call a beast"},
    {"mantle", "Equip a Seal Mantle"},
    {"spirits_owned", "Own %d spirits"},
    {"spirit_unique", "Enhance a spirit's skill to %d"},
    {"spirit_tier", "Raise a spirit to Rare"},
    {"adventure", "Finish %d dungeon runs"},
    {"use_skill", "Use skills %d times"},
    {"kill", "Defeat %d monsters"},
    {"summon_weapon", "Summon weapons %d times"},
    {"summon_accessory", "Summon talismans %d times"},
    {"summon_skill", "Summon skills %d times"},
};

std::string_view label_of(std::string_view kind) {
    for (const Label &l : LABELS)
        if (l.kind == kind)
            return l.text;
    return kind;
}

bool known_kind(std::string_view kind) {
    return std::any_of(std::begin(LABELS), std::end(LABELS), [&](const Label &l) { return l.kind == kind; });
}

// The content gate a kind's system opens with; "" for a kind that is never sealed.
std::string_view gate_of(std::string_view kind) {
    if (kind == "spirits_owned" || kind == "spirit_unique" || kind == "spirit_tier")
        return "spirits";
    if (kind == "beasts")
        return "beasts";
    return "";
}

// Counted kinds are measured from the start of the tier through the record's `base`; the others
// are read from the state as it stands.
bool counted(std::string_view kind) {
    return std::find(COUNTERS.begin(), COUNTERS.end(), kind) != COUNTERS.end();
}

// Must agree with pay_into: the first three are wallets, "skill" has its own branch, and the last
// two are used there as equipment categories.
bool reward_kind(std::string_view kind) {
    return kind == "diamond" || kind == "skill_ticket" || kind == "class_ticket" || kind == "skill" ||
           kind == "weapon" || kind == "accessory";
}

bool has_number(const List &list, int64_t n) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Value &v) { return json::is_number(v) && json::whole(v, -1) == n; });
}

// A missing or negative revision gives 1. The clamp stops one short of the maximum, so adding 1
// cannot overflow; a revision already at the maximum stays there.
int64_t next_revision(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "revision", 0), 0,
                               std::numeric_limits<int64_t>::max() - 1) +
           1;
}

// Faults are collected in `errors` rather than ending the read, so one pass can report several.
// Only a later tier has an `open_stage`.
Tier read_tier(const Fields &top, bool later, std::vector<std::string> &errors) {
    Tier t;
    top.text("title", t.title, false, false);
    top.whole("days", t.days, 1, MOST_DAYS, true);
    top.whole("duration_days", t.duration_days, 1, MOST_DAYS, true);
    if (later)
        top.whole("open_stage", t.open_stage, 0, BIG, true);
    // The list may already hold errors from an earlier tier, so success is judged by whether it
    // grows from here, not by whether it is empty.
    const size_t before = errors.size();
    top.each_record("missions", true, [&](size_t, const Fields &row) {
        Mission m;
        row.whole("index", m.index, 1, BIG, true);
        row.whole("day", m.day, 1, MOST_DAYS, true);
        row.text("kind", m.kind, true, false);
        row.whole("need", m.need, 0, BIG, true);
        row.whole("reward", m.reward, 0, BIG, true);
        row.whole("score", m.score, 0, BIG);
        row.whole("seq", m.seq, -BIG, BIG, true);
        row.text("skill_name", m.skill_name);
        const bool needs_skill = m.kind == "learn_skill" || m.kind == "equip_skill";
        row.text("skill", m.skill, needs_skill, false);
        if (!m.kind.empty() && !known_kind(m.kind))
            row.fail("kind", "not a mission kind");
        // Skipped without a usable day count, so one bad `days` does not also fail each mission.
        if (t.days > 0 && m.day > t.days)
            row.fail("day", "after the tier's last day");
        // Claims are saved by index alone, so two missions sharing one would be marked claimed
        // together.
        if (std::any_of(t.missions.begin(), t.missions.end(),
                        [&](const Mission &o) { return o.index == m.index; }))
            row.fail("index", "used twice");
        // A faulty row is kept as well, so later rows are still compared with its index.
        t.missions.push_back(std::move(m));
    });
    top.each_record("milestones", true, [&](size_t, const Fields &row) {
        Milestone m;
        row.whole("score", m.score, 1, BIG, true);
        row.text("reward", m.reward, true, false);
        row.whole("amount", m.amount, 1, BIG, true);
        row.text("item", m.item);
        row.text("skill", m.skill);
        if (!m.reward.empty() && !reward_kind(m.reward))
            row.fail("reward", "not a reward kind");
        // Either field is enough to name the skill.
        if (m.reward == "skill" && m.skill.empty() && m.item.empty())
            row.fail("skill", "required for a skill reward");
        t.milestones.push_back(std::move(m));
    });
    t.loaded = errors.size() == before && t.days > 0 && t.duration_days > 0;
    return t;
}

const Dict &record_of(const Dict &state) {
    return json::rec(state, KEY);
}

// The limits of plus and minus 10^18 leave room for the sums in days_open and seconds_left, so a
// damaged start time cannot overflow them.
int64_t clamp_whole(const Dict &d, std::string_view key, int64_t def) {
    return std::clamp<int64_t>(json::whole(d, key, def), -BIG * BIG, BIG * BIG);
}

// The record of a freshly started tier.
Dict started(const GameState &game, std::string_view tier) {
    const Dict &state = game.state();
    // Counters run on across tiers, so their present totals are noted as the zero point. With 120
    // kills noted here, a later total of 150 counts as 30.
    Dict base;
    for (std::string_view kind : COUNTERS)
        base[kind] = counter(state, kind);
    // The revision continues from the record being replaced instead of starting over, while both
    // claim lists begin empty.
    return Dict{{"version", 1},
                {"revision", next_revision(record_of(state))},
                {"tier", tier},
                {"start", now(game)},
                {"base", std::move(base)},
                {"claimed", List{}},
                {"miles", List{}}};
}

int64_t highest_stage(const Dict &state) {
    return json::whole(state, "highest_stage", 0);
}

// The claimed entries that name a mission of the tier.
int64_t claimed_known(const Tier &t, const Dict &record) {
    // Claims whose mission has left the content are not counted, so they cannot stand in for
    // unclaimed ones when finished compares totals.
    int64_t n = 0;
    for (const Value &v : json::list(record, "claimed"))
        if (json::is_number(v) && t.mission(json::whole(v, 0)))
            ++n;
    return n;
}

bool pass_owned(const GameState &game) {
    return offers::diary_pass_owned(game.state(), tier(game.state()));
}

// What a payment added to a wallet, reported to analytics once it is saved.
struct Earned {
    std::string wallet;
    int64_t amount = 0;
};

// Pays no more than the wallet has room for: at 30 below the cap, a payment of 100 adds 30, and 30
// is what gets reported. A negative balance is treated as 0 and one above the cap is brought down
// to it.
Earned credit(GameState &game, std::string_view wallet, int64_t amount) {
    if (amount <= 0)
        return {};
    Dict &wallets = json::rec_mut(game.state(), "wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, wallet, 0), 0, GameState::CURRENCY_CAP);
    const int64_t added = std::min(amount, GameState::CURRENCY_CAP - held);
    wallets[wallet] = held + added;
    return {std::string(wallet), added};
}

// Kept apart from credit so that claim and claim_mile can hold the report back until the commit
// has succeeded.
void report(GameState &game, const Earned &e) {
    if (e.amount > 0)
        game.analytics().earn(e.wallet, e.amount, SYSTEM);
}

std::string equipment_type_of(const GameState &game, std::string_view category, std::string_view item);

// Changes the state only; saving is left to the caller. The result is filled for wallet payments
// alone, so a new skill or equipment gives an empty Earned and report passes over it.
Earned pay_into(GameState &game, std::string_view kind, int64_t amount, std::string_view item) {
    if (kind == "diamond" || kind == "skill_ticket" || kind == "class_ticket")
        return credit(game, kind, amount);
    if (kind == "skill") {
        // Only a skill the game knows, so a content slip cannot write an unknown rank into the save.
        if (item.empty() || !game.data() || !game.data()->skills.contains(item))
            return {};
        Dict &ranks = json::rec_mut(game.state(), "skill_ranks");
        // A skill already in the ranks is turned into 10 skill tickets, whatever its rank and
        // whatever `amount` says. A new one starts at rank 1.
        if (ranks.contains(item))
            return credit(game, "skill_ticket", 10);
        ranks[item] = 1;
        return {};
    }
    // Any remaining kind is taken as an equipment category; one without types yields an empty id
    // and nothing is paid.
    const std::string id = equipment_type_of(game, kind, item);
    if (id.empty() || amount <= 0)
        return {};
    const EquipmentCollection &collection = game.part<EquipmentCollection>();
    collection.ensure(game.state());
    collection.grant_copies(game.state(), id, amount);
    EquipmentCollection::raise_revision(game.state());
    return {};
}

// Accepts a list or a record keyed by id, and counts anything else, or an absent key, as 0.
int64_t list_size(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    if (!v)
        return 0;
    if (v->is_array())
        return int64_t(v->get_array().size());
    if (v->is_object())
        return int64_t(v->get_object().size());
    return 0;
}

// Instances may be a list or a record, and rows that are not records are passed over. The search
// starts at 0, so that is the answer when there are none.
int64_t highest_in_instances(const Dict &state, std::string_view key) {
    int64_t best = 0;
    const Value *instances = json::rec(state, "bound_lanterns").if_contains("instances");
    auto take = [&](const Value &v) {
        if (const Dict *row = v.if_object())
            best = std::max(best, json::whole(*row, key, 0));
    };
    if (instances && instances->is_array())
        for (const Value &v : instances->get_array())
            take(v);
    else if (instances && instances->is_object())
        for (const auto &kv : instances->get_object())
            take(kv.value());
    return best;
}

// Reads the state as it is now, with no baseline, so progress made before the diary began counts
// too. Equip and learn kinds answer 0 or 1. The defaults matter: an absent level is 1, an absent
// rank 0.
int64_t measured(const GameState &game, const Mission &m) {
    const Dict &s = game.state();
    const std::string_view k = m.kind;
    if (k == "level")
        return json::whole(s, "level", 1);
    if (k == "stage")
        return highest_stage(s);
    if (k == "promotion")
        return json::whole(json::rec(s, "promotion"), "rank", 0);
    if (k == "train_crit_chance")
        return json::whole(json::rec(s, "training"), "crit_chance", 0);
    if (k == "train_recovery")
        return json::whole(json::rec(s, "training"), "recovery", 0);
    if (k == "train_death_strike")
        return json::whole(json::rec(s, "training"), "death_strike", 0);
    if (k == "growth_str")
        return json::whole(json::rec(json::rec(s, "growth_points"), "spent"), "str", 0);
    if (k == "equip_weapon" || k == "equip_accessory") {
        const Dict &equipped = json::rec(json::rec(s, "equipment_collection"), "equipped");
        return json::text(equipped, k == "equip_weapon" ? "weapon" : "accessory").empty() ? 0 : 1;
    }
    if (k == "learn_skill")
        return json::rec(s, "skill_ranks").contains(m.skill) ? 1 : 0;
    if (k == "equip_skill") {
        const List &slots = json::list(s, "skill_slots");
        return std::any_of(slots.begin(), slots.end(),
                           [&](const Value &v) { return v.is_string() && v.get_string() == m.skill; })
                   ? 1
                   : 0;
    }
    if (k == "lore") {
        int64_t n = 0;
        // Only entries holding a positive number count as cleared; a 0 or a non-number is ignored.
        for (const auto &kv : json::rec(json::rec(s, "morvane_lore"), "cleared"))
            if (json::is_number(kv.value()) && json::whole(kv.value(), 0) > 0)
                ++n;
        return n;
    }
    if (k == "soul_weapon")
        return list_size(json::rec(s, "soul_weapons"), "owned");
    if (k == "engraving") {
        const engraving::Rules &rules = game.part<const engraving::Rules>();
        int64_t n = 0;
        for (const auto &kv : json::rec(json::rec(s, "engraving"), "boards"))
            if (engraving::complete(rules, s, kv.key()))
                ++n;
        return n;
    }
    if (k == "rift_level")
        return json::whole(json::rec(s, "dungeons"), "rift_level", 1);
    // The stored depth itself is not counted as cleared: 6 stored gives 5, and an absent entry
    // defaults to 1 and gives 0.
    if (k == "grove_level")
        return json::whole(json::rec(json::rec(s, "dungeons"), "levels"), "vigil_grove", 1) - 1;
    if (k == "companions")
        return std::count_if(witness_support::IDS.begin(), witness_support::IDS.end(),
                             [&](std::string_view id) { return witness_support::joined(s, id); });
    if (k == "tale") {
        int64_t n = 0;
        // Adds up the list lengths of all entries, so two entries with 2 and 3 tales give 5.
        for (const auto &kv : json::rec(json::rec(s, morvane_chronicle::KEY), "tales"))
            if (kv.value().is_array())
                n += int64_t(kv.value().get_array().size());
        return n;
    }
    if (k == "beasts")
        return list_size(json::rec(s, "beasts"), "owned");
    if (k == "mantle")
        return json::text(json::rec(s, "seal_mantles"), "equipped").empty() ? 0 : 1;
    // One owned entry is left out of the count, so 3 owned give 2. The lower bound keeps an empty
    // collection at 0 instead of -1.
    if (k == "spirits_owned")
        return std::max<int64_t>(0, list_size(json::rec(s, "bound_lanterns"), "owned") - 1);
    if (k == "spirit_unique")
        return highest_in_instances(s, "unique_rank");
    if (k == "spirit_tier")
        return highest_in_instances(s, "rarity");
    return 0;
}

// The second `_`-separated field of an item as a number ("weapon_13": 13); 0 when it is none.
int64_t position_of(std::string_view item) {
    const size_t cut = item.find('_');
    if (cut == std::string_view::npos)
        return 0;
    // Without a second underscore the computed length is huge, and substr cuts it at the end of
    // the text. Both "weapon_13" and "weapon_13_x" give "13", and "weapon_" gives an empty field.
    const std::string_view field = item.substr(cut + 1, item.find('_', cut + 1) - cut - 1);
    if (field.empty())
        return 0;
    int64_t n = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return 0;
        // Capped after each digit, so a long run of digits stays at BIG instead of overflowing.
        n = std::min<int64_t>(n * 10 + (c - '0'), BIG);
    }
    return n;
}

// Picks the type at the item's position among those of its category, in contract order, so
// reordering the contract changes what an item pays.
std::string equipment_type_of(const GameState &game, std::string_view category, std::string_view item) {
    std::vector<std::string> ids;
    for (const Value &t : json::list(game.part<EquipmentCollection>().contract(), "types"))
        if (const Dict *row = t.if_object(); row && json::text(*row, "category") == category)
            ids.push_back(json::text(*row, "id"));
    if (ids.empty())
        return "";
    // Positions outside the list move to its nearest end: with 8 types, "weapon_13" gives the
    // eighth, and an item without a number gives the first.
    const int64_t n = std::clamp<int64_t>(position_of(item), 1, int64_t(ids.size()));
    return ids[size_t(n - 1)];
}

} // namespace

// Callers test the result for null, which stands for an index the tier does not have.
const Mission *Tier::mission(int64_t index) const {
    return find_row::where(missions, &Mission::index, index);
}

// Falls back to novice for an unknown name or a later tier that did not load, so there is always a
// tier to refer to.
const Tier &Document::of(std::string_view tier) const {
    if (tier == "middle" && middle.loaded)
        return middle;
    if (tier == "advanced" && advanced.loaded)
        return advanced;
    return novice;
}

// Speaks of later tiers only: "novice" gives false even when it is loaded. next_tier, which asks
// about the tier after the current one, depends on no more than that.
bool Document::has(std::string_view tier) const {
    return (tier == "middle" && middle.loaded) || (tier == "advanced" && advanced.loaded);
}

Document read(const Dict &d, std::vector<std::string> &errors) {
    Document doc;
    const Fields top{PATH, d, "", errors};
    // The novice tier's fields lie at the top level of the document; only the later tiers sit
    // under "tiers".
    doc.novice = read_tier(top, false, errors);
    if (std::optional<Fields> tiers = top.record("tiers")) {
        // Walks the names actually present, so a misspelled tier is reported instead of passing
        // unnoticed.
        for (const auto &kv : d.at("tiers").get_object()) {
            const std::string_view name = kv.key();
            if (name != "middle" && name != "advanced") {
                tiers->fail(name, "not a later tier");
                continue;
            }
            std::optional<Fields> one = tiers->record(name, true);
            if (!one)
                continue;
            (name == "middle" ? doc.middle : doc.advanced) = read_tier(*one, true, errors);
        }
    }
    return doc;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<Document>(files, PATH, errors, read);
}

const Dict &view(const Dict &state) {
    return record_of(state);
}

std::string tier(const Dict &state) {
    return json::text(view(state), "tier", "novice");
}

const Tier &doc(const GameState &game) {
    return base_doc(game).of(tier(game.state()));
}

const std::string &title(const GameState &game) {
    return doc(game).title;
}

int64_t now(const GameState &game) {
    const double t = server_time::unix_now(game);
    // The clamp comes before the cast and keeps the value within 2^53, where a double still holds
    // every whole number exactly. A time that is not finite becomes 0.
    return std::isfinite(t) ? int64_t(std::floor(std::clamp(t, -9e15, 9e15))) : 0;
}

// Gives the raw total. value subtracts the baseline that started took through this same function,
// so both must read the same source for a kind.
int64_t counter(const Dict &state, std::string_view kind) {
    if (kind == "summon_weapon")
        return json::whole(json::rec(state, "economy_balance_v2"), "weapon_draws", 0);
    if (kind == "summon_accessory")
        return json::whole(json::rec(state, "economy_balance_v2"), "accessory_draws", 0);
    if (kind == "summon_skill")
        return json::whole(json::rec(state, "skill_progression"), "draws", 0);
    return guide_quests::counter(state, kind);
}

std::string next_tier(const GameState &game) {
    const std::string current = tier(game.state());
    const auto at = std::find(TIERS.begin(), TIERS.end(), current);
    // Ends here for the last tier and also for a stored name that TIERS does not hold.
    if (at == TIERS.end() || at + 1 == TIERS.end())
        return "";
    const Document &d = base_doc(game);
    // Never skipped: without a middle document there is no advanced tier either.
    return d.has(*(at + 1)) ? std::string(*(at + 1)) : "";
}

// Can be called repeatedly: it starts a missing record, moves a finished one on by at most one
// tier, and otherwise changes nothing. It does not commit the change itself.
void ensure(GameState &game) {
    const Dict &state = game.state();
    if (state.empty())
        return;
    if (view(state).empty()) {
        game.state()[KEY] = started(game, TIERS[0]);
        return;
    }
    const std::string next = next_tier(game);
    // All three must hold: a next tier exists, the current one is finished, and the hero has
    // reached the next tier's opening stage.
    if (next.empty() || !finished(game) || highest_stage(state) < base_doc(game).of(next).open_stage)
        return;
    // Replaces the whole record, so the finished tier's claims are gone and its mission indexes
    // may be used again by the new tier.
    game.state()[KEY] = started(game, next);
}

int64_t days_open(const GameState &game) {
    const Dict &record = view(game.state());
    if (record.empty())
        return 0;
    // An elapsed time of exactly 2 * DAY opens day 3. In a tier of 7 days the result stays at 7
    // from then on, though the tier may last longer.
    const int64_t elapsed = now(game) - clamp_whole(record, "start", 0);
    // Cut toward zero, so a clock before the start still gives day 1.
    return std::clamp<int64_t>(elapsed / DAY + 1, 1, std::max<int64_t>(1, doc(game).days));
}

// Before a record exists this is the full duration. It never falls below 0, and finished takes
// exactly 0 to mean that time is up.
int64_t seconds_left(const GameState &game) {
    const Dict &record = view(game.state());
    const Tier &t = doc(game);
    if (record.empty())
        return t.duration_days * DAY;
    return std::max<int64_t>(0, clamp_whole(record, "start", 0) + t.duration_days * DAY - now(game));
}

// A tier ends when its time runs out or when everything in it has been claimed. A diary not yet
// started is not finished, which keeps ensure's first step separate from its tier change.
bool finished(const GameState &game) {
    const Dict &record = view(game.state());
    if (record.empty())
        return false;
    if (seconds_left(game) == 0)
        return true;
    const Tier &t = doc(game);
    if (claimed_known(t, record) < int64_t(t.missions.size()) ||
        int64_t(json::list(record, "miles").size()) < int64_t(t.milestones.size()))
        return false;
    // An owned pass adds its own track to what must be claimed, so free claims alone do not end
    // the tier early.
    if (pass_owned(game)) {
        const std::string name = tier(game.state());
        for (const Value &v : offers::diary_track(game, name))
            if (const Dict *row = v.if_object();
                row && !offers::diary_paid_claimed(game.state(), name, json::whole(*row, "score", -1)))
                return false;
    }
    return true;
}

// True just where ensure would leave a finished record in place: there is no next tier, or its
// opening stage has not been reached.
bool closed(const GameState &game) {
    if (view(game.state()).empty() || !finished(game))
        return false;
    const std::string next = next_tier(game);
    return next.empty() || highest_stage(game.state()) < base_doc(game).of(next).open_stage;
}

const Mission *mission(const GameState &game, int64_t index) {
    return doc(game).mission(index);
}

std::string text(const GameState &game, const Mission &m) {
    const std::string_view label = label_of(m.kind);
    if (m.kind == "promotion") {
        const promotion::RankTable &ranks = promotion::rank_table(game.data().get());
        if (ranks.rows.empty())
            return fill("Promotion rank %d", {m.need});
        // A rank past the table shows the last name: with 10 rows, a need of 12 uses row 9.
        const int64_t at = std::clamp<int64_t>(m.need, 0, int64_t(ranks.rows.size()) - 1);
        return fill(label, {std::string_view(ranks.rows[size_t(at)].name_en)});
    }
    if (label.find("%s") != std::string_view::npos)
        return fill(label, {std::string_view(m.skill_name)});
    if (label.find("%d") != std::string_view::npos)
        return fill(label, {m.need});
    return std::string(label);
}

// A single unmet limit seals the kind, and limits the gate does not set are skipped. Kinds without
// a gate, absent content or an unlisted gate all count as open.
bool system_sealed(const GameState &game, std::string_view kind) {
    const std::string_view gate = gate_of(kind);
    if (gate.empty() || !game.data())
        return false;
    const content_unlocks::Gate *row = content_unlocks::gates(*game.data()).find(gate);
    if (!row)
        return false;
    const Dict &s = game.state();
    return (row->level && json::whole(s, "level", 1) < *row->level) ||
           (row->stage && highest_stage(s) < *row->stage) ||
           (row->rank && promotion::rank_of(game) < *row->rank);
}

int64_t value(const GameState &game, const Mission &m) {
    // A sealed kind reports its full need, so done holds and the mission can be claimed while its
    // system is still closed to the player.
    if (system_sealed(game, m.kind))
        return m.need;
    // A kind missing from `base` is counted from 0, that is, by its whole total.
    if (counted(m.kind))
        return counter(game.state(), m.kind) - json::whole(json::rec(view(game.state()), "base"), m.kind, 0);
    return measured(game, m);
}

bool claimed(const Dict &state, int64_t index) {
    return has_number(json::list(view(state), "claimed"), index);
}

bool done(const GameState &game, const Mission &m) {
    return value(game, m) >= m.need;
}

// The day only opens a mission and never closes it, so those of earlier days stay claimable until
// the tier's time is up.
bool ready(const GameState &game, const Mission &m) {
    return m.day <= days_open(game) && !claimed(game.state(), m.index) && done(game, m);
}

// Summed afresh from the claimed missions and not stored, so a changed mission score in the
// content also changes existing totals. Claims unknown to the tier add nothing.
int64_t score(const GameState &game) {
    const Tier &t = doc(game);
    int64_t sum = 0;
    for (const Value &v : json::list(view(game.state()), "claimed"))
        if (const Mission *m = json::is_number(v) ? t.mission(json::whole(v, 0)) : nullptr)
            sum += m->score;
    return sum;
}

// Milestones are remembered by their score, not their position, so reordering them in the content
// does no harm but changing a score makes one claimable again.
bool mile_claimed(const Dict &state, int64_t points) {
    return has_number(json::list(view(state), "miles"), points);
}

bool any_ready(const GameState &game) {
    // A diary that has not been started counts as something waiting.
    if (view(game.state()).empty())
        return true;
    if (finished(game))
        return false;
    const Tier &t = doc(game);
    if (std::any_of(t.missions.begin(), t.missions.end(), [&](const Mission &m) { return ready(game, m); }))
        return true;
    const int64_t points = score(game);
    for (const Milestone &m : t.milestones)
        if (m.score <= points && !mile_claimed(game.state(), m.score))
            return true;
    if (pass_owned(game)) {
        const std::string name = tier(game.state());
        for (const Value &v : offers::diary_track(game, name))
            if (const Dict *row = v.if_object()) {
                const int64_t at = json::whole(*row, "score", -1);
                if (at <= points && !offers::diary_paid_claimed(game.state(), name, at))
                    return true;
            }
    }
    return false;
}

Dict claim(GameState &game, int64_t index) {
    // Runs first because it may start the next tier, and the index is then looked up among that
    // tier's missions.
    ensure(game);
    // Only lapsed time answers CLOSED. A tier finished by claiming everything has nothing left to
    // pick and ends in NOT_FINISHED below.
    if (finished(game) && seconds_left(game) == 0)
        return game.result(false, CLOSED);
    std::vector<const Mission *> picked;
    // Index 0 means all missions that are ready; it cannot clash with a real one, since read_tier
    // requires indexes from 1.
    for (const Mission &m : doc(game).missions)
        if ((index == 0 || m.index == index) && ready(game, m))
            picked.push_back(&m);
    if (picked.empty())
        return game.result(false, NOT_FINISHED);

    // Taken before the record and the wallet change, because the commit is handed it as the
    // earlier state.
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    // Refers into the local `record`, so it must not be used after the revision is written and the
    // record is moved into the state.
    List &claimed_list = json::list_mut(record, "claimed");
    int64_t sum = 0;
    for (const Mission *m : picked) {
        claimed_list.emplace_back(m->index);
        sum += m->reward;
    }
    record["revision"] = next_revision(record);
    game.state()[KEY] = std::move(record);
    // All picked missions are paid as one sum: rewards of 50 and 80 become a single credit of 130.
    const Earned earned = pay_into(game, "diamond", sum, "");
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    // Reported only once the claim is saved.
    report(game, earned);
    return game.result(true, fill(PAID, {sum}), Dict{{"diamond", sum}, {"count", int64_t(picked.size())}});
}

Dict claim_mile(GameState &game, int64_t points) {
    const Milestone *row = nullptr;
    for (const Milestone &m : doc(game).milestones)
        if (m.score == points)
            row = &m;
    // Without a record the score is 0, and read_tier requires milestones of at least 1, so this
    // test also refuses a diary that has not started.
    if (!row || score(game) < points || mile_claimed(game.state(), points))
        return game.result(false, NOT_YET);
    // A copy, so the reply below does not depend on the content document while the state is
    // changed and committed.
    const Milestone paid = *row;

    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    json::list_mut(record, "miles").emplace_back(points);
    record["revision"] = next_revision(record);
    game.state()[KEY] = std::move(record);
    const Earned earned = pay_into(game, paid.reward, paid.amount, paid.paid_item());
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    report(game, earned);
    // Milestones can pay skills and equipment, whereas claim pays only diamonds and does without
    // this step.
    game.recalculate();
    Dict reward{{"score", paid.score}, {"reward", paid.reward}, {"amount", paid.amount}};
    if (!paid.item.empty())
        reward["item"] = paid.item;
    if (!paid.skill.empty())
        reward["skill"] = paid.skill;
    return game.result(true, "", Dict{{"reward", std::move(reward)}});
}

std::string equipment_type(const GameState &game, std::string_view category, std::string_view item) {
    return equipment_type_of(game, category, item);
}

// Pays and reports at once, with no snapshot or commit, so the caller is responsible for saving.
void _pay(GameState &game, std::string_view kind, int64_t amount, std::string_view item) {
    report(game, pay_into(game, kind, amount, item));
}

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        // A record that is present must hold both lists. Checking them first lets the loop further
        // down take `claimed` as an array.
        if (!is_list(d.if_contains("claimed")) || !is_list(d.if_contains("miles")))
            return fail(check, KEY, "claimed and miles must be lists");
        if (!is_record(d.if_contains("base")))
            return fail(check, KEY, "base must be a record");
        const Value *start = d.if_contains("start");
        if (!start || !json::is_number(*start))
            return fail(check, KEY, "start must be a number");
        for (const Value &v : d.at("claimed").get_array())
            if (!json::is_number(v))
                return fail(check, KEY, "claimed must hold numbers");
        return true;
    });
}

// Drops claimed numbers the record's tier no longer has. `miles` and the other fields are left as
// they are.
void repair_read(const GameState *game, Dict &state) {
    Value *stored = state.if_contains(KEY);
    Dict *record = stored ? stored->if_object() : nullptr;
    Value *list = record ? record->if_contains("claimed") : nullptr;
    if (!game || !list || !list->is_array())
        return;
    const Document &d = base_doc(*game);
    // If the content did not load, genuine claims could look unknown and be lost, so nothing is
    // repaired.
    if (!d.novice.loaded)
        return;
    const Tier &t = d.of(json::text(*record, "tier", "novice"));
    List kept;
    // Entries that are not numbers are kept on purpose: valid rejects them, and dropping them here
    // would hide the damage.
    for (const Value &v : list->get_array())
        if (!json::is_number(v) || t.mission(json::whole(v, 0)))
            kept.push_back(v);
    // Written back only when something was dropped, so an intact record is not touched.
    if (kept.size() != list->get_array().size())
        *list = std::move(kept);
}

} // namespace novice_diary

// An empty name covers both a diary not yet started and one that is over.
std::string novice_diary::running_tier(const GameState &game) {
    if (view(game.state()).empty() || finished(game))
        return "";
    return tier(game.state());
}

bool novice_diary::pay_offer_equipment(GameState &game, std::string_view category, std::string_view item,
                                       int64_t amount) {
    // Checked beforehand because _pay returns nothing, and a payment without a matching type would
    // pass silently. The same lookup runs again inside the payment, so a true result means a type
    // was found.
    if (amount <= 0 || equipment_type(game, category, item).empty())
        return false;
    _pay(game, category, amount, item);
    return true;
}
