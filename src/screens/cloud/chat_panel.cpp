#include "screens/cloud/chat_panel.h"

#include "base/json.h"
#include "base/signal.h"
#include "cloud/chat_channels.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/social_rules.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/cloud/player_info_ui.h"
#include "ui/button_states.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <memory>

namespace chat_panel {

namespace {

const Color PANEL_FILL = Color::bytes(0x14, 0x11, 0x0e, 0xff);
const Color FIELD_FILL = Color::bytes(0x24, 0x1f, 0x19, 0xff);
const Color STRIP_FILL = Color::bytes(0x14, 0x11, 0x0e, 0xc8);
constexpr float ROW_BUTTON_H = 44;
constexpr float STRIP_MAX_W = 460;

void chat_clear(Container &box) {
    for (Node *child : box.children_copy()) {
        std::unique_ptr<Node> gone = box.remove_child(child);
        if (Tree *t = box.tree())
            t->free_later(std::move(gone));
    }
}

// What the screen shows of the arena, in the host's units.
Rect2 chat_view(const ScreenHost &host) {
    const Vec2 size = host.tree() ? host.tree()->platform().view_size() : host.size();
    return Rect2(-host.global_position(), size);
}

Label *chat_text(Container &box, const Control &near, const std::string &text, int size, Color color,
                 const std::string &name) {
    auto line = ui_kit::plain_label(near, text, size, color);
    line->set_name(name);
    line->set_h_size_flags(EXPAND_FILL);
    return static_cast<Label *>(box.add_child(std::move(line)));
}

class ChatPanel : public PanelContainer {
public:
    explicit ChatPanel(ScreenHost &host) : PanelContainer(PANEL_NAME), host_(&host) {
        add_theme_stylebox_override("panel", ui_kit::flat(PANEL_FILL, ui_kit::GOLD, 2, 8));
        set_z_index(PANEL_Z);
        set_mouse_filter(MouseFilter::Stop);
        set_process(true);
    }

    void build() {
        auto *column = make_child<VBoxContainer>("ChatColumn");
        column->add_theme_constant_override("separation", ui_kit::GAP);
        auto *head = column->make_child<HBoxContainer>("ChatHeader");
        auto title = ui_kit::label(*this, TITLE, ui_kit::FONT_HEADER, ui_kit::GOLD);
        title->set_name("ChatTitle");
        title->set_h_size_flags(EXPAND_FILL);
        head->add_child(std::move(title));
        ScreenHost *h = host_;
        auto close = widgets::small_button(
            h->kit(), "CLOSE", [h] { close_panel(*h); }, false, 120, ROW_BUTTON_H);
        close->set_name("ChatClose");
        head->add_child(std::move(close));

        auto *scroll = column->make_child<ScrollContainer>("ChatScroll");
        scroll->set_horizontal_mode(ScrollMode::Off);
        scroll->set_v_size_flags(EXPAND_FILL);
        scroll_ = scroll;
        list_ = scroll->make_child<VBoxContainer>("ChatList");
        list_->set_h_size_flags(EXPAND_FILL);
        list_->add_theme_constant_override("separation", 6);

        auto status = ui_kit::plain_label(*this, "", ui_kit::FONT_SMALL, ui_kit::RED);
        status->set_name("ChatStatus");
        status->set_autowrap(TextWrap::WordSmart);
        status->set_visible(false);
        status_ = static_cast<Label *>(column->add_child(std::move(status)));

        auto *send_row = column->make_child<HBoxContainer>("ChatSendRow");
        send_row->add_theme_constant_override("separation", ui_kit::GAP);
        field_ = send_row->make_child<TextField>("ChatField");
        field_->set_max_length(int(social_rules::CHAT_MAX));
        field_->set_placeholder(ui_kit::tr_text(*this, "Say something"));
        field_->tooltip = "Message";
        field_->set_custom_minimum_size({0, ui_kit::CONTROL});
        field_->set_h_size_flags(EXPAND_FILL);
        field_->add_theme_stylebox_override("normal", ui_kit::flat(FIELD_FILL, ui_kit::STONE, 1, 6));
        field_->add_theme_stylebox_override("focus", ui_kit::flat(FIELD_FILL, ui_kit::GOLD, 2, 6));
        field_->text_submitted.connect([this](const std::string &) { send(); });
        auto send_button = widgets::small_button(
            h->kit(), "SEND", [this] { send(); }, true, 140, ui_kit::CONTROL);
        send_button->set_name("ChatSend");
        send_ = static_cast<Button *>(send_row->add_child(std::move(send_button)));
        fill();
    }

    // Follows the node the host's game holds now; the wishes go with it.
    void follow() {
        OnlineSocial *social = social_of(*host_);
        if (social == social_)
            return;
        if (social_)
            drop_wishes();
        social_ = social;
        heard_ = {};
        if (social_) {
            social_->want_chat(OnlineSocial::CHAT_PANEL, "world");
            social_->want_chat(OnlineSocial::CHAT_PANEL_SYSTEM, "system");
            heard_ = social_->chat_changed.connect([this](const std::string &) { dirty_ = true; });
        }
        dirty_ = true;
    }

    ~ChatPanel() override { drop_wishes(); }

    // The wishes go; a node already gone (its signal with it) has none left to drop.
    void drop_wishes() {
        if (social_ && heard_.connected()) {
            social_->want_chat(OnlineSocial::CHAT_PANEL, "");
            social_->want_chat(OnlineSocial::CHAT_PANEL_SYSTEM, "");
        }
        social_ = nullptr;
        heard_ = {};
    }

    void say(const std::string &text) {
        status_->set_text(ui_kit::tr_text(*this, text));
        status_->set_visible(!text.empty());
    }

protected:
    void process(double) override {
        follow();
        place();
        if (dirty_)
            fill();
    }

private:
    void place() {
        const Rect2 view = chat_view(*host_);
        Rect2 area;
        const Control *space = host_->battle().battle_space();
        if (space && space->is_visible_in_tree()) {
            Rect2 r = space->global_rect();
            r.position -= host_->global_position();
            const float top = std::max(r.top(), view.top());
            const float bottom = std::min(r.bottom(), view.bottom());
            area = Rect2(view.left(), top, view.size.x, bottom - top);
        }
        if (!(area.size.y >= LEAST_HEIGHT)) {
            const float h = std::max(LEAST_HEIGHT, view.size.y * 0.55f);
            area = Rect2(view.left(), view.bottom() - h, view.size.x, h);
        }
        if (area.position != position() || area.size != size()) {
            set_position(area.position);
            set_size(area.size);
        }
    }

    void fill() {
        dirty_ = false;
        chat_clear(*list_);
        const bool live = social_ && social_->signed_in();
        send_->set_disabled(!live);
        field_->set_editable(live);
        if (!live) {
            auto *note = chat_text(*list_, *this, ui_kit::tr_text(*this, chat_channels::SIGN_IN),
                                   ui_kit::FONT_BODY, ui_kit::MUTED, "ChatNote");
            note->set_autowrap(TextWrap::WordSmart);
            return;
        }
        const List rows = social_->timeline();
        if (rows.empty()) {
            auto *note = chat_text(*list_, *this, ui_kit::tr_text(*this, EMPTY), ui_kit::FONT_BODY,
                                   ui_kit::MUTED, "ChatNote");
            note->set_autowrap(TextWrap::WordSmart);
        }
        int index = 0;
        for (const Value &v : rows)
            if (v.is_object())
                row(v.get_object(), index++);
        scroll_->set_scroll_vertical(1e9f);
    }

    void row(const Dict &message, int index) {
        const bool system = json::text(message, "kind") == "system";
        const std::string author = json::text(message, "uid");
        auto *line = list_->make_child<HBoxContainer>("ChatRow" + std::to_string(index));
        line->add_theme_constant_override("separation", 6);
        line->set_meta("message_id", Value(json::text(message, "id")));
        auto *words = line->make_child<VBoxContainer>("ChatWords");
        words->set_h_size_flags(EXPAND_FILL);
        words->add_theme_constant_override("separation", 0);
        // Names and texts of other players are shown as they came, never looked up or filled in.
        const std::string shown = system ? ui_kit::tr_text(*this, "System") : json::text(message, "name");
        const bool other = !system && !author.empty() && author != social_->uid();
        Container *name_box = words;
        if (other) {
            // Another player's name opens their card, where they are reported or blocked.
            auto tap = std::make_unique<Button>("ChatNameButton");
            button_states::bare(*tap);
            tap->set_h_size_flags(EXPAND_FILL);
            ScreenHost *h = host_;
            OnlineSocial *social = social_;
            const Dict seed{{"name", json::text(message, "name")},
                            {"rank", json::whole(message, "rank")},
                            {"avatar", json::text(message, "avatar")}};
            tap->pressed.connect(
                [h, social, author, seed] { player_info_ui::show(*h, social, author, seed); });
            auto *made = static_cast<Button *>(words->add_child(std::move(tap)));
            auto *fill = made->make_child<VBoxContainer>("ChatNameFill");
            fill->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
            fill->set_mouse_filter(MouseFilter::Ignore);
            name_box = fill;
        }
        Label *name = chat_text(*name_box, *this, shown, ui_kit::FONT_SMALL,
                                system ? ui_kit::ORANGE : ui_kit::GOLD, "ChatName");
        name->set_overrun(TextOverrun::Ellipsis);
        if (other)
            name_box->parent_control()->set_custom_minimum_size({0, name->combined_minimum_size().y});
        Label *text = chat_text(*words, *this, json::text(message, "text"), ui_kit::FONT_BODY, ui_kit::BONE,
                                "ChatText");
        text->set_autowrap(TextWrap::WordSmart);
    }

    void send() {
        if (!social_ || busy_)
            return;
        const std::string text = field_->text();
        const NodeRef me(this);
        busy_ = true;
        social_->send_chat(text, [me](const Dict &reply) {
            auto *panel = me.as<ChatPanel>();
            if (!panel)
                return;
            panel->busy_ = false;
            if (json::flag(reply, "ok")) {
                panel->field_->set_text("");
                panel->say("");
                panel->dirty_ = true;
                return;
            }
            panel->say(json::text(reply, "message"));
        });
    }

    ScreenHost *host_;
    OnlineSocial *social_ = nullptr;
    ScopedConnection heard_;
    bool dirty_ = true;
    bool busy_ = false;
    ScrollContainer *scroll_ = nullptr;
    VBoxContainer *list_ = nullptr;
    Label *status_ = nullptr;
    TextField *field_ = nullptr;
    Button *send_ = nullptr;
};

class ChatStrip : public PanelContainer {
public:
    explicit ChatStrip(ScreenHost &host) : PanelContainer(STRIP_NAME), host_(&host) {
        add_theme_stylebox_override("panel", ui_kit::flat(STRIP_FILL, ui_kit::STONE, 1, 6));
        set_z_index(STRIP_Z);
        set_visible(false);
        set_process(true);
        auto *row = make_child<HBoxContainer>("ChatStripRow");
        row->add_theme_constant_override("separation", 4);
        auto line = std::make_unique<Button>("ChatStripLine");
        line->tooltip = "Chat";
        line->accessible_name = "Chat";
        line->add_theme_stylebox_override("normal", std::make_shared<StyleBoxEmpty>());
        line->add_theme_stylebox_override("hover", std::make_shared<StyleBoxEmpty>());
        line->add_theme_stylebox_override("pressed", std::make_shared<StyleBoxEmpty>());
        line->set_h_size_flags(EXPAND_FILL);
        line->set_custom_minimum_size({0, hud_gate::CHAT_H - 4});
        ScreenHost *h = host_;
        line->pressed.connect([h] { open(*h); });
        line_ = static_cast<Button *>(row->add_child(std::move(line)));
        auto text = ui_kit::plain_label(*this, "", ui_kit::FONT_SMALL, ui_kit::BONE);
        text->set_name("ChatStripText");
        text->set_overrun(TextOverrun::Ellipsis);
        text->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        text->set_offsets(Sides(8, 0, -4, 0));
        text_ = static_cast<Label *>(line_->add_child(std::move(text)));
        // Folds the strip to a small CHAT button and back; the fold is kept with the chat settings.
        auto toggle = widgets::small_button(
            host.kit(), "-",
            [h] {
                if (OnlineSocial *social = social_of(*h))
                    social->set_strip_collapsed(!social->strip_collapsed());
            },
            false, 48, hud_gate::CHAT_H - 4);
        toggle->set_name("ChatStripToggle");
        toggle->tooltip = "Fold the chat";
        toggle_ = static_cast<Button *>(row->add_child(std::move(toggle)));
    }

protected:
    void process(double) override {
        OnlineSocial *social = social_of(*host_);
        const bool show = social && social->signed_in() && host_->session().started() &&
                          host_->routes().page_index() == 0 && !is_open(*host_) &&
                          !hud_gate::special_fight(host_);
        follow(show ? social : nullptr);
        set_visible(show);
        if (!show) {
            // Written afresh when it shows again.
            dirty_ = true;
            return;
        }
        hear(social);
        if (UiContext *ui = host_->ui();
            ui && ui->translations() && ui->translations()->locale() != locale_) {
            locale_ = ui->translations()->locale();
            dirty_ = true;
        }
        const bool collapsed = social->strip_collapsed();
        line_->set_visible(!collapsed);
        if (collapsed != shown_collapsed_) {
            shown_collapsed_ = collapsed;
            toggle_->set_text(collapsed ? "CHAT" : "-");
        }
        if (dirty_) {
            dirty_ = false;
            const Dict latest = social->latest();
            text_->set_text(latest.empty()
                                ? ui_kit::tr_text(*this, EMPTY)
                                : strip_line(json::text(latest, "name"), json::text(latest, "text")));
        }
        place(collapsed);
    }

public:
    ~ChatStrip() override { follow(nullptr); }

private:
    // The line is rewritten only when a chat list changed, not every frame.
    void hear(OnlineSocial *social) {
        if (social == heard_from_ && heard_.connected())
            return;
        heard_from_ = social;
        heard_ = social->chat_changed.connect([this](const std::string &) { dirty_ = true; });
        dirty_ = true;
    }

    void follow(OnlineSocial *social) {
        const bool wants = social && !social->strip_collapsed();
        OnlineSocial *now = wants ? social : nullptr;
        if (now == wanted_ && (!now || alive_.connected()))
            return;
        if (wanted_ && alive_.connected())
            wanted_->want_chat(OnlineSocial::CHAT_STRIP, "");
        wanted_ = now;
        alive_ = {};
        if (wanted_) {
            wanted_->want_chat(OnlineSocial::CHAT_STRIP, "world");
            // Tells whether the node still lives when the strip lets go of its wish.
            alive_ = wanted_->changed.connect([] {});
        }
    }

    void place(bool collapsed) {
        const Rect2 view = chat_view(*host_);
        Rect2 arena = view;
        if (const Control *space = host_->battle().battle_space()) {
            arena = space->global_rect();
            arena.position -= host_->global_position();
        }
        const float top = hud_gate::band_bottom(view, arena) + hud_gate::CHAT_GAP;
        const float left = view.left() + 8;
        const float width =
            collapsed ? toggle_->combined_minimum_size().x + 8 : std::min(STRIP_MAX_W, view.size.x * 0.64f);
        const Rect2 want(left, top, width, hud_gate::CHAT_H);
        if (want.position != position() || want.size != size()) {
            set_position(want.position);
            set_size(want.size);
        }
    }

    ScreenHost *host_;
    OnlineSocial *wanted_ = nullptr;
    ScopedConnection alive_;
    OnlineSocial *heard_from_ = nullptr;
    ScopedConnection heard_;
    bool dirty_ = true;
    std::string locale_;
    Button *line_ = nullptr;
    Label *text_ = nullptr;
    Button *toggle_ = nullptr;
    bool shown_collapsed_ = false;
};

} // namespace

OnlineSocial *social_of(const ScreenHost &host) {
    const GameState *game = host.session().game();
    CloudSync *cloud = game ? game->cloud_live().node() : nullptr;
    return cloud ? &cloud->social() : nullptr;
}

void open(ScreenHost &host) {
    if (auto *panel = dynamic_cast<ChatPanel *>(host.find_child(PANEL_NAME));
        panel && !panel->queued_for_freeing()) {
        panel->follow();
        return;
    }
    auto *panel = host.add(std::make_unique<ChatPanel>(host));
    panel->build();
    panel->follow();
}

bool is_open(const ScreenHost &host) {
    Node *panel = host.find_child(PANEL_NAME);
    return panel && !panel->queued_for_freeing();
}

void close_panel(ScreenHost &host) {
    Node *panel = host.find_child(PANEL_NAME);
    if (!panel || panel->queued_for_freeing())
        return;
    if (auto *chat = dynamic_cast<ChatPanel *>(panel))
        chat->drop_wishes();
    panel->queue_free();
}

void install_strip(ScreenHost &host) {
    if (host.find_child(STRIP_NAME))
        return;
    host.add(std::make_unique<ChatStrip>(host));
}

std::string strip_line(const std::string &name, const std::string &text) {
    return name.empty() ? text : name + ": " + text;
}

} // namespace chat_panel
