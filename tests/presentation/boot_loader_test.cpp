// The boot loader on a driven clock and a loader without workers: the band's run to the swap, the
// blocking fallbacks, the hand-off value at the swap, and a main scene that cannot be had.

#include "presentation/boot_loader.h"

#include "engine/thread_load.h"
#include "engine/tree.h"
#include "i18n/i18n.h"
#include "presentation/loading_band.h"
#include "screen_fixture.h"
#include "ui/i18n_ui.h"

#include <gtest/gtest.h>

namespace {

using presentation_test::LoadingScreen;

constexpr double FRAME = 1.0 / 60;

// The boot scene over a pack folder, and a main scene that only marks that it was built.
struct Boot {
    explicit Boot(bool with_art = false, const char *description = "{\"scene\": \"game\"}") : s(with_art) {
        if (description)
            s.folder.put(std::string(BootLoader::MAIN_SCENE), description);
        Tree &tree = s.screen.tree;
        tree.register_scene("game", [this] {
            ++mains;
            return std::make_unique<Control>("Main");
        });
        tree.register_scene("boot", [this] { return std::make_unique<BootLoader>(s.loads.clock); });
    }
    BootLoader *start() {
        EXPECT_TRUE(s.screen.tree.start_scene("boot"));
        return dynamic_cast<BootLoader *>(s.screen.tree.current_scene());
    }
    // With `finish_loads` every open load is done before the frame, as fast workers would.
    void frame(bool finish_loads = false) {
        if (finish_loads)
            s.loads.loader.run_queued();
        s.loads.clock.advance_seconds(FRAME);
        s.screen.tree.step(FRAME);
    }
    std::string scene() const {
        Node *n = s.screen.tree.current_scene();
        return n ? n->name() : "";
    }

    LoadingScreen s;
    int mains = 0;
};

double shown(BootLoader *b) {
    return b->debug_state().at("shown").as_double();
}

TEST(BootLoader, BandHeadsForItsShareOfTheLoadThenForTheSwap) {
    struct Case {
        bool present;
        std::optional<float> progress;
        double last, target;
    };
    const Case cases[] = {
        {false, 0.0f, 0.1, 0.0},         {false, 0.5f, 0.0, 0.135}, {false, 1.0f, 0.0, 0.27},
        {false, std::nullopt, 0.2, 0.2}, {true, 0.5f, 0.1, 0.3},    {true, std::nullopt, 0.0, 0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << " " << c.progress.value_or(-1));
        EXPECT_NEAR(BootLoader::target_for(c.present, c.progress, c.last), c.target, 1e-12);
    }
    // At most 2.5 a second, never past the target, either way.
    EXPECT_NEAR(BootLoader::step_toward(0.0, 0.3, 0.04), 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(BootLoader::step_toward(0.25, 0.3, 0.04), 0.3);
    EXPECT_DOUBLE_EQ(BootLoader::step_toward(0.3, 0.27, 1.0), 0.27);
    // Progress of 1.0 while the load still runs holds the band at 0.27.
    double v = 0;
    for (int i = 0; i < 120; ++i)
        v = BootLoader::step_toward(v, BootLoader::target_for(false, 1.0f, v), FRAME);
    EXPECT_NEAR(v, 0.27, 1e-12);
}

// In a window the boot screen sets the strings table parsing on a worker as it opens, so the game
// screen finds it parsed; a headless run parses it when the language is set up.
TEST(BootLoader, StartsParsingTheStringsTableOnlyInAWindow) {
    for (bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "a window");
        Boot boot;
        boot.s.screen.platform.is_headless = headless;
        ASSERT_TRUE(boot.s.writer.write_text(i18n::CSV_PATH, "key,note,de\nSettings,,Einstellungen\n"));
        I18n rules(boot.s.writer, boot.s.writer,
                   [](std::string_view text, std::string_view) { return std::string(text); });
        I18nUi twin(rules, boot.s.screen.translations, boot.s.screen.fonts);
        boot.s.screen.tree.set_service<I18nUi>(&twin);
        ASSERT_TRUE(boot.start());
        EXPECT_EQ(rules.prefetch_pending(), !headless);
        boot.s.screen.tree.set_service<I18nUi>(nullptr);
    }
}

TEST(BootLoader, LoadsOnTheWorkersRunsTheBandAndSwapsAtThreeTenths) {
    Boot boot;
    BootLoader *b = boot.start();
    ASSERT_TRUE(b);
    EXPECT_TRUE(boot.s.loads.table.is_open(BootLoader::MAIN_SCENE));
    // The load is not done: the band waits at the load's share.
    for (int i = 0; i < 10; ++i)
        boot.frame();
    EXPECT_FALSE(b->debug_state().at("loaded").as_bool());
    EXPECT_DOUBLE_EQ(shown(b), 0.0);
    EXPECT_EQ(boot.scene(), "BootLoader");

    boot.s.loads.loader.run_queued();
    boot.frame(); // taken, and the band starts toward 0.3
    EXPECT_TRUE(b->debug_state().at("loaded").as_bool());
    EXPECT_FALSE(boot.s.loads.table.is_open(BootLoader::MAIN_SCENE));
    int frames = 1;
    while (boot.scene() == "BootLoader" && frames < 60) {
        EXPECT_LT(shown(b), 0.299);
        EXPECT_FALSE(b->debug_state().at("swapping").as_bool());
        boot.frame();
        ++frames;
    }
    EXPECT_EQ(frames, 8); // 0.3 at 2.5 a second: 0.12 s
    EXPECT_EQ(boot.scene(), "Main");
    EXPECT_EQ(boot.mains, 1);
    EXPECT_NEAR(LoadingBand::handoff(boot.s.screen.tree), 0.3, 0.001);
}

TEST(BootLoader, SceneAlreadyInMemoryIsLoadedAtStartAndSwapsAfterTheBandsRun) {
    Boot boot;
    ASSERT_TRUE(boot.s.loads.cache.get(BootLoader::MAIN_SCENE));
    BootLoader *b = boot.start();
    EXPECT_FALSE(boot.s.loads.table.is_open(BootLoader::MAIN_SCENE));
    EXPECT_TRUE(b->debug_state().at("loaded").as_bool());
    for (int i = 0; i < 7; ++i) {
        boot.frame();
        ASSERT_EQ(boot.scene(), "BootLoader") << i;
    }
    EXPECT_NEAR(shown(b), 7 * FRAME * 2.5, 1e-9);
    EXPECT_EQ(b->debug_state().at("elapsed_msec").as_int64(), 117);
    boot.frame();
    EXPECT_EQ(boot.scene(), "Main");
}

TEST(BootLoader, FailedThreadedLoadIsMadeGoodByABlockingOne) {
    Boot boot;
    BootLoader *b = boot.start();
    // Another user took the load: the request is gone and the boot loader loads at once.
    boot.s.loads.table.take(BootLoader::MAIN_SCENE);
    boot.frame();
    EXPECT_TRUE(b->debug_state().at("loaded").as_bool());
    for (int i = 0; i < 10; ++i)
        boot.frame();
    EXPECT_EQ(boot.scene(), "Main");
}

TEST(BootLoader, MainSceneThatCannotBeHadIsShownLoggedOnceAndTriedEverySecond) {
    struct Case {
        const char *name;
        const char *description; // null: no file
        double band;             // where the band stands meanwhile
    };
    const Case cases[] = {{"missing", nullptr, 0.0},
                          {"broken", "{\"scene\": ", 0.3},
                          {"unknown", "{\"scene\": \"nope\"}", 0.3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log_line::TestSink logs;
        Boot boot(false, c.description);
        BootLoader *b = boot.start();
        for (int i = 0; i < 120; ++i)
            boot.frame(true);
        EXPECT_EQ(boot.scene(), "BootLoader");
        auto *failure = dynamic_cast<Label *>(b->find("BootFailure"));
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->is_visible());
        EXPECT_EQ(failure->text(), "The game could not be loaded.");
        int logged = 0;
        for (const std::string &line : logs.lines())
            logged += line.find("BOOT The game could not be loaded: scenes/main.json") != std::string::npos;
        EXPECT_EQ(logged, 1);
        EXPECT_DOUBLE_EQ(shown(b), c.band);
        EXPECT_FALSE(b->debug_state().at("swapping").as_bool());
        // Mended, it carries on at a later try (a missing file is not looked for again at once).
        boot.s.folder.put(std::string(BootLoader::MAIN_SCENE), "{\"scene\": \"game\"}");
        boot.s.loads.cache.release_unpinned();
        for (int i = 0; i < 150 && boot.scene() == "BootLoader"; ++i)
            boot.frame(true);
        EXPECT_EQ(boot.scene(), "Main");
    }
}

TEST(BootLoader, BandHasNoTextsAndTheBackdropHasMotes) {
    Boot boot(true);
    BootLoader *b = boot.start();
    boot.frame();
    EXPECT_EQ(b->mouse_filter(), MouseFilter::Stop);
    ASSERT_TRUE(b->band());
    EXPECT_FALSE(b->band()->with_text);
    EXPECT_FALSE(b->band()->status_label()->is_visible());
    EXPECT_TRUE(b->find("LoadingBackdrop/Embers") || b->get_node("LoadingBackdrop/Embers"));
}

} // namespace
