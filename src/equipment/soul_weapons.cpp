/*
 * Turns the packaged recipe document into shared, read-only content and applies it to the soul
 * weapon record inside a game's saved state. The runtime itself holds no player data: blueprints,
 * owned weapons, the one in hand and a revision count live in the state, and ensure creates or
 * tops up that record before it is changed. Forging, breaking down and equipping follow one path:
 * refuse early, take a snapshot, edit, raise the revision, recalculate the hero, then commit with
 * the snapshot. Preview and craft are a pair, since craft accepts only a proposal that carries the
 * current revision.
 */
#include "equipment/soul_weapons.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "equipment/economy_hooks.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <set>

// One parsed document. `order` and `order_rows` grow together, and rows that are skipped make the
// two numberings differ: with rows 0 and 2 accepted and row 1 refused, order_rows is {0, 2}, so a
// later problem with order[1] is still reported as recipes[2].
struct SoulWeapons::Content {
    bool loaded = false;
    std::vector<std::string> errors;
    Dict recipes;
    std::vector<std::string> order;
    std::vector<size_t> order_rows; // the document row of each recipe in `order`
    // Stays at one half when the document leaves the field out or gives a bad value.
    double refund = 0.5;
    std::set<std::string, std::less<>> images; // result icons that exist in the pack
};

namespace {

using Content = SoulWeapons::Content;

bool is_soul(std::string_view id) {
    return std::find(std::begin(SoulWeapons::SOULS), std::end(SoulWeapons::SOULS), id) !=
           std::end(SoulWeapons::SOULS);
}

// The sum arrives as 128 bits so that adding two int64 values cannot overflow before the cap is
// applied. With a cap of 1000, 990 + 25 gives 1000 and a negative sum gives 0.
int64_t capped(__int128 v, int64_t cap) {
    return v > cap ? cap : v < 0 ? 0 : static_cast<int64_t>(v);
}

// Problems of a present document go to `errors` (the database's); a missing one stays with the
// content for each game's runtime to tell, as a fixture root may go without it.
Content build(FileSystem &files, std::vector<std::string> &errors) {
    Content c;
    const std::string_view path = SoulWeapons::PATH;
    const content_cache::Document d = content_error::read(files, path, errors);
    if (d.status == content_cache::Document::Status::Missing) {
        c.errors.push_back(content_error::line(path, "file", "missing"));
        return c;
    }
    // The list may already hold entries, so `loaded` is judged by whether it grows from here on,
    // not by whether it is empty.
    const size_t before = errors.size();
    auto error = [&](std::string_view field, std::string_view what) {
        errors.push_back(content_error::line(path, field, what));
    };
    const Dict &doc = d.doc;
    if (const Value *r = doc.if_contains("disassemble_refund")) {
        if (!validator_kit::number_in(r, 0.0, 1.0))
            error("disassemble_refund", "not a number from 0 to 1");
        else
            c.refund = *json::number_of(*r);
    }
    const Value *listed_recipes = doc.if_contains("recipes");
    if (listed_recipes && !listed_recipes->is_array())
        error("recipes", "not a list");
    const List &recipes = json::list(doc, "recipes");
    for (size_t i = 0; i < recipes.size(); ++i) {
        const std::string at = fill("recipes[%d]", {int64_t(i)});
        const Dict *row = recipes[i].if_object();
        if (!row) {
            error(at, "not a record");
            continue;
        }
        const Value *id_value = row->if_contains("id");
        const std::string id = id_value && id_value->is_string() ? std::string(id_value->get_string()) : "";
        // Without an id a row cannot be stored or named by a save, so it is dropped. A repeated id
        // is dropped too, which leaves the first row with that id in force.
        if (id.empty()) {
            error(at + ".id", id_value ? "not a text" : "missing");
            continue;
        }
        if (c.recipes.contains(id)) {
            error(at + ".id", id + " is listed twice");
            continue;
        }
        // From here on a bad field is reported but the row is still stored. Code that reads
        // recipes therefore cannot rely on these ranges, which is why souls_of, attack_of and
        // weapon_cost limit the values again.
        if (!is_soul(json::text(*row, "soul")))
            error(at + ".soul", "not one of the four essences");
        if (!validator_kit::whole_in(row->if_contains("index"), 0, 1e9))
            error(at + ".index", "not a whole number from 0 to 1000000000");
        if (!validator_kit::whole_in(row->if_contains("souls"), 0, double(SoulWeapons::ESSENCE_LIMIT)))
            error(at + ".souls", "not a whole number from 0 to 1000000000000");
        if (!validator_kit::number_in(row->if_contains("attack"), 0.0, 1e300))
            error(at + ".attack", "not a number of at least 0");
        if (!validator_kit::whole_in(row->if_contains("blueprint_stage"), 1, 1e9))
            error(at + ".blueprint_stage", "not a whole stage number");
        // Both weapon fields may be absent: no weapon_id means the recipe costs souls only, and no
        // weapon_amount counts as 1.
        if (const Value *a = row->if_contains("weapon_amount"); a && !validator_kit::whole_in(a, 1, 1e12))
            error(at + ".weapon_amount", "not a whole number of at least 1");
        if (const Value *w = row->if_contains("weapon_id"); w && !w->is_string())
            error(at + ".weapon_id", "not a text");
        // A well-formed path whose image is not in the pack is no error. It is just left out of
        // `images`, so icon() can answer later without touching the files.
        const Value *icon_value = row->if_contains("result_icon");
        const std::string icon = json::text(*row, "result_icon");
        if (icon_value && !icon_value->is_string())
            error(at + ".result_icon", "not a text");
        else if (!icon.empty() && !path_ok(icon))
            error(at + ".result_icon", "not a packaged path");
        else if (!icon.empty() && files.exists(icon))
            c.images.insert(icon);
        c.recipes[id] = *row;
        c.order.push_back(id);
        c.order_rows.push_back(i);
    }
    c.loaded = errors.size() == before;
    return c;
}

const Dict &sub(const Dict &state) {
    return json::rec(state, SoulWeapons::KEY);
}

int64_t souls_of(const Dict &recipe) {
    return std::clamp<int64_t>(json::whole(recipe, "souls"), 0, SoulWeapons::ESSENCE_LIMIT);
}

// The finite test has to come before the clamp, because std::clamp hands a NaN straight back. An
// infinite attack also counts as 0, not as the upper bound.
double attack_of(const Dict &recipe) {
    const double a = json::num(recipe, "attack");
    return std::isfinite(a) ? std::clamp(a, 0.0, 1e300) : 0.0;
}

// The count stops at REVISION_LIMIT, the highest revision that valid() accepts.
void bump(Dict &d) {
    d["revision"] = std::min(SoulWeapons::REVISION_LIMIT, json::whole(d, "revision") + 1);
}

bool is_protected(const Dict &collection, std::string_view id) {
    for (const Value &v : json::list(collection, "protected_types"))
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

bool listed(const List &list, std::string_view id) {
    for (const Value &v : list)
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

} // namespace

// Read once with the content database, which tells a broken document's problems.
std::shared_ptr<const void> soul_weapons::load_content(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<Content>(build(files, errors));
}

SoulWeapons::SoulWeapons(const ContentDB *db, const EquipmentCollection *collection) {
    content_ = db ? static_cast<const Content *>(db->document(soul_weapons::CONTENT)) : nullptr;
    if (!content_) {
        // An empty stand-by content keeps content_ non-null, so the other methods use it
        // unchecked. Its `loaded` is false and it has no recipes.
        static const Content none;
        content_ = &none;
        own_errors_.push_back(content_error::line(PATH, "file", "no packaged root"));
        return;
    }
    // The document is the database's; what it names in this game's collection is checked here.
    own_errors_ = content_->errors;
    // This runs for each runtime because the answer depends on the collection passed in. The
    // problems go to own_errors_ since the content is shared and must not change.
    for (size_t i = 0; i < content_->order.size(); ++i) {
        const std::string weapon = json::text(json::rec(content_->recipes, content_->order[i]), "weapon_id");
        if (weapon.empty())
            continue;
        const Dict def = collection ? collection->definition(weapon) : Dict{};
        if (json::text(def, "category") != "weapon")
            own_errors_.push_back(
                content_error::line(PATH, fill("recipes[%d].weapon_id", {int64_t(content_->order_rows[i])}),
                                    weapon + " is not a collection weapon"));
    }
}

SoulWeapons::~SoulWeapons() = default;

const std::vector<std::string> &SoulWeapons::content_errors() const {
    return own_errors_;
}

const Dict &SoulWeapons::recipes() const {
    return content_->recipes;
}

const std::vector<std::string> &SoulWeapons::order() const {
    return content_->order;
}

// The pointer leads into the shared content and not into the game state, so edits to the state do
// not disturb it.
const Dict *SoulWeapons::recipe(std::string_view id) const {
    const Value *v = content_->recipes.if_contains(id);
    return v ? v->if_object() : nullptr;
}

std::string SoulWeapons::icon(std::string_view id) const {
    const Dict *r = recipe(id);
    const std::string path = r ? json::text(*r, "result_icon") : "";
    // An unknown id gives an empty path, which build never puts in `images`, so it ends as "" as
    // well.
    return content_->images.contains(path) ? path : "";
}

// Calling it again is harmless: an existing record is kept, and a blueprint already listed is not
// added twice.
template <class State> void SoulWeapons::ensure(State &state) const {
    // Anything under the key that is not a record is replaced by a fresh one, not repaired.
    if (const Value *v = state.if_contains(KEY); !v || !v->is_object()) {
        Dict d;
        d["version"] = 1;
        d["blueprints"] = List{};
        d["owned"] = Dict{};
        d["equipped"] = "";
        d["revision"] = 0;
        state[KEY] = std::move(d);
    }
    Dict &d = state[KEY].get_object();
    // The revision and the owned values are written back as json::whole reads them, so later code
    // meets one kind of number.
    d["revision"] = json::whole(d, "revision");
    for (auto &kv : json::rec_mut(d, "owned"))
        kv.value() = json::whole(kv.value());
    // Only recipes whose stage the player has reached can be pending, so a save that has earned every
    // reachable blueprint never scans its first clears.
    const int64_t highest = json::whole(state, "highest_stage");
    List &blueprints = json::list_mut(d, "blueprints");
    // Pointers are enough here, as the ids sit in the shared content, which does not change. With
    // a highest stage of 30, blueprint stages 10, 20 and 40 and the blueprint for 10 already held,
    // only the one for 20 is pending.
    std::vector<const std::string *> pending;
    for (const std::string &id : content_->order)
        if (json::whole(*recipe(id), "blueprint_stage") <= highest && !listed(blueprints, id))
            pending.push_back(&id);
    if (pending.empty())
        return;
    std::set<int64_t> cleared;
    for (const Value &v : json::list(state, "first_clears"))
        if (json::is_number(v))
            cleared.insert(json::whole(v));
    // Reaching the stage number is not enough: the stage itself must be among the first clears, or
    // the blueprint stays pending until a later call.
    for (const std::string *id : pending)
        if (cleared.contains(json::whole(*recipe(*id), "blueprint_stage")))
            blueprints.emplace_back(*id);
}

// The template's body is in this file, so other files can link only against the types instantiated
// here. A further state type needs its own line.
template void SoulWeapons::ensure(Dict &) const;
template void SoulWeapons::ensure(SavedState &) const;

bool SoulWeapons::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    const Content &c = *content_;
    // The flag is false when the document is missing or had problems, or when an offered weapon is
    // not in the collection, because a save cannot be judged against such recipes.
    if (!configured_record_or_absent(state, KEY, c.loaded && own_errors_.empty(), check))
        return false;
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    const Dict &d = v->get_object();
    // These type tests must stay ahead of the loops below, which take the list, the record and the
    // text without asking again.
    if (!is_list(d.if_contains("blueprints")) || !is_record(d.if_contains("owned")) ||
        !is_text(d.if_contains("equipped")))
        return fail(check, KEY, "blueprints, owned and equipped must be a list, a record and text");
    for (const Value &b : d.at("blueprints").get_array())
        if (!b.is_string() || !recipe(b.get_string()))
            return fail(check, KEY, "blueprints names an unknown recipe");
    for (const auto &kv : d.at("owned").get_object()) {
        if (!recipe(kv.key()))
            return fail(check, KEY, "owned names an unknown recipe");
        // Both bounds are 1 because craft writes 1 for a forged weapon. Ownership itself is
        // decided by the key being present, not by this number.
        if (!number_in(&kv.value(), 1.0, 1.0))
            return fail(check, KEY, "owned values must be 1");
    }
    if (!whole_in(d.if_contains("revision"), 0.0, 1e15))
        return fail(check, KEY, "revision must be a whole number of at least 0");
    const std::string equipped(d.at("equipped").get_string());
    // Equipped may be empty, which means nothing is in hand. The rule holds in play because equip
    // asks for ownership and disassemble refuses the weapon in hand.
    if (!equipped.empty() && !d.at("owned").get_object().contains(equipped))
        return fail(check, KEY, "equipped must be owned");
    return true;
}

std::string SoulWeapons::equipped_id(const Dict &state) const {
    return json::text(sub(state), "equipped");
}

bool SoulWeapons::owned(const Dict &state, std::string_view id) const {
    return !id.empty() && json::rec(sub(state), "owned").contains(id);
}

double SoulWeapons::attack_bonus(const Dict &state) const {
    const std::string id = equipped_id(state);
    const Dict *r = recipe(id);
    return r && owned(state, id) ? attack_of(*r) : 0.0;
}

// Owned ids without a recipe are passed over. Valid indexes start at 0, so -1 cannot be mistaken
// for one.
int64_t SoulWeapons::best_index(const Dict &state) const {
    int64_t best = -1;
    for (const auto &kv : json::rec(sub(state), "owned"))
        if (const Dict *r = recipe(kv.key()))
            best = std::max(best, json::whole(*r, "index"));
    return best;
}

Dict SoulWeapons::weapon_cost(GameState &game, const Dict &recipe) const {
    Dict cost;
    const std::string id = json::text(recipe, "weapon_id");
    cost["id"] = id;
    // With need and spare both 0, preview's test for too few copies (0 < 0) does not refuse, and
    // craft sees the empty id and leaves the collection alone.
    if (id.empty()) {
        cost["need"] = 0;
        cost["have"] = 0;
        cost["spare"] = 0;
        return cost;
    }
    const EquipmentCollection &ec = game.part<EquipmentCollection>();
    const Dict row = ec.light_row(game.state().edit(), id);
    const Dict def = ec.definition(id);
    const bool locked = is_protected(json::rec(game.state(), EquipmentCollection::KEY), id);
    const int64_t have = json::whole(row, "copies");
    cost["name"] = json::text(def, "name", id);
    cost["texture"] = json::text(row, "texture");
    cost["need"] =
        std::clamp<int64_t>(json::whole(recipe, "weapon_amount", 1), 1, EquipmentCollection::LIMIT);
    cost["have"] = have;
    // A protected type offers nothing however many copies there are: with 3 copies, have is 3 and
    // spare is 0. Need is at least 1, so preview refuses and can ask the player to unlock it.
    cost["spare"] = locked ? 0 : have;
    cost["protected"] = locked;
    return cost;
}

// This is not a pure read: ensure may create the record and grant blueprints, so a stage cleared
// just before counts at once. The refusals are tried in a fixed order and the first one that
// applies becomes the message.
Dict SoulWeapons::preview(GameState &game, std::string_view id) const {
    ensure(game.state());
    game.part<RegionalEssence>().ensure(game.state());
    const Dict *r = recipe(id);
    if (!r)
        return Dict{{"ok", false}, {"message", "Unknown soul weapon."}};
    game.part<EquipmentCollection>().ensure(game.state());
    const Dict &d = sub(game.state());
    const std::string soul = json::text(*r, "soul");
    Dict p;
    p["id"] = std::string(id);
    p["recipe"] = *r;
    // Craft compares only this revision with the proposal. Souls and copies need no comparison
    // there, since craft runs a new preview that judges the current amounts.
    p["soul_revision"] = json::whole(d, "revision");
    p["essence_revision"] = json::whole(json::rec(game.state(), "regional_essence"), "revision");
    p["equipment_revision"] = json::whole(json::rec(game.state(), EquipmentCollection::KEY), "revision");
    const int64_t have = json::whole(json::rec(json::rec(game.state(), "regional_essence"), "wallet"), soul);
    p["have"] = have;
    const Dict weapon = weapon_cost(game, *r);
    p["weapon"] = weapon;
    std::string message;
    if (!listed(json::list(d, "blueprints"), id))
        message = fill("Clear Stage %d to earn this blueprint.", {json::whole(*r, "blueprint_stage")});
    else if (owned(game.state(), id))
        message = "Already forged.";
    else if (have < souls_of(*r))
        message = "Not enough souls.";
    else if (json::whole(weapon, "spare") < json::whole(weapon, "need"))
        message = fill(json::flag(weapon, "protected") ? "Unlock %s to offer it." : "Requires a spare %s.",
                       {json::text(weapon, "name")});
    // The message doubles as the verdict: an empty one means that no refusal applied.
    p["ok"] = message.empty();
    p["message"] = message.empty() ? "Ready to forge." : message;
    return p;
}

// The costs come from a new preview and not from the proposal, which only shows that the player
// saw this recipe in its present state.
Dict SoulWeapons::craft(GameState &game, std::string_view id, const Dict &proposal) const {
    const Dict fresh = preview(game, id);
    if (!json::flag(fresh, "ok"))
        return game.result(false, json::text(fresh, "message"));
    const Value *seen = proposal.if_contains("soul_revision");
    // The revision is tested as a whole number before json::whole reads it, so a malformed value
    // cannot pass for a match. A proposal taken at revision 7 is refused once an equip has moved
    // the count to 8.
    if (json::text(proposal, "id") != id || !seen || !validator_kit::whole_in(seen, 0, 1e15) ||
        json::whole(*seen) != json::whole(fresh, "soul_revision"))
        return game.result(false, "Balances changed. Review the recipe again.");
    const Dict &r = *recipe(id);
    const std::string soul = json::text(r, "soul");
    const Dict &weapon = json::rec(fresh, "weapon");

    // It must be taken before the first edit below, as it is the earlier state handed to the
    // commit, and the failure message tells the player that the souls were kept.
    Dict snapshot = game.path_transaction_snapshot();
    Dict &essence = game.state()["regional_essence"].get_object();
    Dict &wallet = json::rec_mut(essence, "wallet");
    // This cannot go below zero, because the new preview has just refused any wallet smaller than
    // the cost.
    wallet[soul] = json::whole(wallet, soul) - souls_of(r);
    bump(essence);
    if (const std::string type = json::text(weapon, "id"); !type.empty()) {
        Dict &collection = game.state()[EquipmentCollection::KEY].get_object();
        Dict &record = json::rec_mut(json::rec_mut(collection, "types"), type);
        // The last copy may be offered; the type stays discovered for good.
        record["discovered"] = true;
        record["copies"] = std::max<int64_t>(0, json::whole(record, "copies") - json::whole(weapon, "need"));
        if (!record.contains("enhancement_level"))
            record["enhancement_level"] = 0;
        // The collection's revision is not raised with bump(), as it stops at the collection's own
        // limit.
        collection["revision"] =
            std::min(EquipmentCollection::LIMIT, json::whole(collection, "revision") + 1);
    }
    Dict &d = game.state()[KEY].get_object();
    const std::string held = json::text(d, "equipped");
    const Dict *held_recipe = recipe(held);
    json::rec_mut(d, "owned")[id] = 1;
    // The new weapon goes into hand only if it is strictly stronger as a whole number: against a
    // held attack of 120, 121 takes its place and 120 does not. A held id without a recipe gives
    // way to any new weapon.
    const bool stronger =
        !held_recipe || json::saturate_int64(attack_of(r)) > json::saturate_int64(attack_of(*held_recipe));
    if (held.empty() || stronger)
        d["equipped"] = std::string(id);
    bump(d);
    // The hero's totals read the attack of the weapon in hand, so this follows the edits and comes
    // before the commit.
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Forge could not be saved. Souls were kept.");
    return game.result(true, fill("%s forged.", {json::text(r, "name")}), Dict{{"id", std::string(id)}});
}

// It only works out the amount and does not ask whether the weapon is owned; disassemble does
// that.
int64_t SoulWeapons::refund(const GameState &game, std::string_view id) const {
    const Dict *r = recipe(id);
    if (!r)
        return 0;
    const double bonus =
        shipped_economy_hooks().companion_bonus(game, "breakdown_pale:" + json::text(*r, "soul"));
    // The bonus is a fraction on top of the base and the result is rounded down: 250 souls at a
    // refund of 0.5 with a bonus of 0.1 give 137.5, so 137.
    const double amount = std::floor(double(souls_of(*r)) * content_->refund * (1.0 + bonus));
    // NaN is caught first because clamp would let it through, and converting it to an integer is
    // undefined.
    return std::isnan(amount) ? 0 : int64_t(std::clamp(amount, 0.0, double(ESSENCE_LIMIT)));
}

// The weapon leaves `owned` but its blueprint stays listed, so it can be forged again at full
// cost.
Dict SoulWeapons::disassemble(GameState &game, std::string_view id) const {
    ensure(game.state());
    if (!owned(game.state(), id) || !recipe(id))
        return game.result(false, "You do not own this soul weapon.");
    if (equipped_id(game.state()) == id)
        return game.result(false, "Unequip it first.");
    // Boards are looked up by soul weapon id, so breaking the weapon down now would leave gems on
    // something no longer owned.
    if (!json::list(json::rec(json::rec(game.state(), "engraving"), "boards"), id).empty())
        return game.result(false, "Lift its engraved gems first.");
    const int64_t amount = refund(game, id);
    // The essence record has to exist before the edit below takes it with get_object().
    game.part<RegionalEssence>().ensure(game.state());

    Dict snapshot = game.path_transaction_snapshot();
    Dict &d = game.state()[KEY].get_object();
    json::erase_stable(json::rec_mut(d, "owned"), id);
    bump(d);
    Dict &essence = game.state()["regional_essence"].get_object();
    Dict &wallet = json::rec_mut(essence, "wallet");
    // The return goes to the pale wallet whichever soul the recipe cost. Anything above the limit
    // is lost: 999,999,999,900 + 250 ends at 1,000,000,000,000.
    wallet["essence_pale"] =
        capped(static_cast<__int128>(json::whole(wallet, "essence_pale")) + amount, ESSENCE_LIMIT);
    bump(essence);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Disassembly could not be saved.");
    return game.result(true, fill("%s returned %d Pale souls.", {json::text(*recipe(id), "name"), amount}));
}

Dict SoulWeapons::equip(GameState &game, std::string_view id) const {
    ensure(game.state());
    // An empty id skips the ownership test because it means putting the weapon away.
    if (!id.empty() && !owned(game.state(), id))
        return game.result(false, "You do not own this soul weapon.");
    // Choosing what is already in hand stops here, so it neither raises the revision nor saves.
    if (equipped_id(game.state()) == id)
        return game.result(false, "This soul weapon is already selected.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict &d = game.state()[KEY].get_object();
    d["equipped"] = std::string(id);
    // Raising the revision also makes a forge proposal taken earlier out of date.
    bump(d);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Equipment could not be saved. Your loadout was kept.");
    return game.result(true, id.empty() ? "Soul weapon unequipped." : "Soul weapon equipped.");
}

namespace soul_weapons {

bool valid_saved(const Dict &state, SaveCheck &check) {
    // A check that carries no game passes a null runtime on, and runtime_valid decides what that
    // means for the save.
    return runtime_valid(check.game ? &check.game->part<SoulWeapons>() : nullptr, SAVED.key, state, check);
}

void ensure_new(GameState &game, Dict &state) {
    game.part<SoulWeapons>().ensure(state);
}

} // namespace soul_weapons

std::unique_ptr<SoulWeapons> soul_weapons::make_runtime(GameState &game) {
    // The collection is made before it, so its slot is already taken.
    return std::make_unique<SoulWeapons>(game.data().get(), &game.part<EquipmentCollection>());
}

Dict soul_weapons::stat_reading(const GameState &game) {
    Dict d;
    d["attack"] = game.part<SoulWeapons>().attack_bonus(game.state());
    return d;
}
