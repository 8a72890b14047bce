/*
 * Turns the familiars' document into checked tables, validates the saved sub-state against them,
 * and carries out summoning, combining, equipping and the soul income of kills. A copy is named by
 * a text key of id and level, and the same key links the owned counts, the worn slots, the crypt
 * and the covens. The three player operations note the generator's state and a snapshot, edit a
 * copy of the sub-state and pass it to a common commit step, which undoes both on a failed save.
 * Kill income instead writes straight into the live record. The stat step lets the extras act
 * first, then adds the attribute familiar's own element percent.
 */
#include "companions/familiars.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "companions/familiar_extras.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>

namespace familiars {

// The content document.

namespace {

// Small enough for a double to hold every whole number up to it exactly, which matters because the
// range checks work on doubles. It also stays below the 9e15 that the save check allows for
// counters.
constexpr int64_t FAM_COUNT_MAX = 1'000'000'000'000'000;
// Summoning multiplies the pack price by three, which this bound keeps far from integer overflow.
constexpr int64_t FAM_PRICE_MAX = 1'000'000'000'000;

// Ids name art files and are joined into keys: lower-case letters, digits and underscores.
bool fam_plain_id(std::string_view id) {
    // The colon is excluded along with everything else outside the set, and copy keys depend on
    // that, because `parse` splits at the colon.
    if (id.empty() || id.size() > 40)
        return false;
    return std::all_of(id.begin(), id.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
}

bool fam_is_element(std::string_view id) {
    // The stat step finds the affinity to raise by comparing the familiar's id with these same
    // names, so an attribute id outside them would give no bonus.
    return std::any_of(ELEMENT_FRACTIONS.begin(), ELEMENT_FRACTIONS.end(),
                       [&](const auto &entry) { return entry.first == id; });
}

// A list of exactly KINDS numbers from `lo` to `hi` at `key` of a row.
template <class Out>
void fam_columns(const content_error::Fields &f, std::string_view key, std::array<Out, KINDS> &out, double lo,
                 double hi, bool whole) {
    const List *values = f.list(key, true);
    if (!values)
        return;
    if (values->size() != KINDS) {
        f.fail(key, "not a list of four numbers");
        return;
    }
    // A bad entry is reported by its index and skipped, leaving its default value, so one load
    // names all the bad entries of the list.
    for (size_t i = 0; i < KINDS; ++i) {
        const Value *v = &(*values)[i];
        if (whole ? !validator_kit::whole_in(v, lo, hi) : !validator_kit::number_in(v, lo, hi)) {
            f.fail(std::string(key) + "[" + std::to_string(i) + "]",
                   fill("not a number from %s to %s",
                        {content_error::number_text(lo), content_error::number_text(hi)}));
            continue;
        }
        out[i] = Out(*json::number_of(*v));
    }
}

void fam_load_slots(const content_error::Fields &top, Content &c) {
    const std::optional<content_error::Fields> sub = top.record("slots", true);
    if (!sub)
        return;
    const content_error::Fields &f = *sub;
    // One set serves all slots, so an id may appear once in the whole table. `slot_index` answers
    // the first match and would hide a second one.
    std::set<std::string, std::less<>> seen;
    for (size_t s = 0; s < SLOTS.size(); ++s) {
        const List *ids = f.list(SLOTS[s], true);
        if (!ids)
            continue;
        if (ids->size() != KINDS) {
            f.fail(SLOTS[s], "not a list of four ids");
            continue;
        }
        for (size_t i = 0; i < KINDS; ++i) {
            const std::string where = std::string(SLOTS[s]) + "[" + std::to_string(i) + "]";
            const Value &id = (*ids)[i];
            if (!id.is_string() || !fam_plain_id(id.get_string())) {
                f.fail(where, "not an id of lower-case letters, digits and underscores");
                continue;
            }
            const std::string text(id.get_string());
            if (SLOTS[s] == ATTRIBUTE && !fam_is_element(text)) {
                f.fail(where, "not fire, water, wind or earth");
                continue;
            }
            // A repeated id is reported but still stored; the error keeps the document from
            // counting as loaded.
            if (!seen.insert(text).second)
                f.fail(where, "another familiar has this id");
            c.slots[s][i] = text;
        }
    }
    // The flat list follows slot order and gives each id one place, which makes the ids equally
    // likely in a draw. Entries that failed above arrive here as empty texts, which the name check
    // in `load` skips.
    for (const auto &slot : c.slots)
        for (const std::string &id : slot)
            c.ids.push_back(id);
}

void fam_load_skills(const content_error::Fields &top, Content &c) {
    const List *rows = top.each_record("skills", true, [&](size_t, const content_error::Fields &f) {
        SkillRow row;
        fam_columns(f, "attribute", row.attribute, 0.0, 1e6, false);
        fam_columns(f, "hits", row.hits, 0.0, 1000.0, true);
        f.whole("grade", row.grade, 0, 6, true);
        // Each pair is split over two arrays with the same index: reach steps go to `range` and
        // the percent to `percent`.
        if (const List *pairs = f.list("range", true)) {
            if (pairs->size() != KINDS)
                f.fail("range", "not a list of four pairs");
            for (size_t i = 0; i < pairs->size() && i < KINDS; ++i) {
                const List *pair = (*pairs)[i].if_array();
                if (!pair || pair->size() != 2 || !validator_kit::number_in(&(*pair)[0], 0.0, 1e4) ||
                    !validator_kit::number_in(&(*pair)[1], 0.0, 1e6)) {
                    f.fail("range[" + std::to_string(i) + "]", "not a pair of reach steps and a percent");
                    continue;
                }
                row.range[i] = *json::number_of((*pair)[0]);
                row.percent[i] = *json::number_of((*pair)[1]);
            }
        }
        // Rows are kept even after an error, so a row's position remains its level for `skill`.
        c.skills.push_back(row);
    });
    if (rows && rows->empty())
        top.fail("skills", "no rows");
}

void fam_load_levels(const content_error::Fields &top, Content &c) {
    // Remembers the error count so that the total of the weights is judged only when the rows
    // themselves were read without errors; otherwise one bad weight would be reported twice.
    const size_t before = top.errors.size();
    top.each_record("levels", true, [&](size_t i, const content_error::Fields &f) {
        LevelRow row;
        // `combine_quote` uses a level directly as an index into this table, so each row must sit
        // at its own level.
        if (f.whole("level", row.level, 0, 1000, true) && row.level != int64_t(i))
            f.fail("level", "not the row's own index");
        f.real("gacha", row.gacha, 0.0, 100.0, true);
        f.real("upgrade_prob", row.upgrade_prob, -100.0, 100.0, true);
        f.whole("soul_cost", row.soul_cost, 0, SOUL_CAP, true);
        c.levels.push_back(row);
    });
    if (c.levels.empty()) {
        top.fail("levels", "no rows");
        return;
    }
    double total = 0.0;
    for (const LevelRow &row : c.levels)
        total += row.gacha;
    // The odds sheet prints the weights as percents.
    if (top.errors.size() == before && std::fabs(total - 100.0) > 1e-6)
        top.fail("levels", "the gacha weights do not total 100");
    // A combine on the last level would make a level past the table.
    if (c.levels.back().upgrade_prob > 0.0)
        top.fail("levels[" + std::to_string(c.levels.size() - 1) + "].upgrade_prob",
                 "the top level cannot rise further: not 0 or less");
}

void fam_load_extras(const content_error::Fields &top, Content &c) {
    const std::optional<content_error::Fields> sub = top.record("extras", true);
    if (!sub)
        return;
    const content_error::Fields &f = *sub;
    Extras &e = c.extras;
    f.whole("presets_max", e.presets_max, 0, 100, true);
    f.whole("presets", e.presets, 0, 100, true);
    f.whole("presets_level", e.presets_level, 0, 1000, true);
    f.whole("presets_max_level", e.presets_max_level, 0, 1000, true);
    f.whole("sanctuary_level", e.sanctuary_level, 0, 1000, true);
    f.real("sanctuary_bonus", e.sanctuary_bonus, 0.0, 1e6, true);
    // The save check limits the list of covens to `presets_max`. If the lower tier could open more
    // than that, saving a coven would produce a record that fails the check.
    if (e.presets > e.presets_max)
        f.fail("presets", "more than presets_max");
}

void fam_load_mastery(const content_error::Fields &top, Content &c) {
    const std::optional<content_error::Fields> sub = top.record("mastery", true);
    if (!sub)
        return;
    const content_error::Fields &f = *sub;
    for (size_t s = 0; s < SLOTS.size(); ++s) {
        std::vector<MasteryRow> &rows = c.mastery[s];
        f.each_record(SLOTS[s], true, [&](size_t, const content_error::Fields &row) {
            MasteryRow r;
            row.whole("need", r.need, 0, FAM_COUNT_MAX, true);
            row.real("equip_atk", r.bonus.equip_atk, 0.0, 1e6, true);
            row.real("equip_hp", r.bonus.equip_hp, 0.0, 1e6, true);
            row.real("attribute", r.bonus.attribute, 0.0, 1e6, true);
            row.real("familiar_atk", r.bonus.familiar_atk, 0.0, 1e6, true);
            row.real("player_atk", r.bonus.player_atk, 0.0, 1e6, true);
            rows.push_back(r);
        });
        if (rows.empty())
            f.fail(SLOTS[s], "no rows");
        // Row 0 is the starting level: its bonuses never count.
        std::vector<MasteryBonus> &sums = c.mastery_sums[s];
        // There is at least one entry, so level 0 has a zero sum to read even when a slot has no
        // rows.
        sums.assign(std::max<size_t>(1, rows.size()), MasteryBonus{});
        // Each sum extends the one before it, so a level's entry holds all bonuses up to it.
        // Attack values of 9, 2 and 3 in rows 0 to 2 give sums of 0, 2 and 5.
        for (size_t i = 1; i < rows.size(); ++i) {
            const MasteryBonus &b = rows[i].bonus;
            MasteryBonus &sum = sums[i];
            sum = sums[i - 1];
            sum.equip_atk += b.equip_atk;
            sum.equip_hp += b.equip_hp;
            sum.attribute += b.attribute;
            sum.familiar_atk += b.familiar_atk;
            sum.player_atk += b.player_atk;
        }
    }
}

void fam_load_tables(const content_error::Fields &top, Content &c) {
    // The rows are indexed by the level of the combined material, and each holds the points for a
    // success, then for a failure. A skipped bad row would shift the later ones, but its error
    // already keeps the document from loading.
    if (const List *pairs = top.list("mastery_gain", true)) {
        for (size_t i = 0; i < pairs->size(); ++i) {
            const List *pair = (*pairs)[i].if_array();
            if (!pair || pair->size() != 2 ||
                !validator_kit::whole_in(&(*pair)[0], 0.0, double(FAM_COUNT_MAX)) ||
                !validator_kit::whole_in(&(*pair)[1], 0.0, double(FAM_COUNT_MAX))) {
                top.fail("mastery_gain[" + std::to_string(i) + "]", "not a pair of whole points");
                continue;
            }
            c.mastery_gain.emplace_back(json::whole((*pair)[0]), json::whole((*pair)[1]));
        }
        if (pairs->empty())
            top.fail("mastery_gain", "no rows");
    }
    // Starts below 0 so that a first need of 0 passes. Equal needs are accepted, and the highest
    // need so far is the measure: in 10, 5, 7 both 5 and 7 are reported. `altar_level` counts on
    // this order.
    int64_t last_need = -1;
    top.each_record("altar", true, [&](size_t, const content_error::Fields &f) {
        AltarRow row;
        if (f.whole("need", row.need, 0, FAM_COUNT_MAX, true) && row.need < last_need)
            f.fail("need", "below the row before it");
        last_need = std::max(last_need, row.need);
        f.real("skill", row.skill, 0.0, 1e6, true);
        f.real("soul", row.soul, 0.0, 1e6, true);
        c.altar.push_back(row);
    });
    const List *crypt = top.each_record("sanctuary", true, [&](size_t, const content_error::Fields &f) {
        CryptRow row;
        f.whole("bonus_demon", row.bonus_demon, 0, 10000, true);
        f.real("orbs", row.orbs, 0.0, 1e12, true);
        f.real("minutes", row.minutes, 0.0, 1e6, true);
        c.sanctuary.push_back(row);
    });
    if (crypt && crypt->empty())
        top.fail("sanctuary", "no rows");
    // One factor per familiar level, applied to the crypt's yield of the placed copy.
    if (const List *factors = top.list("level_soul", true)) {
        for (size_t i = 0; i < factors->size(); ++i) {
            const Value *f = &(*factors)[i];
            if (!validator_kit::number_in(f, 0.0, 1e12)) {
                top.fail("level_soul[" + std::to_string(i) + "]", "not a number from 0 to 1e+12");
                continue;
            }
            c.level_soul.push_back(*json::number_of(*f));
        }
        if (factors->empty())
            top.fail("level_soul", "no rows");
    }
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Content>();
    const content_cache::Document read = content_error::required(files, PATH, errors);
    if (!read.ok())
        return made;
    // The error list is passed in and may already hold entries, so only those added from here on
    // decide whether this document is loaded.
    const size_t before = errors.size();
    Content &c = *made;
    const content_error::Fields top{PATH, read.doc, "", errors};
    fam_load_slots(top, c);
    fam_load_skills(top, c);
    fam_load_levels(top, c);
    top.whole("price1", c.price1, 0, FAM_PRICE_MAX, true);
    top.whole("price11", c.price11, 0, FAM_PRICE_MAX, true);
    top.whole("bonus_need", c.bonus_need, 1, FAM_COUNT_MAX, true);
    // Depends on the levels table being read first. A guaranteed copy with a level outside that
    // table would have a key that `valid_key` refuses.
    if (top.whole("bonus_level", c.bonus_level, 0, 1000, true) && c.bonus_level >= c.level_count())
        top.fail("bonus_level", "not a level of the levels table");
    top.real("min_prob", c.min_prob, 0.0, 100.0, true);
    top.whole("max_material", c.max_material, 1, 1000, true);
    top.real("cooldown", c.cooldown, 0.0, 86400.0, true);
    top.real("soul_growth", c.soul_growth, 0.0, 1e6);
    if (const Value *names = top.present("names", true); names && !names->is_object()) {
        top.fail("names", "not a record");
    } else if (names) {
        for (const auto &entry : names->get_object()) {
            if (!entry.value().is_string() || entry.value().get_string().empty())
                top.fail("names." + std::string(entry.key()), "not a non-empty text");
            else
                c.names.emplace(std::string(entry.key()), std::string(entry.value().get_string()));
        }
        // Runs after the slots are read, since it needs their ids. Names of other ids are kept
        // without complaint.
        for (const std::string &id : c.ids)
            if (!id.empty() && !c.names.contains(id))
                top.fail("names." + id, "missing");
    }
    fam_load_extras(top, c);
    fam_load_mastery(top, c);
    fam_load_tables(top, c);
    // One error anywhere leaves the flag false, and then summoning is refused and a save holding
    // the sub-state does not validate, even though the tables are partly filled.
    c.loaded = errors.size() == before;
    return made;
}

int Content::slot_index(std::string_view id) const {
    for (size_t s = 0; s < slots.size(); ++s)
        for (const std::string &known : slots[s])
            if (known == id)
                return int(s);
    return -1;
}

// Searches all slots, so the answer alone does not tell which slot the id belongs to; a caller
// that needs one slot must also ask `slot_index`.
int Content::column(std::string_view id) const {
    for (const auto &slot : slots)
        for (size_t i = 0; i < slot.size(); ++i)
            if (slot[i] == id)
                return int(i);
    return -1;
}

std::string Content::name(std::string_view id) const {
    // An id without a name is shown as the id itself.
    const auto it = names.find(id);
    return it != names.end() ? it->second : std::string(id);
}

// Copy keys.

std::string key(std::string_view id, int64_t level) {
    return std::string(id) + ":" + std::to_string(level);
}

Copy parse(std::string_view k) {
    // Exactly one colon is required: "fire" and "fire:3:1" both give an empty copy, which callers
    // recognise by its empty id.
    const size_t colon = k.find(':');
    if (colon == std::string_view::npos || k.find(':', colon + 1) != std::string_view::npos)
        return {};
    Copy out;
    out.id = std::string(k.substr(0, colon));
    const std::string_view digits = k.substr(colon + 1);
    int64_t level = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    // Lenient on purpose of reading: no digits or a number too large gives level 0, a minus sign
    // is accepted, and text after the number is ignored, so "fire:3x" reads as level 3. Use
    // `valid_key` where the exact form matters.
    out.level = error == std::errc() && end != digits.data() ? level : 0;
    return out;
}

bool valid_key(const Content &c, std::string_view k) {
    const Copy copy = parse(k);
    // Building the key again and comparing it refuses other spellings such as "fire:03" or
    // "fire:3x". Each copy therefore has one key, and its count cannot be split over several
    // entries.
    return !copy.id.empty() && c.slot_index(copy.id) >= 0 && key(copy.id, copy.level) == k &&
           copy.level >= 0 && copy.level < c.level_count();
}

// The saved sub-state.

Dict empty() {
    // The keys of the extras are left out; they appear on first use, and the save check accepts
    // their absence.
    return Dict{{"version", 1}, {"revision", 0}, {"owned", Dict{}}, {"equipped", Dict{}},
                {"draws", 0},   {"bonus", 0},    {"soul", 0}};
}

Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    // Answers a copy, so operations can edit it freely and drop it on refusal. A value that is not
    // a record is treated like an absent one.
    return v && v->is_object() ? v->get_object() : empty();
}

std::string slot_of(const Content &c, std::string_view id) {
    const int s = c.slot_index(id);
    return s < 0 ? std::string() : std::string(SLOTS[size_t(s)]);
}

const SkillRow &skill(const Content &c, int64_t level) {
    // A static row gives the returned reference something lasting to point at when the table is
    // empty.
    static const SkillRow none;
    if (c.skills.empty())
        return none;
    // Levels past the table use the last row's skill, so the table may be shorter than the levels
    // table.
    return c.skills[size_t(std::clamp<int64_t>(level, 0, int64_t(c.skills.size()) - 1))];
}

Equipped equipped(const Dict &state, std::string_view slot) {
    const std::string k = json::text(json::rec(json::rec(state, KEY), "equipped"), slot);
    if (k.empty())
        return {};
    // The key is only split here, not checked against the document or the owned counts. A damaged
    // key without a proper colon reads as an empty slot.
    const Copy copy = parse(k);
    if (copy.id.empty())
        return {};
    return Equipped{copy.id, std::max<int64_t>(0, copy.level)};
}

std::string prime_name(const Content &c, const Dict &state) {
    std::string out;
    // The names are joined in slot order with nothing between them, and empty slots add nothing.
    for (std::string_view slot : SLOTS)
        if (const Equipped e = equipped(state, slot); !e.id.empty())
            out += c.name(e.id);
    return out;
}

std::string element(const Dict &state) {
    // The loader allows only element names in this slot, so the id doubles as the element.
    return equipped(state, ATTRIBUTE).id;
}

int64_t reserved(const Dict &state, std::string_view k) {
    const Dict &record = json::rec(state, KEY);
    int64_t n = 0;
    const Dict &slots = json::rec(record, "equipped");
    for (std::string_view slot : SLOTS)
        n += json::text(slots, slot) == k ? 1 : 0;
    // The crypt holds a copy as a worn slot does: of three owned copies with one worn and one
    // placed, two are reserved and one is free to combine.
    n += json::text(json::rec(record, "sanctuary"), "key") == k ? 1 : 0;
    return n;
}

// Validation.

namespace {

bool fam_whole_at_least_zero(const Dict &record, std::string_view key, double cap = 9e15) {
    // An absent counter passes, as the readers take it for 0. The default cap lies just below
    // 2^53, up to which doubles hold whole numbers exactly.
    return validator_kit::absent_or_whole_in(record, key, 0.0, cap);
}

// "" or a valid key of an id of `slot`.
bool fam_slot_key(const Content &c, std::string_view slot, const Value &v) {
    if (!v.is_string())
        return false;
    const std::string_view k = v.get_string();
    return k.empty() || (valid_key(c, k) && slot_of(c, parse(k).id) == slot);
}

bool fam_is_slot(std::string_view name) {
    return std::find(SLOTS.begin(), SLOTS.end(), name) != SLOTS.end();
}

const char *fam_invalid_reason(const Content &c, const Dict &r) {
    // Rules run in order and the first broken one is answered, null meaning none. Later checks
    // rely on earlier ones: the loops below read `owned` and `slots` as records because this part
    // has proved that they are.
    if (!validator_kit::whole_in(r.if_contains("version"), 1.0, 1.0))
        return "version must be 1";
    const Value *owned = r.if_contains("owned");
    const Value *slots = r.if_contains("equipped");
    if (!validator_kit::is_record(owned) || !validator_kit::is_record(slots))
        return "owned and equipped must be records";
    for (const char *counter : {"revision", "draws", "bonus"})
        if (!fam_whole_at_least_zero(r, counter))
            return "a counter must be a whole number of 0 or more";
    if (!fam_whole_at_least_zero(r, "soul", double(SOUL_CAP)))
        return "soul must be a whole number from 0 to its cap";
    for (const auto &entry : owned->get_object()) {
        if (!valid_key(c, entry.key()))
            return "an owned key is not a familiar's";
        // A count of 0 is refused, which is why a combine erases a key when its last copy is
        // spent.
        if (!validator_kit::whole_in(&entry.value(), 1.0, 9e15))
            return "an owned count must be a whole number of 1 or more";
    }
    for (const auto &entry : slots->get_object()) {
        if (!fam_is_slot(entry.key()) || !fam_slot_key(c, entry.key(), entry.value()))
            return "an equipped key does not fit its slot";
        // Reading the text needs no further test, because `fam_slot_key` has just refused anything
        // but a string.
        const std::string_view k = entry.value().get_string();
        if (!k.empty() && !owned->get_object().contains(k))
            return "an equipped key is not owned";
    }
    // Ownership is not asked of covens: a combine may use up a familiar that a coven still names,
    // and `load_preset` tests for that when the coven is chosen.
    if (const Value *presets = r.if_contains("presets")) {
        if (!presets->is_array() || int64_t(presets->get_array().size()) > c.extras.presets_max)
            return "presets must be a list within the most covens";
        for (const Value &preset : presets->get_array()) {
            if (!preset.is_object())
                return "a preset must be a record";
            for (const auto &entry : preset.get_object())
                if (!fam_is_slot(entry.key()) || !fam_slot_key(c, entry.key(), entry.value()))
                    return "a preset key does not fit its slot";
        }
    }
    // With five covens the index runs from 0 to 4. The inner maximum keeps the upper bound at 0
    // rather than -1 when the document allows none.
    if (!validator_kit::absent_or_whole_in(r, "preset", 0.0,
                                           double(std::max<int64_t>(1, c.extras.presets_max) - 1)))
        return "preset must be a coven's index";
    if (const Value *crypt = r.if_contains("sanctuary")) {
        if (!crypt->is_object())
            return "sanctuary must be a record";
        // A placed key needs a known familiar but not an owned one; `harvest_amount` answers 0 for
        // a copy that is gone.
        const Value *k = crypt->get_object().if_contains("key");
        if (k && (!k->is_string() || (!k->get_string().empty() && !valid_key(c, k->get_string()))))
            return "the crypt's key is not a familiar's";
        if (!fam_whole_at_least_zero(crypt->get_object(), "since"))
            return "the crypt's since must be a whole number of 0 or more";
    }
    if (const Value *mastery = r.if_contains("mastery")) {
        if (!mastery->is_object())
            return "mastery must be a record";
        for (const auto &entry : mastery->get_object()) {
            if (!fam_is_slot(entry.key()) || !entry.value().is_object())
                return "mastery must hold records of slots";
            const Dict &m = entry.value().get_object();
            // Both numbers are required once a slot has a record. The level is not compared with
            // the mastery table, because `mastery_totals` limits it when reading.
            if (!validator_kit::whole_in(m.if_contains("level"), 0.0, 9e15) ||
                !validator_kit::whole_in(m.if_contains("points"), 0.0, 9e15))
                return "a mastery record needs a whole level and points";
        }
    }
    return nullptr;
}

} // namespace

bool valid(const Content &c, const Dict &state) {
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    // A state without the sub-state is valid, but one that has it needs the loaded document, as
    // the keys cannot be judged without the tables.
    return v->is_object() && c.loaded && !fam_invalid_reason(c, v->get_object());
}

bool valid(const Dict &state, SaveCheck &check) {
    const Content &c = doc(check.data);
    return feature_kit::valid_record(state, KEY, c.loaded, check, [&](const Dict &r) {
        if (const char *why = fam_invalid_reason(c, r))
            return validator_kit::fail(check, KEY, why);
        return true;
    });
}

// Operations.

namespace {

int64_t fam_counter(const Dict &record, std::string_view key) {
    return std::max<int64_t>(0, json::whole(record, key));
}

void fam_add_copy(Dict &record, const std::string &k) {
    Dict &owned = json::rec_mut(record, "owned");
    owned[k] = std::min(FAM_COUNT_MAX, fam_counter(owned, k) + 1);
}

// The level of one draw: a walk down the weights.
int64_t fam_roll_level(const Content &c, Rng &rng) {
    // The roll is scaled to the weights' actual sum. With weights 70, 25 and 5, a roll of 0.8
    // starts at 80, the first row leaves 10, and the second takes it below 0, so level 1 is drawn.
    double total = 0.0;
    for (const LevelRow &row : c.levels)
        total += row.gacha;
    double left = rng.randf() * total;
    for (const LevelRow &row : c.levels) {
        left -= row.gacha;
        if (left <= 0.0)
            return row.level;
    }
    // Reached if rounding leaves a small remainder after the last row.
    return 0;
}

const std::string &fam_draw_id(const Content &c, Rng &rng) {
    // The list must not be empty, because its size is the divisor; `summon` checks this before it
    // draws.
    return c.ids[size_t(rng.randi()) % c.ids.size()];
}

// Stores `record` with its revision raised and saves; a failed save puts the state and the generator
// back and answers false.
bool fam_store_and_commit(GameState &game, Dict snapshot, Dict record, uint64_t rng_before,
                          bool recalculate) {
    // Raised on the copy before it is stored, so the revision and the change it counts are saved
    // together.
    record["revision"] = std::min(FAM_COUNT_MAX, fam_counter(record, "revision") + 1);
    game.state()[KEY] = std::move(record);
    if (recalculate)
        game.recalculate();
    if (game.commit_path_transaction(std::move(snapshot)))
        return true;
    // The generator is put back separately from the state, so repeating an operation after a
    // failed save rolls the same numbers again.
    game.rng().set_state(rng_before);
    return false;
}

List fam_texts(const std::vector<std::string> &keys) {
    List out;
    out.reserve(keys.size());
    for (const std::string &k : keys)
        out.emplace_back(k);
    return out;
}

} // namespace

Dict summon(GameState &game, int64_t count, bool free) {
    const Content &c = doc(game);
    if (count != 1 && count != 11 && count != 33)
        return game.result(false, "Choose x1, x11 or x33.");
    if (!c.loaded || c.ids.empty())
        return game.result(false, "Wraithkin cannot be summoned now.");
    // A draw of 33 costs three packs of 11: with prices of 100 and 1000, the three choices cost
    // 100, 1000 and 3000.
    const int64_t price = free ? 0 : count == 33 ? 3 * c.price11 : count == 11 ? c.price11 : c.price1 * count;
    const int64_t diamonds = std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), "diamond"));
    if (diamonds < price)
        return game.result(false, "More Diamonds needed.");

    // Both are taken before the first roll and the first write, since the failure path returns to
    // exactly this point.
    const uint64_t rng_before = game.rng().state();
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    std::vector<std::string> got;
    // The loader demands a bonus need of at least 1, so a draw adds at most one bonus copy and
    // twice the count is enough room.
    got.reserve(size_t(count) * 2);
    Rng &rng = game.rng();
    for (int64_t i = 0; i < count; ++i) {
        const std::string &id = fam_draw_id(c, rng);
        got.push_back(key(id, fam_roll_level(c, rng)));
        fam_add_copy(record, got.back());
        record["draws"] = std::min(FAM_COUNT_MAX, fam_counter(record, "draws") + 1);
        // The bonus counter runs on between summons. With a need of 10 and a saved count of 8, an
        // x11 summon gives its bonus copy on the second draw, ends with 9 on the counter and
        // yields 12 copies. Bonus copies advance neither this counter nor `draws`.
        int64_t bonus = fam_counter(record, "bonus") + 1;
        if (bonus >= c.bonus_need) {
            bonus -= c.bonus_need;
            got.push_back(key(fam_draw_id(c, rng), c.bonus_level));
            fam_add_copy(record, got.back());
        }
        record["bonus"] = bonus;
    }
    // The wallet is changed in the live state, after the snapshot, so a failed save gives the
    // Diamonds back together with the rest.
    if (price > 0)
        json::rec_mut(game.state(), "wallets")["diamond"] = diamonds - price;
    if (!fam_store_and_commit(game, std::move(snapshot), std::move(record), rng_before, false))
        return game.result(false, "The summon could not be saved.");
    // Reported once the draw stands.
    if (price > 0)
        game.analytics().spend("diamond", price, "familiar_summon");
    return game.result(true, fill("%d wraithkin", {int64_t(got.size())}), Dict{{"got", fam_texts(got)}});
}

Dict combine_quote(const Content &c, const Dict &state, const std::vector<std::string> &picks) {
    Dict quote{{"ok", false}, {"reason", ""}};
    if (picks.empty() || int64_t(picks.size()) > c.max_material) {
        quote["reason"] = "count";
        return quote;
    }
    // -1 means that no pick has been read yet; the first one sets the level and the slot that the
    // others must match.
    int64_t level = -1;
    std::string group;
    std::map<std::string, int64_t, std::less<>> needed;
    for (const std::string &pick : picks) {
        const Copy copy = parse(pick);
        const std::string slot = slot_of(c, copy.id);
        if (level >= 0 && copy.level != level) {
            quote["reason"] = "level";
            return quote;
        }
        if (!group.empty() && slot != group) {
            quote["reason"] = "group";
            return quote;
        }
        level = copy.level;
        group = slot;
        // Repeated picks are counted per key, so choosing one key twice requires two free copies
        // of it.
        ++needed[pick];
    }
    const Dict &owned = json::rec(json::rec(state, KEY), "owned");
    for (const auto &[k, n] : needed) {
        // This also catches picks with an unknown id, whose empty slot name passes the group test
        // above. Worn and placed copies are not available: three owned with two reserved cannot
        // cover two picks.
        if (!valid_key(c, k) || json::whole(owned, k) - reserved(state, k) < n) {
            quote["reason"] = "copies";
            return quote;
        }
    }
    // The index is in range because each pick has passed `valid_key`, which limits the level to
    // this table.
    const LevelRow &row = c.levels[size_t(level)];
    if (row.upgrade_prob <= 0.0) {
        quote["reason"] = "max";
        return quote;
    }
    // The row's probability counts once per pick: at 15, four picks give 60 percent and eight stop
    // at 100. A low product is raised to the document's minimum.
    const double chance =
        std::clamp(std::max(c.min_prob, row.upgrade_prob * double(picks.size())), 0.0, 100.0);
    quote["level"] = level;
    quote["chance"] = chance;
    quote["soul"] = row.soul_cost;
    quote["group"] = group;
    // Tested last, after the level, chance, price and group are filled in, so a quote that lacks
    // only soul still carries these figures.
    if (fam_counter(json::rec(state, KEY), "soul") < row.soul_cost) {
        quote["reason"] = "soul";
        return quote;
    }
    quote["ok"] = true;
    return quote;
}

Dict combine(GameState &game, const std::vector<std::string> &picks) {
    const Content &c = doc(game);
    // The quote is made again from the current state, so the picks, the price and the chance all
    // hold at the moment of spending.
    const Dict quote = combine_quote(c, game.state(), picks);
    if (!json::flag(quote, "ok")) {
        const std::string reason = json::text(quote, "reason");
        const char *message = reason == "soul"     ? "More Wraith Soul needed."
                              : reason == "copies" ? "Not enough spare wraithkin."
                              : reason == "level"  ? "Choose wraithkin of one level."
                              : reason == "group"  ? "Choose wraithkin of one kind."
                              : reason == "max"    ? "This level cannot rise further."
                                                   : "Choose wraithkin to combine.";
        return game.result(false, message);
    }
    const int64_t level = json::whole(quote, "level");
    const std::string group = json::text(quote, "group");
    const uint64_t rng_before = game.rng().state();
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    Dict &owned = json::rec_mut(record, "owned");
    for (const std::string &pick : picks) {
        const int64_t left = fam_counter(owned, pick) - 1;
        // The quote has already shown that enough copies exist, so the count reaches 0 at the
        // lowest, and then the key must go for the save check to pass.
        if (left > 0)
            owned[pick] = left;
        else
            json::erase_stable(owned, pick);
    }
    record["soul"] = fam_counter(record, "soul") - json::whole(quote, "soul");

    Rng &rng = game.rng();
    // The win is rolled before any kind is chosen. A roll of 0.42 counts as 42, which wins at a
    // chance of 60 and loses at 40.
    const bool win = rng.randf() * 100.0 < json::num(quote, "chance");
    std::string id = parse(picks.front()).id;
    const bool one_id =
        std::all_of(picks.begin(), picks.end(), [&](const std::string &p) { return parse(p).id == id; });
    // Picks of one kind keep that kind. Mixed picks draw again among all the kinds of their slot,
    // so the result can be one that was not among the picks.
    if (!one_id) {
        const auto &ids = c.slots[size_t(c.slot_index(id))];
        id = ids[size_t(rng.randi()) % ids.size()];
    }
    // A failure still returns one copy at the old level. The raised level exists in the table,
    // because the loader refuses a last row that can rise and the quote refuses rows that cannot.
    const std::string got = key(id, win ? level + 1 : level);
    fam_add_copy(record, got);
    // Points are added to the same working copy, so they are saved or undone together with the
    // combine; a failure earns points too when its pair grants them.
    familiar_extras::gain(c, record, group, level, win);
    if (!fam_store_and_commit(game, std::move(snapshot), std::move(record), rng_before, true))
        return game.result(false, "The combine could not be saved.");
    return game.result(true, std::string(win ? "Success! " : "Failed. ") + got,
                       Dict{{"got", List{Value(got)}}, {"win", win}});
}

Dict equip(GameState &game, std::string_view k) {
    const Content &c = doc(game);
    // The slot follows from the familiar's id, so whatever was worn there is replaced and returns
    // to the free copies.
    const std::string slot = slot_of(c, parse(k).id);
    if (slot.empty() || !valid_key(c, k) ||
        json::whole(json::rec(json::rec(game.state(), KEY), "owned"), k) < 1)
        return game.result(false, "Not owned.");
    // Nothing is rolled here; the generator's state is noted because the shared commit step asks
    // for it.
    const uint64_t rng_before = game.rng().state();
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    json::rec_mut(record, "equipped")[slot] = k;
    if (!fam_store_and_commit(game, std::move(snapshot), std::move(record), rng_before, true))
        return game.result(false, "Could not be saved.");
    // Composed after the commit, so the joined name already includes the new familiar.
    return game.result(true, fill("%s · %s", {c.name(parse(k).id), prime_name(c, game.state())}));
}

int64_t soul_per_kill(const Content &c, int64_t stage) {
    const double growth = std::pow(c.soul_growth, double(stage));
    // With a growth of 1, stage 20 gives 4 soul, while stage 3 would give 0.6 and is raised to 1.
    const double raw = std::max(1.0, double(stage) / 5.0) * growth;
    // A result that is not a number would pass through the clamp and cannot be converted to an
    // integer; an infinite one is simply cut to the maximum.
    if (std::isnan(raw))
        return 1;
    return int64_t(std::clamp(raw, 1.0, SOUL_PER_KILL_MAX));
}

void on_kill(GameState &game) {
    Value *v = game.state().if_contains(KEY);
    // Kills pay nothing until an operation has stored the sub-state.
    if (!v || !v->is_object())
        return;
    Dict &record = v->get_object();
    const int64_t stage = game.combat().stage > 0 ? game.combat().stage : 1;
    const int64_t soul = fam_counter(record, "soul");
    const int64_t income = soul_per_kill(doc(game), stage);
    // Comparing with the cap minus the income avoids adding first, and the balance stops at the
    // cap that the save check enforces. The revision is not raised and nothing is saved here.
    record["soul"] = soul >= SOUL_CAP - income ? SOUL_CAP : soul + income;
}

// Stats.

void apply_to_stats(const Content &c, HeroStats &stats, const Dict &state) {
    familiar_extras::apply_to_stats(c, stats, state);
    const Equipped attribute = equipped(state, ATTRIBUTE);
    const int column = c.column(attribute.id);
    // `column` also finds ids of the other slots, so the familiar must be confirmed as one of the
    // first slot, whose four columns the skill row describes.
    if (attribute.id.empty() || column < 0 || c.slot_index(attribute.id) != 0)
        return;
    const double percent = skill(c, attribute.level).attribute[size_t(column)];
    // The percent is added as a fraction on top of the mastery bonus the extras may have given the
    // same element: 25 adds 0.25. The record below keeps the familiar's own share as a plain
    // percent.
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        if (name == attribute.id)
            stats.witness_affinity.*member += percent / 100.0;
    stats.familiar_element_percent = Dict{{attribute.id, percent}};
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(doc(game), stats, game.state());
}

} // namespace familiars

debug_grants::Done familiars::debug_wraithkin(GameState &game) {
    return debug_grants::transaction(game, [&] {
        const familiars::Content &c = familiars::doc(game);
        Dict record = familiars::view(game.state());
        Dict &owned = json::rec_mut(record, "owned");
        for (const char *id : {"fire", "water", "wind", "earth"}) {
            const std::string k = familiars::key(id, DEBUG_WRAITHKIN_LEVEL);
            // Elements whose key the document does not know, by id or by level, are passed over,
            // since storing them would fail the save check.
            if (!familiars::valid_key(c, k))
                continue;
            owned[k] =
                debug_grants::plus_capped(json::whole(owned, k), DEBUG_WRAITHKIN_COPIES, DEBUG_COUNT_MOST);
        }
        debug_grants::bump(record);
        game.state()[familiars::KEY] = std::move(record);
        return std::string();
    });
}

debug_grants::Done familiars::debug_crypt_clock(GameState &game, bool age) {
    return debug_grants::transaction(game, [&] {
        const familiar_extras::Crypt crypt = familiar_extras::sanctuary(game.state());
        if (crypt.key.empty())
            return std::string("Crypt: empty");
        const familiars::Content &c = familiars::doc(game);
        const double now = std::floor(server_time::unix_now(game));
        const int64_t period = familiar_extras::period(c, game.state());
        const int64_t ready = familiar_extras::harvests_ready(c, game.state(), now);
        // A clock behind the saved start counts as no time run, which keeps the remainder in the
        // message from going negative.
        const int64_t run = std::max<int64_t>(0, int64_t(now) - crypt.since);
        // The second part shows the time already run in the current period: with a period of 3600
        // and 4000 seconds run, it reads 1 ready and 6m/60m.
        std::string message =
            fill("Crypt: ready %d · next %dm/%dm", {ready, (run % period) / 60, period / 60});
        // Moves the start back by two and a half periods, 9000 seconds for a period of 3600, so
        // two more periods become ready and half a one is added to the running part. The message
        // was built beforehand and shows the crypt before this change.
        if (age) {
            Dict record = familiars::view(game.state());
            // The save check asks for a start of 0 or later.
            record["sanctuary"] =
                Dict{{"key", crypt.key}, {"since", std::max<int64_t>(0, crypt.since - period * 5 / 2)}};
            game.state()[familiars::KEY] = std::move(record);
        }
        return message;
    });
}
