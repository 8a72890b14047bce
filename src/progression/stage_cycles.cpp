/*
 * Continues the stage list past the authored stages by repeating their layouts with rising stats.
 * `extend` must come first: it records the last authored stage's numbers in `cycle_state`, then
 * has `ensure` build up to the first horizon. Later `ensure` calls resume from that state as the
 * highest stage grows. Each new stage copies a template, is reskinned if its biome is an extra
 * one, gets its stats and rewards, and passes through density and the catalogue curve before it is
 * entered. An empty configuration turns all of this off.
 */
#include "progression/stage_cycles.h"

#include "base/format.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "progression/catalogue_stage_curve.h"
#include "progression/wave_density.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace stage_cycles {
namespace {

constexpr double CAP = 1e300;
constexpr const char *ROMAN[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};

// NaN and negatives become 0 and infinity becomes CAP, so the running stats stay finite however
// many stages multiply them.
double bounded(double v) {
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return std::min(v, CAP);
}

// Below 2^53 a double holds each whole number exactly, so the value is stored as an integer.
// Larger ones stay doubles, because values up to CAP would not fit an int64_t.
Value whole_value(double v) {
    double r = std::round(bounded(v));
    if (r < 9007199254740992.0)
        return Value(int64_t(r));
    return Value(r);
}

content_cache::PerRoot<Dict> cache;

// A document that is not enabled is held as an empty record, which `extend` and `ensure` read as
// switched off.
std::shared_ptr<const Dict> loaded(FileSystem &files) {
    return cache.get(files, [](FileSystem &f) {
        Dict doc = content_cache::read_document(f, PATH).doc;
        return json::flag(doc, "enabled") ? doc : Dict{};
    });
}

// The shared empty record stands in for a missing row, so callers can read fields with defaults
// and need no null test.
const Dict &row_in(const Dict &table, std::string_view id) {
    static const Dict empty;
    const auto *v = table.if_contains(id);
    return v && v->is_object() ? v->as_object() : empty;
}

// The whole number after "region_", or 0.
int64_t region_number(std::string_view id) {
    constexpr std::string_view prefix = "region_";
    if (id.substr(0, prefix.size()) != prefix)
        return 0;
    int64_t n = 0;
    for (char c : id.substr(prefix.size())) {
        // The size test comes before the multiplication, so a long run of digits gives 0 instead
        // of overflowing. "region_12" gives 12.
        if (c < '0' || c > '9' || n > 1'000'000'000)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string text_after_prefix(std::string_view id) {
    constexpr std::string_view prefix = "region_";
    return std::string(id.substr(0, prefix.size()) == prefix ? id.substr(prefix.size()) : id);
}

// `index`, `tier` and `template_region_id` are what `ensure` later compares to tell whether a
// generated record is still current.
Dict region_record(const Dict &biome_region, std::string_view biome_id, int64_t index, int64_t tier,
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

} // namespace

Dict config(FileSystem &files) {
    return *loaded(files);
}

// Tens are written as repeated X and the last digit comes from the table: 14 gives "X" + "IV", and
// 20 gives "XX" because entry 0 is empty. Callers here pass at most 20.
std::string _roman(int64_t n) {
    if (n <= 0)
        return "";
    std::string out(size_t(std::min<int64_t>(n / 10, 1000)), 'X');
    out += ROMAN[n % 10];
    return out;
}

// Each tier but the last entry's has its own name and tint; from the last entry on, its name is
// reused with a rising numeral. A negative tier reads the first entry.
Dict tier_info(const Dict &cfg, int64_t tier) {
    const List &tiers = json::list(cfg, "tiers");
    int64_t s = int64_t(tiers.size());
    auto entry = [&](int64_t i) -> const Dict & {
        static const Dict empty;
        const Dict *d = tiers[size_t(i)].if_object();
        return d ? *d : empty;
    };
    if (s == 0)
        return Dict{{"name", ""}, {"tint", WHITE}};
    if (tier < s - 1) {
        const Dict &e = entry(std::max<int64_t>(0, tier));
        return Dict{{"name", json::text(e, "name")}, {"tint", json::text(e, "tint", WHITE)}};
    }
    const Dict &last = entry(s - 1);
    // With 3 entries, tier 2 is level 1 ("I") and tier 11 is level 10 ("X"); tier 12 switches to
    // digits, "11".
    int64_t level = tier - s + 2;
    std::string numeral = level <= 10 ? _roman(level) : std::to_string(level);
    std::string name = json::text(last, "name");
    const List &tints = json::list(cfg, "torment_tints");
    std::string tint;
    if (tints.empty())
        tint = json::text(last, "tint", WHITE);
    else {
        // Level is at least 1 here, so the index cannot be negative. With 3 tints, level 4 starts
        // over at the first.
        const Value &t = tints[size_t((level - 1) % int64_t(tints.size()))];
        tint = t.is_string() ? std::string(t.as_string()) : std::string(WHITE);
    }
    return Dict{{"name", name + " " + numeral}, {"tint", tint}};
}

// The growth factor for one stage, sliding from `start` towards `floor`. With start 1.05, floor
// 1.01 and decay 100, step 100 gives about 1.025. Decay is held to at least 1 so the division is
// sound; a missing curve or a non-finite result gives 1.0, which leaves the stat as it was.
double _ratio(const Dict &curve, double steps) {
    double floor = json::num(curve, "floor", 1.0);
    double start = json::num(curve, "start", 1.0);
    double decay = std::max(1.0, json::num(curve, "decay_stages", 1.0));
    double r = floor + (start - floor) * std::exp(-steps / decay);
    return std::isfinite(r) ? r : 1.0;
}

// The order of this list is the order in which regions repeat, and its length sets how many
// regions make up a tier. Authored biomes use their own layout; extras follow and borrow one.
List biome_list(const ContentDB &db, const Dict &cfg, int64_t authored_biomes) {
    List out;
    for (int64_t i = 0; i < authored_biomes; ++i)
        out.emplace_back(
            Dict{{"region_id", ContentDB::region_id(i + 1)}, {"layout", i + 1}, {"extra", false}});
    for (const auto &e : json::list(cfg, "extra_biomes")) {
        const Dict *extra = e.if_object();
        if (!extra)
            continue;
        std::string id = json::text(*extra, "region_id");
        const Dict &region = db.region(id);
        // An extra biome joins only with art, enemies and a known boss, since `_reskin` fills the
        // borrowed layout from these.
        if (!json::flag(region, "art_ready") || json::list(region, "enemy_ids").empty() ||
            !db.bosses.contains(json::text(region, "boss_id")))
            continue;
        out.emplace_back(Dict{{"region_id", id},
                              {"layout", region_number(json::text(*extra, "layout_from"))},
                              {"extra", true}});
    }
    return out;
}

// Replaces the template's enemies, terminal and name with the region's own while keeping its wave
// structure.
void _reskin(const ContentDB &db, Dict &row, const Dict &region, int64_t local) {
    std::vector<std::string> own;
    for (const auto &e : json::list(region, "enemy_ids"))
        if (e.is_string())
            own.emplace_back(e.as_string());
    std::map<std::string, std::string, std::less<>> by_role;
    auto role_of = [&](std::string_view id) { return json::text(row_in(db.enemies, id), "role", "normal"); };
    // When two enemies share a role, the later one in the region's list wins.
    for (const auto &id : own)
        by_role[role_of(id)] = id;

    // Looks for an enemy of the same role first, then of looser ones: "ranged_caster" tries
    // itself, "caster", then "ranged". If none fits, the salt rotates through the region's
    // enemies; with 3 of them, salt 4 takes the second. A region without enemies keeps the source.
    auto pick = [&](const std::string &source, int64_t salt) -> std::string {
        if (own.empty())
            return source;
        std::string role = role_of(source);
        std::string bare = role.rfind("ranged_", 0) == 0 ? role.substr(7) : role;
        std::string third = role.find("caster") != std::string::npos ? "ranged" : role;
        for (const std::string *r : {&role, &bare, &third})
            if (auto it = by_role.find(*r); it != by_role.end())
                return it->second;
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
            // The salt rises for each spawn, whether or not the fallback uses it, so the result
            // depends only on the spawn's position.
            spawn["enemy_id"] = pick(json::text(spawn, "enemy_id"), salt++);
        }
    }

    if (auto *t = row.if_contains("terminal"); t && t->is_object()) {
        Dict &terminal = t->as_object();
        for (std::string_view key : {"enemy_id", "visual_id", "art_status"})
            if (json::text(terminal, "kind") == "region_boss")
                json::erase_stable(terminal, key);
        // A region boss gives way to this region's boss. Any other terminal becomes a leader,
        // built from the enemy that matches the template's.
        if (json::text(terminal, "kind") == "region_boss") {
            std::string boss = json::text(region, "boss_id");
            terminal["boss_id"] = boss;
            terminal["id"] = boss;
            terminal["name_en"] = json::text(row_in(db.bosses, boss), "name_en", boss);
        } else {
            std::string source = json::text(terminal, "enemy_id", own.empty() ? "" : own.front());
            std::string elite = pick(source, local);
            const Dict &elite_row = row_in(db.enemies, elite);
            json::erase_stable(terminal, "boss_id");
            terminal["kind"] = "leader";
            terminal["enemy_id"] = elite;
            terminal["id"] = fill("leader_%s_%02d", {text_after_prefix(json::text(region, "id")), local});
            terminal["visual_id"] = json::text(elite_row, "visual_id", elite);
            terminal["name_en"] = fill("%s Overseer", {json::text(elite_row, "name_en", "Elite")});
        }
    }

    std::string name = json::text(region, "name_en", json::text(region, "id"));
    // The article is dropped before the numeral is added: "The Marsh" at local stage 4 becomes
    // "Marsh IV".
    if (name.rfind("The ", 0) == 0)
        name = name.substr(4);
    name += " " + _roman(local);
    row["name_en"] = name;
    row["name_tr"] = name;
}

// Needs at least one full region of 20 stages, or there would be no authored biome to repeat; 50
// stages count as 2 biomes. The last stage's stats become the starting point for growth.
void extend(ContentDB &db) {
    auto cfg = loaded(db.files());
    if (cfg->empty() || db.max_stage() < 20)
        return;
    int64_t authored = db.max_stage();
    const Dict &last = db.stage(int(authored));
    const Dict &stats = json::rec(last, "base_enemy_stats");
    const Dict &reward = json::rec(last, "reward");
    db.cycle_state = Dict{{"authored", authored},
                          {"biomes", authored / 20},
                          {"hp", bounded(json::num(stats, "health"))},
                          {"atk", bounded(json::num(stats, "attack"))},
                          {"df", bounded(json::num(stats, "defense"))},
                          {"gold", bounded(json::num(reward, "gold"))},
                          {"xp", bounded(json::num(reward, "xp"))},
                          {"ash", bounded(json::num(reward, "ash_iron"))}};
    ensure(db, db.growth(), 0);
}

void ensure(const ContentDB &db, ContentDB::Growth out, int64_t highest) {
    FileSystem &files = db.files();
    auto cfg_ptr = loaded(files);
    const Dict &cfg = *cfg_ptr;
    if (cfg.empty() || out.cycle_state.empty())
        return;

    highest = std::clamp<int64_t>(highest, 0, HORIZON_LIMIT);
    int64_t initial = std::clamp<int64_t>(json::whole(cfg, "initial_horizon", 2000), 0, HORIZON_LIMIT);
    int64_t ahead = std::clamp<int64_t>(json::whole(cfg, "horizon_ahead", 200), 0, HORIZON_LIMIT);
    // With an initial horizon of 2000 and 200 ahead, a highest stage of 1500 builds to 2000 and
    // one of 1900 to 2100, HORIZON_LIMIT permitting. `highest` is clamped before the addition.
    int64_t horizon = std::min(std::max(initial, highest + ahead), HORIZON_LIMIT);
    if (db.max_stage() >= horizon)
        return;

    Dict &cs = out.cycle_state;
    int64_t authored = json::whole(cs, "authored", 0);
    List biomes = biome_list(db, cfg, json::whole(cs, "biomes", 0));
    int64_t count = int64_t(biomes.size());
    if (count == 0)
        return;

    const Dict &curve = json::rec(cfg, "curve");
    const Dict &warden = json::rec(cfg, "warden");
    int64_t warden_every = json::whole(warden, "every", 0);
    int64_t warden_offset = json::whole(warden, "offset", 0);
    std::string warden_boss = json::text(warden, "boss_id");
    double defense_add = json::num(curve, "defense_add", 0.5);
    double ash_add = json::num(curve, "ash_iron_add", 0.25);

    double hp = json::num(cs, "hp"), atk = json::num(cs, "atk"), df = json::num(cs, "df");
    double gold = json::num(cs, "gold"), xp = json::num(cs, "xp"), ash = json::num(cs, "ash");

    for (int64_t number = db.max_stage() + 1; number <= horizon; ++number) {
        // With 5 biomes, stage 107 falls in region 6 at local stage 7, which is the first biome
        // again at tier 1.
        int64_t region_index = 1 + (number - 1) / 20;
        int64_t local = 1 + (number - 1) % 20;
        const Dict &biome = biomes[size_t((region_index - 1) % count)].as_object();
        int64_t tier = (region_index - 1) / count;
        int64_t layout = json::whole(biome, "layout", 0);
        bool extra = json::flag(biome, "extra");
        std::string biome_id = json::text(biome, "region_id");

        // A layout number from content past any authored region has no template either.
        if (layout < 1 || layout > HORIZON_LIMIT / 20)
            break;
        // Layout 3 at local stage 7 reads stage 47. A missing template ends the loop instead of
        // skipping the number, so the stage list gets no gaps.
        const Dict &tmpl = db.stage(int((layout - 1) * 20 + local));
        if (tmpl.empty())
            break;

        std::string region_id = ContentDB::region_id(region_index);
        const Dict &existing = db.region(region_id);
        // A published region that was not generated is kept as it is. Generated or unpublished
        // ones are rewritten, unless the generated record already matches in index, biome and
        // tier.
        bool rewrite =
            existing.empty() || !json::flag(existing, "published") || json::flag(existing, "generated");
        if (rewrite &&
            !(json::flag(existing, "generated") && json::whole(existing, "index") == region_index &&
              json::text(existing, "template_region_id") == biome_id &&
              json::whole(existing, "tier") == tier))
            out.regions[region_id] =
                region_record(db.region(biome_id), biome_id, region_index, tier, tier_info(cfg, tier));

        // Each stat grows from the previous stage's value, so stages must be built in order. The
        // running values stay unrounded and only the row gets whole numbers: if ash were rounded
        // here, a step of 0.25 would vanish each time and never add up.
        double steps = double(number - authored);
        hp = bounded(hp * _ratio(json::rec(curve, "health"), steps));
        atk = bounded(atk * _ratio(json::rec(curve, "attack"), steps));
        gold = bounded(gold * _ratio(json::rec(curve, "gold"), steps));
        xp = bounded(xp * _ratio(json::rec(curve, "xp"), steps));
        df = bounded(df + defense_add);
        ash = bounded(ash + ash_add);

        Dict row = tmpl;
        // Room for the keys generation, density and the curve add, so the record is laid out once.
        row.reserve(row.size() + 12);
        std::string template_id = json::text(tmpl, "id");
        if (extra)
            _reskin(db, row, db.region(biome_id), local);
        // Resets what the copy brought from its template, so `wave_density::apply` below starts
        // from one enemy per spawn and a multiplier of 1.
        json::erase_stable(row, "density_applied");
        row["wave_health_multiplier"] = 1.0;
        for (auto &w : json::list_mut(row, "waves"))
            if (w.is_object())
                for (auto &s : json::list_mut(w.as_object(), "spawns"))
                    if (s.is_object())
                        s.as_object()["count"] = 1;
        row["id"] = ContentDB::stage_id(int(number));
        row["region_id"] = region_id;
        row["local_stage"] = local;
        row["global_stage"] = number;
        row["generated"] = true;
        row["template_stage"] = template_id;
        row["base_enemy_stats"] =
            Dict{{"health", whole_value(hp)}, {"attack", whole_value(atk)}, {"defense", whole_value(df)}};
        row["reward"] =
            Dict{{"gold", whole_value(gold)}, {"ash_iron", whole_value(ash)}, {"xp", whole_value(xp)}};
        Dict &terminal = json::rec_mut(row, "terminal");
        // A region boss pays 30% of the stage's gold again on the first clear, so 1000 gold adds
        // 300. Other stages get an empty record, which replaces the template's.
        if (json::text(terminal, "kind") == "region_boss")
            row["first_clear_extra"] =
                Dict{{"gold", whole_value(0.3 * gold)}, {"ash_iron", whole_value(ash)}};
        else
            row["first_clear_extra"] = Dict{};
        // The copied row would otherwise repeat the template's unlocks.
        row["first_clear_unlocks"] = List{};
        row["early_skill_unlocks"] = List{};

        // With `every` 10 and `offset` 5, stage 2005 gets the warden. The test for a positive
        // `every` must come first, as it guards the remainder. Region bosses keep their place, and
        // this runs after the first-clear bonus is chosen, so a warden stage gets none.
        if (warden_every > 0 && number % warden_every == warden_offset &&
            json::text(terminal, "kind") != "region_boss" && db.bosses.contains(warden_boss)) {
            for (std::string_view key : {"enemy_id", "visual_id", "art_status"})
                json::erase_stable(terminal, key);
            terminal["kind"] = "boss";
            terminal["id"] = warden_boss;
            terminal["boss_id"] = warden_boss;
            terminal["name_en"] = json::text(row_in(db.bosses, warden_boss), "name_en", "Warden");
            row["warden"] = true;
        }

        // Both steps work on the finished row, so they come after the stats, reward and terminal
        // are set; the row is then moved away and must not be used again.
        wave_density::apply(files, row, number);
        catalogue_stage_curve::apply(files, row, number);
        out.enter_stage(int(number), std::move(row));
    }

    // The loop's breaks come before the stats grow, so these values belong to the last stage
    // entered, and the next call can go on from there without replaying earlier stages.
    cs["hp"] = hp;
    cs["atk"] = atk;
    cs["df"] = df;
    cs["gold"] = gold;
    cs["xp"] = xp;
    cs["ash"] = ash;
}

} // namespace stage_cycles
