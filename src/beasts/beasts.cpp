/*
 * Reads the beast content document into lookup tables, computes the bonuses a saved state earns
 * from them, and judges that saved state. Reading checks each row and collects errors, with beasts
 * first because later sections refer to them by index. The readers of the saved record treat an
 * absent one as holding nothing, and work out levels, mounts and partner anew from the state on
 * each call. Those percents then flow into HeroStats or into a walking bonus, while a running
 * combat buff is applied apart from the saved bonuses. The validator uses the same tables when
 * they loaded and falls back to plain range checks when they did not.
 */
#include "beasts/beasts.h"
#include "base/files.h"
#include "base/find_row.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace beasts {

namespace {

constexpr std::array<std::string_view, 4> BEAST_KINDS{"Wild", "Flying", "Magic", "Dragon"};
constexpr std::array<std::string_view, 4> BEAST_TRIGGERS{"skill_casts", "hits_taken", "kills", "rift_idle"};
// apply_to_stats compares against these same three words, so a new effect needs a branch there as
// well as an entry here.
constexpr std::array<std::string_view, 3> MOUNTED_EFFECTS{"mounted_attack", "mounted_move_speed",
                                                          "mounted_affection"};
constexpr std::array<std::string_view, 3> BEAST_FRUITS{"bubble_fruit", "heart_fruit", "star_fruit"};

template <size_t N> bool beast_one_of(const std::array<std::string_view, N> &names, std::string_view v) {
    return std::find(names.begin(), names.end(), v) != names.end();
}

// An index as a saved key: its plain decimal form.
std::optional<int64_t> beast_key_index(std::string_view key) {
    int64_t n = 0;
    const auto [end, fault] = std::from_chars(key.data(), key.data() + key.size(), n);
    // Comparing with the printed number leaves one spelling for each index: "7" passes, while "07"
    // parses to 7 but prints as "7" and is refused. Trailing characters, overflow and values below
    // 1 fail too, so two keys can't mean the same beast.
    if (fault != std::errc() || end != key.data() + key.size() || n < 1 || std::to_string(n) != key)
        return std::nullopt;
    return n;
}

// A list of whole numbers from 1 to MAX_INDEX that name beasts of the document.
std::vector<int64_t> beast_indices(const content_error::Fields &f, std::string_view key, const Content &c) {
    std::vector<int64_t> out;
    const List *list = f.list(key, true);
    for (size_t i = 0; list && i < list->size(); ++i) {
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        // The range is tested before json::whole is used, and a bad entry is reported and left out
        // while the good ones around it are kept.
        if (!validator_kit::whole_in(&(*list)[i], 1, double(MAX_INDEX)))
            f.fail(at, "not a beast index");
        else if (!c.beast(json::whole((*list)[i])))
            f.fail(at, "names no beast");
        else
            out.push_back(json::whole((*list)[i]));
    }
    return out;
}

void read_beast_row(const content_error::Fields &f, Content &c) {
    Beast b;
    // The index is settled first because it is the row's identity: without a usable, unused one
    // the row is dropped whole. Faults found further down are reported but the beast is still
    // stored.
    if (!f.whole("index", b.index, 1, MAX_INDEX, true))
        return;
    if (c.beast(b.index)) {
        f.fail("index", "used by an earlier beast");
        return;
    }
    f.text("name", b.name, true);
    f.text("icon", b.icon, false, false);
    if (!b.icon.empty() && !path_ok(b.icon))
        f.fail("icon", "not a packaged path");
    f.text("kind", b.kind, true);
    if (!b.kind.empty() && !beast_one_of(BEAST_KINDS, b.kind))
        f.fail("kind", "not Wild, Flying, Magic or Dragon");
    f.whole("grade", b.grade, 1, 100);
    f.text("family", b.family);
    f.real("owned_factor", b.owned_factor, 0.0, 1e6);
    // An effect and its factor are paired by position across mount and mount_factor. Refused
    // entries are left out of either list, so the lengths can drift apart; read_content compares
    // them once the rows are read.
    if (const List *mount = f.list("mount")) {
        for (size_t i = 0; i < mount->size(); ++i) {
            const Value &id = (*mount)[i];
            if (!id.is_string() || !beast_one_of(MOUNTED_EFFECTS, id.get_string()))
                f.fail("mount[" + std::to_string(i) + "]", "not a mounted effect");
            else
                b.mount.emplace_back(id.get_string());
        }
    }
    if (const List *factors = f.list("mount_factor")) {
        for (size_t i = 0; i < factors->size(); ++i) {
            if (!validator_kit::number_in(&(*factors)[i], 0.0, 1e6))
                f.fail("mount_factor[" + std::to_string(i) + "]", "not a number from 0 to 1e+06");
            else
                b.mount_factor.push_back(*json::number_of((*factors)[i]));
        }
    }
    f.text("trigger", b.trigger, true);
    if (!b.trigger.empty() && !beast_one_of(BEAST_TRIGGERS, b.trigger))
        f.fail("trigger", "not skill_casts, hits_taken, kills or rift_idle");
    f.real("condition", b.condition, -1e6, 1e6);
    f.text("effect", b.effect);
    // A rift_idle beast may carry another effect or none, so the two stat effects are demanded
    // just for the other triggers.
    if (b.trigger != "rift_idle" && b.effect != "attack" && b.effect != "move_speed")
        f.fail("effect", "not attack or move_speed");
    f.real("seconds", b.seconds, 0.0, 1e6);
    f.real("value", b.value, 0.0, 1e6);
    f.real("skill_factor", b.skill_factor, 0.0, 1e6);
    f.real("stun_seconds", b.stun_seconds, 0.0, 1e6);
    f.real("stun_chance", b.stun_chance, 0.0, 1e6);
    f.whole("dup_tokens", b.dup_tokens, 0, COUNT_CAP);
    f.whole("dup_tokens_full", b.dup_tokens_full, 0, COUNT_CAP);
    // The position is recorded before the push, while size() still equals the slot the beast is
    // about to take. Swapping the two lines would make each lookup point one past its beast.
    c.at.emplace(b.index, c.beasts.size());
    c.beasts.push_back(std::move(b));
}

void read_beast_config(const content_error::Fields &f, Config &cfg) {
    f.whole("mount_slot_stage", cfg.mount_slot_stage, 0, int64_t(GameState::MAX_LOADABLE_STAGE));
    f.whole("call_whistles", cfg.call_whistles, 1, 1000);
    if (const Value *fruit = f.present("fruit_exp", true)) {
        if (!fruit->is_object()) {
            f.fail("fruit_exp", "not a record");
        } else {
            // An entry reaches fruit_exp only with a known fruit name and a whole number in range;
            // the others are reported under their own key, such as "fruit_exp.star_fruit".
            for (const auto &kv : fruit->get_object()) {
                const std::string at = "fruit_exp." + std::string(kv.key());
                if (!beast_one_of(BEAST_FRUITS, kv.key()))
                    f.fail(at, "not a fruit");
                else if (!validator_kit::whole_in(&kv.value(), 0, double(COUNT_CAP)))
                    f.fail(at, "not a whole number from 0 to 1000000000");
                else
                    cfg.fruit_exp[std::string(kv.key())] = json::whole(kv.value());
            }
        }
    }
    f.whole("preset_count", cfg.preset_count, 1, 20);
    f.whole("preset_count_expanded", cfg.preset_count_expanded, 1, 20);
    // Both counts must be read before this comparison. Equal counts are accepted, which means
    // expansion adds no presets.
    if (cfg.preset_count_expanded < cfg.preset_count)
        f.fail("preset_count_expanded", "below preset_count");
    f.whole("preset_expand_condition", cfg.preset_expand_condition, 0, MAX_INDEX);
    f.whole("scout_slots", cfg.scout_slots, 0, 20);
    f.real("scout_bonus_percent", cfg.scout_bonus_percent, 0.0, 1e6);
    f.real("scout_awaken_percent", cfg.scout_awaken_percent, 0.0, 1e6);
}

void read_beast_shop_row(const content_error::Fields &f, Content &c) {
    ShopRow r;
    f.whole("id", r.id, 0, MAX_INDEX, true);
    f.text("period", r.period, true);
    f.whole("limit", r.limit, -1, COUNT_CAP);
    f.text("pay", r.pay, true);
    // The empty test keeps a missing pay from drawing a second error about its value. Diamonds are
    // named here because they are not one of the beast wallets.
    if (!r.pay.empty() && r.pay != "diamond" && !is_wallet(r.pay))
        f.fail("pay", "not diamond or a beast wallet");
    f.whole("cost", r.cost, 0, COUNT_CAP, true);
    f.text("item", r.item, true);
    // The item decides which other field counts: "beast" needs a known beast index, while a wallet
    // item needs an amount of at least 1.
    if (r.item == "beast") {
        // The lookup runs only after the number itself was accepted, so one bad value does not
        // give two errors.
        if (f.whole("beast", r.beast, 1, MAX_INDEX, true) && !c.beast(r.beast))
            f.fail("beast", "names no beast");
    } else if (!r.item.empty()) {
        if (!is_wallet(r.item))
            f.fail("item", "not beast or a beast wallet");
        f.whole("amount", r.amount, 1, COUNT_CAP, true);
    }
    c.shop.push_back(std::move(r));
}

void read_beast_scout(const content_error::Fields &f, Content &c) {
    Scout s;
    if (!f.whole("id", s.id, 0, MAX_INDEX, true))
        return;
    if (c.scout(s.id)) {
        f.fail("id", "used by an earlier scout");
        return;
    }
    // The upper bound is 30 days: 30 * 86400 = 2592000 seconds.
    f.whole("seconds", s.seconds, 1, 30 * 86400, true);
    f.whole("count", s.count, 1, 20, true);
    s.beasts = beast_indices(f, "beasts", c);
    // beast_indices asks for its list as a required one, so the optional bonus list is read only
    // when it is there.
    if (f.present("bonus"))
        s.bonus = beast_indices(f, "bonus", c);
    f.whole("fruit", s.fruit, 0, COUNT_CAP, true);
    c.scouts.push_back(std::move(s));
}

// Returns null both for an absent key and for a value that is no record, so callers have one case
// to handle. The pointer refers into `state` and must not outlive it or a change to it.
const Dict *beast_sub(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

// A saved index: 0 for none or anything that is no index.
int64_t beast_slot(const Dict &sub, std::string_view key) {
    const Value *v = sub.if_contains(key);
    return v && validator_kit::whole_in(v, 0, double(MAX_INDEX)) ? json::whole(*v) : 0;
}

} // namespace

bool is_wallet(std::string_view id) {
    return beast_one_of(WALLETS, id);
}

// `at` maps a beast's index to its position in `beasts`. The returned pointer goes into that
// vector, so it must not be kept while rows are still being added, as a push may move them all.
const Beast *Content::beast(int64_t index) const {
    const auto found = at.find(index);
    return found == at.end() ? nullptr : &beasts[found->second];
}

const LevelRow &Content::level_row(int64_t level) const {
    static const LevelRow none;
    if (levels.empty())
        return none;
    // Levels count from 1 and the vector from 0, so level 1 reads slot 0. Out-of-range levels take
    // the nearest row: in a table of 50 rows, level 0 reads as level 1 and level 80 as level 50.
    return levels[size_t(std::clamp<int64_t>(level, 1, int64_t(levels.size())) - 1)];
}

const AwakenRow &Content::awaken_row(int64_t step) const {
    static const AwakenRow none;
    // An empty table has to leave here, since the clamp below would get an upper bound of -1,
    // under its lower bound. Unlike levels, awaken steps count from 0, so step 0 is the first row.
    if (awaken.empty())
        return none;
    return awaken[size_t(std::clamp<int64_t>(step, 0, int64_t(awaken.size()) - 1))];
}

const ShopRow *Content::shop_row(int64_t id) const {
    // Searching from the back makes the later row win when two rows share an id, which the reader
    // does not refuse.
    for (auto r = shop.rbegin(); r != shop.rend(); ++r)
        if (r->id == id)
            return &*r;
    return nullptr;
}

const Scout *Content::scout(int64_t id) const {
    return find_row::where(scouts, &Scout::id, id);
}

Content read_content(const Dict &doc, std::vector<std::string> &errors) {
    Content c;
    const content_error::Fields f{PATH, doc, "", errors};
    // Beasts must be read before call_pool, shop and scouts, whose rows check their indices
    // through c.beast(). Read earlier, those rows would find no beast and be reported as faulty.
    f.each_record("beasts", true, [&](size_t, const content_error::Fields &row) { read_beast_row(row, c); });
    for (size_t i = 0; i < c.beasts.size(); ++i) {
        const Beast &b = c.beasts[i];
        if (b.mount.size() != b.mount_factor.size())
            errors.push_back(content_error::line(PATH, "beasts[" + std::to_string(i) + "].mount_factor",
                                                 "not one factor per mounted effect"));
    }
    f.each_record("levels", true, [&](size_t, const content_error::Fields &row) {
        LevelRow r;
        row.whole("exp", r.exp, 1, COUNT_CAP, true);
        row.real("atk", r.atk, 0.0, 1e6);
        row.real("mount", r.mount, 0.0, 1e6);
        row.whole("awaken", r.awaken, 0, 1000);
        c.levels.push_back(r);
    });
    if (c.levels.empty() && doc.contains("levels"))
        f.fail("levels", "empty");
    f.each_record("awaken", true, [&](size_t, const content_error::Fields &row) {
        AwakenRow r;
        row.real("atk", r.atk, 0.0, 1e6);
        row.real("mount", r.mount, 0.0, 1e6);
        row.real("skill", r.skill, 0.0, 1e6);
        row.whole("need", r.need, 0, COUNT_CAP);
        c.awaken.push_back(r);
    });
    if (c.awaken.empty() && doc.contains("awaken"))
        f.fail("awaken", "empty");
    if (const Value *config = f.present("config", true)) {
        if (!config->is_object())
            f.fail("config", "not a record");
        else
            read_beast_config(content_error::Fields{PATH, config->get_object(), "config.", errors}, c.config);
    }
    f.each_record("call_pool", false, [&](size_t, const content_error::Fields &row) {
        PoolRow r;
        // A pool row is either a beast or a number of tokens. When an index is present, tokens is
        // not read at all.
        if (row.present("index")) {
            if (row.whole("index", r.index, 1, MAX_INDEX) && !c.beast(r.index))
                row.fail("index", "names no beast");
        } else {
            row.whole("tokens", r.tokens, 1, COUNT_CAP, true);
        }
        c.call_pool.push_back(r);
    });
    f.each_record("shop", false,
                  [&](size_t, const content_error::Fields &row) { read_beast_shop_row(row, c); });
    f.each_record("scouts", false,
                  [&](size_t, const content_error::Fields &row) { read_beast_scout(row, c); });
    // This marks that a document was read, not that it was free of errors. valid() looks at it
    // before it relies on the beast table.
    c.loaded = true;
    return c;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<const Content>(files, PATH, errors, read_content);
}

const Content &content(const ContentDB &db) {
    return content_document::of<Content>(db.document(CONTENT));
}

const Content &content(const GameState &game) {
    // The shared empty content lets callers go on without a null check: lookups find no beast, and
    // the level and awaken rows fall back to their defaults.
    static const Content none;
    return game.data() ? content(*game.data()) : none;
}

Dict empty() {
    // These fields satisfy valid() as they stand. The keys mount2, preset and presets are left
    // out, as validation lets them be absent and beast_slot reads a missing slot as 0.
    return Dict{{"version", 1}, {"revision", 0},    {"owned", Dict{}}, {"partner", 0},
                {"mount", 0},   {"wallet", Dict{}}, {"rng_state", ""}};
}

Dict view(const Dict &state) {
    const Dict *sub = beast_sub(state);
    return sub ? *sub : empty();
}

Dict owned(const Dict &state, int64_t index) {
    const Dict *sub = beast_sub(state);
    if (!sub)
        return {};
    const Value *record = json::rec(*sub, "owned").if_contains(std::to_string(index));
    // An empty result stands for "not owned", which the percent functions and the partner test
    // rely on.
    return record && record->is_object() ? record->get_object() : Dict{};
}

int64_t wallet(const Dict &state, std::string_view id) {
    const Dict *sub = beast_sub(state);
    // A negative saved amount reads as 0, so callers never see a debt.
    return sub ? std::max<int64_t>(0, json::whole(json::rec(*sub, "wallet"), id)) : 0;
}

double owned_percent(const Content &c, int64_t index, const Dict &record) {
    const Beast *b = c.beast(index);
    if (!b || record.empty())
        return 0.0;
    // The three parts multiply: a factor of 2 with an awaken value of 1.5 and a level value of 3
    // gives 9 percent. A zero in any of them removes the bonus.
    return b->owned_factor * c.awaken_row(json::whole(record, "awaken")).atk *
           c.level_row(json::whole(record, "level", 1)).atk;
}

double mount_percent(const Content &c, int64_t index, const Dict &record, size_t effect) {
    const Beast *b = c.beast(index);
    // `effect` is a position in the beast's mount list, not a name. It is checked against
    // mount_factor because that list may be the shorter one.
    if (!b || record.empty() || effect >= b->mount_factor.size())
        return 0.0;
    return b->mount_factor[effect] * c.awaken_row(json::whole(record, "awaken")).mount *
           c.level_row(json::whole(record, "level", 1)).mount;
}

double skill_value(const Content &c, int64_t index, const Dict &record) {
    const Beast *b = c.beast(index);
    if (!b)
        return 0.0;
    // Awakening adds to the base value here instead of multiplying it: value 10, awaken skill 2
    // and skill_factor 5 give 20. An empty record is not turned into 0 as in the two percents
    // above, so ownership is for the caller to test.
    return b->value + c.awaken_row(json::whole(record, "awaken")).skill * b->skill_factor;
}

double total_owned_percent(const Content &c, const Dict &state) {
    const Dict *sub = beast_sub(state);
    if (!sub)
        return 0.0;
    double total = 0.0;
    for (const auto &kv : json::rec(*sub, "owned")) {
        const std::optional<int64_t> index = beast_key_index(kv.key());
        // Keys that are no plain index and values that are no record are passed over, and a beast
        // unknown to the content adds 0 through owned_percent.
        if (index && kv.value().is_object())
            total += owned_percent(c, *index, kv.value().get_object());
    }
    return total;
}

int64_t level_cap(const Content &c, const Dict &record) {
    const int64_t awakened = json::whole(record, "awaken");
    int64_t cap = 1;
    // The whole table is scanned and the last row within reach sets the cap. With awaken needs 0,
    // 0, 1, 1, 2 and a beast awakened once, rows 1 to 4 qualify and the cap is 4. An empty table
    // leaves the cap at 1.
    for (size_t i = 0; i < c.levels.size(); ++i)
        if (c.levels[i].awaken <= awakened)
            cap = int64_t(i) + 1;
    return cap;
}

int64_t mount_slots(const Content &c, const Dict &state, int64_t stage) {
    // A negative stage means "use the saved highest stage"; callers who already know the stage
    // pass it in.
    const int64_t at = stage < 0 ? json::whole(state, "highest_stage", 0) : stage;
    return at >= c.config.mount_slot_stage ? 2 : 1;
}

std::vector<int64_t> mounts(const Content &c, const Dict &state, int64_t stage) {
    std::vector<int64_t> out;
    const Dict *sub = beast_sub(state);
    if (!sub)
        return out;
    const int64_t slots = mount_slots(c, state, stage);
    const Dict &held = json::rec(*sub, "owned");
    for (const std::string_view key : {std::string_view("mount"), std::string_view("mount2")}) {
        // The second test matters when the first slot is empty: `out` is then still below one
        // slot, and without it mount2 would count before its slot is open.
        if (int64_t(out.size()) >= slots || (key == "mount2" && slots < 2))
            break;
        const int64_t index = beast_slot(*sub, key);
        // A mount that is not owned, or that repeats the first one, is dropped without an error,
        // so the bonuses hold up on a state that was never validated.
        if (index > 0 && held.contains(std::to_string(index)) &&
            std::find(out.begin(), out.end(), index) == out.end())
            out.push_back(index);
    }
    return out;
}

int64_t first_mount(const GameState &game) {
    const std::vector<int64_t> held = mounts(content(game), game.state());
    return held.empty() ? 0 : held.front();
}

bool always_on(const Content &c, int64_t index) {
    const Beast *b = c.beast(index);
    return b && b->condition <= 0.0 && b->trigger != "rift_idle";
}

namespace {

// The sum of one mounted effect's percents over the effective mounts.
double beast_mounted_percent(const Content &c, const Dict &state, std::string_view effect,
                             int64_t stage = -1) {
    double total = 0.0;
    for (const int64_t index : mounts(c, state, stage)) {
        const Beast *b = c.beast(index);
        const Dict record = owned(state, index);
        // Each list position counts by itself, so a beast that lists an effect twice adds both
        // factors.
        for (size_t i = 0; b && i < b->mount.size(); ++i)
            if (b->mount[i] == effect)
                total += mount_percent(c, index, record, i);
    }
    return total;
}

// The partner when it is owned and always on, else 0.
int64_t beast_always_on_partner(const Content &c, const Dict &state) {
    const Dict *sub = beast_sub(state);
    const int64_t partner = sub ? beast_slot(*sub, "partner") : 0;
    // A result above 0 also means the content knows this beast, since always_on is false
    // otherwise. The callers dereference c.beast(partner) on the strength of that.
    return partner > 0 && always_on(c, partner) && !owned(state, partner).empty() ? partner : 0;
}

} // namespace

// Adds up fractions, so 25 percent counts as 0.25. Mounts and an always-on partner come from the
// saved state, and the running combat buff is added on top when a combat is given.
double move_speed_bonus(const Content &c, const Dict &state, const CombatState *combat) {
    double bonus = 0.0;
    if (beast_sub(state)) {
        bonus += beast_mounted_percent(c, state, "mounted_move_speed") / 100.0;
        if (const int64_t partner = beast_always_on_partner(c, state);
            partner > 0 && c.beast(partner)->effect == "move_speed")
            bonus += skill_value(c, partner, owned(state, partner)) / 100.0;
    }
    if (combat && combat->beast && combat->beast->running() && combat->beast->effect == "move_speed")
        bonus += combat->beast->value / 100.0;
    return bonus;
}

double affection_bonus(const Content &c, const Dict &state) {
    return beast_mounted_percent(c, state, "mounted_affection") / 100.0;
}

int64_t preset_count(const Content &c, const Dict &state) {
    const Dict *sub = beast_sub(state);
    // Each owned beast counts once, however many copies its record holds.
    const int64_t held = sub ? int64_t(json::rec(*sub, "owned").size()) : 0;
    return held >= c.config.preset_expand_condition ? c.config.preset_count_expanded : c.config.preset_count;
}

Dict preset_of(const Dict &state) {
    // Going through view() gives a state without a beast record a preset of three zeros.
    const Dict sub = view(state);
    return Dict{{"partner", beast_slot(sub, "partner")},
                {"mount", beast_slot(sub, "mount")},
                {"mount2", beast_slot(sub, "mount2")}};
}

void apply_to_stats(const Content &c, HeroStats &stats, const Dict &state, int64_t stage, double guild_pct) {
    const double p = total_owned_percent(c, state);
    // A guild percent that is negative, infinite or not a number counts as 0, so it can't lower
    // attack or spread into the stats.
    const double g = std::isfinite(guild_pct) ? std::max(0.0, guild_pct) : 0.0;
    if (p > 0.0 || g > 0.0) {
        // Owned and guild percents are summed before they multiply attack, while health gets the
        // owned part alone. With p = 20 and g = 10, attack grows by 1.3 and health by 1.2; a
        // mounted attack of 10 percent then multiplies again, for 1.43 in all. A second call on
        // the same stats would compound these factors, so start from fresh ones.
        stats.attack *= 1.0 + (p + g) / 100.0;
        stats.health *= 1.0 + p / 100.0;
    }
    stats.beast_owned_percent = p;
    // This return comes after the step above because the guild bonus applies even to a hero
    // without a beast record.
    if (!beast_sub(state))
        return;
    for (const int64_t index : mounts(c, state, stage)) {
        const Beast *b = c.beast(index);
        const Dict record = owned(state, index);
        for (size_t i = 0; b && i < b->mount.size(); ++i) {
            const double v = mount_percent(c, index, record, i);
            if (b->mount[i] == "mounted_attack")
                stats.attack *= 1.0 + v / 100.0;
            else if (b->mount[i] == "mounted_move_speed")
                stats.move_speed_bonus += v / 100.0;
            else if (b->mount[i] == "mounted_affection")
                stats.beast_affection_bonus += v / 100.0;
        }
    }
    if (const int64_t partner = beast_always_on_partner(c, state)) {
        const double s = skill_value(c, partner, owned(state, partner));
        const std::string &effect = c.beast(partner)->effect;
        if (effect == "attack")
            stats.attack *= 1.0 + s / 100.0;
        else if (effect == "move_speed")
            stats.move_speed_bonus += s / 100.0;
    }
}

void apply_buff(HeroStats &stats, const CombatState &combat) {
    // Only a running buff counts, so the stats must be built anew once it ends; nothing here takes
    // the bonus back out.
    if (!combat.beast || !combat.beast->running())
        return;
    if (combat.beast->effect == "attack")
        stats.attack *= 1.0 + combat.beast->value / 100.0;
    else if (combat.beast->effect == "move_speed")
        stats.move_speed_bonus += combat.beast->value / 100.0;
}

bool valid(const Dict &state, SaveCheck &check) {
    using validator_kit::fail;
    using validator_kit::whole_in;
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &sub) {
        if (!whole_in(sub.if_contains("version"), 1, 1) ||
            !validator_kit::is_record(sub.if_contains("owned")) ||
            !validator_kit::is_record(sub.if_contains("wallet")))
            return fail(check, KEY, "must hold version 1, owned and wallet records");
        // A document that did not load says nothing about which beasts exist.
        const Content *c = check.data ? &content(*check.data) : nullptr;
        // Dropping the pointer switches off the rules that need the beast table, namely that a
        // beast exists and that a mount is rideable. Shape, range and ownership are still judged.
        if (c && !c->loaded)
            c = nullptr;
        const double index_cap = double(MAX_INDEX);
        if (!whole_in(sub.if_contains("partner"), 0, index_cap) ||
            !whole_in(sub.if_contains("mount"), 0, index_cap) ||
            !whole_in(sub.if_contains("revision"), 0, double(COUNT_CAP)) ||
            !validator_kit::absent_or_whole_in(sub, "mount2", 0, index_cap))
            return fail(check, KEY,
                        "partner, mount, mount2 and revision must be whole numbers of at least 0");
        const double presets_cap = c ? double(c->config.preset_count_expanded) : 20.0;
        // Presets are numbered from 0, so with room for 5 the highest accepted number is 4.
        // Without content the room is 20, the most the config reader accepts.
        if (!validator_kit::absent_or_whole_in(sub, "preset", 0, presets_cap - 1))
            return fail(check, KEY, "preset must name a preset");
        const Dict &held = sub.at("owned").get_object();
        for (const auto &kv : held) {
            const std::optional<int64_t> index = beast_key_index(kv.key());
            if (!index || *index > MAX_INDEX || (c && !c->beast(*index)))
                return fail(check, KEY, "an owned key must name a beast");
            const Dict *record = kv.value().if_object();
            if (!record || !whole_in(record->if_contains("level"), 1, double(COUNT_CAP)) ||
                !whole_in(record->if_contains("exp"), 0, double(COUNT_CAP)) ||
                !whole_in(record->if_contains("awaken"), 0, double(COUNT_CAP)) ||
                !whole_in(record->if_contains("copies"), 0, double(COUNT_CAP)))
                return fail(check, KEY, "an owned beast needs level, exp, awaken and copies");
        }
        for (const std::string_view key : {"partner", "mount", "mount2"}) {
            // The slots passed their range check above, so a 0 here means an empty slot and not a
            // malformed value.
            const int64_t index = beast_slot(sub, key);
            if (index == 0)
                continue;
            if (!held.contains(std::to_string(index)))
                return fail(check, KEY, "the partner and the mounts must be owned");
            // c->beast(index) can't be null here: the slot is among the owned keys, and the loop
            // above looked each of those up in the same content.
            if (key != "partner" && c && !c->beast(index)->rideable())
                return fail(check, KEY, "a mount must be rideable");
        }
        if (const int64_t second = beast_slot(sub, "mount2");
            second != 0 && second == beast_slot(sub, "mount"))
            return fail(check, KEY, "the two mounts must differ");
        if (const Value *presets = sub.if_contains("presets")) {
            const List *list = presets->if_array();
            if (!list || double(list->size()) > presets_cap)
                return fail(check, KEY, "presets must be a list within the preset room");
            for (const Value &preset : *list) {
                const Dict *set = preset.if_object();
                if (!set)
                    return fail(check, KEY, "a preset must be a record");
                // A preset may leave out any of the three keys, but no other key is let through.
                for (const auto &kv : *set)
                    if ((kv.key() != "partner" && kv.key() != "mount" && kv.key() != "mount2") ||
                        !whole_in(&kv.value(), 0, index_cap))
                        return fail(check, KEY, "a preset holds only partner, mount and mount2");
            }
        }
        for (const auto &kv : sub.at("wallet").get_object())
            if (!is_wallet(kv.key()) || !whole_in(&kv.value(), 0, double(COUNT_CAP)))
                return fail(check, KEY, "a wallet holds only beast currencies of at least 0");
        return true;
    });
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    // The guild's beast bonus belongs to the account's guild, so a game without a live cloud node (a
    // trial, a preview) fights without it.
    apply_to_stats(content(game), stats, game.state(), json::whole(game.state(), "highest_stage", 1),
                   game.cloud_live().guild_beast_atk_pct());
}

void apply_buff_to_hero(GameState &game, HeroStats &stats) {
    apply_buff(stats, game.combat());
}

double walk_bonus(const GameState &game) {
    // Gives the walking speed from the same saved bonuses and running buff without building a
    // HeroStats.
    return move_speed_bonus(content(game), game.state(), &game.combat());
}

} // namespace beasts
