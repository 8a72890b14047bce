/*
 * Decides whether a state document may be accepted as a saved game, and brings older documents up
 * to the current shape while doing so. save::_valid_state is the way in: it grows the stage
 * catalogue if asked, takes the content's read lock, judges the wallets and the feature records,
 * then hands over to Core. Core runs its checks in a fixed order, because the early ones prove the
 * shapes that later ones read without testing. The first refusal ends the run, its reason passing
 * through the SaveCheck by way of `fail`. Missing records, the slot floor and the offline seconds
 * are written into the candidate itself, so the caller's document can change.
 */
#include "save/validation.h"

#include "base/rng.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/features.h"
#include "game/game_state.h"
#include "game/growth_rules.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <shared_mutex>

using validator_kit::number_in;
using validator_kit::whole_in;

namespace {

// Doubles, because the range checks compare in double.
constexpr double CAP = double(GameState::CURRENCY_CAP);
constexpr double GOLD_CAP = GameState::GOLD_CAP;
// Below 2^53 (about 9.007e15), so a double holds every whole number up to this bound exactly.
constexpr double WHOLE_BOUND = 1e15;
constexpr double ACTIVE_CAP = GameState::ACTIVE_SKILL_CAP;

// Reasons read "<key>: <rule>", the key being the first word; the two reasons other parts of the game
// match on keep their own wording.
bool fail(SaveCheck &check, std::string_view reason) {
    // The whole text is compared: "skill_slots must hold at most 10 known skills, each once" still
    // goes through the split below. settings() and types() must produce these two sentences letter
    // for letter, or they lose their wording here.
    if (reason == "settings.scientific_numbers must be a bool" || reason == "skill_slots must be an array")
        return save::_reject(check, reason);
    // "settings.fps must be 30 or 60" splits at its first space into the key "settings.fps" and
    // the rule "must be 30 or 60". "inventory: every item must be a record" has a colon before
    // that space, so it is in its final form already and passes unchanged, as does a reason with
    // no space to split at.
    const size_t space = reason.find(' ');
    if (space == std::string_view::npos || space == 0 || reason[space - 1] == ':')
        return save::_reject(check, reason);
    return validator_kit::fail(check, reason.substr(0, space), reason.substr(space + 1));
}

// Text of a value for comparing: a string gives its bare characters, anything else its JSON form,
// and a missing value the empty text. Two missing values therefore compare equal.
std::string as_text(const Value *v) {
    if (!v)
        return "";
    if (v->is_string())
        return std::string(v->get_string());
    return json::print(*v).text;
}

// Null both for an unknown id and for a row that is not a record, so callers need one test. The
// pointer leads into the content table and holds only while that table stays unchanged;
// _valid_state keeps the read lock for that.
const Dict *row_of(const Dict &table, std::string_view id) {
    const Value *row = table.if_contains(id);
    return row && row->is_object() ? &row->get_object() : nullptr;
}

// Digits after an optional sign, read as a whole number that stays within `bound`. A run of digits
// too long for it reads as out of bounds rather than overflowing.
std::optional<double> bounded_whole_text(std::string_view s, double bound) {
    // The sign is dropped, not applied: "-5" gives 5, and a caller that cares must look at the
    // sign itself.
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    // Leading zeros count towards the 18 characters too. Without this cut a long run of digits
    // would go on growing the double.
    if (s.empty() || s.size() > 18)
        return std::nullopt;
    double value = 0.0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // "42" goes 0, 4, then 4 * 10 + 2 = 42.
        value = value * 10.0 + double(c - '0');
    }
    return value <= bound ? std::optional<double>(value) : std::nullopt;
}

// The skill slot list of a retired loadout or of the save: at most 10 texts, every non-empty one a
// known skill, none twice.
bool slot_list_ok(const List &slots, const ContentDB &data) {
    if (slots.size() > size_t(ACTIVE_CAP))
        return false;
    std::set<std::string> seen;
    for (const Value &v : slots) {
        if (!v.is_string())
            return false;
        const std::string id(v.get_string());
        // Empty slots are skipped before the duplicate test, so several of them may stand in one
        // list, though they count towards its length.
        if (id.empty())
            continue;
        // `insert` reports false when the id is in the set already, which is how a repeated skill
        // is caught.
        if (!data.skills.contains(id) || !seen.insert(id).second)
            return false;
    }
    return true;
}

// One-based position of the last slot that holds a known skill, or 0 when none does. With two
// known skills, ["", "a", "", "b"] gives 4: the number of slots the list needs to keep its last
// skill.
int last_known_position(const List &slots, const ContentDB &data) {
    int last = 0;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].is_string() && !slots[i].get_string().empty() &&
            data.skills.contains(slots[i].get_string()))
            last = int(i) + 1;
    return last;
}

// One run over one document. It holds references only, so the document, the check and the content
// must outlive it. Methods from class_and_gender() onwards rely on earlier ones having passed; a
// new check belongs after those that prove the shapes it reads.
struct Core {
    Dict &doc;
    SaveCheck &check;
    const ContentDB &data;
    const GameState *game;

    double highest_number() const { return double(data.max_stage()); }
    // The cast to int needs a number already known to be in range, so callers test the range first
    // and let `||` keep a bad number from getting here.
    bool stage_exists(double n) const { return data.has_stage(int(n)); }

    // Runs before types(), so it looks at the shape itself. A missing or misshapen offline_pending
    // passes here and is left for types() to refuse.
    bool offline_essence() {
        const Value *pending = doc.if_contains("offline_pending");
        if (pending && pending->is_object())
            if (!validator_kit::absent_or_whole_in(pending->get_object(), "essence_pale", 0.0, CAP))
                return fail(check,
                            "offline_pending.essence_pale must be a whole number from 0 to 1000000000000");
        return true;
    }

    // A document without the record gets an empty one, which is then judged like a loaded one.
    // Only the game can judge it, so without a game the state is refused.
    bool skill_acquisition() {
        if (!doc.contains("skill_acquisition"))
            doc["skill_acquisition"] = Dict{{"version", 1}, {"cards", Dict{}}, {"claimed", List{}}};
        if (!game || !game->valid_skill_acquisition(doc["skill_acquisition"]))
            return fail(check, "skill_acquisition is not a valid card record");
        return true;
    }

    // Same pattern as skill_acquisition(): an empty record is put in when there is none, and the
    // game has the last word.
    bool skill_auto() {
        if (!doc.contains("skill_auto"))
            doc["skill_auto"] = Dict{};
        if (!game || !game->valid_skill_auto(doc["skill_auto"]))
            return fail(check, "skill_auto is not a valid policy record");
        return true;
    }

    // Makes the identity record for a document that lacks it, when the check allows that, and then
    // tests it however it came about. With an unknown class nothing is made, and the state is
    // refused for the missing record.
    bool identity() {
        if (check.allow_identity_migration && !doc.contains("character_identity")) {
            const Value *cls = doc.if_contains("class_id");
            if (cls && cls->is_string() && data.classes.contains(cls->get_string())) {
                // The record is finished before it is inserted: `cls` points into the document,
                // and the insertion may move what it points to.
                Dict id;
                id["gender"] = as_text(doc.if_contains("gender"));
                id["origin_root_class_id"] = data.root_id(cls->get_string());
                doc["character_identity"] = std::move(id);
            }
        }
        const Value *v = doc.if_contains("character_identity");
        const Dict *id = v ? v->if_object() : nullptr;
        if (!id)
            return fail(check, "character_identity must be a record");
        // Two missing genders match here; class_and_gender() refuses that case afterwards, since
        // it demands a text.
        if (as_text(id->if_contains("gender")) != as_text(doc.if_contains("gender")))
            return fail(check, "character_identity.gender must match gender");
        const Value *origin = id->if_contains("origin_root_class_id");
        const Dict *cls =
            origin && origin->is_string() ? row_of(data.classes, origin->get_string()) : nullptr;
        // A class row without a tier counts as tier 0, a starting class.
        if (!cls || json::whole(*cls, "tier", 0) != 0 || json::num(*cls, "tier", 0.0) != 0.0)
            return fail(check, "character_identity.origin_root_class_id must name a starting class");
        return true;
    }

    // The gate for the rest of the run. Later checks reach these records and lists through at(),
    // get_object() and get_array() without testing them again, so a key read that way must be
    // proved here or by its own check first.
    bool types() {
        for (const char *key :
             {"training", "equipped", "tree_ranks", "skill_ranks", "pity", "settings", "offline_pending"})
            if (!validator_kit::is_record(doc.if_contains(key)))
                return fail(check, std::string(key) + " must be a record");
        for (const char *key : {"inventory", "overflow_items", "skill_slots", "samples", "first_clears"}) {
            if (!validator_kit::is_list(doc.if_contains(key))) {
                // This key says "array" where the others say "list", because `fail` looks for that
                // exact sentence.
                if (std::string_view(key) == "skill_slots")
                    return fail(check, "skill_slots must be an array");
                return fail(check, std::string(key) + " must be a list");
            }
        }
        // Only the kind is settled here; ranges follow in numbers() and, for uid_counter, against
        // the item uids as well.
        for (const char *key : {"level", "gold", "ash_iron", "xp", "highest_stage", "selected_stage",
                                "last_seen", "uid_counter"})
            if (!doc.if_contains(key) || !json::is_number(doc.at(key)))
                return fail(check, std::string(key) + " must be a number");
        return true;
    }

    bool class_and_gender() {
        const Value *cls = doc.if_contains("class_id");
        if (!cls || !cls->is_string() || !data.classes.contains(cls->get_string()))
            return fail(check, "class_id must name a known class");
        const Value *gender = doc.if_contains("gender");
        if (!gender || !gender->is_string() ||
            (gender->get_string() != "female" && gender->get_string() != "male"))
            return fail(check, "gender must be female or male");
        // identity() has proved that this record exists and names a starting class. What is left
        // is that it must be the root of the class now held, so a known starting class of another
        // line is refused.
        const Dict &id = doc.at("character_identity").get_object();
        if (json::text(id, "origin_root_class_id") != data.root_id(cls->get_string()))
            return fail(check, "character_identity.origin_root_class_id must be the root of class_id");
        return true;
    }

    bool numbers() {
        if (!whole_in(doc.if_contains("level"), 1.0, double(growth_rules::LIMIT)))
            return fail(check, "level must be a whole number from 1 to 1000000");
        if (!whole_in(doc.if_contains("highest_stage"), 0.0, highest_number()))
            return fail(check, "highest_stage must be a whole number within the stage catalogue");
        // These may carry a fraction, unlike level and the stages, which must be whole. The same
        // goes for the three keys below.
        for (const char *key : {"gold", "xp"})
            if (!number_in(doc.if_contains(key), 0.0, GOLD_CAP))
                return fail(check, std::string(key) + " must be a number from 0 to 1e300");
        for (const char *key : {"ash_iron", "last_seen", "uid_counter"})
            if (!number_in(doc.if_contains(key), 0.0, WHOLE_BOUND))
                return fail(check, std::string(key) + " must be a number from 0 to 1e15");
        const double highest = *json::number_of(doc.at("highest_stage"));
        // One stage past the best may be selected, but none past the catalogue. With a best of 0
        // only stage 1 is left; with a best of 500 in a catalogue of 500 the top stays 500, not
        // 501.
        const double top = std::min(highest_number(), highest + 1.0);
        const Value *selected = doc.if_contains("selected_stage");
        if (!whole_in(selected, 1.0, top) || !stage_exists(*json::number_of(*selected)))
            return fail(check, "selected_stage must be an existing stage up to one past highest_stage");
        for (const char *key :
             {"auto_progress", "auto_skills", "auto_forge", "auto_salvage_common", "tutorial_item"})
            if (!validator_kit::is_flag(doc.if_contains(key)))
                return fail(check, std::string(key) + " must be a bool");
        return true;
    }

    bool settings() {
        const Dict &s = doc.at("settings").get_object();
        for (const char *key : {"sound", "vibration", "low_effects"})
            if (!validator_kit::is_flag(s.if_contains(key)))
                return fail(check, "settings." + std::string(key) + " must be a bool");
        // These may be missing; when one is there it must be a bool.
        for (const char *key : {"scientific_numbers", "battery_saver", "abbreviate_large_numbers"})
            if (const Value *v = s.if_contains(key); v && !v->is_bool())
                return fail(check, "settings." + std::string(key) + " must be a bool");
        // A missing fps leaves `whole_fps` at 0, which the last test refuses. The value is judged
        // by its whole part: 60.9 passes as 60, while 59.9 becomes 59 and fails. The stored number
        // itself is not rounded.
        const Value *fps = s.if_contains("fps");
        double whole_fps = 0.0;
        if (fps) {
            if (!number_in(fps, -1e300, 1e300))
                return fail(check, "settings.fps must be 30 or 60");
            whole_fps = std::floor(*json::number_of(*fps));
        }
        if (whole_fps != 30.0 && whole_fps != 60.0)
            return fail(check, "settings.fps must be 30 or 60");
        return true;
    }

    bool pity_timer_rng() {
        const Dict &pity = doc.at("pity").get_object();
        for (const char *key : {"rare", "epic"})
            if (!number_in(pity.if_contains(key), 0.0, 60.0))
                return fail(check, "pity." + std::string(key) + " must be a number from 0 to 60");
        if (!number_in(doc.if_contains("forge_timer"), 0.0, 2.0))
            return fail(check, "forge_timer must be a number from 0 to 2");
        // The generator's own checked parse: a sign and digits within signed 64 bits.
        const Value *rng = doc.if_contains("rng_state");
        // A throwaway generator takes the text, so trying it out changes no generator in use.
        Rng probe;
        if (!rng || !rng->is_string() || !probe.set_state_text(rng->get_string()))
            return fail(check, "rng_state must be a whole number within signed 64 bits");
        return true;
    }

    // Checks the slot list and settles how many slots the player owns: the larger of a floor and
    // what the level earns. `loadouts` is the retired entry that run() took out of the document,
    // or null when there was none.
    bool slots(const Value *loadouts) {
        const List &slots = doc.at("skill_slots").get_array();
        if (!slot_list_ok(slots, data))
            return fail(check, "skill_slots must hold at most 10 known skills, each once");
        int64_t floor = 0;
        if (const Value *saved = doc.if_contains("active_slot_floor")) {
            if (!whole_in(saved, 1.0, ACTIVE_CAP))
                return fail(check, "active_slot_floor must be a whole number from 1 to 10");
            floor = json::whole(*saved);
        } else {
            // A save from before the floor: the slots it used, in the list or in a retired loadout.
            int last = last_known_position(slots, data);
            if (loadouts && loadouts->is_object())
                for (const auto &entry : loadouts->get_object()) {
                    // A loadout that is misshapen or holds a bad list is passed over instead of
                    // refusing the save; it could only have raised the floor.
                    const Dict *loadout = entry.value().if_object();
                    const Value *list = loadout ? loadout->if_contains("skill_slots") : nullptr;
                    if (list && list->is_array() && slot_list_ok(list->get_array(), data))
                        last = std::max(last, last_known_position(list->get_array(), data));
                }
            // At least 3 slots, more when more were used: a last skill in position 5 gives max(3,
            // 5) = 5, and empty lists give 3.
            floor = std::min(10, std::max(3, last));
        }
        const int64_t level = json::whole(doc, "level", 1);
        const int64_t earned = game ? game->level_active_capacity(level) : 1;
        // With a floor of 5 and a level that earns 4 the player owns 5, so the loop below wants
        // index 5 and up empty. Storing the result makes it the floor of the next check, so slots
        // once owned are kept.
        const int64_t owned = std::max<int64_t>(floor, earned);
        // get_string() needs no test of its own, since slot_list_ok has proved that every entry is
        // text.
        for (size_t i = size_t(owned); i < slots.size(); ++i)
            if (!slots[i].get_string().empty())
                return fail(check, "skill_slots must be empty past the owned capacity");
        // Written last: the insertion may move the document's table, and `slots` points into it.
        doc["active_slot_floor"] = owned;
        return true;
    }

    bool skill_and_clear_lists() {
        for (const auto &entry : doc.at("skill_ranks").get_object()) {
            const Dict *skill = row_of(data.skills, entry.key());
            if (!skill)
                return fail(check, "skill_ranks." + std::string(entry.key()) + " names no known skill");
            // A skill row without rank_max allows ranks up to 10.
            const double rank_max = json::num(*skill, "rank_max", 10.0);
            if (!number_in(&entry.value(), 1.0, rank_max))
                return fail(check,
                            "skill_ranks." + std::string(entry.key()) + " must be from 1 to its rank_max");
        }
        // A far save holds a clear for every stage: its whole numbers are checked as they are stored.
        const double top = highest_number();
        for (const Value &v : doc.at("first_clears").get_array()) {
            // Quick path for numbers stored as integers. One stored as a double, or out of range,
            // falls through to whole_in, which decides.
            if (const int64_t *n = v.if_int64(); n && *n >= 1 && double(*n) <= top)
                continue;
            if (!whole_in(&v, 1.0, top))
                return fail(check, "first_clears must hold whole stage numbers within the catalogue");
        }
        for (const Value &v : doc.at("samples").get_array()) {
            const Dict *s = v.if_object();
            if (!s)
                return fail(check, "samples must hold records");
            const Value *stage = s->if_contains("stage");
            if (!whole_in(stage, 1.0, highest_number()) || !stage_exists(*json::number_of(*stage)))
                return fail(check, "samples.stage must be an existing stage");
            // The lower bound keeps zero out, so a rate per second taken from a sample cannot
            // divide by zero.
            if (!number_in(s->if_contains("seconds"), 0.001, 1'000'000.0))
                return fail(check, "samples.seconds must be from 0.001 to 1000000");
            if (!number_in(s->if_contains("gold"), 0.0, GOLD_CAP))
                return fail(check, "samples.gold must be from 0 to 1e300");
            if (!number_in(s->if_contains("ash_iron"), 0.0, 1'000'000.0))
                return fail(check, "samples.ash_iron must be from 0 to 1000000");
            if (!validator_kit::is_text(s->if_contains("build_hash")))
                return fail(check, "samples.build_hash must be text");
            if (!validator_kit::absent_or_whole_in(*s, "xp", 0.0, WHOLE_BOUND))
                return fail(check, "samples.xp must be a whole number from 0 to 1e15");
        }
        return true;
    }

    bool offline_pending() {
        Dict &p = doc.at("offline_pending").get_object();
        // An empty record means nothing is pending. Once it holds anything, gold, ash_iron and
        // seconds are looked at as required values, while the currencies and xp may be absent.
        if (p.empty())
            return true;
        using validator_kit::absent_or_whole_in;
        if (!absent_or_whole_in(p, "cubes", 0.0, CAP) || !absent_or_whole_in(p, "dice", 0.0, CAP) ||
            !absent_or_whole_in(p, "diamonds", 0.0, CAP))
            return fail(
                check,
                "offline_pending: cubes, dice and diamonds must be whole numbers up to the currency cap");
        if (!absent_or_whole_in(p, "xp", 0.0, WHOLE_BOUND))
            return fail(check, "offline_pending.xp must be a whole number from 0 to 1e15");
        if (!number_in(p.if_contains("gold"), 0.0, GOLD_CAP))
            return fail(check, "offline_pending.gold must be from 0 to 1e300");
        if (!number_in(p.if_contains("ash_iron"), 0.0, CAP))
            return fail(check, "offline_pending.ash_iron must be from 0 to 1000000000000");
        const double cap_seconds =
            std::max(0.0, json::num(json::rec(data.balance, "offline"), "cap_seconds", 0.0));
        // The bound follows the content: a smaller cap lowers an old save's seconds instead of
        // refusing it.
        const double most = cap_seconds + 604'800.0;
        if (!number_in(p.if_contains("seconds"), 0.0, GOLD_CAP))
            return fail(check, "offline_pending.seconds must be within the offline cap");
        if (json::num(p, "seconds") > most)
            p["seconds"] = json::saturate_int64(most);
        return true;
    }

    // Items of both lists; `largest_uid` receives the largest number after "i".
    bool items(double &largest_uid) {
        // One set for both lists, so an item in the inventory and one in the overflow cannot share
        // a uid.
        std::set<std::string> uids;
        largest_uid = 0.0;
        for (const char *list : {"inventory", "overflow_items"}) {
            for (const Value &v : doc.at(list).get_array()) {
                // The colon matters: it makes `fail` keep the reason as written, for example
                // "inventory: uid i7 is used twice".
                const std::string where = std::string(list) + ": ";
                const Dict *item = v.if_object();
                if (!item)
                    return fail(check, where + "every item must be a record");
                const Value *id = item->if_contains("item_id");
                const Dict *def = id && id->is_string() ? row_of(data.items, id->get_string()) : nullptr;
                if (!def)
                    return fail(check, where + "item_id must name a known item");
                const Value *affixes = item->if_contains("affixes");
                if (!affixes || !affixes->is_array())
                    return fail(check, where + "affixes must be a list");
                const Value *uid = item->if_contains("uid");
                if (!uid || !uid->is_string() || uid->get_string().empty())
                    return fail(check, where + "uid must be non-empty text");
                const std::string u(uid->get_string());
                if (!uids.insert(u).second)
                    return fail(check, where + "uid " + u + " is used twice");
                // "i42" gives 42, while "i" alone and "x7" give nothing and are refused. The uid
                // is known not to be empty, so its first character can be read.
                std::optional<double> n = u[0] == 'i'
                                              ? bounded_whole_text(std::string_view(u).substr(1), WHOLE_BOUND)
                                              : std::nullopt;
                if (!n)
                    return fail(check, where + "uid must be i and a whole number up to 1e15");
                // A negative uid such as "i-5" has a valid form but does not raise the largest.
                // Reading the second character is sound because a parsed number needs at least one
                // character after the "i".
                largest_uid = std::max(largest_uid, u[1] == '-' ? 0.0 : *n);
                // Proves that the four values are there as numbers, which the dereferences below
                // depend on. The wide range leaves the real limits to the tests that follow.
                for (const char *key : {"level", "upgrade", "spent_iron", "spent_gold"})
                    if (!number_in(item->if_contains(key), -1e300, 1e300))
                        return fail(check, where + std::string(key) + " must be a number");
                // Judged by its whole part: 10.9 counts as 10 and passes, -0.5 counts as -1 and
                // fails. The level below is compared as it stands, so 10.5 is too high for a
                // maximum of 10.
                const double upgrade = std::floor(*json::number_of(item->at("upgrade")));
                if (upgrade < 0.0 || upgrade > 10.0)
                    return fail(check, where + "upgrade must be from 0 to 10");
                const double level = *json::number_of(item->at("level"));
                const double level_min = json::num(*def, "level_min", 1.0);
                // An item definition without level_max allows only its level_min, and one without
                // either allows only level 1.
                if (level < level_min || level > json::num(*def, "level_max", level_min))
                    return fail(check, where + "level must be within the item's level range");
                if (!validator_kit::is_flag(item->if_contains("locked")))
                    return fail(check, where + "locked must be a bool");
                for (const char *key : {"spent_iron", "spent_gold"})
                    if (!number_in(item->if_contains(key), 0.0, CAP))
                        return fail(check, where + std::string(key) + " must be from 0 to 1000000000000");
                const List &a = affixes->get_array();
                if (a.size() > 3)
                    return fail(check, where + "at most 3 affixes");
                // Made anew for each item: two items may have the same affix id, one item may not
                // have it twice.
                std::set<std::string> affix_ids;
                for (const Value &affix : a) {
                    const Dict *row = affix.if_object();
                    const Value *aid = row ? row->if_contains("id") : nullptr;
                    if (!aid || !aid->is_string() || !affix_ids.insert(std::string(aid->get_string())).second)
                        return fail(check, where + "every affix needs its own text id");
                    if (!number_in(row->if_contains("value"), 0.0, 1000.0))
                        return fail(check, where + "affix value must be from 0 to 1000");
                }
            }
        }
        return true;
    }

    bool counter_training_equipped(double largest_uid) {
        // With "i42" as the largest uid a counter of 42.7 passes as 42, and 41 fails.
        // `largest_uid` comes from items(), which must have run before.
        if (std::floor(*json::number_of(doc.at("uid_counter"))) < largest_uid)
            return fail(check, "uid_counter must reach the largest item uid");
        if (!growth_rules::valid_training(doc.at("training"), &data))
            return fail(check,
                        "training: every stat known, whole and within its cap, attack and health present");
        const Dict &equipped = doc.at("equipped").get_object();
        // Three entries, together with the three names looked up below, leave no room for an extra
        // key.
        if (equipped.size() != 3)
            return fail(check, "equipped must hold exactly weapon, armor and talisman");
        std::set<std::string> worn;
        for (const char *slot : {"weapon", "armor", "talisman"}) {
            const Value *v = equipped.if_contains(slot);
            if (!v || !v->is_string())
                return fail(check, "equipped." + std::string(slot) + " must be text");
            // Empty text means nothing is worn there, so it may stand in more than one slot.
            if (!v->get_string().empty() && !worn.insert(std::string(v->get_string())).second)
                return fail(check, "equipped." + std::string(slot) + " is worn twice");
        }
        // A second pass, because the first has now proved that every slot holds text.
        for (const char *slot : {"weapon", "armor", "talisman"}) {
            const std::string uid(equipped.at(slot).get_string());
            if (uid.empty())
                continue;
            bool found = false;
            // Only the inventory is searched: an item lying in overflow_items cannot be worn.
            // items() has proved that entries are records with unique uids, so the first match is
            // the only one, and its slot settles the answer.
            for (const Value &item : doc.at("inventory").get_array()) {
                const Dict &i = item.get_object();
                if (json::text(i, "uid") != uid)
                    continue;
                const Dict *def = row_of(data.items, json::text(i, "item_id"));
                found = def && json::text(*def, "slot") == slot;
                break;
            }
            if (!found)
                return fail(check,
                            "equipped." + std::string(slot) + " must be an inventory item of that slot");
        }
        for (const auto &entry : doc.at("tree_ranks").get_object()) {
            const Dict *node = row_of(data.nodes, entry.key());
            if (!node)
                return fail(check, "tree_ranks." + std::string(entry.key()) + " names no known node");
            if (!number_in(&entry.value(), -1e300, 1e300))
                return fail(check, "tree_ranks." + std::string(entry.key()) + " must be a number");
            // The whole part counts, so 3.9 fits a rank_max of 3. A node without rank_max allows
            // only rank 0.
            const double rank = std::floor(*json::number_of(entry.value()));
            if (rank < 0.0 || rank > json::num(*node, "rank_max", 0.0))
                return fail(check, "tree_ranks." + std::string(entry.key()) + " must be within its rank_max");
        }
        return true;
    }

    // The order is part of the rules: the first four checks fill in missing records and test
    // shapes themselves, types() then proves the shapes for the rest, and the item checks come
    // last.
    bool run() {
        if (!offline_essence() || !skill_acquisition() || !skill_auto() || !identity())
            return false;
        // Put in before types(), which asks for this list.
        if (!doc.contains("overflow_items"))
            doc["overflow_items"] = List{};
        // The retired entry is taken out of the document but kept here for slots(), which may need
        // it to work out the floor. An accepted state therefore no longer holds it, and a state
        // refused later has lost it too.
        Value loadouts;
        if (Value *v = doc.if_contains("loadouts")) {
            loadouts = std::move(*v);
            json::erase_stable(doc, "loadouts");
        }
        if (!types() || !class_and_gender() || !numbers() || !settings() || !pity_timer_rng() ||
            !slots(loadouts.is_null() ? nullptr : &loadouts) || !skill_and_clear_lists() ||
            !offline_pending())
            return false;
        double largest_uid = 0.0;
        // `&&` keeps the order: the counter and the worn items are checked only once every item
        // has passed.
        return items(largest_uid) && counter_training_equipped(largest_uid);
    }
};

} // namespace

// Counts the features that bring a check for their own saved part, the same list _valid_features
// goes through.
int feature_validator_count() {
    return int(shipped_features().saved.size());
}

// A state without wallets passes. The names inside are not checked, only the amounts, so a wallet
// under a new name needs no change here.
bool save::_valid_wallets(const Dict &candidate, SaveCheck &check) {
    const Value *wallets = candidate.if_contains("wallets");
    if (!wallets)
        return true;
    if (!wallets->is_object())
        return fail(check, "wallets must be a record");
    for (const auto &entry : wallets->get_object()) {
        if (!whole_in(&entry.value(), 0.0, CAP))
            return fail(check, "wallets." + std::string(entry.key()) +
                                   " must be a whole number from 0 to 1000000000000");
    }
    return true;
}

// Stops at the first feature that refuses. Nothing is added to the check here, so a feature's
// `valid` has to leave the reason itself.
bool save::_valid_features(const Dict &candidate, SaveCheck &check) {
    for (const SavedFeature &feature : shipped_features().saved)
        if (!feature.valid(candidate, check))
            return false;
    return true;
}

// The candidate may be changed even when the answer is no, because records are filled in before
// later checks refuse. A caller that needs the document as it was must keep a copy.
bool save::_valid_state(Dict &candidate, SaveCheck &check) {
    if (!check.data)
        return fail(check, "content: not loaded");
    // The stage horizon grows only on the main thread; a save's read-back finds the stages up to the
    // live best stage already generated when that stage was reached.
    if (check.extend_horizon) {
        const Value *highest = candidate.if_contains("highest_stage");
        // Only a number up to the loadable limit grows the catalogue, which also keeps the cast to
        // int in range; a negative one counts as 0. A larger number is left to numbers(), which
        // holds it against the catalogue as it stands.
        if (highest && number_in(highest, -1e300, GameState::MAX_LOADABLE_STAGE))
            check.data->ensure_horizon(int(std::max(0.0, *json::number_of(*highest))));
    }
    // Held until the function returns, so content rows found by the checks stay valid between
    // them. The catalogue has to grow before this line, since content cannot be changed under a
    // read lock.
    std::shared_lock content = check.data->read_lock();
    // These run ahead of Core, so they see the document before missing records are filled in and
    // before types() has proved a shape. A feature check must test what it reads.
    if (!save::_valid_wallets(candidate, check) || !save::_valid_features(candidate, check))
        return false;
    Core core{candidate, check, *check.data, check.game};
    return core.run();
}
