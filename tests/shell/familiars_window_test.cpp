// The wraithkin window in the running game on the shipped content, headless, over the developer
// scene's collection (fire:5, fox:4 and scythe:4 equipped, water:3 in the crypt, spare copies of
// several levels): the gate on every entry, the kin page and its remembered tab, the slot pages'
// fallbacks, the summon page's free and paid draws with the reveal, the combine picks, the odds and
// the four extras windows with their edge cases, and the fused figure on a shot.

#include "companions/familiars.h"
#include "debug/familiars_scene.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/companions/familiar_extras_ui.h"
#include "screens/companions/familiars_ui.h"
#include "shop/ad_summons.h"
#include "support/offer_state.h"
#include "ui/summon_reveal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using namespace game_run;
namespace ui = familiars_ui;
namespace xui = familiar_extras_ui;

// A created hero with the scene's collection (none when `seeded` is false), on the battle page.
struct Kin {
    Scratch data;
    GameRun run;
    explicit Kin(bool seeded = true, const std::string &pack = DRAVIK_PACK_DIR) : run(data.str(), pack) {
        create(run);
        if (seeded)
            familiars_scene::seed(run.game());
        run.frames(1);
    }
    ScreenHost &host() { return run.screen(); }
    Dict &record() { return run.game().state()[familiars::KEY].as_object(); }
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    std::string caption(std::string_view name) {
        auto *b = run.find<Button>(name);
        return b ? b->text() : std::string("<none>");
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    void quiet() { run.screen().hide_toast(); }
    // The page shown: the body's name and, for the window's own pages, the page mark.
    std::string page() {
        VBoxContainer *box = run.screen().modal_box();
        if (!box)
            return "";
        const Value mark = box->get_meta("familiar_page");
        return mark.is_string() ? std::string(mark.get_string()) : box->name();
    }
    std::string key_of(std::string_view name) {
        Control *c = run.find(name);
        const Value v = c ? c->get_meta("key") : Value();
        return v.is_string() ? std::string(v.get_string()) : "";
    }
    int64_t today() { return run.screen().services().server_clock->today(); }
};

} // namespace

TEST(FamiliarWindow, AClosedGateOpensNothingFromAnyEntry) {
    Kin k(false);
    k.run.tap("Nav_SKILLS");
    k.run.frames(2);
    k.run.tap("SkillsWraithkin");
    EXPECT_EQ(k.page(), "") << "no window";
    EXPECT_FALSE(k.toast().empty()) << "the gate says what it needs";
    using Entry = void (*)(ScreenHost &);
    const std::pair<const char *, Entry> entries[] = {
        {"kin", [](ScreenHost &h) { ui::open_tab(h, "kin"); }},
        {"summon", [](ScreenHost &h) { ui::open_tab(h, "summon"); }},
        {"slot", [](ScreenHost &h) { ui::open_slot(h, "weapon"); }},
        {"odds", ui::odds},
        {"kinship", xui::mastery},
        {"ossuary", xui::altar},
        {"crypt", xui::sanctuary},
        {"covens", xui::presets},
    };
    for (const auto &[what, open] : entries) {
        SCOPED_TRACE(what);
        k.quiet();
        open(k.host());
        k.run.frames(1);
        EXPECT_EQ(k.page(), "");
        EXPECT_FALSE(k.toast().empty());
    }
}

TEST(FamiliarWindow, TheKinPageShowsTheTrioAndTheWindowReturnsWhereItWasLeft) {
    Kin k;
    k.run.tap("Nav_SKILLS");
    k.run.frames(2);
    k.run.tap("SkillsWraithkin");
    ASSERT_EQ(k.page(), "kin");
    EXPECT_TRUE(k.run.screen().system_screen());
    EXPECT_EQ(k.text("FamiliarPrimeName"), "EmberkinGrave FoxReaper Scythe");
    EXPECT_TRUE(k.run.find("FusedFamiliarArt"));
    EXPECT_TRUE(k.run.find("StrikeChip6")) << "hits, percent, reach, element, finisher, boss";
    for (const char *door : {"KINSHIP", "OSSUARY", "CRYPT", "COVENS"})
        EXPECT_TRUE(k.run.find(std::string("FamiliarDoor_") + door)) << door;
    EXPECT_TRUE(k.run.find("FamiliarCard_fox:4"));

    // Two spare wind copies picked on the combine tab survive closing and reopening the window.
    k.run.tap("FamiliarCombineTab");
    ASSERT_EQ(k.page(), "FamiliarCombinePage");
    k.run.tap("FamiliarCard_wind:0");
    k.run.tap("FamiliarCard_wind:0");
    k.run.screen()._close_modal();
    k.run.frames(1);
    ui::show(k.host());
    k.run.frames(1);
    ASSERT_EQ(k.page(), "FamiliarCombinePage");
    EXPECT_EQ(k.key_of("CombinePlace1"), "wind:0");
    EXPECT_EQ(k.key_of("CombinePlace2"), "wind:0");
    EXPECT_EQ(k.caption("FamiliarCombineGo"), "COMBINE (2)");
    // Back leads to the kin page.
    k.run.back();
    EXPECT_EQ(k.page(), "kin");

    // Without a weapon the strike needs the pair.
    k.record()["equipped"].as_object().erase("weapon");
    ui::open_tab(k.host(), "kin");
    k.run.frames(1);
    EXPECT_EQ(k.text("StrikeNone"), "Equip a battle and a weapon wraithkin.");
    EXPECT_TRUE(k.run.find<Button>("FamiliarSlotAdd_weapon"));
}

TEST(FamiliarWindow, SlotPagesFallBackLockUnownedKindsAndKeepTopLevelsToEquip) {
    Kin k;
    // The shaman copy shown last is used up: the page shows the equipped fox instead.
    ui::Memory m = ui::memory(k.host());
    m.selected = "shaman:2";
    ui::remember(k.host(), m);
    k.record()["owned"].as_object().erase("shaman:2");
    ui::open_slot(k.host(), "battle");
    k.run.frames(1);
    ASSERT_EQ(k.page(), "slot:battle");
    EXPECT_EQ(k.key_of("FamiliarDetail"), "fox:4");

    // The cannon was never owned: a dark "?" card that only toasts.
    auto *cannon = k.run.find<Button>("FamiliarCard_cannon:0");
    ASSERT_TRUE(cannon);
    EXPECT_EQ(cannon->get_meta("locked"), Value(true));
    EXPECT_EQ(dynamic_cast<Label *>(cannon->find("CardName"))->text(), "?");
    k.run.tap("FamiliarCard_cannon:0");
    EXPECT_EQ(k.toast(), "Summon wraithkin.");
    EXPECT_EQ(k.key_of("FamiliarDetail"), "fox:4");

    // A top-level copy offers no chance, cost or combine: only EQUIP, which takes the slot.
    k.record()["owned"].as_object()["fox:11"] = 1;
    ui::open_slot(k.host(), "battle");
    k.run.frames(1);
    k.run.tap("FamiliarCard_fox:11");
    ASSERT_EQ(k.key_of("FamiliarDetail"), "fox:11");
    EXPECT_FALSE(k.run.find("DetailChance"));
    EXPECT_FALSE(k.run.find("DetailSoulCost"));
    EXPECT_FALSE(k.run.find("DetailCombine"));
    k.run.tap("DetailEquip");
    EXPECT_EQ(familiars::equipped(k.run.game().state(), "battle").level, 11);
    EXPECT_EQ(k.caption("DetailEquip"), "EQUIPPED");
    EXPECT_TRUE(k.run.find<Button>("DetailEquip")->disabled());

    // A spare copy's detail quotes its chance from the spare copies and sends them to the combine.
    ui::open_slot(k.host(), "attribute");
    k.run.frames(1);
    k.run.tap("FamiliarCard_wind:0");
    ASSERT_EQ(k.key_of("FamiliarDetail"), "wind:0");
    EXPECT_TRUE(k.run.find("DetailChance"));
    k.run.tap("DetailCombine");
    ASSERT_EQ(k.page(), "FamiliarCombinePage");
    EXPECT_EQ(k.caption("FamiliarCombineGo"), "COMBINE (4)") << "all four spare copies";
    EXPECT_EQ(k.key_of("CombinePlace4"), "wind:0");
}

TEST(FamiliarWindow, TheSummonPageDrawsForDiamondsAndForFree) {
    Kin k;
    // Every free summon of today used: the button reads 0 of 3 and is disabled.
    json::rec_mut(k.run.game().state(), ad_summons::KEY)["family"] =
        Dict{{"familiar", Dict{{"day", k.today()}, {"used", 3}}}};
    ui::open_tab(k.host(), "summon");
    k.run.frames(1);
    ASSERT_EQ(k.page(), "FamiliarSummonPage");
    EXPECT_EQ(k.caption("FamiliarFreeSummon"), "FREE ×1  0/3");
    EXPECT_TRUE(k.run.find<Button>("FamiliarFreeSummon")->disabled());

    // Without the advert-free offer the button wears the advert badge; with no advert plugin on the
    // desktop the simulated advert draws at once and counts one of today's three.
    json::rec_mut(k.run.game().state(), ad_summons::KEY).erase("family");
    ui::open_tab(k.host(), "summon");
    k.run.frames(1);
    EXPECT_TRUE(k.run.find("FamiliarAdBadge"));
    const int64_t draws = json::whole(k.record(), "draws");
    k.run.tap("FamiliarFreeSummon");
    EXPECT_EQ(json::whole(k.record(), "draws"), draws + 1);
    EXPECT_EQ(ad_summons::family_left(k.run.game(), "familiar"), 2);

    // With the offer the draw comes at once too, without a badge.
    test_support::own_offer(k.run.game(), "remove_ads");
    ui::open_tab(k.host(), "summon");
    k.run.frames(1);
    EXPECT_FALSE(k.run.find("FamiliarAdBadge"));
    k.run.tap("FamiliarFreeSummon");
    EXPECT_EQ(json::whole(k.record(), "draws"), draws + 2);
    EXPECT_EQ(ad_summons::family_left(k.run.game(), "familiar"), 1);
    ASSERT_TRUE(k.run.find(summon_reveal::NODE_NAME));
    EXPECT_TRUE(k.run.find("RevealCard0"));
    EXPECT_FALSE(k.run.find("RevealCard1"));

    // An eleven-fold draw that completes the pity reveals its extra card: twelve. With 30 diamonds
    // left the 33 repeat is left out and the 11 one is disabled.
    k.record()["bonus"] = 10;
    json::rec_mut(k.run.game().state(), "wallets")["diamond"] = 330;
    ui::open_tab(k.host(), "summon");
    k.run.frames(1);
    k.run.tap("FamiliarSummon11");
    ASSERT_TRUE(k.run.find(summon_reveal::NODE_NAME));
    EXPECT_TRUE(k.run.find("RevealCard11"));
    EXPECT_FALSE(k.run.find("RevealCard12"));
    ASSERT_TRUE(k.run.find<Button>("RevealRepeat1"));
    EXPECT_FALSE(k.run.find<Button>("RevealRepeat1")->disabled());
    EXPECT_TRUE(k.run.find<Button>("RevealRepeat11")->disabled());
    EXPECT_FALSE(k.run.find("RevealRepeat33"));
    auto *again = dynamic_cast<Label *>(k.run.find("RevealRepeat1")->find("RepeatCaption"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), "Again x1");

    // A paid draw short of diamonds toasts and stays on the summon page.
    json::rec_mut(k.run.game().state(), "wallets")["diamond"] = 0;
    ui::open_tab(k.host(), "summon");
    k.run.frames(1);
    k.quiet();
    k.run.tap("FamiliarSummon1");
    EXPECT_EQ(k.toast(), "More Diamonds needed.");
    EXPECT_EQ(k.page(), "FamiliarSummonPage");
}

TEST(FamiliarWindow, TheCombinePageDimsMixedLevelsAndFollowsItsPicks) {
    Kin k;
    ui::open_tab(k.host(), "combine");
    k.run.frames(1);
    k.run.tap("FamiliarCard_wind:0");
    k.run.tap("FamiliarCard_water:3");
    auto *go = k.run.find<Button>("FamiliarCombineGo");
    ASSERT_TRUE(go);
    EXPECT_LT(go->modulate().a, 1.0f) << "dimmed";
    k.quiet();
    k.run.tap("FamiliarCombineGo");
    EXPECT_EQ(k.toast(), "Choose wraithkin of one level.");
    EXPECT_EQ(k.key_of("CombineInput"), "wind:0");
    // The water copy in the crypt is held back: one spare, already picked.
    k.run.tap("FamiliarCard_water:3");
    EXPECT_EQ(k.toast(), "Not enough spare wraithkin.");
    // Removing the first pick puts the next one in the input and its next level in the output.
    k.run.tap("CombinePlace1");
    EXPECT_EQ(k.key_of("CombineInput"), "water:3");
    EXPECT_EQ(k.key_of("CombineOutput"), "water:4");
    EXPECT_EQ(k.caption("FamiliarCombineGo"), "COMBINE (1)");

    // A combine spends the picks and shows its result as the slot page's selection.
    k.run.tap("CombinePlace1");
    for (int i = 0; i < 3; ++i)
        k.run.tap("FamiliarCard_wind:0");
    const int64_t soul = json::whole(k.record(), "soul");
    k.run.tap("FamiliarCombineGo");
    EXPECT_LT(json::whole(k.record(), "soul"), soul);
    EXPECT_TRUE(ui::memory(k.host()).picks.empty());
    const std::string got = ui::memory(k.host()).selected;
    EXPECT_TRUE(got == "wind:0" || got == "wind:1") << got;
    EXPECT_TRUE(k.toast().starts_with("Success!") || k.toast().starts_with("Failed.")) << k.toast();
}

TEST(FamiliarWindow, WithoutCopiesTheCombinePageSaysSo) {
    Kin k(false);
    k.run.game().state()["level"] = 30;
    k.run.game().state()["highest_stage"] = 60;
    ui::open_tab(k.host(), "combine");
    k.run.frames(1);
    EXPECT_EQ(k.text("CombineNone"), "None yet. Summon wraithkin.");
    EXPECT_TRUE(k.run.find("CombineInput"));
    EXPECT_EQ(k.key_of("CombineInput"), "") << "an empty tile";
}

TEST(FamiliarWindow, TheOddsShowOnlyWeightedLevels) {
    Kin k;
    ui::odds(k.host());
    k.run.frames(1);
    ASSERT_EQ(k.page(), "FamiliarOddsSheet");
    const familiars::Content &c = familiars::doc(k.run.game());
    for (const familiars::LevelRow &row : c.levels) {
        SCOPED_TRACE(row.level);
        Control *cell = k.run.find("OddsCell_" + std::to_string(row.level));
        EXPECT_EQ(cell != nullptr, row.gacha > 0);
    }
    EXPECT_EQ(dynamic_cast<Label *>(k.run.find("OddsCell_0")->find("OddsWeight"))->text(), "50%");
    EXPECT_EQ(k.text("OddsBonus"), "Bonus: random 3-star wraithkin  7 / 11");
    k.run.back();
    EXPECT_EQ(k.page(), "FamiliarSummonPage");
}

TEST(FamiliarExtrasWindows, KinshipShowsMaxAndNextRows) {
    // A pack whose battle row 1 adds nothing: its next line shows the level alone.
    Scratch pack;
    mirror_pack(DRAVIK_PACK_DIR, pack.path, {"data/progression/familiars_v1.json"});
    {
        Dict doc =
            json::parse_object(read_file(fs::path(DRAVIK_PACK_DIR) / familiars::PATH)).value.get_object();
        Dict &row = doc["mastery"].as_object()["battle"].as_array()[1].as_object();
        for (const char *key : {"equip_atk", "equip_hp", "attribute", "familiar_atk", "player_atk"})
            row[key] = 0;
        std::ofstream(pack.path / familiars::PATH) << json::print(Value(doc)).text;
    }
    Kin k(true, pack.str());
    const familiars::Content &c = familiars::doc(k.run.game());
    const int64_t last = int64_t(c.mastery[2].size()) - 1;
    k.record()["mastery"] = Dict{{"weapon", Dict{{"level", last}, {"points", 0}}}};
    xui::mastery(k.host());
    k.run.frames(1);
    ASSERT_EQ(k.page(), xui::MASTERY_NAME);
    Control *weapon = k.run.find("Kinship_weapon");
    ASSERT_TRUE(weapon);
    EXPECT_FALSE(weapon->find("KinshipNext"));
    EXPECT_EQ(dynamic_cast<Label *>(weapon->find("RowBarValue"))->text(), "MAX");
    Control *battle = k.run.find("Kinship_battle");
    ASSERT_TRUE(battle && battle->find("KinshipNext"));
    EXPECT_EQ(dynamic_cast<Label *>(battle->find("KinshipNextLevel"))->text(), "Lv.1 →");
    EXPECT_FALSE(battle->find("KinshipGain1")) << "an all-zero row shows no icons";
    EXPECT_TRUE(k.run.find("Kinship_attribute")->find("KinshipGain1"));
    k.run.back();
    EXPECT_EQ(k.page(), "kin");
}

TEST(FamiliarExtrasWindows, TheOssuaryHidesNextLevelsOnceEveryRowIsOpen) {
    Kin k;
    xui::altar(k.host());
    k.run.frames(1);
    // 26 stars open the first three rows; the next four follow.
    EXPECT_FALSE(k.run.find("OssuaryNext3"));
    for (int i = 4; i <= 7; ++i)
        EXPECT_TRUE(k.run.find("OssuaryNext" + std::to_string(i))) << i;
    EXPECT_EQ(dynamic_cast<Label *>(k.run.find("OssuaryLevel")->find("RowBarValue"))->text(), "26 / 35");
    // Every one of the twelve at level 11: 132 stars open all seven rows.
    Dict owned;
    for (const char *id : {"fire", "water", "wind", "earth", "fox", "painter", "shaman", "cannon", "scythe",
                           "spear", "sickle", "flail"})
        owned[std::string(id) + ":11"] = 1;
    k.record()["owned"] = owned;
    k.record()["equipped"] = Dict{};
    k.record().erase("sanctuary");
    xui::altar(k.host());
    k.run.frames(1);
    for (int i = 1; i <= 7; ++i)
        EXPECT_FALSE(k.run.find("OssuaryNext" + std::to_string(i))) << i;
    EXPECT_EQ(dynamic_cast<Label *>(k.run.find("OssuaryLevel")->find("RowBarValue"))->text(), "MAX");
}

TEST(FamiliarExtrasWindows, TheCryptHarvestsPlacesAndHidesLowLevels) {
    Kin k;
    // Placed two hours ago on a one-hour period: two harvests wait.
    xui::sanctuary(k.host());
    k.run.frames(1);
    ASSERT_EQ(k.page(), xui::SANCTUARY_NAME);
    EXPECT_FALSE(k.run.find("FamiliarCard_wind:0")) << "below the crypt's level";
    EXPECT_TRUE(k.run.find("FamiliarCard_fire:5"));
    EXPECT_EQ(k.run.find("FamiliarCard_water:3")->get_meta("chosen"), Value(true));
    const int64_t soul = json::whole(k.record(), "soul");
    k.quiet();
    k.run.tap("CryptHarvest");
    EXPECT_GT(json::whole(k.record(), "soul"), soul);
    EXPECT_TRUE(k.toast().starts_with("+") && k.toast().ends_with(" Wraith Soul")) << k.toast();
    // Nothing ready now: the button still answers.
    k.quiet();
    k.run.tap("CryptHarvest");
    EXPECT_EQ(k.toast(), "Nothing to harvest yet.");
    // Tapping the familiar already placed rebuilds without a toast.
    k.quiet();
    k.run.tap("FamiliarCard_water:3");
    EXPECT_EQ(k.toast(), "");
    EXPECT_EQ(k.page(), xui::SANCTUARY_NAME);
    // The equipped fire copy is in use: the refusal is told.
    k.run.tap("FamiliarCard_fire:5");
    EXPECT_EQ(k.toast(), "This wraithkin is in use.");
}

TEST(FamiliarExtrasWindows, CovensListTheOpenOnesAndTheirLock) {
    Kin k;
    // The highest copy (level 7) opens two of the five covens.
    xui::presets(k.host());
    k.run.frames(1);
    ASSERT_EQ(k.page(), xui::PRESETS_NAME);
    EXPECT_EQ(dynamic_cast<Label *>(k.run.find("Coven1")->find("CovenText"))->text(),
              "1 · EmberkinGrave FoxReaper Scythe");
    EXPECT_EQ(dynamic_cast<Label *>(k.run.find("Coven2")->find("CovenText"))->text(), "2 · Empty");
    EXPECT_TRUE(dynamic_cast<Button *>(k.run.find("Coven2")->find("CovenUse"))->disabled());
    EXPECT_FALSE(k.run.find("Coven3"));
    EXPECT_EQ(k.text("CovensMore"), "Five covens with a level 9 wraithkin.");
    dynamic_cast<Button *>(k.run.find("Coven2")->find("CovenSave"))->pressed.emit();
    k.run.frames(1);
    EXPECT_EQ(dynamic_cast<Label *>(k.run.find("Coven2")->find("CovenText"))->text(),
              "2 · EmberkinGrave FoxReaper Scythe");
    // Nothing at level 5 or higher: the covens are closed.
    Dict owned{{"wind:0", 2}};
    k.record()["owned"] = owned;
    k.record()["equipped"] = Dict{};
    k.record().erase("sanctuary");
    xui::presets(k.host());
    k.run.frames(1);
    EXPECT_EQ(k.text("CovensLocked"), "Opens with a level 5 wraithkin.");
    EXPECT_FALSE(k.run.find("Coven1"));
}

TEST(FamiliarWindow, TheFusedFigureHoldsTheWeaponAndTakesTheElementsTint) {
    Kin k;
    ui::open_tab(k.host(), "kin");
    k.run.frames(2);
    // The window's figure, not the battle HUD's portrait under it.
    auto part = [&k](const char *name) {
        return dynamic_cast<TextureRect *>(k.run.screen().modal_box()->find(name));
    };
    auto *body = part("FusedBattle");
    auto *blade = part("FusedWeapon");
    ASSERT_TRUE(body && blade);
    EXPECT_EQ(body->get_meta("recolored"), Value(true));
    // The weapon's grip lands on the fox's hand at tier 1.
    ResourceCache *cache = k.run.app().tree().service<ResourceCache>();
    const Rect2 b = body->global_rect(), w = blade->global_rect();
    const float px = b.size.y;
    // The shown blade is the recoloured copy; its visible box is the packaged picture's.
    const Rect2 used =
        ui::used_rect(cache, cache->texture(ui::weapon_path("scythe", 4, ui::exists_in(cache))));
    const float scale = w.size.x / blade->texture()->size().x;
    EXPECT_NEAR(w.size.x, px * ui::WEAPON_SCALE, 1.0f);
    const Vec2 hand = b.position + Vec2(0.7f * px, 0.6f * px);
    const Vec2 grip =
        w.position +
        Vec2(used.left() + ui::GRIP * used.size.x, used.bottom() - ui::GRIP * used.size.y) * scale;
    EXPECT_NEAR(grip.x, hand.x, 1.5f);
    EXPECT_NEAR(grip.y, hand.y, 1.5f);
    // The fox is drawn lilac; on the shot its robe is warm with the fire familiar's tint.
    const Image shot = k.run.shot("familiars_kin");
    ASSERT_GT(shot.width(), 0);
    const Color robe = shot.get_pixel(int(b.left() + 0.42f * px), int(b.top() + 0.75f * px));
    EXPECT_GT(robe.r, robe.b + 0.1f) << "fire-tinted body";
    // Without an attribute familiar nothing is recoloured.
    k.record()["equipped"].as_object().erase("attribute");
    ui::open_tab(k.host(), "kin");
    k.run.frames(2);
    ASSERT_TRUE(part("FusedBattle"));
    EXPECT_EQ(part("FusedBattle")->get_meta("recolored"), Value(false));
    const Image plain = k.run.shot("familiars_kin_plain");
    const Rect2 b2 = part("FusedBattle")->global_rect();
    const Color lilac =
        plain.get_pixel(int(b2.left() + 0.42f * b2.size.y), int(b2.top() + 0.75f * b2.size.y));
    EXPECT_GT(lilac.b, lilac.r) << "the drawn lilac";
}
