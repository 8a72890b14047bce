// The guild ops that earn and spend inside a guild: the daily check-in and donations, the shop, the
// boss attacks of the week, and the close that pays a finished week.

#include "cloud/guild_mock.h"
#include "cloud/guild_mock_ops.h"
#include "cloud/guild_rules.h"
#include "cloud/server_competitive.h"
#include "cloud/server_documents.h"
#include "cloud/server_store.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace guild_mock {

namespace {

// Runs the ops that change a guild's weekly state and pays out a week once it is over. Each op
// edits the guild, member and boss records in memory, fills the answer, and saves at the end;
// returning false from any step keeps the transaction from committing. A boss attack takes two
// calls: the start uses up an attempt and opens its id, and the finish needs that open id to add
// damage. The first attack on a guild's boss creates its document and lists the week as open,
// which is how `close_finished_weeks` later finds it for `close_week`.
std::string gw_boss_path(std::string_view week, std::string_view gid) {
    return "guild_boss/" + std::string(week) + "/guilds/" + std::string(gid);
}

std::string gw_run_path(std::string_view week) {
    return "guild_runs/" + std::string(week);
}

// The mail id is part of the path, so writing the same id twice lands on one document instead of
// adding a second mail. The shop and the weekly close build their ids with that in mind.
std::string gw_mail_path(std::string_view uid, std::string_view id) {
    return ops::user_path(uid) + "/mail/" + std::string(id);
}

// `expire_at` lies `MAIL_KEEP_S`, 604800 seconds or seven days, after `created_at`; both are in
// seconds, like `t`.
Dict gw_mail(std::string_view title, std::string_view wallet, int64_t amount, std::string_view kind,
             std::string_view week, double t) {
    return Dict{{"title", title},
                {"wallet", wallet},
                {"amount", amount},
                {"kind", kind},
                {"week", week},
                {"created_at", t},
                {"expire_at", t + double(MAIL_KEEP_S)}};
}

bool gw_has(const List &ids, std::string_view id) {
    return std::any_of(ids.begin(), ids.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
}

// Applies a gain to the guild and the caller's entry; the guild's stored level follows its EXP.
void gw_gain(ops::Call &c, const guild_rules::Gain &gain) {
    // A negative or non-finite stored value restarts from 0, so it cannot swallow the gain. All
    // changes stay in `c.guild` and `c.member`, so a caller has to save both documents.
    const double exp = json::num(c.guild, "exp", 0);
    c.guild["exp"] = (std::isfinite(exp) ? std::max(0.0, exp) : 0.0) + double(gain.exp);
    // Has to follow the EXP update, since the level is worked out from the new total.
    c.guild["level"] = guild_rules::level_of(json::num(c.guild, "exp", 0)).level;
    const double beast = json::num(c.guild, "beast_exp", 0);
    c.guild["beast_exp"] = (std::isfinite(beast) ? std::max(0.0, beast) : 0.0) + double(gain.beast);
    ops::add_contribution(ops::own_entry(c), c.today, gain.contribution, c.t);
    c.member["coins"] = std::max<int64_t>(0, json::whole(c.member, "coins", 0)) + gain.coins;
}

Dict gw_gain_record(const guild_rules::Gain &g) {
    return ops::gain_record(g.exp, g.contribution, g.coins, g.beast);
}

// What both boss ops work on, after the shared checks.
struct BossScene {
    // `week` is the week the attack counts for, which in a finish can be the one before `c.week`.
    std::string attempt, week, path;
    Dict doc;
    // Set when the document was made in this op; saving then also has to list the week as open.
    bool doc_new = false;
    // A copy of the member's boss entry. Edits reach the member record only through
    // `gw_save_boss`, so a refusal part way leaves that record as it was read.
    Dict entry;
};

// Without this entry the lazy close would never look at the week and its rewards would stay
// unpaid. A missing key gives an empty list, but a store error returns false, so a failed read
// cannot replace the list with a shorter one.
bool gw_note_open_week(ops::Call &c, std::string_view week) {
    std::optional<Value> kept = c.s.key(GUILD_OPEN_WEEKS);
    if (!c.s.last_error().empty())
        return false;
    List weeks = kept && kept->is_array() ? kept->get_array() : List{};
    if (gw_has(weeks, week))
        return true;
    weeks.push_back(Value(week));
    return c.s.set_key(GUILD_OPEN_WEEKS, Value(std::move(weeks)));
}

// Loads and checks without writing. False means either a refusal, with its reason set, or a failed
// store read, with none; callers return false in both cases.
bool gw_boss_scene(ops::Call &c, bool finish, BossScene &b) {
    b.attempt = json::text(c.data, "attempt");
    if (b.attempt.size() < ATTEMPT_MIN || !server_competitive::attempt_id_ok(b.attempt))
        return c.refuse("invalid");
    if (!c.has_baseline())
        return c.refuse("no_save");
    b.week = c.week;
    if (finish) {
        // The week as it was `FINISH_GRACE_S` ago. At 600 s after the week turned, 600 - 900 =
        // -300 falls in the old week, so a finish naming it still counts there. At 1000 s this is
        // the current week already, and a finish naming an older week is taken as one for the
        // current week.
        const std::string previous = social_rules::istanbul_week(c.secs - FINISH_GRACE_S);
        if (json::text(c.data, "week") == previous)
            b.week = previous;
        // A closed week has had its places and marks paid, so damage added now would no longer
        // match the rewards. Starts skip this check because they use the current week.
        Dict run;
        if (!c.read(gw_run_path(b.week), run))
            return false;
        if (json::text(run, "status") == "done")
            return c.refuse("week_closed");
    }
    b.path = gw_boss_path(b.week, c.gid);
    bool found = false;
    if (!c.read(b.path, b.doc, &found))
        return false;
    if (!found) {
        // The HP is copied into the document when the boss is created, so a later change of the
        // key reaches only bosses made after it. A missing, non-finite or non-positive value falls
        // back to `DEFAULT_BOSS_HP`.
        std::optional<Value> hp = c.s.key(GUILD_BOSS_HP);
        if (!c.s.last_error().empty())
            return false;
        const std::optional<double> given = hp ? json::finite_of(&*hp) : std::nullopt;
        b.doc = Dict{{"name", json::text(c.guild, "name")},
                     {"hp", given && *given > 0 ? *given : DEFAULT_BOSS_HP},
                     {"damage", 0},
                     {"fighters", Dict{}}};
        b.doc_new = true;
    }
    // An entry of another week is replaced by an empty one, which gives the new week its full
    // attempts. A finish for a week the entry has moved on from therefore finds no open id and is
    // refused as `not_open`.
    b.entry = json::rec(c.member, "boss");
    if (json::text(b.entry, "week") != b.week)
        b.entry =
            Dict{{"week", b.week}, {"gid", c.gid},   {"day", ""},      {"day_attempts", 0}, {"attempts", 0},
                 {"ids", List{}},  {"open", List{}}, {"done", List{}}, {"total", 0}};
    // One player fights for one guild per week: once an attempt is counted, changing guild does
    // not allow attacks for the new one. With 0 attempts the guild may still change, and
    // `boss_start` then records the new gid.
    const std::string fought_for = json::text(b.entry, "gid");
    if (!fought_for.empty() && fought_for != c.gid && json::whole(b.entry, "attempts", 0) > 0)
        return c.refuse("other_guild");
    return true;
}

// Reads the entry and the document as they stand, so it has to be called after an op's changes to
// them.
void gw_boss_answer(ops::Call &c, const BossScene &b) {
    c.answer["week"] = b.week;
    c.answer["attempts_left"] = guild_rules::boss_attempts_left(b.entry, c.secs);
    c.answer["total"] = json::num(b.entry, "total", 0);
    c.answer["hp"] = json::num(b.doc, "hp", 0);
    c.answer["boss_damage"] = json::num(b.doc, "damage", 0);
    c.answer["seconds"] = guild_rules::BOSS_SECONDS;
}

// An attempt already counted in `list` of the entry is answered as the boss stands, marked duplicate.
bool gw_repeated(ops::Call &c, const BossScene &b, std::string_view list) {
    if (!gw_has(json::list(b.entry, list), b.attempt))
        return false;
    gw_boss_answer(c, b);
    c.answer["duplicate"] = true;
    return true;
}

// The member record, the boss document and the open-week list have to change together. The first
// failed write ends the chain with false, and the transaction is not committed.
bool gw_save_boss(ops::Call &c, BossScene &b) {
    c.member["boss"] = b.entry;
    return c.save_member() && c.s.put(b.path, b.doc) && (!b.doc_new || gw_note_open_week(c, b.week));
}

// A fighter row of the boss document, named as the caller is now.
Dict &gw_fighter(ops::Call &c, BossScene &b) {
    Dict &row = json::rec_mut(json::rec_mut(b.doc, "fighters"), c.uid);
    row["name"] = c.name;
    return row;
}

// A settled week leaves the list of weeks the lazy close looks at.
bool gw_forget_week(ServerStore &s, std::string_view week) {
    // A week that is not listed is a success without a write, so closing a week again does no harm
    // here. If the week is listed more than once, all its entries go.
    std::optional<Value> kept = s.key(GUILD_OPEN_WEEKS);
    if (!s.last_error().empty())
        return false;
    if (!kept || !kept->is_array() || !gw_has(kept->get_array(), week))
        return true;
    List weeks;
    for (const Value &v : kept->get_array())
        if (!(v.is_string() && v.get_string() == week))
            weeks.push_back(v);
    return s.set_key(GUILD_OPEN_WEEKS, Value(std::move(weeks)));
}

} // namespace

namespace ops {

bool checkin(Call &c) {
    if (json::text(c.member, "checkin_day") == c.today)
        return c.refuse("done_today");
    // The gain follows the level the guild had when the op began, even if this very gain lifts it
    // to the next one.
    const guild_rules::Gain gain = guild_rules::checkin_gain(c.level);
    gw_gain(c, gain);
    c.member["checkin_day"] = c.today;
    c.answer["gain"] = gw_gain_record(gain);
    c.answer["coins"] = json::whole(c.member, "coins", 0);
    return c.save_guild() && c.save_member();
}

bool donate(Call &c) {
    // Yesterday's counter counts as 0, and saving `used + 1` with today's date below starts the
    // new day's count.
    const int64_t used = json::text(c.member, "donate_day") == c.today
                             ? std::max<int64_t>(0, json::whole(c.member, "donations", 0))
                             : 0;
    if (used >= guild_rules::DONATE_PER_DAY)
        return c.refuse("done_today");
    if (available(c.state, c.member) < guild_rules::DONATE_COST)
        return c.refuse("diamonds");
    const guild_rules::Gain gain = guild_rules::donate_gain(c.level);
    gw_gain(c, gain);
    c.member["donate_day"] = c.today;
    c.member["donations"] = used + 1;
    // The recorded spend is what makes `available` smaller for the next donation, until a later
    // save replaces the baseline. Leaving it out would let the same diamonds be given again.
    record_spend(c.member, c.t, guild_rules::DONATE_COST, "guild_donate");
    c.answer["gain"] = gw_gain_record(gain);
    c.answer["cost"] = guild_rules::DONATE_COST;
    c.answer["coins"] = json::whole(c.member, "coins", 0);
    c.answer["donations_left"] = guild_rules::DONATE_PER_DAY - (used + 1);
    return c.save_guild() && c.save_member();
}

bool buy(Call &c) {
    const std::string id = json::text(c.data, "item");
    const guild_rules::ShopItem row = guild_rules::shop_item(id);
    // An empty row has no period of its own, so the day key stands in to give the lookups below a
    // key; `can_buy` receives the row itself and decides.
    const std::string key = guild_rules::period_key(row.empty() ? "day" : row.period, c.secs);
    Dict shop;
    // Only the counters of the current day, week and month are carried over, which keeps old
    // periods from piling up in the member record. The trimmed copy is stored only if the purchase
    // goes through.
    for (std::string_view period : {"day", "week", "month"}) {
        const std::string current = guild_rules::period_key(period, c.secs);
        const Value *kept = json::rec(c.member, "shop").if_contains(current);
        if (kept && kept->is_object())
            shop[current] = *kept;
    }
    const int64_t bought = std::max<int64_t>(0, json::whole(json::rec(shop, key), id, 0));
    const int64_t coins = std::max<int64_t>(0, json::whole(c.member, "coins", 0));
    if (std::string code = guild_rules::can_buy(row, c.level, coins, bought); !code.empty())
        return c.refuse(code);
    json::rec_mut(shop, key)[row.id] = bought + 1;
    c.member["coins"] = coins - row.price;
    c.member["shop"] = std::move(shop);
    // The id holds the period key, the item and the running number: with 2 already bought, the
    // mail ends in `_3`. Leaving out the number would make a second purchase in the period
    // overwrite the first mail.
    const std::string mail_id = "gshop_" + key + "_" + std::string(row.id) + "_" + std::to_string(bought + 1);
    c.answer["coins"] = coins - row.price;
    c.answer["bought"] = bought + 1;
    // Coins and mail are saved in one transaction, so the price is not paid without the goods
    // being sent.
    return c.save_member() &&
           c.s.put(gw_mail_path(c.uid, mail_id),
                   gw_mail("Guild shop", row.wallet, row.amount, "guild_shop", c.week, c.t));
}

// The attempt is counted here and not at the finish, so one that is started and abandoned is still
// used up.
bool boss_start(Call &c) {
    BossScene b;
    if (!gw_boss_scene(c, false, b))
        return false;
    // Comes before the attempts check, or a repeated call for the last attempt would be refused as
    // `no_attempts` although its first call had been accepted.
    if (gw_repeated(c, b, "ids"))
        return true;
    if (guild_rules::boss_attempts_left(b.entry, c.secs) <= 0)
        return c.refuse("no_attempts");
    // The daily count restarts at 1 on a new day, while `attempts` runs on through the week.
    const bool same_day = json::text(b.entry, "day") == c.today;
    b.entry["day_attempts"] =
        same_day ? std::max<int64_t>(0, json::whole(b.entry, "day_attempts", 0)) + 1 : 1;
    b.entry["gid"] = c.gid;
    b.entry["day"] = c.today;
    b.entry["attempts"] = std::max<int64_t>(0, json::whole(b.entry, "attempts", 0)) + 1;
    // `ids` keeps each started attempt for the week and catches repeats of the start; `open` loses
    // the id again when the attempt is finished.
    json::list_mut(b.entry, "ids").push_back(Value(b.attempt));
    json::list_mut(b.entry, "open").push_back(Value(b.attempt));
    Dict &row = gw_fighter(c, b);
    row["attacks"] = std::max<int64_t>(0, json::whole(row, "attacks", 0)) + 1;
    if (!row.contains("damage"))
        row["damage"] = 0;
    gw_boss_answer(c, b);
    return gw_save_boss(c, b);
}

bool boss_finish(Call &c) {
    // Damage is checked first: a report no hero could make is refused whatever else it says.
    const Value *sent = c.data.if_contains("damage");
    // A missing or null damage counts as 0, so the attempt can still be finished.
    std::optional<double> damage = 0.0;
    if (sent && !sent->is_null())
        damage = json::finite_of(sent);
    if (!damage || *damage > MAX_REPORTED_DAMAGE)
        return c.refuse("invalid");
    BossScene b;
    if (!gw_boss_scene(c, true, b))
        return false;
    // A repeated finish has to be caught before the lookup in `open`, where its id is gone already
    // and it would be refused.
    if (gw_repeated(c, b, "done"))
        return true;
    List &open = json::list_mut(b.entry, "open");
    const auto at = std::find_if(open.begin(), open.end(), [&](const Value &v) {
        return v.is_string() && v.get_string() == b.attempt;
    });
    if (at == open.end())
        return c.refuse("not_open");
    // Whole, non-negative damage only: 1234.9 counts as 1234 and -5 as 0. The same figure goes
    // into the member's total, the fighter row and the boss, so the three stay in step.
    const double counted = std::max(0.0, std::floor(*damage));
    // `open` and `at` point into `b.entry`, so the erase comes before the next `list_mut`, which
    // may add a key and move the entry's contents.
    open.erase(at);
    json::list_mut(b.entry, "done").push_back(Value(b.attempt));
    b.entry["total"] = json::num(b.entry, "total", 0) + counted;
    Dict &row = gw_fighter(c, b);
    if (!row.contains("attacks"))
        row["attacks"] = 1;
    row["damage"] = json::num(row, "damage", 0) + counted;
    // The sum is not capped at the boss's HP. `row` points into `b.doc` and is not used after
    // this, since assigning a key may move the contents.
    b.doc["damage"] = json::num(b.doc, "damage", 0) + counted;
    gw_boss_answer(c, b);
    c.answer["damage"] = counted;
    c.answer["clamped"] = false;
    return gw_save_boss(c, b);
}

} // namespace ops

Value boss_view(const std::optional<Dict> &doc) {
    if (!doc || doc->empty())
        return nullptr;
    const double hp = json::num(*doc, "hp", 0), damage = json::num(*doc, "damage", 0);
    std::vector<Dict> rows;
    for (const auto &e : json::rec(*doc, "fighters")) {
        if (!e.value().is_object())
            continue;
        const Dict &f = e.value().get_object();
        rows.push_back(Dict{{"uid", e.key()},
                            {"name", json::text(f, "name")},
                            {"attacks", std::max<int64_t>(0, json::whole(f, "attacks", 0))},
                            {"damage", json::num(f, "damage", 0)}});
    }
    // Highest damage first, with the uid settling ties.
    std::sort(rows.begin(), rows.end(), [](const Dict &a, const Dict &b) {
        const double da = json::num(a, "damage", 0), db = json::num(b, "damage", 0);
        if (da != db)
            return da > db;
        return json::text(a, "uid") < json::text(b, "uid");
    });
    List fighters;
    for (Dict &r : rows)
        fighters.push_back(std::move(r));
    return Dict{{"hp", hp},
                {"damage", damage},
                {"marks", guild_rules::marks(hp, damage)},
                {"fighters", std::move(fighters)}};
}

WeekClose close_week(ServerStore &s, std::string_view week, double t) {
    WeekClose result;
    const bool committed = s.transaction([&] {
        // The transaction may run this body again, so the counts start afresh on each attempt
        // instead of adding up.
        result = WeekClose{};
        const std::optional<Dict> run = s.get(gw_run_path(week));
        if (!s.last_error().empty())
            return false;
        if (run && json::text(*run, "status") == "done") {
            result.skipped = true;
            return gw_forget_week(s, week);
        }
        // Rows carry their document id as `_id`, here the gid; it breaks ties in the ranking below
        // and leads to the guild's own document.
        std::vector<Dict> docs = s.rows("guild_boss/" + std::string(week) + "/guilds");
        if (!s.last_error().empty())
            return false;
        std::sort(docs.begin(), docs.end(), [](const Dict &a, const Dict &b) {
            const double da = json::num(a, "damage", 0), db = json::num(b, "damage", 0);
            if (da != db)
                return da > db;
            return json::text(a, "_id") < json::text(b, "_id");
        });
        int place = 0;
        for (const Dict &doc : docs) {
            const std::string gid = json::text(doc, "_id");
            const double damage = json::num(doc, "damage", 0);
            // Only guilds that did damage take a place, and equal damage does not share one: 500,
            // 500 and 0 give places 1, 2 and none.
            const int mine = damage > 0 ? ++place : 0;
            const int marks = guild_rules::marks(json::num(doc, "hp", 0), damage);
            const guild_rules::RankTier tier =
                mine > 0 ? guild_rules::rank_tier(mine) : guild_rules::RankTier{};
            const std::string title = "Guild boss #" + std::to_string(mine);
            for (const auto &f : json::rec(doc, "fighters")) {
                const std::string &uid = f.key();
                // The uid becomes part of store paths below, so one that fails `id_ok` is skipped,
                // as is a fighter with fewer than `BOSS_MIN_ATTACKS` attacks.
                if (!f.value().is_object() || !server_documents::id_ok(uid) ||
                    json::whole(f.value().get_object(), "attacks", 0) < guild_rules::BOSS_MIN_ATTACKS)
                    continue;
                ++result.rewarded;
                // The guild's marks and its place pay separately, so a placed guild without marks
                // can still earn diamonds from its tier.
                const int64_t diamonds = marks * guild_rules::MARK_DIAMOND + tier.diamond;
                // One id per player and week: if a reward mail is already there, it is kept and no
                // second one is written.
                const std::string mail = gw_mail_path(uid, "gboss_" + std::string(week));
                if (diamonds > 0) {
                    const bool sent = s.get(mail).has_value();
                    if (!s.last_error().empty())
                        return false;
                    if (!sent && !s.put(mail, gw_mail(title, "diamond", diamonds, "guild_boss", week, t)))
                        return false;
                }
                if (tier.skill_ticket > 0 &&
                    !s.put(mail + "_skill_ticket",
                           gw_mail(title, "skill_ticket", tier.skill_ticket, "guild_boss", week, t)))
                    return false;
                if (marks <= 0)
                    continue;
                const std::string member_path = ops::member_path(uid);
                Dict member = s.get(member_path).value_or(Dict{});
                if (!s.last_error().empty())
                    return false;
                // `boss_paid` records the weeks whose coins this player has received, so a player
                // listed in two guilds' documents is paid coins once.
                if (json::rec(member, "boss_paid").contains(week))
                    continue;
                member["coins"] =
                    std::max<int64_t>(0, json::whole(member, "coins", 0)) + marks * guild_rules::MARK_COINS;
                json::rec_mut(member, "boss_paid")[week] = true;
                if (!s.put(member_path, member))
                    return false;
            }
            if (marks <= 0 || !server_documents::id_ok(gid))
                continue;
            std::optional<Dict> guild = s.get(ops::guild_path(gid));
            if (!s.last_error().empty())
                return false;
            // A guild that no longer exists gets no EXP, though its fighters were rewarded above.
            // `boss_exp_weeks` keeps the same week from being added twice.
            if (!guild || gw_has(json::list(*guild, "boss_exp_weeks"), week))
                continue;
            const double exp = json::num(*guild, "exp", 0);
            (*guild)["exp"] =
                (std::isfinite(exp) ? std::max(0.0, exp) : 0.0) + double(marks * guild_rules::MARK_GUILD_EXP);
            json::list_mut(*guild, "boss_exp_weeks").push_back(Value(week));
            if (!s.put(ops::guild_path(gid), *guild))
                return false;
        }
        result.guilds = int64_t(docs.size());
        // The done mark, the rewards and the removal from the open list commit together, so a
        // failure leaves the week listed for a later call to settle in full.
        return s.put(gw_run_path(week), Dict{{"status", "done"}}) && gw_forget_week(s, week);
    });
    // After a failed commit the counts may hold figures from the abandoned attempt, so check
    // `stored` before using them.
    result.stored = committed;
    return result;
}

// At 600 s after the turn the grace began in the old week, so that week stays open; from 900 s on
// it is closed.
bool close_finished_weeks(ServerStore &s, double t) {
    std::optional<Value> kept = s.key(GUILD_OPEN_WEEKS);
    if (!s.last_error().empty())
        return false;
    if (!kept || !kept->is_array())
        return true;
    const int64_t secs = json::saturate_int64(std::floor(t));
    // Week keys sort by time; a week before the one the grace started in has finished for good.
    const std::string open = social_rules::istanbul_week(secs - FINISH_GRACE_S);
    // `kept` is a local copy, so `close_week` can shorten the stored list during the loop. The
    // close is called before `ok` is tested, so one failed week does not keep the others from
    // being settled.
    bool ok = true;
    for (const Value &v : kept->get_array())
        if (v.is_string() && std::string_view(v.get_string()) < open)
            ok = close_week(s, std::string_view(v.get_string()), t).stored && ok;
    return ok;
}

} // namespace guild_mock
