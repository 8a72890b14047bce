// The page kits on the real game screen, headless: lobby pages and entry windows, the notice dot,
// the multiplier row and entry plates, chips, tiles and the caption fitter, the flow chrome's
// frames and rows, and the redesign kit's cached parts and deferred skinning.

#include "ui/dungeon_kit.h"
#include "ui/flow_chrome_kit.h"
#include "ui/flow_scene_kit.h"
#include "ui/redesign_d_kit.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/canvas_item.h"
#include "engine/image.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/texture.h"
#include "engine/tree.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "support/screen_probe.h"
#include "ui/icon_fill.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dk = dungeon_kit;
namespace fk = flow_chrome_kit;
namespace rk = redesign_d_kit;
using game_run::GameRun;
using game_run::Scratch;

// A whole game run with a real main screen, built afresh by each test that needs one. Most of
// these tests open a window through the dungeon kit, add kit parts to the box it returns, run a
// frame so that layout and deferred work take effect, and then find the parts by name. The scratch
// is declared before the run because the run is built from its path and must be destroyed first.
struct Host {
    Scratch data;
    GameRun run{data.str()};
    Host() { run.frames(2); }
    MainScreen &screen() { return run.screen(); }
};

// What a button shows: its text, or the large glyph caption of a short one.
std::string caption_of(const Button &b) {
    // A button whose caption has moved to the child label has an empty text(), so the button's own
    // text is tried first and the label second. With neither, the result is an empty string.
    if (!b.text().empty())
        return b.text();
    auto *glyph = dynamic_cast<Label *>(b.find_child("GlyphCaption"));
    return glyph ? glyph->text() : "";
}

void tap(Button &b) {
    b.press();
    b.release(true);
}

TEST(DungeonKit, LobbyPagesAndEntryWindowsOpenOnTheHostModal) {
    Host h;
    // The backdrop path names no packaged picture on purpose, so the page has to open without it.
    dk::Lobby lobby = dk::lobby_page(h.screen(), "TRIALS", "TrialsLobby", "assets/none/missing_far.png");
    h.run.frames(1);
    ASSERT_NE(lobby.box, nullptr);
    // The kit builds inside the host's own modal and not in a window of its own, so the returned
    // box is the very one the screen reports.
    EXPECT_EQ(lobby.box, h.screen().modal_box());
    EXPECT_EQ(lobby.box->name(), "TrialsLobby");
    ASSERT_NE(lobby.bar, nullptr);
    EXPECT_EQ(lobby.bar->name(), "PageActions");
    EXPECT_EQ(lobby.bar->parent()->name(), "PageBar");
    // A backdrop that is not packaged is left out.
    EXPECT_EQ(h.screen().modal_panel()->find("LobbyBackdrop"), nullptr);

    // Opened while the lobby is still up, with no close in between; the box then carries the new
    // name.
    VBoxContainer *entry = dk::entry_window(h.screen(), "ENTER", "EntryBox");
    h.run.frames(1);
    EXPECT_EQ(entry->name(), "EntryBox");
    EXPECT_EQ(entry->theme_constant("separation"), 16);
    EXPECT_EQ(h.screen().overlay()->z_index(), 100);
    // arena turns a short key into a full path: "crypt" becomes the file dungeon_crypt_far.png.
    EXPECT_EQ(dk::arena("crypt"), "assets/presentation/world/depth_v1/dungeon_crypt_far.png");
}

TEST(DungeonKit, HeaderHelpersNeedAHeader) {
    Host h;
    dk::entry_window(h.screen(), "ENTER", "EntryBox");
    // The button starts in the window's body, so finding it under the header afterwards shows that
    // header_button moves a control that already has a parent.
    auto *loose = h.screen().modal_box()->make_child<Button>("Tool");
    dk::header_button(h.screen(), *loose);
    ASSERT_EQ(loose->parent(), h.screen().modal_header());
    // Before the close button, which stays last.
    EXPECT_LT(loose->index(), h.screen().modal_close()->index());
    ASSERT_NE(dk::pinned_note(h.screen(), "Read me"), nullptr);
    EXPECT_EQ(dk::header_title(h.screen().modal_header()), h.screen().modal_title_text());

    // From here on there is no window, and each helper has to cope with the missing header.
    h.screen()._close_modal();
    h.run.frames(1);
    Button other("Other");
    // The button is a local, so it must not be adopted: a tree that took it would hold an object
    // owned by this scope. The null parent shows it was left alone.
    dk::header_button(h.screen(), other);
    EXPECT_EQ(other.parent(), nullptr);
    EXPECT_EQ(dk::pinned_note(h.screen(), "Read me"), nullptr);
    EXPECT_EQ(dk::header_title(nullptr), nullptr);
    // These two calls give no result to check; with no window open they only have to return.
    dk::center_title(h.screen(), 30);
    dk::tall_window(h.screen(), 0.1);
}

TEST(DungeonKit, TheNoticeDotSitsInTheTopRightCornerAndPulses) {
    Host h;
    VBoxContainer *box = dk::entry_window(h.screen(), "ENTER", "EntryBox");
    auto *holder = box->make_child<Control>("Holder");
    holder->set_custom_minimum_size({200, 80});
    auto *dot = dynamic_cast<dk::PulseDot *>(dk::red_dot(*holder));
    ASSERT_NE(dot, nullptr);
    // A second call returns the existing dot, so code that refreshes a holder can ask again
    // without piling dots up.
    EXPECT_EQ(dk::red_dot(*holder), dot);
    EXPECT_EQ(dot->name(), "RedDot");
    h.run.frames(1);
    EXPECT_EQ(dot->size(), Vec2(16, 16));
    // The dot is 16 wide and keeps 2 from the right edge, hence the 18: in a holder 200 wide it
    // starts at x = 182.
    EXPECT_EQ(dot->position(), Vec2(holder->size().x - 18, 2));
    std::vector<float> seen;
    // The pulse is sampled over 30 frames, and only a difference between the lowest and highest
    // value is required, so its speed and shape can change without breaking the test.
    for (int i = 0; i < 30; ++i) {
        h.run.frames(1);
        seen.push_back(dot->pulse());
    }
    EXPECT_LT(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end()));
}

TEST(DungeonKit, MultipliersAndPlatesAnswerOnlyWhenAllowed) {
    Host h;
    VBoxContainer *box = dk::entry_window(h.screen(), "ENTER", "EntryBox");
    std::vector<int> picked;
    // The first callable decides which multipliers may be used and the second receives the chosen
    // one. Here 3 is refused, so its button has to exist but be disabled.
    HBoxContainer *row = dk::entry_mult(
        h.screen(), *box, "MultRow", 4, 2, [](int m) { return m != 3; }, [&](int m) { picked.push_back(m); });
    ASSERT_EQ(row->child_count(), 4);
    for (int m = 1; m <= 4; ++m) {
        SCOPED_TRACE(m);
        // Multipliers count from 1 and children from 0, so X1 is child 0.
        auto *b = dynamic_cast<Button *>(row->child(m - 1));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(caption_of(*b), "X" + std::to_string(m));
        EXPECT_EQ(b->name(), "Mult" + std::to_string(m));
        EXPECT_EQ(b->disabled(), m == 3);
        tap(*b);
    }
    // All four buttons were tapped; the missing 3 shows that a disabled one does not call back.
    EXPECT_EQ(picked, (std::vector<int>{1, 2, 4}));

    int entered = 0;
    auto plate = dk::enter_plate(
        h.screen(), "ENTER", "3/5", [&] { ++entered; }, true, "EnterTrial", true);
    Button *p = box->add(std::move(plate));
    ASSERT_NE(p->find("CountPill"), nullptr);
    // The plate starts disabled, so this tap does nothing. Its callback is already connected, and
    // enabling the button is all that the second tap needs.
    tap(*p);
    EXPECT_EQ(entered, 0);
    p->set_disabled(false);
    tap(*p);
    EXPECT_EQ(entered, 1);
}

TEST(DungeonKit, ChipsTilesAndFittedCaptions) {
    Host h;
    VBoxContainer *box = dk::entry_window(h.screen(), "ENTER", "EntryBox");
    auto *chip = box->add(dk::info_chip(h.screen(), "clock", "12:00", ui_kit::GOLD, "Time left"));
    auto *text = dynamic_cast<Label *>(chip->find("InfoChipText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "12:00");
    EXPECT_EQ(chip->tooltip, "Time left");
    // A short name is looked up and may lead to a file with quite another name, whereas something
    // that is already a path comes back unchanged.
    EXPECT_EQ(dk::icon_path("quill"), "assets/presentation/icons/ash_candle_v01.png");
    EXPECT_EQ(dk::icon_path("a/b.png"), "a/b.png");

    auto *tile = box->add(dk::amount_tile(h.screen(), window_kit::Icon("x.png"), "x12", 96));
    auto *badge = dynamic_cast<Label *>(tile->find("RowIconBadge"));
    ASSERT_NE(badge, nullptr);
    // The badge holds an amount such as "x12", which must not be sent through translation.
    EXPECT_EQ(badge->auto_translate(), AutoTranslate::Off);
    // The art takes at least 0.68 of the tile: 96 * 0.68 = 65.28, less 1 for rounding.
    EXPECT_GE(dynamic_cast<Control *>(tile->find("RewardArt"))->custom_minimum_size().x, 96 * 0.68f - 1);
    // An empty amount leaves the badge out altogether instead of adding a blank label.
    EXPECT_EQ(box->add(dk::amount_tile(h.screen(), window_kit::Icon("x.png"), "", 96))->find("RowIconBadge"),
              nullptr);

    struct Case {
        const char *text;
        float width;
    } cases[] = {{"ENTER", 400}, {"A VERY LONG CAPTION THAT CANNOT FIT", 60}};
    // The first caption has ample room and the second cannot fit in 60 even at 16. In both cases
    // the size stays between 16 and 30 and the text is kept whole, with no ellipsis.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto *label = box->add(ui_kit::label(h.screen(), c.text, 30));
        const int size = dk::fit(*label, c.text, c.width, 30, 16);
        EXPECT_GE(size, 16);
        EXPECT_LE(size, 30);
        EXPECT_EQ(label->overrun(), TextOverrun::None);
        EXPECT_EQ(label->text(), c.text);
    }
}

TEST(FlowChromeKit, FramesAndRowsKeepTheirLeastMargins) {
    // The padding asked for is raised to at least 23: 10 gives 23, while 40 stays 40.
    for (float pad : {0.0f, 10.0f, 23.0f, 40.0f}) {
        SCOPED_TRACE(pad);
        const Sides m = fk::frame_box(pad)->content_margins();
        EXPECT_EQ(m.left, std::max(pad, 23.0f));
        EXPECT_EQ(m.top, std::max(pad, 23.0f));
    }
    // Each row lists the padding asked for and the margins expected. Sideways the margin is the
    // larger of 14 and the padding; up and down it is 12 for paddings up to 20 and 18 for a
    // padding of 30.
    struct Row {
        float pad, x, y;
    } rows[] = {{0, 14, 12}, {10, 14, 12}, {20, 20, 12}, {30, 30, 18}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.pad);
        // The gold look must not shift the content, so both variants have the same margins.
        for (bool gold : {false, true}) {
            const Sides m = fk::row_box(gold, r.pad)->content_margins();
            EXPECT_EQ(m.left, r.x);
            EXPECT_EQ(m.right, r.x);
            EXPECT_EQ(m.top, r.y);
            EXPECT_EQ(m.bottom, r.y);
        }
    }
    EXPECT_EQ(fk::plaque_box(fk::PLAQUE_GEM)->content_margins().left, fk::PLAQUE_GEM);

    Host h;
    VBoxContainer *box = dk::entry_window(h.screen(), "ENTER", "EntryBox");
    // The returned column is the inside of the frame, named after the page with "Body" added; the
    // frame itself is its parent. The 12 asked for is below the least margin, so the check expects
    // 23 or more.
    VBoxContainer *body = fk::page_frame(*box, "GuildPage", 12);
    EXPECT_EQ(body->name(), "GuildPageBody");
    EXPECT_EQ(body->theme_constant("separation"), 8);
    EXPECT_GE(dynamic_cast<PanelContainer *>(body->parent())->panel_style()->content_margins().left, 23);
    fk::dress_window(h.screen());
    // The picture does not exist, so the band keeps its place under its own name but has no art
    // child.
    flow_scene_kit::scene(*box, "missing_scene.png", 120, "Band");
    h.run.frames(1);
    EXPECT_EQ(box->find("Band")->find("SceneArt"), nullptr);
    EXPECT_EQ(flow_scene_kit::art_path("a.png"), "assets/presentation/menu_art_flow_c/a.png");
}

// A part cut from a packaged picture holds the texture of the cache that read it; a tree drawn by
// another renderer, reading through its own cache, must not be handed it.
TEST(RedesignKit, APartCutFromAPictureIsKeptByTheCacheOfItsTree) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dravik_redesign_parts_" + std::to_string(::getpid()));
    // Clears whatever an earlier process with the same id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = std::string(rk::PARTS_DIR) + "panel.png";
    auto png = Image(48, 48, WHITE).encode_png();
    ASSERT_TRUE(png);
    ASSERT_TRUE(RealFileSystem(dir.string()).write_text(path, *png));
    PackFileSystem pack(dir.string());
    ManualClock clock;
    // One tree with a cache of its own. files is declared before tree, so the nodes and the boxes
    // they hold are gone before the cache is destroyed. The near node is what part_box is given to
    // find its way to this tree's cache.
    struct Side {
        ResourceCache files;
        Tree tree;
        Control *near;
        Side(FileSystem &pack, const Clock &clock) : files(pack, clock) {
            tree.set_service<ResourceCache>(&files);
            near = tree.root().make_child<Control>("Near");
        }
    };
    {
        // Both sides read the same pack, so any difference between their textures comes from the
        // caches alone. The block closes before the folder is deleted, which ends both sides
        // first.
        Side one(pack, clock), two(pack, clock);
        StyleBoxRef mine = rk::part_box("panel", 16, rk::PART_PAD, WHITE, one.near);
        StyleBoxRef theirs = rk::part_box("panel", 16, rk::PART_PAD, WHITE, two.near);
        auto *a = dynamic_cast<const StyleBoxTexture *>(mine.get());
        auto *b = dynamic_cast<const StyleBoxTexture *>(theirs.get());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->texture, one.files.texture(path));
        EXPECT_EQ(b->texture, two.files.texture(path));
        // The same file gives two textures, one for each cache. Were parts kept in one common
        // store, the second request would return the first side's box.
        EXPECT_NE(a->texture, b->texture);
        EXPECT_EQ(mine, rk::part_box("panel", 16, rk::PART_PAD, WHITE, one.near)) << "kept by its cache";
        // Without the tree's files the flat panel stands in.
        EXPECT_FALSE(dynamic_cast<const StyleBoxTexture *>(rk::part_box("panel").get()));

        // Each tree drawn by a renderer of its own shows the white picture: the first upload lets
        // the first texture's pixels go, so the second tree must not be drawing that texture.
        for (Side *side : {&one, &two}) {
            auto *framed = side->tree.root().make_child<PanelContainer>("Framed");
            framed->add_theme_stylebox_override("panel", side == &one ? mine : theirs);
            framed->set_size(Vec2(64, 64));
            auto renderer = SdlRenderBackend::software(64, 64);
            ASSERT_TRUE(renderer);
            renderer->set_pictures(false);
            // The background is black and both picture and tint are white, so a white pixel in the
            // middle can come only from the part's own texture.
            renderer->begin_frame(BLACK);
            render_canvas(side->tree.root(), *renderer);
            renderer->end_frame();
            const Image shot = renderer->read_pixels().value_or(Image());
            EXPECT_EQ(shot.get_pixel(32, 32), WHITE) << (side == &one ? "first tree" : "second tree");
        }
    }
    fs::remove_all(dir);
}

TEST(RedesignKit, PartsAreSharedAndAWindowIsSkinnedOnceAfterLayout) {
    EXPECT_EQ(rk::ink_of(nullptr), nullptr);
    // With no node there is no tree to find a cache through, yet the caller still gets a box with
    // the usual padding and need not check for null.
    EXPECT_EQ(rk::part_box("panel")->content_margins(), rk::PART_PAD) << "made even in no tree";

    Host h;
    VBoxContainer *box = dk::entry_window(h.screen(), "ENTER", "EntryBox");
    // These compare identity, not looks: the same arguments give the same box, while another part
    // name or another tint gives a different one. Holders share the box, so changing it in place
    // would show in all of them.
    EXPECT_EQ(rk::part_box("panel", 16, rk::PART_PAD, WHITE, box),
              rk::part_box("panel", 16, rk::PART_PAD, WHITE, box));
    EXPECT_NE(rk::part_box("panel", 16, rk::PART_PAD, WHITE, box),
              rk::part_box("slot", 16, rk::PART_PAD, WHITE, box));
    EXPECT_NE(rk::part_box("panel", 16, rk::PART_PAD, WHITE, box),
              rk::part_box("panel", 16, rk::PART_PAD, ui_kit::GOLD, box));
    EXPECT_EQ(rk::ink_cropped("assets/none/missing.png", box), nullptr);
    // Three panels cover the ways of being chosen: GemSlot is named in the list, Card carries a
    // row_state, and Plain has neither and must be left alone.
    auto *slot = box->make_child<PanelContainer>("GemSlot");
    auto *card = box->make_child<PanelContainer>("Card");
    card->set_meta("row_state", "done");
    auto *plain = box->make_child<PanelContainer>("Plain");
    rk::skin_deferred(*box, false, {"GemSlot"});
    // The call only schedules the work, so nothing is marked until a frame has run.
    EXPECT_FALSE(slot->has_meta(rk::SKINNED));
    h.run.frames(1);
    EXPECT_TRUE(slot->has_meta(rk::SKINNED));
    EXPECT_TRUE(card->has_meta(rk::SKINNED));
    EXPECT_FALSE(plain->has_meta(rk::SKINNED));
    // The "done" state also darkens the row, which shows as a red channel below 1.
    EXPECT_LT(card->modulate().r, 1);

    // Asked again, the window is left as the first skinning made it.
    auto *later = box->make_child<PanelContainer>("LaterSlot");
    // The list now names LaterSlot, but the box has already been skinned, so the call changes
    // nothing. Parts added afterwards are not picked up by asking again.
    rk::skin_deferred(*box, false, {"LaterSlot"});
    h.run.frames(1);
    EXPECT_FALSE(later->has_meta(rk::SKINNED));
}

// Icon filling crops by the bounds table of the screens' content set the host read on its loading
// screen; a picture the table does not name shows whole.
TEST(IconFill, CropsByTheHostsScreenContent) {
    Host h;
    // The screen's content is copied, given one more entry and swapped in whole, so the other
    // bounds stay as the host read them.
    auto content = std::make_unique<ScreenContent>(*h.screen().screen_content());
    content->icon_fill_bounds.pictures["assets/test/margined.png"] = {16, 16, 64, 64};
    ScreenProbe(h.screen()).use_screen_content(std::move(content));
    auto picture = [&](const char *name, const char *path) {
        auto *art = h.screen().make_child<TextureRect>(name);
        // The picture is solid white with no transparent margin, so a crop can come only from the
        // bounds table and not from the pixels.
        art->set_texture(Texture::create(Image(96, 96, WHITE), false, path));
        art->set_size({96, 96});
        // The screen's own pass may have watched it already.
        icon_fill::watch(*art);
        // The crop is read after a frame has run, not straight after watch.
        h.run.frames(1);
        return art;
    };
    EXPECT_EQ(picture("Margined", "assets/test/margined.png")->region(), Rect2(16, 16, 64, 64));
    // An empty region stands for the whole picture, as this path has no entry in the table.
    EXPECT_EQ(picture("Whole", "assets/test/whole.png")->region(), Rect2());
}

} // namespace
