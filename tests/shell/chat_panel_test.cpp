// The chat in the running game on the emulated server: a rival device's message arriving in the
// docked panel and on the strip, the panel's modes and placement, following the newest row, the rows
// by kind and their translation, sending, stickers, shared skill sets with their undo, the blocked
// list, the strip's looks, and the panel and strip inside the screen at every size players use.

#include "cloud/chat_channels.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "cloud/social_words.h"
#include "combat/combat_state.h"
#include "debug/online_scenes.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "presets/battle_presets.h"
#include "presets/chat_build_writes.h"
#include "screens/cloud/chat_input.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/chat_rows.h"
#include "screens/cloud/player_info_ui.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "ui/hud_gate.h"
#include "ui/mobile_touch_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// A root of the built-in word list that the filter masks.
std::string masked_root() {
    // Picks the word at run time, so no test has to spell it out. It must be at least four
    // lower-case letters and must really be changed by the filter inside a sentence; an empty
    // result means none fits, which callers assert against.
    for (std::string_view r : social_words::PROFANITY)
        if (r.size() >= 4 && std::all_of(r.begin(), r.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
            social_rules::filter_text("say " + std::string(r)) != "say " + std::string(r))
            return std::string(r);
    return {};
}

// A message as the chat node receives it. The name follows from the uid, so "u2" speaks as "Pu2",
// and an empty uid gives an empty name. A time of 0 stands for the default of 1000.
Dict message(const std::string &id, const std::string &uid, const std::string &text,
             const std::string &kind = "text", int64_t at = 0) {
    return Dict{{"id", id},     {"uid", uid},   {"name", uid.empty() ? "" : "P" + uid},
                {"kind", kind}, {"text", text}, {"created_at", at ? at : int64_t(1000)}};
}

// One game with a created character, driven through its named nodes. The helpers that act run a
// few frames afterwards, so that the tree has caught up before a test reads it.
struct Chat {
    Scratch data;
    // Built from the scratch folder's path, so it must stay declared after it.
    GameRun run{data.str()};
    // The last time stamped by hear(), which counts up before use: the first message stamped gets
    // 1001.
    int64_t at = 1000;
    Chat() {
        game_run::create(run);
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    // Works only while the backend is the emulated server; the cast result is used without a
    // check.
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    OnlineSocial &social() { return cloud().social(); }
    void sign_in() {
        // Skipped when the account is already signed in, so tests may call this without knowing
        // the state the game started in.
        if (!cloud().signed_in())
            cloud().sign_in();
        run.frames(3);
    }
    void open() {
        chat_panel::open(screen());
        run.frames(3);
    }
    // The rival speaks, then the server's clock moves past the rival's send gap.
    Dict rival(std::string_view text) {
        const Dict said = online_scenes::rival_says(mock(), *screen().services().clock, text);
        run.frames(2);
        // The server's answer, with "ok" and, on a refusal, "error_code", so a test can tell a
        // refused message from one that failed to show.
        return said;
    }
    // Messages heard on the world channel, straight into the node as a listener hands them.
    void hear(List messages, const std::string &channel = "world") {
        // Only messages without a time are stamped here. Those built by message() already carry
        // one and keep it.
        for (Value &v : messages)
            if (v.is_object() && !v.get_object().contains("created_at"))
                v.get_object()["created_at"] = ++at;
        // Goes past the server, which therefore does not know these messages: the panel can show
        // them, but a request about one of them finds nothing there.
        social()._on_chat(Dict{{"channel", channel}, {"ok", true}, {"messages", messages}});
        run.frames(3);
    }
    // The bubble texts in list order. Rows without such a label are left out, and a missing list
    // gives an empty result too, so an empty result alone does not show that the panel is open.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        if (Node *list = run.find("ChatList"))
            for (Node *row : list->children())
                if (auto *text = dynamic_cast<Label *>(row->find("ChatBubbleText")))
                    out.push_back(text->text());
        return out;
    }
    std::string label(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    std::string wish(const char *owner) {
        const auto it = social().chat_wishes().find(owner);
        return it == social().chat_wishes().end() ? "<none>" : it->second;
    }
    // The message is read from the toast's tooltip; no toast reads as empty text.
    std::string toast() { return screen().toast() ? screen().toast()->tooltip : ""; }
    // Sends the way a player does, through the field and the button, so the panel's own checks
    // run. The panel must be open, since neither node is tested for null.
    void type_and_send(const std::string &text) {
        run.find<TextField>("ChatInput")->set_text(text);
        run.find<Button>("ChatSend")->pressed.emit();
        run.frames(2);
    }
    // Looked up afresh on each call, so a caller is not left holding a node that the panel has
    // since rebuilt. The panel must be open.
    ScrollContainer &scroll() { return *run.find<ScrollContainer>("ChatScroll"); }
    Control &frame() { return *run.find<Control>("ChatPanelFrame"); }
    int panels() {
        int n = 0;
        // A panel already queued for freeing is still a child for a while, so it is not counted.
        for (Node *child : screen().children())
            if (child->name() == chat_panel::PANEL_NAME && !child->queued_for_freeing())
                ++n;
        return n;
    }
    // The row of message `id`.
    Node *row_of(const std::string &id) {
        // Rows carry their message's id as metadata. A row without a string there matches nothing,
        // and an unknown id gives null.
        if (Node *list = run.find("ChatList"))
            for (Node *row : list->children())
                if (const Value v = row->get_meta("message_id"); v.is_string() && v.get_string() == id)
                    return row;
        return nullptr;
    }
};

} // namespace

TEST(ChatRows, WhatMayBeTranslatedTheTagAndTheBubblesWidth) {
    struct Case {
        const char *what;
        Dict message;
        bool translatable;
    };
    // The first two may be translated, the second showing that a missing kind counts as text. Each
    // of the others departs from the first in one respect: its author, kind, id or text.
    const Case cases[] = {
        {"another player's text", message("m1", "u2", "hello"), true},
        {"a text without a kind", Dict{{"id", "m1"}, {"uid", "u2"}, {"text", "hello"}}, true},
        {"own text", message("m1", "me", "hello"), false},
        {"sticker", message("m1", "u2", "bearer_wave", "sticker"), false},
        {"skill set", message("m1", "u2", "Skill set", "build"), false},
        {"system line", message("m1", "u2", "news", "system"), false},
        {"no id", message("", "u2", "hello"), false},
        {"no author", message("m1", "", "hello"), false},
        {"blank text", message("m1", "u2", "   "), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chat_rows::can_translate(c.message, "me"), c.translatable) << c.what;

    // The tag is the language part before "-" or "_", in capitals, and only if that part is two
    // letters: "zh-TW" gives ZH, while "abcd", "1x", "_x" and an empty source give a question
    // mark.
    const std::pair<const char *, const char *> tags[] = {
        {"pt_BR", "PT"}, {"zh-TW", "ZH"}, {"", "?"}, {"en", "EN"}, {"abcd", "?"}, {"1x", "?"}, {"_x", "?"}};
    for (const auto &[source, tag] : tags)
        EXPECT_EQ(chat_rows::tag_of(source), tag) << source;

    EXPECT_FALSE(chat_rows::wraps(chat_rows::BUBBLE_MAX)) << "exactly 440 stays on one line";
    EXPECT_TRUE(chat_rows::wraps(chat_rows::BUBBLE_MAX + 1));
    // The reserve comes off the limit first: 440 less 48 leaves 392, so a width of 400 wraps here
    // although it would fit without the reserve.
    EXPECT_TRUE(chat_rows::wraps(400, chat_rows::TRANSLATE_RESERVE)) << "a translation wraps beyond 392";
}

TEST(ChatInput, ComposingASetAndTheUndoLine) {
    const List six{Value("skill_a"), Value("skill_b"), Value("skill_c"),
                   Value("skill_d"), Value("skill_e"), Value("skill_f")};
    List five = six;
    five.pop_back();
    // Clearing goes by position. Taking out the last entry leaves no trailing gap, while an
    // earlier one becomes an empty string so that the skills after it keep their places.
    EXPECT_EQ(chat_input::pick_clear(six, 5), five) << "the last entry shortens the set";
    List gap = six;
    gap[2] = Value("");
    EXPECT_EQ(chat_input::pick_clear(six, 2), gap) << "a middle entry leaves a gap";
    List filled = gap;
    filled[2] = Value("skill_x");
    // An added skill goes into the gap before the set is made longer.
    EXPECT_EQ(chat_input::pick_add(gap, "skill_x"), filled) << "the next skill fills the gap";
    EXPECT_EQ(chat_input::pick_add(six, "skill_a"), six) << "a skill already in the set changes nothing";
    List ten = six;
    // Four more bring the set to ten, the most it holds.
    for (const char *id : {"skill_g", "skill_h", "skill_i", "skill_j"})
        ten.push_back(Value(id));
    EXPECT_EQ(chat_input::pick_add(ten, "skill_k"), ten) << "a full set takes nothing";

    const std::pair<int64_t, const char *> lines[] = {{0, "Preset II updated"},
                                                      {1, "Preset II updated · 1 skill not owned"},
                                                      {2, "Preset II updated · 2 skills not owned"}};
    // The count of missing skills picks the form: none drops the second part, one takes the
    // singular and two the plural.
    for (const auto &[missing, line] : lines)
        EXPECT_EQ(chat_input::undo_line(chat_input::UPDATED, chat_input::NOT_OWNED, "II", missing), line);
}

TEST(ChatPanelScreen, ARivalDevicesMessageArrivesInThePanelAndOnTheStrip) {
    Chat c;
    c.sign_in();
    ASSERT_TRUE(c.cloud().signed_in());
    // Before anything was said the strip invites the player in, without a fold button.
    EXPECT_TRUE(c.run.visible(chat_panel::STRIP_NAME));
    EXPECT_EQ(c.label("ChatStripText"), chat_panel::JOIN_TEXT);
    EXPECT_FALSE(c.run.visible("ChatStripClose"));

    // The strip is itself a button, and pressing it is what opens the panel.
    c.run.find<Button>(chat_panel::STRIP_NAME)->pressed.emit();
    c.run.frames(3);
    ASSERT_TRUE(chat_panel::is_open(c.screen()));
    // Opening the panel is enough to start listening to the world channel; nothing in the test
    // asks for it.
    EXPECT_TRUE(c.social().listening("world"));
    EXPECT_EQ(c.label("ChatEmpty"), chat_panel::WAITING);
    EXPECT_EQ(c.label("ChatNotice"), chat_panel::NOTICE);
    EXPECT_FALSE(c.run.visible(chat_panel::STRIP_NAME)) << "the docked panel takes the strip's place";

    // Markup and format marks from another player stay the words they are.
    const Dict said = c.rival("hi %s {0} <b>there</b>");
    // The text holds a printf mark, a numbered placeholder and a tag, so any formatting or markup
    // step on the way to the label would change it and fail the comparison below.
    ASSERT_TRUE(json::flag(said, "ok")) << json::text(said, "error_code");
    EXPECT_EQ(c.texts(), std::vector<std::string>{"hi %s {0} <b>there</b>"});
    EXPECT_EQ(c.label("ChatName"), online_scenes::RIVAL_NAME);

    chat_panel::close_panel(c.screen());
    c.run.frames(3);
    EXPECT_FALSE(c.social().chat_wishes().contains(OnlineSocial::CHAT_PANEL)) << "closing drops its wish";
    EXPECT_TRUE(c.run.visible(chat_panel::STRIP_NAME));
    // The panel is closed by now, so the strip draws on what the chat node kept of the
    // conversation.
    EXPECT_EQ(c.label("ChatStripText"),
              chat_panel::strip_line(online_scenes::RIVAL_NAME, "hi %s {0} <b>there</b>"));
    // The fold button was absent while the strip only invited; it comes with the first message to
    // preview.
    EXPECT_TRUE(c.run.visible("ChatStripClose"));
}

TEST(ChatPanelScreen, SendingKeepsRefusedTextAndSendsNothingBlank) {
    Chat c;
    // Signed out the panel only says so, and the strip still invites.
    c.cloud().sign_out();
    c.run.frames(2);
    EXPECT_TRUE(c.run.visible(chat_panel::STRIP_NAME));
    EXPECT_EQ(c.label("ChatStripText"), chat_panel::JOIN_TEXT);
    c.open();
    EXPECT_EQ(c.label("ChatEmpty"), chat_panel::SIGN_IN);

    c.sign_in();
    c.run.frames(2);
    // The toast before the blank send is remembered rather than expected to be empty, because one
    // from signing in may still be up.
    const std::string shown = c.toast();
    c.type_and_send("   ");
    EXPECT_TRUE(c.texts().empty()) << "blank sends nothing";
    EXPECT_EQ(c.toast(), shown) << "and says nothing";
    // The first message claims the hero's name online, then goes out.
    c.type_and_send("good evening");
    EXPECT_FALSE(c.social().online_name().empty());
    EXPECT_EQ(c.texts(), std::vector<std::string>{"good evening"});
    EXPECT_EQ(c.run.find<TextField>("ChatInput")->text(), "");

    // Follows the first message within the send gap, so the server refuses it. The refusal must
    // neither clear the field nor leave a row in the list.
    c.type_and_send("too quick");
    EXPECT_EQ(c.toast(), chat_channels::TOO_SOON);
    EXPECT_EQ(c.run.find<TextField>("ChatInput")->text(), "too quick") << "kept for another try";
    EXPECT_EQ(c.texts().size(), 1u);
    // The field stops at the length the chat rules allow, so a text cannot be typed that they
    // would find too long.
    EXPECT_EQ(c.run.find<TextField>("ChatInput")->max_length(), int(social_rules::CHAT_MAX));
}

TEST(ChatPanelScreen, ARowsPortraitOpensItsAuthorsCardWhereOneReportIsFiledAndBlockingHidesTheAuthor) {
    Chat c;
    c.sign_in();
    c.open();
    ASSERT_TRUE(json::flag(c.rival("buy gold here"), "ok"));
    ASSERT_TRUE(c.run.find<Button>("ChatPortrait"));
    // The portrait is looked up on each use because the list may have been rebuilt since. An
    // ASSERT in here leaves only the lambda; the test itself goes on.
    const auto card_action = [&](const char *action) {
        c.run.find<Button>("ChatPortrait")->pressed.emit();
        c.run.frames(1);
        ASSERT_TRUE(player_info_ui::is_open(c.screen()));
        c.run.find<Button>(action)->pressed.emit();
        c.run.frames(2);
    };

    card_action("PlayerInfoReport");
    EXPECT_EQ(c.toast(), player_info_ui::REPORTED);
    // Counted after the first report, so the second check asks only that nothing was added.
    const int64_t filed = int64_t(c.mock().store().rows("reports").size());
    card_action("PlayerInfoReport");
    EXPECT_EQ(int64_t(c.mock().store().rows("reports").size()), filed) << "one report per message and run";

    card_action("PlayerInfoBlock");
    player_info_ui::close(c.screen());
    // Blocking hides the author's rows at once, and with no row left the panel shows the same
    // waiting text as an empty channel.
    c.run.frames(2);
    EXPECT_TRUE(c.social().blocked(online_scenes::RIVAL_ACCOUNT));
    EXPECT_TRUE(c.texts().empty());
    EXPECT_EQ(c.label("ChatEmpty"), chat_panel::WAITING);

    // The blocked list lifts the block and the author's words return.
    c.run.find<Button>("ChatBlockList")->pressed.emit();
    c.run.frames(2);
    ASSERT_TRUE(c.run.visible("ChatBlockedPopup"));
    c.run.find<Button>("ChatUnblock")->pressed.emit();
    c.run.frames(3);
    EXPECT_FALSE(c.social().blocked(online_scenes::RIVAL_ACCOUNT));
    // Nothing was said again in between: the block had only hidden the message, so lifting it
    // brings the old row back.
    EXPECT_EQ(c.texts(), std::vector<std::string>{"buy gold here"});
    EXPECT_TRUE(c.run.find("ChatBlockedNobody"));
}

TEST(ChatPanelScreen, OnePanelWhoseModesPlaceTheFrameAndTheKeyboardShrinksIt) {
    Chat c;
    c.sign_in();
    c.open();
    // Positions are compared in the page's own units. The keyboard further down is given in screen
    // pixels, which may be scaled differently.
    const Vec2 view = c.run.app().tree().platform().view_size();
    EXPECT_NEAR(c.frame().global_rect().top(), chat_panel::NORMAL_TOP * view.y, 0.5f);
    EXPECT_NEAR(c.frame().global_rect().bottom(), view.y, 0.5f);

    c.run.find<Button>("ChatExpand")->pressed.emit();
    c.run.frames(2);
    EXPECT_LT(c.frame().global_rect().top(), chat_panel::NORMAL_TOP * view.y) << "expanded starts higher";

    c.run.find<Button>("ChatMinimize")->pressed.emit();
    c.run.frames(2);
    EXPECT_FALSE(c.run.visible("ChatPanelFrame"));
    ASSERT_TRUE(c.run.visible("ChatMini"));
    EXPECT_TRUE(c.run.visible(chat_panel::STRIP_NAME)) << "a mini panel leaves the strip";
    // The mini box is placed by shares of the view: on a view of 1000 x 2000 it would start at 30,
    // 800 and be 620 wide.
    const Rect2 mini = c.run.find<Control>("ChatMini")->global_rect();
    EXPECT_NEAR(mini.left(), 0.03f * view.x, 0.5f);
    EXPECT_NEAR(mini.top(), 0.40f * view.y, 0.5f);
    EXPECT_NEAR(mini.size.x, 0.62f * view.x, 0.5f);

    // The strip opens the same panel again, in its normal mode.
    c.run.find<Button>(chat_panel::STRIP_NAME)->pressed.emit();
    c.run.frames(2);
    // Opening from the strip must bring the minimised panel back rather than put a second one on
    // top of it.
    EXPECT_EQ(c.panels(), 1);
    EXPECT_TRUE(c.run.visible("ChatPanelFrame"));
    EXPECT_NEAR(c.frame().global_rect().top(), chat_panel::NORMAL_TOP * view.y, 0.5f);

    // The keyboard over the panel's field shrinks the frame, never below 160.
    const int px_h = c.run.app().tree().platform().pixel_size().y;
    // The field takes the focus first, since the panel gives way to the keyboard for its own
    // field.
    c.run.find<TextField>("ChatInput")->grab_focus();
    c.run.input().set_keyboard_px(px_h / 4);
    c.run.frames(2);
    // A keyboard over a quarter of the screen's pixels also covers a quarter of the view, whatever
    // the scale between them, so the frame ends at three quarters.
    EXPECT_NEAR(c.frame().global_rect().bottom(), view.y - view.y / 4, 1.0f);
    // Nine tenths leaves less room than a usable frame needs, which brings the least height into
    // play.
    c.run.input().set_keyboard_px(px_h * 9 / 10);
    c.run.frames(2);
    EXPECT_GE(c.frame().global_rect().size.y, chat_panel::LEAST_FRAME);
    // The keyboard goes down and the focus is let go, so that the mini field below starts from an
    // undisturbed layout.
    c.run.input().set_keyboard_px(0);
    c.run.find<TextField>("ChatInput")->release_focus();

    // In mini mode the mini field stands 60 above the keyboard.
    c.run.find<Button>("ChatMinimize")->pressed.emit();
    c.run.frames(2);
    c.run.find<TextField>("ChatMiniInput")->grab_focus();
    c.run.input().set_keyboard_px(px_h / 3);
    c.run.frames(2);
    // With a view 1800 high, the keyboard takes 600 and the box starts 60 above it, at 1140.
    EXPECT_NEAR(c.run.find<Control>("ChatMiniInputBox")->global_rect().top(), view.y - view.y / 3 - 60, 1.0f);
}

TEST(ChatPanelScreen, TheGuildTabShowsTheGuildAndFallsBackToTheWorldWhenTheGuildIsGone) {
    Chat c;
    c.sign_in();
    // Heard before the panel exists. The chat node keeps it, and it is what the world tab shows at
    // the end.
    c.hear(List{Value(message("w1", "u2", "world words"))});
    c.open();
    EXPECT_FALSE(c.run.find("ChatTabGuild")) << "no guild, no tab";
    // Both the guild feature and a guild channel are set before the tab is expected.
    c.cloud().set_features(Dict{{"guild", true}});
    c.social().set_guild_channel("g_test");
    // The guild's messages arrive on a channel named by the guild's own id, not by a fixed word
    // such as "world".
    c.hear(List{Value(message("g1", "u3", "guild words"))}, "g_test");
    ASSERT_TRUE(c.run.find<Button>("ChatTabGuild"));
    c.run.find<Button>("ChatTabGuild")->pressed.emit();
    c.run.frames(2);
    EXPECT_EQ(c.texts(), std::vector<std::string>{"guild words"});
    EXPECT_EQ(c.wish(OnlineSocial::CHAT_PANEL_SYSTEM), "<none>") << "system lines belong to the world tab";
    EXPECT_FALSE(c.run.visible("ChatShareSkills")) << "skill sets go to the world only";

    // An empty channel means the guild is gone while its tab is still the chosen one. The rows,
    // both wishes and the share button all have to switch back together, or the panel would go on
    // asking for a channel that no longer exists.
    c.social().set_guild_channel("");
    c.run.frames(3);
    EXPECT_FALSE(c.run.find("ChatTabGuild"));
    EXPECT_EQ(c.texts(), std::vector<std::string>{"world words"});
    EXPECT_EQ(c.wish(OnlineSocial::CHAT_PANEL), "world");
    EXPECT_EQ(c.wish(OnlineSocial::CHAT_PANEL_SYSTEM), "system");
    EXPECT_TRUE(c.run.visible("ChatShareSkills"));
}

TEST(ChatPanelScreen, TheListFollowsNewRowsOnlyNearItsEndAndAlwaysAfterAnOwnSend) {
    Chat c;
    c.sign_in();
    c.open();
    List many;
    // Thirty short rows make a list much taller than the frame, so there is something to scroll.
    for (int i = 0; i < 30; ++i)
        many.push_back(Value(message("m" + std::to_string(i), "u2", "line " + std::to_string(i))));
    c.hear(many);
    // The panel holds the list at its end for some frames while the layout settles, so positions
    // are read only after that.
    c.run.frames(chat_panel::PIN_FRAMES);
    ScrollContainer &scroll = c.scroll();
    // More than 600 leaves room to scroll 400 back from the end below without running into the
    // top.
    ASSERT_GT(scroll.max_scroll_vertical(), 600);
    EXPECT_NEAR(scroll.scroll_vertical(), scroll.max_scroll_vertical(), 1.0f) << "opened at the end";

    // 400 short of the end counts as reading. Further down, 100 short still counts as being at the
    // end, so the limit lies somewhere between the two.
    scroll.set_scroll_vertical(scroll.max_scroll_vertical() - 400);
    // Read back after setting it, so the later comparison uses the position the container really
    // took.
    const float read_at = scroll.scroll_vertical();
    c.hear(List{Value(message("n1", "u2", "new while reading"))});
    c.run.frames(chat_panel::PIN_FRAMES);
    EXPECT_NEAR(c.scroll().scroll_vertical(), read_at, 1.0f) << "a reader scrolled up stays where they are";

    c.scroll().set_scroll_vertical(c.scroll().max_scroll_vertical() - 100);
    c.hear(List{Value(message("n2", "u2", "new near the end"))});
    c.run.frames(chat_panel::PIN_FRAMES);
    EXPECT_NEAR(c.scroll().scroll_vertical(), c.scroll().max_scroll_vertical(), 1.0f);

    // The very top is as far from the end as a reader can be, so only the rule for own messages
    // can bring the list down.
    c.scroll().set_scroll_vertical(0);
    c.type_and_send("my own words");
    c.run.frames(chat_panel::PIN_FRAMES);
    EXPECT_NEAR(c.scroll().scroll_vertical(), c.scroll().max_scroll_vertical(), 1.0f)
        << "an own send follows";
}

TEST(ChatPanelScreen, RowsByKindAndTheTranslateButtonOnlyWhereItBelongs) {
    Chat c;
    c.sign_in();
    c.open();
    c.type_and_send("mine");
    const std::string me = c.social().uid();
    // A text exactly one bubble wide: its single-line width measured in the bubble's own face.
    c.hear(List{Value(message("t1", "u2", "short words")),
                Value(message("s1", "u2", "bearer_wave", "sticker")),
                Value(Dict{{"id", "b1"},
                           {"uid", "u2"},
                           {"name", "Pb"},
                           {"kind", "build"},
                           {"text", "Skill set"},
                           {"skills", List{Value("not a skill")}}}),
                Value(message("y1", "", "The server restarts soon", "system")),
                Value(message("", "u2", "no id")), Value(message("w1", "u2", "  "))});
    struct Case {
        const char *id;
        const char *part;
        bool translate;
    };
    // Each kind has its own part in the row. The blank text "w1" still gets a bubble, but nothing
    // in it could be translated.
    const Case cases[] = {{"t1", "ChatBubble", true},
                          {"s1", "ChatSticker", false},
                          {"b1", "SkillShareCard", false},
                          {"w1", "ChatBubble", false}};
    for (const Case &k : cases) {
        Node *row = c.row_of(k.id);
        ASSERT_TRUE(row) << k.id;
        EXPECT_TRUE(row->find(k.part)) << k.id;
        EXPECT_EQ(row->find("ChatTranslateButton") != nullptr, k.translate) << k.id;
    }
    // Counted over the whole list because the message without an id cannot be looked up by
    // row_of(). The one button is that of "t1".
    int buttons = 0;
    for (Node *row : c.run.find("ChatList")->children())
        buttons += row->find("ChatTranslateButton") ? 1 : 0;
    EXPECT_EQ(buttons, 1) << "own, system and id-less rows have none either";
    EXPECT_TRUE(c.run.find("ChatLogBar"));
    // The shared set holds nothing but an unknown id, so there is no skill in it to import.
    EXPECT_TRUE(c.run.find<Button>("SkillShareImport")->disabled()) << "an unusable set cannot be imported";

    // A bubble text of exactly the widest width keeps one line.
    auto *text = dynamic_cast<Label *>(c.row_of("t1")->find("ChatBubbleText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->autowrap(), TextWrap::None);
    // Grows the text until one more "w" would pass the limit. The font is taken from a bubble
    // already on screen, so the measured width is the one the panel will work with.
    std::string wide = "w";
    FontRef face = text->theme_font();
    ASSERT_TRUE(face);
    while (face->string_width(wide + "w", chat_rows::BUBBLE_TEXT_SIZE) <= chat_rows::BUBBLE_MAX)
        wide += "w";
    c.hear(List{Value(message("t2", "u2", wide)), Value(message("t3", "u2", wide + " ww"))});
    // The first text is within the limit and stays on one line. The second adds a space and two
    // letters where even one letter was too much, so it has to wrap.
    EXPECT_EQ(dynamic_cast<Label *>(c.row_of("t2")->find("ChatBubbleText"))->autowrap(), TextWrap::None);
    EXPECT_NE(dynamic_cast<Label *>(c.row_of("t3")->find("ChatBubbleText"))->autowrap(), TextWrap::None);
}

TEST(ChatPanelScreen, TranslateHideAndShowFromTheCacheMakeOneCallAndALanguageChangeResetsThem) {
    Chat c;
    c.sign_in();
    c.open();
    int calls = 0;
    const std::string root = masked_root();
    ASSERT_FALSE(root.empty());
    // The answer carries the masked word, so the translation has to pass the filter as well, and
    // the source "pt_BR", which the tag shortens to PT. The counter shows how often the server is
    // really asked.
    c.mock().server().set_translate_handler(
        [&](std::string_view, std::string_view, std::string_view) -> std::optional<Dict> {
            ++calls;
            return Dict{{"text", "you " + root}, {"sourceLang", "pt_BR"}};
        });
    ASSERT_TRUE(json::flag(c.rival("ola " + root), "ok"));
    // Finds the button again for each tap, since a tap may rebuild the row that holds it.
    const auto tap = [&] {
        c.run.find<Button>("ChatTranslateButton")->pressed.emit();
        c.run.frames(2);
    };
    // The rival's text went out unmasked and was accepted; the mask shows in the row.
    EXPECT_EQ(c.texts(), std::vector<std::string>{social_rules::filter_text("ola " + root)});
    EXPECT_EQ(c.texts()[0].find(root), std::string::npos) << "masked in the bubble";

    tap();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(c.run.visible("ChatTranslateBox"));
    EXPECT_EQ(c.label("ChatTranslateTag"), "PT");
    EXPECT_EQ(c.label("ChatTranslationText").find(root), std::string::npos) << "masked in the translation";
    // While the translation is open, the same button offers the way back to the original.
    EXPECT_EQ(c.run.find<Button>("ChatTranslateButton")->tooltip, chat_rows::SHOW_ORIGINAL);
    tap();
    EXPECT_FALSE(c.run.visible("ChatTranslateBox"));
    tap();
    EXPECT_TRUE(c.run.visible("ChatTranslateBox"));
    // Three taps asked, hid and showed again. Only the first of them reached the server.
    EXPECT_EQ(calls, 1) << "shown again from the node's cache";

    // A rebuilt list shows the kept state; a language change forgets it.
    c.hear(List{Value(message("x1", "", "a notice", "system"))});
    ASSERT_TRUE(c.run.find("ChatLogBar"));
    EXPECT_TRUE(c.run.visible("ChatTranslateBox"));
    TranslationService *tr = c.screen().ui()->translations();
    // Picks a language other than the current one, so that the change is a real one whatever the
    // game started in.
    tr->set_locale(tr->locale() == "de" ? "fr" : "de");
    c.run.frames(3);
    EXPECT_FALSE(c.run.visible("ChatTranslateBox"));
    // The handler refers to local variables that are destroyed before the game, so it is taken out
    // here. Without it the next request goes unanswered.
    c.mock().server().set_translate_handler({});

    // A message the server cannot translate: its error in the bubble, the button kept for another try.
    c.hear(List{Value(message("e1", "u5", "unknown to the server", "text", int64_t(4000000000)))});
    // By now the list holds more than one translate button, so this one is reached through its own
    // row.
    Node *row = c.row_of("e1");
    ASSERT_TRUE(row);
    dynamic_cast<Button *>(row->find("ChatTranslateButton"))->pressed.emit();
    c.run.frames(2);
    // Fetched again because showing the error may have replaced the row.
    row = c.row_of("e1");
    ASSERT_TRUE(dynamic_cast<Control *>(row->find("ChatTranslateBox"))->is_visible_in_tree());
    // No source language came back, so there is no tag to show beside the error.
    EXPECT_FALSE(dynamic_cast<Control *>(row->find("ChatTranslateTag"))->is_visible_in_tree());
    EXPECT_EQ(dynamic_cast<Label *>(row->find("ChatTranslationText"))->text(),
              chat_channels::TRANSLATION_UNAVAILABLE);
    // An enabled button means that the failure is not kept as if it were a result.
    EXPECT_FALSE(dynamic_cast<Button *>(row->find("ChatTranslateButton"))->disabled());
}

TEST(ChatPanelScreen, AMaskedWordStaysMaskedInTheMiniLineAndOnTheStrip) {
    Chat c;
    c.sign_in();
    const std::string root = masked_root();
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(json::flag(c.rival("say " + root), "ok"));
    c.run.frames(2);
    EXPECT_EQ(c.label("ChatStripText").find(root), std::string::npos);
    // The rival's name shows that the strip really previews this message; the invitation would
    // also lack the masked word.
    EXPECT_NE(c.label("ChatStripText").find(online_scenes::RIVAL_NAME), std::string::npos);
    c.open();
    c.run.find<Button>("ChatMinimize")->pressed.emit();
    c.run.frames(2);
    auto *line = c.run.find<Label>("ChatMiniLine");
    ASSERT_TRUE(line);
    // The rival's message is the only one so far, so the line found above must be its own.
    ASSERT_EQ(c.run.find("ChatMiniLines")->child_count(), 1);
    // The expected line is filtered before it is shortened to a preview, so the filter sees the
    // whole word and not a cut one.
    EXPECT_EQ(line->text(), social_rules::preview(Dict{{"name", online_scenes::RIVAL_NAME},
                                                       {"text", social_rules::filter_text("say " + root)}}));

    // At most nine lines, the newest last; a sticker reads "[Sticker]".
    List more;
    // Eleven texts, the sticker after them and the rival's message make thirteen, more than the
    // nine lines there are. The rising times put the sticker, at 4000000100, last.
    for (int i = 0; i < 11; ++i)
        more.push_back(Value(message("k" + std::to_string(i), "u2", "line " + std::to_string(i), "text",
                                     int64_t(4000000000) + i)));
    more.push_back(Value(message("k99", "u2", "bearer_wave", "sticker", int64_t(4000000100))));
    c.hear(more);
    Node *lines = c.run.find("ChatMiniLines");
    ASSERT_EQ(lines->child_count(), chat_panel::MINI_LINES);
    // The name "Pu2" comes from message(), which builds it from the uid "u2".
    EXPECT_EQ(dynamic_cast<Label *>(lines->child(chat_panel::MINI_LINES - 1))->text(), "Pu2: [Sticker]");
}

TEST(ChatPanelScreen, ASharedSetGoesIntoAPresetAndUndoWithinSixSecondsPutsItBack) {
    Chat c;
    c.sign_in();
    c.open();
    GameState &game = c.run.game();
    std::vector<std::string> owned = game.available_skills();
    ASSERT_FALSE(owned.empty());
    // One skill the character has and two it cannot have, which is where the "2 skills not owned"
    // in the undo line comes from.
    List set{Value(owned[0]), Value("skill_never_learned_a"), Value("skill_never_learned_b")};
    c.hear(List{Value(Dict{{"id", "b1"},
                           {"uid", "u2"},
                           {"name", "Pb"},
                           {"kind", "build"},
                           {"text", "Skill set"},
                           {"skills", set}})});
    // Presets are counted from 0, so index 1 is the one shown to the player as "Preset II". Its
    // content is kept for comparing after the undo.
    const List before = chat_build::from_preset(game, 1);
    c.run.find<Button>("SkillShareImport")->pressed.emit();
    c.run.frames(2);
    ASSERT_TRUE(c.run.find(chat_input::ASK_LAYER));
    // Back closes the question first, then the panel.
    c.run.back();
    c.run.frames(1);
    EXPECT_FALSE(c.run.find(chat_input::ASK_LAYER));
    EXPECT_TRUE(chat_panel::is_open(c.screen()));

    c.run.find<Button>("SkillShareImport")->pressed.emit();
    c.run.frames(2);
    c.run.find<Button>("SkillSharePreset1")->pressed.emit();
    c.run.frames(2);
    ASSERT_TRUE(c.run.visible(chat_input::UNDO_BAR));
    EXPECT_EQ(c.label("ChatUndoText"), "Preset II updated · 2 skills not owned");
    // Checked before undoing, because an import that changed nothing would make the undo look
    // right as well.
    EXPECT_NE(chat_build::from_preset(game, 1), before);
    c.run.find<Button>("ChatUndo")->pressed.emit();
    c.run.frames(1);
    EXPECT_EQ(chat_build::from_preset(game, 1), before);
    EXPECT_FALSE(c.run.visible(chat_input::UNDO_BAR));

    // The bar goes by itself after six seconds.
    c.run.find<Button>("SkillShareImport")->pressed.emit();
    c.run.frames(2);
    c.run.find<Button>("SkillSharePreset1")->pressed.emit();
    // Six seconds times 62 is 372 frames, a little more than six seconds at 60 frames a second, so
    // the bar's time is surely over.
    c.run.frames(int(chat_input::UNDO_SECONDS * 62));
    EXPECT_FALSE(c.run.visible(chat_input::UNDO_BAR));

    // In a boss fight the live loadout is locked; another preset is still written.
    game.combat().mode = FightMode::Boss;
    ASSERT_TRUE(game.skills_locked());
    // The active preset is the one the hero is fighting with, so writing to it would change the
    // locked loadout.
    const int64_t active = battle_presets::active(game.state().view());
    c.run.find<Button>("SkillShareImport")->pressed.emit();
    c.run.frames(2);
    c.run.find<Button>("SkillSharePreset" + std::to_string(active))->pressed.emit();
    c.run.frames(2);
    EXPECT_EQ(c.toast(), GameState::SKILLS_LOCKED_MESSAGE);
    // The question closes on a refusal too; the toast alone tells the player why nothing was
    // written.
    EXPECT_FALSE(c.run.find(chat_input::ASK_LAYER));
    // A window opened over the page is closed first, so that the back press below is left for the
    // chat panel.
    if (c.screen().overlay())
        c.screen()._close_modal();
    c.run.frames(1);
    c.run.back();
    c.run.frames(1);
    EXPECT_FALSE(chat_panel::is_open(c.screen())) << "the second back closes the panel";
}

TEST(ChatPanelScreen, TheSkillSetPickerSharesOnlyAValidSetAndAStickerGoesOut) {
    Chat c;
    c.sign_in();
    c.open();
    c.run.find<Button>("ChatShareSkills")->pressed.emit();
    c.run.frames(2);
    ASSERT_TRUE(c.run.visible("SkillSharePicker"));
    // The picker takes the place of the input row, so the two are not shown together.
    EXPECT_FALSE(c.run.visible("ChatInputRow"));
    // A preset without skills cannot be loaded.
    c.run.find<Button>("SkillShareModePresets")->pressed.emit();
    c.run.frames(1);
    // Compared with equality for each preset, so a filled preset with a locked button fails just
    // as an empty one with an open button does.
    for (int64_t i = 0; i < battle_presets::COUNT; ++i)
        EXPECT_EQ(c.run.find<Button>("SkillShareLoadPreset" + std::to_string(i))->disabled(),
                  chat_build::from_preset(c.run.game(), i).empty())
            << i;
    c.run.find<Button>("SkillShareModeSkills")->pressed.emit();
    c.run.frames(1);
    // Starts from an empty set whatever the picker held on opening.
    c.run.find<Button>("SkillShareReset")->pressed.emit();
    c.run.frames(1);
    EXPECT_TRUE(c.run.find<Button>("SkillShareSend")->disabled()) << "an empty set cannot be shared";
    const std::vector<std::string> owned = c.run.game().available_skills();
    ASSERT_FALSE(owned.empty());
    c.run.find<Button>("SkillSharePick_" + owned[0])->pressed.emit();
    c.run.frames(1);
    // A single skill is enough to make the set ready to share.
    ASSERT_FALSE(c.run.find<Button>("SkillShareSend")->disabled());
    c.run.find<Button>("SkillShareSend")->pressed.emit();
    c.run.frames(3);
    EXPECT_FALSE(c.run.visible("SkillSharePicker")) << "a shared set closes the picker";
    EXPECT_TRUE(c.run.find("SkillShareCard"));

    // A sticker from another game, since each game's sends stand 3 s apart.
    Chat s;
    s.sign_in();
    s.open();
    s.run.find<Button>("ChatStickers")->pressed.emit();
    s.run.frames(2);
    ASSERT_TRUE(s.run.visible("ChatStickerPopup"));
    // Each pack has its own tab, so its stickers are looked for only after the tab is chosen.
    s.run.find<Button>("StickerTab_grave")->pressed.emit();
    s.run.frames(2);
    ASSERT_TRUE(s.run.find("Sticker_grave_bat"));
    s.run.find<Button>("Sticker_grave_bat")->pressed.emit();
    s.run.frames(3);
    EXPECT_FALSE(s.run.visible("ChatStickerPopup"));
    EXPECT_TRUE(s.run.find("ChatSticker"));
}

TEST(ChatPanelScreen, TheStripFoldsItsFoldOutlivesARestartAndABlockedAuthorDoesNotPreview) {
    // Declared outside the block, so the folder outlives the first game and the second one finds
    // the saved data in it.
    Scratch data;
    {
        GameRun run{data.str()};
        game_run::create(run);
        run.frames(2);
        CloudSync &cloud = *run.screen().cloud_sync();
        cloud.sign_in();
        run.frames(3);
        auto &mock = *dynamic_cast<Mock *>(cloud.backend());
        ASSERT_TRUE(
            json::flag(online_scenes::rival_says(mock, *run.screen().services().clock, "first"), "ok"));
        run.frames(3);
        EXPECT_EQ(run.find<Label>("ChatStripText")->text(),
                  chat_panel::strip_line(online_scenes::RIVAL_NAME, "first"));
        // The open strip has a listening wish of its own, noted here so that its absence after
        // folding means something.
        EXPECT_TRUE(cloud.social().chat_wishes().contains(OnlineSocial::CHAT_STRIP));
        cloud.social().block(online_scenes::RIVAL_ACCOUNT, online_scenes::RIVAL_NAME);
        run.frames(3);
        EXPECT_EQ(run.find<Label>("ChatStripText")->text(), chat_panel::JOIN_TEXT)
            << "a blocked author never previews";
        // The block is lifted before folding, so the strip has a message to preview again and with
        // it the fold button.
        cloud.social().unblock(online_scenes::RIVAL_ACCOUNT);
        run.frames(3);

        run.find<Button>("ChatStripClose")->pressed.emit();
        run.frames(3);
        EXPECT_TRUE(cloud.social().strip_collapsed());
        // Folded, the strip keeps its node and only shrinks to the icon's width, so it can still
        // be pressed.
        EXPECT_NEAR(run.find<Control>(chat_panel::STRIP_NAME)->size().x, chat_panel::STRIP_ICON_W, 0.5f);
        EXPECT_FALSE(run.visible("ChatStripText"));
        EXPECT_FALSE(cloud.social().chat_wishes().contains(OnlineSocial::CHAT_STRIP))
            << "a folded strip listens to nothing";
    }
    // The first game has ended with its block. This one loads the character from the same folder
    // instead of creating one.
    GameRun again{data.str()};
    again.frames(4);
    ASSERT_TRUE(again.find<Control>(chat_panel::STRIP_NAME));
    EXPECT_TRUE(again.screen().cloud_sync()->social().strip_collapsed()) << "the fold is kept";
    // One press on the folded strip does both: it unfolds the strip and opens the panel.
    again.find<Button>(chat_panel::STRIP_NAME)->pressed.emit();
    again.frames(3);
    EXPECT_FALSE(again.screen().cloud_sync()->social().strip_collapsed());
    EXPECT_TRUE(chat_panel::is_open(again.screen()));
}

TEST(ChatPanelScreen, PanelAndStripFitEverySizePlayersUse) {
    std::vector<Vec2i> sizes(std::begin(sized_run::PLAYER_SIZES), std::end(sized_run::PLAYER_SIZES));
    // A desktop window, smaller on screen than the page: the strip still shows there.
    sizes.push_back({518, 920});
    for (const Vec2i size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        // Each size gets a game of its own, so nothing placed for one size carries over to the
        // next.
        sized_run::Phone phone(size);
        phone.make_character();
        MainScreen &screen = phone.screen();
        CloudSync &cloud = *screen.cloud_sync();
        if (!cloud.signed_in())
            cloud.sign_in();
        phone.frames(3);
        auto *mock = dynamic_cast<Mock *>(cloud.backend());
        ASSERT_TRUE(mock);
        // Opened before the rival speaks, so the long line is laid out in the visible panel.
        chat_panel::open(screen);
        phone.frames(2);
        ASSERT_TRUE(
            json::flag(online_scenes::rival_says(*mock, *screen.services().clock,
                                                 "a rather long line of words that has to wrap inside "
                                                 "the panel at the narrowest size players use"),
                       "ok"));
        phone.frames(3);
        const Vec2 view = phone.tree().platform().view_size();
        // Checks that a part is shown and lies within the view, with half a unit allowed for
        // rounding. A failed ASSERT leaves only the lambda, so the remaining parts are still
        // looked at.
        auto inside = [&](const char *part) {
            auto *c = phone.find<Control>(part);
            ASSERT_TRUE(c) << part;
            ASSERT_TRUE(c->is_visible_in_tree()) << part;
            const Rect2 r = c->global_rect();
            EXPECT_GE(r.position.x, -0.5f) << part;
            EXPECT_GE(r.position.y, -0.5f) << part;
            EXPECT_LE(r.position.x + r.size.x, view.x + 0.5f) << part;
            EXPECT_LE(r.position.y + r.size.y, view.y + 0.5f) << part;
            // A button narrower than its least size cannot show its whole text, even though its
            // rectangle lies inside the view.
            if (auto *b = dynamic_cast<Button *>(c); b && !b->text().empty())
                EXPECT_LE(b->combined_minimum_size().x, r.size.x + 0.5f) << part << " cuts its text";
        };
        for (const char *part :
             {"ChatPanelFrame", "ChatClose", "ChatScroll", "ChatInput", "ChatSend", "ChatPortrait"})
            inside(part);
        auto *text = phone.find<Label>("ChatBubbleText");
        ASSERT_TRUE(text);
        EXPECT_LE(text->global_rect().size.x, view.x) << "the text wraps";
        chat_panel::close_panel(screen);
        phone.frames(3);
        // A window over the page hides the strip; once it is gone the strip is back.
        if (screen.overlay() && screen.overlay()->is_visible_in_tree()) {
            // The window may open by itself over a new game's page, and the strip must not show
            // beside it.
            EXPECT_FALSE(phone.find<Control>(chat_panel::STRIP_NAME)->is_visible_in_tree());
            screen._close_modal();
            phone.frames(2);
        }
        // A window far smaller than the page is not offered the strip; elsewhere it is a finger tall.
        auto *strip = phone.find<Control>(chat_panel::STRIP_NAME);
        ASSERT_TRUE(strip);
        // Below this scale the strip would be too small to use, so it must be hidden. The
        // remaining checks need a visible strip and are skipped for this size.
        if (strip->screen_scale().y < chat_panel::STRIP_LEAST_SCALE) {
            EXPECT_FALSE(strip->is_visible_in_tree());
            continue;
        }
        // Page units times the scale give pixels on the screen: a strip 60 high at a scale of 0.8
        // is 48 pixels tall.
        EXPECT_GE(strip->global_rect().size.y * strip->screen_scale().y,
                  mobile_touch_targets::FINGER_PIXELS - 0.5f);
        // The fold button can be asked for here because the rival's message gave the strip
        // something to preview.
        for (const char *part : {chat_panel::STRIP_NAME, "ChatStripText", "ChatStripClose"})
            inside(part);
    }
}
