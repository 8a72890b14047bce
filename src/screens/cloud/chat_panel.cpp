/*
 * Builds the chat panel and the collapsed strip on the battle page, with free functions that open,
 * close and find them by name under the host. Both ask the social node for channels through
 * want_chat and give those wishes back when they close or hide. The node's signals mark the panel
 * dirty, and its next process step refills the rows; the strip refreshes at once. Reply callbacks
 * hold a NodeRef, since the panel may be gone when an answer comes. A new panel needs build()
 * before set_mode(), which works on the children that build() makes.
 */
#include "screens/cloud/chat_panel.h"

#include "base/format.h"
#include "base/json.h"
#include "base/signal.h"
#include "cloud/chat_build.h"
#include "cloud/chat_channels.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/social_rules.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/text_field.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presets/battle_presets.h"
#include "presets/chat_build_writes.h"
#include "screens/cloud/chat_input.h"
#include "screens/cloud/chat_rows.h"
#include "screens/cloud/player_info_ui.h"
#include "ui/button_states.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/mobile_touch_targets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace chat_panel {

namespace {

constexpr Color FRAME_FILL = Color::bytes(0x14, 0x11, 0x0e, 0xff);
constexpr Color FIELD_FILL = Color::bytes(0x24, 0x1f, 0x19, 0xff);
constexpr Color NOTICE_FILL = Color::bytes(0x08, 0x07, 0x06, 0xff);
constexpr Color MINI_FILL = Color(0, 0, 0, 0.55f);
constexpr Color STRIP_FILL = Color::bytes(0x14, 0x11, 0x0e, 0xc8);
constexpr Color STRIP_EDGE = Color::bytes(0x6e, 0x52, 0x35);

// Detaches the children now, so the box can be refilled in the same call, but lets the tree free
// them later: the refill may have been started by a button in this very box, whose callback is
// still running. The loop walks a copy because removing a child changes the list. Without a tree
// the child dies as `gone` leaves scope.
void chat_clear(Container &box) {
    for (Node *child : box.children_copy()) {
        std::unique_ptr<Node> gone = box.remove_child(child);
        if (Tree *t = box.tree())
            t->free_later(std::move(gone));
    }
}

// What the screen shows, in the host's units.
Rect2 chat_view(const ScreenHost &host) {
    // Without a tree the host's own size stands in. The negated position turns screen coordinates
    // into the host's: for a host at (0, 40) the screen begins at y = -40.
    const Vec2 size = host.tree() ? host.tree()->platform().view_size() : host.size();
    return Rect2(-host.global_position(), size);
}

// A flat square icon button; a missing picture leaves it blank.
std::unique_ptr<Button> icon_button(ScreenHost &host, const std::string &name, const std::string &path,
                                    const std::string &caption, std::function<void()> action,
                                    float side = 52) {
    auto button = widgets::small_button(host.kit(), "", std::move(action), false, side, side);
    button->set_name(name);
    button->tooltip = caption;
    button->accessible_name = caption;
    auto *art = button->make_child<TextureRect>("Icon");
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    art->set_offsets(Sides(6, 6, -6, -6));
    // The picture covers the button, so it has to let touches through.
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_texture(widgets::hud_picture(host.kit(), path));
    return button;
}

// The close button: the "X" glyph on a plain square.
std::unique_ptr<Button> close_button(ScreenHost &host, const std::string &name, std::function<void()> action,
                                     float side) {
    auto button = widgets::small_button(host.kit(), "X", std::move(action), false, side, side);
    button->set_name(name);
    button->tooltip = "Close";
    button->accessible_name = "Close";
    return button;
}

std::string icon_path(std::string_view icon) {
    return fill(ICONS, {icon});
}

TextField *chat_field(Container &box, ScreenHost &host, const std::string &name, float height, int size) {
    auto *field = box.make_child<TextField>(name);
    field->set_max_length(int(social_rules::CHAT_MAX));
    field->set_placeholder(ui_kit::tr_text(host, chat_input::PLACEHOLDER));
    field->tooltip = chat_input::PLACEHOLDER;
    field->set_custom_minimum_size({0, height});
    field->set_h_size_flags(EXPAND_FILL);
    field->add_theme_font_size_override("font_size", size);
    // A null face leaves the theme's font in place.
    if (FontRef face = typed_font(host))
        field->add_theme_font_override("font", face);
    field->add_theme_stylebox_override("normal", ui_kit::flat(FIELD_FILL, ui_kit::STONE, 1, 6));
    field->add_theme_stylebox_override("focus", ui_kit::flat(FIELD_FILL, ui_kit::GOLD, 2, 6));
    return field;
}

// The strip places itself again on the next frame rather than up to half a second later.
void unsettle_strip(ScreenHost &host) {
    // The strip hides while the panel is docked, so whatever opens, closes or minimizes the panel
    // has to clear this mark, or the strip would follow late. Without a strip nothing happens.
    if (Node *strip = host.find_child(STRIP_NAME))
        strip->set_meta(hud_gate::WIDGET_SIGNATURE, Value());
}

// The open chat. `mode_` is "normal", "expanded" (the same frame with a higher top) or "mini" (a
// few lines and a field, with the frame hidden), and `tab_` is "world" or "guild". The child
// pointers don't own anything, the node tree does, and they are null until build() has run.
// `social_` is null while the host has no social node, and the process step then stops early.
class ChatPanel : public Control {
public:
    explicit ChatPanel(ScreenHost &host) : Control(PANEL_NAME), host_(&host) {
        set_z_index(PANEL_Z);
        // The panel spans the whole view, so it lets touches through; the frame, the mini view and
        // the block list stop them instead.
        set_mouse_filter(MouseFilter::Ignore);
        set_process(true);
    }

    // Covers a panel destroyed without close(), so that its channel wishes don't outlive it.
    ~ChatPanel() override { drop_wishes(); }

    // Makes the lasting children once; the sticker popup and the preset question are made on
    // demand. follow() comes before refill() at the end because a refill without a social node
    // adds no rows.
    void build() {
        ScreenHost &h = *host_;
        face_ = typed_font(h);
        frame_ = make_child<PanelContainer>("ChatPanelFrame");
        frame_->add_theme_stylebox_override("panel", ui_kit::flat(FRAME_FILL, ui_kit::GOLD, 2, 8));
        frame_->set_mouse_filter(MouseFilter::Stop);
        column_ = frame_->make_child<VBoxContainer>("ChatColumn");
        column_->add_theme_constant_override("separation", ui_kit::GAP);

        auto *head = column_->make_child<HBoxContainer>("ChatHeader");
        head->add_theme_constant_override("separation", 6);
        tabs_ = head->make_child<HBoxContainer>("ChatTabs");
        tabs_->add_theme_constant_override("separation", 6);
        head->make_child<Control>("ChatHeaderSpace")->set_h_size_flags(EXPAND_FILL);
        // The stickers are hidden first so that the two popups aren't open together, and the list
        // is filled before each toggle so that it shows the present block list.
        head->add_child(icon_button(h, "ChatBlockList", icon_path("chat_block"), BLOCKED_TITLE, [this] {
            show_stickers(false);
            fill_blocked();
            blocked_->set_visible(!blocked_->is_visible());
        }));
        head->add_child(icon_button(h, "ChatMinimize", icon_path("chat_minimize"), "Minimize",
                                    [this] { set_mode("mini"); }));
        head->add_child(close_button(
            h, "ChatClose", [this] { close(); }, 52));
        // Kept in a field because set_mode() swaps its picture between expand and collapse.
        expand_ = static_cast<Button *>(
            head->add_child(icon_button(h, "ChatExpand", icon_path("chat_expand"), "Expand",
                                        [this] { set_mode(mode_ == "expanded" ? "normal" : "expanded"); })));

        auto *plate = column_->make_child<PanelContainer>("ChatNoticePlate");
        plate->add_theme_stylebox_override("panel", ui_kit::flat(NOTICE_FILL, NOTICE_FILL, 0, 4));
        auto notice = ui_kit::label(h, NOTICE, 20, ui_kit::GOLD, 2);
        notice->set_name("ChatNotice");
        notice->set_horizontal_alignment(TextAlign::Center);
        notice->set_autowrap(TextWrap::WordSmart);
        plate->add_child(std::move(notice));

        scroll_ = column_->make_child<ScrollContainer>("ChatScroll");
        scroll_->set_horizontal_mode(ScrollMode::Off);
        scroll_->set_v_size_flags(EXPAND_FILL);
        list_ = scroll_->make_child<VBoxContainer>("ChatList");
        list_->set_h_size_flags(EXPAND_FILL);
        list_->add_theme_constant_override("separation", 14);

        // The picker and the message list both expand into the column's free height, so
        // open_picker() shows one and hides the other.
        picker_ = column_->make_child<VBoxContainer>("SkillSharePicker");
        picker_->add_theme_constant_override("separation", ui_kit::GAP);
        picker_->set_v_size_flags(EXPAND_FILL);
        picker_->set_visible(false);
        chip_ = column_->make_child<HBoxContainer>("SkillShareChip");
        chip_->add_theme_constant_override("separation", ui_kit::GAP);
        chip_->set_h_size_flags(SizeFlags{Place::Center});
        chip_->set_visible(false);
        chip_
            ->add_child(widgets::small_button(
                h.kit(), "CANCEL", [this] { open_picker(false); }, false, 200, 48))
            ->set_name("SkillShareCancel");
        share_ = static_cast<Button *>(chip_->add_child(widgets::small_button(
            h.kit(), "SHARE", [this] { share(); }, true, 200, 48)));
        share_->set_name("SkillShareSend");

        undo_bar_ = column_->make_child<HBoxContainer>(chat_input::UNDO_BAR);
        undo_bar_->add_theme_constant_override("separation", ui_kit::GAP);
        undo_bar_->set_visible(false);
        auto undo_text = ui_kit::plain_label(h, "", 20, ui_kit::BONE);
        undo_text->set_name("ChatUndoText");
        undo_text->set_h_size_flags(EXPAND_FILL);
        undo_text->set_autowrap(TextWrap::WordSmart);
        undo_text_ = static_cast<Label *>(undo_bar_->add_child(std::move(undo_text)));
        undo_bar_
            ->add_child(widgets::small_button(
                h.kit(), "UNDO", [this] { on_undo(); }, true, 140, 52))
            ->set_name("ChatUndo");

        input_row_ = column_->make_child<HBoxContainer>("ChatInputRow");
        input_row_->add_theme_constant_override("separation", 6);
        share_button_ = static_cast<Button *>(input_row_->add_child(icon_button(
            h, "ChatShareSkills", icon_path("chat_skill_book"), "Share skill set",
            [this] { open_picker(!picker_->is_visible()); }, 64)));
        field_ = chat_field(*input_row_, h, "ChatInput", 64, 22);
        // Submitting the text and tapping SEND take the same path, which also covers sharing while
        // the picker is open.
        field_->text_submitted.connect([this](const std::string &) { send(); });
        input_row_->add_child(icon_button(
            h, "ChatStickers", icon_path("chat_emoji"), "Stickers",
            [this] {
                blocked_->set_visible(false);
                show_stickers(!stickers_visible());
            },
            64));
        input_row_
            ->add_child(widgets::small_button(
                h.kit(), "SEND", [this] { send(); }, true, 140, 64))
            ->set_name("ChatSend");

        blocked_ = make_child<PanelContainer>("ChatBlockedPopup");
        blocked_->add_theme_stylebox_override("panel", ui_kit::flat(FRAME_FILL, ui_kit::GOLD, 2, 8));
        blocked_->set_mouse_filter(MouseFilter::Stop);
        blocked_->set_visible(false);
        blocked_list_ = blocked_->make_child<VBoxContainer>("ChatBlockedList");
        blocked_list_->add_theme_constant_override("separation", 6);

        mini_ = make_child<PanelContainer>("ChatMini");
        mini_->add_theme_stylebox_override("panel", ui_kit::flat(MINI_FILL, MINI_FILL, 0, 6));
        mini_->set_mouse_filter(MouseFilter::Stop);
        mini_->set_visible(false);
        auto *mini_row = mini_->make_child<HBoxContainer>("ChatMiniRow");
        mini_lines_ = mini_row->make_child<VBoxContainer>("ChatMiniLines");
        mini_lines_->set_h_size_flags(EXPAND_FILL);
        mini_lines_->set_clip_contents(true);
        mini_lines_->add_theme_constant_override("separation", 0);
        auto *mini_buttons = mini_row->make_child<VBoxContainer>("ChatMiniButtons");
        mini_buttons->add_child(icon_button(
            h, "ChatMiniExpand", icon_path("chat_expand"), "Open chat", [this] { set_mode("normal"); }, 48));
        mini_buttons->add_child(close_button(
            h, "ChatMiniClose", [this] { close(); }, 48));
        // The mini field has a box of its own beside `mini_`, so place() can lift it above the
        // keyboard while the lines stay where they are.
        auto *mini_box = make_child<HBoxContainer>("ChatMiniInputBox");
        mini_box_ = mini_box;
        mini_field_ = chat_field(*mini_box, h, "ChatMiniInput", 52, 20);
        mini_box->set_visible(false);
        mini_field_->text_submitted.connect([this](const std::string &) { send_mini(); });
        follow();
        refill();
    }

    // Ties the panel to the social node the host has now. It runs each frame and returns at once
    // while the node is the same. On a change the old wishes and connections go first, then the
    // new node is connected and asked for the tab's channels, and the rows are marked for a
    // refill.
    void follow() {
        OnlineSocial *social = social_of(*host_);
        if (social == social_)
            return;
        drop_wishes();
        social_ = social;
        if (!social_)
            return;
        heard_ = social_->chat_changed.connect([this](const std::string &channel) {
            // The guild tab depends on the guild's channel, so news from there rebuilds the tabs.
            // `true` says the call does not come from set_mode(), which fill_tabs() must then run
            // itself if the open guild tab has to go.
            if (channel == "guild")
                fill_tabs(true);
            dirty_ = true;
        });
        changed_ = social_->changed.connect([this] { dirty_ = true; });
        want();
        dirty_ = true;
    }

    void drop_wishes() {
        // The connection doubles as a sign of life: once it is gone, `social_` may point to a node
        // that no longer exists and must not be called. An empty channel name takes back the wish
        // made under that key.
        if (social_ && heard_.connected()) {
            social_->want_chat(OnlineSocial::CHAT_PANEL, "");
            social_->want_chat(OnlineSocial::CHAT_PANEL_SYSTEM, "");
        }
        social_ = nullptr;
        heard_ = {};
        changed_ = {};
    }

    void close() {
        if (queued_for_freeing())
            return;
        drop_wishes();
        player_info_ui::close(*host_);
        field_->release_focus();
        mini_field_->release_focus();
        // Freed later and not here, because the close button whose callback may be running is a
        // child of this panel. From now on panel_of() no longer returns the panel, so the strip
        // counts the chat as closed when it looks again.
        queue_free();
        unsettle_strip(*host_);
    }

    // Also serves as the full redraw: set_tab() and fill_tabs() call it with the current mode to
    // renew the wishes, the placement and the rows.
    void set_mode(const std::string &m) {
        mode_ = m;
        const bool mini = m == "mini";
        frame_->set_visible(!mini);
        mini_->set_visible(mini);
        mini_box_->set_visible(mini);
        blocked_->set_visible(false);
        show_stickers(false);
        static_cast<TextureRect *>(expand_->find("Icon"))
            ->set_texture(widgets::hud_picture(host_->kit(),
                                               icon_path(m == "expanded" ? "chat_collapse" : "chat_expand")));
        // The tabs come before want() and refill(), because fill_tabs() may switch a lost guild
        // tab back to the world and both of them read `tab_`. `false` keeps it from calling back
        // into this method.
        fill_tabs(false);
        want();
        // Forces place() to run again even though the screen has not changed.
        placed_.clear();
        refill();
        unsettle_strip(*host_);
    }

    const std::string &mode() const { return mode_; }
    const std::string &tab() const { return tab_; }

    // Returns whether a question was there to close, which close_top() passes on. One already
    // queued for freeing doesn't count.
    bool close_question() {
        Node *ask = find_child(chat_input::ASK_LAYER);
        if (!ask || ask->queued_for_freeing())
            return false;
        ask->queue_free();
        return true;
    }

    void ask_preset(const List &skills) {
        // An earlier question goes first, so that two don't lie over each other.
        close_question();
        GameState *game = host_->session().game();
        const int64_t active = game ? battle_presets::active(game->state().view()) : 0;
        // The callbacks look the panel up through this reference when they are tapped. The skills
        // are copied into them, because a refill may remove the row they came from while the
        // question is open.
        const NodeRef me(this);
        auto layer = chat_input::preset_question(
            *host_, active,
            [me, skills](int64_t index) {
                if (auto *panel = me.as<ChatPanel>()) {
                    panel->close_question();
                    panel->import(skills, index);
                }
            },
            [me] {
                if (auto *panel = me.as<ChatPanel>())
                    panel->close_question();
            });
        ask_ = static_cast<Control *>(add_child(std::move(layer)));
        place_question();
    }

    // Writes the skills into preset `index` and offers an undo for a few seconds. When the write
    // is refused, the reply's message is toasted and an earlier undo offer stays as it was.
    void import(const List &skills, int64_t index) {
        GameState *game = host_->session().game();
        if (!game)
            return;
        const int64_t active = battle_presets::active(game->state().view());
        const Dict reply = chat_build::to_preset(*game, index, Value(skills));
        if (!json::flag(reply, "ok")) {
            host_->feedback()._toast_message(json::text(reply, "message"));
            return;
        }
        undo_pending_ = true;
        // Picks the way back for on_undo(): -1 stands for the preset in use, any other value is
        // the preset's number. With preset 2 in use, an import into 2 stores -1 and an import into
        // 0 stores 0.
        undo_preset_ = index == active ? -1 : index;
        undo_index_ = index;
        // What on_undo() hands back: it reads a list for the preset in use and an object for
        // another one, and passes an empty one when the value is missing or of the other kind.
        const Value *previous = reply.if_contains("previous");
        undo_prev_ = previous ? *previous : Value();
        // A further import restarts the countdown and overwrites the stored state, so only the
        // latest one can be taken back.
        undo_time_ = chat_input::UNDO_SECONDS;
        const std::string name(
            battle_presets::NAMES[size_t(std::clamp<int64_t>(index, 0, battle_presets::COUNT - 1))]);
        undo_text_->set_text(chat_input::undo_line(ui_kit::tr_text(*this, chat_input::UPDATED),
                                                   ui_kit::tr_text(*this, chat_input::NOT_OWNED), name,
                                                   json::whole(reply, "missing")));
        undo_bar_->set_visible(true);
        host_->session()._update_hud();
    }

    void on_undo() {
        undo_bar_->set_visible(false);
        undo_time_ = 0;
        if (!undo_pending_)
            return;
        // Cleared before the write, so that one import is undone once at most.
        undo_pending_ = false;
        GameState *game = host_->session().game();
        if (!game)
            return;
        Dict reply;
        if (undo_preset_ < 0)
            reply = chat_build::undo(*game, undo_prev_.is_array() ? undo_prev_.get_array() : List{});
        else
            reply = chat_build::undo_preset(*game, undo_preset_,
                                            undo_prev_.is_object() ? undo_prev_.get_object() : Dict{});
        if (json::flag(reply, "ok"))
            host_->session()._update_hud();
    }

    // Swaps the message list and the input row for the picker and its CANCEL and SHARE buttons, or
    // back. Each opening starts from the player's current loadout, or from an empty set without a
    // game; what was picked before is not carried over.
    void open_picker(bool on) {
        blocked_->set_visible(false);
        show_stickers(false);
        picker_->set_visible(on);
        chip_->set_visible(on);
        scroll_->set_visible(!on);
        input_row_->set_visible(!on);
        if (on) {
            pick_source_ = -1;
            GameState *game = host_->session().game();
            pending_ = game ? chat_build::from_loadout(*game) : List{};
            fill_picker();
        }
    }

    void share() {
        // send() gets here without the SHARE button, so the button's disabled state is not enough
        // and the set is checked again. `sharing_` lets one share run at a time.
        if (sharing_ || !chat_build::valid(Value(pending_)) || !social_)
            return;
        sharing_ = true;
        update_share();
        const NodeRef me(this);
        social_->send_build(pending_, [me](const Dict &reply) {
            auto *panel = me.as<ChatPanel>();
            if (!panel)
                return;
            // Cleared on failure as well as success, or no further share could start. After a
            // failure the picker is not closed, so the set is still there for another try.
            panel->sharing_ = false;
            if (!panel->picker_)
                return;
            panel->update_share();
            if (json::flag(reply, "ok")) {
                panel->open_picker(false);
                // pin() brings the rows there now to their end; the flag does the same for the
                // next refill, even if the player had scrolled up.
                panel->force_end_ = true;
                panel->pin();
                return;
            }
            const std::string message = json::text(reply, "message");
            panel->host_->feedback()._toast_message(message.empty() ? NOT_SENT : message);
        });
    }

protected:
    // The order counts. follow() comes first because the rest works with the node it finds. The
    // language is checked before the refill, since a change marks the rows dirty. The scroll steps
    // run after refill() and place(), so they act on the new rows and the new frame size.
    void process(double dt) override {
        follow();
        if (!social_)
            return;
        follow_language();
        if (dirty_)
            refill();
        place();
        // When the time runs out the offer is dropped along with the bar, so a later on_undo()
        // finds nothing to do.
        if (undo_time_ > 0) {
            undo_time_ -= dt;
            if (undo_time_ <= 0) {
                undo_time_ = 0;
                undo_pending_ = false;
                undo_bar_->set_visible(false);
            }
        }
        pulse_ += dt;
        for (auto &[key, parts] : parts_)
            if (auto it = states_.find(key);
                parts.glyph && it != states_.end() && it->second.mode == "loading") {
                // A triangle wave of 0.7 seconds: `phase` runs from 0 to 2, and alpha falls from 1
                // to 0.3 in the first half and climbs back in the second. At 0.175 s the phase is
                // 0.5 and alpha 0.65; at 0.525 s the phase is 1.5 and alpha is 0.65 again.
                const double phase = std::fmod(pulse_, 0.7) / 0.35;
                const float alpha = float(phase < 1 ? 1 - 0.7 * phase : 0.3 + 0.7 * (phase - 1));
                parts.glyph->set_modulate(Color(1, 1, 1, alpha));
            }
        if (pin_frames_ > 0) {
            // Repeated over several frames because the scroll range can still change while new
            // rows are laid out. At 0 the player has the list to himself again.
            --pin_frames_;
            scroll_->set_scroll_vertical(scroll_->max_scroll_vertical());
        }
        if (anchor_frames_ > 0)
            keep_anchor();
        if (ask_)
            place_question();
    }

private:
    // Sets both keys in each call, so that nothing is left over from the other tab: the world tab
    // listens to the world and the system channel, the guild tab to the guild's channel alone.
    void want() {
        if (!social_)
            return;
        const bool guild = tab_ == "guild";
        social_->want_chat(OnlineSocial::CHAT_PANEL, guild ? social_->guild_channel() : "world");
        social_->want_chat(OnlineSocial::CHAT_PANEL_SYSTEM, guild ? "" : "system");
    }

    // An enabled guild is not enough; without a channel name there would be nothing to listen to.
    bool guild_offered() const {
        return social_ && social_->guild().enabled() && !social_->guild_channel().empty();
    }

    void fill_tabs(bool outside_mode) {
        // The buttons are made anew because the look of the chosen tab is given when a button is
        // created.
        chat_clear(*tabs_);
        const bool guild = guild_offered();
        // The guild went away while its tab was open, so the panel falls back to the world. Called
        // from outside set_mode(), the wishes and rows have to change as well, so set_mode() runs
        // and builds the tabs through a nested call. That call finds `tab_` on "world" and can't
        // loop, and this one returns.
        if (!guild && tab_ == "guild") {
            tab_ = "world";
            share_button_->set_visible(true);
            if (outside_mode) {
                set_mode(mode_);
                return;
            }
        }
        tabs_
            ->add_child(widgets::small_button(
                host_->kit(), "WORLD", [this] { set_tab("world"); }, tab_ == "world", 150, 52))
            ->set_name("ChatTabWorld");
        if (guild)
            tabs_
                ->add_child(widgets::small_button(
                    host_->kit(), "GUILD", [this] { set_tab("guild"); }, tab_ == "guild", 150, 52))
                ->set_name("ChatTabGuild");
    }

    void set_tab(const std::string &t) {
        if (t == tab_)
            return;
        tab_ = t;
        fill_tabs(false);
        // The guild's history is asked for when its tab is opened, not when the panel is.
        if (t == "guild" && social_)
            social_->guild().load_history();
        share_button_->set_visible(t == "world");
        // Entering the same mode again renews the wishes, the placement and the rows for the new
        // tab, and closes the popups.
        set_mode(mode_);
    }

    bool stickers_visible() const { return stickers_ && stickers_->is_visible(); }

    // Hiding keeps the popup for later, while showing builds it again, so that its grid matches
    // `sticker_pack_`. A tap on a pack's tab comes back here with `true`.
    void show_stickers(bool on) {
        if (!on) {
            if (stickers_)
                stickers_->set_visible(false);
            return;
        }
        if (stickers_) {
            remove_child(stickers_);
            stickers_ = nullptr;
        }
        const NodeRef me(this);
        auto popup = chat_input::sticker_popup(
            *host_, sticker_pack_,
            [me](const std::string &pack) {
                if (auto *panel = me.as<ChatPanel>()) {
                    panel->sticker_pack_ = pack;
                    panel->show_stickers(true);
                }
            },
            [me](const std::string &id) {
                if (auto *panel = me.as<ChatPanel>())
                    panel->send_sticker(id);
            });
        stickers_ = static_cast<Control *>(add_child(std::move(popup)));
        // The new popup has no place yet and place() skips an unchanged screen, so the signature
        // is emptied.
        placed_.clear();
    }

    // Hides the base class's method of the same name: the child is detached now and freed later,
    // because the tap that asks for it can come from inside the child, as with a pack's tab in the
    // sticker popup.
    void remove_child(Control *child) {
        std::unique_ptr<Node> gone = Node::remove_child(child);
        if (Tree *t = tree())
            t->free_later(std::move(gone));
    }

    void fill_blocked() {
        chat_clear(*blocked_list_);
        auto title = ui_kit::label(*host_, BLOCKED_TITLE, 22, ui_kit::GOLD, 2);
        title->set_name("ChatBlockedTitle");
        blocked_list_->add_child(std::move(title));
        // Stands in for the block list when there is no social node, and lives as long as the
        // reference below.
        const Dict empty;
        const Dict &blocked = social_ ? social_->chat_prefs().blocked : empty;
        if (blocked.empty()) {
            auto none = ui_kit::label(*host_, NOBODY, ui_kit::FONT_BODY, ui_kit::MUTED, 0);
            none->set_name("ChatBlockedNobody");
            blocked_list_->add_child(std::move(none));
        }
        for (const auto &entry : blocked) {
            const std::string uid(entry.key());
            const Value &name = entry.value();
            auto *line = blocked_list_->make_child<HBoxContainer>("ChatBlockedRow");
            // The entry's value is the name to show; the account id from the key takes its place
            // when the value is no string.
            auto label = ui_kit::plain_label(*host_, name.is_string() ? std::string(name.get_string()) : uid,
                                             ui_kit::FONT_BODY, ui_kit::BONE);
            label->set_h_size_flags(EXPAND_FILL);
            label->set_overrun(TextOverrun::Ellipsis);
            line->add_child(std::move(label));
            const std::string account = uid;
            line->add_child(widgets::small_button(
                                host_->kit(), "UNBLOCK",
                                [this, account] {
                                    // Runs on a later tap, when the loop over the block list has
                                    // ended. The refill removes this very button, which
                                    // chat_clear() leaves for the tree to free later.
                                    if (social_)
                                        social_->unblock(account);
                                    fill_blocked();
                                },
                                false, 150, 52))
                ->set_name("ChatUnblock");
        }
    }

    // The visible screen and the keyboard over it while one of the panel's fields has the focus.
    void place() {
        Tree *t = tree();
        if (!t)
            return;
        const Rect2 view = chat_view(*host_);
        const float W = view.size.x, H = view.size.y;
        const bool typing = field_->has_focus() || mini_field_->has_focus();
        // Turns the keyboard's height from screen pixels into the host's units: 600 px on a screen
        // 2400 px high, with a view 1200 high, give 300. max keeps a height of 0 out of the
        // division.
        const float K =
            typing ? float(keyboard_px(t)) * H / float(std::max(1, t->platform().pixel_size().y)) : 0;
        // While mode, view and rounded keyboard height stay the same, the layout is left alone.
        // Code that changes something else, such as adding a sticker popup, has to empty `placed_`
        // to be noticed.
        const std::string signature = mode_ + "|" + std::to_string(view.position.x) + "," +
                                      std::to_string(view.position.y) + "," + std::to_string(W) + "," +
                                      std::to_string(H) + "|" + std::to_string(std::lround(K));
        if (signature == placed_)
            return;
        placed_ = signature;
        set_position(view.position);
        set_size(view.size);
        if (mode_ == "mini") {
            mini_->set_position({0.03f * W, 0.40f * H});
            mini_->set_size({0.62f * W, 0.13f * H});
            // With the keyboard up, the field's top is 60 units above it, which leaves 8 below a
            // field 52 high. Otherwise it sits 6 units under the lines, which end at 0.40 + 0.13 =
            // 0.53 of the height.
            const float top = K > 0 ? H - K - 60 : 0.53f * H + 6;
            mini_box_->set_position({0.03f * W, top});
            mini_box_->set_size({0.62f * W, 52});
            return;
        }
        const float top = mode_ == "expanded" ? top_limit() : NORMAL_TOP * H;
        frame_->set_position({0, top});
        // The frame ends at the keyboard's upper edge, but keeps its least height even if it then
        // reaches under it.
        frame_->set_size({W, std::max(LEAST_FRAME, H - top - K)});
        if (stickers_) {
            const Vec2 s = stickers_->combined_minimum_size();
            stickers_->set_size(s);
            stickers_->set_position({W - 12 - s.x, H - K - 92 - s.y});
        }
        blocked_->set_position({0.4f * W - 12, top + 70});
        blocked_->set_size({0.6f * W, 0});
        // A new frame size changes the scroll range, so the list is set to its end for two more
        // frames. max leaves a longer run started by pin() as it is.
        pin_frames_ = std::max(pin_frames_, 2);
    }

    // An expanded panel begins 6 units below the row that holds the menu button. The row's global
    // bottom edge is turned into the panel's own coordinates by taking off the host's position and
    // the view's offset. If that menu is not visible, the fixed EXPANDED_TOP is used.
    float top_limit() const {
        auto *menu = dynamic_cast<Control *>(host_->find("HamburgerMenu"));
        if (menu && menu->is_visible_in_tree())
            if (Control *row = menu->parent_control())
                return row->global_rect().bottom() - host_->global_position().y -
                       chat_view(*host_).position.y + 6;
        return EXPANDED_TOP;
    }

    void place_question() {
        if (!ask_ || ask_->queued_for_freeing()) {
            ask_ = nullptr;
            return;
        }
        if (ask_->position() != frame_->position() || ask_->size() != frame_->size()) {
            // preset_question() anchors the layer to its whole parent. The anchors go back to the
            // top left so that the position and size set here hold, and the dim covers the frame,
            // not the whole view.
            ask_->set_anchors_preset(LayoutPreset::TopLeft);
            ask_->set_position(frame_->position());
            ask_->set_size(frame_->size());
        }
    }

    // Being within FOLLOW_WITHIN units of the end counts as the end, so a list that is a little
    // short of it still follows new messages.
    bool at_end() const {
        if (!scroll_)
            return true;
        return scroll_->max_scroll_vertical() - scroll_->scroll_vertical() <= FOLLOW_WITHIN;
    }

    // Starts a run of frames that scroll to the end. A running anchor is dropped, since the two
    // would pull the list to different places.
    void pin() {
        ++pin_gen_;
        pin_frames_ = PIN_FRAMES;
        anchor_frames_ = 0;
    }

    void follow_language() {
        const UiContext *ui = host_->ui();
        const std::string locale = ui && ui->translations() ? ui->translations()->locale() : "";
        if (locale == locale_)
            return;
        // The first locale found is only noted, not taken as a change. A later one drops the
        // translation states, so that no text made for the former language stays open, and has the
        // rows built again.
        const bool first = locale_.empty() && !seen_locale_;
        seen_locale_ = true;
        locale_ = locale;
        if (first)
            return;
        states_.clear();
        dirty_ = true;
    }

    // Gives the row builder pointers to the panel's own maps, so they are good only while the
    // panel lives. The callbacks look the panel up instead, and carry a copy of the tab, so a tap
    // translates in the tab its row was built for.
    chat_rows::RowContext context() {
        chat_rows::RowContext c;
        c.host = host_;
        c.social = social_;
        c.tab = tab_;
        c.face = face_;
        c.states = &states_;
        c.parts = &parts_;
        const NodeRef me(this);
        const std::string tab = tab_;
        c.translate = [me, tab](const std::string &id) {
            if (auto *panel = me.as<ChatPanel>())
                panel->on_translate_tap(id, tab);
        };
        c.import = [me](const List &skills) {
            if (auto *panel = me.as<ChatPanel>())
                panel->ask_preset(skills);
        };
        return c;
    }

    void refill() {
        // Cleared even without a social node; follow() sets it again when one turns up.
        dirty_ = false;
        if (!social_)
            return;
        const List rows = tab_ == "guild" ? social_->guild_timeline() : social_->timeline();
        if (mode_ == "mini") {
            chat_clear(*mini_lines_);
            if (!social_->signed_in())
                return;
            // Starts at the last MINI_LINES rows. The comparison keeps the unsigned subtraction
            // from wrapping on a short list: were the limit 4, then 10 rows would start at 6 and 3
            // rows at 0.
            const size_t from = rows.size() > size_t(MINI_LINES) ? rows.size() - MINI_LINES : 0;
            for (size_t i = from; i < rows.size(); ++i) {
                if (!rows[i].is_object())
                    continue;
                const Dict &m = rows[i].get_object();
                const bool system = json::text(m, "kind") == "system";
                std::unique_ptr<Label> line;
                if (system) {
                    line = ui_kit::label(*host_, chat_rows::masked(social_, json::text(m, "text")), 18,
                                         chat_rows::LOG_COLOR, 0);
                } else {
                    // Works on a copy because the row is const here; preview() then forms the line
                    // from the masked text.
                    Dict shown = m;
                    shown["text"] = Value(chat_rows::masked(social_, json::text(m, "text")));
                    line = ui_kit::plain_label(
                        *host_,
                        social_rules::preview(
                            shown, [this](std::string_view s) { return ui_kit::tr_text(*this, s); }),
                        18, ui_kit::BONE);
                    if (face_)
                        line->set_font(face_);
                }
                line->set_name("ChatMiniLine");
                line->set_overrun(TextOverrun::Ellipsis);
                line->set_horizontal_alignment(TextAlign::Left);
                mini_lines_->add_child(std::move(line));
            }
            return;
        }
        // Read before the rows are cleared, while the scroll range still belongs to the old ones.
        // A player at the end keeps following, one who scrolled up is left there, and `force_end_`
        // overrides that for a single refill.
        const bool following = at_end() || force_end_;
        force_end_ = false;
        // The parts point into the rows about to go, so they are emptied with them, and the
        // anchor, which finds its row there, ends as well. `states_` stays, so a translation that
        // was open can be shown again in the new row.
        parts_.clear();
        anchor_frames_ = 0;
        chat_clear(*list_);
        std::string note;
        // Being signed out outranks an empty list. Signed in with no rows, the note tells a
        // channel that is being listened to from one that isn't.
        if (!social_->signed_in())
            note = SIGN_IN;
        else if (rows.empty())
            note =
                social_->listening(tab_ == "guild" ? social_->guild_channel() : "world") ? WAITING : OFFLINE;
        if (!note.empty()) {
            auto label = ui_kit::label(*host_, note, 22, ui_kit::MUTED, 0);
            label->set_name("ChatEmpty");
            label->set_horizontal_alignment(TextAlign::Center);
            label->set_autowrap(TextWrap::WordSmart);
            list_->add_child(std::move(label));
        }
        if (social_->signed_in()) {
            const chat_rows::RowContext c = context();
            for (const Value &v : rows)
                if (v.is_object())
                    list_->add_child(chat_rows::row(c, v.get_object()));
        }
        // Called after the rows are in, because it must win over the anchor and count its frames
        // from the new content.
        if (following)
            pin();
    }

    void send() {
        // While the picker is open, sending means sharing the set, not the text in the hidden
        // field.
        if (picker_->is_visible()) {
            share();
            return;
        }
        if (!social_)
            return;
        const std::string text = field_->text();
        // Set before the request, so that a refill that comes ahead of the reply already goes to
        // the end.
        force_end_ = true;
        const NodeRef me(this);
        social_->send_chat(
            text,
            [me, text](const Dict &reply) {
                auto *panel = me.as<ChatPanel>();
                if (!panel)
                    return;
                panel->sent(reply);
                // Empties the field only if it still holds what was sent. Text typed while the
                // reply was on its way stays, and so does a message that failed.
                if (json::flag(reply, "ok") && panel->field_->text() == text)
                    panel->field_->set_text("");
            },
            tab_);
    }

    // Unlike send(), this leaves the scroll state alone, since the mini view just shows the last
    // lines and has no list to pin. The text stays in the field when the send fails.
    void send_mini() {
        if (!social_)
            return;
        const NodeRef me(this);
        social_->send_chat(
            mini_field_->text(),
            [me](const Dict &reply) {
                auto *panel = me.as<ChatPanel>();
                if (!panel)
                    return;
                if (json::flag(reply, "ok"))
                    panel->mini_field_->set_text("");
                else if (const std::string m = json::text(reply, "message"); !m.empty())
                    panel->host_->feedback()._toast_message(m);
            },
            tab_);
    }

    void send_sticker(const std::string &id) {
        // The popup closes on the tap, whatever comes of the send.
        show_stickers(false);
        if (!social_)
            return;
        const NodeRef me(this);
        social_->send_sticker(
            id,
            [me](const Dict &reply) {
                if (auto *panel = me.as<ChatPanel>())
                    panel->sent(reply);
            },
            tab_);
    }

    // The shared end of text and sticker sends. A failure is toasted if it has a message and moves
    // nothing. A success scrolls the present rows to the end and marks them dirty, and the flag
    // carries the scroll over to the refill that follows.
    void sent(const Dict &reply) {
        if (!json::flag(reply, "ok")) {
            if (const std::string m = json::text(reply, "message"); !m.empty())
                host_->feedback()._toast_message(m);
            return;
        }
        force_end_ = true;
        pin();
        dirty_ = true;
    }

    // Acts on the row's present mode: "loading" ignores the tap, "shown" folds the text back to
    // "idle", and a new, idle or failed row opens from the cache or asks the node.
    void on_translate_tap(const std::string &id, const std::string &tab) {
        if (!social_)
            return;
        const std::string key = chat_rows::tr_key(tab, id);
        chat_rows::Translation &state = states_[key];
        if (state.mode == "loading")
            return;
        if (state.mode == "shown") {
            state.mode = "idle";
            state.error.clear();
            apply_anchored(key);
            return;
        }
        const std::string channel = tab == "guild" ? social_->guild_channel() : "world";
        // A cached text opens straight away, without a loading state or a request, for instance
        // when a folded translation is opened again.
        const Dict cached = social_->cached_translation(id, channel);
        if (!json::text(cached, "text").empty()) {
            state = {"shown", json::text(cached, "text"), json::text(cached, "source_lang"), ""};
            apply_anchored(key);
            return;
        }
        // Set before the request, so that a second tap while waiting returns above and doesn't ask
        // twice.
        state.mode = "loading";
        apply_now(key);
        // Noted at the time of asking; the reply is dropped if the target language has changed by
        // then.
        const std::string lang = social_->translate_target_lang();
        const NodeRef me(this);
        social_->translate_chat(id, channel, [me, key, lang](const Dict &reply) {
            auto *panel = me.as<ChatPanel>();
            if (!panel || !panel->social_ || panel->social_->translate_target_lang() != lang)
                return;
            // Looked up again by its key, because the states may have been cleared or added to
            // since the request was made.
            chat_rows::Translation &st = panel->states_[key];
            if (json::flag(reply, "ok"))
                st = {"shown", json::text(reply, "text"), json::text(reply, "source_lang"), ""};
            else
                st = {"error", st.text, "",
                      json::text(reply, "message", chat_channels::TRANSLATION_UNAVAILABLE)};
            panel->apply_anchored(key);
        });
    }

    // Does nothing when the row is not on the list now. The state remains in `states_`, which the
    // next refill hands to the row builder.
    void apply_now(const std::string &key) {
        if (auto it = parts_.find(key); it != parts_.end())
            chat_rows::apply(it->second, states_[key], social_);
    }

    // Keeps the tapped row where the player saw it while its translation opens or closes.
    void apply_anchored(const std::string &key) {
        auto it = parts_.find(key);
        // With no row to hold in place, or with the list hidden behind the picker or the mini
        // view, the state is applied without an anchor.
        if (it == parts_.end() || !it->second.row || !scroll_->is_visible_in_tree()) {
            apply_now(key);
            return;
        }
        const bool end = scroll_->max_scroll_vertical() - scroll_->scroll_vertical() <= 4;
        // Measured before the state is applied, because that can change the row's height;
        // keep_anchor() compares later positions with it.
        anchor_top_ = it->second.row->global_rect().top();
        apply_now(key);
        ++pin_gen_;
        // A run of pin frames would scroll to the end and undo the anchor.
        pin_frames_ = 0;
        anchor_key_ = key;
        // The exception is the last row, tapped with the list at its end: holding its top would
        // leave the text that opens below the visible part, so the end is held instead.
        anchor_end_ =
            end && list_->child_count() > 0 && list_->child(list_->child_count() - 1) == it->second.row;
        anchor_frames_ = ANCHOR_FRAMES;
    }

    void keep_anchor() {
        --anchor_frames_;
        auto it = parts_.find(anchor_key_);
        if (it == parts_.end() || !it->second.row)
            return;
        if (anchor_end_) {
            scroll_->set_scroll_vertical(scroll_->max_scroll_vertical());
            return;
        }
        // A row that slid down by 12 units is brought back by scrolling 12 further. A shift under
        // half a unit would round to 0, so it is passed over.
        const float moved = it->second.row->global_rect().top() - anchor_top_;
        if (std::abs(moved) >= 0.5f)
            scroll_->set_scroll_vertical(scroll_->scroll_vertical() + std::round(moved));
    }

    // Builds the whole picker again from `pending_`, `pick_mode_` and `pick_source_`. The buttons
    // change one of these and call it again, so the slots, the ticks and the SHARE button stay in
    // step.
    void fill_picker() {
        const float kept = picker_scroll_ ? picker_scroll_->scroll_vertical() : 0;
        chat_clear(*picker_);
        // The old container goes with the cleared children, and the preset view makes no new one,
        // so the pointer must not be kept.
        picker_scroll_ = nullptr;
        GameState *game = host_->session().game();
        auto *slots = picker_->make_child<GridContainer>("SkillShareSlots");
        slots->set_columns(5);
        slots->add_theme_constant_override("h_separation", 8);
        slots->add_theme_constant_override("v_separation", 8);
        slots->set_h_size_flags(SizeFlags{Place::Center});
        // Draws a slot for each possible skill. Those past the end of `pending_` get an empty id:
        // with three skills picked, slots 3 and up are empty. A gap within the set looks the same.
        for (size_t i = 0; i < chat_build::MAX_SKILLS; ++i) {
            const std::string id = i < pending_.size() && pending_[i].is_string()
                                       ? std::string(pending_[i].get_string())
                                       : std::string();
            auto *slot = slots->make_child<Button>("SkillShareSlot" + std::to_string(i));
            button_states::bare(*slot);
            slot->set_custom_minimum_size({chat_input::PICK_SLOT, chat_input::PICK_SLOT});
            slot->add_child(chat_rows::skill_cell(*host_, id, chat_input::PICK_SLOT, false));
            slot->pressed.connect([this, i] {
                pending_ = chat_input::pick_clear(pending_, i);
                fill_picker();
            });
        }
        auto *modes = picker_->make_child<HBoxContainer>("SkillShareModes");
        modes->set_h_size_flags(SizeFlags{Place::Center});
        modes
            ->add_child(widgets::small_button(
                host_->kit(), "Skills",
                [this] {
                    pick_mode_ = "build";
                    fill_picker();
                },
                pick_mode_ == "build", 210, 52))
            ->set_name("SkillShareModeSkills");
        modes
            ->add_child(widgets::small_button(
                host_->kit(), "Presets",
                [this] {
                    pick_mode_ = "preset";
                    fill_picker();
                },
                pick_mode_ == "preset", 210, 52))
            ->set_name("SkillShareModePresets");
        if (pick_mode_ == "preset") {
            auto *row = picker_->make_child<HBoxContainer>("SkillSharePresets");
            row->set_h_size_flags(SizeFlags{Place::Center});
            for (int64_t i = 0; i < battle_presets::COUNT; ++i) {
                // Read only to disable the button of an empty preset; the tap loads the set again
                // from the game the session has at that moment.
                const List skills = game ? chat_build::from_preset(*game, i) : List{};
                auto button = widgets::small_button(
                    host_->kit(), std::string(battle_presets::NAMES[size_t(i)]),
                    [this, i] {
                        pick_source_ = i;
                        if (GameState *g = host_->session().game())
                            pending_ = chat_build::from_preset(*g, i);
                        fill_picker();
                    },
                    pick_source_ == i, 72, 64);
                button->set_name("SkillShareLoadPreset" + std::to_string(i));
                button->set_disabled(skills.empty());
                row->add_child(std::move(button));
            }
            // This view ends here, so the SHARE button has to be updated on this path too.
            update_share();
            return;
        }
        auto *tools = picker_->make_child<HBoxContainer>("SkillShareTools");
        tools->set_h_size_flags(SizeFlags{Place::Center});
        tools
            ->add_child(widgets::small_button(
                host_->kit(), "MY SKILLS",
                [this] {
                    pick_source_ = -1;
                    if (GameState *g = host_->session().game())
                        pending_ = chat_build::from_loadout(*g);
                    fill_picker();
                },
                false, 220, 56))
            ->set_name("SkillShareMine");
        tools
            ->add_child(widgets::small_button(
                host_->kit(), "RESET",
                [this] {
                    pending_.clear();
                    fill_picker();
                },
                false, 140, 56))
            ->set_name("SkillShareReset");
        picker_scroll_ = picker_->make_child<ScrollContainer>("SkillShareScroll");
        picker_scroll_->set_horizontal_mode(ScrollMode::Off);
        picker_scroll_->set_v_size_flags(EXPAND_FILL);
        auto *grid = picker_scroll_->make_child<GridContainer>("SkillShareLearned");
        grid->set_columns(4);
        grid->add_theme_constant_override("h_separation", 22);
        grid->add_theme_constant_override("v_separation", 12);
        grid->set_h_size_flags(SizeFlags{Place::Center, true});
        if (game)
            for (const std::string &id : game->available_skills()) {
                // A skill already in the set gets a tick and a muted name. Its button still works,
                // but pick_add() returns the set unchanged.
                const bool in = std::any_of(pending_.begin(), pending_.end(), [&](const Value &v) {
                    return v.is_string() && v.get_string() == id;
                });
                auto *cell = grid->make_child<VBoxContainer>("SkillShareCell");
                auto *pick = cell->make_child<Button>("SkillSharePick_" + id);
                button_states::bare(*pick);
                pick->set_custom_minimum_size({chat_input::PICK_CELL, chat_input::PICK_CELL});
                pick->set_h_size_flags(SizeFlags{Place::Center});
                pick->add_child(chat_rows::skill_cell(*host_, id, chat_input::PICK_CELL, in,
                                                      "assets/presentation/ui/icons_px/glyph_check.png"));
                pick->pressed.connect([this, id] {
                    pending_ = chat_input::pick_add(pending_, id);
                    fill_picker();
                });
                auto name =
                    ui_kit::plain_label(*host_, game->skill_name(id), 16, in ? ui_kit::MUTED : ui_kit::BONE);
                name->set_horizontal_alignment(TextAlign::Center);
                name->set_autowrap(TextWrap::WordSmart);
                name->set_max_lines(2);
                name->set_custom_minimum_size({138, 54});
                cell->add_child(std::move(name));
            }
        // Each pick rebuilds the grid, which would otherwise jump back to its top under the
        // player's finger.
        if (kept > 0)
            picker_scroll_->set_scroll_vertical(kept);
        update_share();
    }

    // Makes the same two tests as share(), so it has to run after each change of `sharing_` or
    // `pending_`.
    void update_share() { share_->set_disabled(sharing_ || !chat_build::valid(Value(pending_))); }

    ScreenHost *host_;
    OnlineSocial *social_ = nullptr;
    ScopedConnection heard_;
    ScopedConnection changed_;
    FontRef face_;
    std::string mode_ = "normal";
    std::string tab_ = "world";
    // The signature place() last acted on; empty makes it lay everything out again.
    std::string placed_;
    std::string locale_;
    bool seen_locale_ = false;
    // True from the start, so that the first refill opens at the newest row.
    bool force_end_ = true;
    bool dirty_ = true;
    int64_t pin_gen_ = 0;
    int pin_frames_ = 0;
    double pulse_ = 0;
    // Translation states by tab and message id. They outlast a refill, while `parts_` describes
    // only the rows on the list now.
    chat_rows::Translations states_;
    chat_rows::PartsMap parts_;
    std::string anchor_key_;
    float anchor_top_ = 0;
    bool anchor_end_ = false;
    int anchor_frames_ = 0;
    std::string sticker_pack_ = std::string(social_rules::STICKERS[0].id);
    // The set being picked; it can hold empty entries, which are gaps that the next pick fills.
    List pending_;
    bool sharing_ = false;
    std::string pick_mode_ = "build";
    // The preset the set was loaded from, or -1 when it came from the loadout.
    int64_t pick_source_ = -1;
    bool undo_pending_ = false;
    // The preset an undo writes to, or -1 for the one that was in use at the import.
    int64_t undo_preset_ = -1;
    int64_t undo_index_ = 0;
    Value undo_prev_;
    double undo_time_ = 0;

    PanelContainer *frame_ = nullptr;
    VBoxContainer *column_ = nullptr;
    HBoxContainer *tabs_ = nullptr;
    Button *expand_ = nullptr;
    ScrollContainer *scroll_ = nullptr;
    VBoxContainer *list_ = nullptr;
    VBoxContainer *picker_ = nullptr;
    ScrollContainer *picker_scroll_ = nullptr;
    HBoxContainer *chip_ = nullptr;
    Button *share_ = nullptr;
    HBoxContainer *undo_bar_ = nullptr;
    Label *undo_text_ = nullptr;
    HBoxContainer *input_row_ = nullptr;
    Button *share_button_ = nullptr;
    TextField *field_ = nullptr;
    // Null until the stickers are first shown, and replaced at each showing after that.
    Control *stickers_ = nullptr;
    PanelContainer *blocked_ = nullptr;
    VBoxContainer *blocked_list_ = nullptr;
    PanelContainer *mini_ = nullptr;
    VBoxContainer *mini_lines_ = nullptr;
    Control *mini_box_ = nullptr;
    TextField *mini_field_ = nullptr;
    Control *ask_ = nullptr;
};

// A panel queued for freeing counts as none, and so does another kind of node that bears the same
// name.
ChatPanel *panel_of(const ScreenHost &host) {
    auto *panel = dynamic_cast<ChatPanel *>(host.find_child(PANEL_NAME));
    return panel && !panel->queued_for_freeing() ? panel : nullptr;
}

// The collapsed chat: the newest world message, or an invitation, and a tap that opens the panel.
class ChatStrip : public Button {
public:
    explicit ChatStrip(ScreenHost &host) : Button(STRIP_NAME), host_(&host) {
        set_z_index(STRIP_Z);
        // Stays hidden until process() finds that it may show.
        set_visible(false);
        set_process(true);
        set_clip_contents(true);
        button_states::one_look(*this, ui_kit::edged(STRIP_FILL, STRIP_EDGE, 1, 8));
        accessible_name = "Chat";
        auto *row = make_child<HBoxContainer>("ChatStripRow");
        row_ = row;
        row->set_mouse_filter(MouseFilter::Ignore);
        row->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        row->set_offsets(Sides(6, 0, -4, 0));
        row->add_theme_constant_override("separation", 8);
        auto *bubble = row->make_child<TextureRect>("ChatStripBubble");
        bubble->set_texture(widgets::hud_picture(host.kit(), icon_path("chat_bubble")));
        bubble->set_ignore_texture_size(true);
        bubble->set_stretch_mode(StretchMode::KeepAspectCentered);
        bubble->set_custom_minimum_size({40, 40});
        bubble->set_v_size_flags(SizeFlags{Place::Center});
        bubble->set_mouse_filter(MouseFilter::Ignore);
        auto text = ui_kit::plain_label(host, WAITING, 20, ui_kit::BONE);
        text->set_name("ChatStripText");
        text->set_overrun(TextOverrun::Ellipsis);
        text->set_h_size_flags(EXPAND_FILL);
        line_ = static_cast<Label *>(row->add_child(std::move(text)));
        auto *fold = row->make_child<Button>("ChatStripClose");
        fold_ = fold;
        button_states::one_look(*fold, ui_kit::edged(Color(0, 0, 0, 0.6f), STRIP_EDGE, 1, 6));
        fold->set_custom_minimum_size({48, 48});
        fold->set_v_size_flags(SizeFlags{Place::Center});
        fold->tooltip = "Fold";
        fold->accessible_name = "Fold chat";
        auto glyph = ui_kit::plain_label(host, "X", 20, ui_kit::BONE);
        glyph->set_name("ChatStripCloseGlyph");
        glyph->set_horizontal_alignment(TextAlign::Center);
        glyph->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        fold->add_child(std::move(glyph));
        ScreenHost *h = host_;
        // Folds the strip to its icon instead of hiding it. The fold state lives in the social
        // node, and refresh() reads it back from there.
        fold->pressed.connect([this, h] {
            if (OnlineSocial *social = social_of(*h))
                social->set_strip_collapsed(true);
            refresh();
        });
        pressed.connect([this, h] {
            OnlineSocial *social = social_of(*h);
            if (!social)
                return;
            // A tap on the folded icon does both: it unfolds the strip and goes on to open the
            // panel.
            if (social->strip_collapsed()) {
                social->set_strip_collapsed(false);
                refresh();
            }
            open(*h);
        });
    }

    // Gives the channel wish back if the strip goes while it is listening.
    ~ChatStrip() override { listen(false); }

protected:
    void process(double) override {
        OnlineSocial *social = social_of(*host_);
        // Without a social node or a started session the strip hides and also drops its wish,
        // since the steps below that would do so are not reached.
        if (!social || !host_->session().started()) {
            set_visible(false);
            listen(false);
            return;
        }
        // Assigning the scoped connections ends those to the former node, so refresh() is not
        // called from two nodes.
        if (social != connected_) {
            connected_ = social;
            heard_ = social->chat_changed.connect([this](const std::string &) { refresh(); });
            changed_ = social->changed.connect([this] { refresh(); });
            refresh();
        }
        // Most of the work below is skipped while the gate calls the strip settled; refresh() and
        // unsettle_strip() clear the mark when something has changed.
        if (hud_gate::settled(this, host_))
            return;
        const Control *space = host_->battle().battle_space();
        // Needs the battle space in view on page 0, no visible overlay, no docked panel and no
        // special fight. A mini panel is not docked, so the strip may show along with it.
        const bool may = space && space->is_visible_in_tree() && host_->routes().page_index() == 0 &&
                         !(host_->modals().overlay() && host_->modals().overlay()->is_visible_in_tree()) &&
                         !is_docked(*host_) && !hud_gate::special_fight(host_);
        // A window smaller than the page (the desktop's) shrinks the strip: it grows back to a finger's
        // height; a window under half the page's size has no room for that and is not offered the strip.
        const float scale = screen_scale().y;
        const bool show = may && scale >= STRIP_LEAST_SCALE;
        // Dividing by the scale turns pixels into page units: were FINGER_PIXELS 48, a scale of
        // 0.6 would ask for 80 units. CHAT_H is the least height.
        const float height =
            show ? std::max(hud_gate::CHAT_H, mobile_touch_targets::FINGER_PIXELS / scale) : hud_gate::CHAT_H;
        if (show) {
            const Rect2 view = chat_view(*host_);
            Rect2 arena = space->global_rect();
            // The view is in the host's units, so the battle space is brought into them too before
            // the two are used together.
            arena.position -= host_->global_position();
            const float top = hud_gate::band_bottom(view, arena) + hud_gate::CHAT_GAP;
            const float width =
                folded_icon() ? STRIP_ICON_W : std::max(STRIP_LEAST_W, STRIP_SHARE * view.size.x);
            const Rect2 want(view.left() + 0.04f * view.size.x, top, width, height);
            if (want.position != position() || want.size != size()) {
                set_position(want.position);
                set_size(want.size);
            }
        }
        set_visible(show);
        // Listens only while the line can be read: the strip is shown, unfolded and signed in.
        listen(show && !social->strip_collapsed() && social->signed_in());
    }

private:
    bool folded_icon() const {
        OnlineSocial *social = social_of(*host_);
        return social && social->strip_collapsed();
    }

    void refresh() {
        OnlineSocial *social = social_of(*host_);
        if (!social || !line_)
            return;
        const Dict latest = social->signed_in() ? social->latest("world") : Dict{};
        has_message_ = !latest.empty();
        const bool icon_only = social->strip_collapsed();
        // Covers two cases. On an icon-only strip the line is hidden; with no message, or signed
        // out, the line stays and carries the invitation. Neither has the fold button.
        const bool folded = icon_only || !has_message_;
        line_->set_visible(!icon_only);
        fold_->set_visible(!folded);
        tooltip = icon_only ? "Chat" : "";
        row_->set_offsets(Sides(6, 0, icon_only ? -6 : -4, 0));
        row_->set_alignment(icon_only ? BoxAlign::Center : BoxAlign::Begin);
        if (folded) {
            // The invitation is the game's own text, so the label may translate it. A player's
            // message must not be looked up as one, so the other branch turns that off. The typed
            // font left by an earlier message is taken away as well.
            line_->set_auto_translate(AutoTranslate::On);
            line_->set_text(JOIN_TEXT);
            line_->remove_theme_font_override("font");
            line_->set_font_color(ui_kit::MUTED);
        } else {
            Dict shown = latest;
            shown["text"] = Value(chat_rows::masked(social, json::text(latest, "text")));
            line_->set_auto_translate(AutoTranslate::Off);
            line_->set_text(social_rules::preview(
                shown, [this](std::string_view s) { return ui_kit::tr_text(*this, s); }));
            if (FontRef face = typed_font(*host_))
                line_->set_font(face);
            line_->set_font_color(ui_kit::BONE);
        }
        // The fold state changes the strip's width, so the mark is cleared to let process() place
        // it again.
        set_meta(hud_gate::WIDGET_SIGNATURE, Value());
    }

    void listen(bool on) {
        // An unchanged state needs nothing, with one exception: if the node that held the wish is
        // gone, the wish has to be made again with the present one.
        if (on == listening_ && (!on || alive_.connected()))
            return;
        OnlineSocial *social = social_of(*host_);
        // `wanted_` may outlive its node, so the connection is checked before the pointer is used.
        if (listening_ && wanted_ && alive_.connected())
            wanted_->want_chat(OnlineSocial::CHAT_STRIP, "");
        listening_ = on && social;
        wanted_ = listening_ ? social : nullptr;
        alive_ = {};
        if (wanted_) {
            wanted_->want_chat(OnlineSocial::CHAT_STRIP, "world");
            // Tells whether the node still lives when the strip lets go of its wish.
            alive_ = wanted_->changed.connect([] {});
        }
    }

    ScreenHost *host_;
    OnlineSocial *connected_ = nullptr;
    ScopedConnection heard_;
    ScopedConnection changed_;
    OnlineSocial *wanted_ = nullptr;
    ScopedConnection alive_;
    bool listening_ = false;
    bool has_message_ = false;
    HBoxContainer *row_ = nullptr;
    Label *line_ = nullptr;
    Button *fold_ = nullptr;
};

} // namespace

// Null when the session has no game or the game has no cloud node, so callers have to check the
// result.
OnlineSocial *social_of(const ScreenHost &host) {
    const GameState *game = host.session().game();
    CloudSync *cloud = game ? game->cloud_live().node() : nullptr;
    return cloud ? &cloud->social() : nullptr;
}

Node *find(const ScreenHost &host) {
    return panel_of(host);
}

// A panel that is already open is used again: it returns to the normal mode and keeps its tab and
// any typed text.
void open(ScreenHost &host) {
    ChatPanel *panel = panel_of(host);
    if (!panel) {
        panel = host.add(std::make_unique<ChatPanel>(host));
        panel->build();
    }
    panel->set_mode("normal");
}

bool is_open(const ScreenHost &host) {
    return panel_of(host) != nullptr;
}

// The mini view doesn't count, because it leaves the frame hidden and the strip may stay.
bool is_docked(const ScreenHost &host) {
    ChatPanel *panel = panel_of(host);
    return panel && panel->mode() != "mini";
}

void close_panel(ScreenHost &host) {
    if (ChatPanel *panel = panel_of(host)) {
        panel->close();
        return;
    }
    // Anything else under the panel's name goes too.
    if (Node *other = host.find_child(PANEL_NAME); other && !other->queued_for_freeing())
        other->queue_free();
}

// Closes the preset question if one is open and leaves the panel itself alone; false means there
// was nothing to close.
bool close_top(ScreenHost &host) {
    ChatPanel *panel = panel_of(host);
    return panel && panel->close_question();
}

// Falls back to the kit's body font when the host has no font store or the typed font can't be
// loaded.
FontRef typed_font(const ScreenHost &host) {
    if (UiContext *ui = host.ui(); ui && ui->fonts())
        if (FontRef face = ui->fonts()->load(TYPED_FONT))
            return face;
    return ui_kit::body_font(host);
}

void install_strip(ScreenHost &host) {
    // A second call changes nothing. The strip stays under the host and shows or hides itself.
    if (host.find_child(STRIP_NAME))
        return;
    host.add(std::make_unique<ChatStrip>(host));
}

// "Fox" and "hi" give "Fox: hi"; without a name the text stands alone, with no colon before it.
std::string strip_line(const std::string &name, const std::string &text) {
    return name.empty() ? text : name + ": " + text;
}

} // namespace chat_panel
