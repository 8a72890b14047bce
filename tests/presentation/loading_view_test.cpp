// The loading view over a fixture pack and a loader without workers: the job walk, four requests
// at a time, loads shared with other users, failures that keep the view on its message, progress
// that never falls, the opening of the game, and the seal.

#include "presentation/loading_view.h"

#include "engine/thread_load.h"
#include "engine/tree.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

namespace {

using presentation_test::LoadingScreen;

// A loading view scene over a pack with `files` (besides the main scene's description) and a
// main scene that only marks that it was built.
struct View {
    explicit View(const std::vector<std::string> &files, std::string title = "Dravik") : s(false) {
        for (const std::string &f : files)
            s.folder.put_image(f, Image(2, 2, WHITE));
        s.folder.put("scenes/main.json", "{\"scene\": \"game\"}");
        s.screen.tree.register_scene("game", [] { return std::make_unique<Control>("Main"); });
        s.screen.tree.register_scene("loading_view",
                                     [title] { return std::make_unique<LoadingView>(title); });
    }
    LoadingView *start() {
        EXPECT_TRUE(s.screen.tree.start_scene("loading_view"));
        ref = NodeRef(s.screen.tree.current_scene());
        return ref.as<LoadingView>();
    }
    void frame() { s.screen.tree.step(1.0 / 60); }
    Dict state() { return ref.as<LoadingView>()->debug_loading_state(); }
    std::vector<std::string> failed() {
        std::vector<std::string> out;
        const Dict st = state();
        for (const Value &v : st.at("failed").as_array())
            out.emplace_back(v.as_string());
        return out;
    }

    LoadingScreen s;
    NodeRef ref;
};

TEST(LoadingView, WalksSubFoldersFirstSkipsSourceFoldersAndKeepsItsKindsOfFile) {
    presentation_test::PackFolder folder;
    for (const char *f :
         {"assets/presentation/a.png", "assets/presentation/B.PNG", "assets/presentation/c.txt",
          "assets/presentation/sub/d.wav", "assets/presentation/source/e.png",
          "assets/presentation/art/source/f.png", "assets/presentation/art/g.TTF", "assets/audio/h.wav",
          "assets/world/i.png", "assets/fonts/j.ttf", "assets/k.png"})
        folder.put(f, "x");
    const std::vector<std::string> want = {
        "assets/presentation/art/g.TTF",
        "assets/presentation/sub/d.wav",
        "assets/presentation/B.PNG",
        "assets/presentation/a.png",
        "assets/audio/h.wav",
        "assets/world/i.png",
        "scenes/main.json",
    };
    EXPECT_EQ(LoadingView::collect_jobs(folder.pack()), want);

    presentation_test::PackFolder empty;
    EXPECT_EQ(LoadingView::collect_jobs(empty.pack()), std::vector<std::string>{"scenes/main.json"});
}

TEST(LoadingView, LoadsFourAtATimeHoldsThemAndOpensTheGame) {
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i)
        files.push_back("assets/world/p" + std::to_string(i) + ".png");
    View v(files);
    LoadingView *view = v.start();
    ASSERT_TRUE(view);
    EXPECT_EQ(v.state().at("jobs").as_int64(), 10);
    EXPECT_EQ(view->open_count(), 4);
    EXPECT_EQ(v.state().at("title").as_string(), "DRAVIK");
    double last = 0;
    int64_t completed = 0;
    for (int frames = 0; v.ref && frames < 20; ++frames) {
        v.s.loads.loader.run_queued(2);
        v.frame();
        if (!v.ref)
            break;
        EXPECT_LE(view->open_count(), 4);
        const double p = v.state().at("progress").as_double();
        EXPECT_GE(p, last);
        last = p;
        completed = v.state().at("completed").as_int64();
        EXPECT_EQ(int64_t(view->warm().size()), completed); // held while the view lives
        EXPECT_EQ(dynamic_cast<Label *>(view->find("LoadingStatus"))->text(),
                  "Gathering the ashes · " + std::to_string(int(p * 100)) + "%");
    }
    EXPECT_GE(completed, 8);
    // Every job done, the game opens at the end of that frame: the main screen under the scene
    // root, the view gone.
    EXPECT_FALSE(v.ref.alive());
    EXPECT_TRUE(v.s.screen.tree.root().find_child("Main"));
}

TEST(LoadingView, SharedLoadsAreAcceptedLoadsInMemoryAreRefusedAndAFailureHoldsTheView) {
    View v({"assets/world/a.png", "assets/world/b.png", "assets/world/c.png"});
    ASSERT_TRUE(v.s.loads.table.request("assets/world/a.png")); // another user's load
    Resource held = v.s.loads.cache.get("assets/world/b.png");  // already in memory
    log_line::TestSink logs;
    LoadingView *view = v.start();
    EXPECT_EQ(view->open_count(), 3); // a, c and the main scene; b refused
    EXPECT_EQ(v.failed(), std::vector<std::string>{"assets/world/b.png"});
    for (int i = 0; i < 5; ++i) {
        v.s.loads.loader.run_queued();
        v.frame();
    }
    ASSERT_TRUE(v.ref);
    EXPECT_TRUE(v.state().at("finished").as_bool());
    EXPECT_DOUBLE_EQ(v.state().at("progress").as_double(), 1.0);
    EXPECT_EQ(dynamic_cast<Label *>(view->find("LoadingStatus"))->text(),
              "Some resources could not be loaded");
    EXPECT_TRUE(logs.contains("Morvane Tolvar presentation loading failed: [assets/world/b.png]"));
    // It stays on its message and opens nothing.
    for (int i = 0; i < 10; ++i)
        v.frame();
    EXPECT_TRUE(v.ref);
    EXPECT_FALSE(v.s.screen.tree.root().find_child("Main"));
}

TEST(LoadingView, ALoadTakenByAnotherUserFailsItsJobAndProgressNeverFalls) {
    View v({"assets/world/a.png", "assets/world/b.png"});
    v.start();
    v.frame();
    const double before = v.state().at("progress").as_double();
    // Someone else collects a.png first: the view's request is gone and the job fails.
    v.s.loads.table.take("assets/world/a.png");
    v.frame();
    EXPECT_EQ(v.failed(), std::vector<std::string>{"assets/world/a.png"});
    EXPECT_GE(v.state().at("progress").as_double(), before);
    v.s.loads.loader.run_queued();
    v.frame();
    EXPECT_TRUE(v.state().at("finished").as_bool());
    EXPECT_EQ(v.failed(), std::vector<std::string>{"assets/world/a.png"});
    v.frame();
    EXPECT_TRUE(v.ref); // the main scene loaded, but one failure keeps the message up
}

TEST(LoadingView, WithoutAnyAssetsOnlyTheMainSceneLoadsAndANamelessAppHasNoTitle) {
    View v({}, "");
    v.start();
    EXPECT_EQ(v.state().at("jobs").as_int64(), 1);
    EXPECT_EQ(v.state().at("title").as_string(), "");
    v.s.loads.loader.run_queued();
    v.frame();
    v.frame();
    EXPECT_FALSE(v.ref.alive());
    EXPECT_TRUE(v.s.screen.tree.root().find_child("Main"));
}

TEST(LoadingSeal, DrawsThePictureOrThePixelSeal) {
    for (bool art : {false, true}) {
        SCOPED_TRACE(art);
        View v(art ? std::vector<std::string>{"assets/presentation/ui/loading_seal.png"}
                   : std::vector<std::string>{});
        LoadingView *view = v.start();
        v.frame();
        auto *seal = dynamic_cast<LoadingView::LoadingSeal *>(view->find("LoadingSeal"));
        ASSERT_TRUE(seal);
        EXPECT_EQ(seal->art() != nullptr, art);
        EXPECT_GE(seal->size().y, 180);
        seal->update_draw_list();
        int rects = 0, textures = 0;
        for (const DrawCommand &cmd : seal->draw_list().commands) {
            rects += cmd.kind == DrawKind::Rect;
            textures += cmd.texture != nullptr;
        }
        EXPECT_EQ(rects, art ? 0 : 32 + 12 + 5);
        EXPECT_EQ(textures, art ? 1 : 0);
        if (art) {
            // A 2 x 2 picture grows by whole steps to fill 160: 80 times.
            EXPECT_FLOAT_EQ(seal->draw_list().commands[0].rect.size.x, 160);
        }
    }
}

} // namespace
