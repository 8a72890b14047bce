/*
 * Limits free draws to FAMILY_DAILY per family and day, and runs the draw as one transaction with
 * its count. The "family" map keeps the last day used and that day's count for each family.
 * `family` checks what is left, takes a snapshot, writes the new count, calls the draw and
 * restores the snapshot if the draw fails.
 */
#include "economy/ad_summons.h"

#include "base/clock.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace ad_summons {

namespace {

int64_t ad_summons_day(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    const double now = clock ? clock->unix() : 0.0;
    // Whole days since the Unix epoch: 129600 s / 86400 = 1.5, so day 1. A missing clock, or a
    // time that is not above zero, gives day 0.
    return now > 0.0 ? json::saturate_int64(std::floor(now / 86400.0)) : 0;
}

} // namespace

double gear_wait(const Dict & /*state*/, std::string_view /*category*/) {
    return 0.0;
}

int64_t family_left(const Dict &state, std::string_view family, int64_t day) {
    const Dict &entry = json::rec(json::rec(json::rec(state, KEY), "family"), family);
    // A count stored for another day is read as 0, so a new day needs no reset written to the
    // state.
    const int64_t used = json::whole(entry, "day", -1) == day ? json::whole(entry, "used") : 0;
    return std::clamp<int64_t>(FAMILY_DAILY - used, 0, FAMILY_DAILY);
}

int64_t family_left(const GameState &game, std::string_view family) {
    return family_left(game.state(), family, ad_summons_day(game));
}

Dict family(GameState &game, std::string_view family, const std::function<Dict(GameState &)> &draw) {
    const int64_t day = ad_summons_day(game);
    const int64_t left = family_left(game.state(), family, day);
    if (left <= 0)
        return game._result(false, "Cindra's favours are spent for today.");
    // Taken before the count is written, so restoring it also takes the use back.
    Dict snapshot = game._path_transaction_snapshot();
    // Counted first, so the draw's own save keeps the use with the draw.
    Dict &record = json::rec_mut(game.state(), KEY);
    Dict &families = json::rec_mut(record, "family");
    // Replaces the whole entry, dropping an older day's count. With 3 left it stores 3 - 3 + 1 =
    // 1; with 1 left, 3.
    families[family] = Dict{{"day", day}, {"used", FAMILY_DAILY - left + 1}};
    // An empty `draw` yields a failed result and so goes through the same rollback.
    Dict result = draw ? draw(game) : game._result(false, "This action could not be completed.");
    if (!json::flag(result, "ok"))
        game._restore_path_snapshot(std::move(snapshot));
    return result;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&check](const Dict &record) {
        const Value *families = record.if_contains("family");
        if (!families)
            return true;
        if (!families->is_object())
            return validator_kit::fail(check, "ad_summons.family", "must be a record");
        for (const auto &entry : families->get_object()) {
            if (!entry.value().is_object())
                return validator_kit::fail(check, "ad_summons.family", "entries must be records");
            const Dict &e = entry.value().get_object();
            // Either field may be absent, since `family_left` has a default for both.
            if (!validator_kit::absent_or_whole_in(e, "day", 0, 1e9) ||
                !validator_kit::absent_or_whole_in(e, "used", 0, double(FAMILY_DAILY)))
                return validator_kit::fail(check, "ad_summons.family", "day and used must be whole counts");
        }
        return true;
    });
}

} // namespace ad_summons
