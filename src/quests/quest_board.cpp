/*
 * Keeps a board of daily, weekly, repeating and achievement quests in one saved record and pays
 * what is claimed from it. Progress is worked out on demand: a listing takes a lifetime counter
 * from `board_counter` and, except for achievements, usually subtracts a base saved when the day,
 * week or last paid round ended. `roll_day` moves the record to a new day or week and has to come
 * before a count or claim, so `bump` and `claim` begin with it. `claim` edits a copy of the
 * record, pays the wallets and commits both together. The listing functions write nothing.
 */
#include "quests/quest_board.h"

#include "adventure/adventure_schema.h"
#include "base/clock.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "cloud/game_analytics.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/dungeon_keys.h"

#include <algorithm>
#include <set>

namespace quest_board {

namespace {

constexpr int64_t BOARD_REWARD_LIMIT = GameState::CURRENCY_CAP;
// Claimed lists longer than any content would make are a damaged save.
constexpr size_t BOARD_CLAIMED_LIMIT = 1000;
constexpr std::array<std::string_view, 7> BOARD_PARTS = {
    "daily", "daily_complete", "weekly", "weekly_complete", "repeat", "achievement", "streak"};

int64_t board_clamp(int64_t v) {
    return std::clamp<int64_t>(v, 0, LIMIT);
}

// Both sides are clamped before the addition as well as after it, so a negative `b` counts as 0
// and cannot lower a count.
int64_t board_add(int64_t a, int64_t b) {
    return board_clamp(board_clamp(a) + board_clamp(b));
}

bool board_known_counter(std::string_view name) {
    return std::find(COUNTERS.begin(), COUNTERS.end(), name) != COUNTERS.end();
}

// Reads one family of quests. The key names differ by family (candles, diamonds or jade; need or
// step), but the values land in the same two fields of Quest. A row with a wrong value is still
// added while its problem goes to the errors; a row that is not a record is skipped.
void board_quests(const content_error::Fields &top, std::string_view family, std::string_view reward_key,
                  std::string_view need_key, bool required, std::vector<Quest> &out) {
    const Value *v = top.present(family, required);
    if (!v)
        return;
    if (!v->is_array()) {
        top.fail(family, "not a list");
        return;
    }
    // Ids need to be unique only within a family, because claims and saved entries are kept by
    // family under the id. Two rows with one id would share a single claim.
    std::set<std::string> ids;
    const List &list = v->get_array();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = fill("%s[%d]", {std::string(family), int64_t(i)});
        const Dict *row = list[i].if_object();
        if (!row) {
            top.errors.push_back(content_error::line(top.path, where, "not a record"));
            continue;
        }
        const content_error::Fields f{top.path, *row, where + ".", top.errors};
        Quest q;
        f.text("id", q.id, true, false);
        f.text("label", q.label, true, false);
        f.text("counter", q.counter, true, false);
        f.whole(need_key, q.need, 1, LIMIT, true);
        f.whole(reward_key, q.reward, 0, BOARD_REWARD_LIMIT, true);
        if (!q.counter.empty() && !board_known_counter(q.counter))
            f.fail("counter", "not a counter of the board");
        // The bonus rows take these ids on the board.
        if ((family == "daily" && (q.id == "complete" || q.id == "streak")) ||
            (family == "weekly" && (q.id == "complete" || q.id == "weekly_complete")))
            f.fail("id", "taken by a bonus row");
        else if (!q.id.empty() && !ids.insert(q.id).second)
            f.fail("id", "used twice in its family");
        // A daily claim pays one candle, so the row may show no other amount.
        if (family == "daily" && row->contains(reward_key) && q.reward != 1)
            f.fail(reward_key, "must be 1, the one Ash Candle a daily claim pays");
        out.push_back(std::move(q));
    }
}

// Milestones must rise strictly in days. `board_fall_back` takes the last one passed as the
// highest, `streak` takes the first one above the count as the next, and the last row is the top
// that restarts the count, so all of them lean on this order.
void board_streak(const content_error::Fields &top, std::vector<Milestone> &out) {
    top.each_record("streak", false, [&](size_t, const content_error::Fields &f) {
        Milestone m;
        f.whole("days", m.days, 1, 100'000, true);
        if (!out.empty() && m.days <= out.back().days)
            f.fail("days", "not above the milestone before");
        f.each_record("rewards", true, [&](size_t, const content_error::Fields &r) {
            // `type` and `amount` are read here only to check them; the row itself is kept, and
            // `board_pay_row` reads it again when the chest is paid.
            std::string type;
            int64_t amount = 0;
            r.text("type", type, true, false);
            r.whole("amount", amount, 1, BOARD_REWARD_LIMIT, true);
            m.rewards.push_back(r.row);
        });
        out.push_back(std::move(m));
    });
}

void board_bonus(const content_error::Fields &top, std::string_view key, std::string_view reward_key,
                 bool need_required, int64_t &need, int64_t &reward) {
    const Value *v = top.present(key, true);
    if (!v)
        return;
    if (!v->is_object()) {
        top.fail(key, "not a record");
        return;
    }
    const content_error::Fields f{top.path, v->get_object(), std::string(key) + ".", top.errors};
    f.whole("need", need, 1, 1000, need_required);
    f.whole(reward_key, reward, 0, BOARD_REWARD_LIMIT, true);
}

const Dict &board_record(const Dict &state) {
    return json::rec(state, KEY);
}

bool board_has(const List &list, std::string_view id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
}

// Counts distinct ids, so a list holding one id twice cannot reach a bonus early: "a", "a", "b"
// counts as 2.
int64_t board_count_list(const List &list) {
    std::set<std::string_view> seen;
    for (const Value &v : list)
        if (v.is_string())
            seen.insert(std::string_view(v.get_string()));
    return int64_t(seen.size());
}

int64_t board_sum(const Dict &records, std::string_view field, int64_t less = 0) {
    int64_t sum = 0;
    for (const auto &kv : records) {
        const int64_t v =
            kv.value().is_object() ? json::whole(kv.value().get_object(), field) : json::whole(kv.value());
        sum = board_add(sum, v - less);
    }
    return sum;
}

// A counter, its own record standing in for the state's where the board keeps it.
int64_t board_counter(const Dict &state, const Dict &record, std::string_view name) {
    // This function decides where a counter lives. Kills and adventures come from the guide
    // quests' record, and adverts, draws, levels and training from other parts of the state, so
    // the board keeps no second count of them. `week_days` and the names not listed here come from
    // `record`, which is how a rolled or edited copy shows its own numbers.
    if (name == "kills" || name == "adventure")
        return board_clamp(json::whole(json::rec(json::rec(state, "guide_quests"), "counters"),
                                       name == "kills" ? "kill" : "adventure"));
    if (name == "ads")
        return board_clamp(json::whole(json::rec(state, "ad_items"), "watched"));
    if (name == "skill_draws")
        return board_clamp(json::whole(json::rec(state, "skill_progression"), "draws"));
    if (name == "gear_draws") {
        const Dict &ledger = json::rec(state, "economy_balance_v2");
        return board_add(json::whole(ledger, "weapon_draws"), json::whole(ledger, "accessory_draws"));
    }
    if (name == "skills_learned")
        return board_clamp(int64_t(json::rec(state, "skill_ranks").size()));
    if (name == "train_attack" || name == "train_health" || name == "train_recovery")
        return board_clamp(json::whole(json::rec(state, "training"), name.substr(6)));
    if (name == "level")
        return board_clamp(json::whole(state, "level", 1));
    if (name == "gear_enhance")
        return board_sum(json::rec(json::rec(state, "equipment_collection"), "types"), "enhancement_level");
    if (name == "relic_levels")
        return board_sum(json::rec(json::rec(state, "economy_balance_v2"), "relics"), "level");
    // A skill's first rank is not a level gained: ranks 3 and 1 count as 2. A rank below 1 adds
    // nothing, since `board_add` clamps it.
    if (name == "skill_levels") {
        int64_t sum = 0;
        for (const auto &kv : json::rec(state, "skill_ranks"))
            sum = board_add(sum, json::whole(kv.value()) - 1);
        return sum;
    }
    if (name == "promotion")
        return board_clamp(json::whole(json::rec(state, "promotion"), "rank"));
    if (name == "week_days")
        return board_clamp(json::whole(record, "week_days"));
    return board_clamp(json::whole(json::rec(record, "counters"), name));
}

// Notes where each quest's counter stands at the start of a period. The key is the counter and not
// the quest, so quests that share a counter share one base.
Dict board_bases(const std::vector<Quest> &quests, const Dict &state, const Dict &record) {
    Dict bases;
    for (const Quest &q : quests)
        bases[q.counter] = board_counter(state, record, q.counter);
    return bases;
}

// The record with every part a saved board holds, for a first write.
Dict board_made(const Dict &state) {
    // The validator demands these parts even when they are empty. A record that lacks one, or
    // holds another type in its place, gets an empty one before it is written back.
    Dict record = view(state);
    for (const char *part : {"counters", "daily_base", "repeat", "achievement"})
        if (!record.contains(part) || !record.at(part).is_object())
            record[part] = Dict{};
    if (!record.contains("daily_claimed") || !record.at("daily_claimed").is_array())
        record["daily_claimed"] = List{};
    return record;
}

// Daily and weekly progress of one quest over its period's base.
Row board_period_row(const Quest &q, const Dict &state, const Dict &record, const Dict &bases,
                     const List &claimed, bool base_free) {
    const int64_t now = board_counter(state, record, q.counter);
    int64_t v = now;
    // A counter without a base shows 0, not its lifetime total, so a quest that joins the content
    // in mid-period is not finished at once and begins to count at the next roll. With a base of
    // 120 and a counter of 135, v is 15: a need of 10 is met and the row shows 10.
    if (!base_free) {
        const Value *base = bases.if_contains(q.counter);
        v = base ? std::max<int64_t>(0, now - board_clamp(json::whole(*base))) : 0;
    }
    Row r;
    r.id = q.id;
    r.label = q.label;
    r.need = q.need;
    r.value = std::min(v, q.need);
    r.claimed = board_has(claimed, q.id);
    r.ready = v >= q.need && !r.claimed;
    return r;
}

// The fall-back of a streak count: the highest milestone reached, 0 when that is the top one.
int64_t board_fall_back(const Board &board, int64_t n) {
    // With milestones at 3, 7 and 14, a broken streak of 9 falls to 7, one of 2 falls to 0, and
    // one of 14 falls to 0 too. Days rise from row to row, so the last match is the highest.
    int64_t reached = 0;
    for (const Milestone &m : board.streak)
        if (n >= m.days)
            reached = m.days;
    return !board.streak.empty() && reached == board.streak.back().days ? 0 : reached;
}

// The outcome of completing a day: the count to save, whether there is anything to save, and the
// rewards due. `n` is already back at 0 when the top milestone was reached, so the rewards cannot
// be looked up from it later.
struct BoardStreakStep {
    int64_t n = 0;
    bool advanced = false;
    List due;
};

// Works out the streak without writing it; a second completion on the same day changes nothing.
// With milestones at 7 and 14, n 6 and a completion yesterday give 7 and its rewards. After a gap,
// n 9 falls back to 7 and becomes 8, so the chest of day 7 is not paid again. From n 13 and
// yesterday the count reaches 14, that chest is due and 0 is saved.
BoardStreakStep board_advance(const Board &board, const Dict &record, int64_t day) {
    const Dict &s = json::rec(record, "streak");
    const int64_t n = board_clamp(json::whole(s, "n", 0));
    const int64_t last = json::whole(s, "last", -1);
    BoardStreakStep step;
    if (last == day)
        return step;
    step.advanced = true;
    step.n = std::min(LIMIT, (last == day - 1 ? n : board_fall_back(board, n)) + 1);
    for (const Milestone &m : board.streak)
        if (m.days == step.n)
            step.due = m.rewards;
    // Comes after the search for rewards, which needs the count before it is set back to 0.
    if (!board.streak.empty() && step.n >= board.streak.back().days)
        step.n = 0;
    return step;
}

// Answers what was really added, which is less than `amount` near the cap and 0 at it; the diamond
// report in `claim` is built from this figure. A negative amount counts as 0.
int64_t board_wallet_add(GameState &game, std::string_view wallet, int64_t amount) {
    Dict &wallets = game.state().rec_mut("wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, wallet), 0, GameState::CURRENCY_CAP);
    const int64_t next = std::clamp<int64_t>(held + std::clamp<int64_t>(amount, 0, GameState::CURRENCY_CAP),
                                             0, GameState::CURRENCY_CAP);
    wallets[wallet] = next;
    return next - held;
}

// Whole-number rewards times a count, held at the wallets' cap.
int64_t board_times(int64_t count, int64_t each) {
    if (count <= 0 || each <= 0)
        return 0;
    // Dividing the limit instead of multiplying first keeps a large count from overflowing 64
    // bits: the product is formed only when it fits under the limit.
    return count > BOARD_REWARD_LIMIT / each ? BOARD_REWARD_LIMIT : count * each;
}

// A streak chest's row: the wallets and the Ash Candles; any other kind pays nothing here. Answers the
// Diamonds it added.
int64_t board_pay_row(GameState &game, const Dict &row) {
    const std::string type = json::text(row, "type");
    const int64_t amount = json::whole(row, "amount");
    if (amount <= 0)
        return 0;
    if (type == "morvane_quill")
        _add_quill(game, amount);
    else if (type == "hollow_jade")
        board_wallet_add(game, type, amount);
    else if (type == "diamond")
        return board_wallet_add(game, type, amount);
    return 0;
}

const Quest *board_find(const std::vector<Quest> &quests, std::string_view id) {
    return find_row::where(quests, &Quest::id, id);
}

} // namespace

// A failed read answers a board with empty lists. Problems found after that are collected in
// `errors`, and the board is still filled with what was read. The daily, repeat and achievement
// families are required; weekly quests and the streak may be left out.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Board>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return made;
    const content_error::Fields top{PATH, read.doc, "", errors};
    for (const auto &kv : read.doc)
        if (std::find(BOARD_PARTS.begin(), BOARD_PARTS.end(), std::string_view(kv.key())) ==
            BOARD_PARTS.end())
            top.fail(kv.key(), "not a part of the board");
    board_quests(top, "daily", "quill", "need", true, made->daily);
    board_quests(top, "weekly", "diamonds", "need", false, made->weekly);
    board_quests(top, "repeat", "diamonds", "need", true, made->repeat);
    board_quests(top, "achievement", "jade", "step", true, made->achievement);
    board_bonus(top, "daily_complete", "diamonds", true, made->daily_need, made->daily_diamonds);
    board_bonus(top, "weekly_complete", "jade", false, made->weekly_need, made->weekly_jade);
    // A bonus that needs more claims than there are quests could never be claimed.
    if (read.doc.contains("daily_complete") && made->daily_need > int64_t(made->daily.size()))
        top.fail("daily_complete", "needs more claims than there are daily quests");
    if (read.doc.contains("weekly_complete") && !made->weekly.empty() &&
        made->weekly_need > int64_t(made->weekly.size()))
        top.fail("weekly_complete", "needs more claims than there are weekly quests");
    board_streak(top, made->streak);
    return made;
}

// A negative day means there is no day to work with: `roll_day` and `roll_loaded` then leave the
// board as it is, and `any_ready` judges the saved record unrolled.
int64_t today(const GameState &game) {
    return server_time::day(game, -1);
}

// Adding 3 makes the week turn on days 4, 11, 18 and so on: day 3 gives 0 and day 4 gives 1.
// Counted from the Unix epoch, a Thursday, those are Mondays.
int64_t week_of(int64_t day) {
    return (day + 3) / 7;
}

Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    if (v && v->is_object())
        return v->get_object();
    return Dict{{"version", 1},         {"revision", 0},           {"counters", Dict{}},   {"day", -1},
                {"daily_base", Dict{}}, {"daily_claimed", List{}}, {"daily_bonus", false}, {"repeat", Dict{}},
                {"achievement", Dict{}}};
}

int64_t counter(const Dict &state, std::string_view name) {
    return board_counter(state, board_record(state), name);
}

// Changes only `record` and never `state`, so `any_ready` can try it on a copy. A period that
// changed gets an empty claimed list, an unpaid bonus and new bases; the answer is false when
// there was nothing to do. Any different day counts as new, including an earlier one after the
// clock moved back.
bool roll_record(const Board &board, const Dict &state, Dict &record, int64_t day) {
    const int64_t week = week_of(day);
    const Value *saved_day = record.if_contains("day");
    const Value *saved_week = record.if_contains("week");
    const bool same_day = saved_day && json::is_number(*saved_day) && json::whole(*saved_day) == day;
    const bool same_week = saved_week && json::is_number(*saved_week) && json::whole(*saved_week) == week;
    if (same_day && same_week)
        return false;
    if (!same_day) {
        record["day"] = day;
        record["daily_claimed"] = List{};
        record["daily_bonus"] = false;
        record["daily_base"] = board_bases(board.daily, state, record);
    }
    if (!same_week) {
        record["week"] = week;
        record["week_days"] = 0;
        record["weekly_claimed"] = List{};
        record["weekly_bonus"] = false;
        record["weekly_base"] = board_bases(board.weekly, state, record);
    }
    // Runs once for each roll and after the reset above, so a new week starts at 1 and rolls on
    // three different days of one week make 3.
    record["week_days"] = board_add(json::whole(record, "week_days"), 1);
    return true;
}

// The board's record is of today's day and week: nothing to roll.
static bool board_current(const Dict &state, int64_t day) {
    // A missing `day` or `week` reads as -1, which equals no day or week from 0 up, so such a
    // record is rolled.
    const Value *v = state.if_contains(KEY);
    const Dict *record = v ? v->if_object() : nullptr;
    return record && json::whole(*record, "day", -1) == day &&
           json::whole(*record, "week", -1) == week_of(day);
}

// The record is copied only once the day or week differs, so calling this before every count costs
// little. A state without a board gets one here. Nothing is saved by the roll itself.
void roll_day(GameState &game) {
    const int64_t day = today(game);
    if (day < 0 || board_current(game.state(), day))
        return;
    Dict record = board_made(game.state());
    if (roll_record(doc(game), game.state(), record, day) || !game.state().contains(KEY))
        game.state()[KEY] = std::move(record);
}

// Rolls first, so that new bases are taken before the amount is added; the other way round, the
// first count of a day would go into the base and be lost to that day's quests. With 40 held, a
// roll sets the base to 40, the count becomes 41 and the day shows 1.
void bump(GameState &game, std::string_view name, int64_t amount) {
    roll_day(game);
    Value *held = game.state().if_contains(KEY);
    // Still absent when there is no usable day, since `roll_day` then returns early; the count is
    // kept all the same.
    if (!held || !held->is_object()) {
        game.state()[KEY] = board_made(game.state());
        held = game.state().if_contains(KEY);
    }
    Dict &record = held->get_object();
    // A board made here already has every part the saved board must hold.
    if (!record.contains("version"))
        record["version"] = 1;
    for (const char *part : {"daily_base", "repeat", "achievement"})
        json::rec_mut(record, part);
    json::list_mut(record, "daily_claimed");
    Dict &counters = json::rec_mut(record, "counters");
    // A counter stops at the record's bound rather than wrapping; nothing counts down.
    counters[name] = board_add(json::whole(counters, name), amount);
}

// Works on the state passed in, which need not be the game's own: counters and record come from
// `state`, only the clock and the content from `game`. A state without a board is left without
// one.
void roll_loaded(GameState &game, Dict &state) {
    const int64_t day = today(game);
    Value *board = state.if_contains(KEY);
    if (day < 0 || !board || !board->is_object())
        return;
    Dict record = board->get_object();
    if (roll_record(doc(game), state, record, day))
        state[KEY] = std::move(record);
}

// `record` stands in for the saved board when given, such as the rolled copy of `any_ready` or the
// working copy of `claim`. Without it the saved record is listed as it stands, since listing never
// rolls.
std::vector<Row> daily_rows(const Board &board, const Dict &state, const Dict *record) {
    const Dict &r = record ? *record : board_record(state);
    std::vector<Row> out;
    for (const Quest &q : board.daily) {
        Row row =
            board_period_row(q, state, r, json::rec(r, "daily_base"), json::list(r, "daily_claimed"), false);
        row.reward = fill("%d Candle", {q.reward});
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<Row> weekly_rows(const Board &board, const Dict &state, const Dict *record) {
    const Dict &r = record ? *record : board_record(state);
    std::vector<Row> out;
    for (const Quest &q : board.weekly) {
        // `week_days` starts again from 0 at each weekly roll, so it is used as it stands, without
        // a base.
        Row row = board_period_row(q, state, r, json::rec(r, "weekly_base"), json::list(r, "weekly_claimed"),
                                   q.counter == "week_days");
        row.reward = std::to_string(q.reward);
        out.push_back(std::move(row));
    }
    return out;
}

// A repeating quest has its own base, moved on by each claim, and no claimed mark. With need 50,
// base 20 and counter 150, v is 130: two rounds are waiting, the row shows 50 of 50 and the reward
// of both rounds. With none waiting it shows the reward of one.
std::vector<Row> repeat_rows(const Board &board, const Dict &state, const Dict *record) {
    const Dict &r = record ? *record : board_record(state);
    const Dict &entries = json::rec(r, "repeat");
    std::vector<Row> out;
    for (const Quest &q : board.repeat) {
        const Dict &e = json::rec(entries, q.id);
        const int64_t v =
            std::max<int64_t>(0, board_counter(state, r, q.counter) - board_clamp(json::whole(e, "base")));
        Row row;
        row.id = q.id;
        row.label = q.label;
        row.need = q.need;
        row.value = std::min(v, q.need);
        row.times = board_clamp(json::whole(e, "done"));
        row.rounds = v / q.need;
        row.reward = std::to_string(board_times(std::max<int64_t>(1, row.rounds), q.reward));
        row.ready = v >= q.need;
        out.push_back(std::move(row));
    }
    return out;
}

// Achievements count steps from zero, and the saved number is how many steps are paid. With a step
// of 10, 2 paid and a counter of 47, four steps are reached: the row aims at 30, shows 30 and
// offers the reward of two steps.
std::vector<Row> achievement_rows(const Board &board, const Dict &state, const Dict *record) {
    const Dict &r = record ? *record : board_record(state);
    const Dict &entries = json::rec(r, "achievement");
    std::vector<Row> out;
    for (const Quest &q : board.achievement) {
        const int64_t c = board_clamp(json::whole(entries, q.id));
        const int64_t v = board_counter(state, r, q.counter);
        const int64_t reached = v / q.need;
        // Compared by division before multiplying, so a far step stops at LIMIT instead of
        // overflowing.
        const int64_t target = (c + 1) > LIMIT / q.need ? LIMIT : (c + 1) * q.need;
        Row row;
        row.id = q.id;
        row.label = q.label;
        row.need = target;
        row.value = std::min(v, target);
        row.rounds = std::max<int64_t>(0, reached - c);
        row.reward = std::to_string(board_times(std::max<int64_t>(1, reached - c), q.reward));
        row.ready = v >= target;
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<Row> rows(const Board &board, std::string_view tab, const Dict &state, const Dict *record) {
    if (tab == "daily")
        return daily_rows(board, state, record);
    if (tab == "weekly")
        return weekly_rows(board, state, record);
    if (tab == "repeat")
        return repeat_rows(board, state, record);
    if (tab == "achievement")
        return achievement_rows(board, state, record);
    return {};
}

int64_t daily_claims(const Dict &record) {
    return board_count_list(json::list(record, "daily_claimed"));
}

int64_t weekly_claims(const Dict &record) {
    return board_count_list(json::list(record, "weekly_claimed"));
}

// With a need of 0 the bonus is never ready; without that test, zero claims would already be
// enough.
bool complete_ready(const Board &board, const Dict &record) {
    return board.daily_need > 0 && daily_claims(record) >= board.daily_need &&
           !json::flag(record, "daily_bonus");
}

bool weekly_complete_ready(const Board &board, const Dict &record) {
    return weekly_claims(record) >= board.weekly_need && !json::flag(record, "weekly_bonus");
}

// Shows the streak without writing it. A last completion yesterday or today keeps the count; an
// older one shows the fall-back that `board_advance` applies at the next completion. `next` is the
// first milestone above the count and keeps its default when there is none.
Streak streak(const Board &board, const Dict &record, int64_t day) {
    const Dict &s = json::rec(record, "streak");
    Streak out;
    out.n = board_clamp(json::whole(s, "n", 0));
    if (json::whole(s, "last", -1) < day - 1)
        out.n = board_fall_back(board, out.n);
    for (const Milestone &m : board.streak)
        if (m.days > out.n) {
            out.next = m.days;
            out.rewards = m.rewards;
            break;
        }
    return out;
}

bool any_ready(const Board &board, const Dict &state, int64_t day) {
    // Only a board that must roll is copied; the saved state is never written.
    Dict rolled;
    const Dict *record = &board_record(state);
    if (day >= 0 && !board_current(state, day)) {
        rolled = board_made(state);
        roll_record(board, state, rolled, day);
        record = &rolled;
    }
    for (std::string_view tab : {"daily", "weekly", "repeat", "achievement"})
        for (const Row &r : rows(board, tab, state, record))
            if (r.ready)
                return true;
    return complete_ready(board, *record) || weekly_complete_ready(board, *record);
}

bool any_ready(const GameState &game) {
    return any_ready(doc(game), game.state(), today(game));
}

void _add_quill(GameState &game, int64_t n) {
    dungeon_keys::add(game, "glow", n);
}

// Each branch makes its checks before it writes to a wallet; until then only the local copy
// `record` has changed, so a refusal leaves the state as the roll left it. Wallets are written
// straight into the state, the record is moved in at the end, and a single commit covers both.
Dict claim(GameState &game, std::string_view tab, std::string_view id) {
    roll_day(game);
    const Board &board = doc(game);
    const int64_t day = today(game);
    // Taken after the roll and before the first payment, so the snapshot handed to the commit
    // already holds the new day but no part of the claim.
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = board_made(game.state());
    std::string message;
    int64_t diamonds = 0;
    std::string_view diamond_system;
    if (tab == "daily" && id == "complete") {
        if (!complete_ready(board, record))
            return game.result(false, DAILY_FIRST);
        record["daily_bonus"] = true;
        // Counted in `record` and not through `bump`: a count added to the state here would be
        // overwritten when `record` is moved in below.
        Dict &counters = json::rec_mut(record, "counters");
        counters["daily_complete"] = board_add(json::whole(counters, "daily_complete"), 1);
        diamonds = board_wallet_add(game, "diamond", board.daily_diamonds);
        diamond_system = "daily_quest";
        const BoardStreakStep step = board_advance(board, record, day);
        if (step.advanced)
            record["streak"] = Dict{{"n", step.n}, {"last", day}};
        for (const Value &row : step.due)
            if (row.is_object())
                diamonds += board_pay_row(game, row.get_object());
        message = step.due.empty() ? fill(PLUS_DIAMONDS, {board.daily_diamonds}) : CHEST_OPENED;
    } else if (tab == "daily") {
        const std::vector<Row> all = daily_rows(board, game.state(), &record);
        const auto row = std::find_if(all.begin(), all.end(), [&](const Row &r) { return r.id == id; });
        if (row == all.end() || !row->ready)
            return game.result(false, NOTHING);
        json::list_mut(record, "daily_claimed").emplace_back(id);
        _add_quill(game, 1);
        message = PLUS_CANDLE;
    } else if (tab == "weekly" && id == "complete") {
        if (!weekly_complete_ready(board, record))
            return game.result(false, WEEKLY_FIRST);
        record["weekly_bonus"] = true;
        board_wallet_add(game, "hollow_jade", board.weekly_jade);
        message = fill(PLUS_JADE, {board.weekly_jade});
    } else if (tab == "weekly") {
        const Quest *q = board_find(board.weekly, id);
        const std::vector<Row> all = weekly_rows(board, game.state(), &record);
        const auto row = std::find_if(all.begin(), all.end(), [&](const Row &r) { return r.id == id; });
        if (!q || row == all.end() || !row->ready)
            return game.result(false, NOTHING);
        json::list_mut(record, "weekly_claimed").emplace_back(id);
        diamonds = board_wallet_add(game, "diamond", q->reward);
        diamond_system = "weekly_quest";
        message = fill(PLUS_DIAMONDS, {q->reward});
    } else if (tab == "repeat") {
        const Quest *q = board_find(board.repeat, id);
        if (!q)
            return game.result(false, NOTHING);
        Dict &entries = json::rec_mut(record, "repeat");
        Dict &e = json::rec_mut(entries, id);
        const int64_t base = board_clamp(json::whole(e, "base"));
        const int64_t rounds =
            std::max<int64_t>(0, board_counter(game.state(), record, q->counter) - base) / q->need;
        if (rounds < 1)
            return game.result(false, NOTHING);
        e["done"] = board_add(json::whole(e, "done"), rounds);
        // Moves on by whole rounds, not to the counter's present value, so the rest carries over:
        // need 50, base 20 and counter 150 pay two rounds, set the base to 120 and leave 30 toward
        // the next.
        e["base"] = board_add(base, rounds * q->need);
        const int64_t pay = board_times(rounds, q->reward);
        diamonds = board_wallet_add(game, "diamond", pay);
        diamond_system = "daily_quest";
        message = fill(PLUS_DIAMONDS, {pay});
    } else if (tab == "achievement") {
        const Quest *q = board_find(board.achievement, id);
        if (!q)
            return game.result(false, NOTHING);
        Dict &entries = json::rec_mut(record, "achievement");
        const int64_t claimed = board_clamp(json::whole(entries, id));
        const int64_t reached = board_counter(game.state(), record, q->counter) / q->need;
        if (reached <= claimed)
            return game.result(false, NOTHING);
        // All steps reached are paid in one claim: going from 2 paid to 4 reached gives two
        // rewards, and 4 is stored.
        entries[id] = reached;
        const int64_t pay = board_times(reached - claimed, q->reward);
        board_wallet_add(game, "hollow_jade", pay);
        message = fill(PLUS_JADE, {pay});
    } else {
        return game.result(false, NOTHING);
    }
    record["revision"] = board_add(json::whole(record, "revision"), 1);
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, UNSAVED);
    // Reported once the claim is saved.
    if (diamonds > 0)
        game.analytics().earn("diamond", diamonds, diamond_system);
    return game.result(true, message);
}

// The weekly parts and the streak may be absent, since the default record has none of them before
// the first roll or completed day. The parts that `board_made` fills in are required, even when
// empty.
bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &r) {
        const auto bad = [&](std::string_view rule) { return fail(check, KEY, rule); };
        const auto counts = [&](const Value *v) {
            if (!is_record(v))
                return false;
            for (const auto &kv : v->get_object())
                if (!whole_in(&kv.value(), 0, double(LIMIT)))
                    return false;
            return true;
        };
        const auto ids = [&](const Value *v) {
            if (!is_list(v) || v->get_array().size() > BOARD_CLAIMED_LIMIT)
                return false;
            return std::all_of(v->get_array().begin(), v->get_array().end(),
                               [](const Value &id) { return id.is_string(); });
        };
        if (!whole_in(r.if_contains("version"), 1, 1))
            return bad("version must be 1");
        if (!absent_or_whole_in(r, "revision", 0, double(LIMIT)))
            return bad("revision must be a whole number from 0");
        if (!absent_or_whole_in(r, "day", -1, double(adventure_schema::LAST_DAY)))
            return bad("day must be a day number");
        if (!counts(r.if_contains("counters")) || !counts(r.if_contains("daily_base")))
            return bad("counters and daily_base must map names to whole numbers from 0");
        if (!ids(r.if_contains("daily_claimed")))
            return bad("daily_claimed must be a list of quest ids");
        if (const Value *b = r.if_contains("daily_bonus"); b && !b->is_bool())
            return bad("daily_bonus must be true or false");
        const Value *repeat = r.if_contains("repeat");
        if (!is_record(repeat))
            return bad("repeat must be a record");
        for (const auto &kv : repeat->get_object()) {
            const Dict *e = kv.value().if_object();
            if (!e || !absent_or_whole_in(*e, "done", 0, double(LIMIT)) ||
                !absent_or_whole_in(*e, "base", 0, double(LIMIT)))
                return bad("repeat entries must hold whole numbers done and base from 0");
        }
        if (!counts(r.if_contains("achievement")))
            return bad("achievement must map quest ids to whole numbers from 0");
        if (!absent_or_whole_in(r, "week", 0, double(adventure_schema::LAST_DAY)))
            return bad("week must be a week number");
        if (!absent_or_whole_in(r, "week_days", 0, double(LIMIT)))
            return bad("week_days must be a whole number from 0");
        if (const Value *b = r.if_contains("weekly_base"); b && !counts(b))
            return bad("weekly_base must map names to whole numbers from 0");
        if (const Value *c = r.if_contains("weekly_claimed"); c && !ids(c))
            return bad("weekly_claimed must be a list of quest ids");
        if (const Value *b = r.if_contains("weekly_bonus"); b && !b->is_bool())
            return bad("weekly_bonus must be true or false");
        if (const Value *s = r.if_contains("streak")) {
            const Dict *d = s->if_object();
            if (!d || !whole_in(d->if_contains("n"), 0, double(LIMIT)) ||
                !whole_in(d->if_contains("last"), -1, double(adventure_schema::LAST_DAY)))
                return bad("streak must hold a whole count n and a day last");
        }
        return true;
    });
}

// Only a first clear counts, so playing a stage again does not feed the counter.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport & /*report*/) {
    if (clear.first)
        bump(game, "stage_clears");
}

// Goes through `claim` row by row, so each has its own commit, and lists again after each one
// because a claim changes the record. The loop ends when nothing is ready, when a claim fails (a
// failed save is not tried again) or at MAX_CLAIMS. Answers the number of successful claims, the
// bonus included; an unknown tab gives 0.
int claim_all(GameState &game, std::string_view t) {
    const auto found = std::find(TABS.begin(), TABS.end(), t);
    if (found == TABS.end())
        return 0;
    const int index = int(found - TABS.begin());
    const Board &board = doc(game.data().get());
    int claims = 0;
    for (int i = 0; i < MAX_CLAIMS; ++i) {
        const std::vector<Row> listed = rows(board, t, game.state());
        const auto ready = std::find_if(listed.begin(), listed.end(), [](const Row &r) { return r.ready; });
        if (ready == listed.end() || !json::flag(claim(game, t, ready->id), "ok"))
            break;
        ++claims;
    }
    const Dict &record = json::rec(game.state(), KEY);
    // Checked after the loop, because the claims just made count toward the bonus. The numbers
    // follow the order of TABS: 0 has to be the daily tab and 1 the weekly one.
    const bool bonus =
        (index == 0 && complete_ready(board, record)) || (index == 1 && weekly_complete_ready(board, record));
    if (bonus && json::flag(claim(game, t, "complete"), "ok"))
        ++claims;
    return claims;
}

} // namespace quest_board
