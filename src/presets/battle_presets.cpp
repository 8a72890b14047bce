/*
 * Reads, edits, checks and lifts the preset record kept inside the game state. Each operation
 * follows one path: take a snapshot of the game, edit a separate working copy of the record, store
 * that copy whole, then commit with the snapshot. The switch also puts the chosen loadout on the
 * hero piece by piece, and it recalculates and checks the result before committing. The snapshot
 * has to come before the first write to the state, because it is what a refused switch is restored
 * from.
 */
#include "presets/battle_presets.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "beasts/beasts.h"
#include "companions/familiars.h"
#include "companions/oath_inscriptions.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "spirits/bound_lanterns.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace battle_presets {

namespace {

// The sub-state's revision stops here; any value is valid, so this only keeps the count exact.
constexpr int64_t PRESET_REVISION_CAP = 1'000'000'000'000'000;
// The familiars' counters are judged up to this bound.
constexpr int64_t PRESET_FAMILIAR_REVISION_CAP = 9'000'000'000'000'000;

// Adds one before clamping, so a count at the cap stays there and a stored −5 becomes 0.
int64_t preset_raised(const Dict &record, int64_t cap) {
    return std::clamp<int64_t>(json::whole(record, "revision") + 1, 0, cap);
}

bool preset_is_page(std::string_view page) {
    return std::find(PAGES.begin(), PAGES.end(), page) != PAGES.end();
}

// PAGES and PAGE_NAMES are matched by position and must keep the same order: "gold" sits at index
// 1 and gives "2". An unknown page gives an empty text.
std::string_view preset_page_name(std::string_view page) {
    for (size_t i = 0; i < PAGES.size(); ++i)
        if (PAGES[i] == page)
            return PAGE_NAMES[i];
    return "";
}

// An entry that is no text becomes "" and is not dropped, because an entry's position is its slot.
List preset_texts(const List &values) {
    List out;
    out.reserve(values.size());
    for (const Value &v : values)
        out.emplace_back(v.is_string() ? v.get_string() : "");
    return out;
}

// Null stands both for a missing key and for a value that is no record, so callers treat a damaged
// sub-state like an absent one. The pointer leads into `state` and must not be used after that
// entry is replaced.
const Dict *preset_sub(const Dict &state, std::string_view key) {
    const Value *v = state.if_contains(key);
    return v ? v->if_object() : nullptr;
}

// A deep copy of the stored sub-state with exactly COUNT preset records, for an operation to edit.
Dict preset_working_copy(const Dict &state) {
    Dict sub = view(state);
    sub["version"] = 1;
    List &presets = json::list_mut(sub, "presets");
    // Resizing works both ways: a short list is padded with empty records and a longer one loses
    // its tail.
    presets.resize(size_t(COUNT), Value(Dict{}));
    for (Value &p : presets)
        if (!p.is_object())
            p = Dict{};
    // The clamped index is written back, so a stored 9 becomes 4 here.
    sub["active"] = active(state);
    return sub;
}

// Does no checks of its own: `sub` must come from preset_working_copy, which makes every entry a
// record, and the caller must have bounded the index. The reference ends with `sub`.
Dict &preset_at(Dict &sub, int64_t index) {
    return json::list_mut(sub, "presets")[size_t(index)].as_object();
}

// Takes the record by value, so a caller may store a copy and go on editing its own.
void preset_store(GameState &game, Dict sub) {
    game.state()[KEY] = std::move(sub);
}

// Entry by entry: a skill stays in its place while that slot is open, the hero may slot it and no
// earlier entry holds it.
List preset_skills_for(const GameState &game, const List &stored) {
    const std::vector<std::string> known = game.available_skills();
    // The set holds views into the strings of `known`, which therefore has to outlive it.
    const std::unordered_set<std::string_view> available(known.begin(), known.end());
    const int64_t capacity = game.active_skill_capacity();
    std::unordered_set<std::string> placed;
    List out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const Value &v = stored[i];
        const std::string id = v.is_string() ? std::string(v.get_string()) : std::string();
        // A refused skill leaves "" and later ones do not move up. With two open slots, a stored
        // "a", "a", "b" becomes "a", "", "": the second is a repeat and the third lies beyond the
        // capacity.
        const bool keeps =
            !id.empty() && int64_t(i) < capacity && available.contains(id) && !placed.contains(id);
        if (keeps)
            placed.insert(id);
        out.emplace_back(keeps ? id : "");
    }
    return out;
}

// Only instances that still exist, and one of each spirit: the first slot naming it wins.
void preset_wear_spirits(GameState &game, const List &stored) {
    Value *found = game.state().if_contains(BoundLanterns::NAMESPACE);
    Dict *sub = found ? found->if_object() : nullptr;
    // A list of any other length leaves the worn spirits alone. The lifted presets of repair_read
    // rely on this, as they carry an empty list.
    if (!sub || stored.size() != MAX_SPIRITS)
        return;
    const Value *instances_value = sub->if_contains("instances");
    const Dict *instances = instances_value ? instances_value->if_object() : nullptr;
    if (!instances)
        return;
    List slots;
    std::vector<std::string> spirit_ids;
    for (const Value &v : stored) {
        const std::string uid = v.is_string() ? std::string(v.get_string()) : std::string();
        const Value *record = uid.empty() ? nullptr : instances->if_contains(uid);
        const std::string id = record && record->is_object() ? json::text(record->get_object(), "id") : "";
        // Compares the spirit's id, not the instance's uid: if u1 and u2 are both instances of one
        // spirit, u1 keeps its slot and u2's becomes "".
        const bool fits = record && std::find(spirit_ids.begin(), spirit_ids.end(), id) == spirit_ids.end();
        if (fits)
            spirit_ids.push_back(id);
        slots.emplace_back(fits ? uid : "");
    }
    (*sub)["slots"] = std::move(slots);
    (*sub)["revision"] = preset_raised(*sub, BoundLanterns::REVISION_CAP);
    const Value *cooldowns = sub->if_contains("cooldowns");
    if (cooldowns && cooldowns->is_object())
        game.part<BoundLanterns>()._sync_legacy(*sub);
}

// A stored familiar that is gone, or no longer fits its slot, leaves the one equipped now.
void preset_wear_familiars(GameState &game, const Dict &stored) {
    Value *found = game.state().if_contains(familiars::KEY);
    Dict *sub = found ? found->if_object() : nullptr;
    Value *equipped = sub ? sub->if_contains("equipped") : nullptr;
    if (!equipped || !equipped->is_object())
        return;
    const familiars::Content &c = familiars::doc(game);
    const Dict &owned = json::rec(*sub, "owned");
    // Walks the known slots and not the stored keys, so a preset can never add a slot of another
    // name.
    for (std::string_view slot : familiars::SLOTS) {
        const std::string k = json::text(stored, slot);
        // The key must be valid before it is parsed for its slot. The last test asks that at least
        // one is still owned.
        if (k.empty() || !familiars::valid_key(c, k) ||
            familiars::slot_of(c, familiars::parse(k).id) != slot || json::whole(owned, k) < 1)
            continue;
        equipped->get_object()[slot] = k;
    }
    (*sub)["revision"] = preset_raised(*sub, PRESET_FAMILIAR_REVISION_CAP);
}

// An absent list is a fault here, while an empty or short one passes; only the upper length is
// bounded.
bool preset_valid_skills_or_spirits(const Value *list, size_t most) {
    if (!list || !list->is_array() || list->get_array().size() > most)
        return false;
    const List &l = list->get_array();
    return std::all_of(l.begin(), l.end(), [](const Value &v) { return v.is_string(); });
}

// The first broken rule of one filled preset, or "".
const char *preset_fault(const Dict &p) {
    if (!preset_valid_skills_or_spirits(p.if_contains("skills"), MAX_SKILLS))
        return "a preset's skills must be a list of at most 16 texts";
    if (!preset_valid_skills_or_spirits(p.if_contains("spirits"), MAX_SPIRITS))
        return "a preset's spirits must be a list of at most 3 texts";
    // The page, familiars and beasts may be absent, unlike the two lists above. A lifted preset
    // has none of the three and must still pass.
    if (const Value *page = p.if_contains("oath_page");
        page && !(page->is_string() && preset_is_page(page->get_string())))
        return "a preset's oath page must be one of the three pages";
    if (const Value *f = p.if_contains("familiars")) {
        if (!f->is_object())
            return "a preset's familiars must be a record";
        for (const auto &entry : f->get_object())
            if (std::find(familiars::SLOTS.begin(), familiars::SLOTS.end(), entry.key()) ==
                    familiars::SLOTS.end() ||
                !entry.value().is_string())
                return "a preset's familiars must name slots with texts";
    }
    if (const Value *b = p.if_contains("beasts")) {
        if (!b->is_object())
            return "a preset's beasts must be a record";
        // Any subset of the three names passes. The bound 9e15 lies below 2^53, so each whole
        // number up to it is exact in a double.
        for (const auto &entry : b->get_object())
            if ((entry.key() != "partner" && entry.key() != "mount" && entry.key() != "mount2") ||
                !validator_kit::whole_in(&entry.value(), 0.0, 9e15))
                return "a preset's beasts must be partner and mounts with whole numbers";
    }
    return "";
}

// Gives the first broken rule as text, or "" when all hold; callers test the first character, not
// the pointer.
const char *preset_sub_fault(const Value &stored) {
    if (!stored.is_object())
        return "must be a record";
    const Dict &sub = stored.get_object();
    if (!validator_kit::whole_in(sub.if_contains("version"), 1.0, 1.0))
        return "version must be 1";
    const Value *presets = sub.if_contains("presets");
    if (!presets || !presets->is_array() || presets->get_array().size() != size_t(COUNT))
        return "presets must be a list of exactly five";
    const std::optional<double> at = json::finite_of(sub.if_contains("active"));
    // Judges the index without its fraction: 4.7 counts as 4 and passes, −0.5 counts as 0 and
    // passes, 5 is refused.
    if (!at || std::trunc(*at) < 0.0 || std::trunc(*at) > double(COUNT - 1))
        return "active must be a preset index";
    for (const Value &p : presets->get_array()) {
        if (!p.is_object())
            return "a preset must be a record";
        // An empty record is a preset not used yet, so the rules for its fields do not apply.
        if (!filled(p))
            continue;
        if (const char *fault = preset_fault(p.get_object()); *fault)
            return fault;
    }
    return "";
}

} // namespace

// The base that view falls back on and repair_read fills in. It has to satisfy preset_sub_fault as
// it stands.
Dict empty() {
    return Dict{
        {"version", 1}, {"revision", 0}, {"active", 0}, {"presets", List(size_t(COUNT), Value(Dict{}))}};
}

// The default is built once and shared, so the returned reference stays usable without a
// sub-state. A reference to the stored one lasts only until an operation replaces it, so edits
// start from a copy.
const Dict &view(const Dict &state) {
    static const Dict none = empty();
    const Dict *sub = preset_sub(state, KEY);
    return sub ? *sub : none;
}

// The clamp lets callers index the five presets with the result unchecked.
int64_t active(const Dict &state) {
    return std::clamp<int64_t>(json::whole(view(state), "active", 0), 0, COUNT - 1);
}

// The content of the fields does not matter: the record `current` makes for a bare hero still has
// its skills, spirits and page keys, so it counts as filled.
bool filled(const Value &preset) {
    return preset.is_object() && !preset.get_object().empty();
}

Dict current(const GameState &game) {
    const Dict &state = game.state();
    Dict out;
    out["skills"] = preset_texts(json::list(state, "skill_slots"));
    const Dict *spirits = preset_sub(state, BoundLanterns::NAMESPACE);
    out["spirits"] = spirits ? preset_texts(json::list(*spirits, "slots")) : List{};
    const Dict *oath = preset_sub(state, oath_inscriptions::KEY);
    const std::string page = oath ? json::text(*oath, "active") : "";
    // An unknown or missing page is recorded as the first one, which keeps the new preset within
    // the rule for pages.
    out["oath_page"] = preset_is_page(page) ? page : std::string(PAGES[0]);
    // Familiars and beasts are recorded only when their sub-state exists. The key is otherwise
    // left out, and a later switch then leaves that part of the hero alone.
    if (const Dict *fam = preset_sub(state, familiars::KEY)) {
        Dict equipped;
        // Other values are skipped because preset_fault would refuse them.
        for (const auto &entry : json::rec(*fam, "equipped"))
            if (entry.value().is_string())
                equipped[entry.key()] = entry.value();
        out["familiars"] = std::move(equipped);
    }
    if (preset_sub(state, beasts::KEY))
        out["beasts"] = beasts::preset_of(state);
    return out;
}

// A uid named by two presets is listed twice, and uids of instances that no longer exist are
// listed too.
std::vector<std::string> uids_in_presets(const Dict &state) {
    std::vector<std::string> uids;
    for (const Value &preset : json::list(view(state), "presets")) {
        const Dict *p = preset.if_object();
        for (const Value &uid : p ? json::list(*p, "spirits") : List{})
            if (uid.is_string() && !uid.get_string().empty())
                uids.emplace_back(uid.get_string());
    }
    return uids;
}

Dict save(GameState &game, int64_t index) {
    if (index < 0 || index >= COUNT)
        return game.result(false, "Choose a preset.");
    Dict previous = game.path_transaction_snapshot();
    Dict sub = preset_working_copy(game.state());
    preset_at(sub, index) = current(game);
    // Makes the preset active without writing to the one being left: with II active, saving into
    // IV leaves II as it was last stored.
    sub["active"] = index;
    sub["revision"] = preset_raised(sub, PRESET_REVISION_CAP);
    preset_store(game, std::move(sub));
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, UNSAVED_MESSAGE);
    return game.result(true, fill("Preset %s saved.", {std::string(NAMES[size_t(index)])}));
}

Dict apply(GameState &game, int64_t index) {
    if (game.skills_locked())
        return game.result(false, GameState::SKILLS_LOCKED_MESSAGE);
    if (index < 0 || index >= COUNT)
        return game.result(false, "Choose a preset.");
    Dict previous = game.path_transaction_snapshot();
    Dict sub = preset_working_copy(game.state());
    const int64_t left = active(game.state());
    if (left != index) {
        preset_at(sub, left) = current(game);
        // Stored at once because `save` below builds its own working copy from the state and would
        // otherwise lose the preset being left.
        preset_store(game, sub);
    }
    if (!filled(json::list(sub, "presets")[size_t(index)])) {
        // A failed save of the chosen preset also takes back the preset being left.
        Dict saved = save(game, index);
        // The snapshot inside `save` already includes the rewritten preset, so only the earlier
        // one taken here can undo both.
        if (!json::flag(saved, "ok"))
            game.restore_path_snapshot(std::move(previous));
        return saved;
    }
    const Dict chosen = preset_at(sub, index);
    game.state()["skill_slots"] = preset_skills_for(game, json::list(chosen, "skills"));
    preset_wear_spirits(game, json::list(chosen, "spirits"));
    const std::string page = json::text(chosen, "oath_page");
    if (Value *oath = game.state().if_contains(oath_inscriptions::KEY);
        oath && oath->is_object() && preset_is_page(page))
        oath->get_object()["active"] = page;
    if (const Dict *fam = preset_sub(chosen, "familiars"))
        preset_wear_familiars(game, *fam);
    if (const Dict *set = preset_sub(chosen, "beasts"))
        beasts::wear_into_state(beasts::content(game), game.state().edit(), *set);
    sub["active"] = index;
    sub["revision"] = preset_raised(sub, PRESET_REVISION_CAP);
    // `sub` was kept apart from the state while the loadout was put on, so it is stored last with
    // the new index.
    preset_store(game, std::move(sub));
    game.recalculate();
    // The check is given a copy, not the live state.
    Dict candidate = game.state();
    if (!game.saver().valid_state(candidate)) {
        game.restore_path_snapshot(std::move(previous));
        // Needed after the restore as well, or the figures worked out for the refused loadout
        // would remain.
        game.recalculate();
        return game.result(false, STALE_MESSAGE);
    }
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, STALE_MESSAGE);
    return game.result(true, fill("Preset %s.", {std::string(NAMES[size_t(index)])}));
}

Dict set_oath_page(GameState &game, int64_t index, std::string_view page) {
    if (!preset_is_page(page))
        return game.result(false, "Choose a page.");
    if (index < 0 || index >= COUNT)
        return game.result(false, "Choose a preset.");
    Dict previous = game.path_transaction_snapshot();
    Dict sub = preset_working_copy(game.state());
    // A reference into `sub`, so all edits through it come before `sub` is moved into the state.
    Dict &preset = preset_at(sub, index);
    // Filling comes first: a record holding only a page would count as filled and then break the
    // rule that a preset has a skills list.
    if (preset.empty())
        preset = current(game);
    preset["oath_page"] = std::string(page);
    sub["revision"] = preset_raised(sub, PRESET_REVISION_CAP);
    const bool on_hero = index == active(game.state());
    preset_store(game, std::move(sub));
    // For a preset that is not active only the stored record changes, and the hero needs no
    // recalculation.
    if (Value *oath = game.state().if_contains(oath_inscriptions::KEY);
        on_hero && oath && oath->is_object()) {
        Dict record = oath->get_object();
        record["active"] = std::string(page);
        record["revision"] = preset_raised(record, oath_inscriptions::REVISION_CAP);
        *oath = std::move(record);
        game.recalculate();
    }
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, UNSAVED_MESSAGE);
    return game.result(true, fill("Preset %s · page %s.",
                                  {std::string(NAMES[size_t(index)]), std::string(preset_page_name(page))}));
}

// The switch runs fully on the copy, including the rewrite of the preset being left and the
// filling of an empty one. Callers read `result` to learn whether it was refused.
Fighter fighter(const GameState &game, int64_t index) {
    Fighter out;
    out.game = game.make_preview();
    out.game->recalculate();
    out.result = apply(*out.game, index);
    return out;
}

bool valid(const Dict &state) {
    const Value *stored = state.if_contains(KEY);
    return !stored || !*preset_sub_fault(*stored);
}

// Applies the same rules as the form above, but hands the broken one to `check` under this
// feature's key.
bool valid(const Dict &state, SaveCheck &check) {
    const Value *stored = state.if_contains(KEY);
    if (!stored)
        return true;
    const char *fault = preset_sub_fault(*stored);
    return !*fault || validator_kit::fail(check, KEY, fault);
}

void repair_read(const GameState * /*game*/, Dict &state) {
    Value *stored = state.if_contains(KEY);
    Dict *sub = stored ? stored->if_object() : nullptr;
    // Only the record of the earlier form, which had no version and kept the skill slots alone.
    if (!sub || sub->contains("version"))
        return;
    Dict lifted = empty();
    lifted["active"] = std::clamp<int64_t>(json::whole(*sub, "active"), 0, COUNT - 1);
    List &presets = json::list_mut(lifted, "presets");
    const List &old = json::list(*sub, "presets");
    // Stops at the shorter list: old entries past the fifth are dropped, and presets without an
    // old entry stay empty.
    for (size_t i = 0; i < old.size() && i < presets.size(); ++i) {
        const Dict *p = old[i].if_object();
        const Value *slots = p ? p->if_contains("skill_slots") : nullptr;
        if (!slots || !slots->is_array())
            continue;
        List skills = preset_texts(slots->get_array());
        // The minimum makes the resize cut only: 20 skills become 16, while 6 stay 6 and are not
        // padded.
        skills.resize(std::min(skills.size(), MAX_SKILLS));
        // The empty spirits list must be present, since preset_fault refuses a preset without one.
        presets[i] = Dict{{"skills", std::move(skills)}, {"spirits", List{}}};
    }
    *stored = std::move(lifted);
}

} // namespace battle_presets

// Hands over the function, not its result, so the list can be read from the state at hand and does
// not go stale after a preset is edited.
void battle_presets::lend_preset_holds(GameState &game) {
    game.part<BoundLanterns>().set_preset_holds(uids_in_presets);
}
