/*
 * Checks the summon pool document and uses it to sell batches of random mantle draws against a
 * player's save. A document passes through content_problems before make_content turns it into the
 * weights, bonus and hash held as content_. quote reads the game without changing it and returns
 * the terms of a summon, including digests of the records involved; draw takes those terms back,
 * quotes again and goes on only if the two agree. Rolls are made on copies of the ledger and the
 * mantle collection, which are then written, revalidated and committed together, with the shared
 * generator put back on failure. problem holds the rules for a saved ledger, and both quote and
 * draw depend on it.
 */
#include "mantles/class_summons.h"

#include "base/digest.h"
#include "base/rng.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace cs = class_summons;

namespace class_summons {

namespace {

constexpr std::string_view MANTLES_KEY = "seal_mantles";
// Upper bound for the text fields of a receipt. The error text in receipt_problem spells out 128
// by hand, so the two must change together.
constexpr size_t TEXT_MAX = 128;

bool whole(const Value *v, double lo, double hi) {
    return validator_kit::whole_in(v, lo, hi);
}

// A missing key reads as 0, so callers that must tell missing from zero run whole on the field
// first.
int64_t whole_of(const Dict &d, std::string_view key) {
    return json::whole(d, key, 0);
}

bool is_text_in(const Value *v, size_t most) {
    return v && v->is_string() && !v->get_string().empty() && v->get_string().size() <= most;
}

// The whole-number weights of a document, or nullopt when any is not one of 0..10000.
std::optional<std::vector<int64_t>> weights_of(const Value *list) {
    // One weight per entry of IDS is required because position carries the meaning: weight i
    // belongs to IDS[i] and to grade i + 1 in choose.
    if (!list || !list->is_array() || list->get_array().size() != IDS.size())
        return std::nullopt;
    std::vector<int64_t> out;
    for (const Value &w : list->get_array()) {
        if (!whole(&w, 0, double(WEIGHT_MAX)))
            return std::nullopt;
        out.push_back(json::whole(w));
    }
    return out;
}

} // namespace

// Gathers every problem it finds instead of stopping at the first, so one load reports them
// together. An empty result is the precondition for make_content.
std::vector<std::string> content_problems(const Dict &doc, std::string_view path) {
    std::vector<std::string> out;
    const auto fail = [&](std::string_view field, std::string_view what) {
        out.push_back(content_error::line(path, field, what));
    };
    const auto exactly = [&](std::string_view key, double value) {
        const Value *v = doc.if_contains(key);
        if (!v || !json::is_number(*v) || *json::number_of(*v) != value)
            fail(key, "must be exactly " + content_error::number_text(value));
    };
    exactly("schema_version", 1);
    if (const Value *v = doc.if_contains("enabled"); !v || !v->is_bool())
        fail("enabled", "must be a truth value");
    const List &ids = json::list(doc, "ids");
    // Starting from the size comparison keeps IDS[i] in range, since the loop does not run at all
    // when the lengths differ.
    bool same_ids = ids.size() == IDS.size();
    for (size_t i = 0; same_ids && i < ids.size(); ++i)
        same_ids = ids[i].is_string() && ids[i].get_string() == IDS[i];
    if (!same_ids)
        fail("ids", "must list the 19 summon mantles in grade order");
    const std::optional<std::vector<int64_t>> weights = weights_of(doc.if_contains("weights"));
    int64_t sum = 0;
    if (!weights) {
        fail("weights", "must be 19 whole numbers from 0 to 10000");
    } else {
        for (int64_t w : *weights)
            sum += w;
        // A sum of 0 would leave draw with no valid roll, because rolls run from 0 to the sum
        // minus 1.
        if (sum <= 0)
            fail("weights", "must not all be 0");
    }
    // The total is optional and decides which sums are allowed. Weights adding up to 12000 pass
    // with a weight_total of 12000, but without the field they fail, as the sum must then be
    // 10000. If the weights themselves are unusable, only the range of the total is checked.
    if (const Value *total = doc.if_contains("weight_total")) {
        if (!whole(total, 1, 19.0 * WEIGHT_MAX) || (weights && json::whole(*total) != sum))
            fail("weight_total", "must equal the sum of the weights");
    } else if (weights && sum != WEIGHT_MAX) {
        fail("weights", "must sum to 10000 without a weight_total");
    }
    const List &counts = json::list(doc, "counts");
    if (counts.size() != 2 || !whole(&counts[0], 1, 1) || !whole(&counts[1], 10, 10))
        fail("counts", "must be [1, 10]");
    exactly("diamond_unit_cost", double(DIAMOND_UNIT_COST));
    exactly("ticket_unit_cost", double(TICKET_UNIT_COST));
    exactly("unlock_level", 250);
    exactly("unlock_actual_clear", 120);
    if (const Value *v = doc.if_contains("pool_revision"); !v || !v->is_string() || v->get_string().empty())
        fail("pool_revision", "must be a non-empty text");
    const Dict &pity = json::rec(doc, "pity");
    // Equal lower and upper bounds turn the range check into an exact match, so the document can
    // only confirm the compiled pity constants, not change them.
    if (!whole(pity.if_contains("limit"), double(PITY_LIMIT), double(PITY_LIMIT)) ||
        !whole(pity.if_contains("guarantee_grade"), double(PITY_GRADE), double(PITY_GRADE)))
        fail("pity", "must be {limit 3000, guarantee_grade 19}");
    if (const Value *v = doc.if_contains("ticket_source_enabled"); !v || !v->is_bool() || v->get_bool())
        fail("ticket_source_enabled", "must be false");
    if (const Value *v = doc.if_contains("preserve_daily"); !v || !v->is_bool() || !v->get_bool())
        fail("preserve_daily", "must be true");
    // Not part of the pool's rules, but a bonus the receipts cannot hold would make saves unwritable.
    if (const Value *v = doc.if_contains("x10_bonus"); v && !whole(v, 0, 1000))
        fail("x10_bonus", "must be a whole number from 0 to 1000");
    return out;
}

namespace {

// Call only with a document that content_problems accepted: the result of weights_of is
// dereferenced without a test, which is undefined behaviour when the weights are bad.
Content make_content(const Dict &doc) {
    Content c;
    c.document = doc;
    c.hash = digest_of(doc);
    c.loaded = true;
    c.enabled = json::flag(doc, "enabled");
    c.weights = *weights_of(doc.if_contains("weights"));
    // Added up again from the weights rather than read from weight_total, which the document may
    // omit.
    c.weight_total = 0;
    for (int64_t w : c.weights)
        c.weight_total += w;
    // Without the field the bonus is 10, so a paid batch of ten yields 20 draws.
    c.x10_bonus = json::whole(doc, "x10_bonus", 10);
    c.pool_revision = json::text(doc, "pool_revision");
    return c;
}

} // namespace

std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors) {
    return content_loaders::load_keeping_missing<Content>(
        files, DATA, errors, [&](const Dict &doc, Content &content) {
            // On any problem the content is left as it was handed in, and the problems are
            // appended after errors already collected.
            if (std::vector<std::string> problems = content_problems(doc, DATA); !problems.empty())
                errors.insert(errors.end(), problems.begin(), problems.end());
            else
                content = make_content(doc);
        });
}

std::string digest_of(const Dict &record) {
    // Printing with sorted keys makes the digest independent of insertion order, so equal records
    // hash alike when draw compares a shown quote with a fresh one.
    return digest::sha256_hex(json::print_sorted(record, json::Reals::Canonical).text);
}

// Accepts only the one spelling std::to_string would give for a signed 64-bit value. "007" parses
// to 7 and "-0" to 0, and both fail the final comparison; a number too large for 64 bits is caught
// by the error code from from_chars.
bool canonical_decimal(std::string_view text) {
    const size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
    if (text.empty() || digits < 1 || digits > 19)
        return false;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && std::to_string(value) == text;
}

// Turns one roll into a grade and the next pity count, without touching any state. Input outside
// the allowed ranges gives an empty record, which draw treats as a failed summon.
Dict choose(int64_t roll, int64_t pity, const std::vector<int64_t> &weights) {
    if (weights.size() != IDS.size() || pity < 0 || pity > PITY_LIMIT - 1)
        return {};
    int64_t sum = 0;
    for (int64_t w : weights) {
        if (w < 0 || w > WEIGHT_MAX)
            return {};
        sum += w;
    }
    // This also covers weights that are all 0: the sum minus 1 is then -1, and no roll fits.
    if (roll < 0 || roll > sum - 1)
        return {};
    int64_t grade = 0;
    int64_t running = 0;
    // Walks the running total until it exceeds the roll. With weights starting 5000, 3000, a roll
    // of 4999 gives grade 1 and a roll of 5000 gives grade 2, since 5000 is not above 5000 but
    // 8000 is. A grade of weight 0 adds nothing and cannot be hit here.
    for (size_t i = 0; i < weights.size() && grade == 0; ++i) {
        running += weights[i];
        if (running > roll)
            grade = int64_t(i) + 1;
    }
    // Pity counts draws in a row without the top grade. After 2999 misses the next draw is forced
    // to grade 19 whatever was rolled, even if that grade has weight 0. A natural grade 19 resets
    // the count in the same way.
    if (pity == PITY_LIMIT - 1)
        grade = PITY_GRADE;
    return Dict{{"grade", grade}, {"pity", grade == PITY_GRADE ? 0 : pity + 1}};
}

// Starting ledger for a save that has none. It is not a valid saved record, because problem wants
// revision, sequence and draws to be at least 1; it becomes one only after draw has filled it in.
Dict empty() {
    return Dict{{"version", 1}, {"revision", 0},   {"sequence", 0},         {"draws", 0},
                {"pity", 0},    {"rng_state", ""}, {"last_receipt", Dict{}}};
}

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->part<ClassSummons>() : nullptr, SAVED.key, state, check);
}

} // namespace class_summons

bool ClassSummons::configure(const Value *document, std::string_view name) {
    // Old content is dropped before the new document is looked at, so a rejected one leaves
    // nothing loaded and quote answers "invalid".
    content_ = {};
    content_errors_.clear();
    if (!document || !document->is_object()) {
        content_errors_ = validator_kit::unloaded_content(document, "Class summons", name);
        return false;
    }
    content_errors_ = cs::content_problems(document->get_object(), name);
    if (!content_errors_.empty())
        return false;
    content_ = cs::make_content(document->get_object());
    return true;
}

void ClassSummons::configure_from(const ContentDB *db) {
    const auto &loaded = feature_kit::doc<cs::Content>(db, cs::CONTENT);
    content_ = loaded.loaded ? loaded : cs::Content{};
    // A broken document is the database's error already; a missing one is reported here.
    content_errors_ = content_loaders::untold_errors(loaded);
}

// Returns the first broken rule as text, or an empty text for a good receipt. The caller passes
// the ledger's sequence, which problem has range-checked by then.
std::string ClassSummons::receipt_problem(const Dict &receipt, int64_t sequence) const {
    using cs::LIMIT;
    const List *ids = receipt.if_contains("ids") ? receipt.at("ids").if_array() : nullptr;
    if (!ids)
        return "last_receipt.ids must be a list";
    for (const Value &id : *ids)
        if (!id.is_string() || std::find(cs::IDS.begin(), cs::IDS.end(), id.get_string()) == cs::IDS.end())
            return "last_receipt.ids must name summon mantles";
    if (!cs::whole(receipt.if_contains("start_sequence"), 0, double(LIMIT)))
        return "last_receipt.start_sequence must be a whole number";
    if (!cs::whole(receipt.if_contains("end_sequence"), 1, double(LIMIT)) ||
        cs::whole_of(receipt, "end_sequence") != sequence)
        return "last_receipt.end_sequence must equal sequence";
    // The start is the sequence before the batch and the end the sequence after it. A batch of 20
    // begun at sequence 5 stores 5 and 25 and must list 20 ids.
    const int64_t n = int64_t(ids->size());
    if (cs::whole_of(receipt, "end_sequence") - cs::whole_of(receipt, "start_sequence") != n)
        return "last_receipt must run over its ids";
    for (const char *key : {"pool_revision", "pool_hash", "request_key"})
        if (!cs::is_text_in(receipt.if_contains(key), cs::TEXT_MAX))
            return std::string("last_receipt.") + key + " must be a text of 1 to 128 characters";
    if (!cs::whole(receipt.if_contains("cost"), 1, double(LIMIT)))
        return "last_receipt.cost must be a whole number of 1 or more";
    const std::string funding = json::text(receipt, "funding");
    if (funding != "diamond" && funding != "class_ticket")
        return "last_receipt.funding must be diamond or class_ticket";
    const bool diamonds = funding == "diamond";
    const int64_t unit = diamonds ? cs::DIAMOND_UNIT_COST : cs::TICKET_UNIT_COST;
    // A batch of ten is charged ten units while its id count includes the bonus: with a bonus of
    // 10, that is 20 ids for 10 units. The bonus is the one in the content loaded now, not one
    // stored in the receipt.
    const int64_t cost = cs::whole_of(receipt, "cost");
    // One or ten draws paid in full; a bonus-bearing x10; or the older receipts of 1 or 10 at the
    // reduced price.
    const bool shape = (n == 1 && cost == unit) || (n == 10 + content_.x10_bonus && cost == 10 * unit) ||
                       ((n == 1 || n == 10) && cost == n * (diamonds ? 150 : 1));
    return shape ? "" : "last_receipt does not match a summon's size and cost";
}

// Returns the first broken rule, or an empty text when the state is fine. The ticket wallet is
// checked even for a save without a ledger, and a missing ledger is valid because it is created by
// the first summon.
std::string ClassSummons::problem(const Dict &state) const {
    using cs::LIMIT;
    if (const Value *wallets = state.if_contains("wallets")) {
        if (!wallets->is_object())
            return "wallets must be a record";
        if (!validator_kit::absent_or_whole_in(wallets->get_object(), "class_ticket", 0, double(LIMIT)))
            return "wallets.class_ticket must be a whole number from 0 to 1000000000000";
    }
    const Value *v = state.if_contains(cs::KEY);
    if (!v)
        return "";
    // receipt_problem needs the loaded x10_bonus, so an existing ledger cannot be judged without
    // content. Content that is loaded but disabled still lets the save pass.
    if (!content_.loaded)
        return "its content did not load";
    const Dict *s = v->if_object();
    if (!s)
        return "must be a record";
    if (!cs::whole(s->if_contains("version"), 1, 1))
        return "version must be 1";
    for (const char *key : {"revision", "sequence", "draws"})
        if (!cs::whole(s->if_contains(key), 1, double(LIMIT)))
            return std::string(key) + " must be a whole number from 1 to 1000000000000";
    // Each summon raises revision by 1 and sequence by the number of draws, which is at least 1. A
    // single followed by a ten with bonus 10 leaves revision 2 and sequence 21.
    if (cs::whole_of(*s, "revision") > cs::whole_of(*s, "sequence"))
        return "revision must not pass sequence";
    if (cs::whole_of(*s, "sequence") != cs::whole_of(*s, "draws"))
        return "sequence must equal draws";
    if (!cs::whole(s->if_contains("pity"), 0, double(cs::PITY_LIMIT - 1)))
        return "pity must be a whole number from 0 to 2999";
    const Value *stream = s->if_contains("rng_state");
    // draw resumes the stream from this text, so only the exact form that canonical_decimal
    // accepts is let through.
    if (!stream || !stream->is_string() || !cs::canonical_decimal(stream->get_string()))
        return "rng_state must be canonical signed 64-bit decimal text";
    const Value *receipt = s->if_contains("last_receipt");
    if (!receipt || !receipt->is_object())
        return "last_receipt must be a record";
    return receipt_problem(receipt->get_object(), cs::whole_of(*s, "sequence"));
}

bool ClassSummons::valid(const Dict &state, SaveCheck &check) const {
    const std::string why = problem(state);
    return why.empty() || validator_kit::fail(check, cs::KEY, why);
}

bool ClassSummons::valid(const Dict &state) const {
    return problem(state).empty();
}

Dict ClassSummons::snapshot(const Dict &state) const {
    if (!valid(state))
        return Dict{{"ok", false}, {"enabled", false}};
    const Dict &s = json::rec(state, cs::KEY);
    const Dict &wallets = json::rec(state, "wallets");
    // problem checks the class_ticket balance but not the diamond one, so the clamp to 0 is what
    // stops a negative diamond balance from reaching the view.
    return Dict{{"ok", true},
                {"enabled", available()},
                {"sequence", cs::whole_of(s, "sequence")},
                {"draws", cs::whole_of(s, "draws")},
                {"pity", cs::whole_of(s, "pity")},
                {"pity_limit", cs::PITY_LIMIT},
                {"diamond", std::max<int64_t>(0, json::whole(wallets, "diamond"))},
                {"class_ticket", std::max<int64_t>(0, json::whole(wallets, "class_ticket"))},
                {"receipt", json::rec(s, "last_receipt")}};
}

namespace {

// Hands back a reference to either the state's record or the fallback, so the fallback must
// outlive the result. That is why quote keeps its two empty records in statics.
const Dict &sub_or(const Dict &state, std::string_view key, const Dict &none) {
    const Value *v = state.if_contains(key);
    return v && v->is_object() ? v->get_object() : none;
}

} // namespace

// Answers with the terms of a summon and, when it is refused, a reason. Invalid requests get only
// the four opening fields; later refusals also carry the price, counters and digests, so a caller
// can still show them.
Dict ClassSummons::quote(const GameState &game, int64_t count, std::string_view funding) const {
    using cs::LIMIT;
    const Dict &state = game.state();
    Dict q{{"ok", false}, {"reason", "invalid"}, {"count", count}, {"funding", std::string(funding)}};
    const bool known_funding = funding == "diamond" || funding == "class_ticket";
    // The wallet is looked up only for a known funding name. A missing balance is acceptable and
    // counts as 0 below, while one that is present must be a whole number from 0 to LIMIT.
    const Value *balance = known_funding ? json::rec(state, "wallets").if_contains(funding) : nullptr;
    const bool balance_ok = !balance || cs::whole(balance, 0, double(LIMIT));
    if (!content_.loaded || !valid(state) || !game.part<SealMantles>().valid(state) ||
        (count != 1 && count != 10) || !known_funding || !balance_ok)
        return q;

    static const Dict no_ledger = cs::empty();
    static const Dict no_mantles = SealMantles::empty();
    const bool absent = !state.if_contains(cs::KEY);
    const Dict &ledger = sub_or(state, cs::KEY, no_ledger);
    const Dict &mantles = sub_or(state, cs::MANTLES_KEY, no_mantles);
    // Bonus draws are free: they raise draws but not cost, which follows count. They do count
    // towards sequence and pity.
    const int64_t draws = count + (count == 10 ? content_.x10_bonus : 0);
    const int64_t cost = count * (funding == "diamond" ? cs::DIAMOND_UNIT_COST : cs::TICKET_UNIT_COST);
    const int64_t wallet = balance ? json::whole(*balance) : 0;
    const int64_t extent = game.data() ? game.data()->max_stage() : 0;
    q["draws"] = draws;
    q["cost"] = cost;
    q["wallet"] = wallet;
    q["sequence"] = cs::whole_of(ledger, "sequence");
    q["revision"] = cs::whole_of(ledger, "revision");
    q["pity"] = cs::whole_of(ledger, "pity");
    q["collection_revision"] = cs::whole_of(mantles, "revision");
    q["collection_hash"] = cs::digest_of(mantles);
    q["ledger_hash"] = cs::digest_of(ledger);
    q["pool_hash"] = content_.hash;
    q["class_content"] = game.part<SealMantles>().content_hash();
    q["extent"] = extent;
    // Recorded only before the first summon, when draw will seed the stream from the shared
    // generator. It enters request_key through the digest of the quote, but draw does not compare
    // it with the shown one.
    q["seed_source_state"] = absent ? game.rng().state_text() : std::string();

    const auto refuse = [&](const char *reason) {
        q["reason"] = reason;
        return q;
    };
    if (!available())
        return refuse("disabled");
    if (!game.auto_save_enabled())
        return refuse("durability_required");
    const Dict view = game.part<SealMantles>().snapshot(state, extent);
    if (!json::flag(view, "enabled") || !json::flag(view, "unlocked"))
        return refuse("locked");
    // The revision must stop one short of LIMIT so that the increment in draw still fits.
    const auto counter_ok = [&](const Dict &d) {
        return cs::whole(d.if_contains("revision"), 0, double(LIMIT - 1));
    };
    // Leaves room for the whole batch: with LIMIT at 1000000000000 and 20 draws, a sequence of
    // 999999999980 is the last one allowed.
    if (!counter_ok(mantles) || !counter_ok(ledger) || cs::whole_of(ledger, "sequence") > LIMIT - draws ||
        cs::whole_of(ledger, "draws") > LIMIT - draws)
        return refuse("record_cap");
    // Tested last, so "funds" means that the other conditions were met. draw relies on this when
    // it picks between the FUNDS message and CHANGED.
    if (wallet < cost)
        return refuse("funds");
    q["ok"] = true;
    q["reason"] = "";
    return q;
}

namespace {

// A shown value agrees with the fresh one: numbers by value (a quote that went through a save prints
// 42 for 42.0), everything else exactly.
bool same(const Value *shown, const Value &fresh) {
    if (!shown)
        return false;
    if (json::is_number(*shown) && json::is_number(fresh))
        return *json::number_of(*shown) == *json::number_of(fresh);
    return *shown == fresh;
}

} // namespace

// Carries out a summon on the terms the player was shown. Up to the point where the state is
// written, every failure returns with the game unchanged, because only copies have been altered.
Dict ClassSummons::draw(GameState &game, const Dict &shown) const {
    using cs::LIMIT;
    const Value *count_value = shown.if_contains("count");
    const Value *funding_value = shown.if_contains("funding");
    // The wide range only makes sure the count is a whole number that can be read; quote narrows
    // it to 1 or 10.
    if (!cs::whole(count_value, -double(LIMIT), double(LIMIT)) || !funding_value ||
        !funding_value->is_string())
        return game.result(false, cs::REVIEW);
    const Dict fresh = quote(game, json::whole(*count_value), funding_value->get_string());
    if (!json::flag(fresh, "ok"))
        return game.result(false, json::text(fresh, "reason") == "funds" ? cs::FUNDS : cs::CHANGED);
    // These terms must match the fresh quote. Pity needs no entry of its own because ledger_hash
    // covers the whole ledger. The wallet is left out, so a balance that has changed but still
    // covers the cost does not void the offer.
    for (const char *key : {"count", "funding", "draws", "cost", "sequence", "revision", "ledger_hash",
                            "pool_hash", "class_content"})
        if (!same(shown.if_contains(key), fresh.at(key)))
            return game.result(false, cs::CHANGED);

    const Dict &state = game.state();
    Dict ledger = state.if_contains(cs::KEY) ? json::rec(state, cs::KEY) : cs::empty();
    Dict mantles =
        state.if_contains(cs::MANTLES_KEY) ? json::rec(state, cs::MANTLES_KEY) : SealMantles::empty();

    // The first summon seeds the stream from one 32-bit draw of the shared generator; afterwards the
    // stream depends only on its own saved state.
    const uint64_t shared_before = game.rng().state();
    uint64_t shared_after = shared_before;
    Rng stream;
    const std::string saved_stream = json::text(ledger, "rng_state");
    if (saved_stream.empty()) {
        // The seed is taken from a local generator set to the shared state. The shared one moves
        // on only when the results are written, so a failure inside the loop does not consume a
        // number.
        Rng seed_source(shared_before);
        stream = Rng(seed_source.randi());
        shared_after = seed_source.state();
    } else {
        stream.set_state_text(saved_stream);
    }

    const int64_t draws = json::whole(fresh, "draws");
    const int64_t start = cs::whole_of(ledger, "sequence");
    int64_t pity = cs::whole_of(ledger, "pity");
    Dict &copies = json::rec_mut(mantles, "copies");
    List &discovered = json::list_mut(mantles, "discovered");
    List results;
    for (int64_t n = 0; n < draws; ++n) {
        // The bounds match the rolls that choose accepts. A roll is taken even when pity forces
        // the grade, so the stream advances once per draw.
        const int64_t roll = stream.randi_range(0, content_.weight_total - 1);
        const Dict chosen = cs::choose(roll, pity, content_.weights);
        if (chosen.empty())
            return game.result(false, cs::UNVERIFIED);
        const int64_t grade = json::whole(chosen, "grade");
        pity = json::whole(chosen, "pity");
        const std::string id(cs::IDS[size_t(grade - 1)]);
        const Value *held = copies.if_contains(id);
        // Checked on every draw rather than once up front, because the same mantle can come up
        // several times in a batch and each copy adds 1.
        if (held && !cs::whole(held, 0, double(LIMIT - 1)))
            return game.result(false, cs::STORAGE_FULL);
        copies[id] = (held ? json::whole(*held) : 0) + 1;
        // Keeps discovered free of repeats, in order of first appearance.
        if (std::none_of(discovered.begin(), discovered.end(),
                         [&](const Value &d) { return d.is_string() && d.get_string() == id; }))
            discovered.emplace_back(id);
        results.emplace_back(id);
    }
    ledger["pity"] = pity;
    // The fresh quote has already refused batches that would pass LIMIT, so these caps do not cut
    // anything off; the sequence must not be clipped, or the receipt would no longer span its ids.
    ledger["sequence"] = std::min(LIMIT, start + draws);
    ledger["draws"] = std::min(LIMIT, cs::whole_of(ledger, "draws") + draws);
    mantles["revision"] = std::min(LIMIT, cs::whole_of(mantles, "revision") + 1);
    ledger["revision"] = std::min(LIMIT, cs::whole_of(ledger, "revision") + 1);
    ledger["rng_state"] = stream.state_text();
    const std::string funding = json::text(fresh, "funding");
    const int64_t cost = json::whole(fresh, "cost");
    // request_key is the digest of the full fresh quote, which ties the receipt to the exact
    // terms, counters and record digests it was made under.
    Dict receipt{{"start_sequence", start},    {"end_sequence", json::whole(ledger, "sequence")},
                 {"ids", std::move(results)},  {"cost", cost},
                 {"funding", funding},         {"pool_revision", content_.pool_revision},
                 {"pool_hash", content_.hash}, {"request_key", cs::digest_of(fresh)}};
    ledger["last_receipt"] = receipt;

    // Must be taken before the first write below, since it is what a failed validation restores.
    Dict snapshot = game.path_transaction_snapshot();
    // Cannot go below 0, because quote refused any wallet smaller than the cost.
    game.state().rec_mut("wallets")[funding] = json::whole(fresh, "wallet") - cost;
    game.state()[cs::KEY] = std::move(ledger);
    game.state()[cs::MANTLES_KEY] = std::move(mantles);
    game.rng().set_state(shared_after);
    game.recalculate();
    // Checks the finished records by the same rules as a loaded save, the new receipt included,
    // before they are committed.
    if (!valid(game.state()) || !game.part<SealMantles>().valid(game.state())) {
        game.restore_path_snapshot(std::move(snapshot));
        // The shared generator is put back separately on both failure paths, so a retry of a first
        // summon starts from the same seed.
        game.rng().set_state(shared_before);
        return game.result(false, cs::UNVERIFIED);
    }
    // The snapshot is handed over to the commit here, so it is no longer available for a restore
    // in this method.
    if (!game.commit_path_transaction(std::move(snapshot))) {
        game.rng().set_state(shared_before);
        return game.result(false, cs::UNSAVED);
    }
    // Reported once the spend is on disk, so attribution always meets a real balance drop.
    if (funding == "diamond")
        game.analytics().spend("diamond", cost, "class_summon");
    // The ledger holds its own copy of the receipt, so this one can be moved into the result.
    return game.result(true, "", Dict{{"receipt", std::move(receipt)}});
}

std::unique_ptr<ClassSummons> class_summons::make_runtime(GameState &game) {
    auto summons = std::make_unique<ClassSummons>();
    summons->configure_from(game.data().get());
    return summons;
}
