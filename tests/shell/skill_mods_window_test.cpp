// The MODS window and the brand window in the running game, headless: reached from a learned
// skill's detail, its rows in each state, the price chips and CHANGE's hint, the lock toggles and
// the re-roll rebuilding the window where it was scrolled to, and the brand card and window setting,
// advertising for and removing a brand. Adverts come from a scripted plugin.

#include "base/format.h"
#include "cloud/plugin.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/oath_inscriptions.h"
#include "engine/canvas_item.h"
#include "engine/containers.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/presets/skill_stones_ui.h"
#include "screens/skills/skill_brands_ui.h"
#include "screens/skills/skill_detail_ui.h"
#include "screens/skills/skill_element_grid.h"
#include "screens/skills/skill_grounds_ui.h"
#include "screens/skills/skill_mods_ui.h"
#include "skills/skill_brands.h"
#include "skills/skill_mods.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace game_run;

bool near_color(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

// A started game that knows one attack skill and one skill of another effect, with adverts from a
// scripted plugin.
struct Mods {
    Scratch data;
    GameRun run;
    PluginRegistry plugins;
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();
    std::string attack, other;

    explicit Mods(const std::string &pack = DRAVIK_PACK_DIR) : run(data.str(), pack) {
        create(run);
        plugins.add(plugin);
        attach_plugins(run, plugins);
        for (const auto &row : catalogue_skill_runtime::catalogue(game()).rows) {
            const bool hits = row.effect == catalogue_skill_runtime::Effect::Damage;
            if (hits && attack.empty())
                attack = row.id;
            if (!hits && other.empty())
                other = row.id;
        }
        EXPECT_FALSE(attack.empty());
        EXPECT_FALSE(other.empty());
        level(attack, 1);
        level(other, 1);
    }
    ~Mods() { run.app().tree().set_service<PluginRegistry>(nullptr); }
    GameState &game() { return run.game(); }
    void level(const std::string &id, int64_t lv) { game().state().rec_mut("skill_ranks")[id] = lv; }
    void purse(int64_t sigils, int64_t stones) {
        game().state().rec_mut(oath_inscriptions::KEY)["balance"] = sigils;
        Dict mods = skill_mods::view(game().state());
        json::rec_mut(mods, "stones")[attack] = stones;
        game().state()[skill_mods::KEY] = mods;
    }
    void rows(List rows) {
        Dict mods = skill_mods::view(game().state());
        json::rec_mut(json::rec_mut(mods, "refine"), attack)["rows"] = std::move(rows);
        game().state()[skill_mods::KEY] = mods;
    }
    void open(const std::string &id) {
        skill_mods_ui::show(run.screen(), id);
        run.frames(2);
    }
    std::string text(std::string_view name, Node *under = nullptr) {
        Node *n = under ? under->find(name) : run.find(name);
        auto *l = dynamic_cast<Label *>(n);
        return l ? l->text() : std::string();
    }
    Color color(std::string_view name, Node *under = nullptr) {
        auto *l = dynamic_cast<Label *>(under ? under->find(name) : run.find(name));
        return l ? l->theme_color("font_color") : Color();
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    Button *button(std::string_view name) { return run.find<Button>(name); }
    // The card sits below the fold of a phone's window: its buttons are pressed where they are.
    void press(std::string_view name) {
        Button *b = button(name);
        ASSERT_TRUE(b) << name;
        b->pressed.emit();
    }
};

Dict row(const char *option, const char *tier, double value, bool locked = false) {
    return Dict{{"opt", option}, {"tier", tier}, {"value", value}, {"locked", locked}};
}

TEST(SkillModsWindow, ALearnedSkillsDetailOpensItsOptionsAndBrandCard) {
    Mods m;
    m.level(m.attack, 25);
    m.rows(List{row("damage", "keen", 12)});
    m.run.screen().clear_page_signature();
    m.run.tap("Nav_SKILLS");
    m.run.frames(3);
    m.run.tap(skill_element_grid::TILE_PREFIX + m.attack);
    m.run.frames(1);
    ASSERT_TRUE(m.run.find(skill_detail_ui::NAME));
    m.run.tap("SkillDetailMods");
    m.run.frames(2);
    ASSERT_TRUE(m.run.find(skill_mods_ui::NAME));
    EXPECT_TRUE(m.run.find("OptionsCard"));
    EXPECT_TRUE(m.run.find(skill_brands_ui::CARD));
    EXPECT_TRUE(m.run.find("WindowHelp")) << "the window's ? opens its help page";
    // The rolled row's gem in the tier colour, probed above its middle where both the picture and the
    // drawn stand-in show the plain tone.
    auto *gem = m.run.find("ModsRow0")->find("ModsGem");
    ASSERT_TRUE(dynamic_cast<Control *>(gem));
    const Rect2 r = static_cast<Control *>(gem)->global_rect();
    const Image shot = m.run.shot("skill_mods_window");
    ASSERT_GT(shot.width(), 0);
    const Vec2 c = r.position + r.size * 0.5f - Vec2{0, r.size.y * 0.22f};
    EXPECT_TRUE(near_color(shot.get_pixel(int(c.x), int(c.y)), *Color::from_hex("4fb36b")));
}

TEST(SkillModsWindow, ASkillThatDoesNotHitCarriesNoOptions) {
    Mods m;
    m.open(m.other);
    ASSERT_TRUE(m.run.find(skill_mods_ui::NAME));
    EXPECT_EQ(m.text("ModsOnlyAttack"), "Only attack skills carry options.");
    EXPECT_TRUE(m.run.find("SkillModsLevel"));
    EXPECT_FALSE(m.run.find("ModsChange"));
    EXPECT_FALSE(m.run.find("ModsPrices"));
    EXPECT_FALSE(m.run.find(skill_brands_ui::CARD));
}

TEST(SkillModsWindow, EachRowShowsItsStateAndAnUnknownTierShowsAQuestionMark) {
    Mods m;
    // Level 25 opens two rows of five; one is rolled, one waits for a roll, three are shut.
    m.level(m.attack, 25);
    m.rows(List{row("damage", "gone", 9)});
    m.open(m.attack);
    Node *rolled = m.run.find("ModsRow0");
    ASSERT_TRUE(rolled);
    EXPECT_EQ(m.text("ModsRowTier", rolled), "?");
    EXPECT_TRUE(near_color(m.color("ModsRowTier", rolled), WHITE));
    EXPECT_NE(m.text("ModsRowText", rolled).find("9"), std::string::npos);
    EXPECT_EQ(m.text("ModsRowHint", m.run.find("ModsRow1")), "Refine to roll");
    EXPECT_EQ(m.text("ModsRowHint", m.run.find("ModsRow2")), "Opens at skill Lv. 45");
    EXPECT_EQ(m.text("ModsRowBadge", m.run.find("ModsRow2")), "Lv.45");
    EXPECT_FALSE(m.run.find("ModsRow5"));

    // A known tier shows its name in its colour.
    m.rows(List{row("damage", "radiant", 20)});
    m.open(m.attack);
    rolled = m.run.find("ModsRow0");
    EXPECT_EQ(m.text("ModsRowTier", rolled), "RADIANT");
    EXPECT_TRUE(near_color(m.color("ModsRowTier", rolled), *Color::from_hex("e0a13a")));
}

TEST(SkillModsWindow, PricesTurnRedWhenShortAndChangeNamesTheFirstShortfall) {
    struct Case {
        const char *name;
        int64_t level, sigils, stones;
        bool enabled;
        std::string hint;
        bool sigils_red, stones_red;
    } cases[] = {
        {"short of both", 25, 0, 0, false, "Requires 5 Oath Sigils.", true, true},
        {"short of stones", 25, 100, 1, false, "Requires 2 Refinement Stones (Refinement Grounds).", false,
         true},
        {"below the first row", 1, 100, 50, false, "Reach skill level 5 first.", false, false},
        {"enough of all", 25, 100, 50, true, "", false, false},
    };
    Mods m;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m.level(m.attack, c.level);
        m.purse(c.sigils, c.stones);
        m.open(m.attack);
        Button *change = m.button("ModsChange");
        ASSERT_TRUE(change);
        EXPECT_EQ(!change->disabled(), c.enabled);
        EXPECT_EQ(m.text("ModsChangeHint"), c.hint);
        EXPECT_EQ(m.color("ModsChipAmount", m.run.find("ModsPriceSigils")) == ui_kit::RED, c.sigils_red);
        EXPECT_EQ(m.color("ModsChipAmount", m.run.find("ModsPriceStones")) == ui_kit::RED, c.stones_red);
        m.run.screen()._close_modal();
        m.run.frames(1);
    }
}

TEST(SkillModsWindow, LocksAndReRollsRebuildTheWindowWithTheirToast) {
    Mods m;
    m.level(m.attack, 25);
    m.rows(List{row("damage", "keen", 12), row("damage", "worn", 4)});
    m.open(m.attack);
    // Locking the second row leaves the first free.
    m.run.tap("ModsLock1");
    m.run.frames(1);
    EXPECT_EQ(m.toast(), "Row locked.");
    EXPECT_TRUE(json::flag(skill_mods::refine_rows(m.game().state(), m.attack)[1].as_object(), "locked"));
    ASSERT_TRUE(m.button("ModsLock1"));
    EXPECT_TRUE(m.button("ModsLock1")->get_meta("locked").as_bool());
    // The last free row stays free.
    m.run.tap("ModsLock0");
    m.run.frames(1);
    EXPECT_EQ(m.toast(), "Keep at least one row free.");
    EXPECT_FALSE(json::flag(skill_mods::refine_rows(m.game().state(), m.attack)[0].as_object(), "locked"));
    EXPECT_TRUE(m.run.find(skill_mods_ui::NAME)) << "a refusal rebuilds the window too";

    // A re-roll pays, toasts and comes back scrolled where it was.
    m.purse(100, 50);
    m.open(m.attack);
    ScrollContainer *scroll = m.run.screen().modal_scroll();
    ASSERT_TRUE(scroll);
    const float deepest = scroll->max_scroll_vertical();
    ASSERT_GT(deepest, 0.0f) << "the window scrolls at this size";
    scroll->set_scroll_vertical(deepest / 2);
    m.run.frames(1);
    const float at = scroll->scroll_vertical();
    const int64_t sigils = skill_mods::sigils(m.game().state());
    m.button("ModsChange")->pressed.emit();
    m.run.frames(2);
    EXPECT_FALSE(m.toast().empty());
    EXPECT_LT(skill_mods::sigils(m.game().state()), sigils);
    ASSERT_TRUE(m.run.screen().modal_scroll());
    EXPECT_FLOAT_EQ(m.run.screen().modal_scroll()->scroll_vertical(), at);
}

TEST(SkillBrandCard, TheCardShowsTheGateThePickAndTheSetBrand) {
    Mods m;
    m.open(m.attack);
    EXPECT_EQ(m.text("SkillBrandGate"), "Lv.40");
    auto *tile = m.run.find("SkillBrandTile_bleed");
    ASSERT_TRUE(tile);
    EXPECT_LT(tile->modulate().a, 1.0f) << "a shut slot dims its shelf";

    m.level(m.attack, 40);
    m.open(m.attack);
    EXPECT_EQ(m.text("SkillBrandPick"), "Pick a Brand");
    EXPECT_FLOAT_EQ(m.run.find("SkillBrandTile_bleed")->modulate().a, 1.0f);
    m.press("SkillBrandTile_bleed");
    m.run.frames(1);
    EXPECT_TRUE(m.run.find(skill_brands_ui::NAME)) << "a shelf tile opens the brand window";
}

TEST(SkillBrandCard, ARepeatOfAnEarlierSlotsBrandOnTheFightsBarShowsItsStrength) {
    Mods m;
    std::string second;
    for (const auto &row : catalogue_skill_runtime::catalogue(m.game()).rows)
        if (row.effect == catalogue_skill_runtime::Effect::Damage && row.id != m.attack) {
            second = row.id;
            break;
        }
    ASSERT_FALSE(second.empty());
    m.level(m.attack, 40);
    m.level(second, 40);
    m.game().state()["skill_slots"] = List{Value(m.attack), Value(second)};
    Dict brands = skill_brands::empty();
    brands["slots"] = Dict{{m.attack, "bleed"}, {second, "bleed"}};
    m.game().state()[skill_brands::KEY] = brands;
    m.run.frames(2);
    ASSERT_FALSE(catalogue_skill_runtime::acting(m.game()).empty());
    // The first on the bar acts in full and shows no strength; the repeat acts at half.
    m.open(m.attack);
    EXPECT_FALSE(m.run.find("SkillBrandRepeat"));
    m.open(second);
    EXPECT_EQ(m.text("SkillBrandRepeat"), "×0.5");
    // Off the bar the repeat is gone.
    m.game().state()["skill_slots"] = List{Value(second)};
    m.open(second);
    EXPECT_FALSE(m.run.find("SkillBrandRepeat"));
}

TEST(SkillBrandWindow, SetForSigilsFreeByAdvertAndRemove) {
    Mods m;
    m.level(m.attack, 40);
    m.purse(0, 0);
    m.open(m.attack);
    m.press("SkillBrandTile_bleed");
    m.run.frames(1);
    // Short of the price: SET is shut with its hint, the cost is red, FREE is still offered.
    ASSERT_TRUE(m.button("SkillBrandSet"));
    EXPECT_TRUE(m.button("SkillBrandSet")->disabled());
    EXPECT_EQ(m.button("SkillBrandSet")->tooltip,
              fill("Requires %d Oath Sigils.", {skill_brands::cost(m.game(), m.attack)}));
    EXPECT_TRUE(m.color("SkillBrandCostAmount") == ui_kit::RED);
    ASSERT_TRUE(m.button("SkillBrandAd"));
    EXPECT_EQ(m.button("SkillBrandAd")->tooltip, "One free change a day.");
    EXPECT_FALSE(m.text("SkillBrandEffect").empty());

    // FREE plays the advert; its reward sets the brand and rebuilds the MODS window.
    m.button("SkillBrandAd")->pressed.emit();
    m.run.frames(4);
    EXPECT_EQ(skill_brands::brand_of(m.game().state(), m.attack), "bleed");
    EXPECT_TRUE(m.run.find(skill_mods_ui::NAME));
    EXPECT_EQ(m.text("SkillBrandName"), "BLEED");

    // The current brand's window offers only REMOVE.
    m.press("SkillBrandSlot");
    m.run.frames(1);
    EXPECT_TRUE(m.button("SkillBrandRemove"));
    EXPECT_FALSE(m.button("SkillBrandSet"));
    EXPECT_FALSE(m.button("SkillBrandAd"));
    m.button("SkillBrandRemove")->pressed.emit();
    m.run.frames(1);
    EXPECT_EQ(skill_brands::brand_of(m.game().state(), m.attack), "");

    // Another brand for Oath Sigils; the day's advert change is used, so no FREE.
    m.purse(1000, 0);
    m.open(m.attack);
    m.press("SkillBrandTile_daze");
    m.run.frames(1);
    EXPECT_FALSE(m.button("SkillBrandAd"));
    ASSERT_TRUE(m.button("SkillBrandSet"));
    m.button("SkillBrandSet")->pressed.emit();
    m.run.frames(1);
    EXPECT_EQ(skill_brands::brand_of(m.game().state(), m.attack), "daze");
    EXPECT_LT(oath_inscriptions::balance(m.game().state()), 1000);
}

TEST(SkillBrandWindow, AShutSlotShowsTheCostAndALockedButtonOnly) {
    Mods m;
    m.open(m.attack);
    m.press("SkillBrandTile_thorns");
    m.run.frames(1);
    ASSERT_TRUE(m.run.find(skill_brands_ui::NAME));
    EXPECT_TRUE(m.run.find("SkillBrandCost"));
    ASSERT_TRUE(m.button("SkillBrandLocked"));
    EXPECT_TRUE(m.button("SkillBrandLocked")->disabled());
    EXPECT_EQ(m.button("SkillBrandLocked")->text(), "Lv.40");
    EXPECT_FALSE(m.button("SkillBrandSet"));
    EXPECT_FALSE(m.button("SkillBrandAd"));
}

TEST(SkillBrandLines, NumbersAreWholeWhenWholeElseTenths) {
    struct Case {
        double v;
        const char *shown;
    } cases[] = {{5.0, "5"}, {0.5, "0.5"}, {2.25, "2.3"}, {12.0000001, "12"}, {0.04, "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(skill_brands_ui::_number(c.v), c.shown);
    }
}

// Without any packaged art each drawn stand-in paints, and only inside its own control: the tier gem,
// the yard's floor band and the stone disc.
TEST(SkillRefinementStandIns, EachPaintsInsideItsControl) {
    Scratch bare;
    mirror_pack(DRAVIK_PACK_DIR, bare.path,
                {"assets/presentation/icons/refine_gems",
                 "assets/presentation/menu_art_t50/skill_stone_disc_v1.png"});
    Mods m(bare.str());
    m.level(m.attack, 25);
    m.rows(List{row("damage", "keen", 12)});
    auto inside = [&m](std::string_view name) {
        SCOPED_TRACE(std::string(name));
        auto *c = dynamic_cast<Control *>(m.run.find(name));
        ASSERT_TRUE(c);
        RecordingBackend backend;
        backend.begin_frame(BLACK);
        c->queue_redraw();
        render_canvas(*c, backend);
        backend.end_frame();
        // The control's own list, placed in its parent.
        const Rect2 box = c->rect();
        ASSERT_FALSE(backend.calls().empty());
        for (const auto &call : backend.calls()) {
            const Rect2 r = call.rect.abs();
            EXPECT_GE(r.left(), box.left() - 1.5f) << call.describe();
            EXPECT_GE(r.top(), box.top() - 1.5f) << call.describe();
            EXPECT_LE(r.right(), box.right() + 1.5f) << call.describe();
            EXPECT_LE(r.bottom(), box.bottom() + 1.5f) << call.describe();
        }
    };
    m.open(m.attack);
    inside("ModsGem");
    skill_grounds_ui::show(m.run.screen());
    m.run.frames(2);
    inside("GroundsYardLayer");
    skill_stones_ui::show(m.run.screen());
    m.run.frames(2);
    inside("SkillStonesDiscPaint");
}

} // namespace
