// The world chat in the running game on the emulated server: a rival device's message arriving in
// the docked panel and on the strip, the send field's refusals, a row's author reported and blocked
// from the card the name opens, the strip folding, and the panel and strip inside the screen at every
// size players use.

#include "cloud/chat_channels.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "debug/online_scenes.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/player_info_ui.h"
#include "shell/main_screen.h"
#include "sized_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game_run::GameRun;
using game_run::Scratch;

struct Chat {
    Scratch data;
    GameRun run{data.str()};
    Chat() {
        game_run::create(run);
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    OnlineSocial &social() { return cloud().social(); }
    void sign_in() {
        if (!cloud().signed_in())
            cloud().sign_in();
        run.frames(3);
    }
    // The rival speaks, then the server's clock moves past the rival's send gap.
    Dict rival(std::string_view text) {
        const Dict said = online_scenes::rival_says(mock(), *screen().services().clock, text);
        run.frames(2);
        return said;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        if (Node *list = run.find("ChatList"))
            for (Node *row : list->children())
                if (auto *text = dynamic_cast<Label *>(row->find("ChatText")))
                    out.push_back(text->text());
        return out;
    }
    std::string label(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    void type_and_send(const std::string &text) {
        run.find<TextField>("ChatField")->set_text(text);
        run.find<Button>("ChatSend")->pressed.emit();
        run.frames(2);
    }
};

} // namespace

TEST(ChatPanelScreen, ARivalDevicesMessageArrivesInThePanelAndOnTheStrip) {
    Chat c;
    c.sign_in();
    ASSERT_TRUE(c.cloud().signed_in());
    // The strip shows on the battle page while signed in, before anything was said.
    EXPECT_TRUE(c.run.visible(chat_panel::STRIP_NAME));
    EXPECT_EQ(c.label("ChatStripText"), chat_panel::EMPTY);

    c.run.find<Button>("ChatStripLine")->pressed.emit();
    c.run.frames(2);
    ASSERT_TRUE(chat_panel::is_open(c.screen()));
    EXPECT_TRUE(c.social().listening("world"));
    EXPECT_FALSE(c.run.visible(chat_panel::STRIP_NAME)) << "the open panel takes the strip's place";

    // Markup and format marks from another player stay the words they are.
    const Dict said = c.rival("hi %s {0} <b>there</b>");
    ASSERT_TRUE(json::flag(said, "ok")) << json::text(said, "error_code");
    EXPECT_EQ(c.texts(), std::vector<std::string>{"hi %s {0} <b>there</b>"});
    EXPECT_EQ(c.label("ChatName"), online_scenes::RIVAL_NAME);

    chat_panel::close_panel(c.screen());
    c.run.frames(2);
    EXPECT_FALSE(c.social().chat_wishes().contains(OnlineSocial::CHAT_PANEL)) << "closing drops its wish";
    EXPECT_TRUE(c.run.visible(chat_panel::STRIP_NAME));
    EXPECT_EQ(c.label("ChatStripText"),
              chat_panel::strip_line(online_scenes::RIVAL_NAME, "hi %s {0} <b>there</b>"));
}

TEST(ChatPanelScreen, TheSendFieldShowsEachRefusalAndKeepsTheText) {
    Chat c;
    // Signed out the panel only says so.
    c.cloud().sign_out();
    c.run.frames(1);
    chat_panel::open(c.screen());
    c.run.frames(2);
    EXPECT_EQ(c.label("ChatNote"), chat_channels::SIGN_IN);
    EXPECT_TRUE(c.run.find<Button>("ChatSend")->disabled());
    EXPECT_FALSE(c.run.visible(chat_panel::STRIP_NAME));

    c.sign_in();
    EXPECT_FALSE(c.run.find<Button>("ChatSend")->disabled());
    // The first message claims the hero's name online, then goes out.
    c.type_and_send("good evening");
    EXPECT_FALSE(c.social().online_name().empty());
    EXPECT_EQ(c.texts(), std::vector<std::string>{"good evening"});
    EXPECT_EQ(c.run.find<TextField>("ChatField")->text(), "");
    EXPECT_FALSE(c.run.visible("ChatStatus"));

    c.type_and_send("too quick");
    EXPECT_TRUE(c.run.visible("ChatStatus"));
    EXPECT_EQ(c.label("ChatStatus"), chat_channels::TOO_SOON);
    EXPECT_EQ(c.run.find<TextField>("ChatField")->text(), "too quick") << "kept for another try";
    EXPECT_EQ(c.texts().size(), 1u);
    EXPECT_EQ(c.run.find<TextField>("ChatField")->max_length(), int(social_rules::CHAT_MAX));
}

TEST(ChatPanelScreen, ARowsNameOpensItsAuthorsCardWhereOneReportIsFiledAndBlockingHidesTheAuthor) {
    Chat c;
    c.sign_in();
    chat_panel::open(c.screen());
    c.run.frames(2);
    ASSERT_TRUE(json::flag(c.rival("buy gold here"), "ok"));
    ASSERT_TRUE(c.run.find<Button>("ChatNameButton"));
    const auto card_action = [&](const char *action) {
        c.run.find<Button>("ChatNameButton")->pressed.emit();
        c.run.frames(1);
        ASSERT_TRUE(player_info_ui::is_open(c.screen()));
        c.run.find<Button>(action)->pressed.emit();
        c.run.frames(2);
    };

    card_action("PlayerInfoReport");
    EXPECT_EQ(c.screen().toast()->tooltip, player_info_ui::REPORTED);
    const int64_t filed = int64_t(c.mock().store().rows("reports").size());
    card_action("PlayerInfoReport");
    EXPECT_EQ(int64_t(c.mock().store().rows("reports").size()), filed) << "one report per message and run";

    card_action("PlayerInfoBlock");
    EXPECT_TRUE(c.social().blocked(online_scenes::RIVAL_ACCOUNT));
    EXPECT_TRUE(c.texts().empty());
    EXPECT_EQ(c.label("ChatNote"), chat_panel::EMPTY);
}

TEST(ChatPanelScreen, TheStripFoldsAndItsFoldIsKept) {
    Chat c;
    c.sign_in();
    ASSERT_TRUE(c.run.visible("ChatStripLine"));
    EXPECT_TRUE(c.social().chat_wishes().contains(OnlineSocial::CHAT_STRIP));
    c.run.find<Button>("ChatStripToggle")->pressed.emit();
    c.run.frames(2);
    EXPECT_TRUE(c.social().strip_collapsed());
    EXPECT_FALSE(c.run.visible("ChatStripLine"));
    EXPECT_TRUE(c.run.visible("ChatStripToggle"));
    EXPECT_FALSE(c.social().chat_wishes().contains(OnlineSocial::CHAT_STRIP))
        << "a folded strip listens to nothing";
    c.run.find<Button>("ChatStripToggle")->pressed.emit();
    c.run.frames(2);
    EXPECT_FALSE(c.social().strip_collapsed());
    EXPECT_TRUE(c.run.visible("ChatStripLine"));
}

TEST(ChatPanelScreen, PanelAndStripFitEverySizePlayersUse) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.make_character();
        MainScreen &screen = phone.screen();
        CloudSync &cloud = *screen.cloud_sync();
        if (!cloud.signed_in())
            cloud.sign_in();
        phone.frames(3);
        auto *mock = dynamic_cast<Mock *>(cloud.backend());
        ASSERT_TRUE(mock);
        chat_panel::open(screen);
        phone.frames(2);
        ASSERT_TRUE(
            json::flag(online_scenes::rival_says(*mock, *screen.services().clock,
                                                 "a rather long line of words that has to wrap inside "
                                                 "the panel at the narrowest size players use"),
                       "ok"));
        phone.frames(3);
        const Vec2 view = phone.tree().platform().view_size();
        auto inside = [&](const char *part) {
            auto *c = phone.find<Control>(part);
            ASSERT_TRUE(c) << part;
            ASSERT_TRUE(c->is_visible_in_tree()) << part;
            const Rect2 r = c->global_rect();
            EXPECT_GE(r.position.x, -0.5f) << part;
            EXPECT_GE(r.position.y, -0.5f) << part;
            EXPECT_LE(r.position.x + r.size.x, view.x + 0.5f) << part;
            EXPECT_LE(r.position.y + r.size.y, view.y + 0.5f) << part;
            if (auto *b = dynamic_cast<Button *>(c); b && !b->text().empty())
                EXPECT_LE(b->combined_minimum_size().x, r.size.x + 0.5f) << part << " cuts its text";
        };
        for (const char *part :
             {chat_panel::PANEL_NAME, "ChatClose", "ChatScroll", "ChatField", "ChatSend", "ChatNameButton"})
            inside(part);
        auto *text = phone.find<Label>("ChatText");
        ASSERT_TRUE(text);
        EXPECT_LE(text->global_rect().size.x, view.x) << "the text wraps";
        chat_panel::close_panel(screen);
        phone.frames(2);
        for (const char *part : {chat_panel::STRIP_NAME, "ChatStripLine", "ChatStripToggle"})
            inside(part);
    }
}
