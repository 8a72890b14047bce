// The boss skill warnings node on a game screen that never boots: the familiar portrait brings it
// up once, it follows the telegraphs of the watched games frame by frame (the main game first, a
// trial registered with `watch` after it), builds the plate from artgen's art or from its drawn
// stand-ins, clears a toast it covers, plays bursts on "boss_skill" and hosts the knockback notices.
// Frames are stepped by hand.

#include "../engine/ui_test_screen.h"
#include "artgen_boss_fx.h"
#include "atlas_fixture.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "pack_fixture.h"
#include "presentation/boss_skill_fx.h"
#include "screens/companions/familiar_portrait.h"
#include "shell/main_screen.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace boss_skill_fx;

namespace {

// Without a `duel` the event stands for the boss's own pattern. With one, it carries the
// companion's dress, whose third field names the sheet to play.
BossSkillEvent boss_fx_event(std::string pattern, std::string boss_uid, std::string kind,
                             std::optional<BossDuelDress> duel = std::nullopt) {
    BossSkillEvent e;
    e.pattern_id = std::move(pattern);
    e.boss_uid = std::move(boss_uid);
    e.kind = std::move(kind);
    e.duel = std::move(duel);
    return e;
}

// The game screen without its start-up: only the parts the warnings read are put in.
class WarningsHost : public MainScreen {
public:
    using MainScreen::MainScreen;
    // The host shares ownership of the game through `game_`, and `current_game_` is a plain
    // pointer to the same object. It has to be read from `game_` because `main` is empty after the
    // move. The view, arena and toast are borrowed from the node tree, which owns them.
    void install(std::shared_ptr<GameState> main, BattleView *view, Control *space, Label *toast) {
        game_ = std::move(main);
        current_game_ = game_.get();
        _battle = view;
        _battle_space = space;
        _toast = toast;
    }
    void set_toast_time(double t) { _toast_time = t; }
    void drop_game() {
        current_game_ = nullptr;
        game_.reset();
    }

protected:
    // Ready goes straight to `Control`, so the start-up that `MainScreen` would run on it is
    // skipped. Other notices still take the normal path through `MainScreen`.
    void notification(Notice notice) override {
        if (notice == Notice::Ready) {
            Control::notification(notice);
            return;
        }
        MainScreen::notification(notice);
    }
};

// `progress` and `remaining` are set independently, so a caller that changes one should change the
// other to match the fixed 3 s duration: a third done leaves 2.0 s, 0.9 done leaves 0.3 s.
BossTelegraph telegraph(std::string uid, std::string pattern, std::string label, double progress = 0.0,
                        double remaining = 3.0) {
    BossTelegraph t;
    t.active = true;
    t.boss_uid = std::move(uid);
    t.pattern_id = std::move(pattern);
    t.label = std::move(label);
    t.progress = progress;
    t.remaining = remaining;
    t.duration = 3.0;
    return t;
}

// The uid ties three things together: this enemy, the `boss_uid` of a telegraph and the boss in
// the view's snapshot. The position is the same point the HUD test passes to `enemy_global_point`.
Enemy boss_enemy(const std::string &uid) {
    Enemy e;
    e.uid = uid;
    e.id = "enemy_01";
    e.boss = true;
    e.hp = 10;
    e.max_hp = 10;
    e.position = {250.0, 160.0};
    return e;
}

// Builds a host, arena, battle view, toast and main game with boss "b1", then lets the portrait
// bring up the node. Tests change the combat state or emit an event and then step frames. Events
// are handled inside `emit_combat`, while telegraphs are read on the next frame.
class Warnings : public ::testing::Test {
protected:
    explicit Warnings(bool with_art = true) {
        if (with_art) {
            EXPECT_EQ(artgen_boss_fx::write(art.root(), {"toad_slam", "bog_volley"}), "");
        }
        // The tree gets a bare pointer to a member of the fixture, which is why the destructor
        // takes the service out again.
        screen.tree.set_service<ResourceCache>(&cache);
        screen.root->set_size({720, 1280});
        test_support::game_content(content);
        content.write();
        data = std::make_shared<const ContentDB>(content.pack());
        games = std::make_unique<test_support::GameFixture>(nullptr, &content.pack());
        main = std::shared_ptr<GameState>(games->make(data));
        // The boss is in the game before the node first watches it, under the uid that the view's
        // snapshot uses below.
        main->combat().enemies.push_back(boss_enemy("b1"));

        HostServices services;
        // The host reads the game content's pack, while the warning art comes from the separate
        // `art` folder through `cache`. That lets the variant without art drop the pictures and
        // keep the game data.
        services.pack = &content.pack();
        services.clock = &games->clock;
        host = screen.root->add(std::make_unique<WarningsHost>(services));
        host->set_size({720, 1280});
        space = host->make_child<Control>("CombatArena");
        // The arena covers y 100 to 900 of the 1280 px screen, so global and arena coordinates
        // differ by 100 px in height. There is also room below it for a toast that no plate
        // reaches.
        space->set_position({0, 100});
        space->set_size({720, 800});
        view = space->make_child<atlas_test::Atlas>();
        view->set_size({720, 800});
        view->set_snapshot(atlas_test::fight({atlas_test::boss("b1", "boss_visual")}));
        auto toast = std::make_unique<Label>("Toast", "Gold +5");
        toast->set_visible(false);
        toast_label = host->add(std::move(toast));
        // The game and view must be in place before the portrait is set up and the frames run,
        // since the node takes the main game to watch from the host.
        host->install(main, view, space, toast_label);
        familiar_portrait::setup(*host);
        // The node joins at the end of the first frame and watches the main game from the next.
        frame();
        frame();
    }
    ~Warnings() override {
        // Nodes are destroyed here, while the games, the content and the cache they refer to still
        // exist; the members go only after this body has run.
        while (screen.tree.root().child_count() > 0)
            screen.tree.root().remove_child(screen.tree.root().child(-1)).reset();
        screen.tree.set_service<ResourceCache>(nullptr);
    }

    void frame(double dt = 1.0 / 60) { screen.tree.step(dt); }
    // Steps whole frames of 1/60 s: `run(0.3)` makes 18. The small 1e-9 margin keeps rounding in
    // the summed `t` from adding a nineteenth.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60)
            frame();
    }
    // Looked up anew on each call, so the result follows the node as it joins, is detached or is
    // replaced. Null when the host has no such child.
    BossSkillFx *fx() { return dynamic_cast<BossSkillFx *>(host->find_child("BossSkillFx")); }
    template <class T = Control> T *part(std::string_view name) {
        BossSkillFx *node = fx();
        return node ? dynamic_cast<T *>(node->find(name)) : nullptr;
    }
    // A second game over the same content with its own boss "t1". The caller gets the owning
    // pointer, so resetting it is how a test ends the trial.
    std::shared_ptr<GameState> trial_game() {
        auto trial = std::shared_ptr<GameState>(games->make(data));
        trial->combat().enemies.push_back(boss_enemy("t1"));
        return trial;
    }
    int count(std::string_view name) { return fx() ? int(fx()->find_all(name).size()) : 0; }

    // Order matters here: `cache` is built from `art` and `art_clock` and so must follow them.
    // `screen` comes first and is therefore destroyed last.
    ui_test::FakeScreen screen;
    presentation_test::PackFolder art;
    ManualClock art_clock;
    ResourceCache cache{art.pack(), art_clock};
    fixture::Root content;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<test_support::GameFixture> games;
    std::shared_ptr<GameState> main;
    WarningsHost *host = nullptr;
    Control *space = nullptr;
    atlas_test::Atlas *view = nullptr;
    Label *toast_label = nullptr;
};

// Same scene with the art folder left empty, so texture lookups for the warnings find nothing and
// the fallbacks are taken.
class WarningsWithoutArt : public Warnings {
protected:
    WarningsWithoutArt() : Warnings(false) {}
};

} // namespace

TEST_F(Warnings, ThePortraitBringsUpOneNodeAtLayerTwentyNine) {
    // Rebuilt pages set the portrait up again, twice within one frame too.
    familiar_portrait::setup(*host);
    familiar_portrait::setup(*host);
    frame();
    familiar_portrait::setup(*host);
    frame();
    int nodes = 0;
    // Counts direct children of the host by name, because `fx()` returns a single node and would
    // not reveal a duplicate.
    for (Node *child : host->children())
        nodes += child->name() == "BossSkillFx";
    EXPECT_EQ(nodes, 1);
    ASSERT_TRUE(fx());
    EXPECT_EQ(fx()->z_index(), 29);
    EXPECT_EQ(fx()->mouse_filter(), MouseFilter::Ignore);
    EXPECT_EQ(fx()->watched(), 1u) << "the main game from the first frame";
}

TEST_F(Warnings, ThePlateFollowsTheTelegraphFrameByFrame) {
    EXPECT_FALSE(part("BossSkillWarning"));
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam");
    frame();
    ASSERT_TRUE(part("BossSkillWarning"));
    // The key joins boss uid and pattern id, so a change of either means a different plate.
    EXPECT_EQ(fx()->plate_key(), "b1|toad_slam");
    for (const char *name : {"BossSkillTail", "BossSkillBalloon", "BossSkillIcon", "BossSkillMark",
                             "BossSkillName", "BossSkillPips", "Pip0", "Pip1", "Pip2", "BossSkillVignette"})
        EXPECT_TRUE(part(name)) << name;
    EXPECT_EQ(part<Label>("BossSkillName")->text(), "Toad Slam");
    EXPECT_EQ(part<TextureRect>("BossSkillIcon")->texture(), cache.texture(icon_path("toad_slam")));
    EXPECT_EQ(part<TextureRect>("BossSkillTail")->size(), TAIL_SIZE);
    // Children are drawn in order, so index 0 puts the vignette under its siblings.
    EXPECT_EQ(fx()->find_child("BossSkillVignette")->index(), 0) << "behind the plate";
    ASSERT_TRUE(part<NinePatchRect>("BossSkillVignette"));
    EXPECT_TRUE(part<NinePatchRect>("BossSkillVignette")->additive());
    EXPECT_FALSE(part<NinePatchRect>("BossSkillVignette")->draw_center) << "its clear middle is skipped";
    EXPECT_EQ(part("BossSkillVignette")->global_rect(), space->global_rect());

    // A third of the way through, the last pip is ash.
    main->combat().boss_telegraph.progress = 1.0 / 3.0;
    main->combat().boss_telegraph.remaining = 2.0;
    frame();
    // Three pips share the charge, so each stands for a third of it. They go out from the last to
    // the first: at 1/3 `Pip2` is dark and `Pip0` still lit.
    EXPECT_EQ(part("Pip2")->self_modulate(), PIP_DARK);
    EXPECT_EQ(part("Pip0")->self_modulate(), PIP_LIT);
    // With 2.0 s left the plate has its plain colour; the blinking belongs to the last moments.
    EXPECT_EQ(part("BossSkillWarning")->modulate(), WHITE);

    // The plate stays inside the arena, its tail on the balloon's lower edge.
    const Rect2 plate = part("BossSkillWarning")->global_rect();
    const Rect2 arena = space->global_rect();
    // In the fixture's arena these margins mean a left edge of at least 12, a right edge of at
    // most 708 and a top of at least 104.
    EXPECT_GE(plate.left(), arena.left() + 12);
    EXPECT_LE(plate.right(), arena.right() - 12);
    EXPECT_GE(plate.top(), arena.top() + 4);
    const Rect2 balloon = part("BossSkillBalloon")->global_rect();
    EXPECT_EQ(balloon.size.x, BALLOON_W);
    EXPECT_NEAR(part("BossSkillTail")->global_rect().top(), balloon.bottom() - TAIL_OVERLAP, 0.5);

    // The plate is removed but the vignette is kept and only hidden, which is why the last check
    // can use it without testing for null.
    main->combat().boss_telegraph = {};
    frame();
    frame();
    EXPECT_FALSE(part("BossSkillWarning"));
    EXPECT_FALSE(part("BossSkillVignette")->is_visible());
}

TEST_F(Warnings, LowEffectsHideTheVignetteOnly) {
    // The setting is read from the state of the watched game, so it must be there before the frame
    // that builds the plate.
    main->state()["settings"] = Dict{{"low_effects", true}};
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam");
    frame();
    EXPECT_TRUE(part("BossSkillWarning"));
    Control *vignette = part("BossSkillVignette");
    // Either outcome is accepted: a vignette that was not built or one that is hidden. The null
    // test comes first to guard the call.
    EXPECT_TRUE(!vignette || !vignette->is_visible());
}

TEST_F(Warnings, TheMainGameWinsOverATrialAndATrialShowsInItsOwnView) {
    std::shared_ptr<GameState> trial = trial_game();
    auto *trial_view = host->make_child<atlas_test::Atlas>();
    trial_view->set_size({720, 800});
    trial_view->set_snapshot(atlas_test::fight({atlas_test::boss("t1", "boss_visual")}));
    // The second call with the same game must not add an entry, and the empty weak pointer must be
    // ignored. The count stays at the main game plus one trial.
    fx()->watch(trial, trial_view);
    fx()->watch(trial, trial_view);
    fx()->watch(std::weak_ptr<GameState>(), trial_view);
    EXPECT_EQ(fx()->watched(), 2u) << "watched once; no game, nothing watched";

    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam");
    trial->combat().boss_telegraph = telegraph("t1", "bog_volley", "Bog Volley");
    frame();
    EXPECT_EQ(fx()->plate_key(), "b1|toad_slam");
    // Only the main telegraph ends. The trial's has been active all along, so a single frame is
    // enough to move the plate over to it.
    main->combat().boss_telegraph = {};
    frame();
    EXPECT_EQ(fx()->plate_key(), "t1|bog_volley");
    EXPECT_EQ(part<Label>("BossSkillName")->text(), "Bog Volley");

    // Without a view on screen for it, the trial shows nothing.
    trial_view->set_visible(false);
    view->set_visible(false);
    // The trial's telegraph is still active here, so the empty key comes from the hidden views
    // alone.
    frame();
    EXPECT_EQ(fx()->plate_key(), "");
}

TEST_F(Warnings, AFreedTrialStopsCountingAndLeavesNoConnection) {
    std::shared_ptr<GameState> trial = trial_game();
    // The trial is watched through the main view, whose snapshot holds only "b1". A plate still
    // appears for "t1", so the boss need not be in the view's snapshot.
    fx()->watch(trial, view);
    trial->combat().boss_telegraph = telegraph("t1", "bog_volley", "Bog Volley");
    frame();
    EXPECT_EQ(fx()->plate_key(), "t1|bog_volley");
    // One event connection for each watched game, the main one and the trial.
    EXPECT_EQ(fx()->connected(), 2u);
    // Drops the test's owning pointer. The counts fall to 1 only if the node does not keep the
    // game alive itself; holding a shared pointer there would break this.
    trial.reset();
    frame();
    EXPECT_EQ(fx()->plate_key(), "");
    EXPECT_EQ(fx()->watched(), 1u);
    EXPECT_EQ(fx()->connected(), 1u);
    // A new trial may take its place.
    std::shared_ptr<GameState> next = trial_game();
    fx()->watch(next, view);
    EXPECT_EQ(fx()->watched(), 2u);
    EXPECT_EQ(fx()->connected(), 2u);
}

TEST_F(Warnings, APatternChangeRebuildsAndARepeatAfterFiringBuildsFresh) {
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam");
    frame();
    // A `NodeRef` can be asked whether its node still lives, where a plain pointer would dangle
    // once the old plate is freed.
    NodeRef first(part("BossSkillWarning"));
    main->combat().boss_telegraph = telegraph("b1", "bog_volley", "Bog Volley");
    frame();
    frame();
    EXPECT_FALSE(first.alive());
    NodeRef second(part("BossSkillWarning"));
    EXPECT_TRUE(second.alive());
    EXPECT_EQ(part<Label>("BossSkillName")->text(), "Bog Volley");

    // The pattern fires: the plate goes at once and the same pattern charged again builds anew.
    main->combat().boss_telegraph = {};
    // No frame is stepped between the event and the key check, so the plate has to be dropped by
    // the event handler itself.
    main->emit_combat(boss_fx_event("bog_volley", "b1", "volley"));
    EXPECT_EQ(fx()->plate_key(), "");
    // The key is "b1|bog_volley" again, the same as before firing. Comparing keys alone would see
    // no change, so the dead `second` shows that firing reset the plate.
    main->combat().boss_telegraph = telegraph("b1", "bog_volley", "Bog Volley");
    frame();
    frame();
    EXPECT_FALSE(second.alive());
    EXPECT_TRUE(part("BossSkillWarning"));
}

TEST_F(Warnings, TheLastMomentsBlinkTheWholePlate) {
    // 0.3 s of the 3 s charge is left. Nothing in the loop changes the telegraph, so the blink
    // must come from the passing frames.
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam", 0.9, 0.3);
    bool tinted = false, plain = false;
    // Twelve frames cover 0.2 s. Both colours must turn up in that time, in whichever order, so
    // the test does not depend on the phase of the blink.
    for (int i = 0; i < 12; ++i) {
        frame();
        const Color now = part("BossSkillWarning")->modulate();
        tinted |= now == HOT_TINT;
        plain |= now == WHITE;
    }
    EXPECT_TRUE(tinted);
    EXPECT_TRUE(plain);
}

TEST_F(Warnings, ACompanionDuelShowsTheWarningGlyphAndSwingsItsSheet) {
    BossTelegraph t = telegraph("b1", "toad_slam", "Sable");
    // The companion field makes this a duel: the general warning glyph replaces the pattern's
    // icon, the mark is left out, and the label carries the companion's name.
    t.companion = "companion_sable";
    main->combat().boss_telegraph = t;
    frame();
    EXPECT_EQ(part<TextureRect>("BossSkillIcon")->texture(), cache.texture(WARNING_GLYPH));
    EXPECT_FALSE(part("BossSkillMark"));
    EXPECT_EQ(part<Label>("BossSkillName")->text(), "Sable");

    // The event names the sheet without its extension; the file looked up is this path with ".png"
    // added.
    const std::string fire = std::string(COMPANION_STEM) + "fire";
    main->combat().boss_telegraph = {};
    main->emit_combat(boss_fx_event("toad_slam", "b1", "strike", BossDuelDress{"companion_sable", "", fire}));
    ASSERT_TRUE(part<TextureRect>("BossSkillBurst"));
    EXPECT_EQ(part<TextureRect>("BossSkillBurst")->texture(), cache.texture(fire + ".png"));
}

TEST_F(Warnings, BurstsPlayFromTheirSheetsAndEndWithTheirFrames) {
    struct Row {
        const char *what;
        BossSkillEvent payload;
        bool plays;
    };
    const std::string stem(COMPANION_STEM);
    // Only the first and last rows play. A companion sheet outside the allowed stem is refused
    // outright, even though "toad_slam" has a sheet of its own, whereas an empty sheet name falls
    // back to the pattern's.
    const Row rows[] = {
        {"a pattern with its sheet", boss_fx_event("toad_slam", "b1", "summon"), true},
        {"a pattern without art", boss_fx_event("hex_open", "b1", "strike"), false},
        {"an id that would leave the folder", boss_fx_event("../warning_balloon/balloon_body", "b1", ""),
         false},
        {"a companion sheet outside its stem",
         boss_fx_event("toad_slam", "", "", BossDuelDress{"c", "", "assets/presentation/boss_fx/toad_slam"}),
         false},
        {"a companion without a sheet falls back to the pattern's",
         boss_fx_event("toad_slam", "", "", BossDuelDress{"c", "", ""}), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Control *burst = fx()->play(row.payload, view, space->global_rect());
        EXPECT_EQ(burst != nullptr, row.plays);
        if (burst) {
            // Compares just the 14 letters of "BossSkillBurst", which leaves room for a suffix
            // when several bursts are up together.
            EXPECT_EQ(burst->name().substr(0, 14), "BossSkillBurst");
        }
    }
    EXPECT_EQ(count("BossSkillBurst*"), 2);
    // Five frames of 80 ms, then gone.
    run(0.3);
    // 0.3 s is short of the 5 × 80 ms = 0.4 s a burst lasts. The next 0.2 s brings the total to
    // 0.5 s, past the end.
    EXPECT_EQ(count("BossSkillBurst*"), 2);
    run(0.2);
    EXPECT_EQ(count("BossSkillBurst*"), 0);
}

TEST_F(Warnings, EventsOnlyCountWhileTheNodeIsOnTheScreen) {
    // Ownership moves to `taken`, so the node lives on outside the tree. `node` stays valid when
    // `taken` is later moved back into the host.
    std::unique_ptr<Node> taken = fx()->detach();
    auto *node = dynamic_cast<BossSkillFx *>(taken.get());
    main->emit_combat(KnockbackDodgeEvent{});
    EXPECT_FALSE(node->find("KnockbackDodge*"));
    host->add_child(std::move(taken));
    // The same node hears events again as soon as it is back in the tree, with no frame between.
    main->emit_combat(KnockbackDodgeEvent{});
    EXPECT_TRUE(node->find("KnockbackDodge*"));
}

TEST_F(Warnings, TwoDodgesRiseAndFadeEachOnItsOwn) {
    main->emit_combat(KnockbackDodgeEvent{});
    run(0.5);
    main->emit_combat(KnockbackDodgeEvent{});
    const std::vector<Node *> texts = fx()->find_all("KnockbackDodge*");
    ASSERT_EQ(texts.size(), 2u);
    auto *early = dynamic_cast<Label *>(texts[0]);
    auto *late = dynamic_cast<Label *>(texts[1]);
    EXPECT_EQ(early->text(), "DODGE");
    EXPECT_EQ(early->theme_color("font_color"), boss_knockback_fx::DODGE_COLOR);
    // Taken before any further frame, so this is the height at which the second text starts.
    const float start = late->position().y;
    EXPECT_LT(early->position().y, start) << "the first has risen";
    EXPECT_LT(early->modulate().a, 1.0f) << "and begun to fade";
    EXPECT_EQ(late->modulate().a, 1.0f);
    NodeRef first(early), second(late);
    // The first text is now 1.2 s old and past its end, the second 0.7 s old and still rising.
    run(0.7);
    EXPECT_FALSE(first.alive()) << "gone at 1.16 s";
    ASSERT_TRUE(second.alive());
    // The rise is 6% of the 800 px view, 48 px, spread evenly over 0.8 s. After 0.7 s that makes
    // 48 × 0.875 = 42 px.
    EXPECT_NEAR(start - late->position().y, 800 * 0.06f * 0.7 / 0.8, 1.0);
    run(0.5);
    EXPECT_FALSE(second.alive());
}

TEST_F(Warnings, LandingsPuffDustAtTheFeet) {
    main->emit_combat(KnockbackLandEvent{});
    auto *dust = part<TextureRect>("KnockbackDust*");
    ASSERT_TRUE(dust);
    const Vec2 foot = view->hero_global_foot();
    const Rect2 r = dust->global_rect();
    // The puff is 30% of the view's width: 216 px of 720.
    EXPECT_NEAR(r.size.x, 720 * 0.3f, 0.5);
    // `DUST_PIVOT` is a fraction of the puff's own size, and that point of the picture must land
    // on the hero's foot.
    EXPECT_NEAR(r.left() + r.size.x * boss_knockback_fx::DUST_PIVOT.x, foot.x, 0.5);
    EXPECT_NEAR(r.top() + r.size.y * boss_knockback_fx::DUST_PIVOT.y, foot.y, 0.5);
    run(0.4);
    EXPECT_FALSE(part("KnockbackDust*"));
}

TEST_F(Warnings, WithoutABattleViewOnScreenNoNoticeShows) {
    // The node is still on the host, unlike in the detach test; what is gone is the view that
    // notices are placed by.
    view->set_visible(false);
    main->emit_combat(KnockbackDodgeEvent{});
    main->emit_combat(KnockbackLandEvent{});
    main->emit_combat(boss_fx_event("toad_slam", "b1", "strike"));
    EXPECT_FALSE(part("KnockbackDodge*"));
    EXPECT_FALSE(part("KnockbackDust*"));
    EXPECT_FALSE(part("BossSkillBurst*"));
}

TEST_F(Warnings, ACoveredToastGoesAndOneElsewhereStays) {
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam");
    frame();
    const Rect2 plate = part("BossSkillWarning")->global_rect();
    struct Row {
        const char *what;
        Vec2 at;
        bool stays;
    };
    // The first toast is 100 by 20 px, so the offset of (50, 10) centres it on the plate. The
    // second starts at y 1200, well below the arena's end at 900.
    const Row rows[] = {
        {"over the plate", plate.center() - Vec2(50, 10), false},
        {"far below it", {20, 1200}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        toast_label->set_position(row.at);
        toast_label->set_size({100, 20});
        toast_label->set_visible(true);
        // Set again for each row because clearing a covered toast also brings its time down to
        // zero.
        host->set_toast_time(2.0);
        frame();
        EXPECT_EQ(toast_label->is_visible(), row.stays);
        EXPECT_EQ(host->toast_time() > 0.0, row.stays);
    }
}

TEST_F(Warnings, TheHudPiecesOfThePageAndOfTheSpecialFrameKeepThePlateBelowThem) {
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam");
    const Vec2 chest = view->enemy_global_point("b1", Point{250.0, 160.0});
    for (std::string_view name : HUD_NODES) {
        SCOPED_TRACE(name);
        // Reaching just below the chest: the plate cannot stand over the boss.
        auto *piece = host->make_child<Control>(std::string(name));
        piece->set_position({0, 150});
        // The piece starts at y 150 and so ends at chest.y + 10, which leaves no place for a plate
        // above the boss.
        piece->set_size({720, chest.y - 140});
        frame();
        ASSERT_TRUE(part("BossSkillWarning"));
        const Rect2 plate = part("BossSkillWarning")->global_rect();
        EXPECT_NEAR(plate.top(), piece->global_rect().bottom() + 6, 0.5);
        const float body = float(view->enemy_body_pixels("b1"));
        // The plate wants to end 6 px left of the boss's side, taken as 0.42 of the body's width
        // from the chest, but stops 16 px inside the arena. With a chest at x 300, a body of 200
        // and a plate 400 wide, 300 - 84 - 400 - 6 = -190, so it stands at 16.
        const float left =
            std::max(space->global_rect().left() + 16, chest.x - 0.42f * body - plate.size.x - 6);
        EXPECT_NEAR(plate.left(), left, 0.5) << "beside the boss, to its left as far as the arena allows";
        // Hidden, it counts no more.
        piece->set_visible(false);
        frame();
        EXPECT_LT(part("BossSkillWarning")->global_rect().top(), piece->global_rect().bottom());
        // Removed before the next name is tried, so each piece is tested alone.
        host->remove_child(piece).reset();
        // The pieces are looked up again for the next plate.
        main->combat().boss_telegraph.active = false;
        // One frame without an active telegraph ends this plate. The next pass then builds a new
        // one with its own piece already on the host.
        frame();
        main->combat().boss_telegraph.active = true;
    }
}

TEST_F(WarningsWithoutArt, ThePlateIsDrawnWithStandIns) {
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "Toad Slam");
    frame();
    ASSERT_TRUE(part("BossSkillWarning"));
    // Read together with the next check: the tail exists but is not a picture.
    EXPECT_FALSE(part<TextureRect>("BossSkillTail")) << "a drawn triangle";
    EXPECT_TRUE(part("BossSkillTail"));
    auto style = std::dynamic_pointer_cast<const StyleBoxFlat>(
        part<PanelContainer>("BossSkillBalloon")->theme_stylebox("panel"));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->bg_color, STAND_IN_FILL);
    EXPECT_EQ(style->border_color, STAND_IN_BORDER);
    EXPECT_EQ(style->content_margins(), BALLOON_CONTENT);
    EXPECT_FALSE(part("BossSkillIcon")) << "no icon and no glyph: the row has no icon";
    for (const char *pip : {"Pip0", "Pip1", "Pip2"}) {
        ASSERT_TRUE(part(pip)) << pip;
        EXPECT_FALSE(part<TextureRect>(pip)) << pip;
    }
    EXPECT_FALSE(part("BossSkillVignette"));
    EXPECT_EQ(part<Label>("BossSkillName")->text(), "Toad Slam");
    // Nothing drawn, nothing played.
    main->emit_combat(KnockbackLandEvent{});
    EXPECT_FALSE(part("KnockbackDust*"));
    EXPECT_FALSE(fx()->play(boss_fx_event("toad_slam", "", "strike"), view, space->global_rect()));
}

TEST_F(Warnings, ANarrowArenaNarrowsTheBalloonAndShrinksALongName) {
    space->set_size({400, 800});
    view->set_size({400, 800});
    // The row is the icon, its gap and the name, whose characters are half the size wide.
    main->combat().boss_telegraph = telegraph("b1", "toad_slam", "The Drowned Toad Slams Twice");
    frame();
    ASSERT_TRUE(part("BossSkillBalloon"));
    // 400 px less 16 px on either side.
    EXPECT_EQ(part("BossSkillBalloon")->size().x, 368.0f);
    const int size = part<Label>("BossSkillName")->theme_font_size();
    // The name has 28 characters, so at size 26 it would need 28 × 13 = 364 px, more than the 320
    // px left after the 48 px below, even before the icon. The size must therefore drop, though
    // not under `NAME_MIN_SIZE`.
    EXPECT_LT(size, 26);
    EXPECT_GE(size, NAME_MIN_SIZE);
    EXPECT_LE(part("BossSkillRow")->combined_minimum_size().x + 48, 368.0f);
}
