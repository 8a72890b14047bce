/*
 * Makes stages and regions past the authored ones, without end up to a horizon, by copying earlier
 * stages and scaling their numbers. The settings document is read and checked into a Config;
 * `extend` then builds one Ladder from the last authored stage, the database keeps it, and
 * `ensure` tells how far stages may go. Records are made on demand: `stage_record` copies a
 * template, takes its running values from the ladder, then applies wave density and the stage
 * curve. The ladder's checkpoints are the one thing that changes after it is built, and they are
 * filled under a lock.
 */
#include "game/stage_cycles.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/wave_density.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace stage_cycles {
namespace {

// Ceiling of the running values, far enough below the largest real (about 1.8e308) that adding to
// a capped value stays finite.
constexpr double CAP = 1e300;
// Indexed by the last digit; the empty first entry lets a multiple of ten end after its X's.
constexpr const char *ROMAN[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};

// Brings a value into 0..CAP: NaN and negatives become 0, infinity becomes CAP. NaN needs its own
// test, because std::min would hand it back.
double cycles_bounded(double v) {
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return std::min(v, CAP);
}

// Rounds to a whole amount, halves upward (2.5 gives 3). Below 2^53 it is stored as an integer;
// from there on it stays a real, since values up to 1e300 do not fit an int64_t.
Value whole_value(double v) {
    double r = std::round(cycles_bounded(v));
    if (r < 9007199254740992.0)
        return Value(int64_t(r));
    return Value(r);
}

// The record at `key` of `d` ("where" names it in errors); null when it is absent or wrong.
const Dict *cycles_record(const Dict &d, std::string_view key, const std::string &where,
                          std::vector<std::string> &errors) {
    const Value *v = d.if_contains(key);
    if (v && !v->is_object())
        errors.push_back(content_error::line(PATH, where, "not a record"));
    return v ? v->if_object() : nullptr;
}

// The list at `key`, or null when it is absent or of another kind. The key alone names it in
// errors, as these lists stand at the top of the document.
const List *cycles_list(const Dict &d, std::string_view key, std::vector<std::string> &errors) {
    const Value *v = d.if_contains(key);
    if (v && !v->is_array())
        errors.push_back(content_error::line(PATH, key, "not a list"));
    return v ? v->if_array() : nullptr;
}

// A text at `key` into `out`; a missing key leaves it as it is.
void cycles_text(const Dict &d, std::string_view key, std::string &out, const std::string &where,
                 std::vector<std::string> &errors) {
    if (const Value *v = d.if_contains(key)) {
        if (v->is_string())
            out = std::string(v->get_string());
        else
            errors.push_back(content_error::line(PATH, where, "not a text"));
    }
}

// A whole number of at least 0 at `key` into `out`, held at HORIZON_LIMIT.
void cycles_count(const Dict &d, std::string_view key, int64_t &out, const std::string &where,
                  std::vector<std::string> &errors) {
    if (const Value *v = d.if_contains(key)) {
        // A refused value leaves `out` at its default. An accepted one may still exceed
        // HORIZON_LIMIT and is lowered to it without an error, which keeps later sums of two
        // counts far from overflow.
        if (validator_kit::whole_in(v, 0.0, 1e15))
            out = std::min<int64_t>(json::whole(*v), HORIZON_LIMIT);
        else
            errors.push_back(content_error::line(PATH, where, "must be a whole number of at least 0"));
    }
}

// What the stage milestones read of one milestone: its cadence, title and reward lines.
void cycles_milestone(const Dict &milestones, std::string_view key, std::vector<std::string> &errors) {
    const std::string where = "milestones." + std::string(key);
    const Dict *m = cycles_record(milestones, key, where, errors);
    if (!m)
        return;
    // The values read here are dropped. Only the checks matter, because `parse` keeps the
    // milestones record as it was written.
    int64_t every = 0;
    cycles_count(*m, "every", every, where + ".every", errors);
    std::string title;
    cycles_text(*m, "title", title, where + ".title", errors);
    const Value *rewards = m->if_contains("rewards");
    if (rewards && !rewards->is_array()) {
        errors.push_back(content_error::line(PATH, where + ".rewards", "not a list"));
        return;
    }
    // A missing rewards list is allowed and gives no rounds of this loop.
    for (size_t i = 0; rewards && i < rewards->get_array().size(); ++i) {
        const std::string line = fill("%s.rewards[%d]", {where, int64_t(i)});
        const Dict *reward = rewards->get_array()[i].if_object();
        if (!reward) {
            errors.push_back(content_error::line(PATH, line, "not a record"));
            continue;
        }
        std::string type;
        cycles_text(*reward, "type", type, line + ".type", errors);
        // Both numbers are only checked, so one variable serves for the two.
        double number = 0.0;
        content_error::finite(*reward, "amount", number, PATH, line + ".", errors);
        content_error::finite(*reward, "round", number, PATH, line + ".", errors);
    }
}

// A missing or wrong record, or a missing number in it, leaves the defaults of Ratio in place.
Ratio cycles_ratio(const Dict &curve, std::string_view key, std::vector<std::string> &errors) {
    Ratio r;
    const std::string where = "curve." + std::string(key);
    if (const Dict *d = cycles_record(curve, key, where, errors)) {
        content_error::finite(*d, "floor", r.floor, PATH, where + ".", errors);
        content_error::finite(*d, "start", r.start, PATH, where + ".", errors);
        content_error::finite(*d, "decay_stages", r.decay, PATH, where + ".", errors);
    }
    return r;
}

// The whole number after "region_", or 0.
int64_t region_number(std::string_view id) {
    constexpr std::string_view prefix = "region_";
    if (id.substr(0, prefix.size()) != prefix)
        return 0;
    // Digits only: "region_07" gives 7, while "region_2b" and an id without the prefix give 0.
    // Callers treat 0 as a layout without a template.
    int64_t n = 0;
    for (char c : id.substr(prefix.size())) {
        // The size test comes before the multiplication: n is at most 1,000,000,000 here, so the
        // next value is at most 10,000,000,009 and cannot overflow.
        if (c < '0' || c > '9' || n > 1'000'000'000)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// An id without the prefix is returned whole, so the leader ids built from it are never left
// without a region part.
std::string text_after_prefix(std::string_view id) {
    constexpr std::string_view prefix = "region_";
    return std::string(id.substr(0, prefix.size()) == prefix ? id.substr(prefix.size()) : id);
}

} // namespace

// A generated region shows a biome again under a new id and tier: foes, boss and art readiness
// come from the biome's own record, tint and name suffix from the tier. A tier without a name adds
// neither the suffix nor the dot.
Dict region_of_biome(const Dict &biome_region, std::string_view biome_id, int64_t index, int64_t tier,
                     const Dict &info) {
    std::string base = json::text(biome_region, "name_en", biome_id);
    std::string tier_name = json::text(info, "name");
    Dict out{{"id", ContentDB::region_id(index)},
             {"index", index},
             {"published", true},
             {"generated", true},
             {"name_en", tier_name.empty() ? base : fill("%s · %s", {base, tier_name})},
             {"name_tr", base},
             {"template_region_id", biome_id},
             {"tier", tier},
             {"tint", json::text(info, "tint", WHITE)},
             {"enemy_ids", json::list(biome_region, "enemy_ids")},
             {"boss_id", biome_region.contains("boss_id") ? biome_region.at("boss_id") : Value(nullptr)},
             {"stage_count", 20},
             {"art_ready", json::flag(biome_region, "art_ready", false)}};
    return out;
}

double Ratio::at(double steps) const {
    double r = floor + (start - floor) * std::exp(-steps / std::max(1.0, decay));
    return std::isfinite(r) ? r : 1.0;
}

// Collects errors instead of stopping, and a field that is missing or wrong keeps its default, so
// the Config returned is complete in either case.
Config parse(const Dict &doc, std::vector<std::string> &errors) {
    Config c;
    if (const Value *v = doc.if_contains("enabled"); v && !v->is_bool())
        errors.push_back(content_error::line(PATH, "enabled", "not true or false"));
    cycles_count(doc, "initial_horizon", c.initial_horizon, "initial_horizon", errors);
    cycles_count(doc, "horizon_ahead", c.horizon_ahead, "horizon_ahead", errors);
    if (const Dict *curve = cycles_record(doc, "curve", "curve", errors)) {
        c.health = cycles_ratio(*curve, "health", errors);
        c.attack = cycles_ratio(*curve, "attack", errors);
        c.gold = cycles_ratio(*curve, "gold", errors);
        c.xp = cycles_ratio(*curve, "xp", errors);
        content_error::finite(*curve, "defense_add", c.defense_add, PATH, "curve.", errors);
        content_error::finite(*curve, "ash_iron_add", c.ash_iron_add, PATH, "curve.", errors);
    }
    if (const List *tiers = cycles_list(doc, "tiers", errors))
        for (size_t i = 0; i < tiers->size(); ++i) {
            const std::string where = fill("tiers[%d]", {int64_t(i)});
            Tier tier;
            if (const Dict *row = (*tiers)[i].if_object()) {
                cycles_text(*row, "name", tier.name, where + ".name", errors);
                cycles_text(*row, "tint", tier.tint, where + ".tint", errors);
            } else {
                errors.push_back(content_error::line(PATH, where, "not a record"));
            }
            // Added even when the row is wrong: a tier is found by its position, and leaving one
            // out would shift those behind it. Wrong tints and extra biomes are left out instead.
            c.tiers.push_back(std::move(tier));
        }
    if (const List *tints = cycles_list(doc, "torment_tints", errors))
        for (size_t i = 0; i < tints->size(); ++i) {
            if ((*tints)[i].is_string())
                c.torment_tints.emplace_back((*tints)[i].get_string());
            else
                errors.push_back(
                    content_error::line(PATH, fill("torment_tints[%d]", {int64_t(i)}), "not a text"));
        }
    if (const List *extras = cycles_list(doc, "extra_biomes", errors))
        for (size_t i = 0; i < extras->size(); ++i) {
            const std::string where = fill("extra_biomes[%d]", {int64_t(i)});
            const Dict *row = (*extras)[i].if_object();
            if (!row) {
                errors.push_back(content_error::line(PATH, where, "not a record"));
                continue;
            }
            ExtraBiome extra;
            cycles_text(*row, "region_id", extra.region_id, where + ".region_id", errors);
            cycles_text(*row, "layout_from", extra.layout_from, where + ".layout_from", errors);
            c.extra_biomes.push_back(std::move(extra));
        }
    if (const Dict *warden = cycles_record(doc, "warden", "warden", errors)) {
        // An empty warden record counts as none.
        c.has_warden = !warden->empty();
        cycles_count(*warden, "every", c.warden_every, "warden.every", errors);
        cycles_count(*warden, "offset", c.warden_offset, "warden.offset", errors);
        cycles_text(*warden, "boss_id", c.warden_boss, "warden.boss_id", errors);
    }
    if (const Dict *milestones = cycles_record(doc, "milestones", "milestones", errors)) {
        cycles_milestone(*milestones, "tier_end", errors);
        cycles_milestone(*milestones, "warden", errors);
        // Kept whole, as written, for whoever shows the milestones; the calls above only checked
        // it.
        c.milestones = *milestones;
    }
    // Switched off, the document counts for nothing; its values are still checked.
    if (json::flag(doc, "enabled"))
        c.enabled = true;
    else
        c = Config{};
    return c;
}

// The pointer loses its type here, so the type made must stay the one that `config` asks for.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document read = content_error::read(files, PATH, errors);
    return std::make_shared<Config>(parse(read.doc, errors));
}

const Config &config(const ContentDB &db) {
    return content_document::of<Config>(db.document(CONTENT));
}

// Tens as X's, then the last digit: 14 gives X + IV. There is no sign above X, so 40 is XXXX.
// Stage names ask for 1 to 20 and tier names for at most 10; the cap of 1000 X's keeps a huge
// number from making a huge text.
std::string _roman(int64_t n) {
    if (n <= 0)
        return "";
    std::string out(size_t(std::min<int64_t>(n / 10, 1000)), 'X');
    out += ROMAN[n % 10];
    return out;
}

// Tiers before the last listed one have their own name and tint; from the last one on, its name
// repeats with a growing number. With four tiers, tiers 0 to 2 are plain, tier 3 is the last name
// with I (3 - 4 + 2 = 1), tier 12 has X and tier 13 has 11. A negative tier reads as the first.
Dict tier_info(const Config &cfg, int64_t tier) {
    const std::vector<Tier> &tiers = cfg.tiers;
    const int64_t s = int64_t(tiers.size());
    if (s == 0)
        return Dict{{"name", ""}, {"tint", WHITE}};
    if (tier < s - 1) {
        const Tier &e = tiers[size_t(std::max<int64_t>(0, tier))];
        return Dict{{"name", e.name}, {"tint", e.tint}};
    }
    const Tier &last = tiers[size_t(s - 1)];
    int64_t level = tier - s + 2;
    std::string numeral = level <= 10 ? _roman(level) : std::to_string(level);
    const std::vector<std::string> &tints = cfg.torment_tints;
    // The torment tints go round: with three of them, levels 1 and 4 share the first. Without any,
    // the last tier's tint stays.
    const std::string &tint = tints.empty() ? last.tint : tints[size_t((level - 1) % int64_t(tints.size()))];
    return Dict{{"name", last.name + " " + numeral}, {"tint", tint}};
}

// The biomes in the order in which generated regions go through them: authored regions first, each
// its own layout, then the usable extras. A biome's place here decides which regions it gets, so
// adding, dropping or moving one changes the generated stages.
List biome_list(const ContentDB &db, const Config &cfg, int64_t authored_biomes) {
    List out;
    for (int64_t i = 0; i < authored_biomes; ++i)
        out.emplace_back(
            Dict{{"region_id", ContentDB::region_id(i + 1)}, {"layout", i + 1}, {"extra", false}});
    for (const ExtraBiome &extra : cfg.extra_biomes) {
        const Dict &region = json::rec(db.regions, extra.region_id);
        // An extra biome without art, foes or a known boss is passed over without an error, since
        // its stages could not be filled.
        if (!json::flag(region, "art_ready") || json::list(region, "enemy_ids").empty() ||
            !db.bosses.contains(json::text(region, "boss_id")))
            continue;
        out.emplace_back(Dict{
            {"region_id", extra.region_id}, {"layout", region_number(extra.layout_from)}, {"extra", true}});
    }
    return out;
}

// Gives a stage copied from another region the foes, terminal and name of `region`, keeping the
// waves' layout. `local` is the stage's place in its region, from 1.
void _reskin(const ContentDB &db, Dict &row, const Dict &region, int64_t local) {
    std::vector<std::string> own;
    for (const auto &e : json::list(region, "enemy_ids"))
        if (e.is_string())
            own.emplace_back(e.as_string());
    std::map<std::string, std::string, std::less<>> by_role;
    auto role_of = [&](std::string_view id) {
        return json::text(json::rec(db.enemies, id), "role", "normal");
    };
    // When two foes share a role, the later one in the region's list stands for it.
    for (const auto &id : own)
        by_role[role_of(id)] = id;

    // Picks the region's foe for a template foe: same role first, then the role without "ranged_",
    // then "ranged" for any caster. For "ranged_caster" that tries "ranged_caster", "caster" and
    // "ranged". If none fits, `salt` picks by turn; a region without foes keeps the template's
    // own.
    auto pick = [&](const std::string &source, int64_t salt) -> std::string {
        if (own.empty())
            return source;
        std::string role = role_of(source);
        std::string bare = role.rfind("ranged_", 0) == 0 ? role.substr(7) : role;
        std::string third = role.find("caster") != std::string::npos ? "ranged" : role;
        for (const std::string *r : {&role, &bare, &third})
            if (auto it = by_role.find(*r); it != by_role.end())
                return it->second;
        // With three foes, salt 4 takes index 1. The choice uses no chance, so a stage comes out
        // the same each time it is made.
        return own[size_t(salt % int64_t(own.size()))];
    };

    int64_t salt = 0;
    for (auto &w : json::list_mut(row, "waves")) {
        if (!w.is_object())
            continue;
        for (auto &s : json::list_mut(w.as_object(), "spawns")) {
            if (!s.is_object())
                continue;
            Dict &spawn = s.as_object();
            // The salt grows with each spawn, matched or not, so neighbouring spawns without a
            // matching role get different foes when the region has several.
            spawn["enemy_id"] = pick(json::text(spawn, "enemy_id"), salt++);
        }
    }

    if (auto *t = row.if_contains("terminal"); t && t->is_object()) {
        Dict &terminal = t->as_object();
        // A region boss is named by its boss id alone, so the keys that describe an ordinary foe
        // are removed from its terminal.
        for (std::string_view key : {"enemy_id", "visual_id", "art_status"})
            if (json::text(terminal, "kind") == "region_boss")
                json::erase_stable(terminal, key);
        if (json::text(terminal, "kind") == "region_boss") {
            std::string boss = json::text(region, "boss_id");
            terminal["boss_id"] = boss;
            terminal["id"] = boss;
            terminal["name_en"] = json::text(json::rec(db.bosses, boss), "name_en", boss);
        } else {
            // A terminal without an enemy, such as a boss copied from the template, starts from
            // the region's first foe. Everything but a region boss becomes a leader.
            std::string source = json::text(terminal, "enemy_id", own.empty() ? "" : own.front());
            std::string elite = pick(source, local);
            const Dict &elite_row = json::rec(db.enemies, elite);
            json::erase_stable(terminal, "boss_id");
            terminal["kind"] = "leader";
            terminal["enemy_id"] = elite;
            // For region "region_4" and local stage 7 this gives "leader_4_07".
            terminal["id"] = fill("leader_%s_%02d", {text_after_prefix(json::text(region, "id")), local});
            terminal["visual_id"] = json::text(elite_row, "visual_id", elite);
            terminal["name_en"] = fill("%s Overseer", {json::text(elite_row, "name_en", "Elite")});
        }
    }

    std::string name = json::text(region, "name_en", json::text(region, "id"));
    // Drops a leading article before the numeral is added: "The Marsh" at local stage 4 becomes
    // "Marsh IV".
    if (name.rfind("The ", 0) == 0)
        name = name.substr(4);
    name += " " + _roman(local);
    row["name_en"] = name;
    row["name_tr"] = name;
}

// The ladder ---------------------------------------------------------------------------------------

namespace {

struct Biome {
    std::string region_id;
    // Number, from 1, of the region whose twenty stages serve as templates. For an authored biome
    // it is its own; an extra biome borrows another's.
    int64_t layout = 0;
    // Its templates show another region's foes, so they go through `_reskin`.
    bool extra = false;
};

// The values carried from stage to stage. They stay unrounded reals; only the finished record
// rounds them, so rounding errors do not add up along the ladder.
struct Running {
    double hp = 0.0, atk = 0.0, df = 0.0, gold = 0.0, xp = 0.0, ash = 0.0;
};

} // namespace

class Ladder {
public:
    // The database's, which owns the ladder.
    const Config *cfg = nullptr;
    // Number of the last authored stage; generated ones begin right after it.
    int64_t authored = 0;
    // The horizon is at least this stage, however little has been played.
    int64_t initial = 0;
    // How many stages the horizon keeps beyond the highest one given to `ensure`.
    int64_t ahead = 0;
    // The last stage the templates can make: generation stops at the first stage without one.
    int64_t end = 0;
    std::vector<Biome> biomes;
    Ratio health, attack, gold, xp;
    double defense_add = 0.5;
    double ash_add = 0.25;
    // A warden stands where number % warden_every equals warden_offset; 0 means no wardens. The
    // offset must be below `warden_every` for a stage to match.
    int64_t warden_every = 0;
    int64_t warden_offset = 0;
    std::string warden_boss;
    // The stage curve rewrites every running value but Ash Iron, so only that one is carried.
    bool only_ash = false;
    // Values of the last authored stage, which are also checkpoint 0. They must be set before the
    // first call of `at`, which copies them.
    Running seed;

    // The running values once stage `number` (past the authored ones) is made.
    Running at(int64_t number) const {
        // The last checkpoint at or before the stage. If CHECKPOINT_EVERY were 100, stage 457
        // after 200 authored ones would give k = 2, start from stage 400 and take 57 more steps.
        const int64_t k = (number - authored) / CHECKPOINT_EVERY;
        Running v;
        {
            // The lock covers only the table. The checkpoint is copied out, not referred to,
            // because another thread may grow the vector and move its elements once the lock is
            // gone.
            std::lock_guard lock(mutex_);
            if (checkpoints_.empty())
                checkpoints_.push_back(seed);
            while (int64_t(checkpoints_.size()) <= k) {
                Running c = checkpoints_.back();
                // The stage of the newest checkpoint. Each further one needs all the steps from
                // there in order, as every factor depends on how far its stage lies past the
                // authored ones.
                const int64_t from = authored + int64_t(checkpoints_.size() - 1) * CHECKPOINT_EVERY;
                for (int64_t n = from + 1; n <= from + CHECKPOINT_EVERY; ++n)
                    c = step(c, n);
                checkpoints_.push_back(c);
            }
            v = checkpoints_[size_t(k)];
        }
        // Fewer than CHECKPOINT_EVERY steps remain, whatever the stage, and they run outside the
        // lock.
        for (int64_t n = authored + k * CHECKPOINT_EVERY + 1; n <= number; ++n)
            v = step(v, n);
        return v;
    }

private:
    // Takes the values of stage `number` - 1 to those of `number`. Health, attack, gold and xp are
    // multiplied by a factor, while defense and Ash Iron grow by a fixed amount. The first
    // generated stage counts as step 1, so it is already slightly below the start factor when that
    // factor falls.
    Running step(Running v, int64_t number) const {
        const double steps = double(number - authored);
        if (!only_ash) {
            v.hp = cycles_bounded(v.hp * health.at(steps));
            v.atk = cycles_bounded(v.atk * attack.at(steps));
            v.gold = cycles_bounded(v.gold * gold.at(steps));
            v.xp = cycles_bounded(v.xp * xp.at(steps));
            v.df = cycles_bounded(v.df + defense_add);
        }
        v.ash = cycles_bounded(v.ash + ash_add);
        return v;
    }

    // [k]: the running values at stage authored + k × CHECKPOINT_EVERY, filled as far as asked.
    // Both the main thread and the save thread's check may ask.
    mutable std::mutex mutex_;
    mutable std::vector<Running> checkpoints_;
};

namespace {

// The stage at which generation would stop for want of a template, less one. A template is an
// authored stage or a generated one made before the stage that copies it.
int64_t reach(const Ladder &l) {
    const int64_t count = int64_t(l.biomes.size());
    if (count == 0)
        return l.authored;
    // The loop moves by single stages or whole regions, so it has no step of its own. Stages 41 to
    // 60 are region 3, local 1 to 20.
    for (int64_t number = l.authored + 1; number <= HORIZON_LIMIT;) {
        const int64_t region_index = 1 + (number - 1) / 20;
        const int64_t local = 1 + (number - 1) % 20;
        const Biome &biome = l.biomes[size_t((region_index - 1) % count)];
        // A layout number from content past any authored region has no template either.
        if (biome.layout < 1 || biome.layout > HORIZON_LIMIT / 20)
            return number - 1;
        // The region copied lies before this one, and the walk has already found its stages to
        // exist, so this whole region can be made.
        if (biome.layout < region_index) {
            // Every template of this region comes before it.
            number = region_index * 20 + 1;
            continue;
        }
        // The template lies in this region or a later one, so only an authored stage will do. With
        // 60 authored stages, region 4 copying layout 5 would need stage 81 for its first stage,
        // so the reach is 60.
        if ((biome.layout - 1) * 20 + local > l.authored)
            return number - 1;
        ++number;
    }
    return HORIZON_LIMIT;
}

} // namespace

// Builds the ladder, or gives null when the cycles are switched off or there is not even one full
// authored region of twenty stages. It must run while `max_stage` still counts authored stages
// only, since that number becomes the ladder's base.
std::shared_ptr<const Ladder> extend(ContentDB &db) {
    const Config &cfg = config(db);
    if (!cfg.enabled || db.max_stage() < 20)
        return nullptr;
    int64_t authored = db.max_stage();
    // Held until the end of the function, because `stats` and `reward` refer into this record.
    const StageRecord last = db.stage(int(authored));
    const Dict &stats = json::rec(*last, "base_enemy_stats");
    const Dict &reward = json::rec(*last, "reward");
    // Only whole regions count as biomes: 47 authored stages give 2. The start values are brought
    // into range here, before any step multiplies them.
    db.cycle_state = Dict{{"authored", authored},
                          {"biomes", authored / 20},
                          {"hp", cycles_bounded(json::num(stats, "health"))},
                          {"atk", cycles_bounded(json::num(stats, "attack"))},
                          {"df", cycles_bounded(json::num(stats, "defense"))},
                          {"gold", cycles_bounded(json::num(reward, "gold"))},
                          {"xp", cycles_bounded(json::num(reward, "xp"))},
                          {"ash", cycles_bounded(json::num(reward, "ash_iron"))}};
    const Dict &cs = db.cycle_state;

    auto l = std::make_shared<Ladder>();
    l->cfg = &cfg;
    l->authored = authored;
    l->initial = cfg.initial_horizon;
    l->ahead = cfg.horizon_ahead;
    for (const auto &e : biome_list(db, cfg, json::whole(cs, "biomes", 0))) {
        const Dict &biome = e.as_object();
        l->biomes.push_back(Biome{json::text(biome, "region_id"), json::whole(biome, "layout", 0),
                                  json::flag(biome, "extra")});
    }
    l->health = cfg.health;
    l->attack = cfg.attack;
    l->gold = cfg.gold;
    l->xp = cfg.xp;
    l->defense_add = cfg.defense_add;
    l->ash_add = cfg.ash_iron_add;
    l->warden_every = cfg.warden_every;
    l->warden_offset = cfg.warden_offset;
    l->warden_boss = cfg.warden_boss;
    // With an active stage curve the ladder need not work out four exponentials for each step.
    l->only_ash = catalogue_stage_curve::active(catalogue_stage_curve::curve(db));
    l->seed = Running{json::num(cs, "hp"),   json::num(cs, "atk"), json::num(cs, "df"),
                      json::num(cs, "gold"), json::num(cs, "xp"),  json::num(cs, "ash")};
    // Comes last, as it reads the authored count and the biomes set above.
    l->end = reach(*l);
    return l;
}

// The number of stages the game should offer once `highest` has been reached; it only reckons and
// changes nothing. With initial 200, ahead 100 and highest 150 the horizon is 250, and a ladder
// ending at 230 lowers it to 230. The result never falls below the authored count.
int64_t ensure(const ContentDB &db, int64_t highest) {
    const Ladder *l = db.ladder();
    if (!l)
        return db.max_stage();
    // Held in range before `ahead` is added, so the sum cannot overflow.
    highest = std::clamp<int64_t>(highest, 0, HORIZON_LIMIT);
    const int64_t horizon = std::min(std::max(l->initial, highest + l->ahead), HORIZON_LIMIT);
    return std::max(l->authored, std::min(horizon, l->end));
}

// Empty for a region that is wholly authored or begins past the current last stage. With 60
// authored stages region 3 gives nothing, and region 4 appears once `max_stage` reaches 61.
Dict region_record(const ContentDB &db, int64_t index) {
    const Ladder *l = db.ladder();
    if (!l || l->biomes.empty() || index < 1 || index * 20 <= l->authored ||
        (index - 1) * 20 + 1 > int64_t(db.max_stage()))
        return {};
    const int64_t count = int64_t(l->biomes.size());
    const Biome &biome = l->biomes[size_t((index - 1) % count)];
    // One tier is one round through the biomes: with four of them, region 4 is still tier 0 and
    // region 5 begins tier 1.
    const int64_t tier = (index - 1) / count;
    return region_of_biome(json::rec(db.regions, biome.region_id), biome.region_id, index, tier,
                           tier_info(*l->cfg, tier));
}

// Makes one generated stage from its template, or an empty record for an authored number or one
// past the current horizon. The template may be a generated stage itself, so whatever its making
// has changed is reset or overwritten below.
Dict stage_record(const ContentDB &db, int64_t number) {
    const Ladder *l = db.ladder();
    if (!l || l->biomes.empty() || number <= l->authored || number > int64_t(db.max_stage()))
        return {};
    const int64_t count = int64_t(l->biomes.size());
    // Region, local stage and biome must be worked out just as `reach` does it, or its promise
    // that the template exists no longer holds.
    const int64_t region_index = 1 + (number - 1) / 20;
    const int64_t local = 1 + (number - 1) % 20;
    const Biome &biome = l->biomes[size_t((region_index - 1) % count)];
    // Within the horizon the template exists: the reach of the ladder made sure of it.
    const StageRecord tmpl = db.stage(int((biome.layout - 1) * 20 + local));
    if (tmpl.empty())
        return {};
    const Running v = l->at(number);

    Dict row = *tmpl;
    // Room for the keys generation, density and the curve add, so the record is laid out once.
    row.reserve(row.size() + 12);
    std::string template_id = json::text(*tmpl, "id");
    if (biome.extra)
        _reskin(db, row, json::rec(db.regions, biome.region_id), local);
    // A template may already have had density applied. Its mark, health multiplier and spawn
    // counts are taken back here, so `wave_density::apply` starts from single spawns and does not
    // build on an earlier result.
    json::erase_stable(row, "density_applied");
    row["wave_health_multiplier"] = 1.0;
    for (auto &w : json::list_mut(row, "waves"))
        if (w.is_object())
            for (auto &s : json::list_mut(w.as_object(), "spawns"))
                if (s.is_object())
                    s.as_object()["count"] = 1;
    row["id"] = ContentDB::stage_id(int(number));
    row["region_id"] = ContentDB::region_id(region_index);
    row["local_stage"] = local;
    row["global_stage"] = number;
    row["generated"] = true;
    row["template_stage"] = template_id;
    row["base_enemy_stats"] =
        Dict{{"health", whole_value(v.hp)}, {"attack", whole_value(v.atk)}, {"defense", whole_value(v.df)}};
    row["reward"] =
        Dict{{"gold", whole_value(v.gold)}, {"ash_iron", whole_value(v.ash)}, {"xp", whole_value(v.xp)}};
    // This reference is used while more keys go into the row. The room reserved above keeps the
    // row from moving its entries meanwhile, so adding further keys here calls for a look at that
    // number.
    Dict &terminal = json::rec_mut(row, "terminal");
    // A region boss pays extra on the first clear: with 1000 gold for the stage, 300 more, and the
    // Ash Iron once again.
    if (json::text(terminal, "kind") == "region_boss")
        row["first_clear_extra"] =
            Dict{{"gold", whole_value(0.3 * v.gold)}, {"ash_iron", whole_value(v.ash)}};
    else
        row["first_clear_extra"] = Dict{};
    // Emptied, because the copy would otherwise grant the template's unlocks a second time.
    row["first_clear_unlocks"] = List{};
    row["early_skill_unlocks"] = List{};

    // With every 50 and offset 25, stage 125 has a warden. A region boss keeps its place, and an
    // unknown warden boss leaves the stage as it is. This comes after the first-clear extra is
    // chosen, so a warden does not earn the one for region bosses.
    if (l->warden_every > 0 && number % l->warden_every == l->warden_offset &&
        json::text(terminal, "kind") != "region_boss" && db.bosses.contains(l->warden_boss)) {
        for (std::string_view key : {"enemy_id", "visual_id", "art_status"})
            json::erase_stable(terminal, key);
        terminal["kind"] = "boss";
        terminal["id"] = l->warden_boss;
        terminal["boss_id"] = l->warden_boss;
        terminal["name_en"] = json::text(json::rec(db.bosses, l->warden_boss), "name_en", "Warden");
        row["warden"] = true;
    }

    const catalogue_stage_drops::Table &drops = catalogue_stage_drops::table(db);
    wave_density::apply(drops, row, number);
    // Runs last, over the values written above. When the curve is active, health, attack, defense,
    // gold and xp still hold the last authored stage's numbers until this call, and only the Ash
    // Iron is final.
    catalogue_stage_curve::apply(catalogue_stage_curve::curve(db), drops, row, number);
    return row;
}

} // namespace stage_cycles
