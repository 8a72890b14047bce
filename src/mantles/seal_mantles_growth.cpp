// Growing the seal mantles: enhancing with Soul Splinters, combining five spare copies into the next
// grade (one mantle or the whole collection), copy protection and awakening the top grade. Each is a
// quote and a commit: the commit recomputes the quote and refuses when what the player saw changed.

#include "base/digest.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"
#include "mantles/seal_mantles_saved.h"

#include <algorithm>
#include <set>

namespace sm = seal_mantles;

namespace {

// A record whose revision has reached this value refuses every commit here, since the next
// revision would pass the ceiling.
constexpr int64_t GROW_LIMIT = sm::LIMIT;
// Stands in for a missing lock list in `copy_protection`, so the loop there needs no separate
// branch.
const List GROW_NO_LIST;

// A negative saved level reads as 0, so the result can be used as a position in the price sums.
int64_t grow_level(const Dict &s, std::string_view id) {
    return std::max<int64_t>(0, json::whole(json::rec(s, "enhancements"), id));
}

// Takes the record by value, so a quote can try many levels from the same `s` without one trial
// leaking into the next.
Dict grow_with_level(Dict s, std::string_view id, int64_t level) {
    json::rec_mut(s, "enhancements")[id] = level;
    return s;
}

// A throwaway game over the same content with a copy of the saved state: it never saves, and each
// probe puts a mantle record in it and recalculates.
class MantleProbe {
public:
    struct Stats {
        double attack = 0.0;
        double health = 0.0;
    };
    // Building the preview game happens once per quote; the searches then reuse it for each level
    // they try.
    explicit MantleProbe(const GameState &live) : game_(live.make_preview()) {}
    // Replaces the whole mantle record before recalculating, so levels may be tried in any order.
    Stats at(const Dict &sub) {
        game_->state()[sm::KEY] = sub;
        game_->recalculate();
        const HeroStats h = game_->hero_stats();
        return {h.attack, h.health};
    }
    // The hash belongs to the record last given to `at`. A quote therefore asks for it right after
    // probing the unchanged record, before any trial level goes in.
    std::string build() { return game_->economy().build_hash(); }

private:
    std::unique_ptr<GameState> game_;
};

Dict grow_stats(const MantleProbe::Stats &s) {
    return Dict{{"attack", s.attack}, {"health", s.health}};
}

// A key missing on either side counts as a difference, so a shown quote that lacks a compared
// field is refused rather than accepted.
bool grow_same(const Dict &a, const Dict &b, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys) {
        const Value *x = a.if_contains(k);
        const Value *y = b.if_contains(k);
        if (!x || !y || !json::identical(*x, *y))
            return false;
    }
    return true;
}

// Carries none of the fields the commits compare, so handing this record back as a shown quote
// cannot match a fresh one.
Dict grow_invalid() {
    return Dict{{"ok", false}, {"reason", "invalid"}};
}

} // namespace

// Prices.

int64_t SealMantles::step_price(int64_t grade, int64_t level) const {
    // The price of going from `level` to the next is the common price scaled by the grade's factor
    // in thousandths. A price of 1500 with a factor of 2000 gives 3000; a price of 5 with a factor
    // of 100 gives 0, which the clamp raises to 1.
    const std::vector<int64_t> &price = awake_.price;
    const std::vector<int64_t> &init = awake_.init_price;
    if (price.empty() || grade < 1 || grade > int64_t(init.size()))
        return 1;
    // A level past the end of the table pays the last entry.
    const int64_t p = price[size_t(std::clamp<int64_t>(level, 0, int64_t(price.size()) - 1))];
    // The product is taken in 128 bits because two large 64-bit entries could overflow before the
    // division brings the result down.
    const __int128 wide = __int128(p) * __int128(init[size_t(grade - 1)]) / 1000;
    // Nothing above the Soul Splinters' bound can be paid, so a larger price reads as just above it.
    return int64_t(std::clamp<__int128>(wide, 1, GROW_LIMIT + 1));
}

int64_t SealMantles::_enhance_prefix(int64_t grade, int64_t rank) const {
    // Entry k of a grade's sums is the total price of its first k levels. Step prices of 10, 12
    // and 15 give 0, 10, 22, 37, so going from rank 1 to 3 costs 37 - 10 = 27. The sums are built
    // from `awake_`, so whoever replaces those tables must empty `prefix_`, or old prices remain.
    if (grade < 1 || grade > 20 || rank <= 0)
        return 0;
    if (prefix_.size() < 20)
        prefix_.resize(20);
    std::vector<int64_t> &sums = prefix_[size_t(grade - 1)];
    // Bounded by the highest level cap: no quote asks past it.
    const int64_t wanted = std::min<int64_t>(rank, std::max<int64_t>(0, max_level_cap()));
    if (sums.empty())
        sums.push_back(0);
    // Grows the cache only from its last entry, so a later call for a lower rank is a plain
    // lookup.
    while (int64_t(sums.size()) <= wanted) {
        const int64_t level = int64_t(sums.size()) - 1;
        // A step is at most GROW_LIMIT + 1, so adding it to a sum held at half the integer range
        // cannot overflow.
        sums.push_back(std::min<int64_t>(sums.back() + step_price(grade, level), INT64_MAX / 2));
    }
    return sums[size_t(wanted)];
}

// Enhancing.

Dict SealMantles::enhance_quote(GameState &game, std::string_view id, int64_t request) const {
    // A request is 1, 10 or 100 levels, or -1 for as many as possible. The count offered may be
    // smaller: it is cut in turn by the cap, the level curve, the wallet and the stat bound.
    const Dict *r = record(id);
    if (!usable(game.state()) || !r || (request != 1 && request != 10 && request != 100 && request != -1))
        return grow_invalid();
    const Dict s = sm::saved::working(game.state());
    const int64_t grade = json::whole(*r, "grade");
    const int64_t rank = grow_level(s, id);
    // Soul Splinters are held as `cubes` in the equipment collection's record, which has its own
    // revision. The quote therefore carries two revisions, one for each record the commit changes.
    const Dict &wallet_record = json::rec(game.state(), "equipment_collection");
    const int64_t wallet = std::clamp<int64_t>(json::whole(wallet_record, "cubes"), 0, GROW_LIMIT);
    const int64_t wallet_revision =
        std::clamp<int64_t>(json::whole(wallet_record, "revision"), 0, GROW_LIMIT);
    const int64_t revision = sm::saved::revision(s);
    const int64_t cap = level_cap(s, &game.state().view());
    // Filled before the checks, so a refused quote still shows the rank, the cap, the wallet and
    // the next price.
    Dict q{{"ok", false},
           {"id", id},
           {"revision", revision},
           {"wallet_revision", wallet_revision},
           {"content", content_hash()},
           {"request", request},
           {"rank", rank},
           {"count", 0},
           {"cost", 0},
           {"wallet", wallet},
           {"cap", cap},
           {"next_cost", step_price(grade, rank)},
           {"reason", ""}};
    MantleProbe probe(game);
    const MantleProbe::Stats before = probe.at(s);
    q["build"] = probe.build();
    q["before"] = grow_stats(before);
    // Starts equal to `before`, so a refused quote shows no gain.
    q["after"] = grow_stats(before);
    auto refuse = [&q](const char *reason) {
        q["reason"] = reason;
        return q;
    };
    if (!enabled() || !collection())
        return refuse("disabled");
    if (revision >= GROW_LIMIT || wallet_revision >= GROW_LIMIT)
        return refuse("record_cap");
    // Being discovered is enough: a mantle whose copies were all combined away can still be
    // enhanced.
    if (sm::saved::copies(s, id) <= 0 && !sm::saved::discovered(s, id))
        return refuse("unowned");
    if (rank >= cap)
        return refuse("cap");
    // Levels past the end of the level curve add nothing, so they are never sold.
    const int64_t curve_room = std::max<int64_t>(0, int64_t(curve_.size()) - 1 - rank);
    // The curve starts at level 0, so 101 entries reach level 100 and a mantle at rank 95 has room
    // for 5 more, whatever its cap allows.
    if (curve_room == 0)
        return refuse("effective_cap");
    // With a cap of 120, rank 95 and curve room of 5, a request for 10 becomes min(5, min(10, 25))
    // = 5.
    const int64_t limit = std::min(curve_room, request == -1 ? cap - rank : std::min(request, cap - rank));
    const int64_t base = _enhance_prefix(grade, rank);
    auto price_of = [&](int64_t n) { return _enhance_prefix(grade, rank + n) - base; };
    // Binary search for the most levels the wallet can pay, which works because the total price
    // never falls as levels are added. With steps of 10, 12 and 15 and a wallet of 25, 2 levels
    // cost 22 and fit, 3 cost 37 and do not, so `lo` ends at 2. `mid` rounds up because otherwise
    // `lo = mid` would make no progress once the two ends are neighbours.
    int64_t lo = 0, hi = limit;
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (price_of(mid) <= wallet)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo == 0)
        return refuse("funds");
    // Each call recalculates a whole preview game, which makes it far dearer than a price lookup;
    // that is why the wallet narrows the range first. Infinity and NaN fail the comparison too.
    auto bounded = [&](int64_t n) {
        const MantleProbe::Stats st = probe.at(grow_with_level(s, id, rank + n));
        return st.attack < 1e300 && st.health < 1e300;
    };
    // Most quotes stay far below the stat bound: one probe settles it before the search.
    int64_t n = lo;
    // The search relies on stats not falling as the level rises. Level count 0 is not probed, so
    // ending there means no tried count stayed within the bound.
    if (!bounded(n)) {
        lo = 0;
        hi = n - 1;
        while (lo < hi) {
            const int64_t mid = (lo + hi + 1) / 2;
            if (bounded(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        n = lo;
    }
    if (n == 0)
        return refuse("effective_cap");
    // Probed again at the final count, because the last probe of the search may have been for a
    // different one.
    const MantleProbe::Stats after = probe.at(grow_with_level(s, id, rank + n));
    // Both stats must really rise. A gain too small to change the recalculated numbers would take
    // Soul Splinters for nothing, so it is refused.
    if (!(after.attack > before.attack && after.health > before.health))
        return refuse("effective_cap");
    q["count"] = n;
    q["cost"] = price_of(n);
    q["after"] = grow_stats(after);
    q["ok"] = true;
    return q;
}

Dict SealMantles::enhance(GameState &game, const Dict &shown) const {
    // Only the id and the request are used from the shown quote; the amounts written come from the
    // fresh one. The range check lets through values such as 50, which `enhance_quote` then
    // refuses.
    const Value *id_v = shown.if_contains("id");
    const Value *request_v = shown.if_contains("request");
    if (!id_v || !id_v->is_string() || !validator_kit::whole_in(request_v, -1, 100))
        return game.result(false, "Review the enhancement quote.");
    const std::string id(id_v->get_string());
    const Dict fresh = enhance_quote(game, id, json::whole(*request_v));
    if (!json::flag(fresh, "ok"))
        return game.result(false, "This mantle cannot be enhanced now.");
    // `build` is compared because the shown stats depend on the rest of the hero as well: a change
    // elsewhere makes the before and after figures stale even when price and rank still match.
    if (!grow_same(fresh, shown,
                   {"revision", "wallet_revision", "content", "rank", "count", "cost", "build"}))
        return game.result(false, "The enhancement changed. Review it again.");
    const int64_t revision = json::whole(fresh, "revision");
    if (revision >= GROW_LIMIT)
        return game.result(false, RECORD_FULL);
    const int64_t count = json::whole(fresh, "count");
    const int64_t cost = json::whole(fresh, "cost");
    // Must be taken before the wallet is touched below, so that it still holds the unspent Soul
    // Splinters.
    Dict snapshot = game.path_transaction_snapshot();
    Dict s = grow_with_level(sm::saved::working(game.state()), id, json::whole(fresh, "rank") + count);
    // The wallet lies outside the mantle record, so it is changed directly in the game state while
    // the new levels wait in `s` for the commit.
    Dict &wallet = json::rec_mut(game.state(), "equipment_collection");
    wallet["cubes"] = std::max<int64_t>(0, json::whole(wallet, "cubes") - cost);
    // Raising the wallet's revision makes quotes computed from the earlier balance fail their
    // comparison.
    wallet["revision"] = std::min(GROW_LIMIT, json::whole(fresh, "wallet_revision") + 1);
    return sm::saved::commit(game, std::move(snapshot), std::move(s), revision,
                             "Enhancement could not be saved. Your Soul Splinters and rank are unchanged.",
                             "Mantle enhanced.", true, Dict{{"count", count}, {"cost", cost}});
}

// Copy protection.

Dict SealMantles::copy_protection(const Dict &s, std::string_view id) const {
    // The answer in doubt: locked with nothing spare, so `combine_quote` refuses, the batch passes
    // over the mantle and awakening finds no material.
    const Dict none{{"ok", false}, {"locked", true}, {"reserved", 0},
                    {"worn", 0},   {"protected", 0}, {"spare", 0}};
    if (!record(id))
        return none;
    bool locked = false;
    int64_t reserved = 0;
    const int64_t copies = sm::saved::copies(s, id);
    // Without a protection record nothing is held back and every copy is spare.
    if (const Value *v = s.if_contains("copy_protection")) {
        const Dict *p = v->if_object();
        if (!p || !validator_kit::whole_in(p->if_contains("version"), 1, 1))
            return none;
        const Value *locks = p->if_contains("locks");
        const Value *kept = p->if_contains("reserved");
        if ((locks && !locks->is_array()) || (kept && !kept->is_object()))
            return none;
        for (const Value &l : locks ? locks->get_array() : GROW_NO_LIST)
            locked = locked || (l.is_string() && l.get_string() == id);
        if (const Value *n = kept ? kept->get_object().if_contains(id) : nullptr) {
            // A reserve above the copies held, such as 5 of 4, makes the mantle keep everything.
            // Code that lowers a count must therefore lower the reserve with it.
            if (!validator_kit::whole_in(n, 0, double(copies)))
                return none;
            reserved = json::whole(*n);
        }
    }
    // A lock outweighs the reserve. Of 12 copies with 3 reserved, 9 are spare; once locked, all 12
    // are protected and none is spare.
    const int64_t held_back = locked ? copies : reserved;
    // `worn` is 0 here too: wearing a mantle holds back no copy.
    return Dict{{"ok", true}, {"locked", locked},       {"reserved", reserved},
                {"worn", 0},  {"protected", held_back}, {"spare", std::max<int64_t>(0, copies - held_back)}};
}

Dict SealMantles::set_copy_protection(GameState &game, std::string_view id, bool locked, int64_t reserved,
                                      int64_t revision) const {
    if (!usable(game.state()) || !enabled() || !record(id))
        return game.result(false, "Mantle copy protection is unavailable.");
    const Dict &s = sm::saved::sub(game.state());
    const int64_t current = sm::saved::revision(s);
    // Discovery is asked for, not copies, so a mantle at 0 copies can still be locked ahead of new
    // ones; its reserve can then only be 0.
    if (revision != current || current >= GROW_LIMIT || !sm::saved::discovered(s, id) || reserved < 0 ||
        reserved > sm::saved::copies(s, id))
        return game.result(false, "Review the owned Mantle and copy protection again.");
    const Dict now = copy_protection(s, id);
    // Refusing an unchanged setting avoids a save and a new revision that would void quotes for
    // nothing.
    if (json::flag(now, "locked") == locked && json::whole(now, "reserved") == reserved)
        return game.result(false, "Copy protection is already set.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict working = sm::saved::working(game.state());
    Dict &p = json::rec_mut(working, "copy_protection");
    p["version"] = 1;
    List &locks = json::list_mut(p, "locks");
    const auto at = std::find_if(locks.begin(), locks.end(),
                                 [&](const Value &v) { return v.is_string() && v.get_string() == id; });
    // Adding to the list may invalidate `at`, but the erase below runs only for the opposite value
    // of `locked`, so the iterator is not used afterwards.
    if (locked && at == locks.end())
        locks.emplace_back(id);
    if (!locked && at != locks.end())
        locks.erase(at);
    Dict &kept = json::rec_mut(p, "reserved");
    // A reserve of 0 is stored as no entry, which `copy_protection` reads back as 0.
    if (reserved > 0)
        kept[id] = reserved;
    else
        kept.erase(id);
    return sm::saved::commit(game, std::move(snapshot), std::move(working), revision,
                             "Copy protection could not be saved. The previous setting remains.",
                             "Mantle copy protection saved.", false);
}

// Combining one mantle.

Dict SealMantles::combine_quote(GameState &game, std::string_view id) const {
    const Dict *r = record(id);
    if (!usable(game.state()) || !r)
        return grow_invalid();
    const Dict &s = sm::saved::sub(game.state());
    // The top grade has no next record, so its target stays empty and the quote answers
    // "unpublished".
    const Dict *target = record_of_grade(json::whole(*r, "grade") + 1);
    const std::string target_id = target ? json::text(*target, "id") : "";
    const Dict p = copy_protection(s, id);
    Dict q{{"ok", false},
           {"reason", ""},
           {"source", id},
           {"target", target_id},
           {"revision", sm::saved::revision(s)},
           {"content", content_hash()},
           {"copies", sm::saved::copies(s, id)},
           {"target_copies", target ? sm::saved::copies(s, target_id) : 0},
           {"reserve", json::whole(p, "protected")},
           {"spare", json::whole(p, "spare")},
           {"cost", sm::COMBINE_COST}};
    // The first matching reason wins. The lock is tested before the copies because a locked mantle
    // has no spare ones and would otherwise be reported as merely short.
    const char *reason = "";
    if (!enabled() || !collection())
        reason = "disabled";
    else if (json::flag(p, "locked"))
        reason = "locked";
    else if (!target)
        reason = "unpublished";
    else if (json::whole(p, "spare") < sm::COMBINE_COST)
        reason = "copies";
    else if (json::whole(q, "target_copies") >= GROW_LIMIT)
        reason = "capacity";
    q["reason"] = reason;
    q["ok"] = *reason == '\0';
    return q;
}

Dict SealMantles::combine(GameState &game, const Dict &shown) const {
    const Value *source = shown.if_contains("source");
    if (!source || !source->is_string())
        return game.result(false, "Choose a mantle to combine.");
    const Dict fresh = combine_quote(game, source->get_string());
    if (!json::flag(fresh, "ok"))
        return game.result(false, "Five spare copies and a published next grade are required.");
    // Both counts are compared because the commit writes new totals computed from them, not
    // differences.
    if (!grow_same(fresh, shown,
                   {"revision", "content", "target", "copies", "target_copies", "reserve", "cost"}))
        return game.result(false, "The collection changed. Review the combine quote.");
    const int64_t revision = json::whole(fresh, "revision");
    if (revision >= GROW_LIMIT)
        return game.result(false, RECORD_FULL);
    const std::string from = json::text(fresh, "source");
    const std::string to = json::text(fresh, "target");
    Dict snapshot = game.path_transaction_snapshot();
    Dict s = sm::saved::working(game.state());
    Dict &copies = json::rec_mut(s, "copies");
    // With 12 copies and 3 reserved, 9 are spare; one combine leaves 7 here and turns 2 copies of
    // the target into 3.
    copies[from] = json::whole(fresh, "copies") - sm::COMBINE_COST;
    copies[to] = json::whole(fresh, "target_copies") + 1;
    // Discovery outlasts the copies, so the new mantle can still be enhanced after its copies are
    // combined further.
    sm::saved::discover(s, to);
    const Dict *target = record(to);
    return sm::saved::commit(
        game, std::move(snapshot), std::move(s), revision,
        "Combine could not be saved. All copies are unchanged.",
        fill("%s received. Equip it when ready.", {target ? json::text(*target, "name") : to}), true);
}

// Combining the whole collection.

Dict SealMantles::batch_combine_quote(GameState &game) const {
    if (!usable(game.state()))
        return grow_invalid();
    const Dict &s = sm::saved::sub(game.state());
    const int64_t revision = sm::saved::revision(s);
    // `before` and `after` start equal and `steps` empty, so a refusal at any later point shows a
    // batch that moves nothing. The ledger hash is taken over a sorted print, so the order of keys
    // does not affect it.
    Dict q{{"ok", false},
           {"reason", ""},
           {"revision", revision},
           {"content", content_hash()},
           {"ledger_hash", digest::sha256_hex(json::print_sorted(s, json::Reals::Canonical).text)},
           {"equipped", json::text(s, "equipped")},
           {"steps", List{}},
           {"exchanges", 0},
           {"before", Value(json::rec(s, "copies"))},
           {"after", Value(json::rec(s, "copies"))}};
    auto refuse = [&q](const char *reason) {
        q["reason"] = reason;
        return q;
    };
    if (!enabled() || !collection())
        return refuse("disabled");
    if (revision >= GROW_LIMIT)
        return refuse("record_cap");
    // The batch is played out on this copy. Later grades must read their counts from it, not from
    // the saved state, to see what earlier steps made.
    Dict working = sm::saved::working(game.state());
    List steps;
    int64_t exchanges = 0;
    bool top_full = false;
    // Taking the record count as the top grade holds only while grades run from 1 without gaps.
    const int64_t top = int64_t(records_.size());
    // Ascending grades: copies made at one grade combine again at the next in the same batch.
    for (int64_t grade = 1; grade <= top; ++grade) {
        // Without protection, 27 copies of grade 1 and 3 of grade 2 go like this: 5 exchanges
        // leave 2 and raise grade 2 to 8, then 1 exchange leaves 3 there and adds one copy of
        // grade 3.
        const std::string id = mantle_of_grade(grade);
        const Dict p = copy_protection(working, id);
        // A lock stops a mantle from being used up, not from receiving: copies made from the grade
        // below still arrive.
        if (json::flag(p, "locked"))
            continue;
        const int64_t spare = json::whole(p, "spare");
        // The top grade cannot combine. It is looked at only so that a batch with nothing to do
        // can tell a full top grade from a lack of copies.
        if (grade == top) {
            top_full = spare >= sm::COMBINE_COST;
            continue;
        }
        const int64_t n = spare / sm::COMBINE_COST;
        if (n == 0)
            continue;
        const std::string target = mantle_of_grade(grade + 1);
        const int64_t target_copies = sm::saved::copies(working, target);
        // Written as a subtraction so the test itself cannot overflow. One target without room
        // refuses the whole batch, not just its own step.
        if (target_copies > GROW_LIMIT - n) {
            q["steps"] = List{};
            q["exchanges"] = 0;
            return refuse("capacity");
        }
        Dict &copies = json::rec_mut(working, "copies");
        copies[id] = sm::saved::copies(working, id) - sm::COMBINE_COST * n;
        copies[target] = target_copies + n;
        sm::saved::discover(working, target);
        steps.emplace_back(Dict{{"source", id},
                                {"target", target},
                                {"exchanges", n},
                                {"consumed", sm::COMBINE_COST * n},
                                {"created", n},
                                {"reserve", json::whole(p, "protected")}});
        exchanges += n;
    }
    if (exchanges == 0)
        return refuse(top_full ? "top_grade" : "copies");
    // Only the finished record gets the raised revision; the quote keeps the old one, which
    // `batch_combine` hands to the commit.
    working["revision"] = revision + 1;
    q["steps"] = std::move(steps);
    q["exchanges"] = exchanges;
    // Has to be read before the next line moves `working` away.
    q["after"] = json::rec(working, "copies");
    q["next"] = std::move(working);
    q["ok"] = true;
    return q;
}

Dict SealMantles::batch_combine(GameState &game, const Dict &shown) const {
    Dict fresh = batch_combine_quote(game);
    if (!json::flag(fresh, "ok"))
        return game.result(false, "No complete batch is available. Copies are unchanged.");
    // The revision is not among the compared keys, so a change that leaves the copies, the worn
    // mantle and the steps alike does not void the quote. A changed reserve shows up in the steps
    // of the grades it concerns.
    if (!grow_same(fresh, shown, {"content", "equipped", "before", "steps", "exchanges"}))
        return game.result(false, "The collection changed. Review Batch Combine again.");
    Dict snapshot = game.path_transaction_snapshot();
    // The record to save comes from the fresh quote, so nothing in `shown` is written to the
    // state.
    Dict next = json::rec(fresh, "next");
    const int64_t revision = json::whole(fresh, "revision");
    return sm::saved::commit(game, std::move(snapshot), std::move(next), revision,
                             "Batch Combine could not be saved. Every copy is unchanged.",
                             "Batch Combine saved.", true,
                             Dict{{"exchanges", fresh["exchanges"]}, {"steps", fresh["steps"]}});
}

// Awakening.

Dict SealMantles::awaken_quote(GameState &game) const {
    if (!usable(game.state()))
        return grow_invalid();
    const Dict &s = sm::saved::sub(game.state());
    // The number of awakenings taken is also the index of the next row to pay: 0 reads the first
    // row, and a value equal to the table's size means none is left.
    const int64_t step = std::clamp<int64_t>(json::whole(s, "awakening"), 0, int64_t(awake_.steps.size()));
    const std::string top = mantle_of_grade(20);
    const std::string below = mantle_of_grade(19);
    const int64_t cap = level_cap(s, &game.state().view());
    Dict q{{"ok", false},
           {"reason", ""},
           {"revision", sm::saved::revision(s)},
           {"step", step},
           {"top", top},
           {"below", below},
           {"cap_before", cap},
           {"cap_after", cap + awake_.cap_per_awakening}};
    // Returns before the table is indexed, so a finished quote carries no prices or values.
    if (step >= int64_t(awake_.steps.size())) {
        q["reason"] = "max";
        return q;
    }
    const sm::AwakeningStep &row = awake_.steps[size_t(step)];
    // Only spare copies count as material, so locked or reserved ones are not consumed by
    // awakening.
    const int64_t have = below.empty() ? 0 : json::whole(copy_protection(s, below), "spare");
    const int64_t shards =
        std::clamp<int64_t>(json::whole(json::rec(game.state(), "wallets"), "light_shards"), 0, GROW_LIMIT);
    q["dark_rain"] = row.dark_rain;
    q["light_shards"] = row.light_shards;
    q["value_before"] = init_value(20, step);
    q["value_after"] = row.value;
    q["have"] = have;
    q["shards"] = shards;
    const char *reason = "";
    // A discovered top mantle qualifies even with no copies left, as in enhancing.
    if (top.empty() || (sm::saved::copies(s, top) <= 0 && !sm::saved::discovered(s, top)))
        reason = "no_top";
    else if (have < row.dark_rain)
        reason = "copies";
    else if (shards < row.light_shards)
        reason = "shards";
    q["reason"] = reason;
    q["ok"] = *reason == '\0';
    return q;
}

Dict SealMantles::awaken(GameState &game, const Dict &shown) const {
    const Dict fresh = awaken_quote(game);
    if (!json::flag(fresh, "ok"))
        return game.result(false, "Awakening needs the grade-20 mantle and its materials.");
    // Step and revision suffice for the mantle side: the step selects the price row. Light shards
    // live in another record, so whether they still cover the price is settled by the fresh quote
    // above.
    if (!grow_same(fresh, shown, {"step", "revision"}))
        return game.result(false, "The collection changed. Review the awakening again.");
    const int64_t revision = json::whole(fresh, "revision");
    if (revision >= GROW_LIMIT)
        return game.result(false, RECORD_FULL);
    const int64_t step = json::whole(fresh, "step");
    const int64_t rain = json::whole(fresh, "dark_rain");
    const int64_t shards = json::whole(fresh, "light_shards");
    // Taken before the wallet changes, so it still holds the unspent shards.
    Dict snapshot = game.path_transaction_snapshot();
    Dict s = sm::saved::working(game.state());
    const std::string below = json::text(fresh, "below");
    // A step that costs no copies skips the write, which also avoids an entry under an empty id
    // when no mantle of grade 19 exists.
    if (rain > 0)
        json::rec_mut(s, "copies")[below] = sm::saved::copies(s, below) - rain;
    if (shards > 0) {
        Dict &wallets = json::rec_mut(game.state(), "wallets");
        wallets["light_shards"] = std::max<int64_t>(0, json::whole(wallets, "light_shards") - shards);
    }
    s["awakening"] = step + 1;
    // Looks up the form for the step just reached, so the message uses the new name; without a
    // named form it falls back to the mantle's own.
    const sm::MantleForm *look = form(step + 1);
    const Dict *top = record(json::text(fresh, "top"));
    const std::string name = look && !look->name.empty() ? look->name : top ? json::text(*top, "name") : "";
    return sm::saved::commit(
        game, std::move(snapshot), std::move(s), revision,
        "Awakening could not be saved. Your copies are unchanged.",
        fill("%s awakens · ★%d · every mantle Lv cap %d", {name, step + 1, json::whole(fresh, "cap_after")}),
        true);
}
