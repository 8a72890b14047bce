/*
 * Drives text fields through an input router and checks the resulting text, focus and signals. A
 * small form holds a tree, a router and two fields; taps choose the focus owner, and text and key
 * events then go to the field that has it. Changes and submits of the first field are collected in
 * order, so a test can compare the whole history as well as the final text.
 */
#include "engine/text_field.h"

#include "engine/input.h"
#include "engine/ui.h"
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tree is declared first because the context and the router are built from it; members are
// initialised in declaration order and destroyed in reverse.
struct Form {
    Tree tree;
    UiContext ui{tree};
    InputRouter router{tree};
    TextField *name = nullptr;
    TextField *note = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> submits;

    Form() {
        auto *root = tree.root().make_child<Control>("Form");
        root->set_rect(Rect2(0, 0, 720, 1280));
        name = root->make_child<TextField>("Name");
        name->set_rect(Rect2(0, 0, 400, 60));
        note = root->make_child<TextField>("Note");
        note->set_rect(Rect2(0, 100, 400, 60));
        name->text_changed.connect([this](const std::string &t) { changes.push_back(t); });
        name->text_submitted.connect([this](const std::string &t) { submits.push_back(t); });
        tree.step(1.0 / 60);
    }
    void tap(Vec2 at) {
        router.pointer_down(at);
        router.pointer_up(at);
    }
};

TEST(TextField, MaximumLengthCountsCodePointsNotBytes) {
    struct Case {
        std::string name;
        std::string start;
        int caret;
        std::string typed;
        std::string want;
    };
    // A limit of five: "é" and "ö" are two bytes, "語" three, "😀" four.
    const std::vector<Case> cases = {
        {"set text is cut to whole letters", "héllo wörld", 0, "", "héllo"},
        {"typing stops at the limit", "", 0, "héllo wörld", "héllo"},
        {"four-byte letters count once", "😀😀", 2, "😀😀😀😀", "😀😀😀😀😀"},
        {"a full field takes nothing", "語語語語語", 5, "a", "語語語語語"},
        {"typing in the middle keeps the tail", "ab", 1, "語語語語", "a語語語b"},
        {"line breaks and tabs are not one-line text", "", 0, "a\nb\tc\r", "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        f.name->set_max_length(5);
        // The limit is set before the text, so the first case is already cut here, while the
        // others start within five letters.
        f.name->set_text(c.start);
        f.name->set_caret(c.caret);
        f.name->grab_focus();
        f.router.text(c.typed);
        EXPECT_EQ(f.name->text(), c.want);
        EXPECT_LE(utf8_length(f.name->text()), 5u);
    }
    Form f;
    f.name->set_text("ağaçlık dünya");
    f.name->set_max_length(5);
    // Lowering the limit cuts text that is already there: ğ and ç count once each, so five letters
    // remain, and the cut is reported as a second change.
    EXPECT_EQ(f.name->text(), "ağaçl");
    EXPECT_EQ(f.changes, (std::vector<std::string>{"ağaçlık dünya", "ağaçl"}));
}

TEST(TextField, KeysEditAtTheCaretAndEnterSubmits) {
    Form f;
    f.tap({50, 30});
    ASSERT_TRUE(f.name->has_focus());
    f.router.text("pöst");
    // The caret stands at 4 after typing; two steps left bring it to 2, between ö and s.
    f.router.key(SDLK_LEFT);
    f.router.key(SDLK_LEFT);
    f.router.key(SDLK_BACKSPACE); // the ö
    f.router.key(SDLK_HOME);
    f.router.key(SDLK_DELETE); // the p
    f.router.text("h");
    f.router.key(SDLK_END);
    f.router.text("!");
    EXPECT_EQ(f.name->text(), "hst!");
    f.router.key(SDLK_RETURN);
    f.router.key(SDLK_KP_ENTER);
    EXPECT_EQ(f.submits, (std::vector<std::string>{"hst!", "hst!"}));
    // A call that alters the text adds one entry: four letters typed together arrive as one
    // change, while the caret keys add none.
    EXPECT_EQ(f.changes, (std::vector<std::string>{"pöst", "pst", "st", "hst", "hst!"}));
}

TEST(TextField, FocusMovesBetweenFieldsAndKeysFollowIt) {
    Form f;
    f.tap({50, 130});
    EXPECT_TRUE(f.note->has_focus());
    EXPECT_FALSE(f.name->has_focus());
    f.tap({50, 30});
    EXPECT_TRUE(f.name->has_focus());
    EXPECT_FALSE(f.note->has_focus());
    f.router.text("x");
    EXPECT_EQ(f.name->text(), "x");
    EXPECT_EQ(f.note->text(), "");
    // A field that leaves the tree lets the focus go.
    f.name->queue_free();
    f.tree.step(1.0 / 60);
    EXPECT_EQ(f.router.focus_owner(), nullptr);
}

TEST(TextField, ReadOnlyAndHiddenFieldsNeverTakeTheFocus) {
    Form f;
    f.name->set_editable(false);
    f.tap({50, 30});
    EXPECT_FALSE(f.name->has_focus());
    f.router.text("x");
    EXPECT_EQ(f.name->text(), "");
    f.note->hide();
    f.note->grab_focus();
    EXPECT_FALSE(f.note->has_focus());
}

TEST(TextField, KeyboardHeightIsZeroUntilTheDeviceReportsOne) {
    Form f;
    EXPECT_EQ(keyboard_px(&f.tree), 0);
    f.router.set_keyboard_px(800);
    EXPECT_EQ(keyboard_px(&f.tree), 800);
    // The 800 belongs to the tree the router was built on; a tree without a router still answers
    // 0.
    Tree bare;
    EXPECT_EQ(keyboard_px(&bare), 0);
}

} // namespace
