/*
 * Turns a checked JSON document of regions and hunts into paid, saved dungeon runs, with progress
 * kept as one count of won hunts per region plus a shared tier. Reading comes first: load parses
 * and range-checks the document, resolve then checks its ids against the content database, and
 * later calls read that immutable result. A run goes from status to start, then through next_wave
 * and after_remove until settle closes it, or recover does when the fight is gone. The sequence
 * number stored both in the saved active record and in the combat run ties the two together.
 * Start, settle and recover each take a snapshot, edit the live state and then commit, so the
 * candle, the rewards and the progress are saved together.
 */
#include "quests/wanted_hunts.h"

#include "adventure/adventure_schema.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/dungeon_run.h"
#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "quests/guide_quests.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace wanted_hunts {

namespace {

constexpr int64_t WANTED_MAX_REGIONS = 100;
constexpr int64_t WANTED_MAX_STAGE = 1'000'000;
constexpr int64_t WANTED_MAX_WAVES = 20;
constexpr int64_t WANTED_MAX_ACTORS = 12;
// Finite ceiling for health and attack. It bounds the document's values and is applied again after
// tier growth, so a product that overflows to infinity is cut back to this number.
constexpr double WANTED_MAX_STAT = 1e300;
// Attack interval used when a spawned enemy brings none above zero.
constexpr double WANTED_DEFAULT_INTERVAL = 2.5;

// The typed document with the enemy names it shows, read once.
struct WantedDocument {
    Content content;
    // Display names by enemy or boss id. An id with no entry is shown as the id itself, so a gap
    // here is never a content error.
    std::map<std::string, std::string, std::less<>> names;
};

// The ranges are spelled out by hand so that the result does not depend on the locale. Capitals,
// spaces, dashes and the empty string are refused.
bool wanted_plain_id(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
}

// Leaves `out` untouched when the key is absent or its value is refused, so the id stays empty and
// resolve can skip it.
void wanted_id(const content_error::Fields &f, std::string_view key, std::string &out) {
    const Value *v = f.present(key, true);
    if (!v)
        return;
    if (!v->is_string() || !wanted_plain_id(v->get_string()))
        f.fail(key, "not an id of a-z, 0-9 and _");
    else
        out = std::string(v->get_string());
}

Wave read_wanted_wave(const content_error::Fields &f) {
    Wave w;
    const List *actors = f.list("actors", true);
    // Reports the wrong length but does not stop: the loop below still walks the list, so a single
    // load names each bad entry as well.
    if (actors && (actors->empty() || int64_t(actors->size()) > WANTED_MAX_ACTORS))
        f.fail("actors", fill("not a list of 1 to %d enemy ids", {WANTED_MAX_ACTORS}));
    for (size_t i = 0; actors && i < actors->size(); ++i) {
        const Value &a = (*actors)[i];
        if (!a.is_string() || !wanted_plain_id(a.get_string()))
            f.fail(fill("actors[%d]", {int64_t(i)}), "not an id of a-z, 0-9 and _");
        else
            w.actors.emplace_back(a.get_string());
    }
    const List *scale = f.list("scale");
    for (size_t i = 0; scale && i < scale->size(); ++i) {
        const Value &s = (*scale)[i];
        // Converts and tests in one step: a value that is no finite number gives no result and
        // fails together with zero, negatives and anything over 10.
        const std::optional<double> v = json::finite_of(&s);
        if (!v || *v <= 0.0 || *v > 10.0)
            f.fail(fill("scale[%d]", {int64_t(i)}), "not a number above 0 up to 10");
        else
            w.scale.push_back(*v);
    }
    return w;
}

// Ranges are checked here, while whether the boss and actor ids exist is left to resolve, which
// has the database. Health must be at least 1, so a hunt enemy never spawns already dead, and
// attack speed at least 0.01, because wanted_arm divides by it.
Hunt read_wanted_hunt(const content_error::Fields &f) {
    Hunt h;
    wanted_id(f, "boss", h.boss);
    f.real("hp", h.hp, 1.0, WANTED_MAX_STAT, true);
    f.real("atk", h.atk, 0.0, WANTED_MAX_STAT, true);
    f.real("attack_speed", h.attack_speed, 0.01, 100.0);
    f.real("miss", h.miss, 0.0, 1.0);
    f.real("accuracy", h.accuracy, 0.0, 1.0);
    f.real("seconds", h.seconds, 1.0, 3600.0, true);
    f.real("boss_scale", h.boss_scale, 0.1, 10.0);
    f.whole("diamond", h.diamond, 0, GameState::CURRENCY_CAP, true);
    f.whole("hollow_jade", h.hollow_jade, 0, GameState::CURRENCY_CAP, true);
    const List *waves = f.each_record("waves", true, [&](size_t, const content_error::Fields &wf) {
        h.waves.push_back(read_wanted_wave(wf));
    });
    // Waves have an upper limit only: with an empty list the first call of next_wave brings the
    // boss at once.
    if (waves && int64_t(waves->size()) > WANTED_MAX_WAVES)
        f.fail("waves", fill("more than %d waves", {WANTED_MAX_WAVES}));
    return h;
}

// Names by id from a table whose rows are the document itself or sit under `key`, as a list or a
// record of rows.
void read_wanted_names(FileSystem &files, std::string_view path, std::string_view key,
                       std::map<std::string, std::string, std::less<>> &names) {
    const content_cache::Document read = content_cache::read_document(files, path);
    // An unreadable name table adds no error here; its ids are simply shown in place of names.
    if (!read.ok())
        return;
    const Value *rows = read.doc.if_contains(key);
    auto take = [&](const Value &row) {
        const Dict *r = row.if_object();
        if (!r)
            return;
        const std::string id = json::text(*r, "id");
        const std::string name = json::text(*r, "name_en");
        // emplace keeps the first name stored for an id. Enemies are read before bosses, so an id
        // found in both tables shows its enemy name.
        if (!id.empty() && !name.empty())
            names.emplace(id, name);
    };
    if (rows && rows->is_array()) {
        for (const Value &row : rows->get_array())
            take(row);
        return;
    }
    // Without a list or record under `key`, the document's own entries are taken as rows. Entries
    // that are no records, such as a number at the top level, are dropped by `take`.
    const Dict &table = rows && rows->is_object() ? rows->get_object() : read.doc;
    for (const auto &entry : table)
        take(entry.value());
}

WantedDocument read_wanted_document(FileSystem &files, std::vector<std::string> &errors) {
    WantedDocument d;
    const content_cache::Document read = content_error::required(files, PATH, errors);
    if (!read.ok())
        return d;
    // The error list is shared with other content, so success is judged by whether it grew from
    // this point on and not by whether it is empty.
    const size_t before = errors.size();
    const content_error::Fields top{PATH, read.doc, "", errors};
    top.whole("tier_stages", d.content.tier_stages, 0, WANTED_MAX_STAGE);
    // The cost shares its upper bound with the saved escrow, so a candle price the document allows
    // can be held and returned in full.
    top.whole("feather_cost", d.content.feather_cost, 1, ESCROW_LIMIT);
    const List *regions = top.each_record("regions", true, [&](size_t, const content_error::Fields &f) {
        Region r;
        f.text("name", r.name, true, false);
        f.whole("unlock_stage", r.unlock_stage, 0, WANTED_MAX_STAGE, true);
        wanted_id(f, "arena", r.arena);
        const List *hunts = f.each_record("hunts", true, [&](size_t, const content_error::Fields &hf) {
            r.hunts.push_back(read_wanted_hunt(hf));
        });
        // The limit is the length of ROMAN because quest indexes are used to look up its numerals:
        // a region with an eleventh hunt would index past the end.
        if (hunts && (hunts->empty() || hunts->size() > ROMAN.size()))
            f.fail("hunts", fill("not a list of 1 to %d hunts", {int64_t(ROMAN.size())}));
        d.content.regions.push_back(std::move(r));
    });
    if (regions && (regions->empty() || int64_t(regions->size()) > WANTED_MAX_REGIONS))
        top.fail("regions", fill("not a list of 1 to %d regions", {WANTED_MAX_REGIONS}));
    read_wanted_names(files, "data/enemies.json", "enemies", d.names);
    read_wanted_names(files, "data/bosses.json", "bosses", d.names);
    // One bad field marks the whole document as not loaded, even though the parts that could be
    // read stay in it. valid and migrate both test this flag before they judge or resize a save.
    d.content.loaded = errors.size() == before;
    return d;
}

const WantedDocument &wanted_document(const ContentDB *db) {
    return feature_kit::doc<WantedDocument>(db, CONTENT);
}

// Forces a number read from the save into 0 to `hi`, so a negative or oversized value cannot reach
// the sums built on it. With a limit of 1000, -5 becomes 0 and 1200 becomes 1000.
int64_t wanted_held(int64_t v, int64_t hi) {
    return std::clamp<int64_t>(v, 0, hi);
}

int64_t wanted_highest(const Dict &state) {
    return std::max<int64_t>(0, json::whole(state, "highest_stage", 0));
}

// The record this game holds, or null.
const Dict *wanted_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

// An empty record means that no hunt is active. The result refers into `state`, so it must not be
// used after the saved record is replaced.
const Dict &wanted_active(const Dict &state) {
    return json::rec(json::rec(state, KEY), "active");
}

// Sets the Ash Candles of the adventure stock, creating the record, and marks it changed so an open
// oath quote is read again.
void wanted_set_stock(SavedState &state, int64_t candles) {
    // Works on a copy and moves it back whole, which keeps the other adventure fields as they
    // were.
    Dict adventure = adventure_schema::view(state);
    // The total is held to the cap: at 999,999 candles, a return of 5 ends at 1,000,000.
    json::rec_mut(adventure, "stock")["glow"] = wanted_held(candles, STOCK_CAP);
    adventure["revision"] = wanted_held(json::whole(adventure, "revision") + 1, adventure_schema::LIMIT);
    state[adventure_schema::KEY] = std::move(adventure);
}

void wanted_bump(Dict &record) {
    record["revision"] = wanted_held(json::whole(record, "revision") + 1, COUNTER_LIMIT);
}

// A run counts as busy while it is under way and also while it has something pending. status asks
// this of both the adventure record and the mine record inside it.
bool wanted_run_busy(const Dict &record) {
    return !json::rec(record, "active").empty() || !json::rec(record, "pending").empty();
}

// A wallet credit cut at the currency cap; the amount that fit.
int64_t wanted_credit(SavedState &state, std::string_view wallet, int64_t amount) {
    Dict &wallets = json::rec_mut(state, "wallets");
    // Clamping the balance first keeps the room left under the cap at zero or more, which
    // std::clamp on the next line needs. With 3 units of room, a credit of 10 pays 3, and the
    // returned 3 is what the result message shows.
    const int64_t held = wanted_held(json::whole(wallets, wallet), GameState::CURRENCY_CAP);
    const int64_t paid = std::clamp<int64_t>(amount, 0, GameState::CURRENCY_CAP - held);
    wallets[wallet] = held + paid;
    return paid;
}

// Health, attack and the rest every enemy of the hunt fights with.
void wanted_arm(Enemy &e, const Hunt &hunt) {
    e.hp = e.max_hp = hunt.hp;
    e.attack = hunt.atk;
    // The enemy keeps its own rhythm, and the hunt's attack speed divides it: an interval of 2.5
    // at speed 2 becomes 1.25 seconds. The timer starts at the full interval, so it must be set
    // after the division.
    const double own = e.interval > 0.0 ? e.interval : WANTED_DEFAULT_INTERVAL;
    e.interval = own / std::max(0.01, hunt.attack_speed);
    e.attack_timer = e.interval;
    e.evasion = hunt.miss;
    e.accuracy = hunt.accuracy;
    e.spirit_hp_cut_immune = true;
    e.execute_immune = true;
}

// Tells success by the enemy list having grown, then takes the last element as the new enemy.
// Callers finish with the pointer before they spawn again.
Enemy *wanted_spawn(GameState &game, const std::string &id) {
    const size_t before = game.combat().enemies.size();
    game.spawn_enemy(id, false);
    if (game.combat().enemies.size() <= before)
        return nullptr;
    return &game.combat().enemies.back();
}

std::string wanted_name(const WantedDocument &d, const std::string &id) {
    const auto it = d.names.find(id);
    return it == d.names.end() ? id : it->second;
}

// Compares the run number as well as the mode and kind, so another hunt in progress does not pass
// for the one in the saved record.
bool wanted_live(const GameState &game, const Dict &active) {
    const CombatState &c = game.combat();
    return c.mode == FightMode::Dungeon && c.dungeon.kind == DungeonKind::Wanted &&
           c.dungeon.run == json::whole(active, "id");
}

// Gives back the escrow of the active hunt and empties it, on the live state.
int64_t wanted_release(GameState &game) {
    Dict record = view(game);
    const int64_t escrow = wanted_held(json::whole(json::rec(record, "active"), "escrow"), ESCROW_LIMIT);
    wanted_set_stock(game.state(), stock(game.state()) + escrow);
    record["active"] = Dict{};
    wanted_bump(record);
    game.state()[KEY] = std::move(record);
    return escrow;
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const WantedDocument>(read_wanted_document(files, errors));
}

// Runs after the ids have been read, and adds one line per unknown id with its full position, such
// as regions[2].hunts[0].waves[1].actors[3].
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Content &c = content_document::of<WantedDocument>(loaded).content;
    auto known = [&](const std::string &id) { return db.bosses.contains(id) || db.enemies.contains(id); };
    for (size_t r = 0; r < c.regions.size(); ++r) {
        const Region &region = c.regions[r];
        const std::string at = fill("regions[%d].", {int64_t(r)});
        if (!region.arena.empty() && !db.regions.contains(region.arena) && db.region(region.arena).empty())
            errors.push_back(content_error::line(PATH, at + "arena", "names no region: " + region.arena));
        for (size_t q = 0; q < region.hunts.size(); ++q) {
            const Hunt &h = region.hunts[q];
            const std::string hat = at + fill("hunts[%d].", {int64_t(q)});
            // An empty id has already failed in the reader, so it is not reported a second time as
            // unknown.
            if (!h.boss.empty() && !known(h.boss))
                errors.push_back(
                    content_error::line(PATH, hat + "boss", "names no boss or enemy: " + h.boss));
            for (size_t w = 0; w < h.waves.size(); ++w)
                for (size_t a = 0; a < h.waves[w].actors.size(); ++a)
                    if (!known(h.waves[w].actors[a]))
                        errors.push_back(content_error::line(
                            PATH, hat + fill("waves[%d].actors[%d]", {int64_t(w), int64_t(a)}),
                            "names no boss or enemy: " + h.waves[w].actors[a]));
        }
    }
}

const Content &content(const ContentDB *db) {
    return wanted_document(db).content;
}

const Content &content(const GameState &game) {
    return content(game.data().get());
}

// The pointer leads into the loaded document, which is shared and constant. The sign is tested
// before the cast, since a negative index would turn into a huge unsigned one.
const Region *region_at(const GameState &game, int64_t r) {
    const Content &c = content(game);
    return r >= 0 && r < int64_t(c.regions.size()) ? &c.regions[size_t(r)] : nullptr;
}

const Hunt *hunt_at(const GameState &game, int64_t r, int64_t q) {
    const Region *region = region_at(game, r);
    return region && q >= 0 && q < int64_t(region->hunts.size()) ? &region->hunts[size_t(q)] : nullptr;
}

Dict region(const GameState &game, int64_t index) {
    const Region *r = region_at(game, index);
    if (!r)
        return {};
    return Dict{{"name", r->name},
                {"unlock_stage", r->unlock_stage},
                {"arena", r->arena},
                {"hunts", int64_t(r->hunts.size())}};
}

int64_t tier(const Dict &state) {
    const Dict *record = wanted_record(state);
    return record ? wanted_held(json::whole(*record, "tier"), TIER_LIMIT) : 0;
}

int64_t tier_stages(const GameState &game) {
    return content(game).tier_stages;
}

int64_t cost(const GameState &game) {
    return content(game).feather_cost;
}

// A region that opens at stage 100, with 300 stages per tier, opens at 700 in tier 2. An index out
// of range counts as stage 0 plus the tier's share, so callers check the region first.
int64_t unlock_stage(const GameState &game, int64_t r) {
    const Region *region = region_at(game, r);
    return (region ? region->unlock_stage : 0) + tier(game.state()) * tier_stages(game);
}

Hunt hunt_for(const GameState &game, int64_t r, int64_t q) {
    const Hunt *h = hunt_at(game, r, q);
    if (!h)
        return Hunt{};
    // Changes are made to a copy, so the document keeps its tier 0 values and growth is worked out
    // from them each time instead of compounding.
    Hunt out = *h;
    const int64_t t = tier(game.state());
    if (t <= 0)
        return out;
    // Rounds down, so a Jade reward of 10 becomes 2 and one of 3 becomes 0. The Diamond reward is
    // not reduced. The cut comes before the curve checks and therefore applies even without an
    // active curve.
    out.hollow_jade = int64_t(std::floor(double(h->hollow_jade) * REPEAT_JADE_SHARE));
    if (!game.data())
        return out;
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(*game.data());
    if (!catalogue_stage_curve::active(curve))
        return out;
    const Region *region = region_at(game, r);
    // Region is not null here, because hunt_at has already found a hunt in it. Stage 0 is raised
    // to 1 before the curve is read.
    const int64_t base = std::max<int64_t>(1, region->unlock_stage);
    const int64_t top = base + t * tier_stages(game);
    auto grown = [&](std::string_view column, double v) {
        // Scales by the ratio of the curve at the tier's stage to the curve at the opening stage.
        // With health 1000 and curve values of 50 and 200, the result is 1000 * 200 / 50 = 4000.
        // The floor of 1 on the divisor rules out a division by zero.
        const double from = std::max(1.0, catalogue_stage_curve::value(curve, column, base));
        return std::min(WANTED_MAX_STAT, v * catalogue_stage_curve::value(curve, column, top) / from);
    };
    out.hp = grown("boss_hp", h->hp);
    out.atk = grown("boss_atk", h->atk);
    return out;
}

Dict empty(const GameState &game) {
    List cleared(content(game).regions.size(), Value(0));
    return Dict{{"version", 1},    {"revision", 0}, {"seq", 0}, {"tier", 0}, {"cleared", std::move(cleared)},
                {"active", Dict{}}};
}

Dict view(const GameState &game) {
    const Dict *record = wanted_record(game.state());
    return record ? *record : empty(game);
}

// Answers 0 for a missing record, an index out of range or an entry that is no number, so a
// damaged or short list reads as no progress.
int64_t cleared(const Dict &state, int64_t r) {
    const Dict *record = wanted_record(state);
    if (!record || r < 0)
        return 0;
    const List &list = json::list(*record, "cleared");
    if (r >= int64_t(list.size()) || !json::is_number(list[size_t(r)]))
        return 0;
    return wanted_held(json::whole(list[size_t(r)]), int64_t(ROMAN.size()));
}

bool region_clear(const GameState &game, int64_t r) {
    const Region *region = region_at(game, r);
    return region && cleared(game.state(), r) >= int64_t(region->hunts.size());
}

// A stored value that is not a whole number from 0 to the cap counts as no candles at all; it is
// not pulled into range.
int64_t stock(const Dict &state) {
    const Value *v = json::rec(json::rec(state, adventure_schema::KEY), "stock").if_contains("glow");
    return validator_kit::whole_in(v, 0.0, double(STOCK_CAP)) ? json::whole(*v) : 0;
}

bool region_open(const GameState &game, int64_t r) {
    return region_at(game, r) && wanted_highest(game.state()) >= unlock_stage(game, r);
}

int64_t next_hunt(const GameState &game, int64_t r) {
    // The count of won hunts is also the index of the next one: after two wins, hunts 0 and 1 are
    // done and hunt 2 follows.
    return region_clear(game, r) ? -1 : cleared(game.state(), r);
}

// Fills in the figures even when the hunt cannot start, so a window can show a locked or claimed
// hunt too. Only an unknown region returns early, with the other fields at their defaults.
Status status(const GameState &game, int64_t r, int64_t q) {
    Status s;
    const Region *region = region_at(game, r);
    if (!region) {
        s.reason = "unknown";
        return s;
    }
    const Dict &state = game.state();
    s.region = r;
    s.tier = tier(state);
    s.total = int64_t(region->hunts.size());
    s.cleared = std::min(cleared(state, r), s.total);
    // With 2 of 5 hunts won, a negative `q` gives 2. With all 5 won it gives 4, the last hunt,
    // which is then reported as claimed.
    s.quest = q >= 0 ? q : std::min(s.cleared, s.total - 1);
    s.hunt = hunt_for(game, r, s.quest);
    s.open = region_open(game, r);
    s.done = s.quest < s.cleared;
    s.cost = cost(game);
    s.stock = stock(state);
    const Dict &adventure = json::rec(state, adventure_schema::KEY);
    // The hunt shares its entry with the adventure and the mine: an active or pending run in
    // either blocks the start, as does a hunt still held in the record.
    const bool busy = !wanted_active(state).empty() || wanted_run_busy(adventure) ||
                      wanted_run_busy(json::rec(adventure, "mine"));
    // The first reason that applies wins, from the most lasting to the easiest to mend. With 2
    // hunts won in an open region, hunt 1 is claimed and hunt 4 is out of order, whatever the
    // stock of candles.
    if (!s.open)
        s.reason = "locked";
    else if (s.done)
        s.reason = "claimed";
    else if (s.quest != s.cleared)
        s.reason = "order";
    else if (busy)
        s.reason = "busy";
    else if (s.stock < s.cost)
        s.reason = "feather";
    s.ok = s.reason.empty();
    return s;
}

std::string reason_text(const GameState &game, const Status &status) {
    const std::string &r = status.reason;
    if (r == "locked")
        return fill("Reach Stage %d.", {unlock_stage(game, status.region)});
    if (r == "claimed")
        return "Reward claimed.";
    if (r == "order") {
        // Names the hunt that is next in line, not the one asked for: 2 wins show numeral III. The
        // clamp keeps the index inside ROMAN.
        const size_t next = size_t(std::clamp<int64_t>(status.cleared, 0, int64_t(ROMAN.size()) - 1));
        return fill("Finish hunt %s first.", {ROMAN[next]});
    }
    if (r == "busy")
        return "Resolve your current entry first.";
    if (r == "feather")
        return "Not enough Ash Candles.";
    return "";
}

std::string boss_name(const GameState &game, const Hunt &hunt) {
    return wanted_name(wanted_document(game.data().get()), hunt.boss);
}

Dict start(GameState &game, int64_t r, int64_t q) {
    // Must come before status: a hunt left behind would otherwise count as busy, and its returned
    // candle would be missing from the stock read below.
    recover(game);
    const Status s = status(game, r, q);
    if (!s.ok)
        return game.result(false, reason_text(game, s));
    CombatState &c = game.combat();
    if (c.phase() != FightPhase::Fighting || c.mode != FightMode::Field)
        return game.result(false, "Enter from a field stage.");

    // Taken before the first change to the state, since the commit below needs the state as it was
    // before the entry was paid.
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game);
    const int64_t seq = wanted_held(json::whole(record, "seq") + 1, COUNTER_LIMIT);
    record["seq"] = seq;
    // Stores the price actually paid, so a later return does not depend on the document's cost at
    // that time.
    record["active"] = Dict{{"id", seq}, {"region", r}, {"quest", s.quest}, {"escrow", s.cost}};
    wanted_bump(record);
    game.state()[KEY] = std::move(record);
    wanted_set_stock(game.state(), s.stock - s.cost);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Entry was not saved. No candle spent.");

    // The entry is saved by now, and the fight is changed only from here on. A failed commit has
    // already returned, leaving the field fight running.
    const Region &region = *region_at(game, r);
    game.fight().cancel_normal_action("dungeon_enter");
    c.classic_effects.clear();
    game.fight().spawn_queue().clear();
    // Leftover field enemies would keep the list from becoming empty, and after_remove waits for
    // that before it brings the next wave.
    c.enemies.clear();
    c.mode = FightMode::Dungeon;
    DungeonRun run;
    run.id = "wanted";
    run.kind = DungeonKind::Wanted;
    run.region = r;
    run.quest = s.quest;
    // The same number as the saved active id; settle and wanted_live both compare the two.
    run.run = seq;
    run.arena = region.arena;
    run.seconds = s.hunt.seconds;
    run.wave = 0;
    run.waves = int64_t(s.hunt.waves.size());
    run.level = s.quest + 1;
    c.dungeon = std::move(run);
    c.wave_anchor = c.hero_position.x;
    c.boss_telegraph = {};
    c.terminal_started = true;
    c.terminal_elapsed = 0.0;
    c.enter(EncounterPhase::Terminal);
    c.terminal_kills = 0;
    c.hero_hp = c.hero_max_hp;
    // Needs the mode, the kind, the region, the quest and the wave counter set above, because it
    // returns at once outside a wanted run and looks the hunt up through the run.
    next_wave(game);
    game.recalculate();
    game.emit_combat(DungeonStartEvent{"wanted"});
    return game.result(true, fill("Wanted: %s %s.", {region.name, ROMAN[size_t(s.quest)]}));
}

void next_wave(GameState &game) {
    CombatState &c = game.combat();
    DungeonRun &run = c.dungeon;
    // Once the boss has been called, further calls do nothing, so removing the dead boss cannot
    // bring a second one.
    if (c.mode != FightMode::Dungeon || run.kind != DungeonKind::Wanted || run.boss_up)
        return;
    const Hunt hunt = hunt_for(game, run.region, run.quest);
    const WantedDocument &d = wanted_document(game.data().get());
    c.wave_anchor = c.hero_position.x;
    const int64_t wave = run.wave.value_or(0);
    if (wave < int64_t(hunt.waves.size())) {
        // Counts the waves already brought. With two waves, the first call moves it from 0 to 1,
        // the second from 1 to 2, and the third finds no wave left and goes on to the boss.
        run.wave = wave + 1;
        const Wave &w = hunt.waves[size_t(wave)];
        for (size_t i = 0; i < w.actors.size(); ++i) {
            Enemy *e = wanted_spawn(game, w.actors[i]);
            if (!e)
                continue;
            wanted_arm(*e, hunt);
            // A wave may use an id from the boss table, so the marks of a final enemy are taken
            // off here; only the bounty boss below carries them.
            e->terminal = false;
            e->terminal_kind = TerminalKind::None;
            e->region_boss = false;
            e->name = wanted_name(d, w.actors[i]);
            e->display_scale = i < w.scale.size() ? w.scale[i] : 1.0;
            game.place_ahead(*e);
        }
        return;
    }
    // Set before the spawn, so the run counts its boss as called even when the spawn yields
    // nothing.
    game.combat().dungeon.boss_up = true;
    Enemy *e = wanted_spawn(game, hunt.boss);
    if (!e)
        return;
    wanted_arm(*e, hunt);
    e->terminal = true;
    e->terminal_kind = TerminalKind::Boss;
    e->region_boss = false;
    e->wanted = true;
    e->display_scale = hunt.boss_scale;
    e->name = wanted_name(d, hunt.boss);
    game.place_ahead(*e);
    game.combat().dungeon.boss_hp = e->max_hp;
    game.emit_combat(TerminalEnterEvent{.stage = game.combat().stage,
                                        .terminal_id = "wanted",
                                        .terminal_kind = "boss",
                                        .name = e->name,
                                        .boss_id = hunt.boss});
}

// Needs no check of its own for the kind of fight, because next_wave returns outside a wanted run
// and after the boss has come.
void after_remove(GameState &game) {
    if (game.combat().enemies.empty())
        next_wave(game);
}

void settle(GameState &game, const DungeonRun &run, bool success) {
    // A copy, not a reference, since the stored record is replaced further down while these values
    // are still needed.
    const Dict active = wanted_active(game.state());
    // Makes a second settlement harmless: the first one empties `active`, so a repeated call only
    // announces a failed result and neither pays nor returns anything.
    if (active.empty() || json::whole(active, "id") != run.run) {
        game.emit_combat(DungeonResultEvent{.id = "wanted",
                                            .success = false,
                                            .reward = Dict{},
                                            .fraction = std::nullopt,
                                            .message = "This hunt was already settled."});
        return;
    }
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game);
    const int64_t r = json::whole(active, "region");
    const int64_t q = json::whole(active, "quest");
    Dict reward;
    std::string message;
    // A win pays only when the hunt is still the next of its region. Otherwise the branch below
    // returns the escrow and leaves the progress as it is.
    if (success && q == next_hunt(game, r)) {
        // Read before the tier is raised, so the win pays at the tier it was fought on.
        const Hunt hunt = hunt_for(game, r, q);
        // Refers into the copied record, which is stored only at the end. Until then the live
        // state still holds the old marks and tier, while the wallet credits go straight into it.
        List &marks = json::list_mut(record, "cleared");
        if (r >= 0 && r < int64_t(marks.size()))
            marks[size_t(r)] = q + 1;
        const int64_t diamond = wanted_credit(game.state(), "diamond", hunt.diamond);
        const int64_t jade = wanted_credit(game.state(), "hollow_jade", hunt.hollow_jade);
        game.hold_earn("diamond", diamond, "wanted_hunts");
        const Region *region = region_at(game, r);
        const bool clear = region && q + 1 >= int64_t(region->hunts.size());
        reward =
            Dict{{"diamond", diamond}, {"hollow_jade", jade}, {"region", r}, {"quest", q}, {"clear", clear}};
        message = fill("Wanted %s slain · +%d Diamond · +%d Jade", {ROMAN[size_t(q)], diamond, jade});
        if (clear)
            message += " · REGION CLEAR";
        const size_t regions = content(game).regions.size();
        // Uses the marks with the current win already entered. For regions of 3 and 2 hunts, marks
        // of [3, 2] raise the tier by one and start again at [0, 0]; [3, 1] changes nothing more.
        bool every = regions > 0 && marks.size() == regions;
        for (size_t i = 0; every && i < regions; ++i)
            every = json::whole(marks[i]) >= int64_t(content(game).regions[i].hunts.size());
        if (every) {
            const int64_t next = wanted_held(tier(game.state()) + 1, TIER_LIMIT);
            record["tier"] = next;
            for (Value &m : marks)
                m = 0;
            reward["tier"] = next;
        }
    } else {
        // Returns what the record says was paid, held to the limit of the saved field.
        const int64_t escrow = wanted_held(json::whole(active, "escrow"), ESCROW_LIMIT);
        wanted_set_stock(game.state(), stock(game.state()) + escrow);
        message = fill("The quarry escaped · %d Ash Candle returned", {escrow});
    }
    // Counts a lost hunt as well as a won one. It sits between snapshot and commit, so it is saved
    // with the result.
    guide_quests::bump(game.state(), "adventure", 1);
    record["active"] = Dict{};
    wanted_bump(record);
    game.state()[KEY] = std::move(record);
    DungeonResultEvent result{.id = "wanted",
                              .success = success,
                              .reward = std::move(reward),
                              .fraction = std::nullopt,
                              .message = message};
    if (!game.commit_path_transaction(std::move(snapshot))) {
        // Nothing was paid, so nothing may be doubled; the hunt stays active for a later recovery.
        result.reward = Dict{};
        result.message = "The hunt result could not be saved.";
        result.saved = false;
    }
    game.emit_combat(result);
    game.changed().emit();
}

void abandon(GameState &game) {
    const CombatState &c = game.combat();
    if (c.mode != FightMode::Dungeon || c.dungeon.kind != DungeonKind::Wanted)
        return;
    // Copied because settle receives the run by reference and sends events while it works; the
    // copy stays the same whatever happens to the live combat state.
    const DungeonRun run = c.dungeon;
    settle(game, run, false);
}

// Leaves a hunt alone while its own run is still being fought. False can mean that there was
// nothing to return or that the save failed; in both cases no change is announced.
bool recover(GameState &game) {
    const Dict &active = wanted_active(game.state());
    if (active.empty() || wanted_live(game, active))
        return false;
    Dict snapshot = game.path_transaction_snapshot();
    wanted_release(game);
    const bool saved = game.commit_path_transaction(std::move(snapshot));
    if (saved)
        game.changed().emit();
    return saved;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &record) {
        using validator_kit::absent_or_whole_in;
        using validator_kit::fail;
        using validator_kit::whole_in;
        // Unlike the counters below, which may be absent, the version must be present.
        if (!whole_in(record.if_contains("version"), 1.0, 1.0))
            return fail(check, KEY, "version must be 1");
        if (!absent_or_whole_in(record, "revision", 0.0, double(COUNTER_LIMIT)))
            return fail(check, KEY, "revision must be a whole number from 0 to 1000000000000");
        if (!absent_or_whole_in(record, "seq", 0.0, double(COUNTER_LIMIT)))
            return fail(check, KEY, "seq must be a whole number from 0 to 1000000000000");
        if (!absent_or_whole_in(record, "tier", 0.0, double(TIER_LIMIT)))
            return fail(check, KEY, "tier must be a whole number from 0 to 1000");
        const Value *marks = record.if_contains("cleared");
        if (!validator_kit::is_list(marks))
            return fail(check, KEY, "cleared must be a list");
        const Value *active = record.if_contains("active");
        if (active && !validator_kit::is_record(active))
            return fail(check, KEY, "active must be a record");
        const Content &c = content(check.data);
        // Nothing more can be judged against content that did not load.
        if (!c.loaded)
            return true;
        const List &list = marks->get_array();
        // Later checks use one index for both the list and the regions, so the lengths must match
        // first. migrate brings older saves to this length.
        if (list.size() != c.regions.size())
            return fail(check, KEY, "cleared must hold one entry per hunt region");
        const int64_t t = json::whole(record, "tier");
        const int64_t highest = wanted_highest(state);
        for (size_t i = 0; i < list.size(); ++i) {
            const Region &region = c.regions[i];
            if (!whole_in(&list[i], 0.0, double(region.hunts.size())))
                return fail(check, KEY, "a cleared entry must be a whole number up to its region's hunts");
            // Progress has to fit the highest stage reached: with an opening stage of 100, 300
            // stages per tier and tier 1, any win there needs stage 400.
            if (json::whole(list[i]) > 0 && highest < region.unlock_stage + t * c.tier_stages)
                return fail(check, KEY, "a cleared entry needs its region open");
        }
        // A missing or empty record means no hunt is running, so there is nothing more to compare.
        if (!active || active->get_object().empty())
            return true;
        const Dict &a = active->get_object();
        const int64_t regions = int64_t(c.regions.size());
        // With seq at 0 the range from 1 to 0 is empty, so an active hunt cannot pass without a
        // sequence number having been issued.
        if (!whole_in(a.if_contains("id"), 1.0, double(json::whole(record, "seq"))))
            return fail(check, KEY, "active.id must be from 1 to seq");
        // Must be checked before the quest, because the region is used right after as an index
        // into the list.
        if (!whole_in(a.if_contains("region"), 0.0, double(regions - 1)))
            return fail(check, KEY, "active.region must be a hunt region");
        const int64_t r = json::whole(a, "region");
        // The running hunt is not yet counted as won, so its index must equal its region's count:
        // after 2 wins only quest 2 can be active.
        if (!whole_in(a.if_contains("quest"), 0.0, 9.0) ||
            json::whole(a, "quest") != json::whole(list[size_t(r)]))
            return fail(check, KEY, "active.quest must be its region's next hunt");
        if (!whole_in(a.if_contains("escrow"), 0.0, double(ESCROW_LIMIT)))
            return fail(check, KEY, "active.escrow must be a whole number from 0 to 1000");
        return true;
    });
}

void migrate(const GameState *game, Dict &state) {
    if (!game)
        return;
    const Content &c = content(*game);
    Value *v = state.if_contains(KEY);
    if (!c.loaded || !v || !v->is_object())
        return;
    Value *marks = v->get_object().if_contains("cleared");
    // A list of the right length is left untouched, so running this again changes nothing.
    if (!marks || !marks->is_array() || marks->get_array().size() == c.regions.size())
        return;
    List &list = marks->get_array();
    // Marks keep their positions: [2, 1, 0] becomes [2, 1, 0, 0, 0] for five regions and [2, 1]
    // for two.
    list.resize(c.regions.size(), Value(0));
}

} // namespace wanted_hunts
