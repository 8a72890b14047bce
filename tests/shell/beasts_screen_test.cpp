// The beast windows in the running game, headless with a hand clock: the texts and small rules they
// share, a new player's road from ALLIES through the free whistle to a first beast that buffs the
// hero, the paged collection, the detail's "Free" and its wrapping arrows, the feeder's "Max", the call
// refusals and a spent lure, the shop's free item, scouting's countdown and a busy beast, the farm's
// walkers and the lair's dots.

#include "base/big_number.h"
#include "beasts/beasts.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/beasts/beasts_parts.h"
#include "screens/beasts/beasts_ui.h"
#include "ui/screen_registry.h"
#include "ui/summon_reveal.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;
namespace ui = beasts_ui;

struct Beasts {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    explicit Beasts(bool gate = true) {
        create(run);
        run.frames(2);
        if (gate) {
            game().state()["level"] = 40;
            game().state()["highest_stage"] = 40;
            game().recalculate();
        }
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    const beasts::Content &content() { return beasts::content(game()); }
    // Puts the sub-state `sub` (over the empty one) on the game.
    void beasts(const Dict &sub) {
        Dict made = beasts::empty();
        for (const auto &kv : sub)
            made[kv.key()] = kv.value();
        game().state()[beasts::KEY] = std::move(made);
        game().recalculate();
    }
    int64_t held(std::string_view id) { return beasts::wallet(game().state(), id); }
    std::string window() {
        VBoxContainer *box = host().modal_box();
        return box ? box->name() : "";
    }
    std::string toast() { return host().toast() ? host().toast()->tooltip : std::string(); }
    std::string text(std::string_view name, std::string_view under = "") {
        Node *root = under.empty() ? nullptr : run.find(under);
        Node *n = root ? root->find(std::string(name)) : run.find(name);
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
        if (auto *b = dynamic_cast<Button *>(n))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    std::string price(std::string_view button) {
        Node *b = run.find(button);
        auto *l = b ? dynamic_cast<Label *>(b->find("PriceAmount")) : nullptr;
        return l ? l->text() : "<missing>";
    }
    bool disabled(std::string_view button) {
        auto *b = run.find<Button>(button);
        EXPECT_TRUE(b) << button;
        return !b || b->disabled();
    }
    bool dotted(std::string_view name) {
        Node *n = run.find(name);
        return n && n->find("RedDot");
    }
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(1);
    }
};

const Dict TWO{{"1", Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 0}}},
               {"2", Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 0}}}};

TEST(BeastTexts, PercentsCountdownsAwakeningTabsAndPages) {
    const struct {
        double v;
        const char *text;
    } pcts[] = {{12.5, "12.5"}, {12.0, "12"}, {0.25, "0.25"}, {3.456, "3.46"}, {99.999, "100"}, {0, "0"}};
    for (const auto &p : pcts)
        EXPECT_EQ(ui::pct_text(p.v), p.text) << p.v;
    EXPECT_EQ(ui::pct_text(1500), BigNumber::short_text(1500)) << "from 100 the short form";
    const struct {
        int64_t seconds;
        const char *text;
    } clocks[] = {{7200, "2:00"}, {7199, "1:59"}, {59, "0:00"}, {3660, "1:01"}, {-5, "0:00"}};
    for (const auto &c : clocks)
        EXPECT_EQ(ui::countdown(c.seconds), c.text) << c.seconds;

    beasts::Content c;
    c.awaken = {beasts::AwakenRow{}, beasts::AwakenRow{1, 1, 1, 0}, beasts::AwakenRow{1, 1, 1, 3}};
    EXPECT_EQ(ui::awaken_amount(c, Dict{{"awaken", 0}, {"copies", 0}}), "Free");
    EXPECT_EQ(ui::awaken_amount(c, Dict{{"awaken", 1}, {"copies", 2}}), "2/3");
    EXPECT_EQ(ui::awaken_amount(c, Dict{{"awaken", 2}, {"copies", 9}}), "Max");

    const struct {
        const char *period, *pay;
        int tab;
    } rows[] = {{"daily", "diamond", 0},      {"once", "diamond", 0},       {"none", "diamond", 0},
                {"odd", "diamond", 0},        {"weekly", "diamond", 1},     {"monthly", "diamond", 2},
                {"daily", "beast_tokens", 3}, {"weekly", "beast_tokens", 3}};
    for (const auto &r : rows) {
        beasts::ShopRow row;
        row.period = r.period;
        row.pay = r.pay;
        EXPECT_EQ(ui::shop_tab(row), r.tab) << r.period << " " << r.pay;
    }
    EXPECT_EQ(ui::page_count(16), 2);
    EXPECT_EQ(ui::page_count(15), 1);
    EXPECT_EQ(ui::page_count(0), 1);
    EXPECT_EQ(ui::clamp_page(5, 16), 1);
    EXPECT_EQ(ui::clamp_page(-1, 16), 0);

    for (const char *bad : {"/etc/passwd", "../x.png", "assets/../../x.png", "assets\\x.png", "c:/x.png", ""})
        EXPECT_FALSE(ui::packaged(bad)) << bad;
    EXPECT_TRUE(ui::packaged("assets/presentation/companions/beasts/ash_wolf.png"));
}

TEST(BeastTexts, SkillLinesOfTheShippedBeasts) {
    Beasts b(false);
    const beasts::Content &c = b.content();
    const Dict fresh{{"level", 1}, {"awaken", 0}};
    EXPECT_EQ(ui::skill_text(c, 1, fresh), "When 5 monsters are defeated in battle, MSPD +10% for 8 sec.");
    EXPECT_EQ(ui::skill_text(c, 2, fresh), "Always while accompanying: MSPD +6%.");
    EXPECT_EQ(ui::skill_text(c, 3, fresh), "When you are hit 10 times in battle, ATK +8% for 10 sec.");
    EXPECT_EQ(ui::skill_text(c, 12, fresh),
              "When active attack skills are used 3 times in battle, ATK +12% for 10 sec.");
    EXPECT_EQ(ui::skill_text(c, 201, fresh),
              "In the Rift, if no skill is used for 8 sec, deals 3% of the Rift guardian's HP. Stun 100%.");
    EXPECT_EQ(ui::skill_text(c, 1, Dict{{"awaken", 1}}),
              "When 5 monsters are defeated in battle, MSPD +12% for 8 sec.")
        << "each awakening step adds the skill factor";
    EXPECT_EQ(ui::icon_path(c, 999), "") << "an index the content does not hold names no file";
    EXPECT_EQ(ui::icon_path(c, 1), "assets/presentation/companions/beasts/icons/beast_1.png");
}

TEST(BeastLair, AClosedGateRefusesWithItsMessage) {
    Beasts b(false);
    ui::show(b.host());
    b.run.frames(1);
    EXPECT_EQ(b.window(), "");
    EXPECT_NE(b.toast().find("Beasts"), std::string::npos) << b.toast();
}

TEST(BeastLair, ANewPlayerReachesTheLairFromAlliesAndACallTamesABeastThatBuffsTheHero) {
    Beasts b;
    ASSERT_TRUE(b.game().state().if_contains(beasts::KEY) == nullptr) << "no record before the first call";
    const double attack = b.game().hero_stats().beast_owned_percent;
    b.run.tap("Nav_ALLIES");
    b.run.frames(2);
    b.run.tap("CampBeast");
    b.run.frames(2);
    ASSERT_EQ(b.window(), ui::LAIR_NAME);
    EXPECT_EQ(b.host().overlay_title(), "BEAST");
    EXPECT_TRUE(b.host().system_screen());
    for (const char *tool :
         {"BeastToolCollection", "BeastToolMount", "BeastToolScouting", "BeastToolShop", "BeastToolCall"})
        EXPECT_TRUE(b.run.find<Button>(tool)) << tool;
    EXPECT_TRUE(b.dotted("BeastToolShop")) << "the free whistle waits";
    EXPECT_FALSE(b.dotted("BeastToolCall")) << "no whistle yet";

    // The shop's free daily whistle, paid by the simulated advert on the desktop.
    b.press("BeastToolShop");
    ASSERT_EQ(b.window(), ui::SHOP_NAME);
    EXPECT_TRUE(b.dotted("ShopDaily"));
    EXPECT_EQ(b.text("PriceCaption", "ShopItem_1"), "WATCH");
    EXPECT_EQ(b.text("ShopLeft", "ShopItem_1"), "1/1");
    Node *item = b.run.find("ShopItem_1");
    ASSERT_TRUE(item);
    auto *watch = dynamic_cast<Button *>(item->find("ShopBuy"));
    ASSERT_TRUE(watch);
    watch->press();
    watch->release();
    b.run.frames(3);
    EXPECT_EQ(b.held("whistles"), 1);
    ASSERT_EQ(b.window(), ui::SHOP_NAME);
    EXPECT_EQ(b.text("ShopLeft", "ShopItem_1"), "0/1");
    item = b.run.find("ShopItem_1");
    watch = item ? dynamic_cast<Button *>(item->find("ShopBuy")) : nullptr;
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->disabled());
    EXPECT_FALSE(watch->find("RedDot"));
    EXPECT_FALSE(b.dotted("ShopDaily")) << "the daily tab's dot goes out";

    b.run.back();
    ASSERT_EQ(b.window(), ui::LAIR_NAME);
    EXPECT_TRUE(b.dotted("BeastToolCall"));
    b.press("BeastToolCall");
    ASSERT_EQ(b.window(), ui::CALL_NAME);
    // The first call's generator comes from the game's: fixed here, the call draws a beast.
    b.game().rng().set_state(20270104);
    b.press("BeastCall_1");
    b.run.frames(2);
    EXPECT_TRUE(summon_reveal::find(b.host())) << "a call opens the reveal";
    EXPECT_EQ(b.held("whistles"), 0);
    const Dict &owned = json::rec(json::rec(b.game().state(), beasts::KEY), "owned");
    ASSERT_EQ(owned.size(), 1u) << "the record exists and holds the beast";
    EXPECT_GT(b.game().hero_stats().beast_owned_percent, attack) << "the tamed beast buffs the next fight";
}

TEST(BeastCollection, SixteenBeastsMakeTwoPagesAndThePageIsRemembered) {
    Beasts b;
    b.beasts(Dict{{"owned", TWO}, {"partner", 2}});
    ASSERT_EQ(b.content().beasts.size(), 16u);
    ui::collection(b.host());
    b.run.frames(2);
    EXPECT_EQ(b.host().overlay_title(), "BEAST");
    EXPECT_EQ(b.text("ChosenName"), "Marsh Elk") << "the partner is chosen first";
    auto *grid = b.run.find<GridContainer>("BeastGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->child_count(), 15);
    ASSERT_TRUE(b.run.find<Button>("Page2"));
    b.press("Page2");
    grid = b.run.find<GridContainer>("BeastGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->child_count(), 1) << "the second page holds one card";
    EXPECT_TRUE(b.run.find("BeastCard_304"));
    ui::show(b.host());
    ui::collection(b.host());
    b.run.frames(1);
    EXPECT_TRUE(b.run.find("BeastCard_304")) << "reopened on the remembered page";
    // Tapping another card chooses it; tapping the chosen one opens its detail.
    b.press("BeastCard_304");
    EXPECT_EQ(b.text("ChosenName"), "Elder Wyvern");
    b.press("BeastCard_304");
    EXPECT_EQ(b.window(), ui::DETAIL_NAME);
    EXPECT_EQ(b.host().overlay_title(), "ELDER WYVERN");
    EXPECT_EQ(b.text("BeastUntamed"), "Not yet tamed. Call or scout to find it.");
    EXPECT_FALSE(b.run.find("BeastAwaken")) << "no actions for an untamed beast";
    b.run.back();
    EXPECT_EQ(b.window(), ui::COLLECTION_NAME);
    EXPECT_EQ(b.text("ChosenName"), "Elder Wyvern") << "back keeps the beast chosen";
}

TEST(BeastDetail, AFreeAwakeningTheWrappingArrowsAndTheSeats) {
    Beasts b;
    b.beasts(Dict{{"owned", TWO}});
    ui::detail(b.host(), 1);
    b.run.frames(2);
    EXPECT_EQ(b.host().overlay_title(), "ASHEN WOLF");
    const int64_t need = b.content().awaken[1].need;
    EXPECT_EQ(b.price("BeastAwaken"), need == 0 ? "Free" : "0/" + std::to_string(need));
    EXPECT_EQ(b.text("BeastAffectionLevel"), "Affection Lv.1");
    EXPECT_EQ(b.text("BeastPartner"), "Accompany");
    EXPECT_EQ(b.text("BeastRide"), "Mount");

    // A step that needs no copies shows "Free".
    beasts::Content c = b.content();
    c.awaken[1].need = 0;
    EXPECT_EQ(ui::awaken_amount(c, beasts::owned(b.game().state(), 1)), "Free");

    // A short tap on an awakening it cannot afford shows the refusal and stays.
    b.press("BeastAwaken");
    EXPECT_NE(b.toast(), "");
    EXPECT_EQ(b.window(), ui::DETAIL_NAME);

    b.press("BeastPartner");
    EXPECT_EQ(json::whole(json::rec(b.game().state(), beasts::KEY), "partner"), 1);
    EXPECT_EQ(b.text("BeastPartner"), "Remove");
    b.press("BeastRide");
    EXPECT_EQ(json::whole(json::rec(b.game().state(), beasts::KEY), "mount"), 1);
    EXPECT_EQ(b.text("BeastRide"), "Dismount");

    // "›" on the last beast opens the first; "‹" on the first the last.
    ui::detail(b.host(), b.content().beasts.back().index);
    b.run.frames(1);
    b.press("BeastNext");
    EXPECT_EQ(b.host().overlay_title(), "ASHEN WOLF");
    b.press("BeastPrev");
    EXPECT_EQ(b.host().overlay_title(), "ELDER WYVERN");
}

TEST(BeastFeeder, MaxPicksWhatFeedingNeedsAndFeedOpensTheDetail) {
    Beasts b;
    b.beasts(Dict{{"owned", TWO}, {"wallet", Dict{{"bubble_fruit", 3}, {"heart_fruit", 40}}}});
    ui::feeder(b.host(), 1);
    b.run.frames(2);
    ASSERT_EQ(b.window(), ui::FEEDER_NAME);
    EXPECT_FALSE(b.host().system_screen()) << "the feeder opens without the system screen";
    const auto under = [&](const char *fruit, const char *name) {
        Node *col = b.run.find(std::string("Fruit_") + fruit);
        return col ? col->find(name) : nullptr;
    };
    const auto press_in = [&](const char *fruit, const char *name) {
        auto *button = dynamic_cast<Button *>(under(fruit, name));
        ASSERT_TRUE(button) << fruit << " " << name;
        button->press();
        button->release();
        b.run.frames(1);
    };
    EXPECT_TRUE(dynamic_cast<Button *>(under("bubble_fruit", "FruitMinus"))->disabled());
    EXPECT_TRUE(b.disabled("FeedGo")) << "nothing picked";
    const int64_t max = beasts::feed_max(b.content(), b.game().state(), 1, Dict{}, "heart_fruit");
    ASSERT_GT(max, 0);
    press_in("heart_fruit", "FruitMax");
    EXPECT_EQ(dynamic_cast<Label *>(under("heart_fruit", "FruitPicked"))->text(), std::to_string(max));
    EXPECT_TRUE(dynamic_cast<Button *>(under("heart_fruit", "FruitMax"))->disabled()) << "already picked";
    EXPECT_TRUE(dynamic_cast<Button *>(under("bubble_fruit", "FruitMax"))->disabled())
        << "the other fruit already fills the gap";
    press_in("bubble_fruit", "FruitPlus");
    press_in("bubble_fruit", "FruitPlus");
    press_in("bubble_fruit", "FruitPlus");
    EXPECT_TRUE(dynamic_cast<Button *>(under("bubble_fruit", "FruitPlus"))->disabled()) << "all three picked";
    press_in("bubble_fruit", "FruitZero");
    EXPECT_EQ(dynamic_cast<Label *>(under("bubble_fruit", "FruitPicked"))->text(), "0");
    b.press("FeedGo");
    EXPECT_EQ(b.window(), ui::DETAIL_NAME);
    const Dict fed = beasts::owned(b.game().state(), 1);
    EXPECT_EQ(json::whole(fed, "level"), beasts::level_cap(b.content(), fed));
    EXPECT_EQ(b.held("heart_fruit"), 40 - max);
    EXPECT_TRUE(json::rec(b.host().meta(), ui::FEED_META).empty()) << "the pick is cleared";
}

TEST(BeastCall, TooFewWhistlesShowTenPlainAndASpentLureDisappears) {
    Beasts b;
    b.beasts(Dict{{"owned", TWO}, {"wallet", Dict{{"whistles", 9}, {"lure_wolf", 1}}}});
    ui::call_window(b.host());
    b.run.frames(2);
    EXPECT_EQ(b.host().overlay_title(), "CALL");
    auto *one = b.run.find<Button>("BeastCall_1");
    auto *ten = b.run.find<Button>("BeastCall_10");
    ASSERT_TRUE(one && ten);
    EXPECT_EQ(b.text("PriceCaption", "BeastCall_10"), "Call ×10");
    EXPECT_NE(one->theme_overrides().styles.at("normal"), ten->theme_overrides().styles.at("normal"))
        << "ten is shown plain beside the lit single call";
    EXPECT_FALSE(ten->disabled()) << "it stays tappable";
    b.press("BeastCall_10");
    EXPECT_EQ(b.toast(), "Not enough whistles.");
    EXPECT_EQ(b.window(), ui::CALL_NAME) << "the window reopens";
    EXPECT_EQ(b.held("whistles"), 9);

    ASSERT_TRUE(b.run.find("BeastLure_lure_wolf"));
    EXPECT_EQ(b.price("BeastLure_lure_wolf"), "×1");
    EXPECT_FALSE(b.run.find("BeastLure_lure_boar")) << "lures not held are hidden";
    b.press("BeastLure_lure_wolf");
    EXPECT_TRUE(summon_reveal::find(b.host()));
    EXPECT_EQ(b.held("lure_wolf"), 0);
    ui::call_window(b.host());
    b.run.frames(1);
    EXPECT_FALSE(b.run.find("BeastLure_lure_wolf")) << "a lure at 0 disappears";
    EXPECT_FALSE(b.run.find("BeastLures"));
}

TEST(BeastScouting, ATwoHourRunCountsDownAndABusyBeastIsRefused) {
    Beasts b;
    b.beasts(Dict{{"owned", TWO}});
    // A day whose offers hold both one-beast scouts that list the elk.
    const beasts::Content &c = b.content();
    int64_t first = -1, second = -1;
    for (int d = 0; d < 60 && (first < 0 || second < 0); ++d) {
        first = second = -1;
        const int64_t now = int64_t(std::floor(b.clock.unix_ms() / 1000));
        const std::vector<int64_t> offers = beasts::scout_offers(c, b.game().state(), now);
        for (size_t i = 0; i < offers.size(); ++i) {
            if (offers[i] == 1)
                first = int64_t(i);
            if (offers[i] == 5)
                second = int64_t(i);
        }
        if (first < 0 || second < 0)
            b.clock.advance_seconds(86400);
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ui::scouting(b.host());
    b.run.frames(2);
    EXPECT_EQ(b.host().overlay_title(), "SCOUTING");
    const std::string card = "ScoutCard_" + std::to_string(first);
    Node *hours = b.run.find(card);
    hours = hours ? hours->find("ScoutHours") : nullptr;
    auto *hours_text = hours ? dynamic_cast<Label *>(hours->find("InfoChipText")) : nullptr;
    ASSERT_TRUE(hours_text);
    EXPECT_EQ(hours_text->text(), "2h");

    Node *send = b.run.find(card);
    ASSERT_TRUE(send);
    auto *button = dynamic_cast<Button *>(send->find("ScoutSend"));
    ASSERT_TRUE(button);
    button->press();
    button->release();
    b.run.frames(1);
    ASSERT_EQ(b.window(), ui::PICKER_NAME);
    EXPECT_EQ(b.host().overlay_title(), "SEND 1 BEASTS");
    EXPECT_TRUE(b.disabled("TeamSend"));
    b.press("TeamCard_2");
    EXPECT_FALSE(b.disabled("TeamSend"));
    b.press("TeamSend");
    ASSERT_EQ(b.window(), ui::SCOUTING_NAME);
    Node *running = b.run.find(card);
    ASSERT_TRUE(running);
    auto *left = dynamic_cast<Button *>(running->find("ScoutLeft"));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->text(), "2:00");
    EXPECT_TRUE(left->disabled());
    // The clock is read again once a second.
    b.clock.advance_seconds(61);
    for (int i = 0; i < 80; ++i)
        b.run.frames(1);
    running = b.run.find(card);
    left = running ? dynamic_cast<Button *>(running->find("ScoutLeft")) : nullptr;
    ASSERT_TRUE(left);
    EXPECT_EQ(left->text(), "1:58");

    // The elk is out: the other scout refuses it with the rules' message.
    ui::team_picker(b.host(), second);
    b.run.frames(1);
    b.press("TeamCard_2");
    b.press("TeamSend");
    EXPECT_EQ(b.toast(), "Choose listed beasts that are free.");
    EXPECT_EQ(b.window(), ui::PICKER_NAME);

    // Due: Collect, with its dot, pays the fruit.
    b.clock.advance_seconds(7200);
    ui::scouting(b.host());
    b.run.frames(1);
    running = b.run.find(card);
    auto *collect = running ? dynamic_cast<Button *>(running->find("ScoutCollect")) : nullptr;
    ASSERT_TRUE(collect);
    EXPECT_TRUE(collect->find("RedDot"));
    collect->press();
    collect->release();
    b.run.frames(1);
    EXPECT_GT(b.held("bubble_fruit"), 0);
}

TEST(BeastFarm, WalkersAreTheSeatedFirstSkipThoseWithoutArtAndRepeatTheirSteps) {
    Beasts b;
    Dict owned = TWO;
    owned["3"] = Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 0}};
    owned["304"] = Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 0}};
    b.beasts(Dict{{"owned", owned}, {"partner", 2}});
    const std::vector<int64_t> order =
        ui::farm_order(b.content(), beasts::rides(*b.game().data()), b.game().state());
    EXPECT_EQ(order, (std::vector<int64_t>{2, 304, 1}))
        << "the partner, then the higher grade; the lynx has no ride";
    const auto walk = [&] {
        auto view = beasts_parts::farm(b.host(), b.game());
        view->set_size({720, 900});
        std::vector<float> xs;
        for (int i = 0; i < 400; ++i)
            view->step(1.0 / 30);
        for (const beasts_parts::Walker &w : view->walkers())
            xs.push_back(w.x);
        return std::make_pair(view->walkers().size(), xs);
    };
    const auto once = walk(), twice = walk();
    EXPECT_EQ(once.first, 3u);
    EXPECT_EQ(once.second, twice.second) << "the farm's generator starts from the same seed each build";
}

TEST(BeastLair, AttentionLightsTheTools) {
    Beasts b;
    Dict owned = TWO;
    owned["1"] = Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 5}};
    b.beasts(Dict{{"owned", owned}, {"wallet", Dict{{"whistles", 1}}}});
    EXPECT_TRUE(ui::attention(b.game()));
    ui::show(b.host());
    b.run.frames(2);
    EXPECT_TRUE(b.dotted("BeastToolCollection")) << "a beast can awaken";
    EXPECT_FALSE(b.dotted("BeastToolMount"));
    EXPECT_TRUE(b.dotted("BeastToolShop"));
    EXPECT_TRUE(b.dotted("BeastToolCall"));
    EXPECT_FALSE(b.dotted("BeastToolScouting"));
}

bool near(Color a, Color b, int tolerance = 12) {
    auto d = [&](float x, float y) {
        return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= tolerance;
    };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
}

TEST(BeastShots, KindRimsOnTheCollectionAndTheSameFarmTwice) {
    Beasts b;
    ui::_sample(b.host());
    ui::collection(b.host());
    b.run.frames(3);
    const Image shot = b.run.shot("beasts_collection");
    ASSERT_GT(shot.width(), 0);
    const auto rim_of = [&](const char *card) {
        Node *n = b.run.find(card);
        auto *tile = n ? dynamic_cast<Control *>(n->find("BeastTile")) : nullptr;
        EXPECT_TRUE(tile) << card;
        const Rect2 r = tile ? tile->global_rect() : Rect2();
        return shot.get_pixel(int(r.left() + 1), int(r.top() + r.size.y / 2));
    };
    EXPECT_TRUE(near(rim_of("BeastCard_1"), beasts_parts::SELECTED_RIM)) << "the chosen partner's gold";
    EXPECT_TRUE(near(rim_of("BeastCard_2"), beasts_parts::kind_colour("Wild"))) << "an owned Wild beast";

    // Two lairs built alike draw the same farm after the same frames.
    const auto farm_shot = [](const char *name) {
        Beasts run;
        ui::_sample(run.host());
        ui::show(run.host());
        for (int i = 0; i < 45; ++i)
            run.run.frames(1);
        const Image image = run.run.shot(name);
        Control *farm = run.run.find("BeastFarm");
        EXPECT_TRUE(farm);
        const Rect2 r = farm ? farm->global_rect() : Rect2();
        std::vector<uint32_t> pixels;
        for (int y = int(r.top()); y < int(r.bottom()); y += 3)
            for (int x = int(r.left()); x < int(r.right()); x += 3) {
                const Color c = image.get_pixel(x, y);
                pixels.push_back(uint32_t(Color::to_byte(c.r)) << 16 | uint32_t(Color::to_byte(c.g)) << 8 |
                                 uint32_t(Color::to_byte(c.b)));
            }
        return pixels;
    };
    const std::vector<uint32_t> first = farm_shot("beasts_farm_a"), second = farm_shot("beasts_farm_b");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

} // namespace
