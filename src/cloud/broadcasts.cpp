/*
 * Turns server records into checked `Broadcast` values and answers what a game asks of them: which
 * text to show, whether the window is open, how long the mail stays and what the running buffs
 * multiply to. `parse` is the way in and gives back either a whole broadcast or nothing, so later
 * code need not repeat its checks. Windows are Unix seconds with the start included and the end
 * excluded. A `Shelf` holds the list and one cached product, which `set` invalidates so that a new
 * list counts at once.
 */
#include "cloud/broadcasts.h"

#include "base/unicode.h"

#include <algorithm>
#include <cmath>

namespace broadcasts {

namespace {

// A server text, malformed bytes dropped, at most `limit` code points.
std::string bc_cut(std::string_view text, size_t limit) {
    // Cutting by code points keeps a multi-byte character whole, which a cut by bytes could split.
    const std::u32string points = unicode::code_points(unicode::clean(text));
    return unicode::to_utf8(points.substr(0, std::min(points.size(), limit)));
}

// Entries that are not texts, or are empty, are skipped instead of failing the record. A value
// that is no object gives an empty list, which `parse` refuses for a title but accepts for a body.
Texts bc_texts(const Value *v, size_t limit) {
    Texts out;
    if (!v || !v->is_object())
        return out;
    for (const auto &kv : v->get_object())
        if (kv.value().is_string() && !kv.value().get_string().empty())
            out.emplace_back(unicode::clean(kv.key()), bc_cut(kv.value().get_string(), limit));
    return out;
}

std::optional<double> bc_number(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    if (!v || !json::is_number(*v))
        return std::nullopt;
    const std::optional<double> x = json::finite_of(v);
    return x;
}

// Rounds towards minus infinity, so 10.9 becomes 10 and -0.5 becomes -1; a value beyond the range
// of int64 is held at its limit.
int64_t bc_whole(double x) {
    return json::saturate_int64(std::floor(x));
}

} // namespace

bool server_wallet(std::string_view wallet) {
    return std::find(WALLETS.begin(), WALLETS.end(), wallet) != WALLETS.end();
}

std::optional<Broadcast> parse(const Dict &raw, int64_t app_code) {
    Broadcast b;
    // "_id" wins; "id" is read only when "_id" is missing, not a text or empty.
    const Value *id = raw.if_contains("_id");
    if (!id || !id->is_string() || id->get_string().empty())
        id = raw.if_contains("id");
    if (!id || !id->is_string())
        return std::nullopt;
    b.id = std::string(id->get_string());
    if (b.id.empty() || b.id.size() > ID_MAX)
        return std::nullopt;
    const std::optional<double> start = bc_number(raw, "start"), end = bc_number(raw, "end");
    if (!start || !end || !(*start < *end))
        return std::nullopt;
    b.start = bc_whole(*start);
    b.end = bc_whole(*end);
    // A missing or non-numeric `min_code` sets no limit. With a `min_code` of 42, app code 41 is
    // refused and 42 passes.
    if (const std::optional<double> min_code = bc_number(raw, "min_code");
        min_code && app_code >= 0 && double(app_code) < *min_code)
        return std::nullopt;
    b.title = bc_texts(raw.if_contains("title"), TITLE_MAX);
    b.body = bc_texts(raw.if_contains("body"), BODY_MAX);
    if (b.title.empty())
        return std::nullopt;
    // Rewards that are missing or not an array mean none, but one bad row refuses the whole
    // broadcast, so a player never gets part of a reward.
    if (const Value *rewards = raw.if_contains("rewards"); rewards && rewards->is_array()) {
        for (const Value &r : rewards->get_array()) {
            const Dict *row = r.if_object();
            if (!row)
                return std::nullopt;
            const std::string wallet = json::text(*row, "wallet");
            const std::optional<double> amount = bc_number(*row, "amount");
            // These tests come before the cast to int64: 2.5 fails because its floor is 2, and
            // only whole amounts from 1 to `REWARD_MAX` reach the cast.
            if (!server_wallet(wallet) || !amount || std::floor(*amount) != *amount || *amount < 1.0 ||
                *amount > double(REWARD_MAX))
                return std::nullopt;
            b.rewards.push_back({wallet, int64_t(*amount)});
        }
    }
    // A missing or empty buff leaves `Buff` at its default multiplier of 0, which `present` reads
    // as no buff.
    if (const Value *buff = raw.if_contains("buff");
        buff && buff->is_object() && !buff->get_object().empty()) {
        const Dict &d = buff->get_object();
        const std::optional<double> mult = bc_number(d, "mult"), from = bc_number(d, "from"),
                                    to = bc_number(d, "to");
        if (json::text(d, "kind") != KIND || !mult || !from || !to || !(*mult > 1.0) || *mult > BUFF_MAX ||
            !(*from < *to))
            return std::nullopt;
        b.buff = Buff{*mult, bc_whole(*from), bc_whole(*to)};
    }
    return b;
}

std::string text(const Texts &map, std::string_view locale) {
    if (map.empty())
        return "";
    std::string hyphen(locale);
    std::replace(hyphen.begin(), hyphen.end(), '_', '-');
    // Without a "_" `find` gives npos, and `substr` then keeps the whole locale, so "de" is simply
    // tried again.
    const std::string tries[] = {std::string(locale), std::string(locale.substr(0, locale.find('_'))), hyphen,
                                 "en"};
    // The keys are the outer loop, so the better key wins even when a lesser one stands earlier in
    // the map.
    for (const std::string &key : tries)
        for (const auto &[lang, value] : map)
            if (lang == key)
                return value;
    return map.front().second;
}

Dict texts_record(const Texts &map) {
    Dict out;
    for (const auto &[lang, value] : map)
        out[lang] = value;
    return out;
}

bool open_now(const Broadcast &b, double now) {
    return double(b.start) <= now && now < double(b.end);
}

int64_t mail_hours(const Broadcast &b, double now) {
    const double hours = std::ceil((double(b.end) - now) / 3600.0);
    // The negated test also catches NaN, and an end already past gives the minimum. With 5400
    // seconds left, 1.5 hours round up to 2.
    if (!(hours >= double(MAIL_HOURS_MIN)))
        return MAIL_HOURS_MIN;
    return hours >= double(MAIL_HOURS_MAX) ? MAIL_HOURS_MAX : int64_t(hours);
}

double Shelf::now(const ServerClock *clock) const {
    if (clock_override >= 0)
        return double(clock_override);
    return clock ? clock->unix() : 0.0;
}

double Shelf::mult(double now, int64_t mono_s) {
    // On a hit `now` is not looked at, so a buff that starts or ends within a second takes effect
    // in the next one.
    if (clock_override < 0 && mono_s == cached_second_)
        return cached_;
    double product = 1.0;
    for (const Broadcast &b : fetched_)
        if (b.buff.running(now))
            product *= b.buff.mult;
    // Buffs of 1.5 and 2.5 running together give 3.75, which is held at 3.0.
    cached_ = std::min(product, BUFF_MAX);
    // Under an override the key is reset, so a product worked out for the pretended time is not
    // reused once the override is off.
    cached_second_ = clock_override < 0 ? mono_s : INT64_MIN;
    return cached_;
}

double mult(Shelf *shelf, const ServerClock *clock) {
    if (!shelf)
        return 1.0;
    const int64_t mono_s = clock ? int64_t(std::floor(clock->clock().monotonic_ms() / 1000.0)) : 0;
    return shelf->mult(shelf->now(clock), mono_s);
}

Dict active_buff(const Shelf *shelf, double now) {
    if (!shelf)
        return {};
    const Buff *best = nullptr;
    for (const Broadcast &b : shelf->fetched())
        if (b.buff.running(now) && (!best || b.buff.mult > best->mult))
            best = &b.buff;
    if (!best)
        return {};
    return Dict{{"kind", KIND}, {"mult", best->mult}, {"from", best->from}, {"to", best->to}};
}

double now(const Shelf *shelf, const ServerClock &clock) {
    return shelf ? shelf->now(&clock) : clock.unix();
}

} // namespace broadcasts
