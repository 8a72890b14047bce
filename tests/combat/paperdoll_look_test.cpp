// The paper-doll look rules over fixture roots: manifests, the ready swords, the sword a hero shows,
// owned looks and the drawers' geometry.
#include "combat/paperdoll_look.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl = paperdoll_look;
using test_support::GameFixture;

namespace {

// Every row made here shares the grip (10, 20), so tests vary just the image and the angle.
Dict angle(const char *png, double deg) {
    return Dict{{"png", png}, {"grip", List{10, 20}}, {"angle_deg", deg}};
}

// Builds a sword with a single "run" row at 0 degrees. The default image is one that catalogue()
// puts in the root, so such a sword is ready unless a test spoils it. The icon file is not added
// there, yet these swords are still expected among the ready ones.
Dict sword(int64_t row, int64_t col, const char *png = "assets/s/a.png") {
    return Dict{{"angles", Dict{{"run", angle(png, 0)}}},
                {"icon", "assets/s/icon.png"},
                {"rarity_row", row},
                {"grade_col", col}};
}

// A root with a small catalogue: two rare swords at columns 1 and 3, a rare event sword, a common
// sword, a sword with a broken angle row and the event looks.
void catalogue(fixture::Root &root) {
    // Just these two images are added. gone.png and none.png, named further down, stay absent on
    // purpose: that is what breaks rare_broken and hides hidden_garb.
    root.files["assets/s/a.png"] = "png";
    root.files["assets/s/garb.png"] = "png";
    Dict broken = sword(2, 2);
    // The "run" row stays good, so this shows that one row with a missing image is enough to drop
    // the whole sword.
    json::rec_mut(broken, "angles")["fwd"] = Dict{{"png", "assets/s/gone.png"}, {"grip", List{1, 2}}};
    // Same cell as rare_c1, row 2 and column 1, so a pick for that cell has two candidates; the
    // tests expect rare_c1.
    Dict event = sword(2, 1);
    event["event"] = false;
    Dict fwd = sword(0, 3);
    // The icon path and the cell are all that set this sword apart from rare_c1, whose icon_angle
    // is expected to be 0 while this one gives minus 45 degrees.
    fwd["icon"] = "assets/s/fwd.png";
    root.doc(pl::SWORDS_PATH) = Dict{
        {"swords", Dict{{"rare_c1", sword(2, 1)},
                        {"rare_c3", sword(2, 3)},
                        {"rare_event", event},
                        {"rare_broken", broken},
                        {"common_c3", fwd},
                        {"lost_blade", sword(5, 0)}}},
        {"slash",
         Dict{{"combos", Dict{{"combo2", Dict{{"start_frame", 2}, {"flip_v", true}}}, {"combo1", Dict{}}}}}}};
    root.doc(pl::EVENT_LOOKS_PATH) = Dict{
        {"looks", Dict{{"ember_look", Dict{{"kind", "sword"}, {"sword_id", "rare_event"}}},
                       {"lost_blade", Dict{{"kind", "sword"}}},
                       {"warden_garb", Dict{{"kind", "garb"}, {"icon", "assets/s/garb.png"}, {"rank", 7}}},
                       {"hidden_garb", Dict{{"kind", "garb"}, {"icon", "assets/s/none.png"}}},
                       {"odd", Dict{{"kind", "cape"}}}}}};
    // Edits made to the root after this call need another write() before reading, as the
    // broken-documents test does.
    root.write();
}

// The look as the content database reads it from `root`.
pl::Look paperdoll_look_of(fixture::Root &root) {
    std::vector<std::string> errors;
    pl::Look look = pl::read(root.pack(), errors);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty vector. ASSERT_TRUE would not compile here because the function returns a value.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return look;
}

Dict state_with(Dict profile, Dict types = {}) {
    return Dict{{"player_profile", std::move(profile)},
                {"equipment_collection", Dict{{"types", std::move(types)}}}};
}

} // namespace

TEST(PaperdollLookCells, WeaponCellsAndSwordChoice) {
    struct Case {
        const char *id;
        pl::Cell cell;
    };
    // The column is 4 minus the grade: g1 gives 3, g2 gives 2, g4 gives 0. Immortal is always
    // column 3, with or without a grade. A default Cell means the id names no cell, which covers a
    // grade out of range, a missing grade, a wrong prefix, an unknown rarity and trailing text.
    const Case cells[] = {
        {"weapon_rare_g2", {2, 2}},
        {"weapon_immortal", {6, 3}},
        {"weapon_common_g1", {0, 3}},
        {"weapon_mythic_g4", {5, 0}},
        {"weapon_immortal_g1", {6, 3}},
        {"weapon_rare_g5", {}},
        {"weapon_rare", {}},
        {"armor_rare_g2", {}},
        {"weapon_shiny_g2", {}},
        {"weapon_rare_g2_x", {}},
        {"", {}},
    };
    for (const Case &c : cells) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(pl::weapon_cell(c.id), c.cell);
    }
    fixture::Root root;
    catalogue(root);
    const pl::Look look = paperdoll_look_of(root);
    const Dict &ready = pl::swords(look);
    // The broken sword is gone everywhere; the others stay in document order.
    std::vector<std::string> ids;
    for (const auto &kv : ready)
        ids.emplace_back(kv.key());
    EXPECT_EQ(ids, (std::vector<std::string>{"rare_c1", "rare_c3", "rare_event", "common_c3", "lost_blade"}));
    // The nearest column within the weapon's own rarity row wins. weapon_rare_g4 is column 0,
    // which is 1 away from rare_c1 and 3 away from rare_c3. Epic has no sword, and the pick does
    // not move to another row but stays empty.
    const std::pair<const char *, const char *> picks[] = {
        {"weapon_rare_g3", "rare_c1"}, // column 1
        {"weapon_rare_g2", "rare_c3"}, // column 2: tie, the higher column
        {"weapon_rare_g4", "rare_c1"}, {"weapon_rare_g1", "rare_c3"},
        {"weapon_epic_g1", ""},        {"weapon_rare_g5", ""},
    };
    for (const auto &[weapon, expected] : picks) {
        SCOPED_TRACE(weapon);
        EXPECT_EQ(pl::sword_for_weapon(look, weapon), expected);
    }
    EXPECT_NEAR(pl::icon_angle(look, "common_c3"), -0.7853981634, 1e-12);
    EXPECT_EQ(pl::icon_angle(look, "rare_c1"), 0.0);
}

TEST(PaperdollLookSwords, ResolveOwnedAndLookWeapon) {
    fixture::Root root;
    catalogue(root);
    const pl::Look pack = paperdoll_look_of(root);
    // Copies count as found when "discovered" is absent, but an explicit false outweighs 4 copies,
    // which is why rare_c1 is not owned below. An explicit true needs no copies.
    const Dict types{{"weapon_rare_g1", Dict{{"copies", 2}}},
                     {"weapon_rare_g3", Dict{{"discovered", false}, {"copies", 4}}},
                     {"weapon_common_g2", Dict{{"discovered", true}}}};
    // A look id without a row, or a row without `sword_id`, owns the sword of its own id.
    const Dict state = state_with(Dict{{"looks_owned", List{"lost_blade", "ember_look", "nothing"}}}, types);
    // The result is sorted by rarity row, then column: (0,3), (2,1), (2,3), (5,0). It follows
    // neither the catalogue nor looks_owned. "nothing" matches no sword and is dropped.
    EXPECT_EQ(pl::owned_swords(pack, state),
              (std::vector<std::string>{"common_c3", "rare_event", "rare_c3", "lost_blade"}));
    struct Case {
        const char *name;
        Dict state;
        const char *active;
        const char *shown;
    };
    // A chosen look shows only while its sword is both ready and owned, through looks_owned or a
    // found weapon. Otherwise the equipped weapon decides: weapon_rare_g3 is column 1, so rare_c1.
    // With nothing equipped the common sword is shown.
    const Case cases[] = {
        {"chosen and owned",
         state_with(Dict{{"look_weapon", "lost_blade"}, {"looks_owned", List{"lost_blade"}}}),
         "weapon_rare_g3", "lost_blade"},
        {"chosen, no longer owned", state_with(Dict{{"look_weapon", "lost_blade"}}), "weapon_rare_g3",
         "rare_c1"},
        {"nothing equipped", state_with(Dict{{"look_weapon", "lost_blade"}}), "", "common_c3"},
        {"chosen, owned through a found weapon",
         state_with(Dict{{"look_weapon", "rare_c3"}}, Dict{{"weapon_rare_g1", Dict{{"copies", 1}}}}),
         "weapon_rare_g3", "rare_c3"},
        {"chosen, its weapon not found yet",
         state_with(Dict{{"look_weapon", "rare_c3"}}, Dict{{"weapon_rare_g1", Dict{{"copies", 0}}}}),
         "weapon_rare_g3", "rare_c1"},
        {"chosen, a broken sword",
         state_with(Dict{{"look_weapon", "rare_broken"}, {"looks_owned", List{"rare_broken"}}}),
         "weapon_rare_g3", "rare_c1"},
        {"not text", state_with(Dict{{"look_weapon", 4}}), "weapon_rare_g2", "rare_c3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pl::resolve_sword(pack, c.state, c.active), c.shown);
    }
}

TEST(PaperdollLookManifests, GarbFallbacksAndAvailability) {
    fixture::Root root;
    root.files["data/combat/paperdoll/hero_pd_25.json"] = "{}";
    root.files["data/combat/paperdoll/hero_pd_3.json"] = "{}";
    root.files["data/combat/paperdoll/hero_pd_f_base.json"] = "{}";
    root.files["data/combat/paperdoll/hero_pd_f24.json"] = "{}";
    // Only names as a rank prints count: rank 4 has no file of its own.
    root.files["data/combat/paperdoll/hero_pd_04.json"] = "{}";
    root.files["data/combat/paperdoll/hero_pd_4x.json"] = "{}";
    root.write();
    // This root has no catalogue documents, and the helper expects no errors, so their absence
    // must not be reported as one.
    const pl::Look pack = paperdoll_look_of(root);
    struct Case {
        int64_t rank;
        const char *gender;
        const char *path;
    };
    // A rank without its own file falls back to a lower one, and below the lowest to the gender's
    // base. The male file for 25 serves rank 25 alone: 26 and 30 skip it and take 3. The female
    // file for 24 does serve higher ranks.
    const Case cases[] = {
        {30, "male", "data/combat/paperdoll/hero_pd_3.json"},
        {26, "male", "data/combat/paperdoll/hero_pd_3.json"},
        {25, "male", "data/combat/paperdoll/hero_pd_25.json"},
        {4, "male", "data/combat/paperdoll/hero_pd_3.json"},
        {2, "male", pl::MALE_BASE},
        {0, "male", pl::MALE_BASE},
        {-3, "female", pl::FEMALE_BASE},
        {25, "female", "data/combat/paperdoll/hero_pd_f24.json"},
        {1000000, "female", "data/combat/paperdoll/hero_pd_f24.json"},
        {23, "female", pl::FEMALE_BASE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rank) + c.gender);
        EXPECT_EQ(pl::manifest_path(pack, c.rank, c.gender), c.path);
    }
    EXPECT_TRUE(pl::available(pack, "female"));
    // Male has rank files here and is still unavailable, so those alone are not enough. One
    // available gender does not make the feature enabled either.
    EXPECT_FALSE(pl::available(pack, "male"));
    EXPECT_FALSE(pl::available(pack, "other"));
    EXPECT_FALSE(pl::enabled(pack));
    // A root without the catalogue has no swords and no looks.
    EXPECT_TRUE(pl::swords(pack).empty());
    EXPECT_EQ(pl::resolve_sword(pack, Dict{}, "weapon_rare_g2"), "");
    EXPECT_FALSE(pl::grantable(pack, "warden_garb"));
    EXPECT_TRUE(pl::event_garbs(pack).empty());
}

TEST(PaperdollLookGeometry, AnglesImagesDiscsAndSlashCells) {
    // Row "c" has no angle and counts as 0 degrees, so it is nearest to 5. Angle 180 is 10 degrees
    // from both "a" and "b" across the wrap, and the first row wins the tie.
    const Dict rows{{"a", Dict{{"angle_deg", 170}}}, {"b", Dict{{"angle_deg", -170}}}, {"c", Dict{}}};
    EXPECT_EQ(pl::nearest_angle(rows, 180), "a");
    EXPECT_EQ(pl::nearest_angle(rows, 5), "c");
    EXPECT_EQ(pl::nearest_angle(rows, -160), "b");
    EXPECT_EQ(pl::nearest_angle(Dict{}, 10), "");
    EXPECT_DOUBLE_EQ(pl::angle_gap(350, 10), 20);
    EXPECT_DOUBLE_EQ(pl::angle_gap(-720, 0), 0);

    const Dict fx{{"png", "p"}, {"fx", List{"f0", "f1", "f2"}}};
    // Each frame lasts 0.1 and the index wraps both ways: 0.35 is step 3, back to f0. Negative
    // clocks round down, so -0.05 is step -1, giving f2, and -0.31 is step -4, also f2. Rounding
    // toward zero would give f0 for both.
    const std::pair<double, const char *> clocks[] = {
        {0.35, "f0"}, {-0.05, "f2"}, {0.1, "f1"}, {-0.31, "f2"}};
    for (const auto &[clock, png] : clocks) {
        SCOPED_TRACE(clock);
        EXPECT_EQ(pl::angle_png(fx, clock), png);
    }
    // An empty frame list falls back to the still image, so there is no modulo by zero.
    EXPECT_EQ(pl::angle_png(Dict{{"png", "p"}, {"fx", List{}}}, 3.0), "p");

    EXPECT_EQ(pl::art_origin({30, 40}, {10, 5}), (pl::Pixel{20, 35}));

    // A radius-2 disc in the corner is clipped to the image.
    const std::vector<pl::RowRect> corner = pl::disc_rows({0, 0}, 2, 10, 10);
    // Each rect is x, y, width, height. Row 1 reaches 1 pixel sideways, as the root of 4 - 1 is
    // about 1.7, so x runs from 0 to 1 after clipping. Rows above the image are left out.
    EXPECT_EQ(corner, (std::vector<pl::RowRect>{{0, 0, 3, 1}, {0, 1, 2, 1}, {0, 2, 1, 1}}));
    EXPECT_TRUE(pl::disc_rows({-10, 5}, 3, 10, 10).empty());
    EXPECT_TRUE(pl::disc_rows({5, 5}, 3, 0, 10).empty());
    const std::vector<pl::RowRect> inner = pl::disc_rows({5, 5}, 1, 10, 10);
    EXPECT_EQ(inner, (std::vector<pl::RowRect>{{5, 4, 1, 1}, {4, 5, 3, 1}, {5, 6, 1, 1}}));

    fixture::Root root;
    catalogue(root);
    struct Case {
        const char *combo;
        int64_t frame;
        bool found;
        int64_t cell;
        bool flip;
    };
    // The cell is frame - start + 1 over four shown frames: combo2 starts at 2, so frames 2 to 5
    // give cells 1 to 4 and frame 6 is past the end. The empty combo1 record takes start 0 and no
    // flip, while the absent combo3 finds nothing.
    const Case cases[] = {{"combo2", 2, true, 1, true},   {"combo2", 5, true, 4, true},
                          {"combo2", 6, false, 0, false}, {"combo2", 1, false, 0, false},
                          {"combo1", 0, true, 1, false},  {"combo3", 0, false, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.combo) + " " + std::to_string(c.frame));
        const pl::SlashCell s = pl::slash_cell(paperdoll_look_of(root), c.combo, c.frame);
        EXPECT_EQ(s.found, c.found);
        if (c.found) {
            EXPECT_EQ(s.cell, c.cell);
            EXPECT_EQ(s.flip, c.flip);
        }
    }
}

TEST(PaperdollLookGrants, GrantedGrantAndEventGarbs) {
    // One character over the longest id accepted; the 48-character id in the list is the one that
    // must pass.
    const std::string long_id(49, 'x');
    const Dict state =
        state_with(Dict{{"looks_owned", List{"b", 4, "a", "b", long_id, std::string(48, 'y')}}});
    // Entries that are not text, repeats and overlong ids are skipped, and first appearance sets
    // the order.
    EXPECT_EQ(pl::granted(state), (std::vector<std::string>{"b", "a", std::string(48, 'y')}));
    EXPECT_TRUE(pl::granted(Dict{{"player_profile", "text"}}).empty());

    fixture::Root root;
    catalogue(root);
    const pl::Look pack = paperdoll_look_of(root);
    // The profile is deliberately not a record. Refused grants must leave it untouched, and the
    // first accepted one replaces it with a record.
    Dict s{{"player_profile", 3}};
    EXPECT_FALSE(pl::grant(pack, s, "hidden_garb"));
    EXPECT_FALSE(pl::grant(pack, s, "odd"));
    EXPECT_FALSE(pl::grant(pack, s, "missing"));
    EXPECT_EQ(s, (Dict{{"player_profile", 3}}));
    EXPECT_TRUE(pl::grant(pack, s, "ember_look"));
    EXPECT_TRUE(pl::grant(pack, s, "warden_garb"));
    // Granting an owned look again succeeds but adds no second entry.
    EXPECT_TRUE(pl::grant(pack, s, "ember_look"));
    EXPECT_EQ(json::rec(s, "player_profile"), (Dict{{"looks_owned", List{"ember_look", "warden_garb"}}}));

    const List garbs = pl::event_garbs(pack);
    // hidden_garb is left out because its icon file is absent. The assert also guards the indexing
    // below.
    ASSERT_EQ(garbs.size(), 1u);
    EXPECT_EQ(json::text(garbs[0].get_object(), "look_id"), "warden_garb");
    EXPECT_EQ(json::whole(garbs[0].get_object(), "rank"), 7);
}

TEST(PaperdollLookSetWeapon, RefusalsSavesAndRollback) {
    GameFixture f;
    EXPECT_EQ(json::text(pl::set_look_weapon(nullptr, "rare_c1"), "message"), "Create a character first.");
    auto game = f.make();
    EXPECT_EQ(json::text(pl::set_look_weapon(game.get(), ""), "message"), "Create a character first.");
    ASSERT_TRUE(json::flag(game->new_game("male", "class_muhurcu"), "ok"));
    const Dict refused = pl::set_look_weapon(game.get(), "lost_blade");
    EXPECT_FALSE(json::flag(refused, "ok"));
    EXPECT_EQ(json::text(refused, "message"), "Not owned.");

    // Saving writes this temporary file, so failing its write makes each save fail until the
    // faults are cleared.
    f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    // Failed calls must not raise this count; the one successful call raises it by exactly 1.
    const int changed = f.rec.changed;
    // A profile that was there comes back exactly, key order included.
    json::rec_mut(game->state(), "player_profile")["look_weapon"] = "rare_c3";
    const Value with_profile = game->state().at("player_profile");
    Dict failed = pl::set_look_weapon(game.get(), "");
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_FALSE(json::text(failed, "message").empty());
    EXPECT_TRUE(json::identical(game->state().at("player_profile"), with_profile));
    // A profile that was absent stays absent.
    game->state().erase("player_profile");
    failed = pl::set_look_weapon(game.get(), "");
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_FALSE(game->state().contains("player_profile"));
    EXPECT_EQ(f.rec.changed, changed);

    f.faulty.clear();
    game->state()["player_profile"] = with_profile;
    const Dict ok = pl::set_look_weapon(game.get(), "");
    EXPECT_TRUE(json::flag(ok, "ok")) << json::text(ok, "message");
    // An empty id removes the key instead of storing empty text.
    EXPECT_FALSE(json::rec(game->state(), "player_profile").contains("look_weapon"));
    EXPECT_EQ(f.rec.changed, changed + 1);
    // A second game loads from the same fixture, which shows that the change reached the save and
    // not just memory.
    auto again = f.make();
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    EXPECT_EQ(pl::look_weapon(again->state()), "");
}

TEST(PaperdollLookRead, WrongNumbersAndBrokenDocumentsAreNamed) {
    fixture::Root root;
    catalogue(root);
    json::rec_mut(json::rec_mut(root.doc(pl::SWORDS_PATH), "swords"), "rare_c1")["grade_col"] = "one";
    json::rec_mut(root.doc(pl::SWORDS_PATH), "slash")["shown_frames"] = List{};
    // Valid JSON, but an array where a record is required.
    root.files[pl::EVENT_LOOKS_PATH] = "[1, 2]";
    root.write();
    std::vector<std::string> errors;
    // Called directly because paperdoll_look_of() expects no errors.
    pl::read(root.pack(), errors);
    const std::string swords(pl::SWORDS_PATH), events(pl::EVENT_LOOKS_PATH);
    // The exact list shows that reading goes on after a bad value and that each message names the
    // document and the key path, swords before events.
    EXPECT_EQ(errors, (std::vector<std::string>{swords + ": swords.rare_c1.grade_col: not a finite number",
                                                swords + ": slash.shown_frames: not a finite number",
                                                events + ": file: not a JSON record"}));
}
