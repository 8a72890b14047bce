/*
 * Pays diamonds for quests and spends them on weapon summons. The balance document is read into a
 * `Content`, which `configure` keeps next to the content database; `ensure` then creates the saved
 * wallet, quest and summon records that the rest works on. Rows and previews carry a revision or
 * sequence number, and `claim` and `summon` refuse when the caller's number no longer matches.
 * Both change the state between taking a snapshot and committing it, so the refusals come before
 * the snapshot. `problem` holds the rules for a saved candidate and has to agree with what
 * `claim`, `count_chest` and `summon` write.
 */
#include "shop/quest_summon.h"

#include "combat/combat_events.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "cloud/game_analytics.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/feature_kit.h"
#include "game/game_economy.h"
#include "game/game_state.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace qs = quest_summon;

namespace {

// Claimed ids are written to the save as they stand here, so changing one makes `known_quest`
// refuse saves that hold the old text.
constexpr std::string_view FIRST_CHEST = "tutorial_first_chest";
constexpr std::string_view FIRST_SOUL = "tutorial_first_soul";
constexpr std::string_view REPEAT = "repeat_chests";
// Has to stay the literal start of the text `boss_task` makes, since `boss_stage` cuts this prefix
// off and then compares the whole id with that text.
constexpr std::string_view BOSS_PREFIX = "main_boss_";

// A key that is absent stays absent rather than becoming 0, so `problem` can still tell that a
// field is missing.
void make_whole(Dict &record, std::string_view key) {
    if (record.if_contains(key))
        record[key] = json::whole(record, key);
}

bool whole(const Value *v, double lo, double hi) {
    return validator_kit::whole_in(v, lo, hi);
}

bool has_text(const List &list, std::string_view id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
}

// Chests the repeatable task has used up: the saved count, or the legacy batch per claim.
int64_t chests_used(const Dict &quests) {
    // A saved `repeat_used` wins even when it is 0; the claim count matters only while the key is
    // absent. Claims from before the key existed are priced at the legacy batch, so changing
    // `repeat_chests` in the content does not reprice them.
    if (quests.if_contains("repeat_used"))
        return std::max<int64_t>(0, json::whole(quests, "repeat_used"));
    return std::max<int64_t>(0, json::whole(quests, "repeat_claims")) * qs::LEGACY_BATCH;
}

int64_t highest_stage(const Dict &state) {
    return std::max<int64_t>(0, json::whole(state, "highest_stage"));
}

} // namespace

namespace quest_summon {

// Reading goes on after a problem, so one pass reports as many as it can find. The result can
// therefore be partly filled; `loaded` tells whether it is complete.
Content read_content(const Dict &doc, std::string_view path, std::vector<std::string> &errors) {
    Content c;
    const content_error::Fields top{path, doc, "", errors};
    // The list may already hold problems from elsewhere, so `loaded` compares the count before and
    // after instead of asking whether the list is empty.
    const size_t before = errors.size();
    top.whole("main_stage_count", c.main_stage_count, 0, 1'000'000, true);
    top.whole("first_chest_reward", c.first_chest_reward, 0, LIMIT, true);
    top.whole("first_soul_reward", c.first_soul_reward, 0, LIMIT, true);
    top.whole("main_reward", c.main_reward, 0, LIMIT, true);
    top.whole("repeat_chests", c.repeat_chests, 1, LIMIT, true);
    top.whole("repeat_reward", c.repeat_reward, 0, LIMIT, true);
    const Dict &diamond = json::rec(json::rec(doc, "wallets"), "diamond");
    content_error::Fields{path, diamond, "wallets.diamond.", errors}.whole("cap", c.diamond_cap, 0, LIMIT,
                                                                           true);

    const Value *summon = top.present("summon", true);
    if (summon && !summon->is_object())
        top.fail("summon", "not a record");
    const Dict &s = json::rec(doc, "summon");
    const content_error::Fields f{path, s, "summon.", errors};
    if (summon && summon->is_object()) {
        f.whole("cost", c.summon.cost, 0, LIMIT, true);
        f.wholes("counts", c.summon.counts, 1, 1000);
        f.whole("unlock_stage", c.summon.unlock_stage, 0, 1'000'000, true);
        f.whole("epic_pity", c.summon.epic_pity, 1, 1'000'000, true);
        f.whole("fixed_item_level", c.summon.fixed_item_level, 1, 1'000'000, true);
        if (const Value *w = f.present("weights", true); w && !w->is_object()) {
            f.fail("weights", "not a record");
        } else if (w) {
            const content_error::Fields wf{path, w->get_object(), "summon.weights.", errors};
            for (const auto &kv : w->get_object()) {
                // Only weights that pass the range check are kept, in the order the record gives
                // them. `summon` adds them up in that same order.
                int64_t weight = -1;
                if (wf.whole(kv.key(), weight, 0, 100, true))
                    c.summon.weights.emplace_back(std::string(kv.key()), weight);
            }
            // Epic is what `summon` falls back to when pity is reached, and `pool_problems` looks
            // only at pools of weighted rarities. Requiring it here, even with weight 0, is what
            // gets the epic pool checked before a draw uses it.
            if (!w->get_object().contains("epic"))
                f.fail("weights", "must include epic");
        }
        if (const Value *p = f.present("pools", true); p && !p->is_object()) {
            f.fail("pools", "not a record");
        } else if (p) {
            for (const auto &kv : p->get_object()) {
                std::vector<std::string> ids;
                const List *list = kv.value().if_array();
                // The null test in the loop condition makes a value that is not a list skip
                // straight to the report below; its rarity is still added, with no ids.
                for (size_t i = 0; list && i < list->size(); ++i) {
                    if ((*list)[i].is_string())
                        ids.emplace_back((*list)[i].get_string());
                    else
                        f.fail(std::string("pools.") + std::string(kv.key()) + "[" + std::to_string(i) + "]",
                               "not a text");
                }
                if (!list)
                    f.fail(std::string("pools.") + std::string(kv.key()), "not a list");
                c.summon.pools.emplace_back(std::string(kv.key()), std::move(ids));
            }
        }
    }
    c.loaded = errors.size() == before;
    return c;
}

std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors) {
    return content_loaders::load_keeping_missing<Content>(
        files, DATA, errors,
        [&](const Dict &doc, Content &content) { content = read_content(doc, DATA, errors); });
}

namespace {

const std::vector<std::string> *pool_of(const Summon &s, std::string_view rarity) {
    for (const auto &p : s.pools)
        if (p.first == rarity)
            return &p.second;
    return nullptr;
}

} // namespace

// Kept apart from `read_content` because it needs the item table. It walks the weights, not the
// pools, so a pool whose rarity has no weight is not looked at. An empty answer means that each
// weighted rarity has a pool with entries, and that each entry is a known weapon of that rarity;
// `summon` relies on this when it looks up pools and items without testing them.
std::vector<std::string> pool_problems(const Content &content, const ContentDB &db) {
    std::vector<std::string> out;
    for (const auto &[rarity, weight] : content.summon.weights) {
        const std::vector<std::string> *pool = pool_of(content.summon, rarity);
        if (!pool || pool->empty()) {
            out.push_back(content_error::line(DATA, "summon.pools." + rarity, "empty"));
            continue;
        }
        for (size_t i = 0; i < pool->size(); ++i) {
            const Value *item = db.items.if_contains((*pool)[i]);
            const Dict *def = item ? item->if_object() : nullptr;
            if (!def || json::text(*def, "slot") != "weapon" || json::text(*def, "rarity") != rarity)
                out.push_back(content_error::line(DATA,
                                                  "summon.pools." + rarity + "[" + std::to_string(i) + "]",
                                                  "not a " + rarity + " weapon: " + (*pool)[i]));
        }
    }
    return out;
}

std::string boss_task(int64_t stage) {
    return fill("main_boss_%03d", {stage});
}

// Gives 0 for anything but the exact text `boss_task` would make. "main_boss_007" gives 7, while
// "main_boss_7" also parses to 7 but is refused because the text made from 7 differs. One spelling
// per stage keeps a boss from being claimed twice under two ids.
int64_t boss_stage(std::string_view id) {
    if (!id.starts_with(BOSS_PREFIX))
        return 0;
    const std::string_view digits = id.substr(BOSS_PREFIX.size());
    int64_t stage = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), stage);
    if (ec != std::errc{} || end != digits.data() + digits.size() || stage < 1 || boss_task(stage) != id)
        return 0;
    return stage;
}

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->part<QuestSummon>() : nullptr, SAVED.key, state, check);
}

void ensure_new(GameState &game, Dict &state) {
    game.part<QuestSummon>().ensure(state);
}

// `ensure` comes first so that the record is there to change. A negative count is taken as 0 and
// the total stops at `LIMIT`. The revision is left alone, so a chest opened while the quest screen
// is up does not make its claim stale.
void count_chest(GameState &game) {
    game.part<QuestSummon>().ensure(game.state());
    Dict &quests = json::rec_mut(game.state(), "quest_rewards");
    quests["chests"] = std::min(LIMIT, std::max<int64_t>(0, json::whole(quests, "chests")) + 1);
}

} // namespace quest_summon

// The errors are assigned after `configure`, which clears them; the other way round they would be
// lost.
void QuestSummon::configure_from(const ContentDB *db) {
    const auto &loaded = feature_kit::doc<qs::Content>(db, qs::CONTENT);
    configure(loaded, db);
    // A broken document is the database's error already; a missing one is reported here.
    content_errors_ = loaded.errors;
}

void QuestSummon::configure(quest_summon::Content content, const ContentDB *db) {
    content_ = std::move(content);
    db_ = db;
    content_errors_.clear();
}

// Can be run again at no harm to existing progress: a record is made only when it is absent or not
// a record. In a record that exists only the diamond amount is filled in; other missing fields
// stay missing, and `problem` reports them.
template <class State> void QuestSummon::ensure(State &state) const {
    if (!state.if_contains("wallets") || !state["wallets"].is_object()) {
        Dict wallets;
        wallets["diamond"] = 0;
        state["wallets"] = std::move(wallets);
    }
    // A fresh record has no `repeat_used`. With 0 claims `chests_used` answers 0 for it, and the
    // first repeat claim adds the key.
    if (!state.if_contains("quest_rewards") || !state["quest_rewards"].is_object()) {
        Dict q;
        q["version"] = 1;
        q["claimed"] = List{};
        q["chests"] = 0;
        q["repeat_claims"] = 0;
        q["revision"] = 0;
        state["quest_rewards"] = std::move(q);
    }
    if (!state.if_contains("weapon_summons") || !state["weapon_summons"].is_object()) {
        Dict w;
        w["version"] = 1;
        w["sequence"] = 0;
        w["draws"] = 0;
        w["pity"] = 0;
        w["history"] = List{};
        state["weapon_summons"] = std::move(w);
    }
    Dict &wallets = state["wallets"].get_object();
    if (!wallets.if_contains("diamond"))
        wallets["diamond"] = 0;
    make_whole(wallets, "diamond");
    Dict &quests = state["quest_rewards"].get_object();
    for (const char *key : {"version", "chests", "repeat_claims", "revision"})
        make_whole(quests, key);
    Dict &summons = state["weapon_summons"].get_object();
    for (const char *key : {"version", "sequence", "draws", "pity"})
        make_whole(summons, key);
}

// The template's body is in this source file, so other files can link only against the two state
// types instantiated here; a third type needs its own line.
template void QuestSummon::ensure(Dict &) const;
template void QuestSummon::ensure(SavedState &) const;

bool QuestSummon::known_quest(std::string_view id) const {
    if (id == FIRST_CHEST || id == FIRST_SOUL || id == REPEAT)
        return true;
    const int64_t stage = qs::boss_stage(id);
    // Without content nothing bounds the stages, so a save is not judged by a count that did not load.
    return stage >= 1 && (!content_.loaded || stage <= content_.main_stage_count);
}

// Answers the first problem found, or an empty text. An absent record passes, since `ensure` can
// create it, but one that is there must be complete. Later checks read numbers that earlier ones
// have already proved whole, so their order matters.
std::string QuestSummon::problem(const Dict &state) const {
    using qs::LIMIT;
    if (const Value *wallets = state.if_contains("wallets")) {
        const Dict *w = wallets->if_object();
        if (!w || !whole(w->if_contains("diamond"), 0.0, double(LIMIT)))
            return "wallets.diamond must be a whole number from 0 to 1000000000000";
    }
    if (const Value *v = state.if_contains("quest_rewards")) {
        const Dict *q = v->if_object();
        if (!q)
            return "quest_rewards must be a record";
        if (!whole(q->if_contains("version"), 1, 1))
            return "quest_rewards.version must be 1";
        for (const char *key : {"chests", "repeat_claims", "revision"})
            if (!whole(q->if_contains(key), 0, double(LIMIT)))
                return std::string("quest_rewards.") + key + " must be a whole number";
        const List *claimed = q->if_contains("claimed") ? q->at("claimed").if_array() : nullptr;
        if (!claimed)
            return "quest_rewards.claimed must be a list";
        // The set holds views into the candidate's own strings, which outlive it, and a failed
        // insert means a duplicate. The repeat task is refused here although `known_quest` accepts
        // it, because `claim` counts it in `repeat_claims` and never lists it.
        std::unordered_set<std::string_view> seen;
        for (const Value &id : *claimed)
            if (!id.is_string() || id.get_string() == REPEAT || !known_quest(id.get_string()) ||
                !seen.insert(std::string_view(id.get_string())).second)
                return "quest_rewards.claimed must hold known tasks once each";
        const int64_t chests = json::whole(*q, "chests");
        // Used chests may not exceed opened ones. Without the key the legacy claims are held
        // against whole batches: if the batch were 10, 25 opened chests would allow 25 / 10 = 2
        // claims, and a third would be refused.
        if (const Value *used = q->if_contains("repeat_used")) {
            if (!whole(used, 0, double(chests)))
                return "quest_rewards.repeat_used must be a whole number up to chests";
        } else if (json::whole(*q, "repeat_claims") > chests / qs::LEGACY_BATCH) {
            return "quest_rewards.repeat_claims used more chests than were opened";
        }
    }
    if (const Value *v = state.if_contains("weapon_summons")) {
        const Dict *w = v->if_object();
        if (!w)
            return "weapon_summons must be a record";
        if (!whole(w->if_contains("version"), 1, 1))
            return "weapon_summons.version must be 1";
        for (const char *key : {"sequence", "draws"})
            if (!whole(w->if_contains(key), 0, double(LIMIT)))
                return std::string("weapon_summons.") + key + " must be a whole number";
        // `summon` never stores a pity at or above the limit: at `epic_pity - 1` the next item is
        // epic and the count returns to 0. Lowering `epic_pity` in the content therefore makes
        // saves fail whose pity already reaches the new limit.
        const double pity_max = content_.loaded ? double(content_.summon.epic_pity - 1) : double(LIMIT);
        if (!whole(w->if_contains("pity"), 0, pity_max))
            return "weapon_summons.pity must stay below the epic pity";
        const List *history = w->if_contains("history") ? w->at("history").if_array() : nullptr;
        if (!history || history->size() > qs::HISTORY_MAX)
            return "weapon_summons.history must be a list of at most 20 entries";
        // An entry's number has to lie from 1 to the current sequence, so with sequence 0 the
        // history must be empty. The order of the entries and the ids inside them are not checked.
        const double sequence = double(json::whole(*w, "sequence"));
        for (const Value &entry : *history) {
            const Dict *e = entry.if_object();
            if (!e || !whole(e->if_contains("sequence"), 1, sequence) || !e->if_contains("item_ids") ||
                !e->at("item_ids").is_array())
                return "weapon_summons.history entries must be {sequence, item_ids}";
        }
    }
    return "";
}

bool QuestSummon::valid(const Dict &state, SaveCheck &check) const {
    const std::string why = problem(state);
    return why.empty() || validator_kit::fail(check, "quest_summon", why);
}

bool QuestSummon::valid(const Dict &state) const {
    return problem(state).empty();
}

// Only reads, and builds the row anew from the state on each call, so `claim` judges the same
// facts the screen shows. An id without a task gives an empty row, which `claim` answers as
// unavailable.
Dict QuestSummon::row(const Dict &state, std::string_view id) const {
    const Dict &quests = json::rec(state, "quest_rewards");
    const List &claimed = json::list(quests, "claimed");
    const int64_t revision = json::whole(quests, "revision");
    const auto make = [&](std::string_view kind, std::string_view title, std::string_view key, int64_t count,
                          int64_t target, int64_t reward, int64_t route, bool locked) {
        // The repeat task never counts as done, so it is ready again as soon as enough unused
        // chests are left.
        const bool done = id != REPEAT && has_text(claimed, id);
        return Dict{{"id", std::string(id)},
                    {"kind", std::string(kind)},
                    {"title", std::string(title)},
                    {"title_key", std::string(key)},
                    {"count", count},
                    {"target", target},
                    {"reward", reward},
                    {"route", route},
                    {"locked", locked},
                    {"revision", revision},
                    {"claimed", done},
                    {"ready", !done && !locked && count >= target}};
    };
    if (id == FIRST_CHEST)
        return make("tutorial", "Open your first field chest", "quest.tutorial.first_chest",
                    std::min<int64_t>(1, std::max<int64_t>(0, json::whole(quests, "chests"))), 1,
                    content_.first_chest_reward, 0, false);
    if (id == FIRST_SOUL) {
        const int64_t souls = int64_t(json::rec(json::rec(state, "soul_weapons"), "owned").size());
        return make("tutorial", "Craft your first Soul weapon", "quest.tutorial.first_soul",
                    std::min<int64_t>(1, souls), 1, content_.first_soul_reward, 1, false);
    }
    if (id == REPEAT) {
        // Counts chests not yet used up, shown up to the target. With a target of 10, 37 opened
        // and 20 used, 17 are left and the row shows 10 of 10. A claim raises the used count to
        // 30, and the row then shows 7 of 10.
        const int64_t left = std::max<int64_t>(0, json::whole(quests, "chests") - chests_used(quests));
        Dict r = make("repeatable", fill("Open %d more field chests", {content_.repeat_chests}),
                      "quest.repeat.chests", std::min(content_.repeat_chests, left), content_.repeat_chests,
                      content_.repeat_reward, 0, false);
        r["title_count"] = content_.repeat_chests;
        return r;
    }
    const int64_t stage = qs::boss_stage(id);
    // This bound holds whether or not the content loaded, unlike in `known_quest`; a saved claim
    // can pass the check there and still have no row here.
    if (stage < 1 || stage > content_.main_stage_count)
        return {};
    const List &clears = json::list(state, "first_clears");
    const bool cleared = std::any_of(clears.begin(), clears.end(), [&](const Value &v) {
        return json::is_number(v) && json::whole(v) == stage;
    });
    // Boss tasks are claimed in stage order. A beaten boss shows a count of 1 but stays locked
    // until the task of the stage before it is claimed.
    const bool locked = stage >= 2 && !has_text(claimed, qs::boss_task(stage - 1));
    Dict r = make("main", fill("Defeat the Stage %d boss", {stage}), "quest.main.boss", cleared ? 1 : 0, 1,
                  content_.main_reward, 0, locked);
    r["stage"] = stage;
    return r;
}

// Open bosses are found from the claimed list instead of by walking all stages. With stages 1 and
// 2 claimed, stage 1 is dropped as claimed, 1 leads to 2, which is dropped too, and 2 leads to 3,
// the one boss row shown. The claimed list may be in any order, hence the sort.
List QuestSummon::rows(const Dict &state) const {
    const List &claimed = json::list(json::rec(state, "quest_rewards"), "claimed");
    // Open boss tasks: the first, and each one whose predecessor is claimed, while unclaimed.
    std::vector<int64_t> open;
    const auto consider = [&](int64_t stage) {
        if (stage >= 1 && stage <= content_.main_stage_count && !has_text(claimed, qs::boss_task(stage)) &&
            std::find(open.begin(), open.end(), stage) == open.end())
            open.push_back(stage);
    };
    consider(1);
    for (const Value &id : claimed)
        if (id.is_string())
            if (const int64_t stage = qs::boss_stage(id.get_string()); stage >= 1)
                consider(stage + 1);
    std::sort(open.begin(), open.end());
    List out;
    for (std::string_view id : {FIRST_CHEST, FIRST_SOUL})
        out.emplace_back(row(state, id));
    for (int64_t stage : open)
        out.emplace_back(row(state, qs::boss_task(stage)));
    out.emplace_back(row(state, REPEAT));
    return out;
}

Dict QuestSummon::claim(GameState &game, std::string_view id, int64_t expected_revision) const {
    ensure(game.state());
    const Dict r = row(game.state(), id);
    if (r.empty() || !json::flag(r, "ready"))
        return game.result(false, UNAVAILABLE);
    if (expected_revision != json::whole(r, "revision"))
        return game.result(false, CHANGED);
    const int64_t reward = json::whole(r, "reward");
    const int64_t held = json::whole(json::rec(game.state(), "wallets"), "diamond");
    // A reward that does not fit is refused whole, never cut. With a cap of 100 and a reward of
    // 30, holding 70 passes and holding 71 is refused.
    if (held > content_.diamond_cap - reward)
        return game.result(false, WALLET_FULL);
    // Taken after the last refusal and before the first change, so a failed commit returns to
    // exactly the state the player had.
    Dict snapshot = game.path_transaction_snapshot();
    game.state().rec_mut("wallets")["diamond"] = held + reward;
    Dict &quests = game.state().rec_mut("quest_rewards");
    if (id == REPEAT) {
        // Since C++17 the right side of an assignment is evaluated first, so `chests_used` runs
        // before `[]` adds the key. Were the key there already, legacy claims would be read as an
        // empty value and their chests could be claimed again.
        quests["repeat_used"] = chests_used(quests) + content_.repeat_chests;
        quests["repeat_claims"] = std::min(qs::LIMIT, json::whole(quests, "repeat_claims") + 1);
    } else {
        json::list_mut(quests, "claimed").emplace_back(id);
    }
    // Moving the revision makes a second press with the same number fail. This matters most for
    // the repeat task, which may be ready again at once.
    quests["revision"] = std::min(qs::LIMIT, json::whole(quests, "revision") + 1);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, UNSAVED);
    // Reported after the commit, so a claim that could not be saved is not counted as earned.
    game.analytics().earn("diamond", reward, "quest");
    return game.result(true, fill(CLAIMED, {reward}));
}

Dict QuestSummon::summon_preview(GameState &game, int64_t count) const {
    ensure(game.state());
    const Dict &state = game.state();
    const Dict &summons = json::rec(state, "weapon_summons");
    const qs::Summon &s = content_.summon;
    // Counts outside 0 to 1000 are not multiplied, which keeps the product within 64 bits. They
    // get the limit as a cost and are refused anyway, since the content allows only counts from 1
    // to 1000.
    const int64_t cost = count >= 0 && count <= 1000 ? s.cost * count : qs::LIMIT;
    const int64_t wallet = json::whole(json::rec(state, "wallets"), "diamond");
    Dict weights;
    for (const auto &[rarity, weight] : s.weights)
        weights[rarity] = weight;
    const bool counted = std::find(s.counts.begin(), s.counts.end(), count) != s.counts.end();
    return Dict{
        {"ok", content_.loaded && counted && highest_stage(state) >= s.unlock_stage && wallet >= cost},
        {"count", count},
        {"cost", cost},
        {"sequence", json::whole(summons, "sequence")},
        {"pity", json::whole(summons, "pity")},
        {"pity_limit", s.epic_pity},
        {"wallet", wallet},
        {"weights", std::move(weights)}};
}

// The preview is made afresh, so cost and wallet come from the current state and not from the
// caller. The sequence is compared before `ok`, so an outdated screen is told that something
// changed even when the draw would also be refused.
Dict QuestSummon::summon(GameState &game, int64_t count, int64_t expected_sequence) const {
    const Dict preview = summon_preview(game, count);
    if (expected_sequence != json::whole(preview, "sequence"))
        return game.result(false, SUMMON_CHANGED);
    if (!json::flag(preview, "ok"))
        return game.result(false, SUMMON_REFUSED);
    const qs::Summon &s = content_.summon;
    if (!db_ || !qs::pool_problems(content_, *db_).empty())
        return game.result(false, POOL_UNAVAILABLE);

    Dict snapshot = game.path_transaction_snapshot();
    // Both values have to be read before the first roll, because an unsaved draw must neither
    // shift later rolls nor use up item ids.
    const uint64_t old_rng = game.rng().state();
    const int64_t old_uid = json::whole(game.state(), "uid_counter");
    const int64_t cost = json::whole(preview, "cost");
    game.state().rec_mut("wallets")["diamond"] = json::whole(preview, "wallet") - cost;
    int64_t pity = json::whole(json::rec(game.state(), "weapon_summons"), "pity");
    List items;
    List item_ids;
    for (int64_t n = 0; n < count; ++n) {
        // Epic stands unless a roll picks something else: when pity is reached no rarity roll is
        // taken from the generator, and a roll above the sum of the weights also stays epic.
        std::string rarity = "epic";
        if (pity < s.epic_pity - 1) {
            const int64_t roll = game.rng().randi_range(1, 100);
            int64_t running = 0;
            // The first rarity whose running sum reaches the roll wins. With weights 70, 25 and 5
            // the sums are 70, 95 and 100, so a roll of 70 takes the first, 71 the second and 96
            // the third. A weight of 0 never raises the sum and is never picked.
            for (const auto &[name, weight] : s.weights) {
                running += weight;
                if (running >= roll) {
                    rarity = name;
                    break;
                }
            }
        }
        // Any epic, rolled or forced, resets the count. With a limit of 3, two misses bring it to
        // 2 and the third item is forced. The count carries on within a batch and into the next
        // one.
        pity = rarity == "epic" ? 0 : pity + 1;
        const std::vector<std::string> &pool = *qs::pool_of(s, rarity);
        // The range includes both ends, hence the size less one; `pool_problems` has already ruled
        // out an empty pool.
        const std::string &id = pool[size_t(game.rng().randi_range(0, int64_t(pool.size()) - 1))];
        const Dict &def = db_->items.at(id).get_object();
        // An item whose own minimum is higher than the fixed level is made at its minimum: fixed
        // 10 and minimum 20 give 20.
        const int64_t level = std::max(s.fixed_item_level, json::whole(def, "level_min", 1));
        Dict item = game.economy().create_item(id, level, "weapon_summon", false);
        item_ids.emplace_back(id);
        items.emplace_back(std::move(item));
    }
    // The sequence moves by one per batch and `draws` by the number of items: ten weapons at once
    // add 1 and 10. The new sequence makes a repeated press with the old number fail.
    Dict &after = game.state().rec_mut("weapon_summons");
    after["pity"] = pity;
    const int64_t sequence = std::min(qs::LIMIT, json::whole(after, "sequence") + 1);
    after["sequence"] = sequence;
    after["draws"] = std::min(qs::LIMIT, json::whole(after, "draws") + count);
    List &history = json::list_mut(after, "history");
    history.emplace_back(Dict{{"sequence", sequence}, {"item_ids", std::move(item_ids)}});
    // Drops the oldest entries from the front. The bound is the one `problem` checks, so a longer
    // list would make the save fail.
    if (history.size() > qs::HISTORY_MAX)
        history.erase(history.begin(), history.begin() + std::ptrdiff_t(history.size() - qs::HISTORY_MAX));
    // The first snapshot was moved into the commit, so the rollback is given a new one of the
    // state already put back.
    if (!game.commit_path_transaction(std::move(snapshot))) {
        // The commit put the state back; the generator and the id counter are not part of it.
        game.rollback_transaction(game.path_transaction_snapshot(), old_rng, old_uid, {}, "");
        return game.result(false, SUMMON_UNSAVED);
    }
    // Spending and the combat event are told only after the commit, so nothing reacts to a draw
    // that was undone.
    game.analytics().spend("diamond", cost, "quest_summon");
    game.emit_combat(combat_events::summon_commit(sequence, count));
    return game.result(true, SUMMONED, Dict{{"items", std::move(items)}, {"sequence", sequence}});
}

// The runtime keeps the plain pointer it gets here and looks items up through it at each draw, so
// the database has to outlive it.
std::unique_ptr<QuestSummon> quest_summon::make_runtime(GameState &game) {
    auto summon = std::make_unique<QuestSummon>();
    summon->configure_from(game.data().get());
    return summon;
}
