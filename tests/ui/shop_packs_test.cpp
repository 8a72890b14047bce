// The pack kit's pure helpers: regions and their passes, names, art choices, colours, the card
// order, clocks, limits and amount texts, all without a game or a node tree.

#include "base/files.h"
#include "base/json.h"
#include "screens/shop/shop_packs.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shop_packs;

namespace {

// Gives a copy of the parsed object, which the tests are free to change before use.
Dict object(std::string_view text) {
    return json::parse_object(text).value.as_object();
}

// The trigger is set as a record after parsing, so the number can vary by case and other tests can
// replace the record with something malformed.
Dict stage_pack(int64_t value) {
    Dict offer = object(R"({"id":"stage_pack","kind":"stage","name":"Cache"})");
    offer["trigger"] = Dict{{"type", "stage"}, {"value", value}};
    return offer;
}

// The regions carry no art and a round of 0, so a round seen in a result must have been filled in
// by the lookup.
std::vector<Region> twelve_regions() {
    std::vector<Region> list;
    for (int i = 1; i <= 12; ++i)
        list.push_back({"region_" + std::to_string(i), "Region " + std::to_string(i), "", 0});
    return list;
}

} // namespace

TEST(ShopPacksRegions, StagePacksFindTheirRegionAndPass) {
    const std::vector<Region> regions = twelve_regions();
    struct Case {
        int64_t value;
        std::string id;
        int64_t round;
        std::string name;
    };
    // Each region covers 20 stages, so twelve of them make a pass of 240. For 260, 260 / 20 is 13,
    // which is one full pass and index 1: region_2 in round 2. For 2159 the quotient is 107, eight
    // passes and index 11, so region_12 in round 9. Round 1 has no numeral, rounds 2 to 10 use
    // Roman ones, and round 11 falls back to digits. A negative value counts as stage 0.
    const Case cases[] = {
        {0, "region_1", 1, "Region 1"},         {19, "region_1", 1, "Region 1"},
        {20, "region_2", 1, "Region 2"},        {239, "region_12", 1, "Region 12"},
        {240, "region_1", 2, "Region 1 II"},    {260, "region_2", 2, "Region 2 II"},
        {2159, "region_12", 9, "Region 12 IX"}, {2160, "region_1", 10, "Region 1 X"},
        {2400, "region_1", 11, "Region 1 11"},  {-40, "region_1", 1, "Region 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const Region r = region_of(stage_pack(c.value), regions);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.round, c.round);
        EXPECT_EQ(region_name(r), c.name);
    }
}

// Both the kind and the shape of the trigger are tested. A trigger that is the bare number 40
// gives no region, although the number itself would be valid, while a record without a value
// counts as 0 and lands in the first region. An empty list must give an empty region and not a
// division by its size.
TEST(ShopPacksRegions, OnlyStagePacksWithATriggerRecordHaveARegion) {
    const std::vector<Region> regions = twelve_regions();
    Dict not_stage = stage_pack(40);
    not_stage["kind"] = "periodic";
    Dict bare_trigger = stage_pack(40);
    bare_trigger["trigger"] = 40;
    Dict no_value = stage_pack(0);
    no_value["trigger"] = Dict{{"type", "stage"}};

    EXPECT_TRUE(region_of(not_stage, regions).empty());
    EXPECT_TRUE(region_of(bare_trigger, regions).empty());
    EXPECT_TRUE(region_of(stage_pack(40), {}).empty());
    EXPECT_EQ(region_of(no_value, regions).id, "region_1");
}

TEST(ShopPacksRegions, NamesTranslateTheRegionAndTheKind) {
    // Puts brackets round whatever it is asked to translate, which makes the pieces visible: the
    // kind and the region name are translated apart, and the round numeral stays outside both.
    const Words words = [](std::string_view s) { return "<" + std::string(s) + ">"; };
    const std::vector<Region> regions = twelve_regions();
    EXPECT_EQ(display_name(stage_pack(20), regions), "Region Pack · Region 2");
    EXPECT_EQ(display_name(stage_pack(260), regions, words), "<Region Pack> · <Region 2> II");
    // Without a region the offer's own name shows, and a name with "%" is never a format.
    Dict plain = object(R"({"id":"daily_1","kind":"periodic","name":"Daily 100% Pack"})");
    EXPECT_EQ(display_name(plain, regions), "Daily 100% Pack");
    // A stage pack has no region when the list is empty, so its own name is used, just as for any
    // other kind.
    EXPECT_EQ(display_name(stage_pack(20), {}), "Cache");
    // A translated pattern with "%s" inside a region name stays as written.
    std::vector<Region> odd{{"region_x", "%s %d", "", 0}};
    EXPECT_EQ(display_name(stage_pack(0), odd), "Region Pack · %s %d");
}

TEST(ShopPacksRegions, TheListComesFromTheRegionAndProfileFiles) {
    const std::string regions = R"({"regions":[
        {"id":"region_01","name_en":"The Broken Belfry"},
        {"id":"region_02","name_en":"The Drowned Mire"},
        {"id":"","name_en":"Nameless id"},
        {"id":"region_04"},
        {"id":"../up","name_en":"Odd Id"}]})";
    const std::string profiles = R"({"regions":[
        {"region_id":"region_02","file":"assets/world/mire.png"},
        {"region_id":"../up","file":"assets/world/odd.png"}]})";
    const std::vector<Region> list = regions_from(regions, profiles);
    // Two of the five entries are dropped, the one with an empty id and the one without a name.
    // The last entry stays, though the profiles name a picture for it.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "The Broken Belfry");
    EXPECT_EQ(list[0].art, "");
    EXPECT_EQ(list[1].art, "assets/world/mire.png");
    // An id that fails the id rule keeps its name but takes no art (its region draws the fallback).
    EXPECT_EQ(list[2].name, "Odd Id");
    EXPECT_EQ(list[2].art, "");

    // The region file is required: broken text, or an array where an object is expected, gives an
    // empty list. The profile file only adds pictures, so when it is broken all three regions
    // still come through.
    EXPECT_TRUE(regions_from("not json", profiles).empty());
    EXPECT_TRUE(regions_from("[]", profiles).empty());
    EXPECT_EQ(regions_from(regions, "broken").size(), 3u);
}

TEST(ShopPacksLook, ArtChoicesFollowKindIdAndTheme) {
    struct Case {
        const char *offer;
        std::string kind_art;
        std::string pack_art;
        std::string key_art;
    };
    // The three choices follow different fields. The kind art comes from the kind, and for
    // periodic offers from the period, with day as the default. The pack art hangs on certain ids,
    // and the key art on the theme, except that a stage pack takes the stage header without one.
    // The theme ../x gives no header, since a theme that breaks the name rule must not become part
    // of a path. The files themselves are not looked up here.
    const Case cases[] = {
        {R"({"id":"daily_2","kind":"periodic","period":"week"})", "week",
         "assets/presentation/offers/flow_b/brazier_ember.png", ""},
        {R"({"id":"x","kind":"periodic"})", "day", "", ""},
        {R"({"id":"x","kind":"special","theme":"water"})", "starter", "",
         "assets/presentation/offers/header_water.png"},
        {R"({"id":"x","kind":"topup","theme":"ember"})", "starter", "",
         "assets/presentation/offers/header_stage.png"},
        {R"({"id":"x","kind":"key_shop"})", "month", "", ""},
        {R"({"id":"card_30","kind":"stage"})", "stage", "assets/presentation/offers/flow_b/region_chest.png",
         "assets/presentation/offers/header_stage.png"},
        {R"({"id":"x","kind":"starter","theme":"../x"})", "starter", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offer);
        const Dict offer = object(c.offer);
        EXPECT_EQ(kind_art_kind(offer), c.kind_art);
        EXPECT_EQ(pack_art_file(offer), c.pack_art);
        EXPECT_EQ(key_art_file(offer), c.key_art);
    }
    // The order is the order of trial: the special chest comes first and the general one is the
    // last resort. A kind that cannot be used in a file name leaves only the general chest.
    EXPECT_EQ(chest_candidates("timed"),
              (std::vector<std::string>{"assets/presentation/icons/offers/chest_timed.png",
                                        "assets/presentation/icons/offers/chest.png"}));
    EXPECT_EQ(chest_candidates("../x"),
              (std::vector<std::string>{"assets/presentation/icons/offers/chest.png"}));
}

TEST(ShopPacksLook, ThemeAndPeriodColours) {
    struct Case {
        const char *offer;
        uint32_t theme;
        uint32_t period;
    };
    // The stage kind overrides its theme, so water does not turn the first one blue. Other kinds
    // use their theme, with 0xd9822b for a missing or unknown one. Day, week and month have period
    // colours of their own whatever the kind; a missing period or event repeats the theme colour.
    const Case cases[] = {
        {R"({"kind":"stage","theme":"water","period":"day"})", 0xc9913f, 0x3fd08c},
        {R"({"kind":"starter","theme":"water"})", 0x3f8ae6, 0x3f8ae6},
        {R"({"kind":"starter"})", 0xd9822b, 0xd9822b},
        {R"({"kind":"starter","theme":"unknown","period":"month"})", 0xd9822b, 0xb46cf0},
        {R"({"kind":"periodic","theme":"hunter","period":"week"})", 0xd23a2a, 0x4d9df0},
        {R"({"kind":"periodic","theme":"fire","period":"event"})", 0xe8602a, 0xe8602a},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offer);
        const Dict offer = object(c.offer);
        EXPECT_EQ(theme_rgb(offer), c.theme);
        EXPECT_EQ(period_rgb(offer), c.period);
    }
}

TEST(ShopPacksLook, FlowOrderPutsTheFirstCardsFirst) {
    std::vector<Dict> offers;
    for (const char *id : {"x1", "daily_1", "x2", "card_30", "weekly_diamond", "x3", "card_30"})
        offers.push_back(Dict{{"id", id}});
    // Pointers are collected in a second loop, once the offers vector is complete. Taken during
    // the first loop, they could dangle as soon as a push_back moved the elements.
    std::vector<const Dict *> in;
    for (const Dict &o : offers)
        in.push_back(&o);
    std::vector<std::string> ids;
    for (const Dict *o : flow_order(in))
        ids.push_back(json::text(*o, "id"));
    // The three known ids lead in a fixed order of their own, not in the order of the input. All
    // the others follow as they came, so x1, x2 and x3 keep their sequence, and an id that occurs
    // twice is kept twice.
    EXPECT_EQ(
        ids, (std::vector<std::string>{"card_30", "card_30", "daily_1", "weekly_diamond", "x1", "x2", "x3"}));
}

TEST(ShopPacksTexts, ClockText) {
    struct Case {
        int64_t seconds;
        bool hms;
        std::string text;
    };
    // A negative time means no clock and gives an empty text. The short form shows only the
    // largest whole unit, rounded down, so 86,399 seconds read 23h. Below a minute it is held at
    // 1m, even for 0. The long form never turns hours into days: two days read 48:00:00.
    const Case cases[] = {
        {-1, false, ""},
        {-1, true, ""},
        {86400, false, "Renews in 1d"},
        {3 * 86400 + 7000, false, "Renews in 3d"},
        {86399, false, "Renews in 23h"},
        {3600, false, "Renews in 1h"},
        {3599, false, "Renews in 59m"},
        {59, false, "Renews in 1m"},
        {0, false, "Renews in 1m"},
        {7200, true, "02:00:00"},
        {48 * 3600, true, "48:00:00"},
        {3661, true, "01:01:01"},
        {0, true, "00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(clock_text(c.seconds, c.hms), c.text);
    }
    // Translates one pattern and returns all other text as it is. The pattern is looked up with
    // its placeholder still in it and the number goes in afterwards, so a language can place the
    // number where it likes.
    const Words words = [](std::string_view s) {
        return s == "Renews in %dd" ? std::string("Yenilenme %dg") : std::string(s);
    };
    EXPECT_EQ(clock_text(2 * 86400, false, words), "Yenilenme 2g");
}

TEST(ShopPacksTexts, LimitTextForEveryPeriodForm) {
    struct Case {
        int64_t max_buy;
        int64_t used;
        std::string period;
        std::string text;
    };
    // A limit of zero or less means unlimited and gives no text. The purchases used come before
    // the limit. Day, week and month put a word in front, and event or an empty period shows the
    // bare count.
    const Case cases[] = {
        {0, 0, "day", ""},
        {-1, 0, "none", ""},
        {1, 1, "none", "One only · 1/1"},
        {1, 0, "day", "Today 0/1"},
        {3, 1, "week", "This week 1/3"},
        {5, 2, "month", "This month 2/5"},
        {2, 0, "event", "0/2"},
        {2, 0, "", "0/2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(limit_text(c.max_buy, c.used, c.period), c.text);
    }
    // Only the leading word is translated, so the translation table needs no entry for each pair
    // of numbers.
    const Words words = [](std::string_view s) {
        return s == "Today" ? std::string("Bugün") : std::string(s);
    };
    EXPECT_EQ(limit_text(3, 2, "day", words), "Bugün 2/3");
}

TEST(ShopPacksTexts, AmountTextByRewardType) {
    struct Case {
        const char *reward;
        bool abbreviated;
        std::string text;
    };
    // Currencies are shortened from 1,000 up when asked, so 1,500 becomes 1.5K and 999 stays.
    // Counted goods take an x and are not shortened or grouped: 1,500 spirits read x1500. A mantle
    // shows the grade found through its item id, with G0 for an unknown id, and a look has no
    // amount at all.
    const Case cases[] = {
        {R"({"type":"diamond","amount":1500})", true, "1.5K"},
        {R"({"type":"diamond","amount":1500})", false, "1,500"},
        {R"({"type":"gold","amount":999})", true, "999"},
        {R"({"type":"skill","amount":3})", true, "x3"},
        {R"({"type":"spirit","amount":1500})", true, "x1500"},
        {R"({"type":"weapon","item":"weapon_13","amount":1})", true, "x1"},
        {R"({"type":"mantle","item":"mantle_bulwark_tabard"})", true, "G5"},
        {R"({"type":"mantle","item":"mantle_ash_linen"})", true, "G1"},
        {R"({"type":"mantle","item":"not_a_mantle"})", true, "G0"},
        {R"({"type":"look","item":"look_1","amount":1})", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reward);
        EXPECT_EQ(amount_text(object(c.reward), c.abbreviated), c.text);
    }
}

TEST(ShopPacksPrice, ShownPriceFromTheStoreOrTheFallback) {
    struct Case {
        const char *offer;
        std::string store;
        std::string locale;
        std::string text;
    };
    // A store text wins over the base price and the locale. Otherwise the price is in dollars with
    // two decimals, except under tr: there it is multiplied by 35, rounded to the nearest 5 and
    // lowered by 0.01. For 4.99 that is 174.65, then 175, then 174,99. A price of zero, below zero
    // or missing gives no text.
    const Case cases[] = {
        {R"({"base_price_usd":4.99})", "", "en", "$4.99"},
        {R"({"base_price_usd":19.9})", "", "de", "$19.90"},
        {R"({"base_price_usd":4.99})", "", "tr", "174,99 TL"},
        {R"({"base_price_usd":0.99})", "", "tr", "34,99 TL"},
        // 1.5 × 35 / 5 = 10.5: the half rounds away from zero.
        {R"({"base_price_usd":1.5})", "", "tr", "54,99 TL"},
        {R"({"base_price_usd":0})", "", "en", ""},
        {R"({"base_price_usd":-2})", "", "tr", ""},
        {R"({})", "", "en", ""},
        {R"({"base_price_usd":4.99})", "4,99 €", "tr", "4,99 €"},
        // A store text is plain text: never a format, cut to 24 characters without splitting one.
        {R"({"base_price_usd":4.99})", "%s%d", "en", "%s%d"},
        {R"({})", "€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€", "en", "€€€€€€€€€€€€€€€€€€€€€€€€"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offer + (" " + c.store + " " + c.locale));
        EXPECT_EQ(shown_price(object(c.offer), c.store, c.locale), c.text);
    }
}

TEST(ShopPacksPrice, ValueTextShowsOnlyAWorthwhileMultiple) {
    EXPECT_EQ(value_text(3.5), "×3.5");
    EXPECT_EQ(value_text(2.9), "×2.9");
    // The multiple is cut to one decimal and never rounded up, so 2.96 does not pass for 3.0. The
    // same cut turns 0.04 into zero, which is why it gives no text, like zero and negative values.
    EXPECT_EQ(value_text(2.96), "×2.9");
    EXPECT_EQ(value_text(12.0), "×12.0");
    EXPECT_EQ(value_text(0.0), "");
    EXPECT_EQ(value_text(-1.0), "");
    EXPECT_EQ(value_text(0.04), "");
}

TEST(ShopPacksCards, CardClockCountsDown) {
    // Below one day the clock shows hours, minutes and seconds, so 3,725 is 1 hour, 2 minutes and
    // 5 seconds. From 86,400 on it shows days and hours and drops the rest: 90,061 is 1d 1h with
    // 61 seconds left out. Only a negative time gives an empty text; 0 still shows zeros.
    const std::pair<int64_t, std::string> cases[] = {
        {-1, ""},
        {0, "00:00:00"},
        {3725, "01:02:05"},
        {86399, "23:59:59"},
        {86400, "1d 0h"},
        {90061, "1d 1h"},
        {10 * 86400 + 23 * 3600, "10d 23h"},
    };
    for (const auto &[seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(card_clock_text(seconds), text);
    }
}

TEST(ShopPacksCards, FundRowsAndCaption) {
    const Dict fund = object(R"({"stage_rewards":[
        {"stage":20,"rewards":[{"type":"diamond","amount":100},{"type":"gold","amount":5}]},
        {"stage":40,"rewards":[{"type":"diamond","amount":200}]},
        {"stage":200,"rewards":[{"type":"diamond","amount":900}]}]})");
    // The caption names the highest stage, 200, and not the number of entries, which is three.
    EXPECT_EQ(fund_caption(fund), "Every 20 stages up to 200");
    const List rows = fund_rows(fund);
    // The rows are those of the first stage alone: two rewards with 100 diamonds, not the four
    // rewards of all stages or their sum of 1,200.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(json::whole(rows[0].as_object(), "amount"), 100);

    const Dict none = object(R"({"id":"x"})");
    EXPECT_EQ(fund_caption(none), "");
    EXPECT_TRUE(fund_rows(none).empty());
    // The brackets enclose the whole sentence, so the caption is translated in one piece and not
    // word by word.
    const Words words = [](std::string_view s) { return "[" + std::string(s) + "]"; };
    EXPECT_EQ(fund_caption(fund, words), "[Every 20 stages up to 200]");
}

TEST(ShopPacksCards, KeepLastPairBindsTheLastTwoWords) {
    // The last plain space becomes a no-break space, which keeps the final two words on one line.
    // A space at the very start is left alone, as it has no word before it to bind. A trailing
    // space is still the last one and is replaced like any other.
    const std::pair<std::string, std::string> cases[] = {
        {"Every day for 7 days", "Every day for 7\u00a0days"},
        {"two words", "two\u00a0words"},
        {"single", "single"},
        {" leading", " leading"},
        {"", ""},
        {"trailing ", "trailing\u00a0"},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(keep_last_pair(in), out);
    }
}

TEST(ShopPacksLayout, ThousandsAndCardAmounts) {
    EXPECT_EQ(thousands(0), "0");
    EXPECT_EQ(thousands(999), "999");
    EXPECT_EQ(thousands(1200), "1,200");
    EXPECT_EQ(thousands(1234567), "1,234,567");
    // Negative amounts are shown as 0, so no minus sign can reach a card.
    EXPECT_EQ(thousands(-5), "0");

    struct Case {
        const char *reward;
        bool abbreviated;
        std::string text;
    };
    // Card amounts are grouped where the general amount text would shorten them: 1,200 diamonds
    // stay 1,200 even with shortening on, and so do 999,999. At 2,500,000 the flag does matter and
    // gives 2.5M. A missing amount counts as 1. Counted goods use the sign × here, not the letter
    // x.
    const Case cases[] = {
        {R"({"type":"diamond","amount":1200})", true, "1,200"},
        {R"({"type":"diamond","amount":999999})", true, "999,999"},
        {R"({"type":"gold","amount":2500000})", true, "2.5M"},
        {R"({"type":"gold","amount":2500000})", false, "2,500,000"},
        {R"({"type":"diamond"})", true, "1"},
        {R"({"type":"skill","amount":3})", true, "×3"},
        {R"({"type":"accessory","amount":2})", true, "×2"},
        {R"({"type":"mantle","item":"mantle_bulwark_tabard"})", true, "G5"},
        {R"({"type":"look","item":"look_1"})", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reward);
        EXPECT_EQ(card_amount(object(c.reward), c.abbreviated), c.text);
    }
}

TEST(ShopPacksTiles, SubtitleByKindAndTrigger) {
    // The kind is looked at before the trigger: away_timed on a stage pack gives the line about
    // the road, while on a special pack it welcomes the player back. An unknown trigger type, a
    // trigger that is a plain string and a missing trigger all give an empty subtitle, so callers
    // must cope with having no line to show.
    const std::pair<const char *, std::string> cases[] = {
        {R"({"kind":"stage","trigger":{"type":"away_timed"}})", "Supplies for the road ahead."},
        {R"({"kind":"special","trigger":{"type":"promotion_timed"}})", "A new rank deserves new strength."},
        {R"({"kind":"special","trigger":{"type":"brand_timed"}})", "A new power has awakened. Make it grow."},
        {R"({"kind":"special","trigger":{"type":"stage_timed"}})", "Supplies for the road ahead."},
        {R"({"kind":"special","trigger":{"type":"session_timed"}})", "A strong start for a new warden."},
        {R"({"kind":"special","trigger":{"type":"away_timed"}})", "Welcome back. This is for you."},
        {R"({"kind":"special","trigger":{"type":"stuck_timed"}})", "Boss too tough? Grow stronger now."},
        {R"({"kind":"special","trigger":{"type":"funds_timed"}})", ""},
        {R"({"kind":"special","trigger":"always"})", ""},
        {R"({"kind":"special"})", ""},
    };
    for (const auto &[offer, text] : cases) {
        SCOPED_TRACE(offer);
        EXPECT_EQ(offer_subtitle(object(offer)), text);
    }
}

TEST(ShopPacksTiles, IconSizesNameCutAndCount) {
    // Each entry holds the tile width, the size given by the caller and the expected icon side.
    // The size jumps between widths 130 and 131, from 72 to 89, so a tile one unit wider can look
    // quite different. A given size is used as it is, even 96 in a tile of 120.
    const std::tuple<int, int, int> sizes[] = {
        {175, 0, 118}, {160, 0, 108}, {131, 0, 89}, {130, 0, 72}, {120, 0, 72}, {175, 40, 40}, {120, 96, 96},
    };
    for (const auto &[width, given, side] : sizes) {
        SCOPED_TRACE(width);
        EXPECT_EQ(tile_icon_size(width, given), side);
    }

    // Only a bracket at the very end is cut, and only one of them, so A (b) (c) keeps its (b). A
    // name that is nothing but the bracket stays whole, since cutting it would leave a tile
    // without a name.
    const std::pair<std::string, std::string> names[] = {
        {"Element Stones (each)", "Element Stones"},        {"Diamonds", "Diamonds"}, {" (each)", " (each)"},
        {"Stones (each) of fire", "Stones (each) of fire"}, {"A (b) (c)", "A (b)"},
    };
    for (const auto &[in, out] : names) {
        SCOPED_TRACE(in);
        EXPECT_EQ(tile_name_cut(in), out);
    }

    EXPECT_EQ(tile_count_text(object(R"({"type":"diamond","amount":1200})"), false, true), "1,200");
    // The first flag puts a plus in front of the count; the grouping of the digits is the same
    // either way.
    EXPECT_EQ(tile_count_text(object(R"({"type":"diamond","amount":1200})"), true, true), "+1,200");
    EXPECT_EQ(tile_count_text(object(R"({"type":"spirit","amount":1})"), false, true), "x1");
    EXPECT_EQ(tile_count_text(object(R"({"type":"mantle","item":"mantle_bellbound_shroud"})"), false, true),
              "G3");
}

namespace {

// A `side` square image, transparent but for the `drawn` rectangle.
std::vector<uint8_t> image(int side, PixelRect drawn) {
    // Four bytes a pixel, all zero at first. Only the fourth, the alpha, is set, and to 1 of 255,
    // so the faintest visible pixel has to count as drawn. For side 64, the pixel at 12, 10 has
    // its alpha at (10 × 64 + 12) × 4 + 3, which is 2,611.
    std::vector<uint8_t> px(size_t(side) * size_t(side) * 4, 0);
    for (int y = drawn.y; y < drawn.y + drawn.h; ++y)
        for (int x = drawn.x; x < drawn.x + drawn.w; ++x)
            px[(size_t(y) * size_t(side) + size_t(x)) * 4 + 3] = 1;
    return px;
}

} // namespace

TEST(ShopPacksTrim, OnlySmallImagesWithAWideBorderAreCut) {
    struct Case {
        const char *what;
        int side;
        PixelRect drawn;
        PixelRect result;
    };
    // The drawn rectangle comes back when the image is cut, the full square when it is not. A
    // height of 58 in 64 is about 90 per cent and leaves too little border. An image with nothing
    // drawn must also stay whole, because a cut would have no size. The same small drawing is cut
    // at side 256 and left alone at 512, which fixes the size limit between them.
    const Case cases[] = {
        {"40 of 64 drawn", 64, {12, 10, 40, 40}, {12, 10, 40, 40}},
        {"one pixel", 64, {63, 0, 1, 1}, {63, 0, 1, 1}},
        {"90 % drawn", 64, {0, 0, 64, 58}, {0, 0, 64, 64}},
        {"nothing drawn", 64, {0, 0, 0, 0}, {0, 0, 64, 64}},
        {"largest trimmed side", 256, {100, 100, 10, 10}, {100, 100, 10, 10}},
        {"512 is never trimmed", 512, {100, 100, 10, 10}, {0, 0, 512, 512}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim_rect(c.side, c.side, image(c.side, c.drawn)), c.result);
    }
    // Pixels that do not match the size are left whole, never read past.
    EXPECT_EQ(trim_rect(64, 64, std::vector<uint8_t>(16, 255)), (PixelRect{0, 0, 64, 64}));
}

TEST(ShopPacksFiles, ArtFallsBackToTheKindChestThenTheGeneralChest) {
    test_support::ScratchDir dir;
    RealFileSystem files(dir.str());
    // This offer can use every level of the search: its id has a picture, its period a chest and
    // its theme a header. The other offer has neither an id picture nor a packaged chest for its
    // kind.
    const Dict weekly = object(R"({"id":"weekly_diamond","kind":"periodic","period":"week","theme":"fire"})");
    const Dict other = object(R"({"id":"x","kind":"starter"})");
    // Nothing packaged: every choice is empty.
    EXPECT_EQ(pack_art(files, weekly), "");
    EXPECT_EQ(key_art(files, weekly), "");
    EXPECT_EQ(chest(files, "timed"), "");

    // The files are added from the weakest choice to the strongest, and each one must take over
    // from the last. In the opposite order the first file would win throughout and the fallbacks
    // would go untested. Only the presence of a file counts, so the content need not be a real
    // picture.
    ASSERT_TRUE(files.write_text("assets/presentation/icons/offers/chest.png", "png").ok);
    EXPECT_EQ(pack_art(files, weekly), "assets/presentation/icons/offers/chest.png");
    ASSERT_TRUE(files.write_text("assets/presentation/icons/offers/chest_week.png", "png").ok);
    EXPECT_EQ(pack_art(files, weekly), "assets/presentation/icons/offers/chest_week.png");
    // The weekly chest must not leak into other kinds: this starter pack still falls back to the
    // general chest.
    EXPECT_EQ(pack_art(files, other), "assets/presentation/icons/offers/chest.png");
    ASSERT_TRUE(files.write_text("assets/presentation/offers/flow_b/chest_gold_weekly.png", "png").ok);
    EXPECT_EQ(pack_art(files, weekly), "assets/presentation/offers/flow_b/chest_gold_weekly.png");
    ASSERT_TRUE(files.write_text("assets/presentation/offers/header_fire.png", "png").ok);
    // The header depends on the theme fire alone. It has no fallback, which is why it was empty
    // while no file existed, and the chests added since do not stand in for it.
    EXPECT_EQ(key_art(files, weekly), "assets/presentation/offers/header_fire.png");
}

TEST(ShopPacksFiles, RegionsReadFromThePackagedFiles) {
    test_support::ScratchDir dir;
    RealFileSystem files(dir.str());
    // A missing region file is an ordinary case and gives an empty list.
    EXPECT_TRUE(read_regions(files).empty());
    ASSERT_TRUE(
        files.write_text("data/regions.json", R"({"regions":[{"id":"region_01","name_en":"Belfry"}]})").ok);
    // Without world profiles the regions come without art.
    std::vector<Region> list = read_regions(files);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].art, "");
    ASSERT_TRUE(files
                    .write_text("data/world_profiles.json",
                                R"({"regions":[{"region_id":"region_01","file":"assets/world/belfry.png"}]})")
                    .ok);
    // The files are read afresh on each call, so the second call picks up the profile written in
    // between. The art is matched to the region through region_id.
    list = read_regions(files);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].art, "assets/world/belfry.png");
}
