/*
 * Carries one oath chapter's run through the adventure record: a quote is accepted, a first
 * attempt's candle moves from stock into escrow, the battle is fought, and a win waits in
 * `pending` until it is claimed. Each operation changes a copy of the record, takes a snapshot of
 * the game before the first write, puts the copy back and commits. Quotes and revision numbers tie
 * a request to the record the player saw, so a stale one is refused. The loaders and the
 * fixed-rule check come first and decide whether a chapter can be used at all.
 */
#include "adventure/adventure_runtime.h"

#include "adventure/oath_trial.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_economy.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace adventure_runtime {

namespace {

// Bounds wide enough to let an unexpected number through the reader; `matches_fixed_rules` judges
// it later.
constexpr double ANY_NUMBER = 1e300;
// Past these an entry could no longer number its run or count its revision.
constexpr int64_t LAST_RUN_SEQ = 999'999'999'999;
// A won run raises the revision three times, in `begin`, `settle` and `claim`. Started at this
// value, it ends at 999'999'999'999.
constexpr int64_t LAST_ENTRY_REVISION = 999'999'999'996;

// Values written as whole numbers may come back as reals a hair away.
bool same_value(double a, double b) {
    // `b` is the expected value. The tolerance grows with it above 1 and stays at 1e-9 below: 5e-8
    // for 50, 1e-9 for 0.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

int64_t gate_of(std::string_view chapter) {
    for (const auto &[id, stage] : GATES)
        if (id == chapter)
            return stage;
    // No chapter has stage 0 in `GATES`, so 0 can stand for an unknown id.
    return 0;
}

bool is_gate_stage(int64_t stage) {
    return std::any_of(GATES.begin(), GATES.end(), [&](const auto &g) { return g.second == stage; });
}

std::shared_ptr<const void> load_chapter(std::string_view path, FileSystem &files,
                                         std::vector<std::string> &errors) {
    auto out = std::make_shared<Chapter>();
    const content_cache::Document read = content_error::required(files, path, errors);
    if (!read.ok())
        return out;
    const content_error::Fields f{path, read.doc, "", errors};
    f.text("id", out->id, true, false);
    f.text("rule", out->rule, true, false);
    // Each pair joins a key to the field it fills. All six numbers are required, though their
    // values are not judged here.
    for (auto [key, at] : {std::pair{"world_clear_gate", &out->world_clear_gate},
                           {"arena_stage", &out->arena_stage},
                           {"first_win_diamond", &out->first_win_diamond},
                           {"login_glow", &out->login_glow},
                           {"entry_glow", &out->entry_glow},
                           {"replay_reward", &out->replay_reward}})
        f.real(key, *at, -ANY_NUMBER, ANY_NUMBER, true);
    f.text("title", out->title, false, false);
    for (auto [key, at] : {std::pair{"map_node", &out->map_node},
                           {"map_title", &out->map_title},
                           {"after_win", &out->after_win},
                           {"on_failure", &out->on_failure},
                           {"hook", &out->hook},
                           {"previous_story", &out->previous_story}})
        f.text(key, *at);
    f.text("icon_path", out->icon_path, false, false);
    f.each_record("dialogue", false, [&](size_t, const content_error::Fields &line) {
        DialogueLine out_line;
        line.text("speaker", out_line.speaker);
        line.text("text", out_line.text, true, false);
        // A line whose text is empty is left out, while one without a speaker stays.
        if (!out_line.text.empty())
            out->dialogue.push_back(std::move(out_line));
    });
    return out;
}

std::shared_ptr<const void> load_entries(FileSystem &files, std::vector<std::string> &errors) {
    auto out = std::make_shared<EntryRules>();
    const content_cache::Document read = content_error::required(files, ENTRIES_PATH, errors);
    if (!read.ok())
        return out;
    const content_error::Fields f{ENTRIES_PATH, read.doc, "", errors};
    f.text("revision", out->revision, true, false);
    f.real("shared_glow_spend_cap", out->shared_glow_spend_cap, -ANY_NUMBER, ANY_NUMBER, true);
    if (const Value *caps = f.present("stock_caps", true)) {
        if (!caps->is_object()) {
            f.fail("stock_caps", "not a record");
        } else {
            // The nested record gets its own reader, which carries the "stock_caps." prefix for
            // its keys.
            const content_error::Fields c{ENTRIES_PATH, caps->get_object(), "stock_caps.", errors};
            c.real("glow", out->stock_glow, -ANY_NUMBER, ANY_NUMBER, true);
            c.real("violet", out->stock_violet, -ANY_NUMBER, ANY_NUMBER, true);
            c.real("verdigris", out->stock_verdigris, -ANY_NUMBER, ANY_NUMBER, true);
        }
    }
    return out;
}

const Chapter *chapter(const ContentDB *db, std::string_view id) {
    const int index = adventure_schema::chapter_index(id);
    if (!db || index < 0)
        return nullptr;
    // The index is a place in `CHAPTERS` but picks from `CHAPTER_CONTENT`, so both lists must keep
    // the same order. The pointer leads into the database's document, so the caller must keep the
    // database alive.
    return &content_document::of<Chapter>(db->document(CHAPTER_CONTENT[size_t(index)]));
}

const EntryRules &entries(const ContentDB *db) {
    return feature_kit::doc<EntryRules>(db, ENTRIES_CONTENT);
}

bool matches_fixed_rules(const Chapter *c, std::string_view id, const EntryRules &e) {
    const int64_t gate = gate_of(id);
    // A file naming another chapter would fight that chapter's battle under this one's name.
    if (!c || gate == 0 || c->id != id || c->rule != adventure_schema::RULE)
        return false;
    // Both stage numbers must equal the gate: for "oath_03" the file must say 20 twice. A run
    // takes its stage from `GATES` and its reward from the schema's constant, so editing these
    // numbers in a file does not change the game but locks the chapter.
    const bool chapter_ok = same_value(c->world_clear_gate, double(gate)) &&
                            same_value(c->arena_stage, double(gate)) &&
                            same_value(c->first_win_diamond, 50.0) && same_value(c->login_glow, 2.0) &&
                            same_value(c->entry_glow, 1.0) && same_value(c->replay_reward, 0.0);
    // These rules are shared, so one differing value here locks all nine chapters.
    const bool entries_ok = e.revision == adventure_schema::RULE && same_value(e.stock_glow, 30.0) &&
                            same_value(e.stock_violet, 10.0) && same_value(e.stock_verdigris, 10.0) &&
                            same_value(e.shared_glow_spend_cap, 6.0);
    return chapter_ok && entries_ok;
}

} // namespace adventure_runtime

namespace {

using namespace adventure_runtime;
using adventure_schema::KEY;

// A missing key and a value that is no record count as empty too, so callers need no check of
// their own.
bool runtime_slot_empty(const Dict &record, std::string_view key) {
    const Value *v = record.if_contains(key);
    return !v || !v->is_object() || v->get_object().empty();
}

// Whether the saved state passes the adventure record's check over the game's content.
bool runtime_record_valid(const GameState &game) {
    // The content goes along because the schema's last step looks up the mine's areas in it.
    SaveCheck check;
    check.data = game.data().get();
    check.game = &game;
    return adventure_schema::valid(game.state().view(), check);
}

// Counts up by one but stops at `LIMIT`, where the number no longer changes.
int64_t runtime_next(const Dict &record, std::string_view key) {
    return std::min(adventure_schema::LIMIT, json::whole(record, key) + 1);
}

// Gives the held candle of the active run back and empties the slot.
void return_escrow(Dict &record) {
    const Dict &active = json::rec(record, "active");
    const int64_t escrow = json::whole(active, "escrow");
    Dict &stock = json::rec_mut(record, "stock");
    // The stock stops at its limit to keep the record valid, so a full stock does not grow by the
    // returned candle.
    stock["glow"] = std::min(adventure_schema::STOCK_LIMIT, json::whole(stock, "glow") + escrow);
    // The day's spend is lowered only while the record is still on the run's day. A run of day
    // 20000 in a record at day 20001 leaves the newer day's count alone.
    if (json::whole(active, "day") == json::whole(record, "day"))
        record["glow_spent"] = std::max<int64_t>(0, json::whole(record, "glow_spent") - escrow);
    // Emptied last, because the escrow and the day above are read from this slot.
    record["active"] = Dict{};
}

} // namespace

AdventureRuntime::AdventureRuntime(std::shared_ptr<const ContentDB> data, const ServerClock *clock,
                                   std::string_view chapter_id, DayProvider provider)
    : chapter_id_(chapter_id), data_(std::move(data)), clock_(clock), provider_(std::move(provider)) {
    // `data` has been moved from by now, so only `data_` may be used. Holding it also keeps
    // `chapter_` valid, which points into its documents.
    chapter_ = adventure_runtime::chapter(data_.get(), chapter_id_);
    configured_ = matches_fixed_rules(chapter_, chapter_id_, entries(data_.get()));
    gate_ = gate_of(chapter_id_);
}

AdventureRuntime::AdventureRuntime(const GameState &game, std::string_view chapter_id, DayProvider provider)
    : AdventureRuntime(game.data(), game.services().server_clock, chapter_id, std::move(provider)) {}

// Defined here because the header only declares `OathTrial`, and the `unique_ptr` needs the full
// type to destroy it.
AdventureRuntime::~AdventureRuntime() = default;

std::string AdventureRuntime::title() const {
    return chapter_ && !chapter_->title.empty() ? chapter_->title : std::string(DEFAULT_TITLE);
}

// The provider wins over the clock, and with neither the NaN fails the range check and gives -1.
// Seconds are cut down to whole UTC days: 1,700,000,000 / 86,400 is 19675.9, so day 19675.
int64_t AdventureRuntime::day() const {
    double today = std::nan("");
    if (provider_)
        today = provider_();
    else if (clock_)
        today = std::floor(clock_->unix() / 86'400.0);
    const Value v = today;
    return validator_kit::whole_in(&v, double(FIRST_DAY), double(adventure_schema::LAST_DAY)) ? int64_t(today)
                                                                                              : -1;
}

// Opening needs three things: content that reaches the gate stage, a win in the chapter before,
// and the gate stage in `first_clears`. "oath_03" thus needs "oath_02" in the story and a first
// clear of stage 20; "oath_01" has no chapter before it.
bool AdventureRuntime::unlocked(const GameState &game) const {
    if (!configured_ || !data_)
        return false;
    if (data_->max_stage() < gate_ || !data_->has_stage(int(gate_)))
        return false;
    const int index = adventure_schema::chapter_index(chapter_id_);
    const Dict record = adventure_schema::view(game.state().view());
    if (index > 0 && !adventure_schema::in_story(record, adventure_schema::CHAPTERS[size_t(index - 1)]))
        return false;
    const List &clears = json::list(game.state().view(), "first_clears");
    return std::any_of(clears.begin(), clears.end(), [&](const Value &v) {
        return validator_kit::whole_in(&v, double(gate_), double(gate_));
    });
}

Dict AdventureRuntime::snapshot(const GameState &game) const {
    // The check comes before `view`, which would show a record of the wrong kind as an empty one.
    // A state with no record at all passes and is shown as empty.
    if (!configured_ || !runtime_record_valid(game))
        return Dict{{"ok", false}, {"message", UNREADABLE}};
    const Dict record = adventure_schema::view(game.state().view());
    // An unused record has day -1, so `clock_ok` also asks for a day of at least 0; otherwise a
    // failed clock, also -1, would match it. A clock behind the record's day is refused too, so an
    // earlier date cannot open a new day's spend.
    const int64_t today = day();
    return Dict{{"ok", true},
                {"unlocked", unlocked(game)},
                {"revision", json::whole(record, "revision")},
                {"stock", json::rec(record, "stock")},
                {"active", json::rec(record, "active")},
                {"pending", json::rec(record, "pending")},
                {"cleared", adventure_schema::in_story(record, chapter_id_)},
                {"clock_ok", today >= 0 && today >= json::whole(record, "day")}};
}

Dict AdventureRuntime::quote(const GameState &game) const {
    const Dict snap = snapshot(game);
    if (!json::flag(snap, "ok") || !json::flag(snap, "unlocked") || !json::flag(snap, "clock_ok"))
        return {};
    // The mine keeps its own run inside the same record, and one in progress or unclaimed blocks
    // the oath entry. The oath slots themselves are looked at in `begin`, so a quote can exist
    // while an oath run is open.
    const Dict record = adventure_schema::view(game.state().view());
    const Dict &mine = json::rec(record, "mine");
    if (!runtime_slot_empty(mine, "active") || !runtime_slot_empty(mine, "pending"))
        return {};
    const std::string fingerprint = game.make_preview()->economy().build_hash();
    const bool replay = json::flag(snap, "cleared");
    // Holds all that the player agrees to, so that `begin` can compare it as a whole. With `seq`
    // at 4, a first attempt is quoted as id 5 with one candle, and a replay as id 5 with none.
    return Dict{{"mode", MODE},
                {"node", chapter_id_},
                {"content", fill("%s_stage%d_v1", {chapter_id_, gate_})},
                {"rule", adventure_schema::RULE},
                {"revision", json::whole(record, "revision")},
                {"day", day()},
                {"id", json::whole(record, "seq") + 1},
                {"source", replay ? "replay" : "glow"},
                {"count", replay ? 0 : 1},
                {"fingerprint", fingerprint}};
}

Dict AdventureRuntime::begin(GameState &game, const Dict &accepted) {
    // The quote is built afresh and must equal the accepted one in each field. A changed build, a
    // new day or another operation since the window opened therefore sends the player back to
    // review.
    const Dict q = quote(game);
    if (q.empty() || q != accepted || trial_ || game.combat().phase() == FightPhase::RewardPending)
        return game.result(false, REVIEW);
    // The day roll and the reservation happen on this copy, so a refusal leaves the record as it was.
    Dict record = adventure_schema::view(game.state().view());
    if (!runtime_slot_empty(record, "active") || !runtime_slot_empty(record, "pending") ||
        json::whole(record, "seq") >= LAST_RUN_SEQ || json::whole(record, "revision") > LAST_ENTRY_REVISION)
        return game.result(false, RESOLVE_FIRST);
    const int64_t today = json::whole(q, "day");
    // A later day starts with nothing spent. The day never moves back here, as the quote is empty
    // when the clock is behind the record.
    if (today > json::whole(record, "day")) {
        record["day"] = today;
        record["glow_spent"] = 0;
    }
    const int64_t count = json::whole(q, "count");
    const int64_t glow = json::whole(json::rec(record, "stock"), "glow");
    // A replay has a count of 0, so it passes with an empty stock and with the daily cap reached.
    // A first attempt needs one candle in stock and room for one more under the cap.
    if (glow < count || json::whole(record, "glow_spent") + count > adventure_schema::GLOW_SPEND_CAP)
        return game.result(false, NO_GLOW);
    // The battle copies the saved state before the candle is taken.
    auto trial = std::make_unique<OathTrial>(game.services(), game.data());
    // Nothing in the game's state has changed yet, so a battle that cannot start needs no undoing.
    if (!json::flag(trial->prepare_oath(game, json::whole(q, "id"), gate_), "ok"))
        return game.result(false, CANNOT_START);

    // Taken before the first write, so the commit receives the state with the candle still in
    // stock.
    Dict previous = game.path_transaction_snapshot();
    json::rec_mut(record, "stock")["glow"] = glow - count;
    record["glow_spent"] = json::whole(record, "glow_spent") + count;
    record["seq"] = json::whole(q, "id");
    record["revision"] = runtime_next(record, "revision");
    // The id equals the new `seq` and the escrow equals what was just spent; the schema's check of
    // a run depends on both.
    record["active"] = Dict{{"id", json::whole(q, "id")},
                            {"node", chapter_id_},
                            {"day", today},
                            {"escrow", count},
                            {"rule", adventure_schema::RULE},
                            {"fingerprint", json::text(q, "fingerprint")}};
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, ENTRY_NOT_SAVED);
    // The battle is kept only once the entry is saved. After a failed save `trial_` stays null, so
    // `begin` can be tried again.
    trial_ = std::move(trial);
    owner_ = game.identity();
    // The main battle stands still during the run, and `settle` puts its earlier pause flag back.
    prior_pause_ = game.combat().paused;
    game.combat().paused = true;
    return game.result(true, title() + " begins.");
}

Dict AdventureRuntime::settle(GameState &game) {
    const std::string outcome = trial_ ? trial_->terminal_result() : "";
    // The battle must belong to this very game and to the run now in `active`. Loading another
    // save or returning the candle elsewhere breaks that link, and the result is then refused.
    bool matches = trial_ && owner_ == game.identity() && runtime_record_valid(game);
    if (matches) {
        const Dict &active = json::rec(json::rec(game.state().view(), KEY), "active");
        matches = !active.empty() && json::whole(active, "id") == trial_->run_id() &&
                  json::text(active, "node") == chapter_id_;
    }
    // An unfinished battle has none of these three outcomes, so calling too early changes nothing.
    if (!matches || (outcome != "won" && outcome != "failed" && outcome != "abandoned"))
        return game.result(false, NO_FINISHED);
    Dict previous = game.path_transaction_snapshot();
    Dict record = adventure_schema::view(game.state().view());
    if (outcome == "won") {
        // Must be asked before the chapter joins the story, or no win would ever count as the
        // first.
        const bool first_win = !adventure_schema::in_story(record, chapter_id_);
        if (first_win)
            json::list_mut(record, "story").emplace_back(chapter_id_);
        // The run moves over with its id, day and escrow. A won candle is not given back, and a
        // replay also waits here with 0 Diamonds, so it must be claimed before the next run can
        // begin.
        Dict pending = json::rec(record, "active");
        pending["outcome"] = "won";
        pending["diamond"] = first_win ? adventure_schema::FIRST_WIN_DIAMOND : 0;
        record["pending"] = std::move(pending);
        record["active"] = Dict{};
    } else {
        // A lost or abandoned first attempt costs nothing: the candle goes back to the stock.
        return_escrow(record);
    }
    record["revision"] = runtime_next(record, "revision");
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, RESULT_NOT_SAVED);
    // Reached only after a successful save. Until then the battle stays in `trial_`, so the same
    // result can be settled again.
    game.combat().paused = prior_pause_;
    trial_.reset();
    owner_ = 0;
    return game.result(true, RESULT_SAVED);
}

Dict AdventureRuntime::recover(GameState &game, int64_t revision) {
    const Dict snap = snapshot(game);
    // A run whose battle this runtime still holds is not interrupted and must go through `settle`.
    // The revision stops a second press from acting on a record that has already changed.
    if (!json::flag(snap, "ok") || json::whole(snap, "revision") != revision ||
        json::rec(snap, "active").empty() || trial_)
        return game.result(false, NO_INTERRUPTED);
    Dict previous = game.path_transaction_snapshot();
    Dict record = adventure_schema::view(game.state().view());
    return_escrow(record);
    record["revision"] = runtime_next(record, "revision");
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, RECOVERY_NOT_SAVED);
    return game.result(true, RECOVERED);
}

Dict AdventureRuntime::claim(GameState &game, int64_t revision) {
    const Dict snap = snapshot(game);
    if (!json::flag(snap, "ok") || json::whole(snap, "revision") != revision ||
        json::rec(snap, "pending").empty())
        return game.result(false, NO_REWARD);
    // Read from the snapshot's own copy, so the id is still there after the record's slot is
    // emptied below.
    const Dict &pending = json::rec(snap, "pending");
    const int64_t amount = json::whole(pending, "diamond");
    const Value *held = json::rec(game.state().view(), "wallets").if_contains("diamond");
    // A wallet that is no count within the cap has no room to judge; it is never cut to fit.
    const bool readable = !held || validator_kit::whole_in(held, 0.0, double(GameState::CURRENCY_CAP));
    const int64_t wallet = held && readable ? json::whole(*held) : 0;
    // The reward is paid whole or not at all: with room for 49, a reward of 50 is refused and
    // stays pending. A replay's 0 fits even a full wallet.
    if (!readable || wallet > GameState::CURRENCY_CAP - amount)
        return game.result(false, MAKE_ROOM);
    Dict previous = game.path_transaction_snapshot();
    Dict record = adventure_schema::view(game.state().view());
    // The schema only accepts runs with an id above this one, so a claimed run cannot come back
    // into a slot.
    record["claimed_run"] = json::whole(pending, "id");
    record["pending"] = Dict{};
    record["revision"] = runtime_next(record, "revision");
    Value &wallets = game.state()["wallets"];
    // A state without a wallet record gets one here, starting from the 0 assumed above.
    if (!wallets.is_object())
        wallets = Dict{};
    wallets.as_object()["diamond"] = wallet + amount;
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, REWARD_NOT_SAVED);
    return game.result(true, fill(CLAIMED, {amount}));
}
