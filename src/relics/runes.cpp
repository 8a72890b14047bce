#include "relics/runes.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "skills/skill_rarity.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace runes {

namespace {

// Checked against both a rune's own band and the keys of the bands record. The error texts in load
// spell out the same four names, so a new band has to be added there as well.
constexpr const char *RN_BANDS[] = {"low", "mid", "high", "legendary"};

// The index found here is also the slot in the per-stat arrays of Effects, so the order of
// STAT_KEYS decides where each stat is stored.
std::optional<size_t> rn_stat_index(std::string_view key) {
    for (size_t i = 0; i < STAT_KEYS.size(); ++i)
        if (STAT_KEYS[i] == key)
            return i;
    return std::nullopt;
}

bool rn_known_band(std::string_view band) {
    return std::find(std::begin(RN_BANDS), std::end(RN_BANDS), band) != std::end(RN_BANDS);
}

void rn_load_effects(const content_error::Fields &f, std::vector<Effect> &out) {
    const Value *v = f.present("effects", true);
    if (!v)
        return;
    if (!v->is_object()) {
        f.fail("effects", "not a record");
        return;
    }
    // Extends the path prefix so that an error on one stat is reported as effects.<stat> under the
    // rune or runeword being read, not just under the record as a whole.
    const content_error::Fields ef{f.path, v->get_object(), f.where + "effects.", f.errors};
    for (const auto &kv : v->get_object()) {
        const std::optional<size_t> stat = rn_stat_index(kv.key());
        // An unknown stat is reported and skipped, so loading goes on and one pass can report
        // several mistakes.
        if (!stat) {
            ef.fail(kv.key(), "not a rune stat");
            continue;
        }
        Effect e{*stat, 0.0};
        ef.real(kv.key(), e.percent, 0.0, 1e6, true);
        out.push_back(e);
    }
}

// Whole numbers from `lo` to `hi`; a bad entry empties the list and is reported.
void rn_whole_list(const content_error::Fields &f, std::string_view key, std::vector<int64_t> &out,
                   int64_t lo, int64_t hi, bool required) {
    const Value *v = f.present(key, required);
    if (!v)
        return;
    if (!v->is_array()) {
        f.fail(key, "not a list");
        return;
    }
    // Read into a local list first: out is assigned after the last entry has passed, so an early
    // return leaves it holding what it held before.
    std::vector<int64_t> read;
    for (const Value &n : v->get_array()) {
        if (!validator_kit::whole_in(&n, double(lo), double(hi))) {
            f.fail(key, fill("not a list of whole numbers from %d to %d", {lo, hi}));
            return;
        }
        read.push_back(json::whole(n));
    }
    out = std::move(read);
}

// Null both when the state has no such key and when the key holds something other than an object;
// callers treat the two alike.
const Dict *rn_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

// A higher version than VERSION also counts as current, so migrate leaves such a record alone. A
// missing or non-numeric version counts as old.
bool rn_is_current(const Dict &record) {
    const Value *v = record.if_contains("version");
    const std::optional<double> n = v ? json::finite_of(v) : std::nullopt;
    return n && *n >= double(VERSION);
}

// Reads a saved counter without failing: a missing key, a fraction, a negative number or a value
// above LIMIT all read as 0. Callers can therefore do arithmetic on the result without checking it
// again.
int64_t rn_count(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    return v && validator_kit::whole_in(v, 0.0, double(LIMIT)) ? json::whole(*v) : 0;
}

// An entry that is no string becomes an empty socket instead of being dropped, so the later runes
// keep their positions: ["a", 3, "b"] reads as a, empty, b. A missing or non-list value gives an
// empty row.
Row rn_row_of(const Value *v) {
    Row row;
    if (!v || !v->is_array())
        return row;
    for (const Value &e : v->get_array())
        row.emplace_back(e.is_string() ? std::string(e.get_string()) : std::string());
    return row;
}

List rn_list_of(const Row &row) {
    List out;
    for (const std::string &id : row)
        out.emplace_back(id);
    return out;
}

// Adds to the bag and stops at LIMIT, the highest count rn_valid_current accepts, so a full stack
// cannot make the record invalid.
void rn_give(Dict &record, std::string_view id, int64_t n = 1) {
    Dict &bag = json::rec_mut(record, "bag");
    bag[id] = std::min(LIMIT, rn_count(bag, id) + n);
}

// Removes the key once nothing is left, so the bag does not collect zero entries. Taking more than
// is held also ends at no entry; callers that must refuse such a request check rn_count
// beforehand.
void rn_take(Dict &record, std::string_view id, int64_t n = 1) {
    Dict &bag = json::rec_mut(record, "bag");
    const int64_t left = rn_count(bag, id) - n;
    if (left <= 0)
        json::erase_stable(bag, id);
    else
        bag[id] = left;
}

// Keeps the awakened list free of duplicates, so it can be called each time a word is spelled,
// even if it was spelled before.
void rn_awaken(Dict &record, std::string_view word_id) {
    List &awakened = json::list_mut(record, "awakened");
    for (const Value &v : awakened)
        if (v.is_string() && v.get_string() == word_id)
            return;
    awakened.emplace_back(word_id);
}

// Socket count of a blade under a record's reforging.
int64_t rn_socket_count(const GameState &game, const Dict &record, std::string_view weapon_id) {
    const int64_t base = base_sockets(game, weapon_id);
    // A blade without base sockets stays at zero; reforging adds to existing sockets but does not
    // open the first one.
    if (base <= 0)
        return 0;
    const Content &c = doc(game);
    const int64_t reforged = rn_count(record, "reforge");
    // With a cap of 6 and a base of 3, two reforges give 5 and five give 6. The inner minimum
    // bounds the saved counter before the addition, so a huge value cannot overflow the sum.
    return std::min(c.socket_cap, base + std::min<int64_t>(reforged, c.socket_cap));
}

// Returns the row at exactly the blade's present socket count: a shorter saved row is padded with
// empty sockets and a longer one is cut. Callers can index up to row.size() whatever length was
// saved.
Row rn_sockets(const GameState &game, const Dict &record, std::string_view weapon_id) {
    Row row = rn_row_of(json::rec(record, "sockets").if_contains(weapon_id));
    row.resize(size_t(std::max<int64_t>(0, rn_socket_count(game, record, weapon_id))));
    return row;
}

// Calls `use` with the live record, or with a migrated copy of a version-1 one.
template <class Use> auto rn_with_view(const GameState &game, Use &&use) {
    const Dict *live = rn_record(game.state());
    if (live && rn_is_current(*live))
        return use(*live);
    // This record lives until the call returns, so `use` must return values and not pointers or
    // references into the record it is given.
    const Dict made = live ? migrate(*live, doc(game)) : empty();
    return use(made);
}

// Migrates an old live record in place, then returns a copy to edit. With no record at all the
// copy is a fresh empty one and the state still has no key until _commit writes it.
Dict rn_start(GameState &game) {
    ensure(game);
    return view(game);
}

bool rn_bounded(const Dict &d, std::string_view key, double hi) {
    return validator_kit::whole_in(d.if_contains(key), 0.0, hi);
}

// Checks the shape and ranges of a record in the current layout and leaves the first broken rule
// in `why`. Rune and runeword ids are not looked up in the catalogue here.
bool rn_valid_current(const Dict &r, const Content &c, std::string &why) {
    auto no = [&why](const char *rule) {
        why = rule;
        return false;
    };
    // Stricter than rn_is_current: the version must equal VERSION, so a record from a later layout
    // is refused here even though migrate passes it through.
    if (!validator_kit::whole_in(r.if_contains("version"), double(VERSION), double(VERSION)))
        return no("version must be 2");
    if (!rn_bounded(r, "revision", double(LIMIT)))
        return no("revision out of range");
    if (!rn_bounded(r, "salt", double(LIMIT)))
        return no("salt out of range");
    // The upper bound is the number of entries in the catalogue's salt list, so shortening that
    // list can make records with more reforges invalid.
    if (!rn_bounded(r, "reforge", double(c.reforge_salt.size())))
        return no("reforge out of range");
    const Value *bag = r.if_contains("bag");
    if (!validator_kit::is_record(bag))
        return no("bag must be a record");
    for (const auto &kv : bag->get_object())
        if (kv.key().empty() || !validator_kit::whole_in(&kv.value(), 0.0, double(LIMIT)))
            return no("bag holds a bad count");
    const Value *sockets = r.if_contains("sockets");
    if (!validator_kit::is_record(sockets))
        return no("sockets must be a record");
    for (const auto &kv : sockets->get_object()) {
        const List *row = kv.value().if_array();
        // Measured against the overall cap and not the blade's own count, which may shrink when
        // the catalogue changes; rn_sockets fits the row to the blade when it is read.
        if (!row || row->size() > size_t(c.socket_cap))
            return no("a socket row is too long or no list");
        for (const Value &e : *row)
            if (!e.is_string())
                return no("a socket holds no rune id");
    }
    const Value *mastery = r.if_contains("mastery");
    if (!validator_kit::is_record(mastery))
        return no("mastery must be a record");
    for (const auto &kv : mastery->get_object())
        if (kv.key().empty() || !validator_kit::whole_in(&kv.value(), 0.0, double(c.max_level)))
            return no("a temper level is out of range");
    const Value *resonance = r.if_contains("resonance");
    if (!validator_kit::is_record(resonance))
        return no("resonance must be a record");
    for (const auto &kv : resonance->get_object())
        if (kv.key().empty() || !validator_kit::whole_in(&kv.value(), 0.0, double(c.resonance_max)))
            return no("a resonance rank is out of range");
    const Value *awakened = r.if_contains("awakened");
    if (!validator_kit::is_list(awakened))
        return no("awakened must be a list");
    for (const Value &id : awakened->get_array())
        if (!id.is_string() || id.get_string().empty())
            return no("awakened holds no runeword id");
    const Value *altar = r.if_contains("altar");
    if (!validator_kit::is_record(altar))
        return no("altar must be a record");
    const Dict &a = altar->get_object();
    // draws and pity must be present, while the two higher counters may be absent and are checked
    // only if they are there.
    if (!rn_bounded(a, "draws", double(LIMIT)) || !rn_bounded(a, "pity", double(c.pity_limit)) ||
        !validator_kit::absent_or_whole_in(a, "high_pity", 0.0, double(c.high_pity_limit)) ||
        !validator_kit::absent_or_whole_in(a, "legendary_pity", 0.0, double(c.legendary_pity_limit)))
        return no("an altar counter is out of range");
    if (!validator_kit::number_in(a.if_contains("free_day"), -1e300, 1e300) ||
        !validator_kit::is_text(a.if_contains("rng_state")))
        return no("the altar's day or stream is malformed");
    const Value *drops = r.if_contains("drops");
    if (!validator_kit::is_record(drops))
        return no("drops must be a record");
    const Dict &d = drops->get_object();
    if (!validator_kit::is_text(d.if_contains("rng_state")) ||
        !validator_kit::number_in(d.if_contains("week"), -1e300, 1e300))
        return no("the drops' week or stream is malformed");
    return true;
}

} // namespace

// Catalogue.

const Rune *Content::rune(std::string_view id) const {
    const auto it = rune_at.find(id);
    return it == rune_at.end() ? nullptr : &runes[it->second];
}

const Word *Content::word(std::string_view id) const {
    const auto it = word_at.find(id);
    return it == word_at.end() ? nullptr : &runewords[it->second];
}

// Tiers count from 1 and the table from 0, so tier 1 reads entry 0. A tier outside the table gives
// an empty string.
std::string Content::by_tier(int64_t tier) const {
    return tier >= 1 && tier <= int64_t(tier_ids.size()) ? tier_ids[size_t(tier - 1)] : std::string();
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    // The sections are read in a fixed order because later ones lean on earlier ones: recipes look
    // up runes by id, and the bands' tier lists are bounded by max_tier. Problems are collected in
    // the error list and reading continues.
    return content_error::load_into<Content>(
        files, PATH, errors, [&](const content_error::Fields &top, Content &content) {
            top.flag("enabled", content.enabled);
            if (const std::optional<content_error::Fields> sub = top.record("unlock")) {
                const content_error::Fields &f = *sub;
                f.whole("promotion_rank_index", content.promotion_rank_index, 0, 1000);
            }

            top.each_record("runes", true, [&](size_t, const content_error::Fields &f) {
                Rune r;
                f.text("id", r.id, true, false);
                f.text("name", r.name, true, false);
                f.whole("tier", r.tier, 1, 1000, true);
                f.text("band", r.band, false, false);
                if (!rn_known_band(r.band))
                    f.fail("band", "not low, mid, high or legendary");
                f.text("icon", r.icon, true, false);
                rn_load_effects(f, r.effects);
                // The index stored is the position the rune is about to take, so this must run
                // before the push_back. With a repeated id the first rune keeps the lookup entry
                // and the second is reported.
                if (!r.id.empty() && !content.rune_at.emplace(r.id, content.runes.size()).second)
                    f.fail("id", "another rune has this id");
                content.runes.push_back(std::move(r));
            });
            // Tiers must fill 1 to the number of runes with no gap or repeat. With three runes at
            // tiers 1, 3 and 3, the first two fill slots 0 and 2, and the third is reported
            // because its slot is taken.
            content.tier_ids.assign(content.runes.size(), std::string());
            for (size_t i = 0; i < content.runes.size(); ++i) {
                const Rune &r = content.runes[i];
                const std::string where = fill("runes[%d].tier", {int64_t(i)});
                // The range test comes first because tier - 1 is used as an index in the branches
                // after it.
                if (r.tier < 1 || r.tier > content.max_tier())
                    errors.push_back(
                        content_error::line(PATH, where, "tiers must run from 1 to the number of runes"));
                else if (!content.tier_ids[size_t(r.tier - 1)].empty())
                    errors.push_back(content_error::line(PATH, where, "another rune holds this tier"));
                else
                    content.tier_ids[size_t(r.tier - 1)] = r.id;
            }

            top.each_record("runewords", true, [&](size_t, const content_error::Fields &f) {
                Word w;
                f.text("id", w.id, true, false);
                f.text("name", w.name, true, false);
                if (const List *recipe = f.list("runes", true)) {
                    // Ids the catalogue lacks are reported and left out of the recipe. The length
                    // check afterwards counts the entries as written, so a bad id is not reported
                    // a second time as a short recipe.
                    for (const Value &id : *recipe)
                        if (id.is_string() && content.rune(id.get_string()))
                            w.runes.emplace_back(id.get_string());
                        else
                            f.fail("runes", "names a rune the catalogue does not have");
                    if (recipe->size() < 2)
                        f.fail("runes", "a recipe needs at least two runes");
                }
                rn_load_effects(f, w.effects);
                if (!w.id.empty() && !content.word_at.emplace(w.id, content.runewords.size()).second)
                    f.fail("id", "another runeword has this id");
                content.runewords.push_back(std::move(w));
            });

            if (const List *stats = top.list("stats", true)) {
                for (const Value &key : *stats) {
                    const std::optional<size_t> at =
                        key.is_string() ? rn_stat_index(key.get_string()) : std::optional<size_t>();
                    // The linear search refuses duplicates. The list matters beyond display:
                    // effects builds layers just for the stats named here, so a stat left out
                    // changes nothing on the hero.
                    if (!at ||
                        std::find(content.stats.begin(), content.stats.end(), *at) != content.stats.end())
                        top.fail("stats", "names a stat twice or one runes cannot raise");
                    else
                        content.stats.push_back(*at);
                }
            }
            top.whole("socket_cap", content.socket_cap, 0, 64, true);
            rn_whole_list(top, "sockets_by_rarity_index", content.sockets_by_rarity_index, 0, 64, false);
            if (const std::optional<content_error::Fields> sub = top.record("tempering", true)) {
                const content_error::Fields &f = *sub;
                f.whole("max_level", content.max_level, 0, 1000, true);
                f.real("effect_per_level", content.effect_per_level, 0.0, 1e6, true);
                f.real("runeword_per_level", content.runeword_per_level, 0.0, 1e6, true);
            }
            if (const std::optional<content_error::Fields> sub = top.record("resonance", true)) {
                const content_error::Fields &f = *sub;
                f.real("per_rank", content.per_rank, 0.0, 1e6, true);
                f.whole("max", content.resonance_max, 0, 1000, true);
            }
            if (const std::optional<content_error::Fields> sub = top.record("reforge", true)) {
                const content_error::Fields &f = *sub;
                rn_whole_list(f, "salt", content.reforge_salt, 0, LIMIT, true);
            }
            if (const Value *v = top.present("bands", true); v && !v->is_object()) {
                top.fail("bands", "not a record");
            } else if (v) {
                for (const auto &kv : v->get_object()) {
                    const std::string where = "bands." + std::string(kv.key());
                    if (!rn_known_band(kv.key()))
                        errors.push_back(content_error::line(PATH, where, "not low, mid, high or legendary"));
                    // An unknown band name does not stop the entry from being read, so faults
                    // inside it are reported in the same pass; an entry that is no record has
                    // nothing to read and is skipped.
                    if (!kv.value().is_object()) {
                        errors.push_back(content_error::line(PATH, where, "not a record"));
                        continue;
                    }
                    const content_error::Fields f{PATH, kv.value().get_object(), where + ".", errors};
                    Band b;
                    b.id = kv.key();
                    f.text("color", b.color, true, false);
                    rn_whole_list(f, "tiers", b.tiers, 1, content.max_tier(), true);
                    content.bands.push_back(std::move(b));
                }
            }
            if (const std::optional<content_error::Fields> sub = top.record("salt")) {
                const content_error::Fields &f = *sub;
                f.text("icon", content.salt_icon, false, false);
                f.text("name", content.salt_name, false, false);
            }
            load_economy(top, content);
        });
}

int64_t opening_rank(const ContentDB *db) {
    return doc(db).promotion_rank_index;
}

// The saved sub-state.

Dict empty() {
    // The starting point for both new players and migrate. A field that rn_valid_current requires
    // must also be set here, or migrated records would be refused by valid.
    return Dict{{"version", VERSION},
                {"revision", 0},
                {"bag", Dict{}},
                {"salt", 0},
                {"sockets", Dict{}},
                {"mastery", Dict{}},
                {"resonance", Dict{}},
                {"awakened", List{}},
                {"reforge", 0},
                {"altar", Dict{{"draws", 0},
                               {"pity", 0},
                               {"high_pity", 0},
                               {"legendary_pity", 0},
                               {"free_day", -1},
                               {"rng_state", ""}}},
                {"drops", Dict{{"rng_state", ""}, {"week", -1}}}};
}

// Temper levels were a third as fine before; the altar's higher counters and the salt are new.
Dict migrate(const Dict &old, const Content &content) {
    // Returning a current record unchanged lets this be called twice without tripling the temper
    // levels again.
    if (rn_is_current(old))
        return old;
    Dict next = empty();
    const std::optional<double> revision = json::finite_of(old, "revision");
    // Clamped to LIMIT - 1 before adding one, so the result lies between 1 and LIMIT. A saved 7
    // becomes 8, and a missing or non-numeric revision becomes 1.
    next["revision"] = json::saturate_int64(std::clamp(revision.value_or(0.0), 0.0, double(LIMIT - 1))) + 1;
    // Values of the wrong type are passed over and leave the empty default in place; valid checks
    // for that case on the old record before it migrates.
    for (const char *key : {"bag", "sockets"})
        if (const Value *v = old.if_contains(key); v && v->is_object())
            next[key] = *v;
    if (const Value *v = old.if_contains("mastery"); v && v->is_object()) {
        Dict mastery;
        for (const auto &kv : v->get_object()) {
            // A level of 4.7 is cut to 4 and becomes 12. One of 1e20 is bounded to 1e15 and
            // becomes 3e15, far above any permitted max_level, so validation still refuses it. A
            // level that is no finite number is copied as it stands, for the same reason.
            const std::optional<double> level = json::finite_of(&kv.value());
            // Bounded first, so a wild level stays out of range rather than overflowing.
            mastery[kv.key()] =
                level ? Value(json::saturate_int64(std::clamp(std::trunc(*level), -1e15, 1e15)) * 3)
                      : kv.value();
        }
        next["mastery"] = std::move(mastery);
    }
    Dict &altar = next["altar"].as_object();
    const Dict &old_altar = json::rec(old, "altar");
    // Only these three carry over unchanged; pity is bounded below, and the newer counters keep
    // the zeros from empty.
    for (const char *key : {"draws", "free_day", "rng_state"})
        if (const Value *v = old_altar.if_contains(key))
            altar[key] = *v;
    const std::optional<double> pity = json::finite_of(old_altar, "pity");
    // Held one below the limit: with a limit of 10, an old counter of 10 or more becomes 9. The
    // outer maximum keeps the upper bound from falling below zero when the limit is 0, as clamp
    // requires.
    altar["pity"] = std::clamp<int64_t>(json::saturate_int64(pity.value_or(0.0)), 0,
                                        std::max<int64_t>(0, content.pity_limit - 1));
    // The old layout's awakened list is not read; words already spelled in saved sockets are added
    // instead, so a player does not have to carve them again.
    for (const auto &kv : json::rec(old, "sockets"))
        if (kv.value().is_array())
            if (const Word *w = _spelled(content, rn_row_of(&kv.value())))
                rn_awaken(next, w->id);
    return next;
}

// Does nothing when there is no record, so a game that has not used runes keeps its state without
// the key. Replacing the record invalidates pointers and references taken into the old one;
// callers must look it up again afterwards.
void ensure(GameState &game) {
    const Dict *live = rn_record(game.state());
    if (!live || rn_is_current(*live))
        return;
    Dict next = migrate(*live, doc(game));
    game.state()[KEY] = std::move(next);
}

// Returns a copy, so changes to it reach the game only when it is written back.
Dict view(const GameState &game) {
    return rn_with_view(game, [](const Dict &r) { return r; });
}

int64_t mastery(const Dict &record, std::string_view rune_id) {
    return rn_count(json::rec(record, "mastery"), rune_id);
}

int64_t salt(const Dict &record) {
    return rn_count(record, "salt");
}

int64_t resonance(const Dict &record, std::string_view word_id) {
    return rn_count(json::rec(record, "resonance"), word_id);
}

// A rune or runeword id the catalogue no longer has stays valid: a content update must never make a
// save unwritable. Such a rune adds nothing and is shown as unknown.
bool valid(const Dict &state, SaveCheck &check) {
    const Content &c = doc(check.data);
    // Accepts both layouts, so a save that has not been migrated yet can still be written.
    return feature_kit::valid_record(state, KEY, c.loaded, check, [&](const Dict &r) {
        std::string why;
        if (validator_kit::whole_in(r.if_contains("version"), 1.0, 1.0)) {
            // migrate would silently replace a malformed bag or sockets with empty ones, and the
            // result would then pass. Checking the old record first stops that loss from going
            // unnoticed.
            for (const char *key : {"bag", "sockets", "altar"})
                if (!validator_kit::is_record(r.if_contains(key)))
                    return validator_kit::fail(check, KEY, "an old record needs its bag, sockets and altar");
            // The migrated copy is used for the check alone; the saved record itself is not
            // changed here.
            if (!rn_valid_current(migrate(r, c), c, why))
                return validator_kit::fail(check, KEY, why);
            return true;
        }
        if (!rn_valid_current(r, c, why))
            return validator_kit::fail(check, KEY, why);
        return true;
    });
}

// The promotion gate.

bool unlocked(const GameState &game) {
    return promotion::rank_of(game) >= doc(game).promotion_rank_index;
}

std::string unlock_text(const GameState &game) {
    const int64_t at = doc(game).promotion_rank_index;
    const std::vector<promotion::Rank> &rows = promotion::rank_table(game.data().get()).rows;
    // The rank index may lie past the end of the promotion table, in which case the text speaks of
    // the next promotion.
    const std::string name = at >= 0 && at < int64_t(rows.size()) ? rows[size_t(at)].name_en : "next";
    return fill("Runes awaken at the %s promotion.", {name});
}

// Blades and sockets.

std::string equipped_weapon(const GameState &game) {
    return json::text(json::rec(json::rec(game.state(), EquipmentCollection::KEY), "equipped"), "weapon");
}

bool owns_blade(const GameState &game, std::string_view weapon_id) {
    const Value *row =
        json::rec(json::rec(game.state(), EquipmentCollection::KEY), "types").if_contains(weapon_id);
    // An entry under the collection's types is not enough; it must also count as discovered.
    return row && row->is_object() && EquipmentCollection::_discovered(row->get_object());
}

// The collection's rows name their rarity, lowest first in the skill rarity order.
int64_t base_sockets(const GameState &game, std::string_view weapon_id) {
    if (weapon_id.empty())
        return 0;
    const Dict def = game.part<EquipmentCollection>().definition(weapon_id);
    const std::vector<int64_t> &table = doc(game).sockets_by_rarity_index;
    if (def.empty() || table.empty())
        return 0;
    // Rarities beyond the end of the table share its last entry: with a table of 1, 2, 3, a tier
    // of 5 gives index 2 and so 3 sockets. The empty-table test above keeps size() - 1 from
    // wrapping around.
    const size_t at = std::min(size_t(skill_rarity::tier(json::text(def, "rarity"))), table.size() - 1);
    return table[at];
}

int64_t socket_count(const GameState &game, std::string_view weapon_id) {
    return rn_with_view(game, [&](const Dict &r) { return rn_socket_count(game, r, weapon_id); });
}

Row sockets(const GameState &game, std::string_view weapon_id) {
    return rn_with_view(game, [&](const Dict &r) { return rn_sockets(game, r, weapon_id); });
}

// Finds the runeword whose recipe appears as an unbroken run anywhere in the row. The longest
// match wins: a row a, b, c spells the word a-b-c rather than a-b if both exist. An empty socket
// inside the run breaks it. The result points into the catalogue, or is null when nothing matches.
const Word *_spelled(const Content &content, const Row &row) {
    const Word *best = nullptr;
    for (const Word &w : content.runewords) {
        const size_t n = w.runes.size();
        // Only recipes shorter than the best so far are skipped, so between two matches of equal
        // length the one later in the catalogue wins. Reordering the catalogue can therefore
        // change which word a row spells.
        if (n == 0 || n > row.size() || (best && n < best->runes.size()))
            continue;
        for (size_t start = 0; start + n <= row.size(); ++start)
            if (std::equal(w.runes.begin(), w.runes.end(), row.begin() + std::ptrdiff_t(start))) {
                best = &w;
                break;
            }
    }
    return best;
}

const Word *runeword(const GameState &game, std::string_view weapon_id) {
    return _spelled(doc(game), sockets(game, weapon_id));
}

// Counts runes in the bag and in the sockets of all saved blades, not just the worn one. An
// unknown word gives a total of 0 and an empty missing list.
Dict recipe_progress(const GameState &game, std::string_view word_id) {
    const Word *w = doc(game).word(word_id);
    Dict out{{"owned", 0}, {"total", w ? int64_t(w->runes.size()) : 0}, {"missing", List{}}};
    if (!w)
        return out;
    rn_with_view(game, [&](const Dict &r) {
        std::map<std::string, int64_t, std::less<>> have;
        for (const auto &kv : json::rec(r, "bag"))
            have[kv.key()] = rn_count(json::rec(r, "bag"), kv.key());
        for (const auto &kv : json::rec(r, "sockets"))
            for (const std::string &id : rn_row_of(&kv.value()))
                if (!id.empty())
                    have[id] += 1;
        std::map<std::string, int64_t, std::less<>> used;
        int64_t owned = 0;
        List &missing = out["missing"].as_array();
        for (const std::string &id : w->runes) {
            // `used` counts how often the recipe has asked for this rune so far, so repeats need
            // separate copies. For a recipe a, a, b with one a in hand, the first a is owned, and
            // the second a and b are missing.
            if (have[id] >= ++used[id])
                ++owned;
            else
                missing.emplace_back(id);
        }
        out["owned"] = owned;
        // The result goes into `out` by reference; the value returned is there because
        // rn_with_view hands one back.
        return 0;
    });
    return out;
}

// The answers are tried in order: a word already spelled is active even if its runes are nowhere
// else, and a lack of runes is reported before a lack of sockets.
std::string word_status(const GameState &game, std::string_view weapon_id, std::string_view word_id) {
    const Row row = sockets(game, weapon_id);
    if (const Word *spelled = _spelled(doc(game), row); spelled && spelled->id == word_id)
        return "active";
    if (!json::list(recipe_progress(game, word_id), "missing").empty())
        return "missing";
    const Word *w = doc(game).word(word_id);
    if (w && w->runes.size() > row.size())
        return "sockets";
    return "ready";
}

std::vector<const Word *> words_for_blade(const GameState &game, std::string_view weapon_id) {
    const Content &c = doc(game);
    struct Entry {
        const Word *word;
        int rank;
        size_t missing;
        size_t at;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < c.runewords.size(); ++i) {
        const Word &w = c.runewords[i];
        const std::string status = word_status(game, weapon_id, w.id);
        // Smaller ranks come first in the list; words lacking runes go last.
        const int rank = status == "active" ? 0 : status == "ready" ? 1 : status == "sockets" ? 2 : 3;
        entries.push_back({&w, rank, json::list(recipe_progress(game, w.id), "missing").size(), i});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.missing != b.missing)
            return a.missing < b.missing;
        // The catalogue position settles remaining ties, later entries first. As no two entries
        // share a position, the order is fully determined even though std::sort is not stable.
        return a.at > b.at;
    });
    std::vector<const Word *> out;
    for (const Entry &e : entries)
        out.push_back(e.word);
    return out;
}

// Moves a blade's runes to another blade by editing the live record in place. It does not go
// through _commit, so the revision is not raised and no transaction is opened here.
void follow_blade(GameState &game, std::string_view from_id, std::string_view to_id) {
    if (from_id == to_id || from_id.empty() || !rn_record(game.state()))
        return;
    ensure(game);
    if (!json::rec(*rn_record(game.state()), "sockets").contains(from_id))
        return;
    // The target's size is read before the record is edited. An unknown or empty target has no
    // sockets, which sends the runes to the bag.
    const int64_t room_of_to = socket_count(game, to_id);
    Dict &record = game.state()[KEY].as_object();
    Dict &stored = json::rec_mut(record, "sockets");
    const Row from = rn_row_of(stored.if_contains(from_id));
    json::erase_stable(stored, from_id);
    // Only the first `room` positions move, empty ones included. From a, empty, b, c into two
    // sockets, a and the empty slot move, while b and c go to the bag.
    const size_t room = std::min(size_t(std::max<int64_t>(0, room_of_to)), from.size());
    // Whatever the target blade already held goes back to the bag, because its row is overwritten
    // at the end.
    for (const std::string &id : rn_row_of(stored.if_contains(to_id)))
        if (!id.empty())
            rn_give(record, id);
    Row moved(from.begin(), from.begin() + std::ptrdiff_t(room));
    for (size_t i = room; i < from.size(); ++i)
        if (!from[i].empty())
            rn_give(record, from[i]);
    // Looked up afresh instead of through `stored`, since rn_give may have added a key to the
    // record in between and references into it need not survive that.
    json::rec_mut(record, "sockets")[to_id] = rn_list_of(moved);
}

// Returns the runes of every blade except the worn one to the bag. With nothing worn the edited
// copy is discarded, so the runes stay where they are.
void collect_idle(GameState &game) {
    Dict next = rn_start(game);
    const std::string worn = equipped_weapon(game);
    Dict &stored = json::rec_mut(next, "sockets");
    // The ids are copied out first, because erasing rows while iterating over the same object
    // would upset the loop.
    std::vector<std::string> idle;
    for (const auto &kv : stored)
        if (kv.key() != worn)
            idle.emplace_back(kv.key());
    bool moved = false;
    for (const std::string &blade : idle) {
        for (const std::string &id : rn_row_of(stored.if_contains(blade)))
            if (!id.empty()) {
                rn_give(next, id);
                moved = true;
            }
        json::erase_stable(json::rec_mut(next, "sockets"), blade);
    }
    // Rows that held no runes are not worth a commit, so without a moved rune the revision stays
    // as it is.
    if (moved && !worn.empty())
        _commit(game, std::move(next), "");
}

// Operations.

Dict socket(GameState &game, std::string_view weapon_id, int64_t index, std::string_view rune_id) {
    if (!unlocked(game))
        return game.result(false, unlock_text(game));
    Dict next = rn_start(game);
    if (!owns_blade(game, weapon_id))
        return game.result(false, "Own this blade before carving runes into it.");
    Row row = rn_sockets(game, next, weapon_id);
    if (index < 0 || index >= int64_t(row.size()))
        return game.result(false, "This blade has no such socket.");
    // Tested before the old rune is returned, so a rune already in the slot does not count as one
    // in hand. An empty rune_id means clearing the slot and needs no stock.
    if (!rune_id.empty() && rn_count(json::rec(next, "bag"), rune_id) <= 0)
        return game.result(false, "You have no such rune.");
    // A reference into `row`: assigning to it further down changes the row that is then saved and
    // searched for a runeword.
    std::string &slot = row[size_t(index)];
    // The old rune must be returned before the slot is overwritten, or it would be lost.
    if (!slot.empty())
        rn_give(next, slot);
    if (!rune_id.empty())
        rn_take(next, rune_id);
    slot = std::string(rune_id);
    json::rec_mut(next, "sockets")[weapon_id] = rn_list_of(row);
    const Word *spelled = _spelled(doc(game), row);
    if (spelled)
        rn_awaken(next, spelled->id);
    const std::string message = spelled           ? fill("Runeword awakened: %s", {spelled->name})
                                : rune_id.empty() ? "Rune removed."
                                                  : "Rune set.";
    return _commit(game, std::move(next), message, Dict{{"runeword", spelled ? spelled->name : ""}});
}

// Carves a whole recipe from the first socket on, using the bag together with the runes already in
// this blade. Runes that are not part of the recipe fill the remaining sockets when they can. A
// refusal part way through drops the edited copy, so the runes taken up to then are not lost.
Dict carve_word(GameState &game, std::string_view weapon_id, std::string_view word_id) {
    if (!unlocked(game))
        return game.result(false, unlock_text(game));
    const Word *w = doc(game).word(word_id);
    if (!w)
        return game.result(false, "You have no such rune.");
    if (!owns_blade(game, weapon_id))
        return game.result(false, "Own this blade before carving runes into it.");
    Dict next = rn_start(game);
    const Row row = rn_sockets(game, next, weapon_id);
    if (w->runes.size() > row.size())
        return game.result(false, fill("%s needs %d sockets.", {w->name, int64_t(w->runes.size())}));
    // Starts as every rune now in the blade and ends as those the recipe did not use. With a, b as
    // recipe and x, b, a, empty, y in the blade, x and y remain, and the result is a, b, x, y,
    // empty.
    Row spares;
    for (const std::string &id : row)
        if (!id.empty()) {
            rn_give(next, id);
            spares.push_back(id);
        }
    for (const std::string &id : w->runes) {
        if (rn_count(json::rec(next, "bag"), id) <= 0)
            return game.result(false, "You have no such rune.");
        rn_take(next, id);
        // One copy is struck out for each rune the recipe takes, so a second copy in the blade
        // remains a spare.
        if (const auto it = std::find(spares.begin(), spares.end(), id); it != spares.end())
            spares.erase(it);
    }
    Row carved = w->runes;
    for (size_t i = 0; i < spares.size() && carved.size() < row.size(); ++i)
        carved.push_back(spares[i]);
    // A spare that would lengthen the recipe into another word stays out.
    if (_spelled(doc(game), carved) != w)
        carved = w->runes;
    // The spares were returned to the bag with the rest, so those that stay in the blade must be
    // taken out again or they would exist twice. This has to follow the check above, which may
    // have dropped them.
    for (size_t i = w->runes.size(); i < carved.size(); ++i)
        rn_take(next, carved[i]);
    // Fills up with empty sockets to the blade's full length.
    carved.resize(row.size());
    json::rec_mut(next, "sockets")[weapon_id] = rn_list_of(carved);
    rn_awaken(next, w->id);
    return _commit(game, std::move(next), fill("Runeword awakened: %s", {w->name}),
                   Dict{{"runeword", w->name}});
}

Dict _start(GameState &game) {
    return rn_start(game);
}

int64_t _count(const Dict &d, std::string_view key) {
    return rn_count(d, key);
}

void _give(Dict &record, std::string_view id, int64_t n) {
    rn_give(record, id, n);
}

void _take(Dict &record, std::string_view id, int64_t n) {
    rn_take(record, id, n);
}

// Installs an edited record as one transaction. The returned result carries the caller's message
// and `extra` on success, or SAVE_FAILED when the record is invalid or the commit fails.
Dict _commit(GameState &game, Dict next, std::string_view message, const Dict &extra) {
    // Must be taken before the state is changed, as it is what a refused record is rolled back to.
    Dict snapshot = game.path_transaction_snapshot();
    next["revision"] = std::min(LIMIT, rn_count(next, "revision") + 1);
    game.state()[KEY] = std::move(next);
    // Derived stats are brought up to date with the new sockets before the state is validated and
    // committed.
    game.recalculate();
    SaveCheck check;
    check.data = game.data().get();
    check.game = &game;
    if (!valid(game.state(), check)) {
        game.restore_path_snapshot(std::move(snapshot));
        return game.result(false, SAVE_FAILED);
    }
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, SAVE_FAILED);
    return game.result(true, message, extra);
}

// Stats.

Effects effects(const GameState &game) {
    Effects e;
    const Content &c = doc(game);
    // Default effects change nothing: no layer is marked, and apply stops early on them.
    if (!c.enabled || !unlocked(game))
        return e;
    const std::string worn = equipped_weapon(game);
    if (worn.empty())
        return e;
    rn_with_view(game, [&](const Dict &r) {
        const Row row = rn_sockets(game, r, worn);
        // Percentages of runes on the same stat add up, including several copies of one rune.
        // Empty sockets and ids the catalogue lacks are passed over.
        for (const std::string &id : row)
            if (const Rune *rune = id.empty() ? nullptr : c.rune(id)) {
                // With effect_per_level 0.05 and temper level 4 the scale is 1.2, so a rune worth
                // 10 percent gives 12.
                const double scale = 1.0 + c.effect_per_level * double(mastery(r, id));
                for (const Effect &fx : rune->effects)
                    e.rune[fx.stat] += fx.percent * scale;
            }
        if (const Word *w = _spelled(c, row)) {
            // A word is only as strong as its least tempered rune; -1 marks that no level has been
            // read yet, which is unambiguous because mastery does not go below zero.
            int64_t lowest = -1;
            for (const std::string &id : w->runes)
                lowest = lowest < 0 ? mastery(r, id) : std::min(lowest, mastery(r, id));
            // Tempering and resonance multiply. With 0.1 per level at lowest level 2, and 0.25 per
            // rank at rank 2, the scale is 1.2 * 1.5 = 1.8, so a word worth 20 percent gives 36.
            const double scale = (1.0 + c.runeword_per_level * double(std::max<int64_t>(0, lowest))) *
                                 (1.0 + c.per_rank * double(resonance(r, w->id)));
            for (const Effect &fx : w->effects)
                e.word[fx.stat] += fx.percent * scale;
            e.word_id = w->id;
        }
        return 0;
    });
    for (size_t k : c.stats) {
        // The rune sum and the word sum multiply instead of adding: 12 percent and 36 percent give
        // 1.12 * 1.36 = 1.5232. A product of exactly 1 is left unmarked, so it does not appear as
        // a layer.
        const double m = (1.0 + e.rune[k] / 100.0) * (1.0 + e.word[k] / 100.0);
        if (m != 1.0) {
            e.layers[k] = m;
            e.layered[k] = true;
        }
    }
    return e;
}

// Leaves out stats that have no effect, so a missing key means no change rather than an error.
Dict to_json(const Effects &e, const Content &content) {
    Dict rune, word, layers;
    for (size_t k : content.stats) {
        const std::string_view key = STAT_KEYS[k];
        if (e.rune[k] != 0.0)
            rune[key] = e.rune[k];
        if (e.word[k] != 0.0)
            word[key] = e.word[k];
        if (e.layered[k])
            layers[key] = e.layers[k];
    }
    return Dict{
        {"rune", std::move(rune)}, {"word", std::move(word)}, {"word_id", e.word_id}, {"layers", layers}};
}

void apply(const GameState &game, HeroStats &stats) {
    // Cleared before the early return, so a blade without rune effects does not keep showing the
    // previous ones.
    stats.rune_layers = Dict{};
    stats.rune_effects = Dict{};
    const Effects e = effects(game);
    if (std::none_of(e.layered.begin(), e.layered.end(), [](bool b) { return b; }))
        return;
    auto layer = [&e](std::string_view key) {
        // Dereferenced without a test, so each key asked for here, the names in ELEMENT_FRACTIONS
        // included, must be present in STAT_KEYS.
        const size_t k = *rn_stat_index(key);
        return e.layered[k] ? e.layers[k] : 1.0;
    };
    // For stats stored as a bonus on top of 1: a bonus of 0.5 with a layer of 1.2 becomes 1.5 *
    // 1.2 - 1 = 0.8. Multiplying the bonus itself would leave a hero with a bonus of 0 without any
    // gain.
    auto fraction = [](double value, double l) { return std::clamp((1.0 + value) * l - 1.0, 0.0, 1e300); };
    if (const double l = layer("attack"); l != 1.0)
        stats.attack = std::clamp(stats.attack * l, 0.0, 1e300);
    if (const double l = layer("health"); l != 1.0) {
        stats.health = std::clamp(stats.health * l, 0.0, 1e300);
        // Regeneration grows along with health, and a layer of its own comes on top: a health
        // layer of 1.5 and a regeneration layer of 1.2 give 1.8 times the amount.
        stats.inscription_hp_regen *= l;
    }
    if (const double l = layer("hp_regen"); l != 1.0)
        stats.inscription_hp_regen = std::clamp(stats.inscription_hp_regen * l, 0.0, 1e300);
    // The lower bound is 1 because this is a full multiplier, so a critical hit cannot end up
    // weaker than a normal one.
    if (const double l = layer("crit_damage"); l != 1.0)
        stats.crit_multiplier = std::clamp(stats.crit_multiplier * l, 1.0, 1'000'000.0);
    if (const double l = layer("mana_regen"); l != 1.0)
        stats.focus_regen *= l;
    ElementFractions affinity = stats.witness_affinity;
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        if (const double l = layer(name); l != 1.0)
            affinity.*member = fraction(affinity.*member, l);
    stats.witness_affinity = affinity;
    if (const double l = layer("skill"); l != 1.0)
        stats.witness_skill_damage = fraction(stats.witness_skill_damage, l);
    if (const double l = layer("gold"); l != 1.0)
        stats.inscription_gold = fraction(stats.inscription_gold, l);
    if (const double l = layer("xp"); l != 1.0)
        stats.inscription_xp = fraction(stats.inscription_xp, l);
    Dict record = to_json(e, doc(game));
    stats.rune_layers = json::rec(record, "layers");
    stats.rune_effects = std::move(record);
}

// For callers that hold a mutable game: an old record is migrated in the live state first, where
// apply alone would work from a temporary migrated copy.
void apply_to_hero(GameState &game, HeroStats &stats) {
    ensure(game);
    apply(game, stats);
}

void pay_kill(GameState &game, int64_t stage) {
    if (const Dict drop = on_kill(game, stage); !drop.empty())
        game.event().emit(drop_text(game, drop));
}

// Every victory may drop runes; the drop is shown once the victory is saved.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report) {
    Dict drop = on_stage_clear(game, clear.stage, clear.first, clear.terminal_kind, clear.boss_id);
    if (!drop.empty())
        report.messages.push_back(drop_text(game, drop));
    // Set even when nothing dropped, so the report has a "runes" entry either way. The message is
    // built before this line because the drop is moved away here.
    report.shown["runes"] = std::move(drop);
}

} // namespace runes

debug_grants::Done runes::debug_rune_on_worn_blade(GameState &game) {
    return debug_grants::transaction(game, [&] {
        const std::string worn = runes::equipped_weapon(game);
        if (worn.empty())
            return std::string("no worn blade");
        runes::ensure(game);
        Dict record = runes::view(game);
        // Replaces the whole row with one rune, without returning the former ones to the bag;
        // rn_sockets pads the short row when it is read.
        json::rec_mut(record, "sockets")[worn] = List{"rune_bell"};
        game.state()[runes::KEY] = std::move(record);
        return std::string();
    });
}

debug_grants::Done runes::debug_rune_on_other_blade(GameState &game) {
    return debug_grants::transaction(game, [&] {
        runes::ensure(game);
        Dict record = runes::view(game);
        const std::string worn = runes::equipped_weapon(game);
        Dict probe = game.state().view();
        for (const Value &v : game.part<EquipmentCollection>().rows(probe, "weapon")) {
            const Dict &row = v.as_object();
            // Takes the first discovered weapon that is not worn and has at least one socket, in
            // the order the collection lists them.
            const std::string id = json::text(row, "id");
            if (id.empty() || id == worn || !json::flag(row, "discovered") ||
                runes::socket_count(game, id) < 1)
                continue;
            json::rec_mut(record, "sockets")[id] = List{"rune_ash"};
            // The bag is left unchanged by this grant; its count is read before the record is
            // moved into the state, for use in the text.
            const int64_t bag = json::whole(json::rec(record, "bag"), "rune_ash");
            game.state()[runes::KEY] = std::move(record);
            const std::string name = json::text(row, "name", json::text(row, "name_en", id));
            return fill("rune_ash on %s · bag %d", {name.empty() ? id : name, bag});
        }
        return std::string("no second blade");
    });
}
