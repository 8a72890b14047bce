// The game screen's own start-up, headless: the order of its steps, the boot warm-up under the
// cover (its report, the cover's progress, the offline window shown again), the render warm-up,
// the font chain of a pack that has the four fonts, relic buttons and their glyphs, the page fade,
// the dock and the sticky band, the shop's first tab and the glyph prewarm.

#include "base/log.h"
#include "engine/font.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/utf8.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/battle_view.h"
#include "presentation/boot_cover.h"
#include "presentation/loading_band.h"
#include "shell/atlas_main.h"
#include "shell/pages/shop_page.h"
#include "support/offer_state.h"
#include "support/screen_probe.h"
#include "ui/i18n_ui.h"
#include "ui/proto_audio.h"
#include "ui/relic_menu_controls.h"
#include "ui/render_warmup.h"
#include "ui/screen_content.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace game_run;

// The cast is to a reference, so a screen of another type throws std::bad_cast here instead of
// giving a null the tests would have to check. The reference is good only while `run` lives.
AtlasMain &host(GameRun &run) {
    return dynamic_cast<AtlasMain &>(run.screen());
}

// Compares whole names against the list the screen builds up as it starts, so it can be asked
// again after each frame while a test waits for a step.
bool has_step(const MainScreen &screen, std::string_view step) {
    return std::find(screen.boot_steps().begin(), screen.boot_steps().end(), step) !=
           screen.boot_steps().end();
}

// Frames until the start-up has released the cover (at most `limit`); the frames it took.
int until_released(GameRun &run, int limit = 400) {
    // Running out of frames is not reported: the result is then `limit`, the same as a release on
    // the last frame allowed. A caller that depends on the release has to check the step itself.
    // If the cover is already released the answer is 0 and no frame runs.
    int n = 0;
    while (!has_step(run.screen(), "release") && n < limit) {
        run.frames(1);
        ++n;
    }
    return n;
}

// A save of a new fighter, with an offline reward pending when asked.
void make_save(const Scratch &data, bool offline = false, double effects_volume = -1) {
    // The run is local, so it is torn down when the helper returns and the test's own GameRun on
    // the same folder starts from what was saved.
    GameRun run(data.str());
    create(run);
    if (offline) {
        // A failed ASSERT in a void helper leaves only the helper. The calling test goes on,
        // without a save, and fails later at its own checks.
        ASSERT_TRUE(json::flag(run.game().grant_offline_hours(2), "ok"));
    }
    // The default of -1 means "leave the setting alone"; 0 is a real volume and is written.
    if (effects_volume >= 0)
        run.game().state()["settings"].as_object()["effects_volume"] = effects_volume;
    // Saving comes last so that the pending reward and the changed volume are both in the state
    // when it is saved.
    ASSERT_TRUE(json::flag(run.game().save_game(), "ok"));
}

// A packaged root over the shipped one: the shipped data and fonts, plus the files a test writes.
struct PackOver {
    // The process id keeps test programs running side by side apart. Within one process each
    // PackOver has the same path, so only one may be alive at a time: a second would wipe the
    // first one's folder.
    fs::path path = fs::temp_directory_path() / ("dravik_atlas_pack_" + std::to_string(::getpid()));
    PackOver() {
        // A run that was killed can leave its folder behind, and create_symlink throws when the
        // link is already there, so the folder starts out empty.
        fs::remove_all(path);
        // Folders are linked child by child, so a test can add files of its own beside them.
        fs::create_directories(path / "assets/fonts");
        for (const auto &entry : fs::directory_iterator(fs::path(DRAVIK_PACK_DIR) / "assets/fonts"))
            fs::create_symlink(entry.path(), path / "assets/fonts" / entry.path().filename());
        fs::create_directories(path / "data");
        // "presentation" is left out because a link to the whole folder would send a test's new
        // files into the build's own data. It is made below as a real folder with its children
        // linked.
        for (const auto &entry : fs::directory_iterator(fs::path(DRAVIK_PACK_DIR) / "data"))
            if (entry.path().filename() != "presentation")
                fs::create_symlink(entry.path(), path / "data" / entry.path().filename());
        fs::create_directories(path / "data/presentation");
        for (const auto &entry : fs::directory_iterator(fs::path(DRAVIK_PACK_DIR) / "data/presentation"))
            fs::create_symlink(entry.path(), path / "data/presentation" / entry.path().filename());
    }
    // remove_all deletes the links themselves and does not follow them, so the build's fonts and
    // data stay.
    ~PackOver() { fs::remove_all(path); }
    // A file of the test's own replaces the link to the build's file, never writes through it.
    void picture(const std::string &rel, Color c = Color(1, 0, 0, 1)) const {
        fs::create_directories((path / rel).parent_path());
        fs::remove(path / rel);
        Image(8, 8, c).save_png((path / rel).string());
    }
    // Used for the JSON documents a test swaps in. The body is written as given, so a malformed
    // one reaches the loader unchanged.
    void text(const std::string &rel, const std::string &body) const {
        fs::create_directories((path / rel).parent_path());
        fs::remove(path / rel);
        std::ofstream(path / rel) << body;
    }
    // Unlike picture() and text() this removes nothing first, and copy_file throws if the target
    // exists, so `rel` must not be the name of a font already linked. Every font made this way has
    // the same bytes; tests can tell them apart only by path.
    void font(const std::string &rel) const {
        fs::create_directories((path / rel).parent_path());
        fs::copy_file(fs::path(DRAVIK_PACK_DIR) / FontLibrary::SYSTEM_FONT_PATH, path / rel);
    }
    std::string str() const { return path.string(); }
};

TEST(AtlasStartUp, StepsRunInOrderAndTheSoundIsConfiguredBeforeAndAfterTheLoad) {
    Scratch data;
    make_save(data, false, 0.2);
    // The tests that wait for the warm-up pass the last argument as true. A run made without it,
    // as in WarmWindowsNeedASavedGameAndHeadlessRunsDoNotWarm, gets no "warm_up" step.
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    AtlasMain &screen = host(run);
    // The start-up waits for its first frame: the host's additions have run, nothing is loaded.
    ASSERT_TRUE(has_step(screen, "host_additions"));
    EXPECT_FALSE(has_step(screen, "load"));
    auto *audio = dynamic_cast<ProtoAudio *>(screen.find_child("ProtoAudio"));
    ASSERT_TRUE(audio);
    // The "audio" step comes before "load", so the node still holds the built-in default. The
    // check after the load means something only while that default differs from the 0.2 in the
    // save.
    EXPECT_DOUBLE_EQ(audio->settings().effects_volume, AudioSettings{}.effects_volume);
    until_released(run);
    EXPECT_DOUBLE_EQ(audio->settings().effects_volume, 0.2) << "the saved settings after the load";
    const std::vector<std::string> want = {
        "theme",    "battle_view",      "art_theme",      "shell",  "audio",    "content",    "game",
        "watchdog", "signals",          "host_additions", "load",   "settings", "first_page", "begin_stage",
        "offline",  "local_save_ready", "warm_up",        "release"};
    // The whole list is compared, so a step that is missing, extra, repeated or out of place
    // fails. A step added to the start-up has to be added here at its place too.
    EXPECT_EQ(screen.boot_steps(), want);
    // The backdrop lies right above the battle view and is hidden once play has begun.
    ASSERT_TRUE(screen.menu_background());
    // An index is a place among siblings, and later siblings are drawn over earlier ones, so a
    // difference of 1 means nothing lies between the fight and its backdrop.
    EXPECT_EQ(screen.menu_background()->index(), screen.battle_view()->index() + 1);
    EXPECT_FALSE(screen.menu_background()->is_visible());
}

TEST(AtlasStartUp, TheWarmUpReportsItsFifteenStepsInOrderAndLeavesTheBattleRoute) {
    Scratch data;
    make_save(data);
    // The sink has to exist before the run starts, or log lines written during start-up would be
    // missed.
    log_line::TestSink sink;
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    AtlasMain &screen = host(run);
    std::vector<double> progress;
    // until_released() is not used here because the cover's progress has to be sampled after each
    // single frame. The limit of 400 keeps a stuck start-up from hanging the test.
    for (int i = 0; i < 400 && !has_step(screen, "release"); ++i) {
        run.frames(1);
        // The cover can already be gone, and a negative progress is not a fraction of the work, so
        // both are passed over instead of being recorded.
        if (BootCover *cover = screen.boot_cover(); cover && cover->progress >= 0)
            progress.push_back(cover->progress);
    }
    ASSERT_TRUE(has_step(screen, "release"));
    EXPECT_FALSE(ScreenProbe(screen).boot_warming());
    // One for each "win_" label in the list below: map, mail, quests, diary, errands and summon.
    EXPECT_EQ(screen.windows_warmed, 6);

    const std::vector<std::string> labels = {
        "audio",     "textures",    "page_1",     "page_2",  "page_5",      "page_6",
        "page_7",    "battle",      "panels",     "win_map", "win_mail",    "win_quests",
        "win_diary", "win_errands", "win_summon", "total",   "since_start", "warm_start"};
    std::vector<std::string> reported;
    // Only the keys are collected, in the order the report holds them. The values are left out of
    // the comparison, so it does not depend on how long a step took.
    for (const auto &[key, value] : screen.boot_warm_report)
        reported.emplace_back(key);
    // 18 entries: the fifteen steps from "audio" to "win_summon", then the three closing figures
    // "total", "since_start" and "warm_start".
    EXPECT_EQ(reported, labels);
    std::string line;
    for (const std::string &l : sink.lines())
        if (l.find("BOOT_WARM {") != std::string::npos)
            line = l;
    ASSERT_FALSE(line.empty());
    EXPECT_LT(line.find("\"audio\""), line.find("\"win_summon\"")) << "printed in step order";

    // The cover's progress only climbs, in fifteenths, to 1.
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    for (size_t i = 0; i < progress.size(); ++i) {
        // A progress of 0.2 gives 3 and passes, while 0.25 gives 3.75 and fails. The small
        // tolerance is there because most fifteenths have no exact binary value.
        EXPECT_NEAR(progress[i] * 15, std::round(progress[i] * 15), 1e-9);
        if (i > 0) {
            // Equal neighbours are allowed, since a frame may pass without a step being finished.
            EXPECT_GE(progress[i], progress[i - 1]);
        }
    }

    run.frames(90);
    EXPECT_EQ(screen.boot_cover(), nullptr) << "the released cover runs out and goes";
    EXPECT_EQ(screen.find("RenderWarmup"), nullptr);
    // The warm-up goes through pages 1, 2, 5, 6 and 7, so it has to lead back to route 0 before
    // the player sees anything.
    EXPECT_EQ(screen.page_index(), 0);
    ASSERT_TRUE(run.find("CombatArena"));
    Image battle = run.shot("atlas_battle_after_warm_up");
    const Rect2 arena = run.find("CombatArena")->global_rect();
    // The fight shows where the cover was: no loading band colour over the arena's middle.
    const Color mid = battle.get_pixel(int(arena.position.x + arena.size.x / 2), int(arena.position.y + 20));
    EXPECT_GT(mid.a, 0.99f);
}

TEST(AtlasStartUp, AFreedCoverStopsOnlyTheReporting) {
    Scratch data;
    make_save(data);
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    AtlasMain &screen = host(run);
    // A few frames in, the cover is up and the warm-up is not yet over, so the cover is taken away
    // while there is still progress to report.
    run.frames(4);
    ASSERT_TRUE(screen.boot_cover());
    screen.boot_cover()->queue_free();
    until_released(run);
    EXPECT_TRUE(has_step(screen, "release"));
    // The same fifteen steps and three closing figures as with a cover: losing the cover must not
    // cut the work or its report short.
    EXPECT_EQ(screen.boot_warm_report.size(), 18u);
    EXPECT_EQ(screen.windows_warmed, 6);
}

TEST(AtlasStartUp, TheOfflineWindowIsShownAgainAfterTheWarmUpButNeverTwice) {
    // In the first pass the pending window has been closed by the warm-up and must come back. In
    // the second the test opens it again by hand just before the end, and the start-up must see
    // that and not add another.
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "open again before the warm-up ends" : "closed by the warm-up");
        Scratch data;
        make_save(data, true);
        GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
        AtlasMain &screen = host(run);
        // Stepped by hand because the second pass has to act at one point between two frames: all
        // six windows warmed, no overlay open, and the warm-up still marked as running.
        for (int i = 0; i < 400 && !has_step(screen, "release"); ++i) {
            // Between the last window's close and the end of the warm-up.
            if (reopened && screen.windows_warmed == 6 && !screen.overlay() &&
                ScreenProbe(screen).boot_warming())
                screen._show_offline();
            run.frames(1);
        }
        ASSERT_TRUE(has_step(screen, "release"));
        // Exactly one is wanted in both passes: 0 would mean the reward window was lost, 2 that it
        // was stacked on the one already open.
        EXPECT_EQ(screen.find_all("OfflineReward").size(), 1u);
        EXPECT_EQ(screen.overlay_title(), "YOUR SEAL KEPT WATCH");
    }
}

TEST(AtlasStartUp, WarmWindowsNeedASavedGameAndHeadlessRunsDoNotWarm) {
    Scratch data;
    GameRun run(data.str());
    run.frames(2);
    AtlasMain &screen = host(run);
    EXPECT_FALSE(has_step(screen, "warm_up"));
    EXPECT_EQ(screen.find("RenderWarmup"), nullptr) << "a headless run has no render warm-up";
    // The same call is made before and after create(), so the saved game is the only thing that
    // changes between a count of 0 and a count of 1.
    screen._warm_window("mail");
    EXPECT_EQ(screen.windows_warmed, 0) << "nothing saved yet";
    create(run);
    screen._warm_window("mail");
    EXPECT_EQ(screen.windows_warmed, 1);

    // While the warm-up's windows are open no crumb names a screen the player never saw.
    log_line::TestSink sink;
    // The probe hands out the flag by reference, so the test can put the screen in its warming
    // state without running a warm-up.
    ScreenProbe(screen).boot_warming() = true;
    screen._navigate(1);
    screen._modal("WARM WINDOW");
    EXPECT_FALSE(sink.contains("MORVANE_CRUMB"));
    ScreenProbe(screen).boot_warming() = false;
    // Route 2 differs from the route 1 set above, so this is a real change of screen. It shows
    // that the crumb was held back by the flag and is not missing altogether.
    screen._navigate(2);
    EXPECT_TRUE(sink.contains("MORVANE_CRUMB"));
}

TEST(AtlasTheme, TheFourPackagedFontsFormTheChain) {
    PackOver pack;
    const ui_kit::FacePaths paths;
    // All four faces are provided, so none of them has to be replaced by the system font; the
    // fallback checks below rest on that.
    for (const std::string *f : {&paths.body, &paths.interface_face, &paths.title, &paths.symbols})
        pack.font(*f);

    Scratch data;
    GameRun run(data.str(), pack.str());
    run.frames(1);
    FontRef body = ui_kit::body_font(run.screen());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->path(), paths.body);
    EXPECT_FALSE(body->system_fallback());
    ASSERT_EQ(body->fallbacks().size(), 1u);
    FontRef symbols = body->fallbacks()[0];
    EXPECT_EQ(symbols->path(), paths.symbols);
    EXPECT_FALSE(symbols->system_fallback());
    // The symbol font has to share the body's ascent and descent from the smallest size to a large
    // one, so a line keeps its height when one of its characters comes from the fallback.
    for (int size : {1, 22, 128}) {
        EXPECT_FLOAT_EQ(symbols->ascent(size), body->ascent(size)) << size;
        EXPECT_FLOAT_EQ(symbols->descent(size), body->descent(size)) << size;
    }
    I18nUi *language = run.screen().tree()->service<I18nUi>();
    ASSERT_TRUE(language);
    EXPECT_EQ(language->body(), body);
    // The title leads the kit's face, which is the theme's default font.
    FontRef theme = run.screen().ui()->default_font();
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme, ui_kit::face(run.screen()));
    EXPECT_EQ(theme->path(), paths.title);
    // The interface face is the only fallback here, so a character the title face lacks is looked
    // up there next.
    ASSERT_EQ(theme->fallbacks().size(), 1u);
    EXPECT_EQ(theme->fallbacks()[0]->path(), paths.interface_face);
}

TEST(AtlasButtons, CaptionsTakeTheirGlyphs) {
    struct Case {
        const char *caption;
        const char *glyph;
        bool navigation;
    };
    const Case cases[] = {
        {"BATTLE", "battle", true},
        {"FORGE", "forge", true},
        {"GOALS", "goals", true},
        {"SAVE", "save", false},
        {"UNLOCK", "lock", false},
        {"CLAIM LOOT", "claim", false},
        {"RESET POINTS · FREE", "retry", false},
        {"RESET POINTS", "", false},
        {"HERO", "", false},
    };
    // The two RESET POINTS rows show that the caption's ending counts: with "· FREE" it takes the
    // "retry" glyph, without it none.
    for (const Case &c : cases) {
        // Starts as the opposite of the expected answer, so the check passes only if glyph_of
        // really writes it. For BATTLE it starts false and must come back true.
        bool nav = !c.navigation;
        EXPECT_EQ(AtlasMain::glyph_of(c.caption, &nav), c.glyph) << c.caption;
        // For a caption without a glyph the flag is not checked, so callers should not rely on its
        // value there.
        if (*c.glyph) {
            EXPECT_EQ(nav, c.navigation) << c.caption;
        }
    }

    // The pack links only fonts and data, so the two pictures written here are the only glyphs it
    // has. "RESET POINTS · FREE" therefore has a glyph name but no picture, and its button must do
    // without an icon.
    PackOver pack;
    pack.picture("assets/presentation/ui/icons_px/glyph_forge.png");
    pack.picture("assets/presentation/ui/icons_px/glyph_save.png");
    Scratch data;
    GameRun run(data.str(), pack.str());
    run.frames(1);
    AtlasMain &screen = host(run);
    struct Made {
        const char *caption;
        bool icon;
        int max_width, gap;
    };
    // FORGE is a navigation caption and gets the smaller icon limit and gap, 24 and 6. The others
    // get 32 and 8, even where no icon is shown.
    for (const Made &m : {Made{"FORGE", true, 24, 6}, Made{"RESET POINTS · FREE", false, 32, 8},
                          Made{"SAVE", true, 32, 8}, Made{"HERO", false, 32, 8}}) {
        // The button is never added to the tree; the unique_ptr owns it and frees it at the end of
        // each pass.
        std::unique_ptr<Button> b = widgets::button(screen.kit(), m.caption, nullptr);
        EXPECT_EQ(bool(b->icon()), m.icon) << m.caption;
        EXPECT_EQ(b->theme_constant("icon_max_width"), m.max_width) << m.caption;
        EXPECT_EQ(b->theme_constant("h_separation"), m.gap) << m.caption;
        // Without the plate art: the drawn plates and the relic caption colours.
        EXPECT_EQ(b->theme_color("font_color"), AtlasMain::BUTTON_TEXT);
        EXPECT_EQ(b->theme_color("font_disabled_color"), AtlasMain::BUTTON_TEXT_DISABLED);
        EXPECT_EQ(b->theme_color("font_outline_color"), AtlasMain::BUTTON_OUTLINE);
        EXPECT_EQ(b->theme_constant("outline_size"), 2);
        // A pressed button must not change its look when the pointer is also over it.
        EXPECT_EQ(b->state_style(ButtonState::HoverPressed), b->state_style(ButtonState::Pressed));
        EXPECT_EQ(b->state_style(ButtonState::Normal), screen._relic_style("normal"));
    }
}

TEST(AtlasButtons, TheCreationWindowShowsItsButtonsOnPlates) {
    Scratch data;
    GameRun run(data.str());
    run.frames(2);
    ASSERT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
    EXPECT_TRUE(host(run).menu_background()->is_visible()) << "before play the menu backdrop shows";
    Button *start = run.find<Button>("AWAKEN");
    ASSERT_TRUE(start);
    Image shot = run.shot("atlas_creation");
    const Rect2 r = start->global_rect();
    // Just inside the plate's 2 px edge, at mid height: the iron plate's fill.
    const Color fill = shot.get_pixel(int(r.position.x + 8), int(r.position.y + r.size.y / 2));
    // 0x2a is 42 of 255, about 0.165. The tolerance of 0.02 allows about 5 steps of a byte either
    // way.
    EXPECT_NEAR(fill.r, 0x2a / 255.0f, 0.02f);
    EXPECT_NEAR(fill.g, 0x26 / 255.0f, 0.02f);
    EXPECT_NEAR(fill.b, 0x22 / 255.0f, 0.02f);
    create(run);
    EXPECT_FALSE(host(run).menu_background()->is_visible());
}

TEST(AtlasShell, TheDockCaptionsAndTheHiddenStickyBand) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    Button *nav = run.find<Button>("Nav_GEAR");
    ASSERT_TRUE(nav);
    // The captions keep the dock's size where the row fits the screen and step down together where
    // it would not.
    const int font = nav->theme_font_size("font_size");
    // Only a range is fixed, because the size depends on whether the captions fit. What must hold
    // exactly is that the other tabs have the same size as this one.
    EXPECT_LE(font, AtlasMain::DOCK_FONT);
    EXPECT_GE(font, MainScreen::NAV_FONT_LEAST);
    for (const char *tab : {"Nav_BATTLE", "Nav_SHOP", "Nav_ADVENTURE"})
        EXPECT_EQ(run.find<Button>(tab)->theme_font_size("font_size"), font) << tab;
    EXPECT_EQ(nav->theme_constant("outline_size"), AtlasMain::DOCK_OUTLINE);
    Control *band = run.find(AtlasMain::STICKY_HEADER);
    ASSERT_TRUE(band);
    EXPECT_FALSE(band->is_visible());
    // With Ignore the band takes no pointer input, so it cannot get in the way of the scroll area
    // beside it.
    EXPECT_EQ(band->mouse_filter(), MouseFilter::Ignore);
    ASSERT_TRUE(band->find_child(AtlasMain::STICKY_ROWS));
    Node *body = run.find("PageBody");
    ASSERT_TRUE(body);
    // The index check that follows makes sense only for siblings, so the shared parent is checked
    // first.
    EXPECT_EQ(band->parent(), body->parent());
    EXPECT_EQ(band->index() + 1, body->index()) << "directly above the scroll area";
}

TEST(AtlasShell, AChangeOfRouteFadesThePageIn) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    AtlasMain &screen = host(run);
    Control *page = run.find("Page");
    ASSERT_TRUE(page);
    struct Step {
        int route;
        bool fades;
    };
    // The map route opens the map without its own page, and still fades the page in.
    for (const Step &s : {Step{1, true}, Step{1, false}, Step{8, true}, Step{0, true}}) {
        // Lets the fade of the step before run out, so the 0 read below can only come from the new
        // change of route.
        run.frames(20);
        // Holding the old tween keeps its memory in use, so a new tween cannot get the same
        // address and the comparison of pointers below can be trusted.
        const std::shared_ptr<Tween> before = screen.page_fade();
        screen._navigate(s.route);
        EXPECT_EQ(screen.page_fade() != before, s.fades) << s.route;
        if (!s.fades)
            continue;
        // Read before any frame has run: the page must be transparent at once, or it would flash
        // at full strength for one frame.
        EXPECT_FLOAT_EQ(page->modulate().a, 0.0f) << s.route;
        // Four frames are about 0.067 s at 60 frames a second, which must land inside the fade,
        // neither at its start nor at its end.
        run.frames(4);
        EXPECT_GT(page->modulate().a, 0.2f);
        EXPECT_LT(page->modulate().a, 1.0f);
        run.frames(6); // 0.167 s in all
        EXPECT_FLOAT_EQ(page->modulate().a, 1.0f) << s.route;
    }
}

TEST(AtlasShell, MenuMaterialDressesOnlyTheCurrentSurfaceOfItsRoute) {
    struct Case {
        const char *what;
        int route;       // the route shown
        int asked;       // the route the styling was queued for
        bool window;     // a window rather than the page
        bool kit_window; // the window's content box dresses its own controls
        bool plated;
    };
    const Case cases[] = {
        {"gear page", 1, 1, false, false, true},
        {"a page left before the styling ran", 1, 2, false, false, false},
        {"skills window", 2, 2, true, false, true},
        {"a kit window", 2, 2, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh game, so no window or plate from the case before can affect it.
        Scratch data;
        GameRun run(data.str());
        create(run);
        AtlasMain &screen = host(run);
        screen._navigate(c.route);
        run.frames(1);
        Control *surface = run.find("Page");
        Control *parent = surface;
        // For a window the probe goes into the content box that _modal returns, while the styling
        // is given the whole overlay, so the plate has to be found through the box.
        if (c.window) {
            parent = screen._modal("PROBE WINDOW");
            if (c.kit_window)
                parent->set_meta("window_kit", true);
            surface = screen.overlay();
        }
        auto *probe = parent->make_child<Button>("Probe", "PROBE");
        probe->set_custom_minimum_size({200, 40});
        run.frames(1);
        // Called directly with the route of the case. In the second case route 1 is shown but 2
        // was asked for, so the request is stale and the button must stay bare.
        screen._apply_menu_material(NodeRef(surface), c.asked);
        run.frames(2);
        // The plate is added as a named child of the button, so its presence shows whether the
        // styling reached it.
        EXPECT_EQ(probe->find_child(relic_menu_controls::PLATE_NAME) != nullptr, c.plated);
    }
}

TEST(AtlasShop, ThePacksTabOpensOnceARunWhileATimedOfferIsUp) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    AtlasMain &screen = host(run);
    struct Visit {
        std::vector<std::string> timed;
        std::string player_tab; // the tab set before the visit ("": left as it is)
        std::string shown;
        bool chosen;
    };
    // The visits share one run and build on each other, so their order matters: once the second
    // has set the chosen flag, the later ones must find it still set.
    const Visit visits[] = {
        {{}, "", "summon", false},                   // no timed offer: the default, and it tries again
        {{"funds_short"}, "", "packs", true},        // the first visit with one
        {{"funds_short"}, "summon", "summon", true}, // the player's tab from then on
        {{"funds_short"}, "keys", "keys", true},
    };
    for (const Visit &v : visits) {
        // Offers opened for the visit before are cleared first, so exactly those listed in `timed`
        // are up.
        test_support::offer_map(run.game(), "opened").clear();
        for (const std::string &id : v.timed)
            test_support::open_offer(run.game(), id);
        // The second visit sets nothing and starts from the "summon" left by the first, so "packs"
        // can only come from the shop's own choice.
        if (!v.player_tab.empty())
            screen.shop.tab = v.player_tab;
        // Going to route 0 first makes the next call a real change of route. Asking for 7 while
        // already on 7 would not be a new visit.
        screen._navigate(0);
        screen._navigate(7);
        EXPECT_EQ(screen.shop.tab, v.shown);
        EXPECT_EQ(screen.shop_tab_chosen(), v.chosen);
    }
}

// The interface font swapped for a recording one, so each frame's prewarm share shows.
struct RecordedPrewarm {
    // Not owned: it points into the backend that `library` holds, so it is good only as long as
    // the library is.
    FakeFontBackend *fake;
    std::shared_ptr<FontLibrary> library;
    FontRef before;
    UiContext *context;
    explicit RecordedPrewarm(AtlasMain &screen) : context(screen.ui()) {
        auto backend = std::make_unique<FakeFontBackend>();
        // The plain pointer has to be taken before the move on the next line, which leaves
        // `backend` empty.
        fake = backend.get();
        library = FontLibrary::create(std::move(backend));
        FontRef font = library->load("fonts/recorded.ttf");
        font->set_system_fallback(false);
        before = context->default_font();
        context->set_default_font(font);
    }
    // Puts the old font back through the context, so this object must go before the GameRun. The
    // tests declare it after the run, and locals are destroyed in reverse order.
    ~RecordedPrewarm() { context->set_default_font(before); }
    size_t warms() const { return fake->warmed().size(); }
};

TEST(AtlasGlyphs, ThePrewarmWarmsEveryPairAndCharacterInOrderASliceAFrame) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    AtlasMain &screen = host(run);
    RecordedPrewarm recorded(screen);
    // The expected set: the 95 printable ASCII characters from 32 to 126, then the extra ones, in
    // the order the slices must deliver them.
    std::string chars;
    for (char c = 32; c < 127; ++c)
        chars += c;
    chars += AtlasMain::PREWARM_EXTRA;

    screen._prewarm_glyphs();
    ASSERT_EQ(recorded.warms(), 1u) << "the first slice goes at once";
    int frames = 0;
    for (; screen.glyphs_prewarmed < AtlasMain::PREWARM_PAIRS && frames < 2000; ++frames) {
        // Both counters are read before the frame, so each pass checks the growth of that one
        // frame: at most one more slice and at most one more finished pair.
        const size_t warms = recorded.warms();
        const int pairs = screen.glyphs_prewarmed;
        run.frames(1);
        EXPECT_LE(recorded.warms(), warms + 1) << "one slice a frame";
        EXPECT_LE(screen.glyphs_prewarmed, pairs + 1);
    }
    ASSERT_EQ(screen.glyphs_prewarmed, AtlasMain::PREWARM_PAIRS);

    // Consecutive slices of one size and outline join to the whole set, pairs in order.
    const std::vector<FakeFontBackend::Warm> &warmed = recorded.fake->warmed();
    // Not reset between pairs: it walks once through all recorded slices, so a slice that is out
    // of order stops the walk and fails the checks.
    size_t at = 0;
    int expected_frames = 0;
    for (int size : AtlasMain::PREWARM_SIZES) {
        for (int outline : AtlasMain::PREWARM_OUTLINES) {
            SCOPED_TRACE("size " + std::to_string(size) + " outline " + std::to_string(outline));
            std::string joined;
            int slices = 0;
            for (; at < warmed.size() && warmed[at].style.px == size && warmed[at].style.outline == outline;
                 ++at, ++slices) {
                // The slice limit is in characters, not bytes, so the text is decoded step by
                // step; a character of two bytes counts once.
                size_t pos = 0;
                int count = 0;
                for (; pos < warmed[at].chars.size(); ++count)
                    utf8_next(warmed[at].chars, pos);
                EXPECT_LE(count, AtlasMain::prewarm_slice(size));
                joined += warmed[at].chars;
            }
            EXPECT_EQ(joined, chars);
            EXPECT_GT(slices, 1) << "no pair in one frame";
            // With 3 slices in all, the first goes out in the call itself, two frames send the
            // others and a third closes the count: 3 frames for 3 slices. An idle frame between
            // pairs would break this equality.
            expected_frames += slices;
        }
    }
    // Nothing may be left over, such as a slice of a size or outline outside the two lists.
    EXPECT_EQ(at, warmed.size());
    EXPECT_EQ(frames, expected_frames) << "the slices, then the frame that closes the count";
    EXPECT_GT(AtlasMain::prewarm_slice(16), AtlasMain::prewarm_slice(48)) << "larger sizes take fewer";

    screen._prewarm_glyphs();
    run.frames(2);
    EXPECT_EQ(screen.glyphs_prewarmed, AtlasMain::PREWARM_PAIRS) << "once a run";
    EXPECT_EQ(recorded.warms(), warmed.size());
}

TEST(AtlasGlyphs, ThePrewarmStopsOffTheTreeEvenInsideAPair) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    AtlasMain &screen = host(run);
    RecordedPrewarm recorded(screen);
    screen._prewarm_glyphs();
    run.frames(2);
    // One slice from the call itself and one from each of the two frames.
    ASSERT_EQ(recorded.warms(), 3u);
    const int pairs = screen.glyphs_prewarmed;
    // The parent has to be read before the detach, which takes the screen away from it.
    Node *root = screen.parent();
    // detach() hands over ownership. `away` must be kept, since dropping it would destroy the
    // screen that `screen` still refers to.
    std::unique_ptr<Node> away = screen.detach();
    run.frames(3);
    EXPECT_EQ(recorded.warms(), 3u) << "stopped while the host is off the tree";
    // Coming back does not start the work again: the count of slices must stay at 3 through the
    // next frames as well.
    root->add_child(std::move(away));
    run.frames(3);
    EXPECT_EQ(recorded.warms(), 3u);
    EXPECT_EQ(screen.glyphs_prewarmed, pairs);
}

TEST(RenderWarmup, SkillEffectPicturesComeOnceFromTheContentSet) {
    PackOver pack;
    for (const char *p : {"assets/fx/a.png", "assets/fx/b.png", "assets/fx/c.png", "assets/fx/d.png"})
        pack.picture(p);
    // A skill's sheet is warmed by its module once it is equipped, not here.
    pack.text("data/presentation/skill_fx_v1.json",
              R"({"sheets": {"x": {"texture": "assets/fx/never.png"}},
                  "elements": {"fire": {"impact": "assets/fx/b.png", "aura": "assets/fx/a.png"},
                               "ice": {"impact": "assets/fx/missing.png", "aura": "assets/fx/a.png"}}})");
    pack.text("data/presentation/skills_legendary_v1.json",
              R"({"enabled": true,
                  "skills": {"x": {"strike_path": "assets/fx/d.png", "path": "assets/fx/c.png",
                                   "color": "#ffffff"}}})");
    // Both the file system and the content are made before the GameRun, so they outlive the
    // warm-up node, which is given a pointer to the content.
    PackFileSystem files(pack.str());
    const ScreenContent content = ScreenContent::load(files);
    const std::vector<std::string> want = {"assets/fx/b.png", "assets/fx/a.png", "assets/fx/c.png",
                                           "assets/fx/d.png"};
    // Fire gives b then a. From ice, missing.png is not in the pack and the second a.png is a
    // repeat, so both drop out. The skill then gives c before d, although its document names d
    // first.
    EXPECT_EQ(RenderWarmup::_skill_fx_paths(content, files), want);

    Scratch data;
    GameRun run(data.str(), pack.str());
    run.frames(1);
    auto *warm =
        static_cast<RenderWarmup *>(run.screen().add_child(std::make_unique<RenderWarmup>(&content)));
    std::vector<bool> additive;
    for (Node *child : warm->children())
        if (auto *picture = dynamic_cast<TextureRect *>(child))
            additive.push_back(picture->additive());
    // Each of the four pictures appears twice, first drawn normally and then additively, which
    // makes eight.
    EXPECT_EQ(additive, (std::vector<bool>{false, true, false, true, false, true, false, true}));
    // An absolute lowest z keeps the pictures beneath the rest of the screen whatever the z of the
    // parent, while they still count as visible and get drawn.
    EXPECT_EQ(warm->z_index(), CanvasItem::Z_MIN);
    EXPECT_FALSE(warm->z_is_relative());
    EXPECT_EQ(warm->size(), Vec2(8, 8));
}

TEST(RenderWarmup, WithoutTheContentFilesItStillDrawsTheSheetsAndTheEmitterForThreeFrames) {
    PackOver pack;
    pack.picture("assets/presentation/fx/summon_reveal_v1/flare.png");
    pack.picture("assets/presentation/fx/summon_reveal_v1/halo.png");
    pack.picture("assets/presentation/offers/sparkle.png");
    Scratch data;
    GameRun run(data.str(), pack.str());
    run.frames(1);
    run.screen().add_child(std::make_unique<RenderWarmup>());
    auto *warm = run.find<RenderWarmup>("RenderWarmup");
    ASSERT_TRUE(warm);
    int pictures = 0;
    for (Node *child : warm->children())
        if (auto *picture = dynamic_cast<TextureRect *>(child)) {
            ++pictures;
            EXPECT_TRUE(picture->additive());
        }
    // The sparkle picture is not counted here: it belongs to the emitter, which is checked by its
    // own name below.
    EXPECT_EQ(pictures, 2) << "flare and halo";
    EXPECT_TRUE(warm->find_child("WarmSparkle"));
    run.frames(2);
    EXPECT_TRUE(run.find("RenderWarmup")) << "alive through its second frame";
    // The node removes itself during this frame, so it is looked up by name afterwards and `warm`
    // must not be used any more.
    run.frames(1);
    EXPECT_EQ(run.find("RenderWarmup"), nullptr) << "gone after its third";
}

} // namespace

TEST(AtlasStartUp, TheTopBarAnswersTapsAfterTheWarmUp) {
    Scratch data;
    make_save(data);
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    AtlasMain &screen = host(run);
    for (int i = 0; i < 400 && !has_step(screen, "release"); ++i)
        run.frames(1);
    ASSERT_TRUE(has_step(screen, "release"));
    // The "release" step only lets the cover start to leave. The taps wait until it is really
    // gone, since a cover still in place could take them.
    for (int i = 0; i < 120 && screen.boot_cover(); ++i)
        run.frames(1);
    ASSERT_FALSE(screen.boot_cover());
    // Settings is an entry of the bar's menu.
    run.tap("HamburgerMenu");
    run.tap("TopMenuSettings");
    run.frames(2);
    EXPECT_EQ(screen.overlay_title(), "SETTINGS");
}
