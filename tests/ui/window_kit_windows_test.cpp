// The window kit's windows on the real game screen, headless: the frame's named parts, page sheets,
// system screens, sizes, the header's wallet and help, help cards and confirmations.

#include "ui/window_kit.h"

#include "engine/image.h"
#include "engine/ui.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "ui/button_skin_v2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace wk = window_kit;
using game_run::GameRun;
using game_run::Scratch;

// A game run whose screen is up (the creation window shows; windows opened now replace it).
struct WindowsHost {
    // Declared before run, which is built from its path and must be destroyed first.
    Scratch data;
    GameRun run;
    // The pack directory can be swapped, which the confirmation test uses to control which
    // pictures exist.
    explicit WindowsHost(std::string pack = DRAVIK_PACK_DIR) : run(data.str(), std::move(pack)) {
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
    template <class T = Control> T *find(std::string_view name) { return run.find<T>(name); }
    // Names in child order, so a comparison checks the order of the parts as well as their
    // presence.
    std::vector<std::string> child_names(Node *n) {
        std::vector<std::string> out;
        for (Node *c : n->children())
            out.push_back(c->name());
        return out;
    }
};

// The first node named `name` under `root`, as a `T`.
template <class T = Control> T *windows_under(Node *root, std::string_view name) {
    // Null for a null root, a missing node or a node of another type, so lookups can be chained
    // and checked once at the end.
    return root ? dynamic_cast<T *>(root->find(name)) : nullptr;
}

// The callback does nothing; the name is what lets a test find the button later.
wk::ButtonSpec button(std::string text, std::string name, bool primary) {
    wk::ButtonSpec b;
    b.text = std::move(text);
    b.call = [] {};
    b.name = std::move(name);
    b.primary = primary;
    return b;
}

// Visibility is asked for in the tree, so a control inside a hidden parent counts as not shown. A
// null control counts as not shown too.
bool shown(Control *c) {
    return c && c->is_visible_in_tree();
}

// Builds one window out of nearly all the kit's parts, checks what each call returns, then checks
// the finished order. The calls are deliberately not in display order, so the order checked at the
// end comes from the kit.
TEST(WindowKitWindows, TheWindowFrameAndItsToolsAreFoundByName) {
    WindowsHost h;
    MainScreen &s = h.screen();
    VBoxContainer *box = wk::window(s, "LEDGER", "LedgerWindow");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->name(), "LedgerWindow");
    EXPECT_TRUE(json::flag(box->meta(), "window_kit"));
    EXPECT_EQ(s.modal_box(), box);
    EXPECT_EQ(s.overlay_title(), "LEDGER");

    HBoxContainer *bar = wk::page_sheet(s);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->name(), "PageActions");
    EXPECT_EQ(bar->parent()->name(), "PageBar");
    // The bar's visibility follows its content, and a frame runs after each change before it is
    // checked.
    h.run.frames(1);
    EXPECT_FALSE(shown(h.find("PageBar"))) << "an empty page bar stays hidden";
    bar->add(wk::action_button(s, "claim", [] {}));
    h.run.frames(1);
    EXPECT_TRUE(shown(h.find("PageBar")));
    EXPECT_EQ(wk::page_sheet(s), bar) << "the bar is made once";

    // A null parent puts the button into the fixed footer below the scrolling body. Passing a
    // parent, as the next call does, makes a button row inside that parent instead, so the button
    // scrolls along with it.
    Button *footer = wk::footer_button(
        s, nullptr, "CONTINUE", [] {}, true, "LedgerContinue");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->parent()->name(), "WindowFixedFooter");
    Button *more = wk::footer_button(
        s, box, "MORE", [] {}, false, "", true, 300);
    EXPECT_EQ(more->parent()->name(), "FooterButtonRow");
    EXPECT_EQ(more->parent()->parent(), box);
    // The requested 300 sets the minimum width only; the height stays the kit's control height.
    EXPECT_EQ(more->custom_minimum_size(), Vec2(300, float(ui_kit::CONTROL)));
    EXPECT_TRUE(more->disabled());
    HBoxContainer *wallet = wk::header_wallet(s, "assets/icons/gold.png", 1234, "Gold");
    ASSERT_TRUE(wallet);
    // The wallet uses a shorter form than fmt_num, which groups whole numbers below a million:
    // 1234 reads "1.2K" here, not "1,234".
    EXPECT_EQ(windows_under<Label>(wallet, "WalletAmount")->text(), "1.2K");
    EXPECT_EQ(wallet->tooltip, "Gold\nOwned");
    wk::help_note(s, *box, "First. Second.");
    wk::action_row(s, *box, {button("OK", "LedgerOk", true)});
    wk::lead_art(*box, "assets/icons/ledger.png");
    box->add(wk::price_button(s, "BUY", "assets/icons/diamond.png", "300", [] {}));
    box->add(wk::action_button(s, "go", [] {}));
    // Comes after the content, since it places one spacer before and one after what the body
    // holds. Anything added later would land behind the second spacer.
    wk::center_body(*box);
    h.run.frames(2);

    // The header: title band, wallet, then help before close; a rule, the body, the footer, the bar.
    EXPECT_EQ(h.child_names(s.modal_header()),
              (std::vector<std::string>{"WindowTitleBand", "HeaderWallet", "WindowHelp", "WindowClose"}));
    EXPECT_EQ(s.modal_header()->name(), "ModalHeader");
    // The page bar was made before the footer, yet it must stand below it.
    EXPECT_EQ(h.child_names(s.modal_column()),
              (std::vector<std::string>{"ModalHeader", "ModalRule", "ModalScroll", "WindowFixedFooter",
                                        "PageBar"}));
    for (const char *name : {"ModalHeader", "ModalTitle", "WindowTitleBand", "WindowClose", "PageBar",
                             "PageActions", "WindowFixedFooter", "WindowActions", "BodySpacer", "LeadArt",
                             "ActionCaption", "PriceCaption", "PriceRow", "PriceAmount"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(shown(h.find(name)));
    }
    EXPECT_EQ(h.find<Label>("ModalTitle")->parent()->name(), "WindowTitleBand");
    // The help and close glyph buttons are alike.
    EXPECT_EQ(h.find("WindowHelp")->custom_minimum_size(), h.find("WindowClose")->custom_minimum_size());
    EXPECT_EQ(h.find("WindowHelp")->tooltip, "Details");
    EXPECT_EQ(wk::page_close(s), s.modal_close());
    EXPECT_EQ(box->find("BodySpacer")->index(), 0);
    // The first spacer has the exact name; its sibling at the end is matched by prefix only,
    // because its name may carry a suffix that keeps the two apart.
    EXPECT_TRUE(box->child(-1)->name().starts_with("BodySpacer"));
}

// A window of list cards, a few hundred controls.
VBoxContainer *card_window(MainScreen &s) {
    // Twenty cards, each with a progress bar and an action, make the window heavy enough for
    // leftovers to show. Task5, for example, is titled "Defeat 25 enemies" and stands at 5 of 20.
    VBoxContainer *box = wk::window(s, "TASKS", "TaskWindow");
    for (int i = 0; i < 20; ++i) {
        wk::CardSpec c;
        c.name = "Task" + std::to_string(i);
        c.title = "Defeat " + std::to_string(20 + i) + " enemies";
        c.subtitle = "Road of ash";
        c.progress = std::make_pair(double(i), 20.0);
        wk::ActionSpec a;
        a.state = "go";
        c.action = a;
        wk::list_card(s, *box, c);
    }
    return box;
}

// Windows opened and closed all session long leave nothing behind: not in the tree, not alive, and
// not as calls or layout requests queued for nodes that are gone, whether frames run in between
// or many windows replace each other before the next frame.
TEST(WindowKitWindows, OpeningAndClosingWindowsLeavesNothingBehind) {
    for (bool frames : {true, false}) {
        SCOPED_TRACE(frames ? "a frame after each" : "no frame in between");
        WindowsHost h;
        MainScreen &s = h.screen();
        Tree &tree = h.run.app().tree();
        // The creation window is closed first, so the counts below describe a screen without any
        // window.
        s._close_modal();
        h.run.frames(2);
        const int64_t nodes = tree.node_count();
        // Counted apart from the tree: a node that was taken out but not destroyed is missing from
        // node_count yet still shows up here.
        const int64_t objects = Node::live_count();
        card_window(s);
        h.run.frames(1);
        // The cost of one window, used for the bound further down. The check after it makes sure
        // the window is big enough for the test to mean something.
        const int64_t window_nodes = tree.node_count() - nodes;
        ASSERT_GT(window_nodes, 200);
        s._close_modal();
        h.run.frames(1);
        EXPECT_EQ(tree.node_count(), nodes);

        constexpr int CYCLES = 250;
        for (int i = 0; i < CYCLES; ++i) {
            card_window(s);
            if (frames)
                h.run.frames(1);
            s._close_modal();
            if (frames)
                h.run.frames(1);
            else
                tree.flush_frees();
        }
        EXPECT_EQ(tree.node_count(), nodes);
        EXPECT_EQ(Node::live_count(), objects);
        // What is still queued is at most a couple of windows' worth, never one entry per window.
        const size_t bound = size_t(4 * window_nodes) + 2048;
        EXPECT_LT(tree.pending_calls(), bound);
        ASSERT_TRUE(s.ui());
        EXPECT_LT(s.ui()->queued(), bound);
        // A single frame must drain both queues completely, and doing so must not bring any nodes
        // back.
        h.run.frames(1);
        EXPECT_EQ(tree.pending_calls(), 0u);
        EXPECT_EQ(s.ui()->queued(), 0u);
        EXPECT_EQ(tree.node_count(), nodes);
    }
}

TEST(WindowKitWindows, HelpGoesIntoTheHeaderOnceThenIntoARowOfItsParent) {
    WindowsHost h;
    MainScreen &s = h.screen();
    VBoxContainer *box = wk::window(s, "GUIDE", "GuideWindow");
    // The header has room for one help button. The second note for the same body finds it taken
    // and gets a row of its own inside the body.
    Button *first = wk::help_note(s, *box, "One.");
    Button *second = wk::help_note(s, *box, "Two.");
    auto *card = box->make_child<VBoxContainer>("Card");
    Button *third = wk::help_note(s, *card, "Three.");
    EXPECT_EQ(first->parent(), s.modal_header());
    EXPECT_EQ(second->parent()->name(), "WindowHelpRow");
    EXPECT_EQ(second->parent()->parent(), box);
    EXPECT_EQ(third->parent()->parent(), card) << "a parent that is not the body keeps its help";
    EXPECT_EQ(static_cast<HBoxContainer *>(second->parent())->alignment(), BoxAlign::End);
}

TEST(WindowKitWindows, ReopeningUnderTheSameTitleKeepsTheScroll) {
    WindowsHost h;
    MainScreen &s = h.screen();
    // Thirty cards, so that the body is taller than its window and can scroll.
    auto fill = [&](VBoxContainer *box) {
        for (int i = 0; i < 30; ++i) {
            wk::CardSpec spec;
            spec.title = "Row " + std::to_string(i);
            wk::list_card(s, *box, spec);
        }
    };
    fill(wk::window(s, "MAIL", "MailWindow"));
    h.run.frames(2);
    s.modal_scroll()->set_scroll_vertical(400);
    // Read back instead of assuming 400, since the position may be limited by the content's
    // height. The check that it is above 0 keeps the comparison below from passing with a window
    // that did not scroll.
    const float kept = s.modal_scroll()->scroll_vertical();
    ASSERT_GT(kept, 0);
    // The title ties the position to the window: the same title gets it back once the new content
    // is laid out, while a different title starts at the top.
    fill(wk::window(s, "MAIL", "MailWindow"));
    h.run.frames(2);
    EXPECT_FLOAT_EQ(s.modal_scroll()->scroll_vertical(), kept);
    fill(wk::window(s, "OTHER", "OtherWindow"));
    h.run.frames(2);
    EXPECT_EQ(s.modal_scroll()->scroll_vertical(), 0);
    // A compact window grows with its list up to its cap and scrolls past it.
    EXPECT_LE(wk::room(s), std::floor(h.run.app().view_size().y * 0.62f) + 1);
    EXPECT_GT(wk::room(s), 220);
}

TEST(WindowKitWindows, SystemScreenWindowsCoverTheScreen) {
    struct Case {
        std::string title, name;
        bool system;
    };
    // A name has to match as a whole: "NoviceDiaryNotes" begins like a system screen's name but
    // stays an ordinary window. The ordinary rows follow the system ones in the same host, so they
    // also show that the system state is dropped when a window is replaced.
    const std::vector<Case> cases = {
        {"DIARY", "NoviceDiary", true},
        {"LEDGER", "DrillLedgerWindow", true},
        {"FAMILIAR", "FamiliarWindow", true},
        {"SPIRITS", "AnyWindow", true}, // a system title alone does it too
        {"MAIL", "MailWindow", false},
        {"NOTES", "NoviceDiaryNotes", false},
    };
    WindowsHost h;
    MainScreen &s = h.screen();
    const Vec2 view = h.run.app().view_size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wk::window(s, c.title, c.name);
        // Pinning is requested for both kinds. An ordinary window must then start at 300 or lower
        // down, while a system screen keeps its place at the origin.
        wk::pin_top(s, 300);
        h.run.frames(2);
        EXPECT_EQ(s.system_screen(), c.system);
        const Rect2 panel = s.modal_panel()->global_rect();
        const Vec2 close = s.modal_close()->size();
        if (c.system) {
            EXPECT_EQ(panel.size, view);
            EXPECT_EQ(panel.position, Vec2(0, 0)) << "pinning leaves a system screen alone";
            EXPECT_EQ(close, Vec2(80, 80));
            HBoxContainer *bar = wk::_page_actions(s);
            // The minimum size is read straight after the add, with no frame between: the action
            // row of a system screen enlarges a small button as it goes in.
            Button *b = bar->add(widgets::small_button(s.kit(), "FORGE", [] {}));
            EXPECT_EQ(b->custom_minimum_size(), wk::SYSTEM_ACTION_MIN);
        } else {
            EXPECT_LT(panel.size.x, view.x);
            EXPECT_GE(panel.position.y, 300);
            EXPECT_EQ(close.y, float(ui_kit::TOUCH));
        }
    }
}

TEST(WindowKitWindows, PageSheetsAndLockedSizes) {
    WindowsHost h;
    MainScreen &s = h.screen();
    const Vec2 view = h.run.app().view_size();
    s._close_modal();
    EXPECT_EQ(wk::room(s), 0) << "no window";
    // Without a window: a row in no window.
    HBoxContainer *loose = wk::page_sheet(s);
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->name(), "PageActions");
    EXPECT_EQ(s.overlay(), nullptr);
    EXPECT_FALSE(loose->is_visible_in_tree());
    loose->add(widgets::small_button(s.kit(), "A", [] {}));
    // The frame shows that a button in such a loose row does no harm when the screen goes on
    // running.
    h.run.frames(1);

    wk::window(s, "SHEET", "SheetWindow");
    // The fraction is where the sheet's top edge goes, measured from the top of the view. At a
    // view height of 1000 it starts at 250 and is 750 high.
    wk::page_sheet(s, 0.25);
    h.run.frames(2);
    Rect2 panel = s.modal_panel()->global_rect();
    EXPECT_EQ(panel.position.y, std::floor(view.y * 0.25f));
    EXPECT_EQ(panel.position.y + panel.size.y, view.y) << "a sheet reaches the bottom edge";
    EXPECT_EQ(panel.size.x, view.x - 2 * wk::SHEET_SIDE);
    EXPECT_GT(wk::room(s), view.y * 0.5f);

    wk::window(s, "LOCKED", "LockedWindow");
    wk::lock_size(s, 500);
    h.run.frames(2);
    EXPECT_EQ(s.modal_panel()->size().y, 500);
    // Without a height the lock means the full view. The room for content stays smaller than that,
    // since the header shares the panel.
    wk::lock_size(s);
    h.run.frames(2);
    EXPECT_EQ(s.modal_panel()->size().y, view.y);
    EXPECT_LT(wk::room(s), view.y);
}

TEST(WindowKitWindows, AHeaderWalletNeedsAWindow) {
    WindowsHost h;
    MainScreen &s = h.screen();
    s._close_modal();
    // Each of these needs an open window to attach to and answers null when there is none, so
    // callers have to expect that.
    EXPECT_EQ(wk::header_wallet(s, "assets/icons/gold.png", 5, "Gold"), nullptr);
    EXPECT_EQ(wk::fixed_footer(s), nullptr);
    EXPECT_EQ(wk::footer_button(s, nullptr, "GO", [] {}), nullptr);
    EXPECT_EQ(wk::_page_actions(s), nullptr);
    wk::window(s, "VAULT", "VaultWindow");
    HBoxContainer *w = wk::header_wallet(s, "assets/icons/gold.png", 2.5e6, "Gold", "VaultGold");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->name(), "VaultGold");
    EXPECT_EQ(windows_under<Label>(w, "WalletAmount")->text(), "2.5M");
    EXPECT_EQ(windows_under<TextureRect>(w, "WalletIcon")->custom_minimum_size(),
              Vec2(wk::WALLET_ICON, wk::WALLET_ICON));
}

TEST(WindowKitHelp, TextsAreCutIntoSentencesAndLines) {
    struct Case {
        std::string text;
        std::vector<std::string> cards;
    };
    // A sentence ends at its mark only when white space or the end of the text follows. So "1.5"
    // stays whole, "Wait..." keeps its three dots, and two Chinese sentences with no space between
    // them share a card. A line break always cuts. Pieces are trimmed and empty ones dropped,
    // which is why "  padded .  " followed by blank lines gives one card.
    const std::vector<Case> cases = {
        {"", {}},
        {"One sentence.", {"One sentence."}},
        {"Strike first! Then wait? Rest.", {"Strike first!", "Then wait?", "Rest."}},
        {"Version 1.5 is here. Enjoy", {"Version 1.5 is here.", "Enjoy"}},
        {"Wait... then go.", {"Wait...", "then go."}},
        {"Line one\nLine two. Three.", {"Line one", "Line two.", "Three."}},
        {"  padded .  \n\n", {"padded ."}},
        {"第一。第二。 Third", {"第一。第二。", "Third"}},
        {"第一。", {"第一。"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wk::_help_sentences(c.text), c.cards);
    }
}

TEST(WindowKitHelp, CardsShowOnePerSentenceWithTheirIconsAndAnyTapClosesThem) {
    WindowsHost h;
    MainScreen &s = h.screen();
    VBoxContainer *box = wk::window(s, "GUIDE", "GuideWindow");
    // Three sentences but two icons: icons are matched to sentences by position, so the third card
    // has none. The line break separates the last sentence just as a space would.
    wk::help_note(s, *box, "Gold buys gear. Gems buy time.\nKeys open chests.",
                  {"assets/icons/gold.png", "assets/icons/gem.png"});
    h.run.frames(2);
    h.run.tap("WindowHelp");
    h.run.frames(1);
    Control *cards = h.find("HelpCards");
    ASSERT_TRUE(shown(cards));
    EXPECT_EQ(cards->parent(), &s);
    // The cards are a child of the screen, not of the window, and need a higher layer to cover it.
    EXPECT_GT(cards->z_index(), s.overlay()->z_index());
    EXPECT_EQ(windows_under<Label>(cards->find("HelpCard3"), "HelpCardText")->text(), "Keys open chests.");
    EXPECT_EQ(cards->find("HelpCard4"), nullptr);
    EXPECT_TRUE(cards->find("HelpCard1")->find("HelpCardIcon"));
    EXPECT_TRUE(cards->find("HelpCard2")->find("HelpCardIcon"));
    EXPECT_FALSE(cards->find("HelpCard3")->find("HelpCardIcon")) << "no icon of that index";
    // The first icon leads; without icons the guide book does.
    EXPECT_EQ(cards->find("LeadArt")->get_meta("art").as_string(), "assets/icons/gold.png");
    // Raw pointer events near the screen's corner instead of a tap on a named control, since
    // closing must not depend on hitting a card.
    h.run.input().pointer_down({20, 20});
    h.run.input().pointer_up({20, 20});
    h.run.frames(1);
    EXPECT_EQ(h.find("HelpCards"), nullptr);
    EXPECT_TRUE(s.overlay()) << "the window under the cards stays";
    Control *again = wk::help_cards(s, "Alone.");
    EXPECT_EQ(std::string_view(again->find("LeadArt")->get_meta("art").as_string()), wk::GUIDE_BOOK_ICON);
    // The previous cards are still open. After a frame just one set may remain, so a new call
    // replaces the old set instead of stacking on it.
    wk::help_cards(s, "Replaced.");
    h.run.frames(1);
    EXPECT_EQ(s.find_all("HelpCards", false).size(), 1u);
}

// A packaged root: the shipped content and fonts, and one picture of our own.
struct ArtRoot {
    // The process id keeps test processes running side by side from sharing, and deleting, the
    // same directory.
    fs::path path = fs::temp_directory_path() / ("dravik_kit_pack_" + std::to_string(::getpid()));
    static constexpr const char *PICTURE = "assets/test/lead.png";
    ArtRoot() {
        // Clears what an earlier run with the same process id may have left behind; creating the
        // links would fail if they already existed.
        fs::remove_all(path);
        fs::create_directories(path / "assets/test");
        // Linked rather than copied. Removing the root later deletes the links themselves and
        // leaves the shipped directories untouched.
        fs::create_directory_symlink(fs::path(DRAVIK_PACK_DIR) / "data", path / "data");
        fs::create_directory_symlink(fs::path(DRAVIK_PACK_DIR) / "assets/fonts", path / "assets/fonts");
        Image(8, 8, Color(1, 0, 0, 1)).save_png((path / PICTURE).string());
    }
    ~ArtRoot() { fs::remove_all(path); }
};

TEST(WindowKitConfirm, TheLeadArtIsTheGivenPictureElseChosenByTheOkName) {
    struct Case {
        std::string art, ok_name;
        std::string lead; // "" for none
        std::string glow;
    };
    // The given picture wins if the pack has it. Otherwise the OK button's name decides:
    // "LeaveEncounterConfirm" brings the battle glyph with its own glow, and "ResetConfirm" brings
    // no art at all. A missing file is treated just like an empty path.
    const std::vector<Case> cases = {
        {ArtRoot::PICTURE, "LeaveEncounterConfirm", ArtRoot::PICTURE, "ecb85e"},
        {"assets/test/missing.png", "LeaveEncounterConfirm", std::string(wk::BATTLE_GLYPH), "e0603a"},
        {"", "LeaveEncounterConfirm", std::string(wk::BATTLE_GLYPH), "e0603a"},
        {"assets/test/missing.png", "ResetConfirm", "", ""},
        {"", "ResetConfirm", "", ""},
    };
    // Declared before the host, so the directory still exists while the run is being taken down.
    ArtRoot root;
    WindowsHost h(root.path.string());
    MainScreen &s = h.screen();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.art + " / " + c.ok_name);
        VBoxContainer *box = wk::window(s, "LEAVE?", "LeaveWindow");
        int ok = 0, cancel = 0;
        HBoxContainer *row = wk::confirm(
            s, *box, "Leave the encounter?", "LEAVE", [&] { ++ok; }, "KEEP FIGHTING", [&] { ++cancel; },
            c.ok_name, "LeaveEncounterCancel", c.art);
        h.run.frames(2);
        auto *lead = windows_under<TextureRect>(box, "LeadArt");
        if (c.lead.empty()) {
            EXPECT_EQ(lead, nullptr);
        } else {
            ASSERT_TRUE(lead);
            EXPECT_EQ(lead->get_meta("art").as_string(), c.lead);
            EXPECT_EQ(lead->get_meta("glow").as_string(), c.glow);
            // The battle glyph is chosen by name even though this root does not contain it. The
            // art mark is set then, but there is no texture.
            EXPECT_EQ(bool(lead->texture()), c.lead == ArtRoot::PICTURE) << "only a packaged file is shown";
        }
        EXPECT_EQ(row->name(), "WindowActions");
        auto *yes = windows_under<Button>(row, std::string_view(c.ok_name));
        auto *no = windows_under<Button>(row, "LeaveEncounterCancel");
        ASSERT_TRUE(yes && no);
        // The confirming button takes the "ember" skin and the other one "iron", so the two are
        // told apart by look as well as by name.
        EXPECT_EQ(yes->state_style(ButtonState::Normal), button_skin_v2::box("ember", "normal"));
        EXPECT_EQ(no->state_style(ButtonState::Normal), button_skin_v2::box("iron", "normal"));
        EXPECT_EQ(windows_under<Label>(box, "ConfirmMessage")->text(), "Leave the encounter?");
        h.run.tap(c.ok_name);
        // The first tap must leave the window open for this one to land. The callbacks here only
        // count, so closing after a choice is up to the caller.
        h.run.tap("LeaveEncounterCancel");
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(cancel, 1);
    }
}

TEST(WindowKitWindows, ThePlaqueTitleCentresTheTitleOnAPlate) {
    WindowsHost h;
    MainScreen &s = h.screen();
    wk::window(s, "STAGES", "StageWindow");
    // No new label is made: the window's existing title is restyled and returned, and the flat
    // plate is put on the band around it. Without a window there is no title to work on, so the
    // result is null.
    Label *title = wk::plaque_title(s);
    ASSERT_EQ(title, s.modal_title_text());
    EXPECT_EQ(title->horizontal_alignment(), TextAlign::Center);
    auto *band = h.find<PanelContainer>("WindowTitleBand");
    EXPECT_TRUE(dynamic_cast<const StyleBoxFlat *>(band->panel_style().get()));
    s._close_modal();
    EXPECT_EQ(wk::plaque_title(s), nullptr);
}

} // namespace
