// Skill brands over the skill test catalogue (attack skills `skill_a`, `skill_cap` and `skill_count`;
// `skill_rally` is a buff) with a brand slot opening at level 3: setting, paying and removing brands
// with every refusal and the failed save, the advert's daily change, the saved sub-state's check and
// the document's loader; then what each brand does in a fight driven step by step.

#include "combat/catalogue_skill_runtime.h"
#include "combat/game_fight.h"
#include "save/save_paths.h"
#include "shop/ad_items.h"
#include "skills/skill_brands.h"
#include "support/advert_host.h"
#include "support/fight_probe.h"
#include "support/fight_setup.h"
#include "support/offer_state.h"
#include "support/skill_mods_content.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_support;
namespace sb = skill_brands;
namespace cat = catalogue_skill_runtime;

namespace {

// Small round numbers, so that results can be worked out by hand. Glow has a name and no combat
// fields: it can be set on a skill, but the fight has no rule for it. Only the common rarity has a
// price, which leaves the default price to be seen on another skill.
Dict brands_doc() {
    return Dict{
        {"brands",
         Dict{{"bleed", Dict{{"name", "Bleed"},
                             {"per_stack_per_second", 0.1},
                             {"max_stacks", 3},
                             {"seconds", 2},
                             {"boss_factor", 0.5},
                             {"tick", 0.5}}},
              {"daze", Dict{{"name", "Daze"},
                            {"chance", 1},
                            {"seconds", 1.5},
                            {"boss_seconds", 0.5},
                            {"immune_seconds", 4}}},
              {"thorns",
               Dict{{"name", "Thorns"}, {"reflect", 0.5}, {"attack_cap", 0.5}, {"boss_factor", 0.5}}},
              {"leech", Dict{{"name", "Leech"}, {"heal", 0.5}, {"per_second_cap", 0.02}}},
              {"haste", Dict{{"name", "Haste"}, {"attack_speed", 20}, {"seconds", 5}}},
              {"glow", Dict{{"name", "Glow"}}}}},
        {"order", List{"bleed", "daze", "thorns", "leech", "haste", "glow"}},
        {"unlock_level", 3},
        {"cost_by_rarity", Dict{{"common", 4}}},
        {"ad_changes_per_day", 1},
        {"repeat_strength", 0.5},
    };
}

// A game with the brands document whose saves a test can make fail.
struct BrandGame : ModsGame {
    // Both skills stand exactly at the unlock level of 3, and 10 sigils pay for two brands at 4
    // each with 2 left over.
    BrandGame()
        : ModsGame(skill_mods_doc(),
                   [](fixture::Root &root) { root.files[std::string(sb::PATH)] = brands_doc(); }) {
        learn("skill_a", 3);
        learn("skill_cap", 3);
        sigils(10);
    }
    // Returns the message alone, since success and each refusal have their own wording.
    std::string set(const char *id, const char *brand) {
        return json::text(sb::set_brand(g(), id, brand), "message");
    }
    int64_t balance() { return sb::sigils(g().state()); }
};

struct ReadBrands {
    sb::Brands brands;
    std::vector<std::string> errors;
};

// `doc` null leaves the file out; a string is written as raw text.
ReadBrands read_brands(const Value &doc) {
    fixture::Root root;
    root.files[std::string(sb::PATH)] = doc;
    root.write();
    ReadBrands out;
    const auto loaded = sb::load(root.pack(), out.errors);
    // Copied out because the loaded object may go when this function returns.
    out.brands = *static_cast<const sb::Brands *>(loaded.get());
    return out;
}

// The state holds nothing but the brands, so the result cannot depend on which skills are learned
// or slotted. The catalogue, needed to tell attack skills from buffs, comes through the check's
// data.
bool brands_valid(const BrandGame &bg, const Value &sub) {
    Dict state{{std::string(sb::KEY), sub}};
    SaveCheck check;
    check.data = bg.data.get();
    return sb::valid(state, check);
}

} // namespace

TEST(SkillBrandPictures, EachBrandsPictureIsReadOnceAndABadOneIsNamed) {
    using Icons = std::map<std::string, std::string, std::less<>>;
    struct Row {
        const char *name;
        Value doc;
        Icons icons;
        std::vector<std::string> errors;
    };
    const std::string at = std::string(sb::PATH) + ": ";
    // A brand the fight does not know needs no combat fields.
    const Row rows[] = {
        {"no document: no pictures", nullptr, {}, {}},
        {"a row without a picture has none",
         Dict{{"brands", Dict{{"glow", Dict{{"icon", "assets/ui/brands/glow.png"}}}, {"spark", Dict{}}}}},
         {{"glow", "assets/ui/brands/glow.png"}},
         {}},
        {"not JSON", "{brands", {}, {at + "file: not a JSON record"}},
        {"brands not a record", Dict{{"brands", List{}}}, {}, {at + "brands: not a record"}},
        {"a row not a record", Dict{{"brands", Dict{{"glow", 3}}}}, {}, {at + "brands.glow: not a record"}},
        {"a picture that is no text",
         Dict{{"brands", Dict{{"glow", Dict{{"icon", 4}}}}}},
         {},
         {at + "brands.glow.icon: not a packaged path"}},
        {"a picture outside the packaged root",
         Dict{{"brands", Dict{{"glow", Dict{{"icon", "../glow.png"}}}}}},
         {},
         {at + "brands.glow.icon: not a packaged path"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ReadBrands read = read_brands(row.doc);
        EXPECT_EQ(read.brands.icons, row.icons);
        // Compares the full list, so a second error for the same fault would fail as well.
        EXPECT_EQ(read.errors, row.errors);
    }
}

TEST(SkillBrandDocument, AKnownBrandWithoutACombatFieldIsNamedAndTheShippedOnesLoadClean) {
    const std::string at = std::string(sb::PATH) + ": ";
    struct Case {
        const char *brand;
        const char *field;
    };
    // One required field for each brand the fight knows. Its absence must be reported and not read
    // as 0, since a cap or an immunity of 0 would change the fight without a word.
    const Case cases[] = {{"bleed", "max_stacks"},
                          {"daze", "immune_seconds"},
                          {"thorns", "attack_cap"},
                          {"leech", "per_second_cap"},
                          {"haste", "seconds"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // Built anew for each case, so the field erased before is back.
        Dict doc = brands_doc();
        doc["brands"].as_object()[c.brand].as_object().erase(c.field);
        const ReadBrands read = read_brands(doc);
        EXPECT_EQ(read.errors,
                  (std::vector<std::string>{at + "brands." + c.brand + "." + c.field + ": missing"}));
    }
    // The bleed's tick alone has a default.
    Dict doc = brands_doc();
    doc["brands"].as_object()["bleed"].as_object().erase("tick");
    const ReadBrands read = read_brands(doc);
    EXPECT_TRUE(read.errors.empty());
    EXPECT_DOUBLE_EQ(read.brands.of(BrandKind::Bleed)->tick, 0.5);
    // The order names bleed, but the document has no brands at all, so the entry points at
    // nothing.
    EXPECT_EQ(read_brands(Dict{{"order", List{"bleed"}}}).errors,
              (std::vector<std::string>{at + "order[0]: not a brand"}));

    PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    EXPECT_TRUE(db.errors.empty());
    const sb::Brands &all = sb::brands(db);
    EXPECT_TRUE(all.loaded);
    // Asks for each kind the fight has rules for, so a brand renamed in the shipped document shows
    // up here.
    for (BrandKind kind :
         {BrandKind::Bleed, BrandKind::Daze, BrandKind::Thorns, BrandKind::Leech, BrandKind::Haste})
        EXPECT_NE(all.of(kind), nullptr) << text_of(kind);
    EXPECT_EQ(all.order.size(), 5u);
}

// The skill is looked at first, then its level, then the brand, and the sigils after those. The
// price is taken when the brand really changes, so setting the same one again costs nothing.
TEST(SkillBrands, SettingABrandRefusesInOrderAndPaysOnlyForAChange) {
    BrandGame bg;
    GameState &g = bg.g();
    bg.learn("skill_rally", 5);
    bg.learn("skill_count", 2);
    struct Case {
        const char *name;
        const char *id;
        const char *brand;
        std::string message;
    };
    // A skill that is not learned gets the same message as one below level 3, as its level counts
    // as too low. An id outside the catalogue is answered like a buff.
    const Case refusals[] = {
        {"a buff skill", "skill_rally", "bleed", "Only attack skills take a Brand."},
        {"not a catalogue skill", "skill_none", "bleed", "Only attack skills take a Brand."},
        {"below the unlock level", "skill_count", "bleed", "Reach skill Lv. 3 first."},
        {"not learned", "skill_bolt", "bleed", "Reach skill Lv. 3 first."},
        {"no such brand", "skill_a", "frost", "No such Brand."},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bg.set(c.id, c.brand), c.message);
        // A refusal must not even leave an empty sub-state behind.
        EXPECT_FALSE(g.state().contains(sb::KEY));
    }
    // Sets the balance to 3, one short of the price; it does not add to the 10 from the start.
    bg.sigils(3);
    EXPECT_EQ(bg.set("skill_a", "bleed"), "Requires 4 Oath Sigils.");
    EXPECT_EQ(bg.balance(), 3);

    bg.sigils(10);
    EXPECT_EQ(bg.set("skill_a", "bleed"), "Bleed set.");
    EXPECT_EQ(bg.balance(), 6);
    // The sigils live in the record of the inscriptions, so a payment raises that record's
    // revision, while the brands keep a revision of their own.
    EXPECT_EQ(json::whole(json::rec(g.state(), "oath_inscriptions"), "revision"), 1);
    EXPECT_EQ(sb::brand_of(g.state(), "skill_a"), "bleed");
    EXPECT_EQ(bg.set("skill_a", "bleed"), "This Brand is already set.");
    EXPECT_EQ(bg.balance(), 6);
    // Replacing pays the full price again; nothing is refunded.
    EXPECT_EQ(bg.set("skill_a", "daze"), "Daze set.");
    EXPECT_EQ(bg.balance(), 2);
    // Two changes were made, bleed and then daze; the refused repeat between them does not count.
    EXPECT_EQ(json::whole(sb::view(g.state()), "revision"), 2);

    // Removing from an empty slot is refused, and a real removal gives nothing back: the balance
    // stays at 2.
    EXPECT_EQ(json::text(sb::clear_brand(g, "skill_cap"), "message"), "No Brand set.");
    EXPECT_EQ(json::text(sb::clear_brand(g, "skill_a"), "message"), "Brand removed.");
    EXPECT_EQ(sb::brand_of(g.state(), "skill_a"), "");
    EXPECT_EQ(bg.balance(), 2);
    EXPECT_EQ(bg.message(), "Brand removed.");
}

TEST(SkillBrands, AFailedSaveLeavesTheSigilsTheAdvertCountAndTheBrandsAsTheyWere) {
    BrandGame bg;
    GameState &g = bg.g();
    test_support::own_offer(g, "remove_ads");
    // Bought before saving is switched on, so there is a brand to remove at the end of the test.
    ASSERT_EQ(bg.set("skill_cap", "thorns"), "Thorns set.");
    g.set_save_path(GameState::SAVE_FILE_NAME);
    g.set_auto_save_enabled(true);
    // A good save first shows that the path works, so the failures below come from the fault
    // alone.
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    // The fault stays in place for the rest of the test and hits all three actions: the purchase,
    // the advert and the removal.
    bg.f->faulty.fail_on(FaultyFileSystem::Op::Write, SavePaths(GameState::SAVE_FILE_NAME).tmp());
    const std::string before = bg.printed();
    EXPECT_EQ(bg.set("skill_a", "bleed"), "Could not be saved. Nothing changed.");
    EXPECT_EQ(bg.printed(), before);
    // The watch itself still counts; the brands, the sigils and the day's free change do not move.
    const Dict brands = sb::view(g.state());
    const int64_t sigils = bg.balance();
    Dict result;
    AdvertHost host(g);
    // The result is read straight after the call, so the callback has to run before advert_brand
    // returns.
    sb::advert_brand(host, "skill_a", "leech", [&](const Dict &r) { result = r; });
    EXPECT_EQ(json::text(result, "message"), "Could not be saved. Nothing changed.");
    EXPECT_TRUE(sb::view(g.state()) == brands);
    EXPECT_EQ(bg.balance(), sigils);
    // The free change is still there although the advert was watched, because the use is counted
    // together with the brand and is undone with it.
    EXPECT_EQ(sb::ad_left(g), 1);
    EXPECT_EQ(ad_items::watched(g.state()), 1);
    // A new print, since the watch has moved the state since the first one.
    const std::string watched = bg.printed();
    EXPECT_EQ(json::text(sb::clear_brand(g, "skill_cap"), "message"), "Could not be saved. Nothing changed.");
    EXPECT_EQ(bg.printed(), watched);
}

TEST(SkillBrands, TheFreeAdvertChangeRenewsOnTheNextUtcDay) {
    BrandGame bg;
    GameState &g = bg.g();
    // One hour into day 20,000, counted in days of 86,400,000 ms since the Unix epoch.
    bg.f->clock.set_unix_ms(20'000.0 * 86'400'000.0 + 3'600'000.0);
    // With no sigils at all, a brand that gets set must have been paid by the advert.
    bg.sigils(0);
    // No advert plugin on the desktop: the simulated advert pays the day's free change.
    AdvertHost host(g);
    Dict result;
    const auto advert = [&](const char *id, const char *brand) {
        // Cleared before each call, so a callback that does not run gives an empty message and not
        // the last one again.
        result = Dict{};
        sb::advert_brand(host, id, brand, [&](const Dict &r) { result = r; });
        return json::text(result, "message");
    };
    EXPECT_EQ(advert("skill_a", "haste"), "Haste set.");
    EXPECT_EQ(sb::ad_left(g), 0);
    EXPECT_EQ(json::whole(sb::view(g.state()), "ad_day"), 20'000);
    // The one change a day is shared by all skills: skill_a used it, so skill_cap has to wait.
    EXPECT_EQ(advert("skill_cap", "haste"), "Come back tomorrow.");
    // The advert pays nothing and a refusal comes before any advert.
    EXPECT_EQ(advert("skill_rally", "haste"), "Only attack skills take a Brand.");
    EXPECT_EQ(bg.balance(), 0);

    // Exactly midnight, the first moment that belongs to the next day.
    bg.f->clock.set_unix_ms(20'001.0 * 86'400'000.0);
    // Nothing has been written yet on the new day. The stored day differs from today's, and that
    // alone makes the old use count as none.
    EXPECT_EQ(sb::ad_left(g), 1);
    EXPECT_EQ(advert("skill_cap", "haste"), "Haste set.");
    // The count starts again at 1 with the new day; adding to the old one would give 2 and use up
    // more than a day allows.
    EXPECT_EQ(json::whole(sb::view(g.state()), "ad_used"), 1);
    EXPECT_EQ(json::whole(sb::view(g.state()), "ad_day"), 20'001);
}

TEST(SkillBrands, SlotsPricesAndTheOpenCountFollowTheSkills) {
    BrandGame bg;
    GameState &g = bg.g();
    // The price goes by the skill's rarity, here common.
    EXPECT_EQ(sb::cost(g, "skill_a"), 4);
    // A rarity the prices leave out costs five.
    EXPECT_EQ(sb::cost(g, "skill_none"), 5);
    EXPECT_TRUE(sb::slot_open(g, "skill_a"));
    EXPECT_FALSE(sb::slot_open(g, "skill_bolt"));
    EXPECT_EQ(sb::open_count(g), 2);
    bg.learn("skill_count", 1);
    bg.learn("skill_rally", 9);
    // Neither skill adds to the count: skill_count at level 1 is below the unlock level, and
    // skill_rally is a buff, which its level of 9 does not make up for.
    EXPECT_EQ(sb::open_count(g), 2);
    EXPECT_TRUE(sb::any_open(g));
    // An unknown brand is shown by its id, so the text is not empty.
    EXPECT_EQ(sb::name_of(g, "frost"), "frost");
    // Glow is among the six: the list follows the document and not the kinds the fight knows.
    EXPECT_EQ(sb::kinds(g).size(), 6u);
}

TEST(SkillBrands, TheSavedBrandsAreChecked) {
    BrandGame bg;
    struct Case {
        const char *name;
        Value sub;
        bool valid;
    };
    // Lays the edit over a fresh sub-state, so a failing case fails for the field it names.
    const auto with = [](Dict edit) {
        Dict sub = sb::empty();
        for (const auto &kv : edit)
            sub[kv.key()] = kv.value();
        return Value(sub);
    };
    // The advert fields may be absent, and a revision of 3.0 passes because it is whole. The
    // revision just past 2,000,000,000 is refused. A slot needs both an attack skill from the
    // catalogue and a brand from the document; the skill's level is not asked, as no skill is
    // learned in the state being checked.
    const Case cases[] = {
        {"a fresh sub-state", sb::empty(), true},
        {"a brand on an attack skill", with(Dict{{"slots", Dict{{"skill_a", "bleed"}}}}), true},
        {"no advert fields", Dict{{"version", 1}, {"revision", 3.0}, {"slots", Dict{}}}, true},
        {"not a record", 3, false},
        {"version 2", with(Dict{{"version", 2}}), false},
        {"revision past the bound", with(Dict{{"revision", 2'000'000'001}}), false},
        {"slots no record", with(Dict{{"slots", List{}}}), false},
        {"ad_day below -1", with(Dict{{"ad_day", -2}}), false},
        {"ad_used past 1000", with(Dict{{"ad_used", 1001}}), false},
        {"a buff skill", with(Dict{{"slots", Dict{{"skill_rally", "bleed"}}}}), false},
        {"an unknown brand", with(Dict{{"slots", Dict{{"skill_a", "frost"}}}}), false},
        {"a brand that is no text", with(Dict{{"slots", Dict{{"skill_a", 1}}}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(brands_valid(bg, c.sub), c.valid);
    }
}

namespace {

// A fight over the skill catalogue with the brands document: `skill_a`, `skill_cap` (fire) and
// `skill_count` learned at level 3 and slotted in that order, the hero with attack 100 and 1000 health.
struct BrandFight : Fight {
    BrandFight()
        : Fight([](fixture::Root &root) {
              skill_catalogue(root);
              root.files[std::string(sb::PATH)] = brands_doc();
          }) {
        g().combat().enter(EncounterPhase::Wave);
        g().combat().focus = 100.0;
        // The ranks go straight into the state, at the unlock level exactly, so lowering one by a
        // single step closes its slot.
        Dict &ranks = json::rec_mut(g().state(), "skill_ranks");
        for (const char *id : {"skill_a", "skill_cap", "skill_count"})
            ranks[id] = 3;
        // The order matters: the first skill on the bar with a given brand acts in full, and the
        // later ones as repeats.
        g().state()["skill_slots"] = List{"skill_a", "skill_cap", "skill_count"};
    }
    // Replaces the whole sub-state without a price or a check, so brands from an earlier call are
    // gone.
    void brand(Dict slots) { g().state()[sb::KEY] = Dict{{"version", 1}, {"revision", 0}, {"slots", slots}}; }
    std::vector<Dict> procs(const char *brand) {
        std::vector<Dict> out;
        for (const Dict &e : events("brand_proc"))
            if (json::text(e, "brand") == brand)
                out.push_back(e);
        return out;
    }
    // Hits that belong to no swing and no skill: the bleed's payments and thorns.
    std::vector<double> indirect_hits() {
        std::vector<double> out;
        // Indirect hits are recognised by what they lack: they are not aimed at the hero and carry
        // neither a skill nor a swing.
        for (const Dict &e : events("hit"))
            if (!json::flag(e, "is_hero") && json::text(e, "skill_id").empty() &&
                json::text(e, "normal_action_uid").empty())
                out.push_back(json::num(e, "amount"));
        return out;
    }
};

// The number is the strength of the copy: 1.0 for the first on the bar, against 0.5 for a repeat.
constexpr BrandRecord FULL_BLEED{BrandKind::Bleed, 1.0};

} // namespace

TEST(SkillBrandFight, TheFirstCopyOnTheBarActsInFullAndRepeatsAtHalf) {
    BrandFight f;
    GameState &g = f.g();
    EXPECT_TRUE(sb::active(g, "skill_a").empty());
    f.brand(Dict{{"skill_a", "thorns"}, {"skill_cap", "thorns"}, {"skill_count", "thorns"}});
    EXPECT_EQ(sb::active(g, "skill_a"), (BrandRecord{BrandKind::Thorns, 1.0}));
    EXPECT_EQ(sb::active(g, "skill_cap"), (BrandRecord{BrandKind::Thorns, 0.5}));
    EXPECT_EQ(sb::active(g, "skill_count"), (BrandRecord{BrandKind::Thorns, 0.5}));
    // The total adds the strengths of all acting copies, 1.0 + 0.5 + 0.5.
    EXPECT_DOUBLE_EQ(sb::total(g, BrandKind::Thorns), 2.0);
    EXPECT_DOUBLE_EQ(sb::total(g, BrandKind::Bleed), 0.0);
    // Below its level a copy neither acts nor counts as the first.
    json::rec_mut(g.state(), "skill_ranks")["skill_a"] = 2;
    EXPECT_TRUE(sb::active(g, "skill_a").empty());
    // With skill_a one rank short, skill_cap moves up to be the first copy and acts in full, which
    // brings the total to 1.0 + 0.5.
    EXPECT_EQ(sb::active(g, "skill_cap"), (BrandRecord{BrandKind::Thorns, 1.0}));
    EXPECT_DOUBLE_EQ(sb::total(g, BrandKind::Thorns), 1.5);
    // A brand the fight does not know acts on nothing, but is still the skill's.
    f.brand(Dict{{"skill_a", "glow"}});
    json::rec_mut(g.state(), "skill_ranks")["skill_a"] = 3;
    // Other is not the same as empty: the skill does have a brand, but one without a rule in the
    // fight.
    EXPECT_EQ(sb::active(g, "skill_a").kind, BrandKind::Other);
    // In the arena no brand acts.
    f.brand(Dict{{"skill_a", "thorns"}});
    // The slots are untouched; the mode alone silences the brands, so they act again outside the
    // arena.
    g.combat().mode = FightMode::Arena;
    EXPECT_TRUE(sb::active(g, "skill_a").empty());
    EXPECT_DOUBLE_EQ(sb::total(g, BrandKind::Thorns), 0.0);
}

TEST(SkillBrandFight, ABleedPaysAtItsTickStopsAtMostStacksAndEndsWithItsTime) {
    BrandFight f;
    GameState &g = f.g();
    Enemy &e = f.add(foe("e1", 120));
    sb::on_strike(g, FULL_BLEED, e, 100.0);
    ASSERT_TRUE(e.brand_bleed);
    EXPECT_EQ(e.brand_bleed->stacks, 1);
    // A tenth of the 100 dealt, for each stack and second, at full strength. Over the 0.5 s tick
    // that makes the 5 points paid below.
    EXPECT_DOUBLE_EQ(e.brand_bleed->dps, 10.0);
    EXPECT_EQ(f.procs("bleed").size(), 1u);
    // Four 0.1 s steps gather damage; the fifth reaches the 0.5 s tick and pays it at once.
    for (int i = 0; i < 4; ++i)
        FightProbe(g)._enemy_tick(0.1);
    EXPECT_TRUE(f.indirect_hits().empty());
    FightProbe(g)._enemy_tick(0.1);
    ASSERT_EQ(f.indirect_hits().size(), 1u);
    EXPECT_NEAR(f.indirect_hits()[0], 5.0, 1e-9);
    EXPECT_NEAR(f.find("e1")->max_hp - f.find("e1")->hp, 5.0, 1e-9);

    // A weaker strike adds a stack but keeps the rate; the stacks stop at three.
    Enemy *again = f.find("e1");
    // The strikes offer rates of 5, 30 and 30 against the running 10, and the highest is kept. The
    // stacks go from 1 to 2 to 3, and the last strike adds none but still sets the time back to
    // its full 2 s.
    for (double dealt : {50.0, 300.0, 300.0})
        sb::on_strike(g, FULL_BLEED, *again, dealt);
    EXPECT_EQ(again->brand_bleed->stacks, 3);
    EXPECT_DOUBLE_EQ(again->brand_bleed->dps, 30.0);
    EXPECT_DOUBLE_EQ(again->brand_bleed->time, 2.0);
    // The time runs out between two payments: what was gathered is paid on that last step.
    for (int i = 0; i < 7; ++i)
        FightProbe(g)._enemy_tick(0.3);
    const std::vector<double> paid = f.indirect_hits();
    // The first is the 5 from before the new strikes; the other four come from these steps.
    ASSERT_EQ(paid.size(), 5u);
    // The rate of 30 times 3 stacks over 2 s gives 180. Counting the last step in full would give
    // 189.
    EXPECT_NEAR(paid[1] + paid[2] + paid[3] + paid[4], 30.0 * 3 * 2.0, 1e-6);
    EXPECT_FALSE(f.find("e1")->brand_bleed);
}

TEST(SkillBrandFight, ABleedIsHalvedOnABossAndAKillingStrikeAddsNone) {
    BrandFight f;
    GameState &g = f.g();
    Enemy boss = foe("b1", 120);
    boss.boss = true;
    Enemy &b = f.add(boss);
    sb::on_strike(g, BrandRecord{BrandKind::Bleed, 0.5}, b, 100.0);
    // The tenth of 100 is halved twice, once for the repeat's strength and once for the boss,
    // which leaves 2.5 a second.
    EXPECT_DOUBLE_EQ(f.find("b1")->brand_bleed->dps, 100.0 * 0.1 * 0.5 * 0.5);
    // An enemy with no health left stands for one the strike has just killed. A bleed on it would
    // have nothing to act on.
    Enemy &dead = f.add(foe("e2", 130, 0.0));
    sb::on_strike(g, FULL_BLEED, dead, 100.0);
    EXPECT_FALSE(f.find("e2")->brand_bleed);
}

TEST(SkillBrandFight, ACastWithABleedBrandBleedsItsTargetsAndNothingInTheArena) {
    for (FightMode mode : {FightMode::Field, FightMode::Arena}) {
        SCOPED_TRACE(std::string(text_of(mode)));
        BrandFight f;
        GameState &g = f.g();
        f.brand(Dict{{"skill_a", "bleed"}});
        g.combat().mode = mode;
        f.add(foe("e1", 120));
        // Goes through a real cast, so the brand is found from the saved slot and not handed in.
        // The cast itself succeeds in the arena too; just the bleed is missing there.
        ASSERT_TRUE(json::flag(cat::fire(g, "skill_a"), "ok"));
        EXPECT_EQ(f.find("e1")->brand_bleed.has_value(), mode == FightMode::Field);
        EXPECT_EQ(f.procs("bleed").size(), mode == FightMode::Field ? 1u : 0u);
    }
}

TEST(SkillBrandFight, DazeHaltsTheEnemysAttackThenGivesItImmunity) {
    BrandFight f;
    GameState &g = f.g();
    Enemy &e = f.add(foe("e1", 120));
    e.attack_timer = 1.0;
    Enemy boss = foe("b1", 125);
    boss.boss = true;
    f.add(boss);
    const BrandRecord daze{BrandKind::Daze, 1.0};
    // The uid "gone" belongs to no enemy and must be passed over without harm, so two events
    // follow and not three. The document's chance of 1 makes the daze certain.
    sb::on_cast(g, "skill_a", daze, {"e1", "b1", "gone"});
    // A slow of 1.0 is a full stop. A boss gets the same stop for 0.5 s instead of 1.5 s.
    EXPECT_DOUBLE_EQ(f.find("e1")->slow, 1.0);
    EXPECT_DOUBLE_EQ(f.find("e1")->slow_time, 1.5);
    EXPECT_DOUBLE_EQ(f.find("b1")->slow_time, 0.5);
    // The immunity runs from the cast and not from the end of the halt, so the enemy is left alone
    // for 2.5 s after its 1.5 s are over.
    EXPECT_DOUBLE_EQ(f.find("e1")->brand_daze_immune->until, g.combat().elapsed + 4.0);
    ASSERT_EQ(f.procs("daze").size(), 2u);
    EXPECT_EQ(json::text(f.procs("daze")[0], "target_uid"), "e1");
    // Its attack clock stands still while it is halted.
    FightProbe(g)._enemy_tick(0.5);
    EXPECT_DOUBLE_EQ(f.find("e1")->attack_timer, 1.0);
    // Within its immunity it is never dazed again, whatever the chance.
    f.find("e1")->slow = 0.0;
    f.find("e1")->slow_time = 0.0;
    sb::on_cast(g, "skill_a", daze, {"e1"});
    EXPECT_DOUBLE_EQ(f.find("e1")->slow, 0.0);
    EXPECT_EQ(f.procs("daze").size(), 2u);
    // Moves the fight's clock on by the whole immunity, after which the same cast takes hold
    // again.
    g.combat().elapsed += 4.0;
    sb::on_cast(g, "skill_a", daze, {"e1"});
    EXPECT_DOUBLE_EQ(f.find("e1")->slow, 1.0);
}

TEST(SkillBrandFight, ThornsStrikeBackUpToTheAttackHalfOnABossBeforeTheShield) {
    struct Case {
        const char *name;
        double raw;
        bool boss;
        double shield;
        FightMode mode;
        double reflected;
    };
    // Half of what was taken, at most half the hero's attack of 100; a boss takes half of that.
    const Case cases[] = {
        {"a small blow", 60.0, false, 0.0, FightMode::Field, 30.0},
        {"a blow past the cap", 400.0, false, 0.0, FightMode::Field, 50.0},
        {"a boss", 400.0, true, 0.0, FightMode::Boss, 25.0},
        {"a blow the shield takes whole", 60.0, false, 500.0, FightMode::Field, 30.0},
        {"the arena", 60.0, false, 0.0, FightMode::Arena, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrandFight f;
        GameState &g = f.g();
        f.brand(Dict{{"skill_a", "thorns"}});
        g.combat().mode = c.mode;
        g.combat().shield = c.shield;
        Enemy striker = foe("e1", 120);
        striker.boss = c.boss;
        f.add(striker);
        // The enemy is passed as the source of the blow, since thorns need someone to answer.
        g.fight().damage_hero(c.raw, f.find("e1"));
        EXPECT_NEAR(f.find("e1")->max_hp - f.find("e1")->hp, c.reflected, 1e-9);
        // A reflection of nothing must not raise an event either.
        EXPECT_EQ(f.procs("thorns").size(), c.reflected > 0.0 ? 1u : 0u);
    }
    // A blow with no source (a debuff's tick) is not answered.
    BrandFight f;
    f.brand(Dict{{"skill_a", "thorns"}});
    f.add(foe("e1", 120));
    f.g().fight().damage_hero(100.0, nullptr);
    EXPECT_TRUE(f.procs("thorns").empty());
}

TEST(SkillBrandFight, LeechHealsWithinItsBudgetOfEachSecond) {
    BrandFight f;
    GameState &g = f.g();
    Enemy &e = f.add(foe("e1", 120));
    const BrandRecord leech{BrandKind::Leech, 1.0};
    CombatState &c = g.combat();
    // The budget belongs to a whole second of the fight's clock, here second 10. It is 0.02 of the
    // 1000 health, so 20 points.
    c.elapsed = 10.2;
    c.hero_hp = 995.0;
    // Half of 30 is 15, but the health stops at its top; the whole 15 counts against the second's 20.
    sb::on_strike(g, leech, e, 30.0);
    EXPECT_DOUBLE_EQ(c.hero_hp, 1000.0);
    EXPECT_DOUBLE_EQ(c.brand_leech->used, 15.0);
    // At full health nothing is healed or counted.
    sb::on_strike(g, leech, e, 30.0);
    // A strike at full health must not use up the budget, or the next wound in the same second
    // could not be healed.
    EXPECT_DOUBLE_EQ(c.brand_leech->used, 15.0);
    c.hero_hp = 500.0;
    sb::on_strike(g, leech, e, 30.0);
    // The strike asks for 15, but 15 of the 20 are already used, so it heals the last 5. The next
    // strike in this second then finds nothing left.
    EXPECT_DOUBLE_EQ(c.hero_hp, 505.0);
    sb::on_strike(g, leech, e, 30.0);
    EXPECT_DOUBLE_EQ(c.hero_hp, 505.0);
    // The next whole second starts a new budget.
    c.elapsed = 11.0;
    sb::on_strike(g, leech, e, 100.0);
    // Half of 100 is 50, cut to the new second's 20.
    EXPECT_DOUBLE_EQ(c.hero_hp, 525.0);
    EXPECT_EQ(c.brand_leech->second, 11);
    // Three of the six strikes so far raised an event; the ones at full health and with the budget
    // spent did not.
    EXPECT_EQ(f.procs("leech").size(), 3u);
    // A strike that killed still heals.
    e.hp = 0.0;
    c.elapsed = 12.0;
    sb::on_strike(g, leech, e, 10.0);
    // The clock stands in second 12 with a fresh budget, so half of 10 is healed in full.
    EXPECT_DOUBLE_EQ(c.hero_hp, 530.0);
}

TEST(SkillBrandFight, HasteKeepsOneBuffRefreshedByEveryCastAndDroppedOffTheBar) {
    BrandFight f;
    GameState &g = f.g();
    f.brand(Dict{{"skill_a", "haste"}, {"skill_cap", "haste"}});
    f.add(foe("e1", 120));
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_a"), "ok"));
    CatalogueBattle &battle = cat::_battle(g);
    ASSERT_EQ(battle.buffs.size(), 1u);
    // The buff records the skill that cast it, which decides later when it has to go.
    EXPECT_EQ(battle.buffs[0], (CatalogueBuff{"skill_a", BuffStat::AttackSpeed, 20.0, 5.0, true}));
    // Lets 2 of the 5 seconds pass, so that a refresh can be told from a buff left as it was.
    cat::_upkeep(g, battle, 2.0);
    // The repeat on the bar refreshes the time and takes the buff, without lowering it.
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_cap"), "ok"));
    ASSERT_EQ(cat::_battle(g).buffs.size(), 1u);
    // As a repeat, skill_cap would bring just half of the 20; the stronger value already running
    // is kept.
    EXPECT_EQ(cat::_battle(g).buffs[0], (CatalogueBuff{"skill_cap", BuffStat::AttackSpeed, 20.0, 5.0, true}));
    EXPECT_EQ(f.procs("haste").size(), 2u);
    // Its skill leaves the bar: the buff goes with it.
    g.state()["skill_slots"] = List{"skill_a", "", "skill_count"};
    cat::_upkeep(g, cat::_battle(g), 0.1);
    EXPECT_TRUE(cat::_battle(g).buffs.empty());
}
