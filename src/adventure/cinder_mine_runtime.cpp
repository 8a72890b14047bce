/*
 * Carries a mine entry through the saved adventure record: a quote is accepted, candles are spent,
 * deaths are paid into the run, and the finished run waits to be claimed. The run's record moves
 * from the mine's `active` slot to `pending` and is then cleared, and each of those writes
 * advances the revision that quotes and claims are matched against. The free functions do the
 * arithmetic on a run or reward record, while the class wraps them in transactions: take the
 * snapshot, edit a copy of the record, store it, commit. The battle object lives only in memory,
 * so a run left in `active` without one can only go through `recover`. Battle and payout meet in
 * the run's own generator state, which is saved with every death.
 */
#include "adventure/cinder_mine_runtime.h"

#include "adventure/adventure_schema.h"
#include "base/digest.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "mantles/constellation.h"
#include "relics/runes.h"
#include "shop/ad_items.h"

#include <algorithm>
#include <cmath>

namespace {

// Totals are kept whole where they are whole, so a record prints as its counts.
Value cinder_amount(double x) {
    // Below 9e15 a double still holds every whole number exactly, so the cast loses nothing. NaN,
    // infinities and larger values stay real, because casting them could be undefined or inexact.
    if (std::isfinite(x) && x == std::floor(x) && std::abs(x) < 9e15)
        return Value(int64_t(x));
    return Value(x);
}

// Negative amounts are allowed: `settle` uses them to take forfeited boxes back out. The clamp
// keeps the total from falling below zero or passing the reward limit.
void cinder_add(Dict &reward, std::string_view key, double amount) {
    const double total = std::clamp(json::num(reward, key) + amount, 0.0, cinder_mine_schema::REWARD_LIMIT);
    reward[key] = cinder_amount(total);
}

} // namespace

namespace cinder_mine_runtime {

namespace {

namespace cms = cinder_mine_schema;

// The tolerance is absolute up to 1 and relative above it: against 60 a difference of 6e-8 still
// passes. `b` is the fixed value, and a NaN in `a` fails the comparison.
bool cinder_same(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// The sizes are compared first, so `std::equal` never reads past the end of the shorter list.
bool cinder_same_list(const std::vector<double> &a, std::initializer_list<double> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), cinder_same);
}

} // namespace

int64_t seed_of(std::string_view profile_id, int64_t run_id) {
    // The three parts are joined without a separator, and changing their order or the domain would
    // change every later seed.
    const std::string hex = digest::sha256_hex(fill("%s%s%d", {profile_id, SEED_DOMAIN, run_id}));
    // Twelve hex digits are 48 bits, so `stoull` cannot overflow here.
    const uint64_t head = std::stoull(hex.substr(0, 12), nullptr, 16);
    // The +1 keeps zero out of the result, since a multiplicative generator that starts at zero
    // stays there.
    return int64_t(head % uint64_t(cms::SEED_MAX)) + 1;
}

namespace {

// Both draws advance this one state, so adding, dropping or reordering a draw changes all later
// rolls of the run. From `rng` 1 the next states are 48,271 and 182,605,794; `draw` would give 71
// and then 94, `draw_fine` 8,271 and then 5,794.
int64_t cinder_step(Dict &run) {
    int64_t state = json::whole(run, "rng");
    // Zero would repeat forever and values outside the modulus are no legal state, so both restart
    // the sequence at 1.
    if (state < 1 || state >= MINSTD_MODULUS)
        state = 1;
    // The state is below 2^31 and the multiplier below 2^16, so the product fits in 64 bits before
    // the modulo.
    state = state * MINSTD_MULTIPLIER % MINSTD_MODULUS;
    run["rng"] = state;
    run["rolls"] = std::min(ROLLS_BOUND, json::whole(run, "rolls") + 1);
    return state;
}

} // namespace

int64_t draw(Dict &run) {
    return cinder_step(run) % 100;
}

// Ten thousand steps give hundredths of a percent, the resolution the stone chance is compared at.
int64_t draw_fine(Dict &run) {
    return cinder_step(run) % 10'000;
}

// Works only on the run record it is given and saves nothing; `checkpoint` passes a copy and
// commits it. The death's token is looked up first, so handing in the same death again changes no
// reward and uses no draw.
bool apply_death(const cms::AreaTable &t, Dict &run, const CinderMineTrial::Death &death) {
    // The prefix separates a terminal death from a normal one, so the same uid can be paid once in
    // each form.
    const std::string token = (death.terminal ? "terminal:" : "normal:") + death.uid;
    List &seen = json::list_mut(run, "seen");
    if (std::any_of(seen.begin(), seen.end(),
                    [&](const Value &v) { return v.is_string() && v.get_string() == token; }))
        return false;
    seen.emplace_back(token);
    run["elapsed"] = death.elapsed;
    // The area-clear marker is no kill: its token and time are recorded, but it pays nothing and
    // leaves the generator where it was.
    if (death.terminal && death.uid == CinderMineTrial::AREA_CLEAR)
        return true;

    const int64_t area = json::whole(run, "area");
    const int64_t count = json::whole(run, "count");
    const std::string element = json::text(run, "element");
    Dict &reward = json::rec_mut(run, "reward");
    run["kills"] = json::whole(run, "kills") + 1;
    const cms::KillReward pay = cms::kill_reward(t, area);
    // `count` is the number of candles spent on the entry, so an entry with 3 pays three times the
    // base amounts for each kill.
    cinder_add(reward, "gold", pay.gold * double(count));
    cinder_add(reward, "xp", pay.xp * double(count));
    cinder_add(reward, "cubes", pay.cubes * double(count));
    // The percentage becomes a threshold out of 10,000: a chance of 2.5 gives 250, met by rolls 0
    // to 249. Rounding removes the tiny error the multiplication by 100 can leave. This draw is
    // taken on every kill, whether or not a stone drops.
    if (double(draw_fine(run)) < std::round(cms::stone_percent(t, area) * 100.0)) {
        Dict &stones = json::rec_mut(run, "kill_stones");
        // `kill_stones` counts drops, not stones: with a count of 3, one drop adds 1 here and 3 to
        // the reward.
        stones[element] = json::whole(stones, element) + 1;
        cinder_add(reward, element, double(count));
    }
    // A terminal death always has a box, and the short circuit then skips the chance draw. Its box
    // roll is therefore the second draw of the kill, while a normal kill's box roll is the third.
    const bool box = death.terminal || draw(run) < cms::BOX_PERCENT_V3;
    if (!box)
        return true;
    const cms::BoxUnit u = cms::unit_v3(t, draw(run), area, count, element);
    cinder_add(reward, u.kind, u.amount);
    // The box keeps the amount it added to the reward, because `settle` needs exactly that figure
    // to take the box back when the run is abandoned.
    json::list_mut(run, "boxes")
        .emplace_back(Dict{{"uid", token},
                           {"units", List{Dict{{"roll", u.roll},
                                               {"tier", u.tier},
                                               {"kind", u.kind},
                                               {"amount", cinder_amount(u.amount)}}}}});
    return true;
}

// Rounding after each factor is part of the result. With 5 gold, a blessing of 1.5 and a gain of
// 0.5, 7.5 becomes 7 and 10.5 becomes 10, whereas a single rounding at the end would give 11.
Dict scaled_reward(const Dict &reward, const Dict &scroll, const Dict &gains) {
    Dict out = reward;
    // The reward is keyed `cubes`, but the blessing and gain records use `cube`, hence the pairs.
    for (auto [key, factor] : {std::pair{"gold", "gold"}, {"xp", "xp"}, {"cubes", "cube"}}) {
        double amount = std::floor(json::num(reward, key));
        // An empty `scroll` leaves the amount alone, and a factor missing from a filled one counts
        // as 1.
        if (!scroll.empty())
            amount = std::floor(amount * json::num(scroll, factor, 1.0));
        amount = std::floor(amount * (1.0 + json::num(gains, factor)));
        out[key] = cinder_amount(std::clamp(amount, 0.0, cms::REWARD_LIMIT));
    }
    return out;
}

// Stones of all elements are summed into one figure, so the text does not tell them apart.
std::string reward_text(const Dict &reward) {
    const auto whole = [&](std::string_view key) { return json::saturate_int64(json::num(reward, key)); };
    std::string out = fill("Gold %d / XP %d / cubes %d", {whole("gold"), whole("xp"), whole("cubes")});
    int64_t stones = 0;
    for (std::string_view stone : cms::STONES)
        stones += whole(stone);
    if (stones > 0)
        out += fill(" / stones %d", {stones});
    if (whole("hollow_jade") > 0)
        out += fill(" / jade %d", {whole("hollow_jade")});
    if (whole("diamond") > 0)
        out += fill(" / diamonds %d", {whole("diamond")});
    return out;
}

std::string area_name(int64_t n) {
    return fill("Floor %d · Area %d", {cms::floor_of(n), cms::sub_of(n)});
}

// The keys must stay those `scaled_reward` looks up as factors. `begin` freezes this record into
// the run, while `snapshot` shows the current values.
Dict scroll_now(const Dict &state, double now) {
    return Dict{{"gold", ad_items::multiplier(state, "gold", now)},
                {"xp", ad_items::multiplier(state, "xp", now)},
                {"cube", ad_items::multiplier(state, "cube", now)}};
}

// The document's numbers are only compared here and do not feed the payouts above, which come from
// the areas table and the schema. One differing value leaves the runtime unconfigured.
bool matches_fixed_rules(const cms::MineRules &r, const cms::AreaTable &t) {
    // The document must publish exactly one area, area 1 on floor 1 at stage 5. How many areas can
    // be entered is decided by the table instead.
    const bool published = r.published_areas.size() == 1 && cinder_same(r.published_areas[0].id, 1.0) &&
                           cinder_same(r.published_areas[0].floor, 1.0) &&
                           cinder_same(r.published_areas[0].area, 1.0) &&
                           cinder_same(r.published_areas[0].stage, 5.0);
    return r.revision == "full_map_draft2" && cinder_same(r.gate_level, 10.0) &&
           cinder_same(r.duration, 60.0) && cinder_same(r.base_box_cap, 6.0) && cinder_same(r.pity, 5.0) &&
           cinder_same(r.terminal_boxes, 2.0) && cinder_same(r.shared_glow_cap, 6.0) && published &&
           cinder_same_list(r.normal_drop_percent, {20.0, 22.0, 24.0}) &&
           cinder_same_list(r.floor_multipliers, {1.0, 1.1, 1.2}) &&
           cinder_same_list(r.units, {1.0, 2.0, 3.0}) && cinder_same(r.gold_weight, 60.0) &&
           cinder_same(r.xp_weight, 30.0) && cinder_same(r.cube_weight, 10.0) &&
           cinder_same(r.unit_gold, 40.0) && cinder_same(r.unit_xp, 8.0) && cinder_same(r.unit_cubes, 10.0) &&
           cms::area_count(t) >= 1;
}

} // namespace cinder_mine_runtime

namespace {

namespace cms = cinder_mine_schema;

// A missing key, a value that is no object and an empty object all count as free; ending a run
// writes the empty object.
bool cinder_slot_empty(const Dict &record, std::string_view key) {
    const Value *v = record.if_contains(key);
    return !v || !v->is_object() || v->get_object().empty();
}

// A record that has never seen a mine entry has no `mine`, so the empty form stands in for it.
Dict cinder_mine_record(const Dict &adventure) {
    const Value *v = adventure.if_contains("mine");
    return v && v->is_object() ? v->get_object() : cms::empty();
}

// Stops at the limit instead of passing it; `begin` refuses new runs well before that point.
int64_t cinder_next(const Dict &record, std::string_view key) {
    return std::min(cms::LIMIT, json::whole(record, key) + 1);
}

// Puts `mine` into the adventure record and stores it one revision on (not yet saved).
void cinder_store(GameState &game, Dict record, Dict mine) {
    record["mine"] = std::move(mine);
    record["revision"] = cinder_next(record, "revision");
    game.state()[adventure_schema::KEY] = std::move(record);
}

// The run ends: `pending` waits for its claim and no run is active.
void cinder_close_run(GameState &game, Dict record, Dict mine, Dict pending) {
    // Both slots change in the same stored record, so a commit never holds the run in both or in
    // neither.
    mine["pending"] = std::move(pending);
    mine["active"] = Dict{};
    cinder_store(game, std::move(record), std::move(mine));
}

// A success that is no news: no message, no signal.
Dict cinder_quiet_success() {
    return Dict{{"ok", true}, {"message", ""}};
}

// `STONES` and `STONE_ELEMENT` are matched by position, so their order must change together.
Element cinder_foe_element(std::string_view stone) {
    for (size_t i = 0; i < cms::STONES.size(); ++i)
        if (cms::STONES[i] == stone)
            return element_from(cms::STONE_ELEMENT[i]);
    return Element::None;
}

} // namespace

// The rules are matched once, here, and the answer holds for the runtime's lifetime. Without
// content data it stays unconfigured. The member `clock_` serves only to tell the day.
CinderMineRuntime::CinderMineRuntime(const GameState &game, DayProvider provider, const cms::MineRules *rules)
    : data_(game.data()), server_clock_(game.services().server_clock),
      clock_(game.data(), game.services().server_clock, "oath_01", std::move(provider)) {
    const cms::MineRules &in_force = rules ? *rules : cms::rules(data_.get());
    configured_ = data_ && cinder_mine_runtime::matches_fixed_rules(in_force, cms::areas(data_.get()));
}

CinderMineRuntime::~CinderMineRuntime() = default;

// Without a server clock the blessings are looked up at time 0.
double CinderMineRuntime::now() const {
    return server_clock_ ? server_clock_->unix() : 0.0;
}

// `snapshot` and `owns_run` both go through this check, and with them every view and operation, so
// an unreadable record stops a running battle as well as a new entry.
bool CinderMineRuntime::valid(const GameState &game) const {
    if (!configured_)
        return false;
    SaveCheck check;
    check.data = game.data().get();
    check.game = &game;
    // The adventure record's check ends with its mine's.
    return adventure_schema::valid(game.state().view(), check);
}

Dict CinderMineRuntime::snapshot(const GameState &game) const {
    if (!valid(game))
        return Dict{{"ok", false}, {"message", cinder_mine_runtime::UNREADABLE}};
    const Dict &state = game.state().view();
    const Dict record = adventure_schema::view(state);
    const Dict mine = cinder_mine_record(record);
    const cms::AreaTable &t = cms::areas(data_.get());
    const int64_t today = day();
    const int64_t stock = json::whole(json::rec(record, "stock"), "glow");
    const int64_t highest = json::whole(mine, "highest_clear");
    // Besides the unlock, the content must really contain the arena's stage, because `begin` opens
    // the battle there.
    const bool unlocked = content_unlocks::open(game, cinder_mine_runtime::CONTENT_GATE) &&
                          data_->max_stage() >= cinder_mine_runtime::ARENA_STAGE &&
                          data_->has_stage(int(cinder_mine_runtime::ARENA_STAGE));
    // Oath runs and mine runs exclude each other: an active or unclaimed run of either kind blocks
    // a new entry.
    const bool busy = !cinder_slot_empty(record, "active") || !cinder_slot_empty(record, "pending") ||
                      !cinder_slot_empty(mine, "active") || !cinder_slot_empty(mine, "pending");
    // `clock_ok` fails for a negative day and for one earlier than the saved day, so a clock set
    // back cannot open an entry. `spent` shows 0 once the day has changed, although the saved
    // counter is reset only by the next `begin`.
    return Dict{{"ok", true},
                {"unlocked", unlocked},
                {"clock_ok", today >= 0 && today >= json::whole(record, "day")},
                {"revision", json::whole(record, "revision")},
                {"stock", stock},
                {"spent", json::whole(record, "day") == today ? json::whole(record, "glow_spent") : 0},
                {"day", today},
                {"active", json::rec(mine, "active")},
                {"pending", json::rec(mine, "pending")},
                {"highest_clear", highest},
                {"busy", busy},
                {"published_areas", cms::area_count(t)},
                {"candidate_areas", 0},
                {"next_area", cms::max_open_area(t, highest)},
                {"open_floor", cms::open_floor(t, highest)},
                {"last_area", json::whole(mine, "last_area")},
                {"repeat_limit", cms::repeat_limit(stock)},
                {"scroll", cinder_mine_runtime::scroll_now(state, now())}};
}

Dict CinderMineRuntime::quote(const GameState &game, int64_t area, int64_t count) const {
    const Dict snap = snapshot(game);
    if (!json::flag(snap, "ok") || !json::flag(snap, "unlocked") || !json::flag(snap, "clock_ok") ||
        json::flag(snap, "busy") || area < 1 || area > json::whole(snap, "next_area") || count < 1 ||
        count > 3)
        return {};
    const Dict record = adventure_schema::view(game.state().view());
    // The quote pins down the state it was made from: revision, day, next run id and build hash.
    // `begin` builds it again and compares the whole record, so a change in any of these makes an
    // accepted quote stale.
    return Dict{{"mode", cinder_mine_runtime::MODE},
                {"area", area},
                {"floor", cms::floor_of(area)},
                {"count", count},
                {"source", "glow"},
                {"content", fill("cinder_area_%d_stage5_v3", {area})},
                {"rule", cms::RULE_V3},
                {"revision", json::whole(record, "revision")},
                {"day", json::whole(snap, "day")},
                {"id", json::whole(record, "seq") + 1},
                {"fingerprint", game.make_preview()->economy().build_hash()}};
}

Dict CinderMineRuntime::begin(GameState &game, const Dict &accepted) {
    const cms::AreaTable &t = cms::areas(data_.get());
    const double last_area = double(std::max<int64_t>(1, cms::area_count(t)));
    // `accepted` comes from the caller, so both numbers are checked as whole and in range before
    // they are read.
    if (!cms::integer(accepted.if_contains("area"), 1.0, last_area) ||
        !cms::integer(accepted.if_contains("count"), 1.0, 3.0))
        return game.result(false, cinder_mine_runtime::REVIEW_AREA);
    const int64_t area = json::whole(accepted, "area");
    const int64_t count = json::whole(accepted, "count");
    const Dict q = quote(game, area, count);
    if (q.empty() || q != accepted || trial_ || game.combat().phase() == FightPhase::RewardPending)
        return game.result(false, cinder_mine_runtime::REVIEW_ENTRY);
    // The day roll and the spend happen on this copy, so a refusal leaves the record as it was.
    Dict record = adventure_schema::view(game.state().view());
    // The margin of 1,000 leaves revisions for the saves that follow the entry, since each death,
    // the settlement and the claim advance the number by one.
    if (json::whole(record, "revision") > cms::LIMIT - 1'000 || json::whole(record, "seq") >= cms::LIMIT - 1)
        return game.result(false, cinder_mine_runtime::LIMIT_REACHED);
    const int64_t today = json::whole(q, "day");
    // Only a later day resets the counter; an earlier one was already refused through `clock_ok`.
    if (today > json::whole(record, "day")) {
        record["day"] = today;
        record["glow_spent"] = 0;
    }
    const int64_t glow = json::whole(json::rec(record, "stock"), "glow");
    if (glow < count)
        return game.result(false, cinder_mine_runtime::NO_CANDLES);
    const int64_t id = json::whole(q, "id");
    const Dict &profile = json::rec(game.state().view(), "player_profile");
    const Value *profile_id = profile.if_contains("local_profile_id");
    // A profile without a text id draws its seeds under the name "local".
    const int64_t seed = cinder_mine_runtime::seed_of(
        profile_id && profile_id->is_string() ? std::string_view(profile_id->get_string()) : "local", id);
    // The element follows from the seed, and the same stone name decides the foes' element and
    // which stone their kills drop.
    const std::string element(cms::element_stone(seed));
    auto trial = std::make_unique<CinderMineTrial>(game.services(), game.data(), cms::area_row(t, area),
                                                   cms::waves_of(t, area), cinder_foe_element(element));
    // The battle is prepared before anything is written, so a failure here costs no candle and
    // leaves no run behind.
    if (!json::flag(trial->prepare_mine(game, id, cinder_mine_runtime::ARENA_STAGE), "ok"))
        return game.result(false, cinder_mine_runtime::CANNOT_START);

    Dict previous = game.path_transaction_snapshot();
    Dict mine = cinder_mine_record(record);
    // `rng` starts at the seed and moves on with each draw, while `seed` stays as it was. The
    // blessings are fixed here, so one that runs out during the battle still counts at the claim.
    mine["active"] = Dict{{"id", id},
                          {"mode", cinder_mine_runtime::MODE},
                          {"rule", cms::RULE_V3},
                          {"area", area},
                          {"floor", cms::floor_of(area)},
                          {"count", count},
                          {"day", today},
                          {"fingerprint", json::text(q, "fingerprint")},
                          {"seed", seed},
                          {"rng", seed},
                          {"rolls", 0},
                          {"pity", 0},
                          {"seen", List{}},
                          {"boxes", List{}},
                          {"reward", cms::reward_empty_for(cms::RULE_V3)},
                          {"elapsed", 0.0},
                          {"kills", 0},
                          {"kill_stones", Dict{}},
                          {"element", element},
                          {"scroll", cinder_mine_runtime::scroll_now(game.state().view(), now())}};
    mine["last_area"] = area;
    record["mine"] = std::move(mine);
    json::rec_mut(record, "stock")["glow"] = glow - count;
    // The run takes the quoted id, and storing it as `seq` makes the next quote offer the one
    // after it.
    record["seq"] = id;
    record["revision"] = cinder_next(record, "revision");
    game.state()[adventure_schema::KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, cinder_mine_runtime::ENTRY_NOT_SAVED);
    // The runtime takes the battle over only after the entry is saved. The main fight's pause flag
    // is remembered so that `settle` can put it back as it was.
    trial_ = std::move(trial);
    owner_ = game.identity();
    prior_pause_ = game.combat().paused;
    game.combat().paused = true;
    last_error_.clear();
    return game.result(true, cinder_mine_runtime::ENTERED);
}

// The battle must belong to the same game identity and to the run now saved as active, so a record
// swapped underneath it is never paid from this battle.
bool CinderMineRuntime::owns_run(const GameState &game) const {
    if (!trial_ || owner_ != game.identity() || !valid(game))
        return false;
    const Dict mine = cinder_mine_record(adventure_schema::view(game.state().view()));
    const Dict &active = json::rec(mine, "active");
    return !active.empty() && json::whole(active, "id") == trial_->run_id();
}

Dict CinderMineRuntime::checkpoint(GameState &game) {
    if (!owns_run(game))
        return game.result(false, cinder_mine_runtime::NO_OWNER);
    const cms::AreaTable &t = cms::areas(data_.get());
    auto &queue = trial_->death_queue();
    // Each death gets its own transaction, and the record is read again each time because the
    // previous pass replaced it.
    while (!queue.empty()) {
        Dict record = adventure_schema::view(game.state().view());
        Dict &mine = json::rec_mut(record, "mine");
        // False means the death is already in the saved record, so it is dropped without a commit.
        if (!cinder_mine_runtime::apply_death(t, json::rec_mut(mine, "active"), queue.front())) {
            queue.pop_front();
            continue;
        }
        record["revision"] = cinder_next(record, "revision");
        Dict previous = game.path_transaction_snapshot();
        game.state()[adventure_schema::KEY] = std::move(record);
        // The death leaves the queue only after its commit, so a failed save finds it at the front
        // again. The rolls come from the record's own `rng`, so a retry from the same record gives
        // the same box.
        if (!game.commit_path_transaction(std::move(previous))) {
            last_error_ = cinder_mine_runtime::BOX_HELD;
            return game.result(false, cinder_mine_runtime::BOX_HELD);
        }
        queue.pop_front();
    }
    last_error_.clear();
    return cinder_quiet_success();
}

Dict CinderMineRuntime::tick(GameState &game, double seconds) {
    if (!owns_run(game))
        return game.result(false, cinder_mine_runtime::NO_ENCOUNTER);
    // Deaths left over from a failed save are stored before the battle moves. If the checkpoint
    // after the step fails, the step has still happened, and the next call retries the save first.
    Dict saved = checkpoint(game);
    if (!json::flag(saved, "ok"))
        return saved;
    trial_->tick(seconds);
    return checkpoint(game);
}

Dict CinderMineRuntime::settle(GameState &game) {
    if (!owns_run(game) || trial_->ended_by().empty())
        return game.result(false, cinder_mine_runtime::STILL_ACTIVE);
    // The last deaths must reach the saved run before it is copied into `pending`, or their pay
    // would be lost with the battle.
    Dict saved = checkpoint(game);
    if (!json::flag(saved, "ok"))
        return saved;
    const std::string outcome = trial_->ended_by();
    Dict previous = game.path_transaction_snapshot();
    Dict record = adventure_schema::view(game.state().view());
    Dict mine = cinder_mine_record(record);
    Dict pending = json::rec(mine, "active");
    pending["elapsed"] = std::min(CinderMineTrial::SECONDS_CAP, trial_->active_seconds());
    pending["outcome"] = outcome;
    // Leaving costs only the boxes. If 40 of 120 gold came from boxes, 80 remain, and the gold,
    // cubes and stones paid by the kills themselves stay too.
    const bool forfeit = json::text(pending, "rule") == cms::RULE_V3 && outcome == "abandoned";
    if (forfeit) {
        Dict &reward = json::rec_mut(pending, "reward");
        for (const Value &box : json::list(pending, "boxes")) {
            const Dict *b = box.if_object();
            if (!b)
                continue;
            for (const Value &unit : json::list(*b, "units"))
                if (const Dict *u = unit.if_object())
                    cinder_add(reward, json::text(*u, "kind"), -json::num(*u, "amount"));
        }
        // The list is emptied together with the amounts, so the reward and its boxes still agree.
        pending["boxes"] = List{};
    }
    // Only a win counts, and winning area 3 after area 7 leaves the mark at 7.
    if (outcome == "won")
        mine["highest_clear"] = std::max(json::whole(mine, "highest_clear"), json::whole(pending, "area"));
    cinder_close_run(game, std::move(record), std::move(mine), std::move(pending));
    // On failure the battle and its owner are kept, so `settle` can be called again for the same
    // outcome.
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, cinder_mine_runtime::RESULT_HELD);
    game.combat().paused = prior_pause_;
    trial_.reset();
    owner_ = 0;
    last_error_.clear();
    return game.result(true, forfeit ? cinder_mine_runtime::LEFT : cinder_mine_runtime::RESULT_SAVED);
}

// For an active run this runtime has no battle for. Its saved reward and boxes are kept whole,
// `elapsed` stays at the last saved death and `highest_clear` does not move. The caller's revision
// must match, so a request made from an outdated view is refused.
Dict CinderMineRuntime::recover(GameState &game, int64_t revision) {
    const Dict snap = snapshot(game);
    if (!json::flag(snap, "ok") || json::whole(snap, "revision") != revision ||
        json::rec(snap, "active").empty() || trial_)
        return game.result(false, cinder_mine_runtime::NO_INTERRUPTED);
    Dict previous = game.path_transaction_snapshot();
    Dict record = adventure_schema::view(game.state().view());
    Dict mine = cinder_mine_record(record);
    Dict pending = json::rec(mine, "active");
    pending["outcome"] = "interrupted";
    cinder_close_run(game, std::move(record), std::move(mine), std::move(pending));
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, cinder_mine_runtime::RECOVERY_HELD);
    return game.result(true, cinder_mine_runtime::RECOVERED);
}

Dict CinderMineRuntime::claim(GameState &game, int64_t revision) {
    const Dict snap = snapshot(game);
    // A successful claim empties `pending` and advances the revision, so repeating the same
    // request pays nothing.
    if (!json::flag(snap, "ok") || json::whole(snap, "revision") != revision ||
        json::rec(snap, "pending").empty())
        return game.result(false, cinder_mine_runtime::NO_REWARD);
    // `pending` points into the snapshot's copy, so it stays readable while the game state is
    // being changed below.
    const Dict &pending = json::rec(snap, "pending");
    const Dict &state = game.state().view();
    // Blessings count as they stood at entry; the constellation counts as it stands now.
    Dict gains;
    for (std::string_view buff : cms::SCROLL_KEYS)
        gains[buff] = constellation::gain(game, cinder_mine_runtime::MODE, buff);
    const Dict reward =
        cinder_mine_runtime::scaled_reward(json::rec(pending, "reward"), json::rec(pending, "scroll"), gains);
    const double gold = json::num(reward, "gold");
    const double xp = json::num(reward, "xp");
    const int64_t cubes = json::saturate_int64(json::num(reward, "cubes"));
    const int64_t cubes_held = std::clamp<int64_t>(
        json::whole(json::rec(state, EquipmentCollection::KEY), "cubes"), 0, GameState::CURRENCY_CAP);
    const Dict &wallets_held = json::rec(state, "wallets");
    // Each cap is compared after subtracting the payment from it, rather than adding to the held
    // amount, so the test itself cannot overflow.
    bool room = json::num(state, "gold") <= GameState::GOLD_CAP - gold &&
                json::num(state, "xp") <= GameState::GOLD_CAP - xp &&
                cubes_held <= GameState::CURRENCY_CAP - cubes;
    std::vector<std::pair<std::string, int64_t>> wallet_pay;
    for (std::string_view key : {cms::STONES[0], cms::STONES[1], cms::STONES[2], cms::STONES[3],
                                 std::string_view("hollow_jade"), std::string_view("diamond")}) {
        const int64_t amount = json::saturate_int64(json::num(reward, key));
        if (amount <= 0)
            continue;
        room = room && json::whole(wallets_held, key) <= cms::LIMIT - amount;
        wallet_pay.emplace_back(std::string(key), amount);
    }
    // Nothing of a reward is cut to fit: it waits until every wallet has room for all of it.
    if (!room)
        return game.result(false, cinder_mine_runtime::MAKE_ROOM);

    Dict previous = game.path_transaction_snapshot();
    game.economy().add_currency(gold, 0.0);
    // The collection has to exist before its `cubes` field is written.
    game.part<EquipmentCollection>().ensure(game.state());
    Value &collection = game.state()[EquipmentCollection::KEY];
    collection.as_object()["cubes"] = std::min(GameState::CURRENCY_CAP, cubes_held + cubes);
    Value &wallets = game.state()["wallets"];
    if (!wallets.is_object())
        wallets = Dict{};
    for (const auto &[key, amount] : wallet_pay)
        wallets.as_object()[key] = std::min(cms::LIMIT, json::whole(wallets.as_object(), key) + amount);
    // The level is noted before the experience is added, so the recalculation runs only when it
    // really changed.
    const int64_t level = json::whole(game.state().view(), "level", 1);
    game.economy().add_xp(xp);
    if (json::whole(game.state().view(), "level", 1) != level)
        game.recalculate();
    // The record is read from the state after the payments, and clearing `pending` joins the same
    // transaction, so payout and clearing are committed together.
    Dict record = adventure_schema::view(game.state().view());
    Dict mine = cinder_mine_record(record);
    mine["claimed_run"] = json::whole(pending, "id");
    mine["pending"] = Dict{};
    cinder_store(game, std::move(record), std::move(mine));
    // The rune drop is rolled before the commit, so it is saved along with the reward.
    const Dict drop = runes::on_mine(game);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, cinder_mine_runtime::REWARD_NOT_SAVED);
    // Told only once the payout is saved.
    for (const auto &[key, amount] : wallet_pay)
        if (key == "diamond")
            game.analytics().earn("diamond", amount, cinder_mine_runtime::MODE);
    std::string message = fill(cinder_mine_runtime::COLLECTED, {cinder_mine_runtime::reward_text(reward)});
    if (const std::string rune_text = runes::drop_text(game, drop); !rune_text.empty())
        message += " " + rune_text;
    return game.result(true, message);
}
