// The catalogue skill effects: the effects file, residency, casts with their timelines and tiers,
// steel hits, ageing, the shake and the boss reveal.

#include "skill_fx_fixture.h"

#include "engine/thread_load.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace skill_fx_test;

namespace {

// Takes the event by value, so a table row can wrap a fresh cast and the shake class is set on
// that copy alone.
SkillEvent shaken(SkillEvent cast, std::string shake) {
    cast.shake = std::move(shake);
    return cast;
}

// Keeps the order of fx.impacts(), so an age can be compared with its expected value by index. A
// negative age marks an impact that is still waiting to start.
std::vector<double> ages(const CatalogueSkillFx &fx) {
    std::vector<double> out;
    for (const auto &i : fx.impacts())
        out.push_back(i.age);
    return out;
}

} // namespace

TEST(SkillFxCast, ARepeatedUidIsRefusedWhileAnEmptyOneIsAlwaysTaken) {
    FxStage stage;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.ready);
    EXPECT_TRUE(fx.cast(*stage.view, cast("skill_plain", "u1", targets(1))));
    EXPECT_FALSE(fx.cast(*stage.view, cast("skill_plain", "u1", targets(1))));
    // The refused repeat leaves no trace: the count is still the one impact of the first cast.
    EXPECT_EQ(fx.impacts().size(), 1u);
    EXPECT_TRUE(fx.cast(*stage.view, cast("skill_plain", "", targets(1))));
    EXPECT_TRUE(fx.cast(*stage.view, cast("skill_plain", "", targets(1))));
    EXPECT_EQ(fx.impacts().size(), 3u);
    // Only the last 64 ids are remembered.
    for (int i = 0; i < 64; ++i)
        fx.cast(*stage.view, cast("skill_plain", "n" + std::to_string(i), {}));
    // The loop above brings in 64 new ids, n0 to n63, which push u1 out of the memory. The same id
    // that was refused earlier is therefore taken again.
    EXPECT_TRUE(fx.cast(*stage.view, cast("skill_plain", "u1", {})));
}

TEST(SkillFxCast, TargetedCastsStaggerUpToTheirCapAndOnceSitsAtTheMean) {
    FxStage stage;
    FxView &v = *stage.view;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(v, cast("skill_plain", "u1", targets(10))));
    // Ten targets give six impacts, the cap. Each starts 0.045 s later than the one before, held
    // as a lower age, so the sixth begins at -5 * 0.045 = -0.225.
    const std::vector<double> expected = {0.0, -0.045, -0.09, -0.135, -0.18, -0.225};
    const std::vector<double> got = ages(fx);
    // This has to stop the test on a mismatch, because the loop below indexes expected by the size
    // of got.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9);
    for (const auto &i : fx.impacts()) {
        EXPECT_EQ(i.entry, nullptr); // generic element impacts
        EXPECT_TRUE(i.follow_camera);
    }

    // A second stage keeps the six impacts above out of this count, so the single impact found can
    // only come from the "once" cast.
    FxStage once;
    std::vector<Enemy> three;
    for (double x : {200.0, 230.0, 260.0})
        three.push_back(target("", x));
    ASSERT_TRUE(once.fx().cast(*once.view, cast("skill_once", "o1", three)));
    ASSERT_EQ(once.fx().impacts().size(), 1u);
    // The mean is taken over the mapped positions, not the world ones. In world terms the three x
    // values average to (200 + 230 + 260) / 3 = 230.
    const Vec2 mean = (once.view->_map_position({200, 160}) + once.view->_map_position({230, 160}) +
                       once.view->_map_position({260, 160})) /
                      3.0f;
    EXPECT_NEAR(once.fx().impacts()[0].foot.x, mean.x, 1e-3);
    // An impact at the mean stands on no single enemy, so its height is the HERO_HEIGHT constant
    // and not the body height of one of the three.
    EXPECT_EQ(once.fx().impacts()[0].height, CatalogueSkillFx::HERO_HEIGHT);
    EXPECT_EQ(once.fx().impacts()[0].sheet, "burst");
}

TEST(SkillFxCast, HeroLaunchesWithAndWithoutTargets) {
    {
        // With no target the launch is the whole cast: one impact fixed to the hero's side of
        // things, not following the camera, and neither flash nor shake. The second half of the
        // test expects both once there are targets.
        FxStage stage;
        CatalogueSkillFx &fx = stage.fx();
        ASSERT_TRUE(fx.cast(*stage.view, cast("skill_lance", "u1", {})));
        ASSERT_EQ(fx.impacts().size(), 1u);
        EXPECT_TRUE(fx.impacts()[0].from_hero);
        EXPECT_FALSE(fx.impacts()[0].follow_camera);
        EXPECT_EQ(fx.flash().timer, 0.0);
        EXPECT_EQ(fx.shake().timer, 0.0);
    }
    FxStage stage;
    FxView &v = *stage.view;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(v, cast("skill_lance", "u1", targets(8))));
    ASSERT_EQ(fx.impacts().size(), 7u); // the launch and six targets
    const Vec2 foot = v._render_position("hero", v._hero_position(v.snapshot().hero));
    EXPECT_TRUE(fx.impacts()[0].from_hero);
    // The launch stands 30 to the right of the hero's rendered foot. The same x returns below as
    // the clip value of the target impacts, so the two must change together.
    EXPECT_FLOAT_EQ(fx.impacts()[0].foot.x, foot.x + 30.0f);
    for (size_t i = 1; i < fx.impacts().size(); ++i) {
        // clip_x is optional, so its presence is asserted before it is read. The loop starts at 1
        // because index 0 is the launch.
        ASSERT_TRUE(fx.impacts()[i].clip_x);
        EXPECT_DOUBLE_EQ(*fx.impacts()[i].clip_x, foot.x + 30.0);
        EXPECT_TRUE(fx.impacts()[i].at_body);
    }
    EXPECT_GT(fx.shake().timer, 0.0);
    EXPECT_GT(fx.flash().timer, 0.0);
}

TEST(SkillFxCast, UntargetedCastsFlashAndShowAurasByEffect) {
    struct Row {
        const char *name;
        const char *id;
        size_t auras;
        size_t impacts;
        // The part of the flash still to run right after the cast, as timer over length. An
        // untargeted cast starts its flash partway through and does not shorten the length itself.
        double timer_share;
    };
    const Row rows[] = {
        {"a buff shows its lasting aura instead, with a 60 % flash", "skill_buff", 0, 0, 0.6},
        {"a regeneration gets an element aura", "skill_mana", 1, 0, 0.6},
        {"a skill outside the catalogue counts as no buff", "skill_unlisted", 1, 0, 0.6},
        {"a self sheet stands at the hero with a 40 % flash", "skill_self", 0, 1, 0.4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FxStage stage;
        CatalogueSkillFx &fx = stage.fx();
        ASSERT_TRUE(fx.cast(*stage.view, cast(row.id, "u1", {})));
        EXPECT_EQ(fx.auras().size(), row.auras);
        EXPECT_EQ(fx.impacts().size(), row.impacts);
        // Checked as a ratio, so the row holds whatever length the flash has: a timer at 60 % of
        // the length gives 0.6.
        EXPECT_NEAR(fx.flash().timer / fx.flash().length, row.timer_share, 1e-9);
        EXPECT_EQ(fx.shake().timer, 0.0);
        // Guards the index: the buff and self rows leave the aura list empty, so auras()[0] may
        // not be read for them.
        if (row.auras) {
            EXPECT_DOUBLE_EQ(fx.auras()[0].seconds, 1.0);
        }
        // The element's light, never the entry's.
        EXPECT_TRUE(view_probe::Painted::near(fx.flash().colour, *Color::from_hex("#ff8000")));
    }
}

TEST(SkillFxCast, TiersScaleImpactsFlashAndShake) {
    struct Row {
        const char *id;
        double scale;
        double flash_length;
        double flash_alpha;
        double shake;
        double tier;
    };
    // Single-target casts: a shake of 2 px, a flash of 0.2 s at 0.3 from the file.
    const Row rows[] = {
        {"skill_plain", 1.0, 0.2, 0.3, 2.0 * 0.8, 0.0},
        {"skill_epic", 1.125, 0.25, 0.3, 2.0 * 1.15, 0.5},
        {"skill_top", 1.25, 0.3, 0.38, 2.0 * 1.5, 1.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        FxStage stage;
        CatalogueSkillFx &fx = stage.fx();
        ASSERT_TRUE(fx.cast(*stage.view, cast(row.id, "u1", targets(1))));
        ASSERT_EQ(fx.impacts().size(), 1u);
        EXPECT_NEAR(*fx.impacts()[0].tier_scale, row.scale, 1e-9);
        EXPECT_NEAR(fx.flash().length, row.flash_length, 1e-9);
        // Unlike the untargeted casts, a cast with a target starts with the timer at the full
        // length.
        EXPECT_NEAR(fx.flash().timer, row.flash_length, 1e-9);
        EXPECT_NEAR(fx.flash().alpha, row.flash_alpha, 1e-9);
        EXPECT_NEAR(fx.shake().strength, row.shake, 1e-9);
        EXPECT_NEAR(fx.last_tier, row.tier, 1e-9);
    }
    // Tiers go in sixths, so the 0.5 of skill_epic above is 3/6. The capital in "Mythic" shows
    // that case does not matter, and a rarity below the scale, or none at all, gives 0.
    EXPECT_DOUBLE_EQ(CatalogueSkillFx::tier_of("Mythic"), 5.0 / 6.0);
    EXPECT_DOUBLE_EQ(CatalogueSkillFx::tier_of("legendary"), 4.0 / 6.0);
    EXPECT_DOUBLE_EQ(CatalogueSkillFx::tier_of("magic"), 0.0);
    EXPECT_DOUBLE_EQ(CatalogueSkillFx::tier_of(""), 0.0);
}

TEST(SkillFxCast, ShakeAndFlashFollowTargetsClassesAndLowEffects) {
    struct Row {
        const char *name;
        int targets;
        bool low;
        const char *shake_class;
        double strength;
        double alpha;
    };
    // Common casts: the shake factor is 0.8.
    const Row rows[] = {
        {"one target shakes by the single strength", 1, false, "", 2.0 * 0.8, 0.3},
        {"several shake by the multi strength", 3, false, "", 4.0 * 0.8, 0.3},
        {"low effects halve the shake and dim the flash", 3, true, "", 2.0 * 0.8, 0.3 * 0.6},
        {"a listed class raises the shake", 1, false, "heavy", 9.0 * 0.8, 0.3},
        {"a listed class is halved too under low effects", 1, true, "heavy", 4.5 * 0.8, 0.18},
        {"an unlisted class keeps the file's", 1, false, "tremor", 2.0 * 0.8, 0.3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FxStage stage;
        // Set before the cast, since the strength and alpha are read straight after it with no
        // tick between.
        stage.view->snap().low_effects = row.low;
        CatalogueSkillFx &fx = stage.fx();
        ASSERT_TRUE(
            fx.cast(*stage.view, shaken(cast("skill_plain", "u1", targets(row.targets)), row.shake_class)));
        EXPECT_NEAR(fx.shake().strength, row.strength, 1e-9);
        EXPECT_NEAR(fx.shake().timer, 0.3, 1e-9);
        EXPECT_NEAR(fx.flash().alpha, row.alpha, 1e-9);
    }
    FxStage tinted;
    ASSERT_TRUE(tinted.fx().cast(*tinted.view, cast("skill_tinted", "u1", targets(1))));
    // With a target, the skill's own colour, alpha and length win over the element's light, which
    // the untargeted casts keep. The alpha reaches 0.5 here, past the 0.42 that the file-wide
    // flash.alpha may not exceed.
    EXPECT_TRUE(view_probe::Painted::near(tinted.fx().flash().colour, *Color::from_hex("#ff00ff")));
    EXPECT_NEAR(tinted.fx().flash().alpha, 0.5, 1e-9);
    EXPECT_NEAR(tinted.fx().flash().length, 0.6, 1e-9);
}

TEST(SkillFxCast, UnknownElementsFallBackToWind) {
    FxStage stage;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(*stage.view, with_element(cast("skill_plain", "u1", targets(1)), "void")));
    // The impact stores the replacement, not the name that was cast. The fallback leans on the
    // file's wind row, and a file without that row leaves the module off.
    EXPECT_EQ(fx.impacts()[0].element, "wind");
    EXPECT_TRUE(view_probe::Painted::near(fx.flash().colour, *Color::from_hex("#80ff80")));
}

// Every field is checked: a present but wrong value is a problem naming the row and the field, and
// the whole document reads as none; a missing optional field takes its usual value.
TEST(SkillFxFile, AWrongValueIsNamedByRowAndFieldAndTurnsTheEffectsOff) {
    // Returns a reference into the document it is given, so an assignment through it edits that
    // document in place. The row lambdas capture this helper by reference, so it must outlive the
    // table.
    auto at = [](Dict &d, const char *table, const char *row) -> Dict & {
        return d[table].as_object()[row].as_object();
    };
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string problem;
    };
    // Each edit breaks exactly one field, and the expected text gives the table, the row in
    // brackets, the field and then the rule it broke, with the limits where there are any.
    const Row rows[] = {
        {"a colour that is no colour", [&](Dict &d) { at(d, "elements", "fire")["light"] = "orange"; },
         "fx.json: elements[fire].light: not a colour"},
        {"a picture outside the root", [&](Dict &d) { at(d, "elements", "wind")["impact"] = "../x.png"; },
         "fx.json: elements[wind].impact: not a path inside the packaged root"},
        {"frames that are no whole number", [&](Dict &d) { at(d, "sheets", "lance")["frames"] = 2.5; },
         "fx.json: sheets[lance].frames: not a whole number"},
        {"a sheet that never moves", [&](Dict &d) { at(d, "sheets", "burst")["fps"] = 0; },
         "fx.json: sheets[burst].fps: not a number from 0.01 to 1000"},
        {"a ground line below the cell", [&](Dict &d) { at(d, "sheets", "bolt")["ground_y"] = 40; },
         "fx.json: sheets[bolt].ground_y: not a number from 0 to 32"},
        {"more impacts than are ever kept", [&](Dict &d) { at(d, "per_skill", "skill_burst")["max"] = 40; },
         "fx.json: per_skill[skill_burst].max: not a number from 0 to 28"},
        {"a flag that is a number", [&](Dict &d) { at(d, "per_skill", "skill_once")["once"] = 1; },
         "fx.json: per_skill[skill_once].once: not true or false"},
        {"a flash past its cap", [](Dict &d) { d["flash"].as_object()["alpha"] = 0.9; },
         "fx.json: flash.alpha: not a number from 0 to 0.42"},
        {"a buff aura kind that is no record",
         [](Dict &d) { d["buff_auras"].as_object()["kinds"].as_object()["ward"] = 3; },
         "fx.json: buff_auras.kinds[ward]: not a record"},
        {"a replaced legend that is no id", [](Dict &d) { d["replace_legend"].as_array().push_back(7); },
         "fx.json: replace_legend[1]: not a text"},
        {"a switch that is a text", [](Dict &d) { d["enabled"] = "yes"; },
         "fx.json: enabled: not true or false"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh document for each row, so one row's damage cannot add a problem to the next.
        Dict doc = effects();
        row.edit(doc);
        std::vector<std::string> errors;
        EXPECT_FALSE(skill_fx_document::read(doc, errors, "fx.json"));
        // The whole list is compared, so a second problem reported for the same edit fails the row
        // as well.
        EXPECT_EQ(errors, std::vector<std::string>{row.problem});
    }

    Dict doc = effects();
    at(doc, "sheets", "lance").erase("fps");
    at(doc, "sheets", "lance").erase("anchor");
    // The whole table goes, not one field of it. The length then reads as 0.28 s, while casts with
    // the untouched file shake for 0.3 s, so the default cannot be mistaken for the file's value.
    doc.erase("shake");
    std::vector<std::string> errors;
    const std::optional<skill_fx_document::Effects> read = skill_fx_document::read(doc, errors, "fx.json");
    ASSERT_TRUE(read);
    EXPECT_TRUE(errors.empty());
    const skill_fx_document::Layout &lance = read->sheets.at("lance");
    EXPECT_DOUBLE_EQ(lance.fps, 12.0);
    // Half the cell on each axis: (16, 8) is the centre of a cell 32 wide and 16 high.
    EXPECT_EQ(lance.anchor, Vec2(16, 8)) << "the cell's centre";
    EXPECT_DOUBLE_EQ(read->shake_seconds, 0.28);
    EXPECT_EQ(read->evade_aura, "ward");
}

TEST(SkillFxFile, AMissingDisabledOrWindlessFileLeavesTheModuleOff) {
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ready;
    };
    const Row rows[] = {
        {"the test file", [](Dict &) {}, true},
        {"disabled", [](Dict &d) { d["enabled"] = false; }, false},
        {"without wind", [](Dict &d) { d["elements"].as_object().erase("wind"); }, false},
        {"sheets alone",
         [](Dict &d) {
             // Element pictures that cannot be found do not switch the module off, and casts are
             // still taken. The comma joins both assignments into the loop's one statement; as two
             // statements without braces, the second would fall outside the loop.
             for (auto &[k, v] : d["elements"].as_object())
                 v.as_object()["impact"] = "assets/fx/none.png", v.as_object()["aura"] = "assets/fx/none.png";
         },
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Dict doc = effects();
        row.edit(doc);
        FxStage stage(doc);
        EXPECT_EQ(stage.fx().ready, row.ready);
        // The return value of cast follows ready, so a caller can cast without asking first: a
        // module that is off refuses.
        EXPECT_EQ(stage.fx().cast(*stage.view, cast("skill_plain", "u1", targets(1))), row.ready);
    }
    FxStage missing(effects(), false);
    EXPECT_FALSE(missing.fx().ready);
    EXPECT_FALSE(missing.fx().cast(*missing.view, cast("skill_plain", "u1", targets(1))));
    PackFolder folder;
    write_effects(folder, effects());
    // Written after write_effects so that it replaces the good document at the same path, leaving
    // unreadable text as the thing that fails.
    folder.put(CatalogueSkillFx::PATH, "{ not json");
    std::vector<std::string> errors;
    EXPECT_FALSE(skill_fx_document::load(folder.pack(), errors));
    EXPECT_EQ(errors, std::vector<std::string>{"data/presentation/skill_fx_v1.json: not a JSON record"});
    Loads loads(folder.pack());
    CatalogueSkillFx broken;
    // A failed read reaches the module as a null document, which leaves it not ready.
    broken.load(nullptr, &loads.cache, true, &loads.table);
    EXPECT_FALSE(broken.ready);
}

TEST(SkillFxFile, SheetsComeAndGoWithTheEquippedSkills) {
    // The last argument is false because the default stage, the headless one at the end of this
    // test, does not start any sheet.
    FxStage stage(effects(), true, false);
    CatalogueSkillFx &fx = stage.fx();
    fx.want({"skill_burst", "skill_ghost", "skill_nosheet", "skill_unlisted"});
    // The ghost's file is missing and "nowhere" is no sheet: only the burst is wanted.
    EXPECT_EQ(fx.wanted(), (std::set<std::string, std::less<>>{"burst"}));
    // Started and resident are separate states. The first want only queues the load, run_queued
    // carries it out, and the next want takes the finished picture in.
    EXPECT_TRUE(fx.sheet_started("burst"));
    EXPECT_FALSE(fx.sheet_resident("burst"));
    stage.loads->loader.run_queued();
    fx.want({"skill_burst"});
    EXPECT_TRUE(fx.sheet_resident("burst"));

    // A skill has no entry to draw when its sheet's file is missing or its sheet name is unknown,
    // so both answer false without a problem.
    EXPECT_FALSE(fx.skill_entry("skill_ghost"));
    EXPECT_FALSE(fx.skill_entry("skill_nosheet"));
    EXPECT_TRUE(fx.skill_entry("skill_lance")); // asking takes it at once
    EXPECT_TRUE(fx.sheet_resident("lance"));

    // Unequipped, a sheet is let go unless a live impact still draws it.
    ASSERT_TRUE(fx.cast(*stage.view, cast("skill_burst", "u1", targets(1))));
    // Both sheets lose their skill here, but only the burst has a live impact, so it stays while
    // the lance goes.
    fx.want({});
    EXPECT_TRUE(fx.sheet_resident("burst"));
    EXPECT_FALSE(fx.sheet_resident("lance"));
    // One second outlasts the burst's 0.5 s, so nothing live draws the sheet when the next want
    // decides what to keep.
    fx.tick(1.0);
    fx.want({"skill_lance"});
    EXPECT_FALSE(fx.sheet_resident("burst"));

    FxStage headless;
    headless.fx().want({"skill_burst"});
    EXPECT_FALSE(headless.fx().sheet_started("burst"));
}

TEST(SkillFxFile, TheStartUpPrefetchIsTakenByTheModule) {
    PackFolder folder;
    write_effects(folder, effects());
    Loads loads(folder.pack());
    std::vector<std::string> errors;
    const std::optional<skill_fx_document::Effects> read = skill_fx_document::load(folder.pack(), errors);
    ASSERT_TRUE(read);
    const std::vector<std::string> paths = CatalogueSkillFx::prefetch_paths(&*read, loads.cache);
    const std::string d = "assets/fx/";
    std::vector<std::string> expected = {d + "impact_fire.png", d + "aura_fire.png", d + "impact_wind.png",
                                         d + "aura_wind.png",   d + "bolt.png",      d + "burst.png",
                                         d + "lance.png"}; // the ghost's picture is missing
    // HIT_SHEETS holds paths without their extension, so ".png" is added here and again where the
    // table is asked about one of them.
    for (const auto &[name, base] : CatalogueSkillFx::HIT_SHEETS)
        expected.push_back(std::string(base) + ".png");
    // Compared as sets because the order does not matter. A set would hide a repeated path, which
    // the size check below catches.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
              std::set<std::string>(expected.begin(), expected.end()));
    EXPECT_EQ(paths.size(), expected.size()) << "each picture once";

    for (const std::string &path : paths)
        ASSERT_TRUE(loads.table.request(path)) << path;
    loads.loader.run_queued();
    CatalogueSkillFx fx;
    fx.load(&*read, &loads.cache, false, &loads.table);
    ASSERT_TRUE(fx.ready);
    // The elements and hit sheets are taken at once, a skill's sheet when it is equipped.
    EXPECT_FALSE(loads.table.is_open(d + "impact_wind.png"));
    EXPECT_FALSE(loads.table.is_open(d + "aura_fire.png"));
    EXPECT_FALSE(loads.table.is_open(std::string(CatalogueSkillFx::HIT_SHEETS[0].second) + ".png"));
    EXPECT_TRUE(loads.table.is_open(d + "burst.png"));
    // The queue has already run, so want finds the picture ready and no run_queued is needed
    // before the sheet is resident.
    fx.want({"skill_burst"});
    fx.want({"skill_burst"});
    EXPECT_TRUE(fx.sheet_resident("burst"));
    EXPECT_FALSE(loads.table.is_open(d + "burst.png"));
    loads.table.settle_all();

    Dict off = effects();
    off["enabled"] = false;
    PackFolder disabled;
    write_effects(disabled, off);
    Loads again(disabled.pack());
    // Switched off is not an error: the read gives nothing and reports nothing. The list is the
    // one used for the first load, so its being empty covers both reads.
    EXPECT_FALSE(skill_fx_document::load(disabled.pack(), errors)) << "switched off";
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(CatalogueSkillFx::prefetch_paths(nullptr, again.cache).empty());
}

TEST(SkillFxHit, OnlyPositiveNormalHitsOnEnemiesAddHitRecords) {
    HitEvent good;
    good.amount = 5.0;
    good.normal_action_uid = "normal_1";
    good.target_uid = "a";
    good.position = Point{200.0, 160.0};
    // Edits a copy of the good hit, so each row differs from it by one field and a count of 0 can
    // be laid to that field.
    auto with = [&good](const std::function<void(HitEvent &)> &edit) {
        HitEvent d = good;
        edit(d);
        return d;
    };
    struct Row {
        const char *name;
        HitEvent payload;
        size_t hits;
    };
    const Row rows[] = {
        {"a normal hit on an enemy", good, 1},
        {"no damage", with([](HitEvent &h) { h.amount = 0.0; }), 0},
        {"the hero struck", with([](HitEvent &h) { h.origin = HitEvent::Origin::Hero; }), 0},
        {"a skill's hit", with([](HitEvent &h) { h.skill_id = "skill_plain"; }), 0},
        {"no normal action", with([](HitEvent &h) { h.normal_action_uid = ""; }), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FxStage stage;
        stage.fx().hit(*stage.view, row.payload);
        EXPECT_EQ(stage.fx().hits().size(), row.hits);
    }
    FxStage stage;
    FxView &v = *stage.view;
    CatalogueSkillFx &fx = stage.fx();
    // Fixes the random state, so the mix of flipped and unflipped hits checked below is the same
    // on every run.
    fx.rng.set_state(7);
    // Thirteen hits overrun MAX_HITS, and only the last is critical. Finding it at the back shows
    // that a full list drops an older hit, not the new one.
    for (int i = 0; i < 13; ++i)
        fx.hit(v, with([i](HitEvent &h) { h.is_critical = i == 12; }));
    ASSERT_EQ(fx.hits().size(), CatalogueSkillFx::MAX_HITS);
    EXPECT_TRUE(fx.hits().back().crit);
    const SnapshotEnemy &a = v.snapshot().enemies[0];
    EXPECT_DOUBLE_EQ(fx.hits()[0].height, v._body_height(v._enemy_art(a.enemy), a.enemy));
    int flips = 0;
    for (const auto &h : fx.hits())
        flips += h.flip;
    // The two bounds together show that the flip varies from hit to hit: some are flipped, but not
    // all.
    EXPECT_GT(flips, 0);
    EXPECT_LT(flips, 12);
    // With the target no longer in the snapshot, the hit falls back to the position in its own
    // event and to HERO_HEIGHT, since there is no body to measure.
    HitEvent away = with([](HitEvent &h) { h.target_uid = "gone"; });
    fx.hit(v, away);
    EXPECT_EQ(fx.hits().back().foot, v._map_position(Point{200.0, 160.0}));
    EXPECT_DOUBLE_EQ(fx.hits().back().height, CatalogueSkillFx::HERO_HEIGHT);
    // Nothing has gone after 0.5 s and everything has after 0.51 s, so a hit lasts through the
    // half second and ends just past it.
    fx.tick(0.5);
    EXPECT_EQ(fx.hits().size(), CatalogueSkillFx::MAX_HITS);
    fx.tick(0.01);
    EXPECT_TRUE(fx.hits().empty());

    // Without any hit sheet the steel hits are off.
    PackFolder folder;
    write_effects(folder, effects(), false);
    Loads loads(folder.pack());
    std::vector<std::string> errors;
    const std::optional<skill_fx_document::Effects> read = skill_fx_document::load(folder.pack(), errors);
    CatalogueSkillFx bare;
    // An empty optional may not be dereferenced, so a failed read is passed as null and shows up
    // as a failed ready check on the next line.
    bare.load(read ? &*read : nullptr, &loads.cache, true, &loads.table);
    ASSERT_TRUE(bare.ready);
    bare.hit(v, good);
    EXPECT_TRUE(bare.hits().empty());
}

TEST(SkillFxAgeing, ImpactsAurasAndTimersRunOutAndCapsHold) {
    FxStage stage;
    FxView &v = *stage.view;
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_TRUE(fx.cast(v, cast("skill_burst", "u1", targets(1))));
    ASSERT_TRUE(fx.cast(v, cast("skill_mana", "u2", {})));
    EXPECT_TRUE(fx.active());
    // 12 / 24 = 0.5 s. The impact is still held at exactly its length and goes only once its age
    // is past it, hence the extra 0.01 below.
    fx.tick(0.5); // 12 frames at 24 fps
    EXPECT_EQ(fx.impacts().size(), 1u);
    fx.tick(0.01);
    EXPECT_TRUE(fx.impacts().empty());
    EXPECT_EQ(fx.auras().size(), 1u);
    // Brings the total to 1.01 s, just past the aura's 1.0 s, so the last thing that was live is
    // gone and active turns false.
    fx.tick(0.5);
    EXPECT_TRUE(fx.auras().empty());
    EXPECT_FALSE(fx.active());

    // Six casts at six targets ask for 36 impacts, more than the 28 the file check allows. Each
    // cast has its own id, as a repeat would be refused, and each is still taken when the list is
    // full.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(fx.cast(v, cast("skill_plain", "m" + std::to_string(i), targets(6))));
    EXPECT_EQ(fx.impacts().size(), CatalogueSkillFx::MAX_IMPACTS);
}

TEST(SkillFxShake, TheBossRevealShakesToRestEvenWithTheFileOff) {
    Dict off = effects();
    off["enabled"] = false;
    FxStage stage(off);
    CatalogueSkillFx &fx = stage.fx();
    ASSERT_FALSE(fx.ready);
    // The first argument asks for low effects, which halves the strength from 7 to 3.5 below. The
    // second allows the shake: with false the timer stays at 0.
    fx.boss_reveal(false, true);
    EXPECT_DOUBLE_EQ(fx.shake().strength, 7.0);
    // The two axes are added as absolute values, so one wave passing through zero or opposite
    // signs cannot make a moving view look still.
    EXPECT_GT(std::abs(fx.shake_offset(0.01).x) + std::abs(fx.shake_offset(0.01).y), 0.0f);
    // The two ticks add up to 0.45 s, the whole length of the shake, after which the offset is
    // exactly zero whatever time it is asked for.
    fx.tick(0.2);
    fx.tick(0.25);
    EXPECT_EQ(fx.shake_offset(0.5), Vec2());
    EXPECT_EQ(fx.shake().timer, 0.0);

    FxStage low;
    low.fx().boss_reveal(true, true);
    EXPECT_DOUBLE_EQ(low.fx().shake().strength, 3.5);
    EXPECT_TRUE(low.fx().flash().flat);
    FxStage calm;
    calm.fx().boss_reveal(false, false);
    EXPECT_EQ(calm.fx().shake().timer, 0.0);
    // The offset dies away with the square of the time left.
    FxStage quad;
    quad.fx().boss_reveal(false, true);
    // Half of the 0.45 s is left, so the strength is 7 * 0.5 * 0.5 = 1.75 px. The time passed to
    // shake_offset only drives the waves: at 0.3 the offset is about 1.45 across and -1.74 down.
    quad.fx().tick(0.225);
    const double t = 0.3;
    const Vec2 half = quad.fx().shake_offset(t);
    EXPECT_NEAR(half.x, std::sin(91.0 * t) * 7.0 * 0.25, 1e-4);
    EXPECT_NEAR(half.y, std::cos(73.0 * t) * 7.0 * 0.25, 1e-4);
}
