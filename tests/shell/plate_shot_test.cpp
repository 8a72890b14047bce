// The game's buttons on their plates, headless: the packaged plate pictures under every button the
// game screen makes, probed in a shot, and the drawn plates kept where the pictures are not packaged.

#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace game_run;
namespace fs = std::filesystem;

constexpr const char *PLATES = "assets/presentation/ui/ui_v2";

// The tests' packaged root linked entry by entry, leaving out the plate pictures.
struct PlatelessPack {
    Scratch folder;
    PlatelessPack() { link(fs::path(DRAVIK_PACK_DIR), fs::path(folder.str()), ""); }
    static void link(const fs::path &from, const fs::path &to, const std::string &at) {
        fs::create_directories(to);
        const std::string plates(PLATES);
        for (const auto &entry : fs::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            const std::string path = at.empty() ? name : at + "/" + name;
            if (entry.is_directory() && plates.starts_with(path))
                link(entry.path(), to / name, path);
            else if (!(at == plates && name.starts_with("button_")))
                fs::create_symlink(entry.path(), to / name);
        }
    }
};

// The plate picture's texel (8, 24): inside its left slice, on the face below the top band.
Color plate_face(const std::string &variant) {
    PackFileSystem files(DRAVIK_PACK_DIR);
    const auto decoded =
        ResourceCache::decode_file(files, std::string(PLATES) + "/button_" + variant + ".png");
    return decoded.image ? decoded.image->get_pixel(8, 24) : Color(0, 0, 0, 0);
}

TEST(Plates, EveryButtonOfTheSettingsWindowStandsOnItsVariantsPicture) {
    // A second game screen over the same root, on a renderer of its own, shares the plates.
    for (int screen = 1; screen <= 2; ++screen) {
        SCOPED_TRACE(screen == 1 ? "first screen" : "second screen");
        Scratch data;
        GameRun run(data.str());
        create(run);
        run.screen()._show_settings();
        run.frames(1);
        struct Case {
            const char *button, *variant;
        } cases[] = {{"QUIT GAME", "warm"}, {"Down", "iron"}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.button);
            auto *button = run.find<Button>(c.button);
            ASSERT_TRUE(button);
            // The window's list scrolls and is longer than a screen: each button is brought into
            // view and shot on its own, as a player would scroll to it.
            for (Node *n = button->parent(); n; n = n->parent())
                if (auto *scroll = dynamic_cast<ScrollContainer *>(n)) {
                    scroll->ensure_control_visible(button);
                    break;
                }
            run.frames(1);
            const Image shot = run.shot("settings_plates_" + std::to_string(screen) + "_" + c.variant);
            auto *plate =
                dynamic_cast<const StyleBoxTexture *>(button->state_style(ButtonState::Normal).get());
            ASSERT_TRUE(plate && plate->texture);
            EXPECT_EQ(plate->texture->path(), std::string(PLATES) + "/button_" + c.variant + ".png");
            const Rect2 r = button->global_rect();
            const Color painted = shot.get_pixel(int(r.position.x + 8), int(r.position.y + r.size.y * 0.5f));
            const Color face = plate_face(c.variant);
            EXPECT_NEAR(painted.r, face.r, 0.03f);
            EXPECT_NEAR(painted.g, face.g, 0.03f);
            EXPECT_NEAR(painted.b, face.b, 0.03f);
        }
    }
}

TEST(Plates, APackWithoutThePicturesKeepsTheDrawnPlates) {
    PlatelessPack pack;
    Scratch data;
    GameRun run(data.str(), pack.folder.str());
    create(run);
    run.screen()._show_settings();
    run.frames(1);
    for (const char *name : {"QUIT GAME", "Down"}) {
        SCOPED_TRACE(name);
        auto *button = run.find<Button>(name);
        ASSERT_TRUE(button);
        EXPECT_TRUE(dynamic_cast<const StyleBoxFlat *>(button->state_style(ButtonState::Normal).get()));
    }
}

} // namespace
