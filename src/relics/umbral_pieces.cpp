/*
 * Turns spent mana into rolled pieces and carries them from the pending list to the worn slots and
 * on into hero stats. An action takes a local record from `view`, changes that copy and hands it
 * to `_commit`, so a refusal before that point changes nothing. Saved pieces are read through
 * `piece_of`, whose clamps later code relies on. A position in the pending list is what equipping
 * and dismantling take, and it goes stale once an earlier piece is removed. `apply_to_stats`
 * brings worn pieces, owned-value rows, resonance and level bonuses together.
 */
#include "relics/umbral_pieces.h"

#include "base/format.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace umbral_orb {

namespace {

const Dict *up_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

double up_number(const Dict &d, std::string_view key) {
    return json::finite_of(d, key).value_or(0.0);
}

// The inner max keeps the upper bound at 1 or more: `std::clamp` is undefined when its bounds
// cross, as they would with a content of zero levels.
int64_t up_level(const Content &c, const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "level", 1), 1, std::max<int64_t>(1, c.levels()));
}

int64_t up_fragments(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "fragments"), 0, LIMIT);
}

// Returns a reference, so the unknown type needs a static empty string to refer to. Callers take
// the empty string to mean that the piece has no element of its own.
const std::string &up_element_of(const Content &c, std::string_view type_id) {
    static const std::string none;
    const PieceType *t = c.type_def(type_id);
    return t ? t->element : none;
}

// Gives one piece per entry, a default one where the entry is no object, so an index into the
// saved list names the same piece here. `equip` depends on that.
std::vector<Piece> up_pieces(const List &list) {
    std::vector<Piece> out;
    out.reserve(list.size());
    for (const Value &v : list)
        out.push_back(piece_of(v));
    return out;
}

List up_list(const std::vector<Piece> &pieces) {
    List out;
    out.reserve(pieces.size());
    for (const Piece &p : pieces)
        out.emplace_back(to_json(p));
    return out;
}

// The worn piece of `type_id`, if any.
std::optional<Piece> up_worn(const Dict &record, std::string_view type_id) {
    const Value *v = json::rec(record, "slots").if_contains(type_id);
    if (!v || !v->is_object())
        return std::nullopt;
    return piece_of(*v);
}

// How many lines of `piece` have exactly `element`.
int64_t up_lines_of(const Piece &piece, std::string_view element) {
    return std::count_if(piece.options.begin(), piece.options.end(),
                         [&](const Line &l) { return l.element == element; });
}

// The empty check is for a piece of unknown type: its own element is empty and would otherwise
// match a line without an element and count it double.
double up_weight(const std::string &own, const Line &line) {
    return !own.empty() && line.element == own ? 2.0 : 1.0;
}

Dict up_refuse(GameState &game, std::string_view message) {
    return game.result(false, message);
}

} // namespace

// Pieces.

Piece piece_of(const Value &saved) {
    Piece p;
    const Dict *d = saved.if_object();
    if (!d)
        return p;
    p.type = json::text(*d, "type");
    // `dismantle_preview` uses this grade directly as an array index, so the clamp has to stay.
    p.grade = std::clamp<int64_t>(json::whole(*d, "grade"), 0, MYTHIC);
    // The ceiling also bounds what one worn piece can add to the sum in `total_level`.
    p.level = std::clamp<int64_t>(json::whole(*d, "level"), 0, 1'000'000);
    p.main = up_number(*d, "main");
    p.awaken = std::clamp<int64_t>(json::whole(*d, "awaken"), 0, 1000);
    if (const Value *options = d->if_contains("options"); options && options->is_array())
        for (const Value &line : options->get_array())
            if (const Dict *l = line.if_object())
                p.options.push_back(Line{json::text(*l, "element"), up_number(*l, "value")});
    return p;
}

Dict to_json(const Piece &piece) {
    List options;
    for (const Line &l : piece.options)
        options.emplace_back(Dict{{"element", l.element}, {"value", l.value}});
    return Dict{{"type", piece.type}, {"grade", piece.grade},          {"level", piece.level},
                {"main", piece.main}, {"options", std::move(options)}, {"awaken", piece.awaken}};
}

const std::string &grade_name(const Content &content, int64_t grade) {
    return content.grade_names[size_t(std::clamp<int64_t>(grade, 0, MYTHIC))];
}

// The generator is returned by value, so draws do not reach the record by themselves. `summon`
// stores `state_text()` afterwards; a caller that skips this gets the same draws again from a
// readable saved state.
Rng _rng(const GameState &game, const Dict &record) {
    Rng rng;
    const std::string saved = json::text(record, "rng_state");
    if (saved.empty() || !rng.set_state_text(saved))
        rng.set_state(game.entropy());
    return rng;
}

// With weights 50, 30 and 20 and a draw of 0.6, x starts at 60, drops to 10, then to -20, so index
// 1 is picked.
size_t _pick(Rng &rng, std::span<const double> weights) {
    if (weights.empty())
        return 0;
    double total = 0.0;
    for (double w : weights)
        total += w;
    double x = rng.randf() * total;
    for (size_t i = 0; i < weights.size(); ++i) {
        x -= weights[i];
        // Strictly below 0, so a draw of exactly 0 cannot land on a leading entry of weight 0.
        if (x < 0.0)
            return i;
    }
    // Reached when rounding leaves x at 0 or above, or when the weights add up to 0.
    return weights.size() - 1;
}

// The order of the draws is part of the result: moving, adding or removing one changes what a
// saved stream yields from there on. `content.grades` needs an entry for each index of `row.prob`,
// as the picked grade is used on it unchecked.
Piece roll(const Content &content, Rng &rng, int64_t orb_level) {
    const LevelRow &row = content.row(orb_level);
    Piece p;
    p.grade = int64_t(_pick(rng, row.prob));
    const int64_t types = int64_t(content.types.size());
    const int64_t type = rng.randi_range(0, std::max<int64_t>(0, types - 1));
    p.type = types > 0 ? content.types[size_t(type)].id : std::string();
    p.level = row.item_level;
    // Item levels count from 1 and the table from 0. A level beyond the table takes its last
    // entry: with 10 entries, level 12 reads index 9.
    const double base = content.item_levels.empty()
                            ? 0.0
                            : content.item_levels[size_t(
                                  std::clamp<int64_t>(p.level, 1, int64_t(content.item_levels.size())) - 1)];
    const Grade &grade = content.grades[size_t(p.grade)];
    const double r = rng.randf_range(content.main_low, content.main_high);
    // Adding 0.5 before the floor rounds to the nearest whole number. A base of 100, a factor of
    // 1.5 and a spread of 10 percent give 165.
    p.main = std::floor(base * grade.factor * (1.0 + r / 100.0) + 0.5);
    const int64_t elements = int64_t(content.option_elements.size());
    for (int64_t i = 0; i < grade.options; ++i) {
        Line line;
        const int64_t e = rng.randi_range(0, std::max<int64_t>(0, elements - 1));
        line.element = elements > 0 ? content.option_elements[size_t(e)] : std::string();
        // `_pick` knows only the weights, so its index is checked against the value table; a
        // position without a value makes a line worth 0.
        const size_t at = _pick(rng, content.option_probs);
        line.value = at < content.option_values.size() ? content.option_values[at] : 0.0;
        p.options.push_back(std::move(line));
    }
    return p;
}

// The filter.

bool passes_view(const Content &content, const Dict &record, const Piece &piece) {
    // Until the filter opens, a stored rule has no effect and the piece is kept.
    if (up_level(content, record) < content.open.filter)
        return true;
    const Value *rule_value = json::rec(record, "filter").if_contains(up_element_of(content, piece.type));
    const Dict *rule = rule_value ? rule_value->if_object() : nullptr;
    if (!rule || rule->empty())
        return true;
    if (piece.grade < json::whole(*rule, "grade"))
        return false;
    // Records whether at least one usable condition was seen. Malformed conditions and counts of 0
    // or less are skipped, and a rule left with none judges by grade alone.
    bool any = false;
    for (const Value &c : json::list(*rule, "options")) {
        const List *cond = c.if_array();
        if (!cond || cond->size() < 2 || !(*cond)[0].is_string())
            continue;
        const int64_t count = json::whole((*cond)[1]);
        if (count <= 0)
            continue;
        any = true;
        // Conditions are alternatives, so one that holds is enough. Under grade 3 with [fire, 2]
        // and [ice, 1], a grade 4 piece with a single ice line passes, while a grade 2 piece has
        // already failed. The element must match exactly, so an "all" line does not count as fire.
        if (up_lines_of(piece, (*cond)[0].get_string()) >= count)
            return true;
    }
    return !any;
}

bool passes(const GameState &game, const Piece &piece) {
    const Dict *record = up_record(game.state());
    return passes_view(doc(game), record ? *record : empty(), piece);
}

Dict summon(GameState &game, int64_t count) {
    const Content &c = doc(game);
    if (!unlocked(game))
        return game.result(
            false, content_unlocks::message(content_unlocks::gates(*game.data()), KEY, game.data().get()));
    Dict record = view(game.state());
    Rng rng = _rng(game, record);
    // Level and price are read once and hold for the whole batch.
    const int64_t at = up_level(c, record);
    const double price = c.row(at).cost;
    double mana = std::max(0.0, up_number(record, "mana"));
    double used = std::max(0.0, up_number(record, "used"));
    std::vector<Piece> pending = up_pieces(json::list(record, "pending"));
    List items;
    int64_t dismantled = 0;
    for (int64_t i = 0; i < count; ++i) {
        // Checked before each roll, so a batch may end early: 35 mana at a price of 10 pays for
        // three pieces of a requested five and leaves 5. A filtered piece costs mana too but takes
        // no pending room.
        if (mana < price || int64_t(pending.size()) >= PENDING_CAP)
            break;
        mana -= price;
        // Holds the running total at the largest finite double instead of letting it become
        // infinity.
        used = std::min(used + price, std::numeric_limits<double>::max());
        Piece p = roll(c, rng, at);
        // Has to come before the move into `pending` below. The list reports each rolled piece,
        // including those the filter destroys.
        items.emplace_back(to_json(p));
        if (passes_view(c, record, p))
            pending.push_back(std::move(p));
        else
            ++dismantled;
    }
    if (items.empty())
        return game.result(false, "Not enough Umbral Mana.");
    record["mana"] = mana;
    record["used"] = used;
    record["pending"] = up_list(pending);
    // Stored together with the mana and the pieces, so the next summon continues the stream after
    // these draws.
    record["rng_state"] = rng.state_text();
    return _commit(game, std::move(record), Dict{{"items", std::move(items)}, {"dismantled", dismantled}});
}

Dict set_filter(GameState &game, std::string_view element, int64_t grade, const List &options) {
    const Content &c = doc(game);
    Dict record = view(game.state());
    if (up_level(c, record) < c.open.filter)
        return game.result(false, fill("Opens at Umbral Orb Lv.%d.", {c.open.filter}));
    // Replaces the element's earlier rule as a whole. The grade is clamped here, but the
    // conditions are stored as given; `passes_view` sorts out malformed ones when it reads them.
    json::rec_mut(record, "filter")[element] =
        Dict{{"grade", std::clamp<int64_t>(grade, 0, MYTHIC)}, {"options", options}};
    return _commit(game, std::move(record));
}

// Comparing and wearing.

double main_value(const Content &content, const Piece &piece) {
    double add = 0.0;
    // Steps do not add up: the step equal to the piece's awakening supplies the full bonus. A main
    // of 200 with a `damage_add` of 30 gives 260, and an awakening without a row adds nothing.
    for (const AwakenStep &s : content.awaken)
        if (s.level == piece.awaken)
            add = s.damage_add;
    return piece.main * (1.0 + add / 100.0);
}

double option_weight(const Content &content, const Piece &piece, const Line &line) {
    return up_weight(up_element_of(content, piece.type), line);
}

// The factors rank main value first, then grade, then lines. Main 165, grade 3, an own-element
// line of 20 and another of 10 score 165000 + 30 + 0.5, the own line counting double. One point of
// main outweighs the whole grade range.
double power(const Content &content, const Piece &piece) {
    const std::string &own = up_element_of(content, piece.type);
    double lines = 0.0;
    for (const Line &l : piece.options)
        lines += l.value * up_weight(own, l);
    return main_value(content, piece) * 1000.0 + double(piece.grade) * 10.0 + 0.01 * lines;
}

// An empty slot loses to whatever is offered, while equal power does not count as better, so an
// identical piece is not swapped in.
bool better_than_equipped(const Content &content, const Dict &record, const Piece &piece) {
    const std::optional<Piece> worn = up_worn(record, piece.type);
    return !worn || power(content, piece) > power(content, *worn);
}

Dict equip(GameState &game, int64_t index) {
    const Content &c = doc(game);
    Dict record = view(game.state());
    std::vector<Piece> pending = up_pieces(json::list(record, "pending"));
    // An unknown type is refused before anything is moved, since the type becomes the slot's key
    // below.
    if (index < 0 || index >= int64_t(pending.size()) || !c.type_def(pending[size_t(index)].type))
        return game.result(false, "Unknown piece.");
    Piece piece = std::move(pending[size_t(index)]);
    pending.erase(pending.begin() + index);
    // The replaced piece does not return to the pending list; what remains of it is its awakening
    // or its fragments.
    if (const std::optional<Piece> old = up_worn(record, piece.type)) {
        // Awakening is either carried over or refunded, not both. With steps costing 10 and 20, an
        // old Mythic at step 2 passes step 2 to a new Mythic once inheriting is open; otherwise
        // its 30 fragments come back, up to LIMIT.
        if (up_level(c, record) >= c.open.inherit && old->awaken > 0 && piece.grade == MYTHIC)
            piece.awaken = old->awaken;
        else if (old->grade == MYTHIC)
            record["fragments"] = std::min(LIMIT, up_fragments(record) + spent_fragments(c, old->awaken));
    }
    Dict worn = to_json(piece);
    json::rec_mut(record, "slots")[piece.type] = worn;
    record["pending"] = up_list(pending);
    return _commit(game, std::move(record), Dict{{"item", std::move(worn)}});
}

Dict equip_best(GameState &game) {
    const Content &c = doc(game);
    bool equipped = false;
    for (const PieceType &type : c.types) {
        // Read again for each type because `equip` commits a new record and removes a pending
        // entry, which makes earlier indices stale.
        const Dict record = view(game.state());
        const List &pending = json::list(record, "pending");
        int64_t best = -1;
        double best_power = 0.0;
        for (size_t i = 0; i < pending.size(); ++i) {
            const Piece p = piece_of(pending[i]);
            if (p.type != type.id || !better_than_equipped(c, record, p))
                continue;
            const double pw = power(c, p);
            // The `best < 0` test admits the first candidate whatever its power. Ties keep the
            // earlier piece.
            if (best < 0 || pw > best_power) {
                best = int64_t(i);
                best_power = pw;
            }
        }
        if (best < 0)
            continue;
        // A failure here ends the run, but pieces equipped for earlier types stay committed.
        const Dict r = equip(game, best);
        if (!json::flag(r, "ok"))
            return r;
        equipped = true;
    }
    if (!equipped)
        return game.result(false, "Nothing better to equip.");
    return game.result(true, "");
}

std::vector<Stack> stacks(const List &pending) {
    std::vector<Stack> out;
    for (size_t i = 0; i < pending.size(); ++i) {
        Piece p = piece_of(pending[i]);
        // Compares all fields, including the order of the lines, so the same lines in another
        // order form a separate stack.
        auto it = std::find_if(out.begin(), out.end(), [&](const Stack &s) { return s.item == p; });
        if (it == out.end())
            out.push_back(Stack{std::move(p), {int64_t(i)}});
        else
            it->indices.push_back(int64_t(i));
    }
    return out;
}

DismantlePreview dismantle_preview(const Dict &state, int64_t keep_from) {
    DismantlePreview out;
    const Dict *record = up_record(state);
    if (!record)
        return out;
    // Uses the same test as `dismantle_below`, so for one state and one `keep_from` the preview
    // matches what is removed. A piece exactly at `keep_from` stays.
    for (const Value &v : json::list(*record, "pending")) {
        const Piece p = piece_of(v);
        if (p.grade < keep_from) {
            ++out.by_grade[size_t(p.grade)];
            ++out.remove;
        } else {
            ++out.keep;
        }
    }
    return out;
}

Dict dismantle(GameState &game, int64_t index) {
    Dict record = view(game.state());
    // Works on the raw saved values, so the remaining entries are written back unchanged rather
    // than normalised through `piece_of`.
    List pending = json::list(record, "pending");
    int64_t count = 0;
    if (index == -1) {
        count = int64_t(pending.size());
        pending.clear();
    } else if (index >= 0 && index < int64_t(pending.size())) {
        pending.erase(pending.begin() + index);
        count = 1;
    }
    // Covers an empty list as well as an index out of range.
    if (count == 0)
        return game.result(false, "Nothing to dismantle.");
    record["pending"] = std::move(pending);
    return _commit(game, std::move(record), Dict{{"count", count}});
}

Dict dismantle_below(GameState &game, int64_t keep_from) {
    Dict record = view(game.state());
    List kept;
    int64_t count = 0;
    for (const Value &v : json::list(record, "pending")) {
        if (piece_of(v).grade < keep_from)
            ++count;
        else
            kept.push_back(v);
    }
    if (count == 0)
        return game.result(false, "Nothing to dismantle.");
    record["pending"] = std::move(kept);
    return _commit(game, std::move(record), Dict{{"count", count}});
}

// Awakening.

int64_t awaken_cost(const Content &content, const Piece &piece) {
    // Looks for the step after the current one: a piece at 2 pays the cost of step 3. `awaken`
    // reads the negative result as the end of the table.
    for (const AwakenStep &s : content.awaken)
        if (s.level == piece.awaken + 1)
            return s.cost;
    return -1;
}

// Sums steps 1 to `step` and caps after each addition. With costs of 10, 20 and 40, step 2 gives
// 30. This is the amount `equip` and `reset_awaken` refund.
int64_t spent_fragments(const Content &content, int64_t step) {
    int64_t total = 0;
    for (const AwakenStep &s : content.awaken)
        if (s.level >= 1 && s.level <= step)
            total = std::min(LIMIT, total + s.cost);
    return total;
}

Dict awaken(GameState &game, std::string_view type_id) {
    const Content &c = doc(game);
    Dict record = view(game.state());
    std::optional<Piece> worn = up_worn(record, type_id);
    if (!worn || worn->grade != MYTHIC)
        return up_refuse(game, "Only Mythic pieces awaken.");
    if (up_level(c, record) < c.open.awaken)
        return game.result(false, fill("Opens at Umbral Orb Lv.%d.", {c.open.awaken}));
    const int64_t price = awaken_cost(c, *worn);
    if (price < 0)
        return up_refuse(game, "Fully awakened.");
    const int64_t held = up_fragments(record);
    if (held < price)
        return up_refuse(game, "Not enough Umbral Fragments.");
    record["fragments"] = held - price;
    // `worn` is a copy of the slot, so the raised step counts only once it is written back below.
    worn->awaken += 1;
    json::rec_mut(record, "slots")[type_id] = to_json(*worn);
    return _commit(game, std::move(record));
}

Dict reset_awaken(GameState &game, std::string_view type_id) {
    const Content &c = doc(game);
    // Reads the saved record directly, as nothing may change before the piece and the price are
    // checked. The grade is not asked for: a worn piece of lower grade with an awakening can be
    // reset too.
    const Dict *stored = up_record(game.state());
    std::optional<Piece> worn = stored ? up_worn(*stored, type_id) : std::nullopt;
    if (!worn || worn->awaken <= 0)
        return up_refuse(game, "Nothing to reset.");
    const int64_t price = c.awaken_reset_diamonds;
    if (std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), "diamond")) < price)
        return up_refuse(game, "Not enough Diamonds.");
    // Taken before the wallet is touched. The diamonds are deducted in the live state, unlike the
    // record, which is edited as a copy, so the snapshot must hold the balance from before the
    // payment.
    Dict snapshot = game.path_transaction_snapshot();
    Dict &wallets = game.state().rec_mut("wallets");
    wallets["diamond"] = std::max<int64_t>(0, json::whole(wallets, "diamond") - price);
    Dict record = view(game.state());
    // The refund is worked out from the old step, so it must come before `awaken` is set to 0.
    record["fragments"] = std::min(LIMIT, up_fragments(record) + spent_fragments(c, worn->awaken));
    worn->awaken = 0;
    json::rec_mut(record, "slots")[type_id] = to_json(*worn);
    Dict r = _commit_from(game, std::move(snapshot), std::move(record));
    // The spending is reported only after a successful commit, and a free reset reports none.
    if (json::flag(r, "ok") && price > 0)
        game.analytics().spend("diamond", price, "umbral_reset");
    return r;
}

// Resonance.

int64_t total_level(const Dict &state) {
    const Dict *record = up_record(state);
    if (!record)
        return 0;
    int64_t total = 0;
    for (const auto &kv : json::rec(*record, "slots"))
        total += piece_of(kv.value()).level;
    return total;
}

bool resonance_claimed(const Dict &state, int64_t index) {
    const Dict *record = up_record(state);
    if (!record)
        return false;
    for (const Value &v : json::list(*record, "resonance"))
        if (json::number_of(v) && json::whole(v, -1) == index)
            return true;
    return false;
}

std::vector<int64_t> resonance_ready(const Content &content, const Dict &state) {
    std::vector<int64_t> out;
    const Dict *record = up_record(state);
    // Without a record the empty one stands in, which `up_level` reads as level 1.
    if (up_level(content, record ? *record : empty()) < content.open.resonance)
        return out;
    const int64_t total = total_level(state);
    for (size_t i = 0; i < content.resonance.size(); ++i)
        if (content.resonance[i].total <= total && !resonance_claimed(state, int64_t(i)))
            out.push_back(int64_t(i));
    return out;
}

ResonanceTotals resonance_totals(const Content &content, const Dict &state) {
    ResonanceTotals out;
    const Dict *record = up_record(state);
    if (!record)
        return out;
    // An index the table no longer has adds nothing; one claimed twice counts once.
    std::set<int64_t> seen;
    for (const Value &v : json::list(*record, "resonance")) {
        const int64_t i = json::number_of(v) ? json::whole(v, -1) : -1;
        // The range test runs before the insert, and the insert reports whether the index is new.
        if (i < 0 || i >= int64_t(content.resonance.size()) || !seen.insert(i).second)
            continue;
        out.atk += content.resonance[size_t(i)].atk;
        out.hp += content.resonance[size_t(i)].hp;
        out.all += content.resonance[size_t(i)].all;
    }
    return out;
}

// Claims all ready nodes in one commit. `resonance_ready` leaves out claimed ones, so appending
// the indices adds no duplicates.
Dict claim_resonance(GameState &game) {
    const std::vector<int64_t> ready = resonance_ready(doc(game), game.state());
    if (ready.empty())
        return up_refuse(game, "No resonance node is ready.");
    Dict record = view(game.state());
    List &claimed = json::list_mut(record, "resonance");
    for (int64_t i : ready)
        claimed.emplace_back(i);
    return _commit(game, std::move(record), Dict{{"count", int64_t(ready.size())}});
}

// Bonuses.

LevelBonus level_bonus(const Content &content, const Dict &state) {
    return content.bonus(level(state, content));
}

OwnedValue owned_value(const Content &content, const Dict &state) {
    OwnedValue out;
    const Dict *record = up_record(state);
    if (!record || up_level(content, *record) < content.open.owned_value)
        return out;
    for (const auto &kv : json::rec(*record, "slots"))
        if (piece_of(kv.value()).grade == MYTHIC)
            ++out.mythic;
    const std::vector<OwnedRow> &rows = content.owned_value;
    if (out.mythic == 0 || rows.empty())
        return out;
    // One Mythic piece reads the first row, and counts beyond the table stay on the last.
    const size_t at = size_t(std::min<int64_t>(out.mythic, int64_t(rows.size())) - 1);
    // With row values 5, 10 and 8, the third carrying the amplify, two Mythic pieces give a main
    // bonus of 10; three keep that 10 and add 8 to `all`.
    if (rows[at].buff == 100.0) {
        out.all = rows[at].value;
        // The first row carrying the amplify has no main bonus before it.
        out.main = at > 0 ? rows[at - 1].value : 0.0;
    } else {
        out.main = rows[at].value;
    }
    return out;
}

// Meant to run once on freshly built stats: affinity, attack, health and regeneration build on
// their present values, so a second call would apply the bonuses twice. Without a record the stats
// stay untouched.
void apply_to_stats(HeroStats &stats, const Content &content, const Dict &state) {
    const Dict *record = up_record(state);
    if (!record)
        return;
    ElementFractions affinity = stats.witness_affinity;
    // Starts fresh rather than from `stats.orb_amplify`, which is overwritten at the end.
    ElementFractions amplify;
    const auto add = [](ElementFractions &to, std::string_view element, double v) {
        // "all" reaches each listed element, while an element id outside the table adds nothing.
        for (const auto &[id, member] : ELEMENT_FRACTIONS)
            if (element == "all" || element == id)
                to.*member += v;
    };
    const OwnedValue owned = owned_value(content, state);
    for (const auto &kv : json::rec(*record, "slots")) {
        const Piece p = piece_of(kv.value());
        const std::string &own = up_element_of(content, p.type);
        // A piece whose type has no element is left out entirely, its lines included.
        if (own.empty())
            continue;
        const double main = main_value(content, p);
        add(affinity, own, main / 100.0);
        // Both factors are percentages, hence 10000: a main of 200 adds 2.0 to the affinity, and
        // an owned bonus of 10 adds another 0.2.
        if (owned.main > 0.0)
            add(affinity, own, main * owned.main / 10000.0);
        for (const Line &l : p.options)
            if (!l.element.empty())
                add(amplify, l.element, l.value * up_weight(own, l) / 100.0);
    }
    if (owned.all > 0.0)
        add(amplify, "all", owned.all / 100.0);
    const ResonanceTotals res = resonance_totals(content, state);
    if (res.all > 0.0)
        add(amplify, "all", res.all / 100.0);
    stats.witness_affinity = affinity;
    stats.orb_amplify = amplify;
    const LevelBonus bonus = level_bonus(content, state);
    stats.orb_normal_damage = bonus.normal / 100.0;
    stats.orb_boss_damage = bonus.boss / 100.0;
    // The two attack bonuses are added before multiplying, so 10 and 5 percent give 1.15, not
    // 1.155. The clamp keeps an overflowing product finite.
    stats.attack = std::clamp(stats.attack * (1.0 + (bonus.attack + res.atk) / 100.0), 0.0, 1e300);
    stats.health = std::clamp(stats.health * (1.0 + res.hp / 100.0), 0.0, 1e300);
    stats.inscription_hp_regen *= 1.0 + bonus.recovery / 100.0;
}

} // namespace umbral_orb
