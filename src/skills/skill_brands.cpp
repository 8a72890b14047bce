/*
 * Reads the brand document into one table, answers questions about brands, prices and unlocks from
 * that table and the saved state, and changes the saved slots. Sigil and advert changes meet in
 * one function, which tests for a refusal, takes a snapshot, edits a copy of the sub-state, pays
 * and commits. Removing a brand skips the payment but ends in the same commit. The copy goes into
 * the game state only in that commit, so a refused change leaves the saved brands as they were.
 * The save check stands apart: it tests the layout first, and judges skill and brand names only
 * against content that loaded.
 */
#include "skills/skill_brands.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/oath_inscriptions.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_service.h"
#include "shop/offers.h"

#include <algorithm>
#include <optional>

namespace skill_brands {

namespace {

// Every combat field a known brand must carry; `tick` alone is optional.
void read_brand_combat(const content_error::Fields &f, BrandRow &row) {
    // Shared ceiling for factors with no natural top; the chance stops at 1 and durations at 3600
    // seconds.
    constexpr double BIG = 1e9;
    switch (row.kind) {
    case BrandKind::Bleed:
        f.real("per_stack_per_second", row.per_stack_per_second, 0.0, BIG, true);
        // At least 1, because each strike caps the stacks at this number: with 0 they would stay
        // at 0 and the bleed would deal nothing.
        f.whole("max_stacks", row.max_stacks, 1, 1000, true);
        f.real("seconds", row.seconds, 0.0, 3600.0, true);
        f.real("boss_factor", row.boss_factor, 0.0, BIG, true);
        // The range starts above 0 because the bleed step pays whenever its clock reaches this
        // interval; at 0 it would pay on every step.
        f.real("tick", row.tick, 0.01, 3600.0);
        break;
    case BrandKind::Daze:
        // The daze roll multiplies this by the brand's strength, so a chance of 0.3 on a repeat at
        // half strength becomes 0.15.
        f.real("chance", row.chance, 0.0, 1.0, true);
        f.real("seconds", row.seconds, 0.0, 3600.0, true);
        f.real("boss_seconds", row.boss_seconds, 0.0, 3600.0, true);
        f.real("immune_seconds", row.immune_seconds, 0.0, 3600.0, true);
        break;
    case BrandKind::Thorns:
        f.real("reflect", row.reflect, 0.0, BIG, true);
        f.real("attack_cap", row.attack_cap, 0.0, BIG, true);
        f.real("boss_factor", row.boss_factor, 0.0, BIG, true);
        break;
    case BrandKind::Leech:
        f.real("heal", row.heal, 0.0, BIG, true);
        f.real("per_second_cap", row.per_second_cap, 0.0, BIG, true);
        break;
    case BrandKind::Haste:
        f.real("attack_speed", row.attack_speed, 0.0, BIG, true);
        f.real("seconds", row.seconds, 0.0, 3600.0, true);
        break;
    // No combat field is asked of a brand the code does not know; its row is still kept, with
    // these fields at their defaults.
    case BrandKind::None:
    case BrandKind::Other:
        break;
    }
}

// A value that is no record is reported and skipped, and reading goes on, so one pass gathers the
// errors of every row.
void read_brand_rows(const Dict &rows, Brands &made, std::vector<std::string> &errors) {
    for (const auto &[brand, value] : rows) {
        const std::string where = "brands." + std::string(brand);
        if (!value.is_object()) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        const Dict &d = value.get_object();
        BrandRow row;
        row.id = std::string(brand);
        row.kind = brand_kind_from(brand);
        // Set before the optional `name` is read, so a row without one shows its id.
        row.name = row.id;
        const content_error::Fields f{PATH, d, where + ".", errors};
        f.text("name", row.name, false, false);
        f.text("color", row.color, false, false);
        if (const Value *icon = d.if_contains("icon")) {
            if (!icon->is_string() || !path_ok(icon->get_string()))
                errors.push_back(content_error::line(PATH, where + ".icon", "not a packaged path"));
            else
                row.icon = std::string(icon->get_string());
        }
        read_brand_combat(f, row);
        if (!row.icon.empty())
            made.icons.emplace(row.id, row.icon);
        // Must run before the push below: the current size is the index this row is about to get,
        // 2 for the third row kept. An index also survives the vector growing, where a pointer to
        // the row would not. Unknown brands all share `Other`, so one position could not stand for
        // them.
        if (row.kind != BrandKind::Other)
            made.by_kind[size_t(row.kind)] = int(made.rows.size());
        made.rows.push_back(std::move(row));
    }
}

// The pay of one change.
enum class BrandPay { Sigils, Advert };

// Why setting the brand would be refused now, "" when it would go through.
std::string brand_refusal(const GameState &game, std::string_view id, std::string_view brand, BrandPay pay) {
    // Asked before the slot test, which also fails for a skill that is no attack skill and would
    // then answer with a misleading level message.
    if (!brandable(game, id))
        return "Only attack skills take a Brand.";
    if (!slot_open(game, id))
        return fill("Reach skill Lv. %d first.", {unlock_level(game)});
    if (!brands(game).row(brand))
        return "No such Brand.";
    // Stops a player from paying for a change that alters nothing.
    if (brand_of(game.state(), id) == brand)
        return "This Brand is already set.";
    // An advert change needs no sigils, only a change left today; a sigil change ignores the
    // advert count.
    if (pay == BrandPay::Advert) {
        if (ad_left(game) <= 0)
            return "Come back tomorrow.";
    } else if (sigils(game.state()) < cost(game, id)) {
        return fill("Requires %d Oath Sigils.", {cost(game, id)});
    }
    return "";
}

// Stores the edited copy with its revision raised, recalculates and commits the snapshot taken
// before anything was paid; a failed save puts the sigils, the advert count and the brands back.
Dict brand_commit(GameState &game, Dict previous, Dict sub, std::string_view message) {
    // The save check refuses a revision above COUNT_CAP, so the count stays there once reached: 7
    // becomes 8, but 2,000,000,000 stays as it is.
    sub["revision"] = std::clamp<int64_t>(json::whole(sub, "revision") + 1, 0, COUNT_CAP);
    game.state()[KEY] = std::move(sub);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, "Could not be saved. Nothing changed.");
    return game.result(true, message);
}

// The one place where a brand is set. It tests for a refusal itself, so callers need not have done
// so, and an advert change is judged again after the advert has played.
Dict set_brand_paid(GameState &game, std::string_view id, std::string_view brand, BrandPay pay) {
    if (const std::string refused = brand_refusal(game, id, brand, pay); !refused.empty())
        return game.result(false, refused);
    // Taken before the payment, which changes the live state directly; a later snapshot would not
    // bring the sigils back after a failed save.
    Dict previous = game.path_transaction_snapshot();
    Dict sub = view(game.state());
    if (pay == BrandPay::Advert) {
        const int64_t day = today(game);
        // The first advert change of another day starts the count again. With day 100 and one use
        // stored, a change on day 101 stores day 101 and zero uses, which the line below raises to
        // one.
        if (json::whole(sub, "ad_day", -1) != day) {
            sub["ad_day"] = std::clamp<int64_t>(day, -1, COUNT_CAP);
            sub["ad_used"] = 0;
        }
        sub["ad_used"] = std::min<int64_t>(json::whole(sub, "ad_used") + 1, brands(game).ad_changes_per_day);
    } else {
        // Pays out of the live state, not the copy. The commit replaces only the `skill_brands`
        // record, so storing the copy does not undo this.
        oath_inscriptions::pay(game.state(), cost(game, id));
    }
    // Overwrites any brand already in the slot; nothing is paid back for the old one.
    json::rec_mut(sub, "slots")[id] = std::string(brand);
    return brand_commit(game, std::move(previous), std::move(sub), fill("%s set.", {name_of(game, brand)}));
}

} // namespace

const BrandRow *Brands::row(std::string_view id) const {
    return find_row::where(rows, &BrandRow::id, id);
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Brands>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    // Returns the defaults with `loaded` still false, which keeps the save check from refusing
    // saved brands for want of a document.
    if (!read.ok())
        return made;
    const Dict &doc = read.doc;
    const Value *rows = doc.if_contains("brands");
    if (rows && !rows->is_object())
        errors.push_back(content_error::line(PATH, "brands", "not a record"));
    else if (rows)
        read_brand_rows(rows->get_object(), *made, errors);

    const content_error::Fields f{PATH, doc, "", errors};
    // Read after the rows, since each entry must name a brand that was kept; a bad entry is
    // reported and left out while the others stay.
    if (const Value *order = doc.if_contains("order")) {
        if (!order->is_array())
            errors.push_back(content_error::line(PATH, "order", "not a list"));
        else
            for (size_t i = 0; i < order->get_array().size(); ++i) {
                const Value &v = order->get_array()[i];
                if (!v.is_string() || !made->row(v.get_string()))
                    errors.push_back(
                        content_error::line(PATH, fill("order[%d]", {int64_t(i)}), "not a brand"));
                else
                    made->order.emplace_back(v.get_string());
            }
    }
    f.whole("unlock_level", made->unlock_level, 1, 1'000'000);
    f.whole("ad_changes_per_day", made->ad_changes_per_day, 0, 1000);
    // At most 1, so a repeated brand never acts more strongly than the first copy.
    f.real("repeat_strength", made->repeat_strength, 0.0, 1.0);
    if (const Value *costs = doc.if_contains("cost_by_rarity")) {
        if (!costs->is_object()) {
            errors.push_back(content_error::line(PATH, "cost_by_rarity", "not a record"));
        } else {
            const content_error::Fields c{PATH, costs->get_object(), "cost_by_rarity.", errors};
            for (const auto &[rarity, _] : costs->get_object()) {
                int64_t price = 0;
                // A rarity whose price is not accepted gets no entry, and `cost` then uses its
                // fallback.
                if (c.whole(rarity, price, 0, 1'000'000'000))
                    made->cost_by_rarity.emplace(std::string(rarity), price);
            }
        }
    }
    // Says that the document was read, not that every entry was accepted: errors in single rows do
    // not clear it.
    made->loaded = true;
    return made;
}

const Brands &brands(const ContentDB &db) {
    return feature_kit::doc<Brands>(&db, CONTENT);
}

const Brands &brands(const GameState &game) {
    return feature_kit::doc<Brands>(game.data().get(), CONTENT);
}

// The day -1 stands for no advert change yet, so the first one finds a different day and starts
// its own count.
Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"slots", Dict{}}, {"ad_day", -1}, {"ad_used", 0}};
}

// Returns a copy, so edits reach the save only when it is stored again. A stored value that is no
// record reads as a fresh sub-state.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

std::string brand_of(const Dict &state, std::string_view id) {
    return json::text(json::rec(json::rec(state, KEY), "slots"), id);
}

std::string icon_of(const GameState &game, std::string_view brand) {
    const Brands &all = brands(game);
    const auto found = all.icons.find(brand);
    return found == all.icons.end() ? std::string() : found->second;
}

std::string name_of(const GameState &game, std::string_view brand) {
    const BrandRow *row = brands(game).row(brand);
    return row ? row->name : std::string(brand);
}

std::string color_of(const GameState &game, std::string_view brand) {
    const BrandRow *row = brands(game).row(brand);
    return row ? row->color : std::string("ffffff");
}

const std::vector<std::string> &kinds(const GameState &game) {
    return brands(game).order;
}

int64_t unlock_level(const GameState &game) {
    return brands(game).unlock_level;
}

bool brandable(const GameState &game, std::string_view id) {
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, id);
    return row && row->effect == catalogue_skill_runtime::Effect::Damage;
}

// All three must hold: a damage skill, an entry in `skill_ranks`, and a runtime level at or above
// the unlock level. The fight asks this too, so a saved brand rests while its slot is closed.
bool slot_open(const GameState &game, std::string_view id) {
    return brandable(game, id) && json::rec(game.state(), "skill_ranks").contains(id) &&
           catalogue_skill_runtime::level(game, id) >= unlock_level(game);
}

bool any_open(const GameState &game) {
    for (const auto &[id, _] : json::rec(game.state(), "skill_ranks"))
        if (slot_open(game, id))
            return true;
    return false;
}

// Compares the saved rank itself, where `slot_open` asks the skill runtime for the level. With an
// unlock level of 40, attack skills at ranks 39, 40 and 55 count as 2.
int64_t open_count(const GameState &game) {
    const Value *ranks = game.state().if_contains("skill_ranks");
    if (!ranks || !ranks->is_object())
        return 0;
    int64_t n = 0;
    for (const auto &[id, rank] : ranks->get_object())
        if (brandable(game, id) && json::whole(rank) >= unlock_level(game))
            ++n;
    return n;
}

// Falls back twice: an unknown skill or one without a rarity is priced as Common, and a rarity
// without a price costs 5.
int64_t cost(const GameState &game, std::string_view id) {
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, id);
    const std::string rarity = row && !row->rarity.empty() ? row->rarity : std::string("Common");
    const Brands &all = brands(game);
    const auto found = all.cost_by_rarity.find(rarity);
    return found == all.cost_by_rarity.end() ? 5 : found->second;
}

int64_t sigils(const Dict &state) {
    return oath_inscriptions::balance(state);
}

int64_t today(const GameState &game) {
    return server_time::day(game);
}

// Uses stored for another day count as none, and nothing is written here; the reset is saved with
// the next advert change. The floor at 0 covers a limit below the stored count: 3 used against a
// limit of 1 leaves 0, not -2.
int64_t ad_left(const GameState &game) {
    const Dict sub = view(game.state());
    const int64_t used = json::whole(sub, "ad_day", -1) == today(game) ? json::whole(sub, "ad_used") : 0;
    return std::max<int64_t>(0, brands(game).ad_changes_per_day - used);
}

Dict set_brand(GameState &game, std::string_view id, std::string_view brand) {
    return set_brand_paid(game, id, brand, BrandPay::Sigils);
}

void advert_brand(ad_service::Host &host, std::string_view id, std::string_view brand,
                  std::function<void(const Dict &)> done) {
    // Without a game there is nothing to build a result from, so `done` is not called.
    if (!host.game())
        return;
    GameState &game = *host.game();
    // No advert for a change that would be refused anyway.
    if (const std::string refused = brand_refusal(game, id, brand, BrandPay::Advert); !refused.empty()) {
        const Dict r = game.result(false, refused);
        if (done)
            done(r);
        return;
    }
    // The callback can run after this call has returned, so it owns copies of both names and finds
    // the host again through its handle. If the host or its game is gone by then, it ends without
    // calling `done`.
    ad_service::show_at(host, ADVERT_PLACEMENT,
                        [handle = host.advert_handle(), id = std::string(id), brand = std::string(brand),
                         done = std::move(done)] {
                            ad_service::Host *h = ad_service::host_of(handle);
                            if (!h || !h->game())
                                return;
                            // The state may have changed while the advert played, for instance the
                            // skill already carrying this brand, so `done` can still receive a
                            // refusal here.
                            const Dict r = set_brand_paid(*h->game(), id, brand, BrandPay::Advert);
                            if (done)
                                done(r);
                        });
}

// Asks for neither an open slot nor a known brand, so a brand can be taken off whatever the
// skill's level. The advert day and count stay, so removal does not give a used change back.
Dict clear_brand(GameState &game, std::string_view id) {
    if (brand_of(game.state(), id).empty())
        return game.result(false, "No Brand set.");
    Dict previous = game.path_transaction_snapshot();
    Dict sub = view(game.state());
    json::erase_stable(json::rec_mut(sub, "slots"), id);
    return brand_commit(game, std::move(previous), std::move(sub), "Brand removed.");
}

bool valid(const Dict &state, SaveCheck &check) {
    using validator_kit::fail;
    using validator_kit::whole_in;
    // A sub-state that is no record is refused by its key alone.
    if (const Value *v = state.if_contains(KEY); v && !v->is_object())
        return save::_reject(check, KEY);
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &sub) {
        if (!whole_in(sub.if_contains("version"), 1, 1) ||
            !whole_in(sub.if_contains("revision"), 0, COUNT_CAP) ||
            !validator_kit::is_record(sub.if_contains("slots")))
            return fail(check, KEY, "must hold version 1, revision and slots");
        // Both may be missing, and readers then take -1 and 0. The top of 1000 matches the highest
        // daily limit the document may set.
        if (!validator_kit::absent_or_whole_in(sub, "ad_day", -1, COUNT_CAP) ||
            !validator_kit::absent_or_whole_in(sub, "ad_used", 0, 1000))
            return fail(check, KEY, "ad_day and ad_used must be whole numbers within their bounds");
        // Every slot is proved to be text before any name is looked up, because the second loop
        // reads the brands as strings without asking again.
        for (const auto &[id, brand] : sub.at("slots").get_object())
            if (!brand.is_string())
                return fail(check, KEY, "a slot must name a brand");
        // A document that did not load says nothing about which brands or skills exist.
        const Brands *all = check.data ? &brands(*check.data) : nullptr;
        // The skill catalogue is needed as well, since the loop below looks up each slot's skill
        // in it; without either one the layout alone decides.
        if (!all || !all->loaded || !check.data->catalogue_skills)
            return true;
        for (const auto &[id, brand] : sub.at("slots").get_object()) {
            const catalogue_skill_runtime::Row *row = check.data->catalogue_skills->find(id);
            if (!row || row->effect != catalogue_skill_runtime::Effect::Damage)
                return fail(check, KEY, "a slot holds a skill that is no attack skill");
            if (!all->row(brand.get_string()))
                return fail(check, KEY, "a slot names an unknown brand");
        }
        return true;
    });
}

} // namespace skill_brands
