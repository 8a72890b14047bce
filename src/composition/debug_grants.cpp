/*
 * Gives a game under test levels, stages, currencies, skills, late unlocks and time away. The
 * grants that change the state do so inside `transaction`, except `offline_away`, which takes its
 * own snapshot and rolls back by itself; `review_day_over` edits a file instead. Feature records
 * are mostly copied out, changed, bumped and moved back under their key, so a half-made record
 * does not stand in the state. At the end, the grants of the feature list are gathered into one
 * table with their order.
 */
#include "composition/debug_grants.h"
#include "composition/feature_list.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/rng.h"
#include "beasts/beasts.h"
#include "cloud/play_review.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/companion_options.h"
#include "companions/familiar_extras.h"
#include "companions/familiars.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_support.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "equipment/soul_weapons.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "growth/promotion.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"
#include "relics/umbral_pieces.h"
#include "trials/dungeons.h"
#include "trials/raven_errands.h"
#include "trials/vigil_font.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace debug_grants {
namespace {

// Writes the wallet in place with no transaction of its own, so its callers run it inside theirs.
// The sum stops at the cap: a balance 5 short of it that is given 100 ends at the cap.
void credit_wallet(GameState &game, std::string_view id, int64_t amount) {
    Dict &wallets = game.state().rec_mut("wallets");
    wallets[id] = plus_capped(json::whole(wallets, id), amount, GameState::CURRENCY_CAP);
}

} // namespace

Done set_level(GameState &game, int64_t level) {
    return transaction(game, [&] {
        // A level out of range goes to the nearer end, so 0 or -3 becomes 1. The hero's xp is left
        // as it was.
        game.state()["level"] = std::clamp<int64_t>(level, 1, growth_rules::LIMIT);
        return std::string();
    });
}

Done add_level(GameState &game, int64_t levels) {
    const int64_t level = json::whole(game.state(), "level", 1);
    // Compares with the room left instead of adding first, so a huge `levels` cannot overflow.
    // Were the limit 100, a hero of level 40 would reach 99 with 59 levels and 100 with 60 or
    // more.
    return set_level(game, levels >= growth_rules::LIMIT - level ? growth_rules::LIMIT : level + levels);
}

Done unlock_stages(GameState &game) {
    return transaction(game, [&] {
        const int64_t last = game.data() ? game.data()->max_stage() : 0;
        // Without content, or with content that has no stages, 1000 serves as the top.
        const int64_t top = last > 0 ? last : 1000;
        SavedState &s = game.state();
        s["highest_stage"] = std::max(json::whole(s, "highest_stage"), top);
        List &clears = s.list_mut("first_clears");
        // Keeps the list free of new duplicates: with 1, 2 and 5 held and a top of 6, only 3, 4
        // and 6 are appended. Entries already there stay, numbers or not.
        std::set<int64_t> held;
        for (const Value &v : clears)
            if (json::is_number(v))
                held.insert(json::whole(v));
        // The clears have a bound of their own, so `highest_stage` may lie beyond the last clear
        // listed.
        for (int64_t n = 1; n <= std::min(top, CLEARS_GRANTED_MOST); ++n)
            if (!held.count(n))
                clears.emplace_back(n);
        return std::string();
    });
}

Done add_gold(GameState &game, double amount) {
    return transaction(game, [&] {
        // A negative stored balance counts as 0 before the amount is added.
        const double gold = std::max(0.0, json::num(game.state(), "gold"));
        game.state()["gold"] = std::min(GameState::GOLD_CAP, gold + amount);
        return std::string();
    });
}

Done add_wallet(GameState &game, std::string_view id, int64_t amount) {
    return transaction(game, [&] {
        credit_wallet(game, id, amount);
        return std::string();
    });
}

Done grant_materials(GameState &game) {
    return transaction(game, [&] {
        SavedState &s = game.state();
        // Starting from the fixed ids creates wallets the save lacks. Ids found only in the save
        // are added after them, and the search keeps an id present in both from being credited
        // twice.
        std::vector<std::string> ids(WALLETS.begin(), WALLETS.end());
        if (const Value *held = s.if_contains("wallets"); held && held->is_object())
            for (const auto &entry : held->get_object())
                if (std::find(ids.begin(), ids.end(), std::string_view(entry.key())) == ids.end())
                    ids.emplace_back(entry.key());
        // Crediting waits until the ids are gathered, because it can insert into the very object
        // the loop above walks.
        for (const std::string &id : ids)
            credit_wallet(game, id, WALLET_GRANT);

        Dict beasts = beasts::view(s);
        Dict &wallet = json::rec_mut(beasts, "wallet");
        for (std::string_view id : beasts::WALLETS)
            wallet[id] = plus_capped(json::whole(wallet, id), BEAST_WALLET_GRANT, beasts::COUNT_CAP);
        // A record that carries no revision is not given one here.
        if (beasts.contains("revision"))
            bump(beasts);
        s[beasts::KEY] = std::move(beasts);

        s["ash_iron"] = plus_capped(json::whole(s, "ash_iron"), ASH_IRON_GRANT, GameState::CURRENCY_CAP);

        Dict engraving = engraving::view(s);
        engraving["chaos"] =
            plus_capped(json::whole(engraving, "chaos"), CHAOS_GRANT, engraving::CHAOS_LIMIT);
        bump(engraving);
        s[engraving::KEY] = std::move(engraving);

        Dict font = vigil_font::view(s);
        // The stored oil is brought into range before the grant is added, so a stored -3 counts as
        // 0 and does not eat into the grant.
        const int64_t oil = std::clamp<int64_t>(json::whole(font, "oil", 0), 0, vigil_font::OIL_CAP);
        font["oil"] = std::min(vigil_font::OIL_CAP, oil + int64_t(OIL_GRANT));
        bump(font);
        s[vigil_font::KEY] = std::move(font);
        return std::string();
    });
}

Done refill_entries(GameState &game) {
    return transaction(game, [&] {
        Dict sub = dungeons::view(game.state());
        // The refill empties the whole table instead of writing a figure for each dungeon.
        sub["entries"] = Dict{};
        bump(sub);
        game.state()[dungeons::KEY] = std::move(sub);
        credit_wallet(game, "grove_ticket", GROVE_TICKETS);
        return std::string();
    });
}

Done grant_all_skills(GameState &game) {
    return transaction(game, [&] {
        Dict &ranks = game.state().rec_mut("skill_ranks");
        const auto &catalogue = game.data() ? game.data()->catalogue_skills : nullptr;
        // Without content or a catalogue there is nothing to grant, and the grant ends without a
        // message.
        if (!catalogue)
            return std::string();
        // A skill must stand in both the content's list and the catalogue. Ranks already held are
        // skipped, so a rank of 7 is not set back to 1.
        for (const auto &entry : game.data()->skills)
            if (catalogue->find(entry.key()) && !ranks.contains(entry.key()))
                ranks[entry.key()] = 1;
        return std::string();
    });
}

Done grant_late_unlocks(GameState &game, bool full) {
    return transaction(game, [&] {
        SavedState &s = game.state();
        const Value *held = s.if_contains(seal_mantles::KEY);
        // A missing, mistyped or empty record starts from the feature's own empty one.
        Dict mantles = held && held->is_object() && !held->get_object().empty() ? held->get_object()
                                                                                : SealMantles::empty();
        const int64_t steps = int64_t(game.part<SealMantles>().awake_doc().steps.size());
        // The grant stops at the number of steps the document has, and the outer maximum keeps an
        // awakening that is already higher.
        mantles["awakening"] =
            std::max(SealMantles::awakening(mantles), std::min<int64_t>(AWAKENING_GRANTED, steps));
        bump(mantles);
        s[seal_mantles::KEY] = std::move(mantles);

        const SoulWeapons &soul = game.part<SoulWeapons>();
        // Runs on the state before the copy is taken, so the copy is of the record as `ensure`
        // leaves it.
        soul.ensure(s);
        Dict weapons = json::rec(s, SoulWeapons::KEY);
        Dict &owned = json::rec_mut(weapons, "owned");
        for (const std::string &id : soul.order()) {
            const Dict &recipe = json::rec(soul.recipes(), id);
            // A recipe without an index reads as one past the bound and is passed over.
            if (json::whole(recipe, "index", SOUL_RECIPE_INDEX_MOST + 1) <= SOUL_RECIPE_INDEX_MOST)
                owned[id] = 1;
        }
        bump(weapons);
        s[SoulWeapons::KEY] = std::move(weapons);

        if (full) {
            Dict tree = memory_tree::view(s);
            Dict &nodes = json::rec_mut(tree, "nodes");
            for (const memory_tree::Node &node : memory_tree::doc(game.data().get()).nodes)
                nodes[std::to_string(node.index)] = node.max;
            bump(tree);
            s[memory_tree::KEY] = std::move(tree);
        }
        return std::string();
    });
}

Done review_day_over(FileSystem &files, int64_t now_unix) {
    std::optional<play_review::Config> config = play_review::read_config(files, play_review::CONFIG_FILE);
    if (!config)
        return {false, "The review file could not be read."};
    // Moves the first-seen time back from now, stopping at 0. If the constant were 48 hours, that
    // would be 172,800 seconds.
    config->first_seen_unix = std::max<int64_t>(0, now_unix - REVIEW_HOURS_BACK * 3600);
    if (!play_review::write_config(files, play_review::CONFIG_FILE, *config))
        return {false, "The review file could not be written."};
    return {};
}

// Runs outside `transaction`, so it checks the build and the loaded state itself and undoes a
// failure by hand.
Done offline_away(GameState &game, int64_t back_unix) {
    if (!game.development_build())
        return {false, REFUSED};
    if (game.state().empty())
        return {false, "No game is loaded."};
    // Taken before `offline_pending` is cleared, so that a failed preparation brings the old
    // pending record back as well.
    Dict previous = game.path_transaction_snapshot();
    game.state()["offline_pending"] = Dict{};
    const Dict away = game.prepare_offline(back_unix);
    if (!json::flag(away, "ok")) {
        game.restore_path_snapshot(std::move(previous));
        return {false, json::text(away, "message", NOT_SAVED)};
    }
    return {};
}

Done qa_1030(GameState &game) {
    return transaction(game, [&] {
        SavedState &s = game.state();
        Dict oaths = oath_inscriptions::view(s);
        // Raises the balance to a floor instead of adding, so running the grant again does not
        // pile up sigils.
        oaths["balance"] = std::max<int64_t>(oath_inscriptions::balance(s), QA_SIGILS);
        bump(oaths);
        s[oath_inscriptions::KEY] = std::move(oaths);

        int64_t joined = 0;
        const Value *held = s.if_contains(companion_options::KEY);
        // A save without this record gets a fresh one to work on, which is stored only if at least
        // one companion has joined.
        Dict options = held && held->is_object() ? held->get_object()
                                                 : Dict{{"version", 1}, {"revision", 0}, {"members", Dict{}}};
        Dict &members = json::rec_mut(options, "members");
        for (const witness_support::Definition &d : witness_support::DEFINITIONS) {
            if (!witness_support::joined(s, d.id))
                continue;
            ++joined;
            Dict member = json::rec(members, d.id);
            if (member.empty())
                member = Dict{{"step", 0}};
            // A companion already past this step keeps its own.
            member["step"] = std::max<int64_t>(json::whole(member, "step"), QA_STEP);
            // Indexing a missing key inserts null, which fails the array test below, so absent
            // lines are rebuilt just like a list of the wrong length.
            Value &lines = member["lines"];
            if (!lines.is_array() || lines.get_array().size() != size_t(companion_options::LINES)) {
                List fresh;
                for (int64_t i = 0; i < companion_options::LINES; ++i)
                    fresh.emplace_back(Dict{{"stat", "attack"}, {"tier", 0}, {"locked", true}});
                lines = std::move(fresh);
            }
            // Opens as many lines as the step granted. `QA_STEP` must not exceed the number of
            // lines, or the index would leave the list; later lines keep their lock as it was.
            for (size_t i = 0; i < size_t(QA_STEP); ++i)
                if (Dict *line = lines.get_array()[i].if_object())
                    (*line)["locked"] = false;
            members[d.id] = std::move(member);
        }
        if (joined > 0) {
            bump(options);
            s[companion_options::KEY] = std::move(options);
        }

        game.part<EquipmentCollection>().ensure(s);
        Dict collection = json::rec(s, EquipmentCollection::KEY);
        Dict &blade = json::rec_mut(json::rec_mut(collection, "types"), QA_BLADE);
        blade["copies"] = plus_capped(json::whole(blade, "copies"), QA_BLADES, EquipmentCollection::LIMIT);
        // Only a blade without a level starts at 0; an enhanced one keeps what it has.
        if (!blade.contains("enhancement_level"))
            blade["enhancement_level"] = 0;
        blade["discovered"] = true;
        s[EquipmentCollection::KEY] = std::move(collection);

        const int64_t level = json::whole(s, "level", 1);
        // The cost is asked for one less than the hero's level, so a level 1 hero is priced at 0.
        const double cost = growth_rules::cost("level", std::max<int64_t>(0, level - 1), game.data().get());
        // Replaces the stored xp instead of adding to it: a cost of 200 leaves 600.
        s["xp"] = std::clamp(3.0 * cost, 0.0, GameState::GOLD_CAP);
        return fill("QA 1.0.30: sigils, %d companion(s), 1000 blades, x100", {joined});
    });
}

namespace {

// Built at compile time by pairing each hook with the order found at the same index of `from`, so
// those two arrays have to run in step.
constexpr auto LISTED = [] {
    constexpr size_t N = feature_list::GRANTS.hooks.size();
    std::array<Placed<DebugGrant>, N> listed{};
    for (size_t i = 0; i < N; ++i)
        listed[i] = {feature_list::GRANTS.from[i].order, feature_list::GRANTS.hooks[i]};
    return listed;
}();

} // namespace

// The span refers to the static table above, so it stays valid for the whole run and callers need
// not copy it.
std::span<const Placed<DebugGrant>> shipped_grants() {
    return LISTED;
}

} // namespace debug_grants
