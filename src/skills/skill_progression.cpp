/*
 * Draws skill cards for tickets, diamonds, an advert or a chest, and spends them with Hollow Jade
 * on skill ranks. Upgrades and summons share one shape: a quote reads the state and gives the
 * costs and a refusal text, then the operation takes a snapshot, edits the state, raises the saved
 * revision and commits. Random picks come from the game's shared generator, which a failed summon
 * rewinds separately from the snapshot. Prices come from the catalogue document's rules, and a
 * price field that is absent or wrong leaves its default standing.
 */
#include "skills/skill_progression.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "skills/skill_rarity.h"

#include <algorithm>
#include <cmath>

namespace skill_progression {

namespace {

constexpr std::string_view CATALOGUE = CONTENT.path;
constexpr int64_t STEP_LEVEL_MAX = 1'000'000;
constexpr int64_t FACTOR_MAX = 1'000'000;

// The catalogue rules' readers: every wrong value is one error naming its field.
class CardRulesReader {
public:
    explicit CardRulesReader(std::vector<std::string> &errors) : errors_(errors) {}

    void fault(const std::string &field, std::string_view what) {
        errors_.push_back(content_error::line(CATALOGUE, field, what));
    }

    std::optional<int64_t> whole(const Value &v, const std::string &field, int64_t lo, int64_t hi) {
        // A boolean is turned away before the number is read, so it cannot pass as 0 or 1. The
        // range test comes before the cast below, which keeps the conversion to an integer
        // defined.
        const std::optional<double> n = v.is_bool() ? std::nullopt : json::finite_of(&v);
        if (!n || *n != std::floor(*n) || *n < double(lo) || *n > double(hi)) {
            fault(field, fill("not a whole number from %d to %d", {lo, hi}));
            return std::nullopt;
        }
        return int64_t(*n);
    }

    const List *list(const Value &v, const std::string &field) {
        if (!v.is_array())
            fault(field, "not a list");
        return v.if_array();
    }

    const Dict *record(const Value &v, const std::string &field) {
        if (!v.is_object())
            fault(field, "not a record");
        return v.if_object();
    }

    // [threshold, value] pairs; `value` reads the second element.
    template <class T, class ReadValue>
    std::optional<std::vector<std::pair<int64_t, T>>> steps(const Value &v, const std::string &field,
                                                            ReadValue read_value) {
        // All or nothing: the first faulty pair drops the whole list and the caller keeps the
        // steps it had. Pairs stay in file order, which the cost lookups rely on.
        const List *items = list(v, field);
        if (!items)
            return std::nullopt;
        std::vector<std::pair<int64_t, T>> out;
        for (size_t i = 0; i < items->size(); ++i) {
            const std::string at = fill("%s[%d]", {field, int64_t(i)});
            const List *pair = list((*items)[i], at);
            if (!pair)
                return std::nullopt;
            if (pair->size() != 2) {
                fault(at, "not a pair of a level and a value");
                return std::nullopt;
            }
            // Both halves are read before either is tested, so a pair with two wrong values
            // reports both.
            const std::optional<int64_t> threshold = whole((*pair)[0], at + "[0]", 0, STEP_LEVEL_MAX);
            const std::optional<T> value = read_value((*pair)[1], at + "[1]");
            if (!threshold || !value)
                return std::nullopt;
            out.emplace_back(*threshold, *value);
        }
        return out;
    }

private:
    std::vector<std::string> &errors_;
};

void read_card_cost(CardRulesReader &r, const Value &v, Rules &rules) {
    const Dict *d = r.record(v, "rules.card_cost");
    const Value *steps = d ? d->if_contains("steps") : nullptr;
    if (!steps)
        return;
    // Reads one step's value: a card count for each grade, indexed by what grade_of returns.
    // card_cost indexes it without a check, so the length must be exactly six.
    auto counts = [&r](const Value &value,
                       const std::string &field) -> std::optional<std::array<int64_t, 6>> {
        const List *items = r.list(value, field);
        if (!items)
            return std::nullopt;
        if (items->size() != 6) {
            r.fault(field, "not a list of six card counts, one per grade");
            return std::nullopt;
        }
        std::array<int64_t, 6> out{};
        for (size_t g = 0; g < 6; ++g) {
            const std::optional<int64_t> n =
                r.whole((*items)[g], fill("%s[%d]", {field, int64_t(g)}), 0, CARD_CAP);
            if (!n)
                return std::nullopt;
            out[g] = *n;
        }
        return out;
    };
    if (auto read = r.steps<std::array<int64_t, 6>>(*steps, "rules.card_cost.steps", counts))
        rules.card_steps = std::move(*read);
}

void read_price(CardRulesReader &r, const Value &v, Rules &rules) {
    const Dict *d = r.record(v, "rules.price");
    if (!d)
        return;
    if (const Value *base = d->if_contains("base")) {
        const List *items = r.list(*base, "rules.price.base");
        if (items && items->empty())
            r.fault("rules.price.base", "empty: it needs a price per grade");
        // Prices gather in a local list and replace the default only when every one was valid. An
        // empty list is never stored, because jade_cost subtracts 1 from the size to find the last
        // entry.
        std::vector<int64_t> prices;
        for (size_t g = 0; items && g < items->size(); ++g) {
            const std::optional<int64_t> n =
                r.whole((*items)[g], fill("rules.price.base[%d]", {int64_t(g)}), 0, GameState::CURRENCY_CAP);
            if (!n) {
                prices.clear();
                break;
            }
            prices.push_back(*n);
        }
        if (!prices.empty())
            rules.price_base = std::move(prices);
    }
    if (const Value *steps = d->if_contains("factor_steps")) {
        auto factor = [&r](const Value &value, const std::string &field) {
            return r.whole(value, field, 0, FACTOR_MAX);
        };
        if (auto read = r.steps<int64_t>(*steps, "rules.price.factor_steps", factor))
            rules.factor_steps = std::move(*read);
    }
}

// The skill's rarity as an index, capped at 5 to stay inside the six counts of a step. An id
// without a catalogue row is priced as Common.
int grade_of(const GameState &game, std::string_view id) {
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, id);
    return std::min(5, skill_rarity::tier(row ? std::string_view(row->rarity) : std::string_view("Common")));
}

// Thresholds in the rules count ranks after the first: rank 11 is compared as 10, and ranks 0 and
// 1 both as 0.
int64_t level_past_first(int64_t rank) {
    return std::max<int64_t>(0, rank - 1);
}

int64_t wallet(const GameState &game, std::string_view id) {
    return std::clamp<int64_t>(json::whole(json::rec(game.state(), "wallets"), id), 0,
                               GameState::CURRENCY_CAP);
}

int64_t cards_held(const GameState &game, std::string_view id) {
    return std::clamp<int64_t>(
        json::whole(json::rec(json::rec(game.state(), "skill_acquisition"), "cards"), id), 0, CARD_CAP);
}

bool reward_pending(const GameState &game) {
    return game.combat().phase() == FightPhase::RewardPending;
}

// CAP - 1 is the highest counter that valid accepts. bump stops there too, so raising a counter
// cannot make the sub-state fail its own check.
int64_t counter(const Dict &sub, std::string_view key) {
    return std::clamp<int64_t>(json::whole(sub, key), 0, CAP - 1);
}

// Raised by one, stopping below CAP.
void bump(Dict &sub, std::string_view key) {
    sub[key] = std::min(CAP - 1, counter(sub, key) + 1);
}

bool sub_state_valid(const GameState &game) {
    SaveCheck check;
    return valid(game.state(), check);
}

// Learns an unlearned skill at rank 1 (no card kept), else adds one card. Answers whether it taught.
bool grant_card(GameState &game, const std::string &id) {
    // Two draws of the same unlearned skill leave it at rank 1 with one more card. At CARD_CAP the
    // extra card would vanish in the min below, so both callers test for room first.
    Dict &ranks = game.state().rec_mut("skill_ranks");
    if (!ranks.contains(id)) {
        ranks[id] = 1;
        return true;
    }
    Dict &cards = json::rec_mut(game.state().rec_mut("skill_acquisition"), "cards");
    cards[id] = std::min(CARD_CAP, cards_held(game, id) + 1);
    return false;
}

bool allowed_count(int64_t count, bool free) {
    return count == 1 || count == 10 || count == 11 || count == 33 || (free && count == 3);
}

// Integer division makes one card in each full eleven free: 10 - 0 = 10, 11 - 1 = 10, 33 - 3 = 30.
int64_t ticket_price(int64_t count) {
    // Eleven cards for the price of ten, thirty-three for thirty.
    return count - count / 11;
}

List texts(const std::vector<std::string> &values) {
    List out;
    for (const std::string &v : values)
        out.emplace_back(v);
    return out;
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Rules>();
    const content_cache::Document d = content_error::read(files, CATALOGUE, errors);
    const Value *rules = d.doc.if_contains("rules");
    // The catalogue's own loader reports a `rules` that is no record.
    if (!rules || !rules->is_object())
        return made;
    const Dict &r = rules->get_object();
    CardRulesReader reader(errors);
    if (const Value *v = r.if_contains("card_cost")) {
        read_card_cost(reader, *v, *made);
        // Set as soon as the section is present, even if its contents had errors; resolve uses it
        // to decide whether to check the rarities.
        made->prices_written = true;
    }
    if (const Value *v = r.if_contains("price")) {
        read_price(reader, *v, *made);
        made->prices_written = true;
    }
    // A whole number below 1 is not an error but is raised to 1, since proficiency levels are
    // found by dividing by it.
    if (const Value *v = r.if_contains("proficiency_points_per_level"))
        if (const std::optional<int64_t> n =
                reader.whole(*v, "rules.proficiency_points_per_level", -CAP, CAP))
            made->proficiency_points_per_level = std::max<int64_t>(1, *n);
    return made;
}

// A catalogue that sells cards must be able to place every rarity a roll can land on. Rows are
// counted whether or not their art is packaged: the build draws every row's icon.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Rules &r = content_document::of<Rules>(loaded);
    if (!r.prices_written || !db.catalogue_skills)
        return;
    for (size_t tier = 0; tier < WEIGHTS.size(); ++tier) {
        const std::string_view name = skill_rarity::ORDER[tier];
        // Looks at catalogue rows alone, while pool also needs the skill in the content's skill
        // table. Passing here therefore does not promise a non-empty pool.
        const bool found =
            std::any_of(db.catalogue_skills->rows.begin(), db.catalogue_skills->rows.end(),
                        [&](const catalogue_skill_runtime::Row &row) { return row.rarity == name; });
        if (!found)
            errors.push_back(
                content_error::line(CATALOGUE, "skills", fill("no skill of rarity %s to draw", {name})));
    }
}

const Rules &rules(const ContentDB &db) {
    return content_document::of<Rules>(db.document(CONTENT));
}

Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"leaves", 0}, {"draws", 0}, {"pity", 0}};
}

// Returns a copy, so an edit counts only once the caller stores it back under KEY.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &sub) {
        using validator_kit::whole_in;
        if (!whole_in(sub.if_contains("version"), 1.0, 1.0))
            return validator_kit::fail(check, KEY, "version must be 1");
        for (std::string_view key : {"revision", "leaves", "draws"})
            if (!whole_in(sub.if_contains(key), 0.0, double(CAP - 1)))
                return validator_kit::fail(check, KEY,
                                           fill("%s must be a whole number from 0 to %d", {key, CAP - 1}));
        if (!whole_in(sub.if_contains("pity"), 0.0, double(PITY_MAX)))
            return validator_kit::fail(check, KEY,
                                       fill("pity must be a whole number from 0 to %d", {PITY_MAX}));
        return true;
    });
}

int64_t level(int64_t /*draws*/) {
    return 0;
}

List weights(int64_t /*draws*/) {
    return List(WEIGHTS.begin(), WEIGHTS.end());
}

List next_weights(int64_t draws, int64_t /*pity*/) {
    return weights(draws);
}

// Walks the content's skill table and keeps the ids whose catalogue row has the tier's rarity. The
// result follows the table's order, so reordering it changes which skill a given random pick
// yields.
std::vector<std::string> pool(const GameState &game, int tier) {
    std::vector<std::string> out;
    if (!game.data() || tier < 0 || size_t(tier) >= skill_rarity::ORDER.size())
        return out;
    const std::string_view name = skill_rarity::ORDER[size_t(tier)];
    const catalogue_skill_runtime::Catalogue &catalogue = catalogue_skill_runtime::catalogue(game);
    for (const auto &entry : game.data()->skills)
        if (const catalogue_skill_runtime::Row *row = catalogue.find(entry.key()); row && row->rarity == name)
            out.emplace_back(entry.key());
    return out;
}

int64_t card_cost(const GameState &game, std::string_view id, int64_t rank) {
    if (!game.data())
        return 1;
    const int grade = grade_of(game, id);
    const int64_t at = level_past_first(rank);
    int64_t cards = 1;
    // The last step reached wins, so steps must be listed by rising threshold. With steps at 0 and
    // 10, rank 10 compares as 9 and uses the first, rank 11 the second. With none reached the cost
    // stays at 1 card.
    for (const auto &[threshold, counts] : rules(*game.data()).card_steps)
        if (threshold <= at)
            cards = counts[size_t(grade)];
    return cards;
}

int64_t jade_cost(const GameState &game, std::string_view id, int64_t rank) {
    if (!game.data())
        return 0;
    const Rules &r = rules(*game.data());
    const int64_t at = level_past_first(rank);
    int64_t factor = 1;
    for (const auto &[threshold, f] : r.factor_steps)
        if (threshold <= at)
            factor = f;
    // A price list shorter than the grades serves the higher ones with its last entry: with three
    // prices, grade 5 takes the third.
    const int64_t base =
        r.price_base[std::clamp<size_t>(size_t(grade_of(game, id)), 0, r.price_base.size() - 1)];
    return base * factor;
}

// Only reads the state. The costs and holdings are filled in even when the upgrade is refused, so
// they can be shown beside the reason.
Dict quote(const GameState &game, std::string_view id) {
    const Dict sub = view(game.state());
    const int64_t rank = std::max<int64_t>(0, json::whole(json::rec(game.state(), "skill_ranks"), id));
    // A skill without a rank_max gets a cap of 1, so it is already at its maximum at rank 1.
    const int64_t cap =
        game.data() ? json::whole(json::rec(game.data()->skills, id), "rank_max", 1) : int64_t(1);
    const bool known = game.data() != nullptr;
    const int64_t cards = card_cost(game, id, rank);
    const int64_t jade = jade_cost(game, id, rank);
    const int64_t owned_cards = cards_held(game, id);
    const int64_t owned_jade = wallet(game, "hollow_jade");

    const std::vector<std::string> learned = game.available_skills();
    std::string refusal;
    // The first test that applies names the refusal, so the order decides what the player reads:
    // missing cards come before missing jade. A sub-state that fails valid also reads as a locked
    // skill, which keeps upgrade from building on it.
    if (!known || !sub_state_valid(game) || std::find(learned.begin(), learned.end(), id) == learned.end())
        refusal = "Skill locked";
    else if (counter(sub, "revision") >= CAP - 2)
        refusal = "Upgrade limit reached";
    else if (rank >= cap)
        refusal = "Maximum level";
    else if (owned_cards < cards)
        refusal = "More cards needed";
    else if (owned_jade < jade)
        refusal = "More Hollow Jade needed";
    else if (reward_pending(game))
        refusal = "Save pending reward first";

    Dict q;
    q["ok"] = refusal.empty();
    q["id"] = std::string(id);
    q["rank"] = rank;
    q["next_rank"] = rank + 1;
    q["cap"] = cap;
    q["cards"] = cards;
    q["owned_cards"] = owned_cards;
    q["jade"] = jade;
    q["owned_jade"] = owned_jade;
    q["owned_leaves"] = counter(sub, "leaves");
    q["leaves"] = 0;
    q["gold"] = 0;
    q["iron"] = 0;
    q["message"] = refusal;
    q["reason"] = refusal;
    return q;
}

Dict upgrade(GameState &game, std::string_view id) {
    const Dict q = quote(game, id);
    if (!json::flag(q, "ok"))
        return game.result(false, json::text(q, "message"));
    const std::string skill(id);
    // Taken before the first edit, because this is the state a failed commit has to go back to.
    // The new balances below come from the quote, so the amounts tested are the amounts spent.
    Dict previous = game.path_transaction_snapshot();

    Dict &wallets = game.state().rec_mut("wallets");
    wallets["hollow_jade"] = json::whole(q, "owned_jade") - json::whole(q, "jade");
    Dict sub = view(game.state());
    bump(sub, "revision");
    game.state()[KEY] = std::move(sub);
    Dict &cards = json::rec_mut(game.state().rec_mut("skill_acquisition"), "cards");
    cards[skill] = json::whole(q, "owned_cards") - json::whole(q, "cards");
    const int64_t next = json::whole(q, "next_rank");
    game.state().rec_mut("skill_ranks")[skill] = next;
    // Skill ranks feed the hero stats, through skill proficiency among others, so the new rank is
    // counted in before the save.
    game.recalculate();

    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, "Upgrade not saved. Materials kept.");
    return game.result(true, fill("%s · Lv.%d", {game.skill_name(skill), next}));
}

Dict summon_quote(const GameState &game, int64_t count, bool free) {
    const Dict sub = view(game.state());
    const bool allowed = allowed_count(count, free);
    const int64_t tickets = allowed ? ticket_price(count) : 0;
    const int64_t diamonds = tickets * DIAMONDS_PER_TICKET;
    // Tickets are used only when they cover the whole price; otherwise the whole price is in
    // diamonds, never a mix. With 9 tickets, a draw of 11 asks for 10 x DIAMONDS_PER_TICKET
    // diamonds.
    const bool by_ticket = wallet(game, "skill_ticket") >= tickets;
    const int64_t revision = counter(sub, "revision");
    const int64_t draws = counter(sub, "draws");

    // A free draw skips only the wallet test; the stage, the draw limit and a pending reward can
    // still refuse it. The limit asks for headroom of at least 11 draws, even for a single card.
    std::string refusal;
    if (!sub_state_valid(game) || !allowed)
        refusal = "Invalid draw";
    else if (json::whole(game.state(), "highest_stage") < 1)
        refusal = "Clear Stage 1";
    else if (revision >= CAP - 2 || draws > CAP - std::max<int64_t>(11, count))
        refusal = "Draw limit reached";
    else if (!free && !by_ticket && wallet(game, "diamond") < diamonds)
        refusal = "More Skill Summon Tickets needed";
    else if (reward_pending(game))
        refusal = "Save pending reward first";

    Dict q;
    q["ok"] = refusal.empty();
    q["cost"] = by_ticket ? tickets : diamonds;
    q["currency"] = by_ticket ? "skill_ticket" : "diamond";
    q["currency_label"] = by_ticket ? "Tickets" : "Diamonds";
    q["count"] = count;
    q["revision"] = revision;
    q["draws"] = draws;
    q["level"] = 1;
    q["pity"] = std::clamp<int64_t>(json::whole(sub, "pity"), 0, PITY_MAX);
    q["weights"] = weights(draws);
    q["next_weights"] = next_weights(draws, json::whole(sub, "pity"));
    q["guarantee_active"] = false;
    q["message"] = refusal;
    return q;
}

// Picks a skill with two numbers from the shared generator: a point from 0 to 9999 chooses the
// tier, then an even pick chooses within it. An empty string means the tier had no skill, and the
// first number is spent by then. sub changes only when track_draw is set.
std::string sample(GameState &game, Dict &sub, bool track_draw) {
    int64_t point = game.rng().randi_range(1, 10000) - 1;
    // The last tier is the fallback if the weights add up to less than 10000.
    int tier = int(WEIGHTS.size()) - 1;
    for (size_t t = 0; t < WEIGHTS.size(); ++t) {
        if (point < WEIGHTS[t]) {
            tier = int(t);
            break;
        }
        // Taking off each weight passed turns the point into an offset in the next tier. With
        // weights of, say, 6000 and 3000, a point of 7000 leaves 1000 and lands in the second
        // tier.
        point -= WEIGHTS[t];
    }
    const std::vector<std::string> candidates = pool(game, tier);
    if (candidates.empty())
        return "";
    const int64_t pick = game.rng().randi_range(0, int64_t(candidates.size()) - 1);
    if (track_draw) {
        bump(sub, "draws");
        sub["pity"] = 0;
    }
    return candidates[size_t(pick)];
}

Dict summon(GameState &game, int64_t count, int64_t revision, bool free) {
    const Dict q = summon_quote(game, count, free);
    if (!json::flag(q, "ok"))
        return game.result(false, json::text(q, "message"));
    // The caller passes the revision it was shown. Every committed draw or upgrade raises it, so
    // confirming the same offer twice is refused instead of paying twice.
    if (revision != json::whole(q, "revision"))
        return game.result(false, "Draw changed. Open again.");

    Dict previous = game.path_transaction_snapshot();
    // Set back on both failure paths, so trying again from the same state gives the same cards and
    // a failure cannot serve as a re-roll.
    const uint64_t old_rng = game.rng().state();
    const std::string currency = json::text(q, "currency");
    const int64_t cost = json::whole(q, "cost");
    if (!free) {
        Dict &wallets = game.state().rec_mut("wallets");
        wallets[currency] = wallet(game, currency) - cost;
    }

    Dict sub = view(game.state());
    std::vector<std::string> ids, learned;
    ids.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        const std::string id = sample(game, sub, true);
        // One card without room cancels the whole draw, the payment and the cards already granted
        // in this loop included. The count is read from the live state, so copies from this same
        // draw are counted.
        if (id.empty() || cards_held(game, id) >= CARD_CAP) {
            game.restore_path_snapshot(std::move(previous));
            game.rng().set_state(old_rng);
            return game.result(false, "Card inventory full. Nothing spent.");
        }
        if (grant_card(game, id))
            learned.push_back(id);
        ids.push_back(id);
    }
    // Once for the whole draw, whatever its size, while sample raised draws once per card.
    bump(sub, "revision");
    game.state()[KEY] = std::move(sub);
    if (!learned.empty())
        game.recalculate();

    if (!game.commit_path_transaction(std::move(previous))) {
        game.rng().set_state(old_rng);
        return game.result(false, "Draw not saved. Diamonds kept.");
    }
    // Reported only after the commit succeeded, so a draw that was taken back is not counted as
    // spending.
    if (!free && currency == "diamond")
        game.analytics().spend("diamond", cost, "skill_summon");
    return game.result(true, "Skill cards received.",
                       Dict{{"ids", texts(ids)}, {"learned", texts(learned)}, {"cost", cost}});
}

// The host is looked up again through its handle when the callback runs, and nothing happens if it
// or its game is gone by then. The revision dates from the request, so an upgrade or draw
// committed in between makes summon refuse. done receives refusals as well as successful results.
void advert_summon(ad_service::Host &host, int64_t revision, std::function<void(const Dict &)> done) {
    ad_service::show_at(host, ADVERT_PLACEMENT,
                        [handle = host.advert_handle(), revision, done = std::move(done)] {
                            ad_service::Host *h = ad_service::host_of(handle);
                            if (!h || !h->game())
                                return;
                            const Dict r = summon(*h->game(), ADVERT_CARDS, revision, true);
                            if (done)
                                done(r);
                        });
}

// Changes the state directly, with no snapshot or commit of its own. An empty record means nothing
// was paid and no random number was drawn.
Dict earn_chest(GameState &game) {
    if (!sub_state_valid(game))
        return {};
    Dict sub = view(game.state());
    const int64_t leaves = counter(sub, "leaves");
    if (counter(sub, "revision") >= CAP - 2 || counter(sub, "draws") >= CAP - 11)
        return {};
    // Near the cap the chest pays only what fits: with leaves at CAP - 4, at most 3 are added.
    const int64_t paid = std::min(LEAVES_PER_CHEST, CAP - 1 - leaves);
    sub["leaves"] = leaves + paid;
    bump(sub, "revision");
    // Untracked, so a chest card moves neither draws nor pity.
    const std::string id = sample(game, sub, false);
    game.state()[KEY] = std::move(sub);

    Dict chest{{"leaves", paid}, {"card", ""}, {"card_count", 0}, {"learned", false}};
    // A card without room is left out and the chest still pays its leaves. learned tells whether
    // the card taught the skill instead of joining its stack.
    if (!id.empty() && cards_held(game, id) < CARD_CAP) {
        chest["learned"] = grant_card(game, id);
        chest["card"] = id;
        chest["card_count"] = 1;
    }
    return chest;
}

} // namespace skill_progression
