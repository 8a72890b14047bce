/*
 * Runs a timed event kept as one record under `KEY` in the saved state: daily tasks pay into a
 * wallet, the earned total opens pass tiers, and a shop spends the wallet. `tick` has to run
 * before a claim or a purchase, as it raises the time mark, settles an old event, opens a new
 * record and rolls the day. `claim_missions`, `claim_pass` and `buy` call it themselves, then
 * change the state between a snapshot and a commit. `settle` closes the record and mails what is
 * still owed.
 */
#include "events/monthly_event.h"

#include "base/clock.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "quests/guide_quests.h"
#include "quests/quest_board.h"
#include "shop/mailbox.h"
#include "shop/offers.h"

#include <algorithm>
#include <cmath>

namespace monthly_event {

namespace {

// Times past this are no dates a server sends; beyond it a real cannot stand for whole seconds.
constexpr double TIME_MAX = 9'007'199'254'740'992.0;
// A price above a full wallet could not be paid by any player.
constexpr int64_t PRICE_MAX = MAX_WALLET;
// Together with `REWARD_MAX` this holds the reward of one purchase to 1000 * 1,000,000,000,000,
// which fits 64 bits with room to spare.
constexpr int64_t BATCH_MAX = 1000;
constexpr int64_t REWARD_MAX = 1'000'000'000'000;

// Accepts the three JSON number kinds and drops the fraction: 12.9 gives 12. NaN, infinity and
// values beyond `TIME_MAX` give nothing, so the cast at the end stays in range.
std::optional<int64_t> seconds_of(const Value *v) {
    if (!v)
        return std::nullopt;
    double d = 0;
    if (v->is_int64())
        d = double(v->get_int64());
    else if (v->is_uint64())
        d = double(v->get_uint64());
    else if (v->is_double())
        d = v->get_double();
    else
        return std::nullopt;
    if (!std::isfinite(d) || d < -TIME_MAX || d > TIME_MAX)
        return std::nullopt;
    return int64_t(std::trunc(d));
}

// Null both for a save without the record and for one that holds something else under the key; the
// callers treat the two alike.
const Dict *record_of(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

// The pointer leads into the live state, so it has to be fetched again after a step that may
// replace the record, such as `settle`.
Dict *record_of(GameState &game) {
    Value *v = game.state().edit().if_contains(KEY);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

// The room is worked out before the sum, so nothing overflows: 10 below the cap, 25 more adds 10.
// A negative `more` adds nothing, and a negative `held` counts as 0.
int64_t capped(int64_t held, int64_t more) {
    held = std::clamp<int64_t>(held, 0, MAX_WALLET);
    return held + std::clamp<int64_t>(more, 0, MAX_WALLET - held);
}

bool listed(const List &list, const Value &entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// Repairs as it goes: a missing or malformed pass or track is replaced by an empty one, so the
// caller can append to the result.
List &pass_list(Dict &record, const char *track) {
    Value &pass = record["pass"];
    if (!pass.is_object())
        pass = Dict{{"owned", false}, {"free", List{}}, {"paid", List{}}};
    Value &list = pass.as_object()[track];
    if (!list.is_array())
        list = List{};
    return list.as_array();
}

// The pass readers over the event record itself; the public ones take the saved state.
int64_t reached_in(const Dict &record, const Document &d) {
    // With a step of 100, 250 earned reaches tier 2. A negative total counts as 0, and `step` is
    // at least 1, so the division cannot be by zero.
    return std::min<int64_t>(TIERS, std::max<int64_t>(0, json::whole(record, "earned", 0)) / step(d));
}

bool owned_in(const Dict &record) {
    return json::flag(json::rec(record, "pass"), "owned");
}

bool claimed_in(const Dict &record, int64_t tier, bool paid) {
    return listed(json::list(json::rec(record, "pass"), paid ? "paid" : "free"), Value(tier));
}

int64_t wallet_in(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "wallet", 0), 0, MAX_WALLET);
}

// Marking a tier twice leaves one entry, which keeps a track within the `TIERS` entries that
// `record_sound` allows.
void mark(Dict &record, int64_t tier, bool paid) {
    List &list = pass_list(record, paid ? "paid" : "free");
    if (!listed(list, Value(tier)))
        list.emplace_back(tier);
}

// A `day` of -1 matches no real day, so the `tick` that opens the record goes on to roll the day
// and take the first counter base.
Dict fresh_record(const Window &w, int64_t clock) {
    return Dict{{"version", 1},
                {"id", w.id},
                {"window", to_json(w)},
                {"hwm", std::max<int64_t>(0, clock)},
                {"day", -1},
                {"base", Dict{}},
                {"done", List{}},
                {"all", false},
                {"wallet", 0},
                {"earned", 0},
                {"pass", Dict{{"owned", false}, {"free", List{}}, {"paid", List{}}}},
                {"shop", Dict{}},
                {"settled", false}};
}

// Stores each task counter as it stands now; `mission_value` later measures the progress from
// there. Wallet, earned total, pass and shop units stay, as they last for the whole event.
void roll_day(GameState &game, Dict &record) {
    Dict base;
    for (const Mission &m : doc(game).missions)
        base[m.counter] = counter(game.state(), m.counter);
    record["day"] = today(game);
    record["done"] = List{};
    record["all"] = false;
    record["base"] = std::move(base);
}

int64_t done_count(const Dict &record) {
    return int64_t(json::list(record, "done").size());
}

// The shown value stops at the need, while readiness uses the full one: 7 of 5 shows as 5 and is
// ready. Outside the open phase no row is ready.
Row mission_row(const GameState &game, const Dict &record, const Mission &m, bool open) {
    Row row{m.id, m.label, 0, m.need, m.reward, listed(json::list(record, "done"), Value(m.id)), false};
    const int64_t value = mission_value(game, m);
    row.value = std::min(value, m.need);
    row.ready = open && !row.claimed && value >= m.need;
    return row;
}

// Judged from the record passed in and not from the saved one, so `claim_missions` can ask about
// its working copy.
Row bonus_row(const GameState &game, const Dict &record, bool open) {
    const AllDone &a = doc(game).all_done;
    Row row{"all", a.label, std::min(done_count(record), a.need), a.need, a.reward, json::flag(record, "all"),
            false};
    row.ready = open && !row.claimed && done_count(record) >= a.need;
    return row;
}

// The record must belong to the same event as the window. Before `tick` has opened one, or while
// an older event is still recorded, nothing shows.
bool shown(const GameState &game, const std::optional<Window> &w, std::string_view ph) {
    if (!w || (ph != "open" && ph != "shop"))
        return false;
    const Dict *record = record_of(game.state());
    return record && json::text(*record, "id") == w->id;
}

// Each end is exclusive: with `end` 100 and `shop_end` 150, second 99 is "open", 100 to 149 are
// "shop" and 150 is "over". When both ends are equal there is no shop phase.
std::string phase_at(const std::optional<Window> &w, int64_t t) {
    if (!w)
        return "";
    if (t < w->start)
        return "soon";
    if (t < w->end)
        return "open";
    if (t < w->shop_end)
        return "shop";
    return "over";
}

// A reward row of the content: a record with a type and a whole, positive amount.
void read_reward(const content_error::Fields &f, Dict &out) {
    std::string type;
    int64_t amount = 0;
    if (f.present("type", true) && f.row.at("type").is_string()) {
        f.text("type", type, true, false);
        if (std::find(offers::PAID_TYPES.begin(), offers::PAID_TYPES.end(), type) == offers::PAID_TYPES.end())
            f.fail("type", "is no reward the game pays");
    } else if (f.row.contains("type")) {
        f.fail("type", "not a text");
    }
    f.whole("amount", amount, 1, REWARD_MAX, true);
    // Keeps the whole row, so fields beyond type and amount stay with the reward.
    out = f.row;
}

Document read_document(const Dict &top_doc, std::vector<std::string> &errors) {
    Document d;
    // Errors that were in the list before this document do not count against it: `loaded` compares
    // the length before and after.
    const size_t before = errors.size();
    const content_error::Fields top{PATH, top_doc, "", errors};
    top.text("title", d.title, false, false);
    std::vector<std::string> ids;
    top.each_record("missions", false, [&](size_t, const content_error::Fields &f) {
        Mission m;
        f.text("id", m.id, true, false);
        f.text("label", m.label, true);
        f.text("counter", m.counter, true, false);
        f.whole("need", m.need, 0, REWARD_MAX, true);
        f.whole("reward", m.reward, 0, MAX_WALLET, true);
        // The id "all" is what `claim_missions` takes for the bonus, so a task may not use it.
        if (std::find(ids.begin(), ids.end(), m.id) != ids.end())
            f.fail("id", "repeats another task's id");
        else if (m.id == "all")
            f.fail("id", "\"all\" names the all-tasks bonus");
        ids.push_back(m.id);
        d.missions.push_back(std::move(m));
    });
    if (const auto all = top.record("all_done")) {
        all->text("label", d.all_done.label);
        all->whole("need", d.all_done.need, 0, REWARD_MAX);
        all->whole("reward", d.all_done.reward, 0, MAX_WALLET);
    }
    if (const auto pass = top.record("pass")) {
        // Below 1 it counts as 1; negative paid Moon Wax as none.
        pass->whole("step", d.step, -REWARD_MAX, REWARD_MAX);
        d.step = std::max<int64_t>(1, d.step);
        pass->whole("paid_wax", d.paid_wax, -MAX_WALLET, MAX_WALLET);
        d.paid_wax = std::max<int64_t>(0, d.paid_wax);
        pass->each_record("free", false, [&](size_t, const content_error::Fields &f) {
            Dict row;
            read_reward(f, row);
            d.free.emplace_back(std::move(row));
        });
        if (d.free.size() > size_t(TIERS))
            pass->fail("free", "holds more than 20 tiers");
    }
    std::vector<std::string> shop_ids;
    top.each_record("shop", false, [&](size_t, const content_error::Fields &f) {
        ShopRow row;
        f.text("id", row.id, true, false);
        Dict reward;
        read_reward(f, reward);
        // Reduced to type and amount, because `buy` multiplies the amount by the count and pays
        // the result.
        row.reward = Dict{{"type", json::text(reward, "type")}, {"amount", json::whole(reward, "amount")}};
        // A unit is a type and an amount: rows that pay one named item cannot be sold by the unit.
        for (std::string_view named : {"weapon", "accessory", "look", "skill", "spirit", "mantle"})
            if (json::text(reward, "type") == named)
                f.fail("type", "names one item and cannot be sold by the unit");
        f.whole("price", row.price, 1, PRICE_MAX, true);
        f.whole("limit", row.limit, 0, SHOP_UNITS_MAX);
        f.whole("batch", row.batch, 1, BATCH_MAX);
        if (std::find(shop_ids.begin(), shop_ids.end(), row.id) != shop_ids.end())
            f.fail("id", "repeats another shop row's id");
        shop_ids.push_back(row.id);
        d.shop.push_back(std::move(row));
    });
    if (const auto melt = top.record("leftover")) {
        melt->whole("per", d.leftover.per, -REWARD_MAX, REWARD_MAX, true);
        d.leftover.per = std::max<int64_t>(1, d.leftover.per);
        melt->whole("amount", d.leftover.amount, 0, REWARD_MAX, true);
        melt->text("to", d.leftover.to, false, false);
    }
    if (const auto currency = top.record("currency"))
        currency->text("icon", d.currency_icon);
    top.text("banner", d.banner);
    top.text("hud_icon", d.hud_icon);
    d.loaded = errors.size() == before;
    return d;
}

} // namespace

Document read(const Dict &top, std::vector<std::string> &errors) {
    return read_document(top, errors);
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    // Without the file the event has no tasks, shop or free track; a file that is there must be sound.
    return content_error::load_read<Document>(files, PATH, errors, read);
}

// Accepts only start < end <= shop_end with a filled id of at most `ID_MAX` bytes, which lets
// `phase_at` compare the times in order. Anything else counts as no window and is not reported.
std::optional<Window> read_window(const Value *w) {
    if (!w || !w->is_object())
        return std::nullopt;
    const Dict &d = w->get_object();
    const Value *id = d.if_contains("id");
    if (!id || !id->is_string() || id->get_string().empty() || id->get_string().size() > ID_MAX)
        return std::nullopt;
    const auto start = seconds_of(d.if_contains("start"));
    const auto end = seconds_of(d.if_contains("end"));
    const auto shop_end = seconds_of(d.if_contains("shop_end"));
    if (!start || !end || !shop_end || *start >= *end || *end > *shop_end)
        return std::nullopt;
    return Window{std::string(id->get_string()), *start, *end, *shop_end};
}

Dict to_json(const Window &w) {
    return Dict{{"id", w.id}, {"start", w.start}, {"end", w.end}, {"shop_end", w.shop_end}};
}

// A value that is no window still makes the announcement known. It then says that no event runs,
// and `window` stops falling back to the saved one.
void Announcement::set_remote(const Value &w) {
    known_ = true;
    remote_ = read_window(&w);
}

// Gives a copy, so a change to it reaches the save only when it is written back under `KEY`.
Dict view(const Dict &state) {
    const Dict *record = record_of(state);
    return record ? *record : Dict{};
}

// Takes the later of the server clock and the saved mark, so event time does not run backwards
// while the record stands: with a mark of 5000, a clock of 4000 or none at all still gives 5000.
int64_t now(const GameState &game) {
    int64_t t = 0;
    if (const ServerClock *clock = game.services().server_clock) {
        const double unix = clock->unix();
        if (std::isfinite(unix) && unix > 0 && unix < TIME_MAX)
            t = int64_t(std::trunc(unix));
    }
    const Dict *record = record_of(game.state());
    return std::max(t, record ? json::whole(*record, "hwm", 0) : 0);
}

int64_t today(const GameState &game) {
    return now(game) / DAY_SECONDS;
}

// An announcement wins, even one that names no event. Until one arrives the saved window serves,
// unless its event is already settled.
std::optional<Window> window(const GameState &game) {
    const Announcement &announced = game.part<monthly_event::Announcement>();
    if (announced.known())
        return announced.remote();
    const Dict *record = record_of(game.state());
    if (!record || json::flag(*record, "settled"))
        return std::nullopt;
    return read_window(record->if_contains("window"));
}

std::string phase(const GameState &game) {
    return phase_at(window(game), now(game));
}

bool visible(const GameState &game) {
    const std::optional<Window> w = window(game);
    return shown(game, w, phase_at(w, now(game)));
}

// Counts to `end` in the open phase and to `shop_end` otherwise, and stops at 0.
int64_t seconds_left(const GameState &game) {
    const std::optional<Window> w = window(game);
    if (!w)
        return 0;
    const int64_t t = now(game);
    return std::max<int64_t>(0, (phase_at(w, t) == "open" ? w->end : w->shop_end) - t);
}

// A login has no running counter; `mission_value` answers it from the rolled day.
int64_t counter(const Dict &state, std::string_view name) {
    if (name == "login")
        return 0;
    if (name == "adventure")
        return guide_quests::counter(state, "adventure");
    return quest_board::counter(state, name);
}

// Brings the record up to date and returns whether a change worth saving was made. The order
// matters: the old record is settled before a new one takes its place, and the day is rolled last,
// on the record that then stands.
bool tick(GameState &game) {
    if (game.state().view().empty())
        return false;
    const Announcement &announced = game.part<monthly_event::Announcement>();
    bool changed = false;
    std::optional<Window> w;
    if (announced.known())
        w = announced.remote();
    else if (const Dict *record = record_of(game.state()))
        w = read_window(record->if_contains("window"));

    if (Dict *record = record_of(game)) {
        const int64_t t = now(game);
        if (t > json::whole(*record, "hwm", 0))
            (*record)["hwm"] = t; // the mark alone is no change worth a save
        std::optional<Window> saved = read_window(record->if_contains("window"));
        const std::string id = json::text(*record, "id");
        // The same event with new times. The saved window is updated before `ended` is judged, so
        // an event whose shop was extended is not settled on the old date.
        if (w && w->id == id && saved != w) {
            (*record)["window"] = to_json(*w);
            saved = w;
            changed = true;
        }
        const bool ended = saved && t >= saved->shop_end;
        // Another event id settles the old record even while its own window still runs, because
        // the new record would overwrite it.
        const bool replaced = w && w->id != id;
        if (!json::flag(*record, "settled") && (ended || replaced)) {
            settle(game);
            changed = true;
        }
    }

    if (w) {
        const Dict *record = record_of(game.state());
        const int64_t t = now(game);
        // A record is opened in the open phase only, not during the shop phase. A settled record
        // with the same id stays, so the event does not start again.
        if ((!record || json::text(*record, "id") != w->id) && w->start <= t && t < w->end) {
            game.state()[KEY] = fresh_record(*w, t);
            changed = true;
        }
    }

    if (visible(game)) {
        // `visible` has shown that a record exists. It is fetched afresh because the steps above
        // may have replaced it.
        Dict *record = record_of(game);
        if (json::whole(*record, "day", -1) != today(game)) {
            roll_day(game, *record);
            changed = true;
        }
    }
    return changed;
}

// Closes the event once: reached tiers not yet claimed are mailed, the wallet is melted, and the
// `settled` flag turns a second call away. The work is done on a copy that replaces the saved
// record at the end.
void settle(GameState &game) {
    Dict *found = record_of(game);
    if (!found || json::flag(*found, "settled"))
        return;
    const Document &d = doc(game);
    Dict record = *found;
    const double sent = double(mailbox::now(game));
    Dict &state = game.state().edit();
    const int64_t reached = reached_in(record, d);
    const bool owned = owned_in(record);
    for (int64_t tier = 1; tier <= reached; ++tier) {
        if (!claimed_in(record, tier, false)) {
            const Dict reward = free_reward(d, tier);
            if (!reward.empty())
                mailbox::send_reward(state, d.title, reward, 0.0, {}, sent);
            mark(record, tier, false);
        }
        if (owned && !claimed_in(record, tier, true)) {
            const Dict reward = paid_reward(game, tier);
            if (!reward.empty())
                mailbox::send_reward(state, d.title, reward, 0.0, {}, sent);
            // Goes into the wallet before the melt below, so this Moon Wax is paid out as part of
            // the leftover.
            record["wallet"] = capped(json::whole(record, "wallet", 0), d.paid_wax);
            mark(record, tier, true);
        }
    }
    // Only full lots count: with `per` 10 and `amount` 3, a wallet of 57 melts to 5 * 3 = 15, and
    // the odd 7 bring nothing.
    const int64_t melted = (wallet_in(record) / std::max<int64_t>(1, d.leftover.per)) * d.leftover.amount;
    if (melted > 0)
        mailbox::send_reward(state, MELT_TITLE, Dict{{"type", d.leftover.to}, {"amount", melted}}, 0.0, {},
                             sent);
    record["wallet"] = 0;
    record["settled"] = true;
    state[KEY] = std::move(record);
}

// Progress since the day was rolled: a counter of 130 over a base of 100 gives 30. A counter that
// has fallen below its base gives 0.
int64_t mission_value(const GameState &game, const Mission &m) {
    const Dict *record = record_of(game.state());
    if (!record)
        return 0;
    // Done as soon as `tick` has rolled the record to today; before that the saved day is an older
    // one.
    if (m.counter == "login")
        return json::whole(*record, "day", -1) == today(game) ? 1 : 0;
    const Value *base = json::rec(*record, "base").if_contains(m.counter);
    if (!base || !base->is_number())
        return 0; // a task added since the roll starts counting tomorrow
    const int64_t from = json::whole(json::rec(*record, "base"), m.counter, 0);
    return std::max<int64_t>(0, counter(game.state(), m.counter) - from);
}

std::vector<Row> mission_rows(const GameState &game) {
    const Dict record = view(game.state());
    const bool open = phase(game) == "open";
    std::vector<Row> rows;
    for (const Mission &m : doc(game).missions)
        rows.push_back(mission_row(game, record, m, open));
    return rows;
}

Row all_row(const GameState &game) {
    return bonus_row(game, view(game.state()), phase(game) == "open");
}

// An empty `id` claims each ready task and the bonus, a task id that task alone, and "all" the
// bonus alone. The claims are gathered in a copy, so a refusal before the snapshot leaves the
// record as `tick` left it.
Dict claim_missions(GameState &game, std::string_view id) {
    tick(game);
    // The event is still visible in the shop phase, so the phase has to be tested as well.
    if (phase(game) != "open" || !visible(game))
        return game.result(false, TASKS_CLOSED);
    Dict record = view(game.state());
    int64_t total = 0;
    List &done = json::list_mut(record, "done");
    for (const Mission &m : doc(game).missions) {
        const Row row = mission_row(game, record, m, true);
        if (row.ready && (id.empty() || id == row.id)) {
            done.emplace_back(row.id);
            total += row.reward;
        }
    }
    // The bonus counts the tasks just claimed; a claim of one task never takes it.
    if (bonus_row(game, record, true).ready && (id.empty() || id == "all")) {
        record["all"] = true;
        total += doc(game).all_done.reward;
    }
    if (total <= 0)
        return game.result(false, NOTHING_YET);
    Dict snapshot = game.path_transaction_snapshot();
    // Both totals rise alike, but a purchase lowers only `wallet`. The pass tiers follow `earned`,
    // so spending does not take a tier back.
    record["wallet"] = capped(json::whole(record, "wallet", 0), total);
    record["earned"] = capped(json::whole(record, "earned", 0), total);
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    return game.result(true, fill(PAID_WAX, {total}), Dict{{"moon_wax", total}});
}

bool any_ready(const GameState &game) {
    if (!visible(game))
        return false;
    if (phase(game) == "open") {
        const Dict record = view(game.state());
        // The saved claims belong to an earlier day and the next `tick` clears them, so there is
        // something to look at before the rows can tell.
        if (json::whole(record, "day", -1) != today(game))
            return true;
        for (const Row &row : mission_rows(game))
            if (row.ready)
                return true;
        if (all_row(game).ready)
            return true;
    }
    // Asked in both phases, since `claim_pass` also works while only the shop is open.
    return pass_ready(game);
}

int64_t step(const Document &d) {
    return std::max<int64_t>(1, d.step);
}

int64_t reached_tier(const Dict &state, const Document &d) {
    const Dict *record = record_of(state);
    return record ? reached_in(*record, d) : 0;
}

// Tiers count from 1 and the list from 0. A tier beyond the listed rewards gives an empty record,
// which the callers take as nothing to pay.
Dict free_reward(const Document &d, int64_t tier) {
    if (tier < 1 || tier > int64_t(d.free.size()) || !d.free[size_t(tier - 1)].is_object())
        return {};
    return d.free[size_t(tier - 1)].get_object();
}

// Found by score and not by position: with a step of 100, tier 3 looks for the row whose score is
// 300. The step and the scores of the offer's track therefore have to agree, or the tier has no
// paid reward.
Dict paid_reward(const GameState &game, int64_t tier) {
    const int64_t score = tier * step(doc(game));
    for (const Value &entry : json::list(offers::offer(game, OFFER_PASS), "pass_track")) {
        if (!entry.is_object())
            continue;
        const Dict &row = entry.get_object();
        if (json::whole(row, "score", -1) == score)
            return json::rec(row, "reward");
    }
    return {};
}

bool pass_owned(const Dict &state) {
    const Dict *record = record_of(state);
    return record && owned_in(*record);
}

bool tier_claimed(const Dict &state, int64_t tier, bool paid) {
    const Dict *record = record_of(state);
    return record && claimed_in(*record, tier, paid);
}

bool pass_ready(const GameState &game) {
    const Dict *record = record_of(game.state());
    if (!record)
        return false;
    const bool owned = owned_in(*record);
    const int64_t reached = reached_in(*record, doc(game));
    // The paid track counts only for an owner of the pass.
    for (int64_t tier = 1; tier <= reached; ++tier)
        if (!claimed_in(*record, tier, false) || (owned && !claimed_in(*record, tier, true)))
            return true;
    return false;
}

// Goes through the reached tiers in order, free before paid, and commits them together. When
// nothing was paid the snapshot is put back, which also takes back the marks.
Dict claim_pass(GameState &game) {
    tick(game);
    if (!visible(game))
        return game.result(false, ENDED);
    const Document &d = doc(game);
    // Taken after `tick`, so undoing the claim does not undo a day that was just rolled.
    Dict snapshot = game.path_transaction_snapshot();
    List rewards;
    const int64_t reached = reached_tier(game.state(), d);
    for (int64_t tier = 1; tier <= reached; ++tier) {
        // Each payment goes into the live state, so the record is read again around it.
        if (!tier_claimed(game.state(), tier, false)) {
            const Dict reward = free_reward(d, tier);
            if (!reward.empty() && offers::pay(game, reward))
                rewards.emplace_back(reward);
            mark(*record_of(game), tier, false);
        }
        if (pass_owned(game.state()) && !tier_claimed(game.state(), tier, true)) {
            const Dict reward = paid_reward(game, tier);
            if (!reward.empty() && offers::pay(game, reward))
                rewards.emplace_back(reward);
            if (d.paid_wax > 0) {
                add_wax(game.state().edit(), d.paid_wax);
                rewards.emplace_back(Dict{{"type", "moon_wax"}, {"amount", d.paid_wax}});
            }
            mark(*record_of(game), tier, true);
        }
    }
    if (rewards.empty()) {
        game.restore_path_snapshot(std::move(snapshot));
        return game.result(false, NOT_YET);
    }
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    game.recalculate();
    return game.result(true, "", Dict{{"rewards", std::move(rewards)}});
}

// While the event runs this only sets the flag. After settling it mails the paid rewards of the
// reached tiers itself, because `settle` does not run twice; the marks keep a repeated call from
// mailing them again.
void on_pass_bought(GameState &game) {
    Dict *record = record_of(game);
    if (!record)
        return;
    pass_list(*record, "free"); // makes the pass record when a saved one lacks it
    (*record)["pass"].as_object()["owned"] = true;
    if (!json::flag(*record, "settled"))
        return; // the paid rewards of past tiers wait on the pass page
    const Document &d = doc(game);
    const double sent = double(mailbox::now(game));
    // Copied after `owned` was set, because writing the copy back replaces the whole record.
    Dict copy = *record;
    Dict &state = game.state().edit();
    for (int64_t tier = 1; tier <= reached_in(copy, d); ++tier) {
        if (claimed_in(copy, tier, true))
            continue;
        const Dict reward = paid_reward(game, tier);
        if (!reward.empty())
            mailbox::send_reward(state, d.title, reward, 0.0, {}, sent);
        // Mailed and not added to the wallet, which was emptied at settling.
        if (d.paid_wax > 0)
            mailbox::send_reward(state, d.title, Dict{{"type", "moon_wax"}, {"amount", d.paid_wax}}, 0.0, {},
                                 sent);
        mark(copy, tier, true);
    }
    state[KEY] = std::move(copy);
}

// False in the shop phase, although the event is still visible then.
bool purchasable(const GameState &game) {
    return visible(game) && phase(game) == "open";
}

// The start of the window tells one event period from the next. Without a window this gives 0,
// while `period_end` gives -1.
int64_t period_key(const GameState &game) {
    const std::optional<Window> w = window(game);
    return w ? w->start : 0;
}

int64_t period_end(const GameState &game) {
    const std::optional<Window> w = window(game);
    return w ? w->end : -1;
}

const ShopRow *shop_row(const Document &d, std::string_view id) {
    return find_row::where(d.shop, &ShopRow::id, id);
}

int64_t bought(const Dict &state, std::string_view id) {
    const Dict *record = record_of(state);
    return record ? std::clamp<int64_t>(json::whole(json::rec(*record, "shop"), id, 0), 0, SHOP_UNITS_MAX)
                  : 0;
}

// A limit of 0 or less means no limit. If more units were bought than the limit now allows, 0 are
// left.
int64_t left(const Dict &state, const ShopRow &row) {
    if (row.limit <= 0)
        return UNLIMITED_LEFT;
    return std::max<int64_t>(0, row.limit - bought(state, row.id));
}

int64_t wallet(const Dict &state) {
    const Dict *record = record_of(state);
    return record ? wallet_in(*record) : 0;
}

int64_t earned(const Dict &state) {
    const Dict *record = record_of(state);
    return record ? std::clamp<int64_t>(json::whole(*record, "earned", 0), 0, MAX_WALLET) : 0;
}

// The checks come first and take nothing. Price, unit count and reward then change between
// snapshot and commit, so a failed payment can be undone as a whole.
Dict buy(GameState &game, std::string_view id, int64_t count) {
    tick(game);
    if (!visible(game))
        return game.result(false, ENDED);
    const ShopRow *row = shop_row(doc(game), id);
    if (!row)
        return game.result(false, UNKNOWN_ITEM);
    // A count out of range is adjusted and not refused: 0 buys one, and more than the batch buys
    // the batch.
    count = std::clamp<int64_t>(count, 1, std::max<int64_t>(1, row->batch));
    // There is no partial purchase: with 3 left, a count of 5 is answered as sold out.
    if (left(game.state(), *row) < count)
        return game.result(false, SOLD_OUT);
    const int64_t cost = row->price * count;
    if (wallet(game.state()) < cost)
        return game.result(false, SHORT_WAX);
    Dict snapshot = game.path_transaction_snapshot();
    // Used only up to the payment below, which works on the live state itself.
    Dict &record = *record_of(game);
    record["wallet"] = wallet(game.state()) - cost;
    Dict &units = json::rec_mut(record, "shop");
    // Stops at the highest unit count `record_sound` accepts, so a purchase cannot make the save
    // invalid.
    units[row->id] = std::min(SHOP_UNITS_MAX, bought(game.state(), row->id) + count);
    Dict reward = row->reward;
    reward["amount"] = json::whole(row->reward, "amount") * count;
    // Spending for a reward that cannot be paid would take the Moon Wax for nothing.
    if (!offers::pay(game, reward)) {
        game.restore_path_snapshot(std::move(snapshot));
        return game.result(false, BUY_NOT_PAID);
    }
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, BUY_NOT_SAVED);
    game.recalculate();
    return game.result(true, "", Dict{{"reward", std::move(reward)}});
}

Leftover leftover(const ContentDB *db) {
    return doc(db).leftover;
}

std::string currency_icon(const ContentDB *db) {
    return doc(db).currency_icon;
}

// Raises the wallet but not `earned`, so Moon Wax added here opens no pass tier. False means there
// is no event record to hold it.
bool add_wax(Dict &state, int64_t amount) {
    Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return false;
    Dict &record = v->get_object();
    record["wallet"] = capped(json::whole(record, "wallet", 0), amount);
    return true;
}

namespace {

// Every rule of a saved record. The save check reports a failure under the key alone, so the
// rules answer yes or no.
bool record_sound(const Dict &d) {
    using namespace validator_kit;
    // A day of -1 is allowed, as a fresh record carries it until its first roll.
    if (!whole_in(d.if_contains("version"), 1.0, 1.0) || !is_text(d.if_contains("id")) ||
        !read_window(d.if_contains("window")) || !whole_in(d.if_contains("hwm"), 0.0, TIME_MAX) ||
        !whole_in(d.if_contains("day"), -1.0, TIME_MAX))
        return false;
    for (const char *key : {"wallet", "earned"})
        if (!whole_in(d.if_contains(key), 0.0, double(MAX_WALLET)))
            return false;
    for (const char *key : {"settled", "all"})
        if (!is_flag(d.if_contains(key)))
            return false;
    if (!is_record(d.if_contains("base")) || !is_record(d.if_contains("shop")))
        return false;
    const Value *done = d.if_contains("done");
    if (!is_list(done))
        return false;
    for (const Value &entry : done->get_array())
        if (!entry.is_string())
            return false;
    // `at` and `get_object` can be used here because `shop` was shown to be a record above.
    for (const auto &kv : d.at("shop").get_object())
        if (!whole_in(&kv.value(), 0.0, double(SHOP_UNITS_MAX)))
            return false;
    const Value *pass = d.if_contains("pass");
    if (!is_record(pass) || !is_flag(pass->get_object().if_contains("owned")))
        return false;
    for (const char *track : {"free", "paid"}) {
        const Value *tiers = pass->get_object().if_contains(track);
        if (!is_list(tiers) || tiers->get_array().size() > size_t(TIERS))
            return false;
        for (const Value &tier : tiers->get_array())
            if (!whole_in(&tier, 1.0, double(TIERS)))
                return false;
    }
    return true;
}

} // namespace

// A save without the key is valid; a key that holds something other than a sound record is not.
bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && (!v->is_object() || !record_sound(v->get_object())))
        return save::_reject(check, KEY);
    return true;
}

} // namespace monthly_event

// Gives the rate `settle` melts by: each full `per` of Moon Wax becomes `amount` of the leftover
// reward.
void monthly_event::leftover_melt(const ContentDB *db, int64_t &per, int64_t &amount) {
    const Leftover l = leftover(db);
    per = l.per;
    amount = l.amount;
}
