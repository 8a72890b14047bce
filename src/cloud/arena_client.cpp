/*
 * Holds the arena rules that need no server: points, daily fights, tiers, fighter snapshots and
 * their rating, owned cosmetics and preset pairs. A snapshot record can be taken two ways:
 * `fighter_error` reports the first bad value by its path, while `read_snapshot` refuses nothing
 * and clamps numbers into the same bounds. `rating` works on the clamped form, and `to_json`
 * writes the shape both of them read. The functions keep no state; what they need comes in as
 * arguments or from constant tables.
 */
#include "cloud/arena_client.h"

#include "base/find_row.h"
#include "base/format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace arena_client {

std::string message(std::string_view code) {
    return call_codes::message(code, ERRORS);
}

// The margin is a tenth of the player's own rating but at least 50, which matters below 500. At
// 1000 the ratings 900 to 1100 are equal and 899 is weaker; at 300 the equal range is 250 to 350.
std::string_view band_of(double mine, double theirs) {
    const double span = std::max(50.0, mine * 0.1);
    if (theirs < mine - span)
        return "weaker";
    if (theirs > mine + span)
        return "stronger";
    return "equal";
}

int64_t points_after(int64_t points, bool won, std::string_view band) {
    int64_t delta = LOSS_POINTS;
    if (won) {
        // A win against a band missing from the table earns 0 instead of keeping the loss's
        // change.
        delta = 0;
        for (const BandPoints &row : WIN_POINTS)
            if (row.band == band)
                delta = row.points;
    }
    // Points come from a server record: a sum past the range stops at its end.
    const __int128 sum = static_cast<__int128>(points) + delta;
    // Clamped while still wide, as narrowing first could wrap. The lower end keeps a loss from
    // taking the total below 0.
    return static_cast<int64_t>(std::clamp<__int128>(sum, 0, std::numeric_limits<int64_t>::max()));
}

FightsLeft fights_left(const Dict &record, std::string_view today) {
    int64_t used = 0;
    int64_t ad = 0;
    // A record of another day counts as unused, so nothing has to reset it at the day's change.
    if (json::text(record, "day") == today) {
        // Counts past any real day's stay far from overflowing the sum below.
        constexpr int64_t CAP = 1'000'000'000;
        used = std::clamp<int64_t>(json::whole(record, "used"), 0, CAP);
        ad = std::clamp<int64_t>(json::whole(record, "ad"), 0, CAP);
    }
    FightsLeft out;
    out.left = std::max<int64_t>(0, DAILY_FIGHTS + ad - used);
    // Each watched ad adds one fight: with `DAILY_FIGHTS` used and `ad` at 1, one is left. The
    // next ad is offered only when that one is gone too and fewer than `AD_FIGHTS` were counted
    // today.
    out.ad_ready = out.left == 0 && ad < AD_FIGHTS;
    return out;
}

const Tier *tier_for(int64_t place) {
    // Both ends of a tier belong to it, and the first match wins.
    for (const Tier &tier : TIERS)
        if (tier.from <= place && place <= tier.to)
            return &tier;
    return nullptr;
}

const ShopRow *shop_item(std::string_view id) {
    return find_row::where(SHOP, &ShopRow::id, id);
}

namespace {

// How one number of a snapshot is judged and read.
struct Bound {
    std::string_view key;
    double lo, hi;
    bool required;
};
// `read_snapshot` repeats these bounds field by field, so a bound changed here must change there
// too, or a snapshot that passes the check would be read as different numbers.
constexpr std::array<Bound, 7> FIGHTER_BOUNDS = {{
    {"attack", 0.0, MAX_ATTACK, true},
    {"hp", 0.0, MAX_HP, true},
    {"attack_speed", 0.0, MAX_ATTACK_SPEED, false},
    {"crit", 0.0, 1.0, false},
    {"crit_mult", MIN_CRIT_MULT, MAX_CRIT_MULT, false},
    {"dmg_mult", 0.0, MAX_DMG_MULT, false},
    {"heal_per_s", 0.0, MAX_HEAL_PER_S, false},
}};

// "" when `key` of `d` is missing (and may be) or a finite number within [lo, hi].
std::string number_error(const Dict &d, std::string_view key, double lo, double hi, bool required,
                         std::string_view where) {
    const Value *v = d.if_contains(key);
    if (!v)
        return required ? fill("%s%s: missing", {where, key}) : "";
    const std::optional<double> x = json::number_of(*v);
    if (!x)
        return fill("%s%s: not a number", {where, key});
    // Must come before the range test: NaN compares false with both ends and would pass as in
    // range.
    if (!std::isfinite(*x))
        return fill("%s%s: not finite", {where, key});
    if (*x < lo || *x > hi)
        return fill("%s%s: out of range", {where, key});
    return "";
}

std::string skill_error(const Value &entry, size_t index) {
    const std::string where = fill("skills[%d].", {static_cast<int64_t>(index)});
    const Dict *s = entry.if_object();
    if (!s)
        return fill("skills[%d]: not a record", {static_cast<int64_t>(index)});
    // A negative coefficient would heal the foe past its health.
    if (std::string e = number_error(*s, "coef", 0.0, MAX_COEF, false, where); !e.empty())
        return e;
    if (std::string e = number_error(*s, "hits", 1.0, static_cast<double>(MAX_HITS), false, where);
        !e.empty())
        return e;
    if (std::string e = number_error(*s, "cooldown", 0.0, std::numeric_limits<double>::max(), false, where);
        !e.empty())
        return e;
    // A cooldown of 0 means the skill has none and is allowed; only values between 0 and
    // `MIN_COOLDOWN` are refused. `read_skill` raises those to the minimum instead.
    if (const double cd = json::num(*s, "cooldown"); cd > 0.0 && cd < MIN_COOLDOWN)
        return where + "cooldown: out of range";
    return number_error(*s, "every", 0.0, static_cast<double>(MAX_EVERY), false, where);
}

// A finite reading of `key` clamped into [lo, hi]; missing, unreadable and non-finite give `def`.
double clamped(const Dict &d, std::string_view key, double lo, double hi, double def) {
    const std::optional<double> x = json::finite_of(d, key);
    return x ? std::clamp(*x, lo, hi) : def;
}

Skill read_skill(const Value &entry) {
    Skill out;
    const Dict *s = entry.if_object();
    // An entry that is no record still becomes a default skill, so the list keeps its length and
    // order.
    if (!s)
        return out;
    if (const Value *id = s->if_contains("id"); id && id->is_string())
        out.id = std::string(id->get_string());
    out.coef = clamped(*s, "coef", 0.0, MAX_COEF, 0.0);
    // Clamped as a double before the cast, which would be undefined for a value out of range. The
    // fraction is cut off, so 1.9 hits become 1.
    out.hits = static_cast<int64_t>(clamped(*s, "hits", 1.0, static_cast<double>(MAX_HITS), 1.0));
    const double cd = clamped(*s, "cooldown", 0.0, std::numeric_limits<double>::max(), 0.0);
    out.cooldown = cd > 0.0 ? std::max(cd, MIN_COOLDOWN) : 0.0;
    out.every = static_cast<int64_t>(clamped(*s, "every", 0.0, static_cast<double>(MAX_EVERY), 0.0));
    return out;
}

} // namespace

std::string fighter_error(const Dict &snap) {
    for (const Bound &b : FIGHTER_BOUNDS)
        if (std::string e = number_error(snap, b.key, b.lo, b.hi, b.required, ""); !e.empty())
            return e;
    if (const Value *v = snap.if_contains("skills")) {
        const List *skills = v->if_array();
        if (!skills)
            return "skills: not a list";
        // The check refuses a longer list, where `read_snapshot` takes the first `MAX_SKILLS` and
        // ignores the rest.
        if (skills->size() > MAX_SKILLS)
            return "skills: too many";
        for (size_t i = 0; i < skills->size(); ++i)
            if (std::string e = skill_error((*skills)[i], i); !e.empty())
                return e;
    }
    // A familiar that is no record is passed over as if absent, in `read_snapshot` as well,
    // whereas `skills` of a wrong type is an error.
    if (const Value *v = snap.if_contains("familiar"); v && v->is_object()) {
        const Dict &f = v->get_object();
        if (std::string e = number_error(f, "coef", 0.0, MAX_COEF, false, "familiar."); !e.empty())
            return e;
        if (std::string e = number_error(f, "every_s", MIN_EVERY_S, std::numeric_limits<double>::max(), false,
                                         "familiar.");
            !e.empty())
            return e;
    }
    return "";
}

Snapshot read_snapshot(const Dict &snap) {
    Snapshot out;
    // Each field's own initial value is the fallback, so a missing or unreadable number leaves the
    // default of `Snapshot`.
    out.attack = clamped(snap, "attack", 0.0, MAX_ATTACK, out.attack);
    out.hp = clamped(snap, "hp", 0.0, MAX_HP, out.hp);
    out.attack_speed = clamped(snap, "attack_speed", 0.0, MAX_ATTACK_SPEED, out.attack_speed);
    out.crit = clamped(snap, "crit", 0.0, 1.0, out.crit);
    out.crit_mult = clamped(snap, "crit_mult", MIN_CRIT_MULT, MAX_CRIT_MULT, out.crit_mult);
    out.dmg_mult = clamped(snap, "dmg_mult", 0.0, MAX_DMG_MULT, out.dmg_mult);
    out.heal_per_s = clamped(snap, "heal_per_s", 0.0, MAX_HEAL_PER_S, out.heal_per_s);
    const List &skills = json::list(snap, "skills");
    for (size_t i = 0; i < skills.size() && i < MAX_SKILLS; ++i)
        out.skills.push_back(read_skill(skills[i]));
    if (const Value *v = snap.if_contains("familiar"); v && v->is_object()) {
        const Dict &f = v->get_object();
        Familiar fam;
        fam.coef = clamped(f, "coef", 0.0, MAX_COEF, fam.coef);
        fam.every_s = clamped(f, "every_s", MIN_EVERY_S, std::numeric_limits<double>::max(), fam.every_s);
        out.familiar = fam;
    }
    return out;
}

Dict to_json(const Snapshot &snap) {
    List skills;
    for (const Skill &s : snap.skills)
        skills.emplace_back(Dict{
            {"id", s.id}, {"coef", s.coef}, {"hits", s.hits}, {"cooldown", s.cooldown}, {"every", s.every}});
    Dict out{{"attack", snap.attack},
             {"hp", snap.hp},
             {"attack_speed", snap.attack_speed},
             {"crit", snap.crit},
             {"crit_mult", snap.crit_mult},
             {"dmg_mult", snap.dmg_mult},
             {"heal_per_s", snap.heal_per_s},
             {"skills", std::move(skills)}};
    // Left out when there is none, because `read_snapshot` takes any record under this key as a
    // familiar.
    if (snap.familiar)
        out["familiar"] = Dict{{"coef", snap.familiar->coef}, {"every_s", snap.familiar->every_s}};
    return out;
}

// The root of damage per second times health; healing and the familiar don't count. With attack
// 100, speed 1, crit 0.5 and crit_mult 2 the plain hits give 150. A skill of coef 2 with 3 hits
// and a cooldown of 6 adds 100 * 2 * 3 / 6 = 100. At dmg_mult 1 and 1000 health that is the root
// of 250 * 1000, so 500.
double rating(const Snapshot &snap) {
    constexpr double MAX = std::numeric_limits<double>::max();
    const double speed = snap.attack_speed;
    const double attack = snap.attack;
    double sum = attack * speed * (1.0 + snap.crit * (snap.crit_mult - 1.0));
    for (const Skill &s : snap.skills) {
        // A skill without a cooldown is timed by attacks: `every` 4 at speed 2 is one use in 2
        // seconds. The floors of 0.2 here and 0.5 below keep speed 0 or `every` 0 from dividing by
        // zero.
        const double period =
            s.cooldown > 0.0 ? s.cooldown : static_cast<double>(s.every) / std::max(0.2, speed);
        sum += attack * s.coef * static_cast<double>(s.hits) / std::max(0.5, period);
    }
    // At the bounds the product overflows: it saturates, and the root is taken in two halves.
    const double dps = std::min(std::max(0.0, std::min(sum, MAX) * snap.dmg_mult), MAX);
    // The sum was capped before the multiplier because infinity times a `dmg_mult` of 0 would be
    // NaN.
    const double power = dps * snap.hp;
    return std::isfinite(power) ? std::sqrt(power) : std::sqrt(dps) * std::sqrt(snap.hp);
}

double rating(const Dict &snap) {
    return rating(read_snapshot(snap));
}

std::vector<std::string> clean_owned(const Value &items) {
    std::vector<std::string> out;
    const List *list = items.if_array();
    if (!list)
        return out;
    for (const Value &v : *list) {
        if (!v.is_string())
            continue;
        const std::string_view id = v.get_string();
        const bool known = std::find(COSMETICS.begin(), COSMETICS.end(), id) != COSMETICS.end();
        // Repeats are dropped and the first appearance sets the order.
        if (known && std::find(out.begin(), out.end(), id) == out.end())
            out.emplace_back(id);
    }
    return out;
}

Owned load_owned(const cloud_meta::Meta &meta) {
    const Dict &copy = meta.arena_owned;
    const Value *uid = copy.if_contains("uid");
    const Value *items = copy.if_contains("items");
    // The copy counts only for the account the meta record belongs to. Another account's copy, or
    // an empty uid, gives an empty set under the meta's uid.
    if (!meta.uid.empty() && uid && uid->is_string() && uid->get_string() == meta.uid && items &&
        items->is_array())
        return Owned{meta.uid, clean_owned(*items)};
    return Owned{meta.uid, {}};
}

// Looks at the items alone; the overload taking `OnlineSocial` compares the account first.
bool owns_cosmetic(const Owned &owned, std::string_view id) {
    return std::find(owned.items.begin(), owned.items.end(), id) != owned.items.end();
}

Dict to_json(const Owned &owned) {
    List items;
    for (const std::string &id : owned.items)
        items.emplace_back(id);
    return Dict{{"uid", owned.uid}, {"items", std::move(items)}};
}

// Gives the attack and defence presets, in that order. With active preset 1 filled and preset 2
// empty, a stored [2, -1] becomes {1, -1}: the empty preset falls back to the active one, while -1
// is kept as a valid choice of none. If the active preset is empty too, the fallback itself is -1.
std::array<int64_t, 2> presets_pair(const Value &stored, int64_t active, const PresetFilled &filled) {
    const int64_t fallback = filled(active) ? active : -1;
    const List *list = stored.if_array();
    if (!list || list->size() != 2)
        return {fallback, fallback};
    std::array<int64_t, 2> out{};
    for (size_t i = 0; i < 2; ++i) {
        const Value &v = (*list)[i];
        const int64_t index = json::is_number(v) ? json::whole(v, fallback) : fallback;
        // -1 is tested first, so `filled` isn't asked about it.
        out[i] = index == -1 || filled(index) ? index : fallback;
    }
    return out;
}

} // namespace arena_client
