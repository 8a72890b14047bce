/*
 * Pays a check-in reward at most once per day from a repeating table of days, and records the
 * claim in the save. Content is read into a document first; nothing can be claimed until that
 * holds at least one reward. Days are counted from the Unix epoch in server time, and the saved
 * last day is compared with today's to decide whether a claim is open. A claim works out its place
 * in the cycle, credits the wallet and keys, updates the record and commits all of it together,
 * with analytics sent only afterwards.
 */
#include "quests/attendance.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "quests/quest_board.h"
#include "shop/dungeon_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace attendance {

namespace {

using content_error::Fields;

constexpr int64_t CANDLES_MAX = dungeon_keys::LIMIT;
constexpr double ENTRY_MAX = 1e9;
constexpr int64_t DAY_SECONDS = 86400;

int64_t checkin_next_revision(const Dict &record) {
    // Capped one below the maximum so that adding 1 cannot overflow; a negative saved revision
    // counts as 0 and becomes 1.
    return std::clamp<int64_t>(json::whole(record, "revision", 0), 0,
                               std::numeric_limits<int64_t>::max() - 1) +
           1;
}

} // namespace

Document read(const Dict &d, std::vector<std::string> &errors) {
    Document doc;
    const Fields top{PATH, d, "", errors};
    if (const List *rows = top.list("rewards", true)) {
        if (rows->empty())
            top.fail("rewards", "no days");
        if (int64_t(rows->size()) > MOST_DAYS)
            top.fail("rewards", fill("more than %d days", {MOST_DAYS}));
        for (size_t i = 0; i < rows->size(); ++i) {
            // Each bad entry is reported by its index and left out of the table, and reading goes
            // on so that one pass lists all of them.
            const std::optional<double> v =
                json::is_number((*rows)[i]) ? json::number_of((*rows)[i]) : std::nullopt;
            if (!v || !std::isfinite(*v) || *v < 0.0 || *v > ENTRY_MAX)
                top.fail(fill("rewards[%d]", {int64_t(i)}), "not a number from 0 to 1e9");
            else
                doc.rewards.push_back(*v);
        }
    }
    top.whole("quill", doc.quill, 0, CANDLES_MAX, true);
    // Must come before the optional quill_ad is read, so that the plain amount is its starting
    // value.
    doc.quill_ad = doc.quill;
    top.whole("quill_ad", doc.quill_ad, 0, CANDLES_MAX);
    top.whole("violet", doc.violet, 0, CANDLES_MAX);
    top.whole("violet_ad", doc.violet_ad, 0, CANDLES_MAX);
    top.whole("verdigris", doc.verdigris, 0, CANDLES_MAX);
    top.whole("verdigris_ad", doc.verdigris_ad, 0, CANDLES_MAX);
    doc.loaded = !doc.rewards.empty();
    return doc;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<Document>(files, PATH, errors, read);
}

int64_t now(const GameState &game) {
    const double t = server_time::unix_now(game);
    // The clamp keeps the cast within int64_t, and a non-finite time becomes 0.
    return std::isfinite(t) ? int64_t(std::floor(std::clamp(t, -9e15, 9e15))) : 0;
}

int64_t today(const GameState &game) {
    // Second 86399 is day 0 and 86400 is day 1; second -1 is day -1, where plain division would
    // give 0.
    const int64_t t = now(game);
    // Rounded down for times before 1970 as well.
    return t >= 0 ? t / DAY_SECONDS : -((-t + DAY_SECONDS - 1) / DAY_SECONDS);
}

int64_t seconds_to_reset(const GameState &game) {
    // Runs from 86400 at the first second of a day down to 1 at its last.
    return (today(game) + 1) * DAY_SECONDS - now(game);
}

Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    if (v && v->is_object())
        return v->get_object();
    // Day -1 precedes the epoch, so a fresh record can claim on any day from 1970 onward.
    return Dict{{"version", 1}, {"revision", 0}, {"claimed", 0}, {"last_day", -1}};
}

bool can_claim(const Dict &state, int64_t today) {
    if (state.empty())
        return false;
    return json::whole(view(state), "last_day", -1) != today;
}

bool can_claim(const GameState &game) {
    return doc(game).loaded && can_claim(game.state(), today(game));
}

int64_t checked(const Document &d, const Dict &state, int64_t today) {
    const int64_t claimed = std::clamp<int64_t>(json::whole(view(state), "claimed", 0), 0, MOST_DAYS);
    // The claimed count is also the index of the next reward. In a table of 7 days, a count of 7
    // stays 7 for the rest of the day it was reached and turns to 0 once a new claim opens.
    if (claimed >= d.days() && can_claim(state, today))
        return 0;
    return claimed;
}

int64_t base_reward(const Document &d, int64_t index) {
    if (index < 0 || index >= d.days())
        return 0;
    // The table holds full amounts and a plain claim pays half, rounded up: 7.9 drops to 7 and
    // pays 4. Doubling happens after the rounding, so the doubled claim pays 8.
    return int64_t(std::ceil(std::floor(d.rewards[size_t(index)]) / 2.0));
}

int64_t quill_amount(const Document &d, bool doubled) {
    return doubled ? d.quill_ad : d.quill;
}

Keys key_amounts(const Document &d, bool doubled) {
    return Keys{quill_amount(d, doubled), doubled ? d.violet_ad : d.violet,
                doubled ? d.verdigris_ad : d.verdigris};
}

Dict claim(GameState &game, bool doubled) {
    const Document &d = doc(game);
    if (!d.loaded)
        return game.result(false, GameState::NOT_AVAILABLE);
    const int64_t day_now = today(game);
    if (!can_claim(game.state(), day_now))
        return game.result(false, ALREADY);
    const int64_t day = checked(d, game.state(), day_now);
    const int64_t amount = base_reward(d, day) * (doubled ? 2 : 1);
    const Keys keys = key_amounts(d, doubled);

    // Taken before the first change, because the commit receives it as the state from before the
    // claim.
    Dict snapshot = game.path_transaction_snapshot();
    Dict &wallets = json::rec_mut(game.state(), "wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, "diamond", 0), 0, GameState::CURRENCY_CAP);
    // Only the room left under the cap is credited: with 3 left, a reward of 10 adds 3, and
    // analytics reports that 3.
    const int64_t credited = std::min(GameState::CURRENCY_CAP - held, amount);
    wallets["diamond"] = held + credited;
    quest_board::_add_quill(game, keys.glow);
    dungeon_keys::add(game, "violet", keys.violet);
    dungeon_keys::add(game, "verdigris", keys.verdigris);
    Dict record = view(game.state());
    record["version"] = 1;
    // A cycle shorter than the saved count (content changed) starts over rather than overflowing.
    record["claimed"] = std::min<int64_t>(day + 1, MOST_DAYS);
    // This closes can_claim for the rest of the day.
    record["last_day"] = day_now;
    record["revision"] = checkin_next_revision(record);
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    // Reported only once the claim is saved.
    game.analytics().earn("diamond", credited, SYSTEM);
    game.analytics().track("checkin_claim", Dict{{"day", day + 1}, {"doubled", doubled}});
    return game.result(true, fill(PAID, {amount}),
                       Dict{{"day", day + 1},
                            {"diamond", amount},
                            {"quill", keys.glow},
                            {"violet", keys.violet},
                            {"verdigris", keys.verdigris}});
}

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        if (!number_in(d.if_contains("claimed"), 0.0, 20.0))
            return fail(check, KEY, "claimed must be a number from 0 to 20");
        // The bounds span the finite doubles because last_day is legitimately negative in a fresh
        // record.
        constexpr double BIG = std::numeric_limits<double>::max();
        if (!number_in(d.if_contains("last_day"), -BIG, BIG))
            return fail(check, KEY, "last_day must be a number");
        return true;
    });
}

} // namespace attendance
