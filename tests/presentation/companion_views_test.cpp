// The companions behind the hero. The party view's rules in tables (the beat, the line, the battle
// action, tiers, shot paths), then both views on a headless battle view over a small pack: when they
// are off, which look each companion wears, the swing sound's throttle, shots and their target, and
// the single follower's sheets and standing image.

#include "packed_fight.h"

#include "companions/witness_support.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace atlas_test;
using presentation_test::PackFolder;
using Party = CompanionPartyView;
using Follow = CompanionFollowView;

namespace {

// Builds a parsed row directly, so the rule tests need no pack or view. A clip holds its sheet
// row, frame count and frames per second. The frame numbers in the swing table further down are
// worked from the default of 5 attack frames, so changing it changes those rows too.
Party::ActorRow actor_row(bool cast, int attack_frames = 5) {
    Party::ActorRow row;
    row.file = "assets/presentation/actors/x.png";
    row.cell = Vec2(48, 64);
    row.pivot = Vec2(24, 60);
    row.animations["idle"] = Party::Clip{0, 2, 4.0};
    row.animations["move"] = Party::Clip{1, 4, 8.0};
    row.animations["attack"] = Party::Clip{2, attack_frames, 10.0};
    if (cast)
        row.animations["cast"] = Party::Clip{3, 4, 10.0};
    return row;
}

// A manifest entry whose clips match `actor_row`.
Dict manifest_actor(const std::string &file, bool cast) {
    Dict animations{{"idle", Dict{{"row", 0}, {"count", 2}, {"fps", 4}}},
                    {"move", Dict{{"row", 1}, {"count", 4}, {"fps", 8}}},
                    {"attack", Dict{{"row", 2}, {"count", 5}, {"fps", 10}}}};
    if (cast)
        animations["cast"] = Dict{{"row", 3}, {"count", 4}, {"fps", 10}};
    return Dict{{"file", file},
                {"cell", numbers({48, 64})},
                {"pivot", numbers({24, 60})},
                {"animations", animations}};
}

// A complete party document that tests copy and then damage in one place. The gaps grow by 20 from
// member to member, and each screen gap repeats the world gap, so a test that erases the screen
// gap still expects the same distance. Only "veyra_a" has a listed body height. Veyra and Neral
// have a projectile; the empty string marks a member who throws nothing.
Dict party_doc() {
    auto member = [](const char *id, List actors, double gap, double depth, const char *projectile) {
        return Dict{{"id", id},       {"actors", std::move(actors)}, {"gap", gap},
                    {"depth", depth}, {"projectile", projectile},    {"screen_gap", gap}};
    };
    List members{member("mara_bellwatch", List{"mara_a", "mara_b"}, 24, 2, ""),
                 member("veyra", List{"veyra_a", "veyra_b", "veyra_c"}, 44, 0, "arrow"),
                 member("neral", List{"neral_a"}, 64, 4, "orb"), member("sera", List{"sera_a"}, 84, 1, "")};
    return Dict{
        {"enabled", true},
        {"members", members},
        {"tier_thresholds", numbers({0, 10, 30})},
        {"catchup_speed", 60},
        {"world_height", 40},
        {"body_heights", Dict{{"veyra_a", 40}}},
        {"projectiles", Dict{{"path", "assets/presentation/companions/shot_%s.png"}, {"flight", 0.25}}}};
}

// The actors the pack has sheets for; `veyra_b` is listed by the manifest but has no sheet.
const char *const SHEETS[] = {"mara_a", "mara_b", "veyra_a", "veyra_c", "neral_a", "sera_a"};

// Used for both the manifest entries and the files put in the pack, so a look is missing only
// where a test means it to be.
std::string sheet_path(const std::string &actor) {
    return "assets/presentation/actors/" + actor + ".png";
}

// Only Neral's look gets a cast clip. Veyra's second look is added outside the sheet loop, which
// gives it a manifest row but no image behind it; the fallback test depends on that difference.
Dict party_manifest() {
    Dict actors;
    for (const char *a : SHEETS)
        actors[a] = manifest_actor(sheet_path(a), std::string(a) == "neral_a");
    actors["veyra_b"] = manifest_actor(sheet_path("veyra_b"), false);
    actors["hero"] = actor({24, 58});
    return actors;
}

// A battle view over a pack with the party's (or the follower's) files, fighting one enemy, with
// Mara and Veyra joined.
struct Scene : PackedFight {
    // The view's time at each swing sound, in order, so a test can measure the distance between
    // sounds as well as count them.
    std::vector<double> sounds;

    // What a scene puts in its pack and saved state. An empty party or follow document means that
    // file is never written, which is a different case from a document that is present but
    // switched off.
    struct Options {
        std::optional<Dict> party = party_doc();
        std::optional<Dict> follow;
        Vec2 run_size = Follow::RUN_SIZE;
        Vec2 still_size = Follow::STILL_SIZE;
        bool mara = true;
        bool veyra = true;
    };
    // Passing std::nullopt as the party leaves its file out, which is how the follower tests get
    // the follower stepped and painted. Veyra's flag is not a parameter here and stays true.
    static Options with(std::optional<Dict> party, std::optional<Dict> follow = std::nullopt,
                        bool mara = true, Vec2 run_size = Follow::RUN_SIZE,
                        Vec2 still_size = Follow::STILL_SIZE) {
        Options o;
        o.party = std::move(party);
        o.follow = std::move(follow);
        o.mara = mara;
        o.run_size = run_size;
        o.still_size = still_size;
        return o;
    }
    static Options without_mara() { return with(party_doc(), std::nullopt, false); }
    Scene() : Scene(Options{}) {}
    // The order matters: documents, images and saved state are all in place before open() brings
    // up the view, and the sound hook is set after it. A file that a test wants the views to load
    // must therefore come through the options, not be added to a finished scene.
    explicit Scene(Options o) : PackedFight(party_manifest()) {
        if (o.party)
            folder.put(Party::PATH, json::print(Value(*o.party)).text);
        // 240 by 256 is exactly 5 cells of 48 across and 4 rows of 64 down, enough for the 5-frame
        // attack and for the cast clip on row 3. A longer clip or a further row in the manifest
        // needs a larger image here.
        for (const char *a : SHEETS)
            folder.put_image(sheet_path(a), Image(240, 256, Color(0.5f, 0.4f, 0.3f, 1.0f)));
        for (const char *kind : {"arrow", "orb"})
            folder.put_image(std::string("assets/presentation/companions/shot_") + kind + ".png",
                             Image(16, 16, Color(1, 1, 1, 1)));
        // The image sizes come from the options so that a test can supply a sheet the follower
        // must refuse.
        if (o.follow) {
            folder.put(Follow::PATH, json::print(Value(*o.follow)).text);
            folder.put_image("assets/presentation/companions/follow_run.png",
                             Image(int(o.run_size.x), int(o.run_size.y), Color(0.2f, 0.6f, 0.2f, 1.0f)));
            folder.put_image("assets/presentation/companions/follow_still.png",
                             Image(int(o.still_size.x), int(o.still_size.y), Color(0.6f, 0.2f, 0.2f, 1.0f)));
        }
        GameState &g = game();
        // The two companions join through different records: Mara by being owned in the oath
        // companions, Veyra by the joined flag of the witness support members. Each can be
        // switched without touching the other.
        g.state()["oath_companions"] = Dict{{"owned", o.mara}, {"rank", o.mara ? 1 : 0}};
        g.state()[witness_support::KEY] =
            Dict{{"version", 1}, {"revision", 1}, {"members", Dict{{"veyra", Dict{{"joined", o.veyra}}}}}};
        g.combat().stage = 3;
        g.combat().elapsed = 2.0;
        g.combat().hero_position = Point{90.0, 160.0};
        open(Vec2(320, 200), fight({view_probe::foe("e1", 200.0)}, true));
        // The hook keeps a pointer to this scene and writes into its list, so a scene has to stay
        // where it was built. The tests construct each one in place from its options and do not
        // copy or move it.
        party().sound = [this](std::string_view) { sounds.push_back(view().time()); };
    }
    Party &party() { return view().companion_party; }
    Follow &follow() { return view().companion_follow; }
    // One frame of the view, then the ground pass and the shots as the draw pass calls them.
    void frame(double delta) {
        view()._frame(delta);
        if (party().ready) {
            party().paint(view());
            party().paint_shots(view());
        } else {
            follow().paint(view());
        }
    }
    // Gives null when the member was not drawn. The pointer leads into the party's own list, so
    // ask again after each frame instead of keeping it.
    const Party::Figure *figure(std::string_view id) {
        for (const Party::Figure &f : party().figures())
            if (f.id == id)
                return &f;
        return nullptr;
    }
    // Starts from a freshly built fight on each call, so an edit made by an earlier call is not
    // carried into the next one. A test that needs two changes together has to make both in the
    // same edit.
    void snapshot(const std::function<void(BattleSnapshot &)> &edit) {
        BattleSnapshot s = fight({view_probe::foe("e1", 200.0)}, true);
        edit(s);
        view().set_snapshot(s);
    }
};

// The run sheet's required 368 by 184 is 4 by 2 cells of 92, which gives the 8 frames named here.
// At scale 0.5 a cell is drawn 46 wide, and the pivot (46, 88) puts the foot 23 right of and 44
// below the corner of the drawn image.
Dict follow_doc() {
    return Dict{{"enabled", true},
                {"run", "assets/presentation/companions/follow_run.png"},
                {"static_stop", "assets/presentation/companions/follow_still.png"},
                {"scale", 0.5},
                {"pivot", numbers({46, 88})},
                {"gap", 24},
                {"visible_support_gap", 32},
                {"arrival", 2},
                {"visible_support_arrival", 0.5},
                {"catchup_speed", 60},
                {"fps", 10},
                {"frames", 8}};
}

} // namespace

TEST(PartyRules, TheBeatFollowsTheHerosAttackWithinItsBounds) {
    struct Row {
        double duration, beat;
    };
    // Durations are held between 0.6 and 2.0: 0.4 rises to 0.6, 3.0 falls to 2.0 and 1.3 passes
    // unchanged. Zero, a negative number and NaN are not held to the lower bound but give the
    // default beat of 1.0.
    for (const Row &row : {Row{0.4, 0.6}, Row{3.0, 2.0}, Row{1.3, 1.3}, Row{0.0, 1.0}, Row{-2.0, 1.0},
                           Row{std::nan(""), 1.0}}) {
        SCOPED_TRACE(row.duration);
        EXPECT_DOUBLE_EQ(Party::beat_interval(row.duration), row.beat);
    }
}

// Feet are where the members are now, rests are how far behind the hero each belongs, and both run
// from the member nearest the hero backwards. The last two arguments are the spacing of 20 and the
// left edge at 10.
TEST(PartyRules, TheLineKeepsSpacingAndTheLeftEdgesRoom) {
    struct Row {
        const char *name;
        std::vector<double> feet, rests;
        double hero_x;
        std::vector<double> want;
    };
    // In the second row the third member stood at 65, but the one ahead lags at 70, so it is held
    // back to 70 - 20 = 50. In the third row the first of four needs room for three more, 10 + 3 *
    // 20 = 70. In the last row that room would be 50, 30, 10, yet the rests 60 - 20, 60 - 40 and
    // 60 - 60 lie further left and win, even past the edge.
    const Row rows[] = {
        {"at rest", {100, 80, 60}, {20, 40, 60}, 120, {100, 80, 60}},
        {"a lagging member keeps the next one back", {100, 70, 65}, {20, 40, 60}, 120, {100, 70, 50}},
        {"pushed to the edge: room for the ones after",
         {10, 10, 10, 10},
         {20, 40, 60, 80},
         200,
         {70, 50, 30, 10}},
        {"a rest left of the edge's room stands there", {10, 10, 10}, {20, 40, 60}, 60, {40, 20, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Party::party_line(row.feet, row.rests, row.hero_x, 20.0, 10.0), row.want);
    }
    // A foot stands its rest behind the hero, farther when lagging, never left of the edge.
    EXPECT_DOUBLE_EQ(Party::foot_x(120, -20, 20, 10), 100);
    // The offset is measured from the hero: 120 - 35 = 85 while lagging. An offset of -5 is nearer
    // than the rest of 20, so the foot goes back to 100, and 20 - 30 = -10 is stopped at the edge,
    // 10.
    EXPECT_DOUBLE_EQ(Party::foot_x(120, -35, 20, 10), 85);
    EXPECT_DOUBLE_EQ(Party::foot_x(120, -5, 20, 10), 100);
    EXPECT_DOUBLE_EQ(Party::foot_x(20, -30, 20, 10), 10);
}

TEST(PartyRules, MembersSwingAQuarterBeatApartAndIdleTheLastShare) {
    const Party::ActorRow row = actor_row(false);
    struct Row {
        double beat;
        size_t place;
        bool acts;
        int frame;
        bool released;
    };
    // The expected values follow from a phase, the fraction of beat + place / 4. The swing fills
    // the first 0.85 of it, so the frame is the whole part of phase / 0.85 * 5. Place 3 at beat 0
    // has phase 0.75, which gives 4.4 and so frame 4; beat 0.51 gives frame 3, the first released
    // one. Beat 0.61 at place 1 has phase 0.86 and is already idle.
    const Row rows[] = {
        {0.0, 0, true, 0, false},  {0.0, 1, true, 1, false},   {0.0, 2, true, 2, false},
        {0.0, 3, true, 4, true},   {0.5, 0, true, 2, false},   {0.51, 0, true, 3, true},
        {0.849, 0, true, 4, true}, {0.86, 0, false, 0, false}, {0.61, 1, false, 0, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "beat " << r.beat << " place " << r.place);
        const auto a = Party::battle_action(r.beat, r.place, "veyra", row, false, true, false);
        // This has to be an ASSERT: the action is read below, and a missing one would otherwise be
        // dereferenced. Rows that expect no action stop at the continue.
        ASSERT_EQ(a.has_value(), r.acts);
        if (!a)
            continue;
        EXPECT_EQ(a->clip, "attack");
        EXPECT_EQ(a->frame, r.frame);
        EXPECT_EQ(a->released, r.released);
    }
    // No action while running, without enemies or in travel.
    EXPECT_FALSE(Party::battle_action(0.1, 0, "veyra", row, true, true, false));
    EXPECT_FALSE(Party::battle_action(0.1, 0, "veyra", row, false, false, false));
    EXPECT_FALSE(Party::battle_action(0.1, 0, "veyra", row, false, true, true));
}

TEST(PartyRules, NeralCastsOnOddBeatsOnlyWithACastClip) {
    struct Row {
        const char *id;
        bool cast_clip;
        double beat;
        const char *clip;
    };
    // The whole part of the beat decides: 1.1 lies in beat 1, which is odd, while 0.1 and 2.1 lie
    // in even beats. The last two rows take away one condition each, first the cast clip and then
    // Neral herself, and both fall back to the attack.
    const Row rows[] = {
        {"neral", true, 0.1, "attack"},  {"neral", true, 1.1, "cast"},   {"neral", true, 2.1, "attack"},
        {"neral", false, 1.1, "attack"}, {"veyra", true, 1.1, "attack"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.id << " " << r.beat);
        const auto a = Party::battle_action(r.beat, 0, r.id, actor_row(r.cast_clip), false, true, false);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->clip, r.clip);
    }
    // With no attack clip there is nothing to swing, so the answer is no action even though
    // enemies are present and the phase is within the swing.
    Party::ActorRow no_attack = actor_row(false);
    no_attack.animations.erase("attack");
    EXPECT_FALSE(Party::battle_action(0.1, 0, "veyra", no_attack, false, true, false));
}

TEST(PartyRules, TierIsTheTrainingThresholdOrTheOptionStep) {
    // Builds a saved state with the three sources a tier is read from: the training track, the
    // passive level and the option step. They sit under three separate keys, and the tier test
    // varies them one or two at a time.
    auto state = [](double affliction, double passive, double step) {
        Dict s;
        s[witness_support::KEY] =
            Dict{{"version", 1},
                 {"members",
                  Dict{{"sera", Dict{{"joined", true}, {"tracks", Dict{{"affliction", affliction}}}}}}}};
        s["companions_v2"] = Dict{{"levels", Dict{{"sera", Dict{{"p", passive}}}}}};
        s["companion_options"] = Dict{{"members", Dict{{"sera", Dict{{"step", step}}}}}};
        return s;
    };
    const std::vector<int64_t> thresholds{0, 10, 30};
    struct Row {
        const char *name;
        Dict state;
        int64_t tier;
    };
    // Training of 12 passes the threshold 10 but not 30, so tier 1; a passive level of 31 passes
    // 30, so tier 2. Steps count in sevens, and 49 / 7 = 7 is cut to 3. In the last row step 7 is
    // worth only tier 1 while training of 31 is worth 2, and the higher of the two stands.
    const Row rows[] = {
        {"nothing yet", state(0, 0, 0), 0},
        {"training", state(12, 0, 0), 1},
        {"passives", state(3, 31, 0), 2},
        {"the step, at most 3", state(0, 0, 49), 3},
        {"the step under training", state(31, 0, 7), 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Party::tier(r.state, "sera", thresholds), r.tier);
    }
    // An empty threshold list is a valid input and gives tier 0.
    EXPECT_EQ(Party::tier(Dict{}, "sera", {}), 0);
}

TEST(PartyRules, AShotPathTakesItsKindLiterallyOrNothing) {
    struct Row {
        const char *pattern, *kind, *path;
    };
    // The pattern must hold exactly one %s, and a kind with path or percent characters gives an
    // empty path, as does a pattern that climbs out of its folder. The %d in the last row comes
    // through untouched, which shows that the kind is substituted as text and the pattern is never
    // used as a format string.
    const Row rows[] = {
        {"assets/fx/shot_%s.png", "orb", "assets/fx/shot_orb.png"},
        {"assets/fx/shot_%s.png", "../x", ""},
        {"assets/fx/shot_%s.png", "%n", ""},
        {"assets/fx/shot_%s_%s.png", "orb", ""},
        {"assets/fx/shot.png", "orb", ""},
        {"../%s.png", "orb", ""},
        {"assets/fx/%d_%s.png", "orb", "assets/fx/%d_orb.png"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.pattern);
        EXPECT_EQ(Party::shot_path(r.pattern, r.kind), r.path);
    }
}

TEST(PartyView, OffWithoutItsFileEnabledOrAnActorAndTheFollowerStandsIn) {
    Dict disabled = party_doc();
    disabled["enabled"] = false;
    // This document is well formed and enabled; only its actors are unknown to the manifest. It
    // checks that the party also goes off when it has nobody it could draw.
    Dict strangers = party_doc();
    for (Value &m : strangers["members"].as_array())
        m.as_object()["actors"] = List{"nobody"};
    struct Row {
        const char *name;
        std::optional<Dict> party;
        bool ready;
    };
    const Row rows[] = {
        {"the shipped form", party_doc(), true},
        {"no file", std::nullopt, false},
        {"switched off", disabled, false},
        {"no member actor in the manifest", strangers, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(Scene::with(row.party, follow_doc()));
        EXPECT_EQ(scene.party().ready, row.ready);
        scene.frame(0.05);
        // The follower is stepped only while the party is off.
        EXPECT_EQ(scene.follow().record().has_value(), !row.ready);
        // Checked together with the follower's record so that exactly one of the two views keeps a
        // record in each row; both at once would show two kinds of companion behind the hero.
        EXPECT_EQ(scene.party().record("veyra").has_value(), row.ready);
    }
}

TEST(PartyView, AMemberPlacedByAWrongNumberIsAFaultAndAMissingOneTakesItsUsualPlace) {
    // Returns a reference into the document it is given, so the edits below change that document
    // in place. Index 1 is Veyra, and the same index appears in the expected fault texts.
    auto veyra = [](Dict &d) -> Dict & { return d["members"].as_array()[1].as_object(); };
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        std::vector<std::string> faults;
    };
    const Row rows[] = {
        {"a screen gap that is a text",
         [&](Dict &d) { veyra(d)["screen_gap"] = "far"; },
         {"members[1]: screen_gap must be a number"}},
        {"a depth that is a list",
         [&](Dict &d) { veyra(d)["depth"] = List{1}; },
         {"members[1]: depth must be a number"}},
        {"neither given", [&](Dict &d) { veyra(d).erase("screen_gap"), veyra(d).erase("depth"); }, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Dict doc = party_doc();
        row.edit(doc);
        std::vector<std::string> faults;
        const std::optional<Party::Config> config = Party::read_config(doc, faults);
        EXPECT_EQ(faults, row.faults);
        // One fault is enough to refuse the whole document: there is no partial config with the
        // bad member left out. A missing key is not a fault, so the last row still gets its
        // config.
        EXPECT_EQ(config.has_value(), row.faults.empty());
        if (config) {
            EXPECT_DOUBLE_EQ(config->members[1].screen_gap, 44.0) << "the world gap";
            EXPECT_DOUBLE_EQ(config->members[1].depth, 0.0);
        }
    }
}

TEST(PartyView, OnlyJoinedCompanionsWalkAndTheLineClosesUp) {
    Scene scene(Scene::without_mara());
    scene.frame(0.05);
    ASSERT_EQ(scene.party().figures().size(), 1u);
    const Vec2 hero =
        scene.view()._render_position("hero", scene.view()._hero_position(scene.view().snapshot().hero));
    const Party::Figure &veyra = scene.party().figures()[0];
    EXPECT_EQ(veyra.id, "veyra");
    // Veyra keeps her own screen gap of 44 although Mara's place at 24 is empty. The distance is
    // taken from the hero's rendered position without mapping it from world units, unlike the
    // follower's gap.
    EXPECT_NEAR(veyra.foot.x, hero.x - 44.0, 1e-3);
    EXPECT_FLOAT_EQ(veyra.foot.y, hero.y);

    // With Mara back, both stand at their rest, each drawn at its own depth below the ground line.
    Scene both;
    both.frame(0.05);
    ASSERT_EQ(both.party().figures().size(), 2u);
    EXPECT_EQ(both.party().figures()[0].id, "veyra"); // depth 0 before Mara's 2
    EXPECT_FLOAT_EQ(both.figure("mara_bellwatch")->foot.y, hero.y + 2.0f);
}

TEST(PartyView, TheWornLookFallsBackToTheHighestAvailableTier) {
    Scene scene;
    // Veyra's option step opens her second look, whose sheet is missing: her tier is 1 (step 7), so
    // her first look stands in; at tier 2 her third look does.
    SavedState &state = scene.game().state();
    state["companion_options"] = Dict{{"revision", 1}, {"members", Dict{{"veyra", Dict{{"step", 7}}}}}};
    EXPECT_EQ(scene.party().worn_actor(state, "veyra"), "veyra_a");
    state["companion_options"] = Dict{{"revision", 2}, {"members", Dict{{"veyra", Dict{{"step", 14}}}}}};
    EXPECT_EQ(scene.party().worn_actor(state, "veyra"), "veyra_c");
    // An unknown companion yields an empty name, not a fault or somebody else's look.
    EXPECT_EQ(scene.party().worn_actor(state, "nobody"), "");
    EXPECT_NE(scene.party().texture("veyra_c"), nullptr);
    EXPECT_EQ(scene.party().texture("veyra_b"), nullptr);
    EXPECT_DOUBLE_EQ(scene.party().body_height("veyra_a"), 40.0);
    // Sera's look has no entry under the body heights, so this is the fallback value, not one read
    // from the document's list.
    EXPECT_DOUBLE_EQ(scene.party().body_height("sera_a"), 80.0);
}

TEST(PartyView, TheWornCacheAnswersOnceUntilRevisionGameOrTime) {
    Scene scene;
    Party &party = scene.party();
    // A copy, so the revision and step changed below reach the cache only through the argument and
    // leave the scene's own state alone.
    Dict state = scene.game().state();
    party.cached_worn_actor(7, state, "veyra", 1.0);
    party.cached_worn_actor(7, state, "veyra", 1.2);
    EXPECT_EQ(party.worn_computations(), 1);
    party.cached_worn_actor(7, state, "veyra", 1.5);
    EXPECT_EQ(party.worn_computations(), 2); // 500 ms later
    state["companion_options"] = Dict{{"revision", 5}, {"members", Dict{{"veyra", Dict{{"step", 14}}}}}};
    // Only 0.1 s has passed since the last computation, so the new revision alone must cause this
    // one. The same holds for the other game's number at 1.7.
    EXPECT_EQ(party.cached_worn_actor(7, state, "veyra", 1.6), "veyra_c");
    EXPECT_EQ(party.worn_computations(), 3);
    party.cached_worn_actor(8, state, "veyra", 1.7); // another game
    EXPECT_EQ(party.worn_computations(), 4);
}

TEST(PartyView, WithABeatOfOneSecondTheSwingSoundsEveryThirdBeat) {
    Scene scene(Scene::without_mara());
    // A second of frames at 20 per second: Veyra stands at rest and swings on every beat.
    for (int i = 0; i < 200; ++i)
        scene.frame(0.05);
    // The rest of the test stands on this value: three beats equal 3.0 seconds only while the
    // interval is one second. The loop above covers 200 * 0.05 = 10 seconds, long enough for at
    // least three sounds, and the tolerance of 0.051 allows for one frame of 0.05.
    EXPECT_DOUBLE_EQ(scene.party().interval(), 1.0);
    ASSERT_GE(scene.sounds.size(), 3u);
    for (size_t i = 1; i < scene.sounds.size(); ++i)
        EXPECT_NEAR(scene.sounds[i] - scene.sounds[i - 1], 3.0, 0.051);
}

TEST(PartyView, NoAttacksInTravelOrWhileCatchingUp) {
    Scene travel(Scene::without_mara());
    travel.snapshot([](BattleSnapshot &s) { s.encounter_phase = EncounterPhase::Travel; });
    // Two seconds, or two full beats, so a swing that was merely late would still be caught.
    for (int i = 0; i < 40; ++i) {
        travel.frame(0.05);
        EXPECT_NE(travel.figure("veyra")->clip, "attack");
    }
    EXPECT_TRUE(travel.sounds.empty());

    Scene running(Scene::without_mara());
    // One frame first, so that she is standing at her rest before the hero moves away from it.
    running.frame(0.05);
    // The hero walks on faster than she can close the gap.
    for (int i = 0; i < 10; ++i) {
        // 12 units in a frame of 0.05 s is 240 a second against a catch-up speed of 60, so she
        // falls further behind with each step and stays in her run.
        running.game().combat().hero_position.x += 12.0;
        running.frame(0.05);
    }
    EXPECT_EQ(running.party().record("veyra")->role, "run");
    EXPECT_EQ(running.figure("veyra")->clip, "move");
}

TEST(PartyView, LowEffectsAndTheBatterySaverStopShotsButNotSwings) {
    struct Row {
        const char *name;
        bool low, saver, shots;
    };
    for (const Row &row : {Row{"full effects", false, false, true}, Row{"low effects", true, false, false},
                           Row{"battery saver", false, true, false}}) {
        SCOPED_TRACE(row.name);
        Scene scene(Scene::without_mara());
        json::rec_mut(scene.game().state(), "settings")["battery_saver"] = row.saver;
        scene.snapshot([&](BattleSnapshot &s) { s.low_effects = row.low; });
        bool launched = false, swung = false;
        // 30 frames are 1.5 seconds, more than one whole beat. The results are gathered over all
        // frames because a shot lives for only 0.25 s, about 5 frames, and could be over by the
        // last one.
        for (int i = 0; i < 30; ++i) {
            scene.frame(0.05);
            launched = launched || scene.party().shot("veyra")->active;
            swung = swung || scene.figure("veyra")->clip == "attack";
        }
        EXPECT_EQ(launched, row.shots);
        EXPECT_TRUE(swung);
        EXPECT_FALSE(scene.sounds.empty());
    }
}

TEST(PartyView, AShotFliesToItsTargetsStoredPointEvenWhenItDies) {
    Scene scene(Scene::without_mara());
    int i = 0;
    // The shot can be asked for before the first frame, when it exists but is not active. The
    // counter ends the loop after 40 frames, two beats, so a shot that never comes fails the
    // ASSERT below and does not hang the test.
    while (!scene.party().shot("veyra")->active && i++ < 40)
        scene.frame(0.05);
    // Taken by value, so its end point can be compared with the live shot after further frames.
    const Party::Shot shot = *scene.party().shot("veyra");
    ASSERT_TRUE(shot.active);
    EXPECT_EQ(shot.uid, "e1");
    // Screen y grows downward, so a smaller y means the shot aims above the point where the enemy
    // stands.
    EXPECT_LT(shot.to.y,
              scene.view()._render_position("enemy:e1", scene.view()._map_position(Point{200, 160})).y);
    // The target dies in mid-flight. The shot has to go on to the point stored at its release, so
    // its end point must stay the same although no living enemy is left to aim at.
    scene.snapshot([](BattleSnapshot &s) { s.enemies[0].enemy.hp = 0.0; });
    scene.frame(0.05);
    EXPECT_TRUE(scene.party().shot("veyra")->active);
    EXPECT_EQ(scene.party().shot("veyra")->to, shot.to);
    for (int k = 0; k < 10; ++k)
        scene.frame(0.05);
    EXPECT_FALSE(scene.party().shot("veyra")->active); // a quarter second of flight
    // No living enemy: the next release throws nothing.
    for (int k = 0; k < 40; ++k)
        scene.frame(0.05);
    EXPECT_FALSE(scene.party().shot("veyra")->active);
}

TEST(FollowView, OffWithASheetOfAnyOtherSize) {
    struct Row {
        const char *name;
        Vec2 run, still;
        bool ready;
    };
    // The size must match exactly: one pixel less is refused just like a missing row. The sheets
    // are the only difference between these rows, so a follower that is off is off because of
    // them.
    const Row rows[] = {
        {"the right sizes", Follow::RUN_SIZE, Follow::STILL_SIZE, true},
        {"a run sheet a pixel short", Vec2(367, 184), Follow::STILL_SIZE, false},
        {"a run sheet of one row", Vec2(368, 92), Follow::STILL_SIZE, false},
        {"a standing image too wide", Follow::RUN_SIZE, Vec2(93, 92), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(Scene::with(std::nullopt, follow_doc(), true, row.run, row.still));
        EXPECT_EQ(scene.follow().ready, row.ready);
        scene.frame(0.05);
        EXPECT_EQ(scene.follow().painted().has_value(), row.ready);
    }
    std::vector<std::string> faults;
    Dict broken = follow_doc();
    broken["run"] = "../run.png";
    broken["frames"] = 2.5;
    EXPECT_FALSE(Follow::read_config(broken, faults));
    // Both mistakes are reported, so reading goes on after the first fault. One is a path that
    // climbs out of its folder, the other a frame count that is not whole.
    EXPECT_EQ(faults.size(), 2u);
}

TEST(FollowView, StandsItsGapBehindWithTheStandingImageAndRunsToCatchUp) {
    Scene scene(Scene::with(std::nullopt, follow_doc()));
    scene.frame(0.05);
    ASSERT_TRUE(scene.follow().painted());
    const Vec2 hero =
        scene.view()._render_position("hero", scene.view()._hero_position(scene.view().snapshot().hero));
    // The follower's gap is in world units, so the expected screen distance is the mapped
    // difference between x 90 and 66, the document's gap of 24.
    const float gap =
        scene.view()._map_position(Point{90, 160}).x - scene.view()._map_position(Point{66, 160}).x;
    Follow::Painted p = *scene.follow().painted();
    EXPECT_TRUE(p.still);
    EXPECT_EQ(p.source, Rect2(0, 0, 92, 92));
    // Works back from the drawn corner to the foot: the pivot times the scale is 46 * 0.5 = 23
    // across and 88 * 0.5 = 44 down. The foot, not the corner, has to meet the hero's line.
    EXPECT_NEAR(p.dest.position.x + 46.0f * 0.5f, hero.x - gap, 1e-3);
    EXPECT_NEAR(p.dest.position.y + 88.0f * 0.5f, hero.y, 1e-3);
    EXPECT_FLOAT_EQ(p.dest.size.x, 46.0f);

    // At 60 units a second a frame of 0.05 s covers 3 of these 30, which leaves her well outside
    // the arrival distance of 2 and therefore running. The 40 frames further down could cover 120,
    // so she has ample time to arrive.
    scene.game().combat().hero_position.x += 30.0;
    scene.frame(0.05);
    p = *scene.follow().painted();
    EXPECT_FALSE(p.still);
    EXPECT_EQ(scene.follow().record()->role, "run");
    EXPECT_EQ(p.source, Follow::run_cell(scene.follow().record()->frame));
    // Within its arrival it stands again.
    for (int i = 0; i < 40; ++i)
        scene.frame(0.05);
    EXPECT_TRUE(scene.follow().painted()->still);
}

TEST(FollowView, NothingInItsOwnDuelsOrBeforeTheOathCompanionJoins) {
    struct Row {
        const char *name;
        bool mara;
        FightMode mode;
        bool environment_only;
    };
    const Row rows[] = {
        {"not joined", false, FightMode::Field, false},
        {"a companion duel", true, FightMode::CompanionDuel, false},
        {"an advancement duel", true, FightMode::Advance, false},
        {"scenery only", true, FightMode::Field, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(Scene::with(std::nullopt, follow_doc(), row.mara));
        // Set on the game before snapshot() builds the fight anew, so the mode is already in place
        // when the view gets its next snapshot.
        scene.game().combat().mode = row.mode;
        scene.snapshot([&](BattleSnapshot &s) { s.environment_only = row.environment_only; });
        scene.frame(0.05);
        // The view stays ready: its files loaded well, and these cases only keep it from painting.
        // This separates them from the wrong sheet sizes above, where the view itself is off.
        EXPECT_TRUE(scene.follow().ready);
        EXPECT_FALSE(scene.follow().painted());
    }
}
