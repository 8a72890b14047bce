/*
 * Keeps a saved record of sigils and pages of rolled stat lines, and turns the open lines of one
 * page into hero stat bonuses. Most functions take a copy of the record with view, change the copy
 * and write it back: player actions go through oath_commit, which recalculates, saves and signals,
 * while earn, grant, credit and pay only put the new record into the state. bonuses reads the
 * stored record in place and yields nothing once oath_record_fault finds a broken limit. At stat
 * time apply must run before apply_recovery_percent, because the first gathers the recovery
 * percentage that the second spends.
 */
#include "companions/oath_inscriptions.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/reference_math.h"
#include "growth/content_unlocks.h"
#include "growth/promotion.h"
#include "growth/wardens_garb.h"
#include "mantles/constellation.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace oath_inscriptions {

namespace {

// The stats share four sets of tier ranges, and a stat's family picks the table that range reads.
enum class Family { Wide, Big, Small, Exp };
// Indexed by stat_index, so the entries must stand in the same order as IDS. Moving one without
// the other gives stats another family's ranges, and saved lines can then fail oath_line_fault.
constexpr std::array<Family, 11> FAMILIES = {Family::Wide,  Family::Big,   Family::Big,  Family::Big,
                                             Family::Small, Family::Small, Family::Wide, Family::Small,
                                             Family::Small, Family::Exp,   Family::Wide};
// Per family, the tiers' ranges.
constexpr Range WIDE[] = {{3, 5}, {6, 8}, {9, 12}, {13, 18}, {19, 27}, {28, 40}};
// In these tables each tier starts one above the end of the tier before, so a higher tier always
// beats a lower one of the same family. Narrowing a range can make saved values invalid, and one
// invalid line stops the bonuses of the whole record.
constexpr Range BIG[] = {{6, 9}, {10, 13}, {14, 20}, {21, 30}, {31, 47}, {48, 70}};
constexpr Range SMALL[] = {{3, 5}, {6, 7}, {8, 10}, {11, 15}, {16, 20}, {21, 30}};
// Tier 1 holds the single value 3, the case for which oath_roll_line takes a draw it does not use.
constexpr Range EXP[] = {{1, 2}, {3, 3}, {4, 5}, {6, 7}, {8, 10}, {11, 15}};

// Sigils per earning by stage: (threshold on stage − 1, sigils). The amount falls back after 180.
constexpr std::pair<int64_t, int64_t> DICE_STEPS[] = {
    {0, 5},    {40, 6},   {60, 7},   {80, 8},   {100, 9},  {120, 10}, {140, 11}, {160, 13}, {180, 9},
    {200, 11}, {240, 13}, {320, 15}, {360, 16}, {400, 17}, {440, 18}, {480, 19}, {520, 20}};

constexpr std::string_view UNSAVED = "Could not save. Sigils and inscriptions were restored.";
constexpr std::string_view GATE = "oath_inscriptions";

// The two fixed keys are written after the copy of extra, so an "ok" or "message" in extra is
// overwritten.
Dict oath_answer(bool ok, std::string message, const Dict &extra = {}) {
    Dict out = extra;
    out["ok"] = ok;
    out["message"] = std::move(message);
    return out;
}

// This shape has to pass oath_line_fault: a line without a stat must have tier 0, value 0 and no
// lock.
Dict oath_empty_line() {
    return Dict{{"stat", ""}, {"tier", 0}, {"value", 0}, {"locked", false}};
}

bool oath_is_page(std::string_view page) {
    return page_index(page) >= 0;
}

// Pairs two parallel arrays by position, so names needs at least as many entries as ids. An
// unknown id comes back as its own name. The result is a view, which the callers copy into a
// string at once.
template <class Names, class Ids>
std::string_view oath_name_of(const Ids &ids, const Names &names, std::string_view id) {
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return names[i];
    return id;
}

// The first broken limit of a line, or "".
std::string oath_line_fault(const Value &v) {
    const Dict *line = v.if_object();
    if (!line)
        return "a line must be a record";
    // A missing stat counts as an empty one, so the stricter rules for an empty line apply to it
    // below.
    const Value *stat = line->if_contains("stat");
    if (stat && !stat->is_string())
        return "a line's stat must be a text";
    const std::string id = stat ? std::string(stat->get_string()) : std::string();
    if (!id.empty() && stat_index(id) < 0)
        return "a line's stat must be a known stat";
    if (!validator_kit::absent_or_whole_in(*line, "tier", 0, double(id.empty() ? 0 : TOP_TIER)))
        return "a line's tier must be 0 to 5, and 0 on an empty line";
    // The tier has been checked by now, so range gets one it knows. A stat of the Big family at
    // tier 2 must hold 14 to 20; 13 or 21 breaks the limit.
    if (const Value *value = line->if_contains("value")) {
        const Range r = id.empty() ? Range{0, 0} : range(id, json::whole(*line, "tier"));
        if (!validator_kit::whole_in(value, double(r.low), double(r.high)))
            return "a line's value must lie in its stat's range";
    }
    if (const Value *locked = line->if_contains("locked");
        locked && (!locked->is_bool() || (id.empty() && locked->get_bool())))
        return "a line's lock must be a truth value, and false on an empty line";
    return "";
}

// The checks run in order and the first fault is returned. Absent keys pass, which lets a
// wallet-only record through, and keys not named here are not looked at.
std::string oath_record_fault(const Dict &r) {
    if (const Value *v = r.if_contains("version"); v && !validator_kit::whole_in(v, 1, 1))
        return "version must be 1";
    if (!validator_kit::absent_or_whole_in(r, "revision", 0, double(REVISION_CAP)))
        return "revision must be a whole number below the cap";
    for (const char *key : {"balance", "day", "earned"})
        if (!validator_kit::absent_or_whole_in(r, key, 0, double(CAP)))
            return std::string(key) + " must be a whole number up to the cap";
    if (const Value *active = r.if_contains("active");
        active && (!active->is_string() || !oath_is_page(active->get_string())))
        return "active must be a page";
    if (const Value *pages = r.if_contains("pages")) {
        if (!pages->is_object())
            return "pages must be a record";
        // Once pages is present it must be complete: a single missing page or a list of another
        // length fails the whole record. This is what lets the other functions index lines up to
        // LINES.
        for (std::string_view page : PAGES) {
            const Value *lines = pages->get_object().if_contains(page);
            if (!lines || !lines->is_array() || int64_t(lines->get_array().size()) != LINES)
                return "every page must hold seven lines";
            for (const Value &line : lines->get_array())
                if (std::string fault = oath_line_fault(line); !fault.empty())
                    return fault;
        }
    }
    if (const Value *content = r.if_contains("content")) {
        if (!content->is_object())
            return "content must be a record";
        for (const auto &kv : content->get_object()) {
            if (std::find(CONTENT.begin(), CONTENT.end(), std::string_view(kv.key())) == CONTENT.end())
                return "content must name known contents";
            if (!kv.value().is_string() || !oath_is_page(kv.value().get_string()))
                return "content must choose pages";
        }
    }
    return "";
}

// A state with no record at all is valid, since view then supplies a new one.
std::string oath_fault(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    if (!v)
        return "";
    if (!v->is_object())
        return "must be a record";
    return oath_record_fault(v->get_object());
}

// The list lies inside the record, so the record must outlive the reference.
const List &oath_page_lines(const Dict &record, std::string_view page) {
    return json::list(json::rec(record, "pages"), page);
}

// Edits made through this reference land in the record itself. Finish them before the record is
// moved into oath_commit.
List &oath_page_lines_mut(Dict &record, std::string_view page) {
    return json::rec_mut(record, "pages")[page].as_array();
}

// Clamping before adding keeps a negative or huge stored number from spoiling the sum. At
// REVISION_CAP the revision stays where it is, which oath_record_fault still accepts.
int64_t oath_revision_after(const Dict &record) {
    return std::min(REVISION_CAP, std::clamp<int64_t>(json::whole(record, "revision"), 0, REVISION_CAP) + 1);
}

// The tier a roll of 0..99 gives: the first whose running weight exceeds it.
int64_t oath_tier_of(int64_t roll) {
    int64_t running = 0;
    for (size_t t = 0; t < WEIGHTS.size(); ++t) {
        running += WEIGHTS[t];
        if (roll < running)
            return int64_t(t);
    }
    // Reached only if the weights add up to no more than the roll.
    return TOP_TIER;
}

// Three draws in this order: the stat, the tier roll, the value. The lock stays.
void oath_roll_line(Rng &rng, Value &slot) {
    // A slot that is not a record is replaced first, because the fields below are written into an
    // object.
    if (!slot.is_object())
        slot = oath_empty_line();
    Dict &line = slot.get_object();
    const int64_t stat = rng.randi_range(0, int64_t(IDS.size()) - 1);
    const int64_t tier = oath_tier_of(rng.randi_range(0, 99));
    const Range r = range(IDS[size_t(stat)], tier);
    line["stat"] = std::string(IDS[size_t(stat)]);
    line["tier"] = tier;
    // A range of one value still takes its draw, so every line costs three.
    line["value"] = r.low < r.high ? rng.randi_range(r.low, r.high) : (static_cast<void>(rng.randi()), r.low);
    if (!line.contains("locked"))
        line["locked"] = false;
}

bool oath_locked(const Value &line) {
    return line.is_object() && json::flag(line.get_object(), "locked");
}

// Stores the edited record (and whatever `also` writes) in one path transaction. The change neither
// heals nor refills mana: the fight's health and mana come back from before, held under the new
// maximums.
Dict oath_commit(GameState &game, Dict record, std::string message, const Dict &extra = {},
                 const std::function<void()> &also = {}) {
    // Must come before any write below, as it is the state handed to the commit as the one from
    // before the change.
    Dict snapshot = game.path_transaction_snapshot();
    const double hp = game.combat().hero_hp;
    const double focus = game.combat().focus;
    // Raised here once for each commit, so the callers that end in oath_commit must not raise it
    // themselves.
    record["revision"] = oath_revision_after(record);
    game.state()[KEY] = std::move(record);
    // Runs before the recalculation and the commit, so its writes count in the new stats and
    // belong to the same transaction.
    if (also)
        also();
    game.recalculate();
    // With 500 health before, a new maximum of 450 leaves 450, while a new maximum of 600 leaves
    // 500. Without stats there is no maximum to hold to, and the fight is left as recalculate set
    // it.
    if (const std::optional<HeroStats> &stats = game.stats()) {
        game.combat().hero_hp = std::min(hp, stats->health);
        game.combat().focus = std::min(focus, stats->mana_max);
    }
    if (!game.commit_path_transaction(std::move(snapshot)))
        return oath_answer(false, std::string(UNSAVED));
    // Signalled only after a successful commit, so listeners are not told of a change that failed
    // to save.
    game.changed().emit();
    return oath_answer(true, std::move(message), extra);
}

// The credit both `earn` and `grant` end in: gate, revision guard, cap, write.
int64_t oath_credit_earned(GameState &game, int64_t amount) {
    if (!content_unlocks::open(game, GATE))
        return 0;
    Dict record = view(game.state());
    if (json::whole(record, "revision") >= CAP - 2)
        return 0;
    const int64_t held = std::clamp<int64_t>(json::whole(record, "balance"), 0, CAP);
    // A credit that would pass the cap is cut, not refused: with room for 3, an amount of 5 adds 3
    // and returns 3. The lifetime count in "earned" grows by the cut amount too.
    amount = std::min(amount, CAP - held);
    if (amount <= 0)
        return 0;
    record["balance"] = held + amount;
    record["earned"] = std::min(CAP, std::clamp<int64_t>(json::whole(record, "earned"), 0, CAP) + amount);
    record["revision"] = oath_revision_after(record);
    // Only the state in memory changes here; nothing is saved, recalculated or signalled, so that
    // is left to the caller.
    game.state()[KEY] = std::move(record);
    return amount;
}

} // namespace

// An unknown stat or a tier outside 0 to TOP_TIER gives a default Range instead of reading past a
// table.
Range range(std::string_view stat, int64_t tier) {
    const int64_t i = stat_index(stat);
    if (i < 0 || tier < 0 || tier > TOP_TIER)
        return {};
    switch (FAMILIES[size_t(i)]) {
    case Family::Wide:
        return WIDE[tier];
    case Family::Big:
        return BIG[tier];
    case Family::Small:
        return SMALL[tier];
    case Family::Exp:
        return EXP[tier];
    }
    return {};
}

// The position doubles as the index into FAMILIES. Callers test for -1 before using it.
int64_t stat_index(std::string_view stat) {
    const auto it = std::find(IDS.begin(), IDS.end(), stat);
    return it == IDS.end() ? -1 : int64_t(it - IDS.begin());
}

int64_t page_index(std::string_view page) {
    const auto it = std::find(PAGES.begin(), PAGES.end(), page);
    return it == PAGES.end() ? -1 : int64_t(it - PAGES.begin());
}

// Fills all pages with LINES empty lines, because oath_record_fault refuses a partly filled set.
// The first page starts as the active one.
Dict empty() {
    Dict pages;
    for (std::string_view page : PAGES) {
        List lines;
        for (int64_t i = 0; i < LINES; ++i)
            lines.emplace_back(oath_empty_line());
        pages[page] = std::move(lines);
    }
    return Dict{{"version", 1},
                {"revision", 0},
                {"balance", 0},
                {"day", 0},
                {"earned", 0},
                {"active", std::string(PAGES[0])},
                {"pages", std::move(pages)},
                {"content", Dict{}}};
}

bool valid(const Dict &state) {
    return oath_fault(state).empty();
}

// Does the same check as the overload above, but also reports the fault's text under KEY.
bool valid(const Dict &state, SaveCheck &check) {
    const std::string fault = oath_fault(state);
    return fault.empty() || validator_kit::fail(check, KEY, fault);
}

// A record written before the pages existed holds only its wallet; the rest reads as new.
Dict view(const Dict &state) {
    Dict out = empty();
    // Stored keys replace the defaults whole, not merged: a stored "pages" or "content" takes the
    // place of the entire default one. A stored value that is not a record is ignored, and the
    // result is then a new record.
    if (const Value *v = state.if_contains(KEY); v && v->is_object())
        for (const auto &kv : v->get_object())
            out[kv.key()] = kv.value();
    return out;
}

// Rank 0 opens one line and rank 2 opens three; a higher rank never opens more than LINES.
int64_t open_lines(const Dict &state, const ContentDB *db) {
    return std::clamp<int64_t>(promotion::rank(state, db) + 1, 0, LINES);
}

// Held at 1 or more, so a result of 0 from the garb cannot wipe out a line's value.
int64_t multiplier(const Dict &state, const ContentDB *db, int64_t line) {
    return std::max<int64_t>(1, wardens_garb::line_multiplier(state, db, line));
}

// An unknown or empty stat is worth 0. A line with a stat but no value counts as the middle of its
// range, rounded down: 6 to 9 gives 15 / 2 = 7.
int64_t base_value(const Dict &line) {
    const std::string stat = json::text(line, "stat");
    if (stat_index(stat) < 0)
        return 0;
    const Range r = range(stat, json::whole(line, "tier"));
    if (!line.contains("value"))
        return (r.low + r.high) / 2;
    return json::whole(line, "value");
}

namespace {

// The stored record, read in place: the stat hook runs at every recalculation. A wallet-only
// record lacks the pages, which then read as empty, as `view` has them.
const Dict &oath_stored(const Dict &state) {
    return json::rec(state, KEY);
}

} // namespace

// Only content in STAR_CONTENT can have a page of its own, and it falls back to the active page
// until one is chosen. Any other content uses the active page, even if the record names one for
// it.
std::string page_for(const Dict &state, std::string_view content) {
    const Dict &record = oath_stored(state);
    const std::string active = json::text(record, "active", std::string(PAGES[0]));
    if (std::find(STAR_CONTENT.begin(), STAR_CONTENT.end(), content) == STAR_CONTENT.end())
        return active;
    return json::text(json::rec(record, "content"), content, active);
}

// Adds up the open lines of one page by stat. Lines with the same stat add together: values 5 and
// 8 with multipliers 1 and 2 give 5 + 16 = 21. An empty content means the active page.
Dict bonuses(const Dict &state, const ContentDB *db, std::string_view content) {
    if (!valid(state))
        return {};
    const Dict &record = oath_stored(state);
    const std::string page =
        content.empty() ? json::text(record, "active", std::string(PAGES[0])) : page_for(state, content);
    const List &lines = oath_page_lines(record, page);
    // Limited by the list's own length as well, since a wallet-only record has no lines to index.
    const int64_t open = std::min<int64_t>(open_lines(state, db), int64_t(lines.size()));
    Dict totals;
    for (int64_t i = 0; i < open; ++i) {
        const Dict *line = lines[size_t(i)].if_object();
        const std::string stat = line ? json::text(*line, "stat") : "";
        if (stat.empty())
            continue;
        totals[stat] = json::num(totals, stat) + double(base_value(*line) * multiplier(state, db, i));
    }
    return totals;
}

// An id set in the fight's oath_content goes first, then the dungeon's own id. Other modes, and a
// dungeon without an id, count as the first entry of CONTENT.
std::string current_content(const CombatState &combat) {
    if (const std::string chosen = json::text(combat.oath_content, "id"); !chosen.empty())
        return chosen;
    if (combat.mode == FightMode::Dungeon)
        return combat.dungeon.id.empty() ? std::string(CONTENT[0]) : combat.dungeon.id;
    return std::string(CONTENT[0]);
}

void apply(HeroStats &stats, const Dict &state, const ContentDB *db, const CombatState &combat) {
    Dict t = bonuses(state, db, current_content(combat));
    // The garb's bonuses use the same stat ids and are added before any percentage is applied, so
    // 10 from the lines and 5 from the garb make 15 percent, not two separate factors. A value
    // that is not a number adds 0.
    for (const auto &kv : wardens_garb::bonuses(state, db))
        t[kv.key()] = json::num(t, kv.key()) + json::number_of(kv.value()).value_or(0.0);
    auto total = [&t](std::string_view id) { return json::num(t, id); };
    // The upper bound keeps an overflowing product finite, as infinity would spread into later
    // sums.
    stats.attack = std::clamp(stats.attack * (1.0 + total("attack") / 100.0), 0.0, 1e300);
    stats.health = std::clamp(stats.health * (1.0 + total("health") / 100.0), 0.0, 1e300);
    stats.crit_multiplier += total("crit") / 100.0;
    // Set from a base of 100, not scaled from the value already there, so whatever mana_max held
    // before is lost. A total of 20 gives 120.
    stats.mana_max = 100.0 * (1.0 + total("mana") / 100.0);
    stats.focus_regen *= 1.0 + total("mana_regen") / 100.0;
    // Only collected here; apply_recovery_percent multiplies it in later, when
    // inscription_hp_regen has its base.
    stats.inscription_recovery_percent += total("recovery");
    stats.accuracy += total("accuracy");
    stats.dodge += total("dodge");
    // The total is in percent and the stat is a fraction: 5 adds 0.05, and the sum stops at 0.6.
    stats.affliction_resist = std::min(0.6, stats.affliction_resist + total("resist") / 100.0);
    stats.inscription_gold += total("gold") / 100.0;
    stats.inscription_xp += total("xp") / 100.0;
}

void apply_recovery_percent(HeroStats &stats) {
    stats.inscription_hp_regen = std::clamp(
        stats.inscription_hp_regen * (1.0 + stats.inscription_recovery_percent / 100.0), 0.0, 1e300);
}

double hit_chance(double accuracy, double evasion, int64_t user_level) {
    return 1.0 - reference_math::miss_probability(accuracy, evasion, user_level);
}

// Keeps the last step whose threshold is reached, so DICE_STEPS must stay in ascending order.
// Stage 1 pays 5, stage 41 pays 6, stage 180 pays 13 and stage 181 pays 9. A stage below 1 pays
// like stage 1.
int64_t dice_for(int64_t stage) {
    const int64_t i = std::max<int64_t>(0, stage - 1);
    int64_t sigils = 0;
    for (const auto &[threshold, paid] : DICE_STEPS)
        if (threshold <= i)
            sigils = paid;
    return sigils;
}

int64_t earn(GameState &game, int64_t stage, std::string_view mode, double /*now*/) {
    if (mode != "field" || !valid(game.state()))
        return 0;
    if (!content_unlocks::open(game, GATE))
        return 0;
    const double gain = constellation::gain(game, "stage", "dice");
    // The bonus is rounded down: 5 sigils with a gain of 0.5 make 7.5 and pay 7. A gain that is
    // not finite counts as none.
    const double scaled = std::floor(double(dice_for(stage)) * (1.0 + (std::isfinite(gain) ? gain : 0.0)));
    // Checked and clamped while still a double, because converting a number outside the integer's
    // range is undefined in C++.
    const int64_t amount = std::isfinite(scaled) ? int64_t(std::clamp(scaled, 0.0, double(CAP))) : 0;
    return oath_credit_earned(game, amount);
}

int64_t grant(GameState &game, int64_t amount) {
    if (amount <= 0 || !valid(game.state()))
        return 0;
    return oath_credit_earned(game, amount);
}

// Works on a bare state, so unlike grant it does not look at the content gate. It also leaves
// "earned" as it was.
int64_t credit(Dict &state, int64_t amount) {
    if (amount <= 0 || !valid(state))
        return 0;
    Dict record = view(state);
    const int64_t held = std::clamp<int64_t>(json::whole(record, "balance"), 0, CAP);
    amount = std::min(amount, CAP - held);
    if (amount <= 0)
        return 0;
    record["balance"] = held + amount;
    record["revision"] = oath_revision_after(record);
    state[KEY] = std::move(record);
    return amount;
}

int64_t balance(const Dict &state) {
    return std::clamp<int64_t>(json::whole(json::rec(state, KEY), "balance"), 0, CAP);
}

// Never takes more than is held and does not say if it fell short, so the caller must compare the
// balance with the price first. A negative amount takes nothing.
void pay(SavedState &state, int64_t amount) {
    Dict record = view(state);
    const int64_t held = balance(state);
    record["balance"] = held - std::clamp<int64_t>(amount, 0, held);
    record["revision"] = oath_revision_after(record);
    state[KEY] = std::move(record);
}

// Charges for the open lines that are not locked, including those never rolled. Lines above the
// rank cost nothing, and a page with all open lines locked costs 0, which oath_price_refusal turns
// into a refusal.
int64_t cost(const Dict &state, const ContentDB *db, std::string_view page) {
    if (!oath_is_page(page))
        return 0;
    const Dict record = view(state);
    const List &lines = oath_page_lines(record, page);
    const int64_t open = std::min<int64_t>(open_lines(state, db), int64_t(lines.size()));
    int64_t unlocked = 0;
    for (int64_t i = 0; i < open; ++i)
        unlocked += oath_locked(lines[size_t(i)]) ? 0 : 1;
    return COST_PER_LINE * unlocked;
}

Dict toggle_lock(GameState &game, std::string_view page, int64_t line) {
    const Dict &state = game.state();
    if (!oath_is_page(page) || line < 0 || line >= open_lines(state, game.data().get()))
        return oath_answer(false, "This line is still sealed by your rank.");
    Dict record = view(state);
    Value &slot = oath_page_lines_mut(record, page)[size_t(line)];
    // An empty line may not be locked, because oath_line_fault would then reject the whole record.
    if (!slot.is_object() || json::text(slot.get_object(), "stat").empty())
        return oath_answer(false, "Inscribe the line first.");
    const bool locked = !json::flag(slot.get_object(), "locked");
    slot.get_object()["locked"] = locked;
    return oath_commit(game, std::move(record), locked ? "Locked." : "Unlocked.");
}

namespace {

// The refusals a change and an automatic change share, in their order, or "".
std::string oath_change_refusal(GameState &game, std::string_view page) {
    if (!oath_is_page(page))
        return "Choose a page.";
    if (game.combat().phase() == FightPhase::RewardPending)
        return "Save your pending victory first.";
    return "";
}

// A price of 0 must be refused before the balance is compared, since any balance would cover it.
std::string oath_price_refusal(const GameState &game, int64_t price) {
    if (price <= 0)
        return "Unlock at least one line.";
    if (balance(game.state()) < price)
        return fill("Requires %d Oath Sigils.", {price});
    return "";
}

} // namespace

// Both refusals come before the first roll, so a refused change neither spends sigils nor moves
// the random sequence.
Dict change(GameState &game, std::string_view page) {
    if (std::string refused = oath_change_refusal(game, page); !refused.empty())
        return oath_answer(false, std::move(refused));
    const ContentDB *db = game.data().get();
    const int64_t price = cost(game.state(), db, page);
    if (std::string refused = oath_price_refusal(game, price); !refused.empty())
        return oath_answer(false, std::move(refused));
    const int64_t open = open_lines(game.state(), db);
    Dict record = view(game.state());
    record["balance"] = balance(game.state()) - price;
    List &lines = oath_page_lines_mut(record, page);
    for (int64_t i = 0; i < open; ++i)
        if (!oath_locked(lines[size_t(i)]))
            oath_roll_line(game.rng(), lines[size_t(i)]);
    return oath_commit(game, std::move(record), "Oath rewritten.");
}

Dict auto_change(GameState &game, std::string_view page, int64_t min_tier, std::string_view stat,
                 int64_t rolls) {
    if (std::string refused = oath_change_refusal(game, page); !refused.empty())
        return oath_answer(false, std::move(refused));
    if (min_tier < 0 || min_tier > TOP_TIER || (!stat.empty() && stat_index(stat) < 0) || rolls < 1)
        return oath_answer(false, "Choose a target.");
    const ContentDB *db = game.data().get();
    // Computed once for the whole loop. It stays right because no lock changes until the loop is
    // over.
    const int64_t price = cost(game.state(), db, page);
    if (std::string refused = oath_price_refusal(game, price); !refused.empty())
        return oath_answer(false, std::move(refused));
    const int64_t open = open_lines(game.state(), db);
    const int64_t limit = std::min(rolls, AUTO_MAX);
    Dict record = view(game.state());
    int64_t held = balance(game.state());
    List &lines = oath_page_lines_mut(record, page);
    int64_t changes = 0;
    int64_t hit = -1;
    // Each pass is one full paid change. With 50 sigils, a price of 20 and a limit of 10, a search
    // without a match stops after 2 changes with 10 left. The price is above 0 here, so the
    // balance falls on each pass.
    while (changes < limit && held >= price && hit < 0) {
        held -= price;
        ++changes;
        // The rest of the change that found the line is still rolled.
        for (int64_t i = 0; i < open; ++i) {
            Value &slot = lines[size_t(i)];
            if (oath_locked(slot))
                continue;
            oath_roll_line(game.rng(), slot);
            const Dict &line = slot.get_object();
            // Only the first match of a change is kept in hit, so a second match in the same
            // change stays unlocked. The tier is a minimum: 4 accepts 4 and 5. An empty stat
            // accepts any stat.
            if (hit < 0 && json::whole(line, "tier") >= min_tier &&
                (stat.empty() || json::text(line, "stat") == stat))
                hit = i;
        }
    }
    if (hit >= 0)
        lines[size_t(hit)].get_object()["locked"] = true;
    record["balance"] = held;
    const int64_t spent = changes * price;
    const std::string message =
        hit >= 0 ? fill("Found after %d changes (%d sigils). The line is locked.", {changes, spent})
                 : fill("Not found in %d changes (%d sigils).", {changes, spent});
    // The answer is ok even when nothing was found, because the sigils were spent and the lines
    // changed. Callers tell the two apart by "line", which is -1 without a match.
    return oath_commit(game, std::move(record), message,
                       Dict{{"changes", changes}, {"spent", spent}, {"line", hit}});
}

Dict set_active(GameState &game, std::string_view page) {
    if (!oath_is_page(page))
        return oath_answer(false, "Choose a page.");
    Dict record = view(game.state());
    record["active"] = std::string(page);
    // The active battle preset remembers the page with its loadout.
    std::optional<Dict> presets;
    {
        const Dict &held = json::rec(game.state(), "battle_presets");
        const Value *list = held.if_contains("presets");
        const int64_t at = json::whole(held, "active");
        if (list && list->is_array() && at >= 0 && at < int64_t(list->get_array().size())) {
            const Value &entry = list->get_array()[size_t(at)];
            // An empty preset slot is left alone, as writing a page into it would make it look
            // filled.
            if (entry.is_object() && !entry.get_object().empty()) {
                // Edited as a copy, so the state stays untouched until oath_commit has taken its
                // snapshot.
                Dict copy = held;
                copy["presets"].as_array()[size_t(at)].as_object()["oath_page"] = std::string(page);
                copy["revision"] = std::clamp<int64_t>(json::whole(copy, "revision") + 1, 0, REVISION_CAP);
                presets = std::move(copy);
            }
        }
    }
    const std::string message = fill("Page %s.", {std::string(oath_name_of(PAGES, PAGE_NAMES, page))});
    // The function refers to locals of this call, which works because oath_commit runs it before
    // returning.
    return oath_commit(game, std::move(record), message, {}, [&game, &presets] {
        if (presets)
            game.state()["battle_presets"] = std::move(*presets);
    });
}

Dict set_content_page(GameState &game, std::string_view content, std::string_view page) {
    if (std::find(STAR_CONTENT.begin(), STAR_CONTENT.end(), content) == STAR_CONTENT.end() ||
        !oath_is_page(page))
        return oath_answer(false, "Choose a content and a page.");
    Dict record = view(game.state());
    json::rec_mut(record, "content")[content] = std::string(page);
    const std::string message =
        fill("%s uses page %s.", {std::string(oath_name_of(CONTENT, CONTENT_NAMES, content)),
                                  std::string(oath_name_of(PAGES, PAGE_NAMES, page))});
    return oath_commit(game, std::move(record), message);
}

// Only the budget is checked here, so 0 becomes 1. A bad page, tier or stat is refused by
// auto_change in the first step.
AutoRun start_run(std::string_view page, int64_t tier, std::string_view stat, int64_t budget) {
    AutoRun run;
    run.page = std::string(page);
    run.tier = tier;
    run.stat = std::string(stat);
    run.budget = std::clamp<int64_t>(budget, 1, AUTO_MAX);
    run.active = true;
    return run;
}

int64_t run_chunk(const AutoRun &run) {
    return auto_change_run::chunk(run);
}

void run_step(GameState &game, AutoRun &run) {
    auto change = [&](int64_t n) {
        // Copies the list, because view returns a temporary that is gone after this statement. The
        // record below is kept in a variable for the same reason, as after refers into it.
        const List before = oath_page_lines(view(game.state()), run.page);
        Dict result = auto_change(game, run.page, run.tier, run.stat, n);
        // Cleared before the result is tested, so a refused step does not leave the previous
        // step's lines marked.
        run.changed.clear();
        if (!json::flag(result, "ok"))
            return result;
        const Dict record = view(game.state());
        const List &after = oath_page_lines(record, run.page);
        for (size_t i = 0; i < after.size(); ++i) {
            const Dict *was = i < before.size() ? before[i].if_object() : nullptr;
            const Dict *now = after[i].if_object();
            // Lines are compared by stat and tier, so a roll that alters just the value is not
            // listed as changed.
            if (!was || !now || json::text(*was, "stat") != json::text(*now, "stat") ||
                json::whole(*was, "tier") != json::whole(*now, "tier"))
                run.changed.push_back(int64_t(i));
        }
        return result;
    };
    // The price is worked out afresh at each call, since a line locked by a match makes the next
    // change cheaper.
    auto pays = [&] { return balance(game.state()) >= cost(game.state(), game.data().get(), run.page); };
    auto_change_run::step(run, change, pays);
}

void stop_run(AutoRun &run) {
    auto_change_run::stop(run);
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(stats, game.state(), game.data().get(), game.combat());
}

// Must run after apply_to_hero in the same calculation, or the recovery percentage is still
// missing.
void apply_recovery_to_hero(GameState & /*game*/, HeroStats &stats) {
    apply_recovery_percent(stats);
}

Value fingerprint_piece(const GameState &game) {
    return bonuses(game.state(), game.data().get());
}

// Sigils come with a first clear; every victory's result says how many.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report) {
    // A repeated clear gives 0. earn returns what was really credited after the cap, so the
    // message shows the amount added and not the amount due.
    const int64_t sigils = clear.first ? earn(game, clear.stage, "field", clear.now) : 0;
    report.result["oath_sigils"] = sigils;
    if (sigils > 0)
        report.messages.push_back(fill("+%d Oath Sigils", {sigils}));
}

} // namespace oath_inscriptions
