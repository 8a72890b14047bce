/*
 * Runs the hero stat recalculation on small fixture games and compares the resulting stats, state
 * and combat values with numbers worked out by hand. The usual path is to make a game, replace
 * some of its readers or steps through GameProbe, call recalculate() and read stats(). Hooks
 * belong to one game and take effect at its next recalculation, so a replacement has to come
 * before the call it should influence. The first tests cover the calling order and the ownership
 * of the hooks, the middle ones the arithmetic and its bounds. The last ones cover repetition,
 * rollback after a failed write and the separation of a preview from its main game.
 */
#include "combat/combat_state.h"
#include "economy_fixture.h"
#include "game/game_economy.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

using namespace economy_test;
using Op = FaultyFileSystem::Op;

namespace {

std::string stats_sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

// Every step and reader in the order the recalculation must call it.
const std::vector<std::string> STEP_ORDER = {
    "worn_garb",
    "catalogue_inject",
    "talent_refund",
    "quest_rewards",
    "skill_capacity",
    "collection_weapon",
    "lore",
    "growth_flat",
    "shrine_totals",
    "soul_weapon",
    "collection_critical",
    "relic_ensure",
    "relics",
    "talisman",
    "seal_mantles",
    "oath_companions",
    "oath_inscriptions",
    "memory_tree",
    "constellation",
    "growth_secondary",
    "catalogue_skills",
    "companions",
    "companion_options",
    "recovery_percent",
    "familiars",
    "beasts",
    "umbral_orb",
    "sealed_shrine",
    "constellation_amplify",
    "beast_buff",
    "vigil_font",
    "engraving",
    "equipment_awakening",
    "skill_mods",
    "skill_proficiency",
    "skill_mastery",
    "spirit_stats",
    "lantern_health",
    "promotion",
    "growth_percent",
    "runes",
    "advert_multipliers",
};

// The readers under the names the order gives them.
constexpr std::pair<StatInput, const char *> READER_NAMES[] = {
    {StatInput::CollectionWeapon, "collection_weapon"},
    {StatInput::Lore, "lore"},
    {StatInput::ShrineTotals, "shrine_totals"},
    {StatInput::SoulWeapon, "soul_weapon"},
    {StatInput::CollectionCritical, "collection_critical"},
    {StatInput::Relics, "relics"},
    {StatInput::Talisman, "talisman"},
    {StatInput::CatalogueSkills, "catalogue_skills"},
    {StatInput::EquipmentAwakening, "equipment_awakening"},
    {StatInput::LanternHealth, "lantern_health"},
    {StatInput::AdvertMultipliers, "advert_multipliers"},
};

// Gives a reference into the game's own hooks, so assigning through it changes that game's next
// recalculation and no other game's.
StatHooks &hooks(GameState &game) {
    return GameProbe(game).stat_hooks();
}

// Every step and reader of the game logs its name instead of doing its work.
void record_all(StatHooks &h, std::vector<std::string> &log) {
    // The garb hook is neither in the reader table nor among the steps, so it has to be replaced
    // on its own. The closures hold the log by reference, so the log must outlive their use.
    h.worn_garb = [&log](const GameState &) {
        log.push_back("worn_garb");
        return int64_t(0);
    };
    for (const auto &[input, name] : READER_NAMES)
        h.reader(input) = [&log, name](const GameState &) {
            log.push_back(name);
            return Dict{};
        };
    // Only the halves a step really has are replaced. Filling an empty prepare or apply would log
    // a call the shipped step does not make and break the comparison with STEP_ORDER.
    for (StatHooks::Step &s : h.steps()) {
        const std::string name(s.name);
        if (s.prepare)
            s.prepare = [&log, name](GameState &) { log.push_back(name); };
        if (s.apply)
            s.apply = [&log, name](GameState &, HeroStats &) { log.push_back(name); };
    }
}

// The step of that name in the game's copy; a name no step has fails the test.
StatHooks::Step &step(GameState &game, std::string_view name) {
    StatHooks::Step *s = hooks(game).step(name);
    if (!s)
        throw std::runtime_error("no stat step " + std::string(name));
    return *s;
}

// Takes numbers only; a text member such as active_weapon has to be added to the result
// afterwards.
Dict values(std::initializer_list<std::pair<const char *, double>> kv) {
    Dict d;
    for (const auto &[k, v] : kv)
        d[k] = v;
    return d;
}

// The reader keeps its own copy of the record and returns a fresh copy per call, so repeated
// recalculations see the same values.
StatHooks::Reader gives(Dict d) {
    return [d](const GameState &) { return d; };
}

} // namespace

TEST(HeroStatHooks, EverySlotIsCalledOnceInStepOrder) {
    EconomyGame g;
    auto game = g.make();
    std::vector<std::string> log;
    record_all(hooks(*game), log);
    game->recalculate();
    // Comparing the whole log proves three things at once: the order is right, no slot is left out
    // and none is called twice.
    EXPECT_EQ(log, STEP_ORDER);
    // Without a character only the garb is read and the stats stay as they were.
    log.clear();
    const std::string stats = stats_sorted(to_json(game->stats()));
    // An empty state stands for a game without a character. The log was cleared and the stats were
    // printed before this, so both comparisons below concern this second call alone.
    game->state() = Dict{};
    game->recalculate();
    EXPECT_EQ(log, std::vector<std::string>{"worn_garb"});
    EXPECT_EQ(stats_sorted(to_json(game->stats())), stats);
}

// A game's copy groups the steps by their point and orders them there by their own number, whatever
// order they were gathered in; equal numbers keep the gathering order.
TEST(HeroStatHooks, StepsRunAtTheirPointByTheirOrder) {
    // The list is deliberately out of order: a Final step comes before the Character and Base
    // ones, and the number 20 occurs twice at Final.
    constexpr StatStep steps[] = {
        {"late_a", StatPoint::Final, nullptr, [](GameState &, HeroStats &) {}, 20},
        {"early", StatPoint::Character, [](GameState &) {}},
        {"late_b", StatPoint::Final, nullptr, [](GameState &, HeroStats &) {}, 10},
        {"base", StatPoint::Base, nullptr, [](GameState &, HeroStats &) {}, 5},
        {"late_c", StatPoint::Final, nullptr, [](GameState &, HeroStats &) {}, 20},
    };
    constexpr StatReader readers[] = {{StatInput::Lore, [](const GameState &) {
                                           return Dict{{"attack", 1}};
                                       }}};
    const StatHooks hooks(StatHookList{nullptr, readers, steps});
    auto names = [&](StatPoint p) {
        std::vector<std::string_view> out;
        for (const StatHooks::Step &s : hooks.at(p))
            out.push_back(s.name);
        return out;
    };
    EXPECT_EQ(names(StatPoint::Character), std::vector<std::string_view>{"early"});
    EXPECT_EQ(names(StatPoint::Base), std::vector<std::string_view>{"base"});
    // late_b has the number 10 and goes first. late_a and late_c share 20, so they stay in the
    // order they were listed, which needs a stable sort.
    EXPECT_EQ(names(StatPoint::Final), (std::vector<std::string_view>{"late_b", "late_a", "late_c"}));
    EXPECT_TRUE(names(StatPoint::Skills).empty());
    EXPECT_TRUE(names(StatPoint::Trees).empty());
    // A half given as nullptr must test as false, because record_all relies on that to tell which
    // halves a step has.
    EXPECT_TRUE(hooks.at(StatPoint::Character).front().prepare);
    EXPECT_FALSE(hooks.at(StatPoint::Character).front().apply);
    EXPECT_TRUE(hooks.reader(StatInput::Lore));
    // A reader that no list entry supplies stays empty, and so does the garb hook given as
    // nullptr.
    EXPECT_FALSE(hooks.reader(StatInput::Relics));
    EXPECT_FALSE(hooks.worn_garb);
}

// Two shipped steps at one point with one number would run in whatever order the lists were gathered.
TEST(HeroStatHooks, NoTwoShippedStepsShareAPlace) {
    const StatHookList &list = shipped_stat_hooks();
    // Only the pair has to be unique. The same number at two different points is fine, since the
    // steps are ordered within their point.
    std::set<std::pair<StatPoint, uint16_t>> places;
    for (const StatStep &step : list.steps)
        EXPECT_TRUE(places.insert({step.at, step.order}).second) << step.name << " shares its place";
}

// A step another game replaced runs only there; a copy made from a game takes its steps along.
TEST(HeroStatHooks, EachGameHasItsOwnSteps) {
    EconomyGame g;
    auto game = g.make();
    auto other = g.make();
    // In STEP_ORDER only advert_multipliers follows runes, so the added 1000 arrives in the final
    // attack unscaled and the difference to the other game is exact.
    step(*game, "runes").apply = [](GameState &, HeroStats &s) { s.attack += 1000.0; };
    game->recalculate();
    other->recalculate();
    EXPECT_EQ(game->stats()->attack, other->stats()->attack + 1000.0);
    // The preview is made after the step was replaced and has to inherit the replacement. Taking
    // the shipped steps instead would leave its attack 1000 lower.
    auto preview = game->make_preview();
    preview->recalculate();
    EXPECT_EQ(preview->stats()->attack, game->stats()->attack);
}

// The portrait draws the worn garb of the game it shows: a sandbox recalculating beside the main game
// leaves the main game's garb as it was.
TEST(HeroStatHooks, WornGarbBelongsToEachGame) {
    EconomyGame g;
    auto main_game = g.make();
    main_game->recalculate();
    // Set by hand after the main game's own recalculation, to a value that cannot be mistaken for
    // the sandbox's 0.
    GameProbe(*main_game).worn_garb() = 7;
    auto sandbox = g.make();
    sandbox->recalculate();
    EXPECT_EQ(GameProbe(*sandbox).worn_garb(), 0);
    EXPECT_EQ(GameProbe(*main_game).worn_garb(), 7);
    // The garb is read even when there is no character, so this shorter path must keep to its own
    // game as well.
    sandbox->state() = Dict{};
    sandbox->recalculate();
    EXPECT_EQ(GameProbe(*main_game).worn_garb(), 7);
}

TEST(HeroStatHooks, DefaultHooksGiveTheNeutralHero) {
    EconomyGame g;
    auto game = g.make();
    // With the three slots empty no item adds anything, which leaves the base of 10 attack and 100
    // health that the later sums start from.
    game->state()["equipped"] = Dict{{"weapon", ""}, {"armor", ""}, {"talisman", ""}};
    game->recalculate();
    EXPECT_EQ(game->stats()->attack, 10.0);
    EXPECT_EQ(game->stats()->health, 100.0);
    EXPECT_EQ(game->stats()->defense, 0.0);
    EXPECT_EQ(game->stats()->weapon_type, "sword");
    EXPECT_EQ(game->stats()->armor_type, "cloth");
    EXPECT_EQ(game->stats()->mana_max, 100.0);
    EXPECT_EQ(game->mana_max(), 100.0);
    EXPECT_EQ(game->stats()->accuracy, 100.0);
    EXPECT_EQ(game->stats()->attack_speed, 1.0);
    EXPECT_EQ(game->stats()->ad_gold, 1.0);
    EXPECT_EQ(game->stats()->promotion_multiplier, 1.0);
    // The class's signature skill is given when no skill has a rank.
    EXPECT_EQ(stats_sorted(json::rec(game->state(), "skill_ranks")), R"({"skill_a":1})");
}

// The snapshot's mana maximum is the one the fight fills focus to, even for a broken stat.
TEST(HeroStatHooks, ManaMaxIsTheFocusMaximum) {
    EconomyGame g;
    auto game = g.make();
    game->recalculate();
    // A negative number is raised to 0, so -5 gives 0. Infinity and NaN are no usable maximum and
    // give 100, and text already reads as the neutral 100 when the record is read.
    const struct {
        Value stored;
        double expect;
    } cases[] = {{250.0, 250.0}, {-5.0, 0.0}, {INFINITY, 100.0}, {NAN, 100.0}, {"many", 100.0}};
    for (const auto &c : cases) {
        // The stats are written straight into the game without a recalculation, so mana_max()
        // itself has to cope with the broken value.
        GameProbe(*game).stats() = hero_stats_from(Dict{{"mana_max", c.stored}});
        EXPECT_EQ(game->mana_max(), c.expect) << json::print(c.stored).text;
    }
    GameProbe(*game).stats() = hero_stats_from(Dict{});
    EXPECT_EQ(game->mana_max(), 100.0);
}

TEST(HeroStatHooks, EquippedItemsAndAffixesAddUp) {
    EconomyGame g;
    // No recalculate() comes before the first checks: make() hands over a game whose stats are
    // already calculated.
    auto game = g.make();
    // Starter weapon and armour: 10 attack, 20 health, 4 element power each.
    EXPECT_EQ(game->stats()->attack, 30.0);
    EXPECT_EQ(game->stats()->health, 140.0);
    EXPECT_EQ(game->stats()->element_power, 13.0);
    EXPECT_EQ(game->stats()->armor_type, "leather");
    // The pointer leads into the live inventory, so the affixes written through it count from the
    // next recalculation on.
    Dict *weapon = game->inventory_item(json::text(json::rec(game->state(), "equipped"), "weapon"));
    (*weapon)["affixes"] =
        List{Dict{{"id", "flat_attack"}, {"value", 5.0}}, Dict{{"id", "attack_percent"}, {"value", 0.5}},
             Dict{{"id", "crit_chance"}, {"value", 0.1}}, Dict{{"id", "unknown"}, {"value", 9.0}}};
    game->recalculate();
    // The flat affix joins the sum before the percentage applies: (10 base + 20 from items + 5) ×
    // 1.5 = 52.5. The affix with the unknown id and its 9 add nothing.
    EXPECT_EQ(game->stats()->attack, 52.5);
    // The affix gives 0.1 on top of the 0.05 the hero has without it.
    EXPECT_DOUBLE_EQ(game->stats()->crit_chance, 0.15);
}

TEST(HeroStatHooks, ShrinePercentagesReachTheItemMultipliers) {
    EconomyGame g;
    auto game = g.make();
    // The totals are whole percentages: attack becomes 30 × 1.5 = 45 and health 140 × 2 = 280.
    hooks(*game).reader(StatInput::ShrineTotals) =
        gives(values({{"character_atk", 50}, {"character_hp", 100}}));
    game->recalculate();
    EXPECT_EQ(game->stats()->attack, 45.0);
    EXPECT_EQ(game->stats()->health, 280.0);
}

TEST(HeroStatHooks, SoulWeaponIsScaledByTheCollectionNotByItemPercentages) {
    EconomyGame g;
    auto game = g.make();
    hooks(*game).reader(StatInput::ShrineTotals) =
        gives(values({{"character_atk", 100}, {"soul_weapon_atk", 10}}));
    // The soul weapon's 100 is raised by its own 10 percent to 110. The 100 percent of
    // character_atk doubles the 30 from base and items but must not touch the 110.
    hooks(*game).reader(StatInput::SoulWeapon) = gives(values({{"attack", 100}}));
    hooks(*game).reader(StatInput::CollectionWeapon) = gives(values({{"total_percent", 50}}));
    game->recalculate();
    // (30 × 2 + 110) × 1.5
    EXPECT_DOUBLE_EQ(game->stats()->attack, 255.0);
    // The stored soul weapon attack is the value before the collection's factor, so it stays at
    // 110 and not at 165.
    EXPECT_DOUBLE_EQ(game->stats()->soul_weapon_attack, 110.0);
}

TEST(HeroStatHooks, CollectionWeaponReplacesTheLegacyWeaponAndAddsEightLate) {
    EconomyGame g;
    auto game = g.make();
    Dict axe = game->economy().create_item("item_w2", 1, "forge", false);
    // The new item is only in the inventory until its uid is put in the slot. An axe is used
    // because its type differs from the neutral "sword", so the change of type below is visible.
    game->state()["equipped"].as_object()["weapon"] = json::text(axe, "uid");
    game->recalculate();
    EXPECT_EQ(game->stats()->weapon_type, "axe");
    Dict collection = values({{"total_percent", 50}});
    // Naming an active weapon makes the collection take over the hand. The axe stays in the legacy
    // slot, yet both its type and its attack must drop out.
    collection["active_weapon"] = "weapon_common_g1";
    hooks(*game).reader(StatInput::CollectionWeapon) = gives(collection);
    // The relics double the attack after the late 8 has been added. Adding the 8 last would give
    // 30 × 2 + 12 = 72 instead of 84.
    hooks(*game).reader(StatInput::Relics) = gives(values({{"attack_percent", 100}}));
    game->recalculate();
    EXPECT_EQ(game->stats()->weapon_type, "sword");
    // (10 base + 10 armour) × 1.5, then 8 × 1.5, then the relics double it.
    EXPECT_EQ(game->stats()->attack, 84.0);
    // The reader's record is kept in the stats as it was given, including the text member.
    EXPECT_EQ(stats_sorted(game->stats()->collection_weapon_bonus), stats_sorted(collection));
}

TEST(HeroStatHooks, LanternsAndPromotionRescaleRegeneration) {
    EconomyGame g;
    auto game = g.make();
    game->state()["training"].as_object()["recovery"] = 10;
    game->recalculate();
    EXPECT_EQ(game->stats()->inscription_hp_regen, 10.0);
    // A lantern health of 1.0 means 100 percent more, so the 140 becomes 280 before the promotion
    // triples it to 840.
    hooks(*game).reader(StatInput::LanternHealth) = gives(values({{"health", 1.0}}));
    // This step leaves inscription_hp_regen alone, so the recalculation has to carry the
    // regeneration along with the health: 10 × 2 × 3 = 60.
    step(*game, "promotion").apply = [](GameState &, HeroStats &s) {
        s.attack *= 3.0;
        s.health *= 3.0;
        s.promotion_multiplier = 3.0;
    };
    game->recalculate();
    EXPECT_EQ(game->stats()->health, 840.0);
    EXPECT_EQ(game->stats()->inscription_hp_regen, 60.0);
}

TEST(HeroStatHooks, AwakeningScalesManaFromOneHundred) {
    EconomyGame g;
    auto game = g.make();
    // Percentages come in as whole numbers: mana is 100 × 1.5 = 150, while the gold bonus is
    // stored as the fraction 0.2.
    hooks(*game).reader(StatInput::EquipmentAwakening) =
        gives(values({{"mana_percent", 50}, {"gold_percent", 20}}));
    game->recalculate();
    EXPECT_EQ(game->stats()->mana_max, 150.0);
    EXPECT_DOUBLE_EQ(game->stats()->inscription_gold, 0.2);
    // Also when nothing earlier set a maximum.
    step(*game, "oath_inscriptions").apply = nullptr;
    // A step with its apply emptied has to be skipped, and the mana must still scale from 100, not
    // from zero.
    game->recalculate();
    EXPECT_EQ(game->stats()->mana_max, 150.0);
}

TEST(HeroStatHooks, AttackSpeedAndCritChanceStayInBounds) {
    EconomyGame g;
    auto game = g.make();
    Dict axe = game->economy().create_item("item_w2", 1, "forge", false);
    game->state()["equipped"].as_object()["weapon"] = json::text(axe, "uid");
    // Overwrites whatever affixes the item was created with, so the result does not depend on the
    // generator.
    game->inventory_item(json::text(axe, "uid"))->operator[]("affixes") =
        List{Dict{{"id", "attack_speed_percent"}, {"value", 900.0}}};
    hooks(*game).reader(StatInput::Relics) = gives(values({{"attack_speed_percent", 500}}));
    Dict fast = values({{"speed_percent", 10000}});
    hooks(*game).reader(StatInput::CatalogueSkills) = gives(fast);
    game->recalculate();
    // Affix, relics and catalogue skills together go far beyond the limit, so the upper bound of 3
    // decides.
    EXPECT_EQ(game->stats()->attack_speed, 3.0);
    EXPECT_EQ(game->stats()->crit_chance, 1.0); // the axe's bonus of 5
    hooks(*game).reader(StatInput::CatalogueSkills) = gives(values({{"speed_percent", -99.9}}));
    // A reader set to nullptr has to count as one that gives nothing. Relics and affix are removed
    // so that their large bonuses cannot hide the lower bound of 0.5.
    hooks(*game).reader(StatInput::Relics) = nullptr;
    game->inventory_item(json::text(axe, "uid"))->operator[]("affixes") = List{};
    game->recalculate();
    EXPECT_EQ(game->stats()->attack_speed, 0.5);
}

// The recalculation and the fight read one pace bonus, the one the content was loaded with.
TEST(HeroStatHooks, AttackSpeedTakesThePaceFileOfTheContent) {
    EconomyGame plain;
    auto game = plain.make();
    game->recalculate();
    EXPECT_EQ(game->stats()->attack_speed, 1.0);
    // The callback edits the content before the game is made from it. The bonus is a fraction
    // added to the speed of 1, giving 1.25, and the fight must report the same 0.25.
    EconomyGame paced(false, [](fixture::Root &root) {
        root.doc("data/combat/hero_pace_v1.json") = Dict{{"attack_speed_bonus", 0.25}};
    });
    auto faster = paced.make();
    faster->recalculate();
    EXPECT_EQ(faster->stats()->attack_speed, 1.25);
    EXPECT_EQ(faster->fight().hero_pace_bonus(), 0.25);
}

TEST(HeroStatHooks, OwnedCriticalPercentAddsItsWholePart) {
    EconomyGame g;
    auto game = g.make();
    // The fraction is dropped before the bonus is applied: 7.9 counts as 7, so the multiplier is
    // 1.50 + 0.07 = 1.57. The stored percent keeps its 7.9.
    hooks(*game).reader(StatInput::CollectionCritical) = gives(values({{"percent", 7.9}}));
    game->recalculate();
    EXPECT_DOUBLE_EQ(game->stats()->crit_multiplier, 1.57);
    EXPECT_EQ(game->stats()->collection_weapon_critical_percent, 7.9);
}

TEST(HeroStatHooks, CombatHealthFollowsTheMaximumDownOnly) {
    // In the field the maximum becomes the calculated 140. Health of 500 is cut down to it, but 60
    // stays 60, since a recalculation must not heal. In the arena neither value is touched.
    struct Case {
        const char *mode;
        double hp, expect_hp, expect_max;
    } cases[] = {
        {"field", 500.0, 140.0, 140.0},
        {"field", 60.0, 60.0, 140.0},
        {"arena", 500.0, 500.0, 900.0},
    };
    for (const Case &c : cases) {
        // A new game per case keeps the combat values of one case out of the next.
        EconomyGame g;
        auto game = g.make();
        game->combat().mode = mode_from(c.mode);
        game->combat().hero_hp = c.hp;
        game->combat().hero_max_hp = 900.0;
        game->recalculate(true);
        EXPECT_EQ(game->combat().hero_hp, c.expect_hp) << c.mode << " " << c.hp;
        EXPECT_EQ(game->combat().hero_max_hp, c.expect_max) << c.mode << " " << c.hp;
    }
}

TEST(HeroStatHooks, NestedReadsSeeThePreviousStatsAndDoNotRecurse) {
    EconomyGame g;
    auto game = g.make();
    int passes = 0;
    double seen = -1.0;
    // The garb is read once per recalculation, so counting its calls counts the passes that really
    // ran.
    hooks(*game).worn_garb = [&passes](const GameState &) {
        ++passes;
        return int64_t(0);
    };
    // In the middle of a pass hero_stats() still gives the finished stats of the pass before, and
    // the nested recalculate() must return without starting a pass. Otherwise the step would call
    // itself without end.
    step(*game, "companions").apply = [&seen](GameState &gs, HeroStats &s) {
        seen = gs.hero_stats().attack;
        gs.recalculate();
        s.attack += 1.0;
    };
    game->recalculate();
    EXPECT_EQ(seen, 30.0);
    EXPECT_EQ(game->stats()->attack, 31.0);
    EXPECT_EQ(passes, 1);
    game->recalculate();
    // The second pass sees the 31 the first one left behind. It starts its own sum afresh, so the
    // extra 1 does not pile up from pass to pass.
    EXPECT_EQ(seen, 31.0);
    EXPECT_EQ(passes, 2);
}

TEST(HeroStatHooks, RecalculatingTwiceChangesNothing) {
    EconomyGame g;
    auto game = g.make();
    // State is taken away so that the first pass has something to write, such as the signature
    // skill given when no skill has a rank. The second pass must then find nothing left to do.
    game->state()["skill_ranks"] = Dict{};
    json::erase_stable(game->state()["growth_points"].as_object(), "tree_refund");
    game->recalculate();
    const std::string state = stats_sorted(game->state().view()),
                      stats = stats_sorted(to_json(game->stats())),
                      combat = stats_sorted(to_json(game->combat()));
    game->recalculate();
    EXPECT_EQ(stats_sorted(game->state().view()), state);
    EXPECT_EQ(stats_sorted(to_json(game->stats())), stats);
    EXPECT_EQ(stats_sorted(to_json(game->combat())), combat);
}

TEST(HeroStatHooks, RolledBackTransactionUndoesWhatTheRecalculationWrote) {
    EconomyGame g;
    auto game = g.make();
    game->state()["skill_ranks"] = Dict{};
    json::erase_stable(game->state()["growth_points"].as_object(), "tree_refund");
    const std::string state = stats_sorted(game->state().view()),
                      stats = stats_sorted(to_json(game->stats()));
    // Makes the write of the temporary save file fail, so that the commit below cannot save and
    // has to roll back.
    g.f->faulty.fail_on(Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    // The snapshot has to be taken before the training is changed and the stats recalculated, as
    // it is what the rollback restores.
    Dict snapshot = game->path_transaction_snapshot();
    game->state()["training"].as_object()["attack"] = 5;
    game->recalculate();
    // Makes sure something really changed; without that, the comparisons after the failed commit
    // would prove nothing.
    ASSERT_NE(stats_sorted(game->state().view()), state);
    EXPECT_FALSE(game->commit_path_transaction(std::move(snapshot)));
    EXPECT_EQ(stats_sorted(game->state().view()), state);
    EXPECT_EQ(stats_sorted(to_json(game->stats())), stats);
}

TEST(HeroStatPreview, PreviewLeavesTheMainGameAlone) {
    EconomyGame g;
    auto game = g.make();
    game->state()["skill_ranks"] = Dict{};
    game->recalculate(true);
    // Emptied again after the recalculation, so the main game is left in a state that another
    // recalculation would change. If working on the preview recalculated the main game by mistake,
    // the state comparison would show it.
    game->state()["skill_ranks"] = Dict{};
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(g.f->scratch.str()))
            names.push_back(e.path().filename().string() + ":" + std::to_string(e.file_size()));
        // A directory is listed in no fixed order, so the entries are sorted before two listings
        // are compared. The size in each entry also shows a file that grew or shrank.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string state = stats_sorted(game->state().view()),
                      stats = stats_sorted(to_json(game->stats()));
    const uint64_t rng = game->rng().state();
    const auto before_files = files();
    // Drops what was recorded while the game was set up, so that the recorder counts from the
    // making of the preview.
    g.f->rec = {};

    auto preview = game->make_preview();
    int preview_signals = 0;
    auto c1 = preview->changed().connect([&] { ++preview_signals; });
    auto c2 = preview->event().connect([&](const std::string &) { ++preview_signals; });
    auto c3 = preview->combat_event().connect([&](const CombatEvent &) { ++preview_signals; });
    // Creating, equipping and recalculating change the preview's inventory, uid counter and stats,
    // which gives a leak into the main game a chance to show.
    Dict axe = preview->economy().create_item("item_w2", 1, "forge", false);
    preview->state()["equipped"].as_object()["weapon"] = json::text(axe, "uid");
    preview->recalculate();
    EXPECT_EQ(preview->stats()->weapon_type, "axe");
    // A transaction has to succeed in a preview although nothing can be saved: save_game() reports
    // failure, and the save path is empty.
    EXPECT_TRUE(preview->commit_path_transaction(preview->path_transaction_snapshot()));
    EXPECT_FALSE(json::flag(preview->save_game(), "ok"));
    EXPECT_FALSE(preview->record_foreground_presence());
    EXPECT_FALSE(preview->auto_save_enabled());
    EXPECT_TRUE(preview->save_path().empty());
    EXPECT_EQ(preview->data(), game->data());

    EXPECT_EQ(stats_sorted(game->state().view()), state);
    EXPECT_EQ(stats_sorted(to_json(game->stats())), stats);
    EXPECT_EQ(game->rng().state(), rng);
    EXPECT_EQ(files(), before_files);
    EXPECT_TRUE(g.f->rec.events.empty());
    EXPECT_EQ(g.f->rec.changed, 0);
    EXPECT_TRUE(g.f->rec.combat.empty());
    // The three signals of the preview share one counter, so a single emission of any of them
    // fails the test.
    EXPECT_EQ(preview_signals, 0);
}
