/*
 * Runs a list of timed errands one after another, each a boss or horde fight that pays a wallet
 * reward. The saved record holds the errand's number, the end of its open window and the time the
 * next one arrives; status derives everything else from these and the clock. refresh opens the
 * window once the errand has arrived and its stage is reached, begin builds the fight and stores a
 * token for it, and complete pays for a won fight with that token and moves on. An expired errand
 * stays current until recharge buys a new window. Payments and rewards are written between a
 * snapshot and a commit, so that they are saved together with the record.
 */
#include "trials/raven_errands.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/game_fight.h"
#include "companions/oath_inscriptions.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "trials/chronicle_trial.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace raven_errands {

namespace {

using content_error::Fields;

constexpr int64_t ERRAND_AMOUNT_MAX = 1'000'000'000;
// Keeps minutes * 60 at 6,000,000 seconds or less, far from any overflow when added to a time.
constexpr int64_t ERRAND_MINUTES_MAX = 100'000;

// Reports each problem and goes on, so one load shows all the faults of a row.
void read_errand_row(const Fields &f, size_t index, Errand &e) {
    f.whole("n", e.n, 1, MOST_ERRANDS, true);
    // errand() finds a row by n - 1, so the third row must carry n = 3. A 0 is left out because
    // the range above already rejects it.
    if (e.n != 0 && e.n != int64_t(index) + 1)
        f.fail("n", "not its place in the list");
    f.whole("stage", e.stage, 1, 100'000'000, true);
    f.whole("minutes", e.minutes, 1, ERRAND_MINUTES_MAX, true);
    std::string kind;
    f.text("kind", kind, true);
    e.kind = chapter_kind_from(kind);
    if (!kind.empty() && e.kind == ChapterKind::None)
        f.fail("kind", "not boss, kills or horde");
    f.text("boss", e.boss);
    if (e.boss.empty() && e.kind == ChapterKind::Boss)
        f.fail("boss", "missing for a boss errand");
    if (const Value *roster = f.present("roster")) {
        const List *ids = roster->if_array();
        if (!ids || ids->empty() ||
            std::any_of(ids->begin(), ids->end(), [](const Value &v) { return !v.is_string(); })) {
            f.fail("roster", "not a list of enemy ids");
        } else {
            for (const Value &id : *ids)
                e.roster.emplace_back(id.as_string());
        }
    }
    // Any other kind may do without a boss only if it has a roster, as there would be nobody to
    // fight.
    if (e.boss.empty() && e.roster.empty() && e.kind != ChapterKind::None)
        f.fail("roster", "missing for an errand without a boss");
    // The kill count is required unless the errand is a boss fight.
    f.whole("kills", e.kills, 0, 100'000, e.kind != ChapterKind::Boss);
    f.real("seconds", e.seconds, 1.0, 3600.0, true);
    f.real("boss_hp", e.boss_hp, 0.0, 1e12);
    f.text("reward", e.reward, true);
    if (!e.reward.empty() &&
        std::find(std::begin(REWARD_IDS), std::end(REWARD_IDS), e.reward) == std::end(REWARD_IDS))
        f.fail("reward", "not a reward this feature pays");
    f.whole("amount", e.amount, 1, ERRAND_AMOUNT_MAX, true);
    f.text("line", e.line, true, false);
}

// Clamped before adding, so a revision at the top of the range cannot overflow, and a negative one
// counts as 0 and gives 1.
int64_t errand_next_revision(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "revision", 0), 0,
                               std::numeric_limits<int64_t>::max() - 1) +
           1;
}

bool errand_busy(const GameState &game) {
    const FightMode mode = game.combat().mode;
    return mode == FightMode::Dungeon || mode == FightMode::Trial || mode == FightMode::Advance;
}

// Whole seconds, rounded down. The upper bound lies below 2^53, where a double still holds each
// whole number exactly, and a time that is not finite becomes 0.
int64_t errand_now_whole(double now) {
    return std::isfinite(now) ? int64_t(std::floor(std::clamp(now, 0.0, 9e15))) : 0;
}

} // namespace

Document read(const Dict &d, std::vector<std::string> &errors) {
    Document doc;
    const Fields top{PATH, d, "", errors};
    const List *rows = top.each_record("errands", true, [&](size_t i, const Fields &f) {
        Errand e;
        read_errand_row(f, i, e);
        doc.errands.push_back(std::move(e));
    });
    if (rows && rows->size() > size_t(MOST_ERRANDS))
        top.fail("errands", fill("more than %d errands", {MOST_ERRANDS}));
    top.whole("recharge_diamonds", doc.recharge_diamonds, 0, ERRAND_AMOUNT_MAX, true);
    top.whole("interval_minutes", doc.interval_minutes, 0, ERRAND_MINUTES_MAX, true);
    top.real("boss_attack_factor", doc.boss_attack_factor, 0.0, 1e6, true);
    top.whole("horde_alive", doc.horde_alive, 1, 50, true);
    // Set even when rows were reported; it marks that a document was read, not that it had no
    // errors.
    doc.loaded = true;
    return doc;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<Document>(files, PATH, errors, read);
}

// Uses the chronicle's own check, since errands are fought as chronicle chapters. The prefix makes
// errors point to a row such as "errands[2].".
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Document &d = content_document::of<Document>(loaded);
    for (size_t i = 0; i < d.errands.size(); ++i) {
        const Errand &e = d.errands[i];
        check_chronicle_fight(db, PATH, fill("errands[%d].", {int64_t(i)}), "stage", e.stage, e.boss,
                              e.roster, false, errors);
    }
}

double now(const GameState &game) {
    return server_time::unix_now(game);
}

// The record of a player who has none yet: the first errand, not opened, and without a wait
// because arrive is 0.
Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"n", 1}, {"until", 0}, {"arrive", 0}};
}

// Returns a copy. Callers change it and must store it back under KEY, or the change is lost.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        constexpr double BIG = std::numeric_limits<double>::max();
        for (const char *key : {"n", "until", "arrive", "revision"})
            if (!number_in(d.if_contains(key), 0.0, BIG))
                return fail(check, KEY, std::string(key) + " must be a number of at least 0");
        // n is tested a second time with a tighter range: 0 passes the loop above and fails here.
        if (!number_in(d.if_contains("n"), 1.0, 31.0))
            return fail(check, KEY, "n must be from 1 to 31");
        return true;
    });
}

// Null one past the end is an ordinary case: complete moves n there after the last errand, and
// status then reads Done.
const Errand *errand(const Document &d, int64_t n) {
    if (n < 1 || n > int64_t(d.errands.size()))
        return nullptr;
    return &d.errands[size_t(n - 1)];
}

const Errand *current(const Document &d, const Dict &state) {
    return errand(d, json::whole(view(state), "n", 1));
}

std::string_view text_of(Status s) {
    switch (s) {
    case Status::Done:
        return "done";
    case Status::Locked:
        return "locked";
    case Status::Waiting:
        return "waiting";
    case Status::Active:
        return "active";
    case Status::Expired:
        return "expired";
    }
    return "done";
}

// An until of 0 means that the window has not been opened. Then stage and arrival decide, and
// Active means that refresh may open it now. Once until is set, the clock alone decides.
Status status(const Document &d, const Dict &state, double now) {
    const Errand *e = current(d, state);
    if (!e)
        return Status::Done;
    const Dict record = view(state);
    const int64_t until = json::whole(record, "until");
    if (until <= 0) {
        if (json::whole(state, "highest_stage") < e->stage)
            return Status::Locked;
        return now < double(json::whole(record, "arrive")) ? Status::Waiting : Status::Active;
    }
    // The window ends exactly at until: with until 2800, a time of 2799.9 is Active and 2800 is
    // Expired.
    return now < double(until) ? Status::Active : Status::Expired;
}

int64_t seconds_left(const Document &d, const Dict &state, double now) {
    const Errand *e = current(d, state);
    if (!e)
        return 0;
    const Dict record = view(state);
    const int64_t until = json::whole(record, "until");
    // Rounded up, so a running clock shows 0 no sooner than the end: 1.8 seconds left count as 2.
    const auto to = [&](int64_t at) { return std::max<int64_t>(0, int64_t(std::ceil(double(at) - now))); };
    if (until > 0)
        return to(until);
    if (status(d, state, now) == Status::Waiting)
        return to(json::whole(record, "arrive"));
    // Locked, or not opened yet: the full length that the window will have.
    return e->minutes * 60;
}

// Starts the clock of an errand that is ready and returns true only then. A window that was
// already opened is left alone, even if expired, so repeated calls do not extend it.
bool refresh(const Document &d, SavedState &state, double now) {
    if (state.empty())
        return false;
    const Errand *e = current(d, state);
    if (!e)
        return false;
    Dict record = view(state);
    if (json::whole(record, "until") > 0 || json::whole(state.view(), "highest_stage") < e->stage ||
        now < double(json::whole(record, "arrive")))
        return false;
    // At time 1000.7 an errand of 30 minutes gets 1000 + 1800 = 2800.
    record["until"] = errand_now_whole(now) + e->minutes * 60;
    state[KEY] = std::move(record);
    return true;
}

bool refresh(GameState &game) {
    return refresh(doc(game), game.state(), now(game));
}

// Reads the form that begin writes, n:until:identity. "4:2800:77" gives 4, 2800 and 77, while
// "4:2800" and "4:2800:77x" give nothing.
std::optional<std::array<int64_t, 3>> read_token(std::string_view token) {
    std::array<int64_t, 3> out{};
    const char *at = token.data();
    const char *end = token.data() + token.size();
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != ':')
                return std::nullopt;
            ++at;
        }
        // from_chars would accept a minus, so signs are turned away first; a number too large for
        // 64 bits fails through ec.
        if (at == end || *at == '-' || *at == '+')
            return std::nullopt;
        const auto [next, ec] = std::from_chars(at, end, out[i]);
        if (ec != std::errc())
            return std::nullopt;
        at = next;
    }
    if (at != end)
        return std::nullopt;
    return out;
}

std::string target_name(const ContentDB *db, const Errand &e) {
    if (e.boss.empty())
        return HORDE;
    const Value *row = db ? db->bosses.if_contains(e.boss) : nullptr;
    const std::string name = row && row->is_object() ? json::text(row->get_object(), "name_en") : "";
    return name.empty() ? NAMELESS : name;
}

// Cuts a title off at the first comma and trims the rest: "Morga, Queen of Ash" becomes "Morga". A
// name without a comma is returned untouched.
std::string banner_name(const ContentDB *db, const Errand &e) {
    std::string name = target_name(db, e);
    const size_t comma = name.find(',');
    if (comma == std::string::npos)
        return name;
    name.resize(comma);
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

std::string title(const ContentDB *db, const Errand &e) {
    return fill(TITLE, {banner_name(db, e)});
}

// Dresses the errand as a chronicle chapter so that ChronicleTrial can run it. The spec must sit
// under DIFFICULTY, the same key that begin hands to prepare_chapter.
ChronicleChapter chapter(const Errand &e, std::string_view title) {
    ChronicleChapter ch;
    ch.n = e.n;
    ch.local = e.n;
    ch.episode = 0;
    ch.title = std::string(title);
    ch.errand = true;
    ch.arena_stage = e.stage;
    ch.kind = e.kind;
    ch.kills = e.kills;
    ch.boss = e.boss;
    ch.roster = e.roster;
    ChronicleSpec spec;
    spec.seconds = e.seconds;
    spec.boss_hp = e.boss_hp;
    spec.harmless = false;
    spec.reward = e.reward;
    spec.amount = e.amount;
    ch.per[std::string(DIFFICULTY)] = std::move(spec);
    return ch;
}

// Errands keep pace with the player: one for stage 200 is fought at 350 if that is the highest
// stage reached. The result is at least 1.
int64_t strength_stage(const Document &d, const Dict &state) {
    const Errand *e = current(d, state);
    return std::max<int64_t>(e ? e->stage : 1, std::max<int64_t>(1, json::whole(state, "highest_stage", 1)));
}

// Buys a new full window for an expired errand. refresh comes first, so an errand that is ready
// but unopened gets its free window and is then refused here as still open.
Dict recharge(GameState &game) {
    const Document &d = doc(game);
    refresh(game);
    const double at = now(game);
    if (status(d, game.state(), at) != Status::Expired)
        return game.result(false, STILL_OPEN);
    const Errand *e = current(d, game.state());
    const int64_t cost = d.recharge_diamonds;
    const int64_t diamonds = std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), "diamond"));
    if (diamonds < cost)
        return game.result(false, NO_DIAMONDS);
    // Must come before the diamonds are taken, so the commit has the state from before the
    // payment.
    Dict snapshot = game.path_transaction_snapshot();
    json::rec_mut(game.state(), "wallets")["diamond"] = diamonds - cost;
    Dict record = view(game.state());
    // A battle token from the old window may remain in the record, but it carries the old until,
    // and complete refuses a fight whose until differs.
    record["until"] = errand_now_whole(at) + e->minutes * 60;
    record["revision"] = errand_next_revision(record);
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    // Reported after the save, so a payment that was not saved does not appear as spent.
    game.analytics().spend("diamond", cost, SYSTEM);
    return game.result(true, "");
}

// On success the caller receives the result, the prepared fight, its chapter and the window it
// belongs to; on refusal the fight is null. The window must come back to complete with won set, or
// nothing is paid.
Begun begin(GameState &game) {
    const Document &d = doc(game);
    refresh(game);
    if (status(d, game.state(), now(game)) != Status::Active)
        return {game.result(false, NONE_OPEN), nullptr, {}, {}};
    if (errand_busy(game))
        return {game.result(false, CANNOT_START), nullptr, {}, {}};
    // Active implies that a current errand exists, so the pointer is not null here.
    const Errand &e = *current(d, game.state());
    auto trial = std::make_unique<ChronicleTrial>(game.services(), game.data());
    const int64_t identity = game.fight().next_skill_sequence();
    ChronicleChapter ch = chapter(e, title(game.data().get(), e));
    const Dict opened = trial->prepare_chapter(game, ch, DIFFICULTY, strength_stage(d, game.state()),
                                               identity, d.boss_attack_factor, d.horde_alive);
    if (!json::flag(opened, "ok")) {
        const std::string message = json::text(opened, "message");
        return {game.result(false, message.empty() ? NO_START : message), nullptr, {}, {}};
    }
    Dict record = view(game.state());
    const int64_t n = json::whole(record, "n", 1);
    const int64_t until = json::whole(record, "until");
    const std::string token = fill("%d:%d:%d", {n, until, identity});
    // Replaces the token of an earlier fight, so the one begun last is the one that can be paid.
    // It is written after the preparation succeeded; a failed start leaves the old token in place.
    record["battle"] = token;
    // Written back as is: the token reaches the save file with the next save.
    game.state()[KEY] = std::move(record);
    trial->chronicle_key = fill("errand:%d", {n});
    Dict result{{"ok", true}, {"message", ""}, {"n", n}, {"until", until}, {"token", token}};
    return {std::move(result), std::move(trial), std::move(ch), Window{n, until, token, false}};
}

// Adds to a wallet up to the cap and returns what really went in: with 30 of room, an amount of
// 100 credits 30. Saving is left to the caller's transaction.
int64_t grant(GameState &game, std::string_view wallet, int64_t amount) {
    amount = std::clamp<int64_t>(amount, 0, GameState::CURRENCY_CAP);
    // This currency lives in its own record with its own revision, not among the wallets.
    if (wallet == "oath_sigil") {
        const int64_t held = oath_inscriptions::balance(game.state());
        Dict &record = json::rec_mut(game.state(), oath_inscriptions::KEY);
        const int64_t credited = std::min(GameState::CURRENCY_CAP - held, amount);
        record["balance"] = held + credited;
        record["revision"] =
            std::clamp<int64_t>(json::whole(record, "revision") + 1, 0, oath_inscriptions::REVISION_CAP);
        return credited;
    }
    Dict &wallets = json::rec_mut(game.state(), "wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, wallet, 0), 0, GameState::CURRENCY_CAP);
    const int64_t credited = std::min(GameState::CURRENCY_CAP - held, amount);
    wallets[wallet] = held + credited;
    return credited;
}

// Pays a won fight once. The window must match the saved errand, its opening and its token, and
// each refusal comes before the first write.
Dict complete(GameState &game, const Window &window) {
    const Document &d = doc(game);
    const Dict record = view(game.state());
    const int64_t until = json::whole(record, "until");
    const bool inside =
        !window.empty() && window.n == json::whole(record, "n", 1) && window.until == until && until > 0;
    const Status s = status(d, game.state(), now(game));
    // A fight begun in this window may end after it: Expired is accepted as long as n and until
    // still match the record.
    if (s != Status::Active && !(s == Status::Expired && inside))
        return game.result(false, TIME_RAN_OUT);
    // A fight begun in an earlier window of this errand (before a recharge) does not count in the new one.
    if (!window.empty() && !inside)
        return game.result(false, TIME_RAN_OUT);
    const std::string battle = json::text(record, "battle");
    if (window.empty() || !read_token(battle) || window.token != battle || !window.won)
        return game.result(false, NONE_OPEN);
    const Errand &e = *current(d, game.state());
    Dict snapshot = game.path_transaction_snapshot();
    const int64_t credited = grant(game, e.reward, e.amount);
    Dict next = record;
    // Without the token, and with n moved on, the same window cannot be paid a second time.
    next.erase("battle");
    next["n"] = json::whole(record, "n", 1) + 1;
    next["until"] = 0;
    // The wait runs from the moment of completion. until stays 0 until refresh opens the next
    // errand after that wait.
    next["arrive"] = errand_now_whole(now(game)) + d.interval_minutes * 60;
    next["revision"] = errand_next_revision(record);
    game.state()[KEY] = std::move(next);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    // Counts what was credited, so a wallet already at its cap reports nothing.
    if (e.reward != "oath_sigil" && credited > 0)
        game.analytics().earn(e.reward, credited, SYSTEM);
    return game.result(true, "", Dict{{"reward", Dict{{"wallet", e.reward}, {"amount", e.amount}}}});
}

} // namespace raven_errands

// Moves to the next errand without a fight and wraps around the list, inside the debug
// transaction.
debug_grants::Done raven_errands::debug_next_errand(GameState &game) {
    return debug_grants::transaction(game, [&] {
        const raven_errands::Document &doc = raven_errands::doc(game);
        const int64_t count = int64_t(doc.errands.size());
        // An empty list leaves here, before the remainder below would divide by zero.
        if (count == 0)
            return std::string();
        Dict sub = raven_errands::view(game.state());
        const int64_t n = std::max<int64_t>(1, json::whole(sub, "n", 1));
        // With 30 errands, n = 30 goes back to 1, and a finished list at 31 goes on to 2.
        sub["n"] = (n % count) + 1;
        sub["until"] = 0;
        sub["arrive"] = 0;
        debug_grants::bump(sub);
        game.state()[raven_errands::KEY] = std::move(sub);
        // With arrive at 0 there is no wait, so the window opens at once if the errand's stage is
        // reached.
        raven_errands::refresh(game);
        return std::string();
    });
}
