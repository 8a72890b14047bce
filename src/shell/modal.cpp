// The one modal window and the quit confirmation.

#include "base/log.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "engine/utf8.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "shell/player_top_bar.h"
#include "ui/button_skin_v2.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// A window's scroll area. In the compact layout it grows with its content from `floor` up to `cap`
// and scrolls beyond that; fixed, it keeps the height its window gives it.
class ModalScroll : public ScrollContainer {
public:
    ModalScroll(float floor, float cap) : ScrollContainer("ModalScroll"), floor_(floor), cap_(cap) {}

    void set_fixed(bool fixed) {
        fitted_ = !fixed;
        update_minimum_size();
    }

protected:
    Vec2 content_minimum_for(std::span<const LayoutItem> items) override {
        Vec2 m = ScrollContainer::content_minimum_for(items);
        if (!fitted_)
            return m;
        m.y = floor_;
        for (const LayoutItem &it : items) {
            if (!it.visible)
                continue;
            const float width = size().x > 0 ? size().x : it.min.x;
            m.y = std::clamp(it.min_height_at(width), floor_, std::max(floor_, cap_));
            break;
        }
        return m;
    }
    // Wrapped rows are as tall as the width makes them.
    void on_resized() override {
        if (fitted_ && size().x != width_) {
            width_ = size().x;
            update_minimum_size();
        }
    }

private:
    float floor_, cap_;
    bool fitted_ = true;
    float width_ = -1;
};

// The system screens that stand over a picture of their own: it covers the panel under its content;
// without the picture the panel keeps its plain backing.
void modal_system_backdrop(ScreenHost &host) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 1> BACKDROPS = {{
        {"DrillLedgerWindow", "assets/presentation/system_backdrops/drill_ledger.png"},
    }};
    VBoxContainer *box = host.modals().modal_box();
    if (!box)
        return;
    for (const auto &[window, path] : BACKDROPS)
        if (box->name() == window) {
            window_kit::system_backdrop(host, path);
            return;
        }
}

} // namespace

VBoxContainer *MainScreen::_modal(const std::string &title, bool compact) {
    _crumb("window " + title);
    const bool had = overlay() != nullptr;
    // A window opened again under the same title keeps where it was scrolled to, also when it comes
    // back from the window it opened (the settings after GUIDE).
    float keep_scroll = 0;
    if (had && _overlay_title == title && _modal_scroll)
        keep_scroll = _modal_scroll->scroll_vertical();
    else if (_last_modal_title == title)
        keep_scroll = _last_modal_scroll;
    if (had)
        _close_modal();
    if (_top_bar)
        _top_bar->set_menu_open(false);
    _drop_page_hint();

    const Vec2 view = tree()->platform().view_size();
    auto made = std::make_unique<Control>("ModalOverlay");
    made->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    made->set_z_index(100);
    auto *dim = made->make_child<ColorRect>("ModalDim", Color(0, 0, 0, 0.6f));
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The dim covers the whole screen; the window keeps inside the safe area.
    const Sides safe = safe_margins();
    auto *frame = made->make_child<MarginContainer>("ModalFrame");
    frame->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    frame->set_margins(safe);
    frame->set_mouse_filter(MouseFilter::Ignore);
    auto *center = frame->make_child<CenterContainer>("ModalCenter");
    center->set_mouse_filter(MouseFilter::Ignore);
    auto *panel = center->make_child<PanelContainer>("ModalPanel");
    panel->add_theme_stylebox_override(
        "panel", ui_kit::flat(Color::bytes(0x1e, 0x16, 0x11, 0xf5), Color::bytes(0xc9, 0x94, 0x47), 2, 8));
    panel->set_custom_minimum_size({std::min(view.x - safe.horizontal() - 40, compact ? 560.0f : 660.0f), 0});
    auto *column = panel->make_child<VBoxContainer>("ModalColumn");
    column->add_theme_constant_override("separation", ui_kit::GAP);

    // The header: the title band, then the glyph buttons (help before close), then a rule.
    auto *header = column->make_child<HBoxContainer>("ModalHeader");
    header->add_theme_constant_override("separation", ui_kit::GAP);
    auto *band = header->make_child<PanelContainer>("WindowTitleBand");
    band->set_h_size_flags(EXPAND_FILL);
    band->set_mouse_filter(MouseFilter::Ignore);
    band->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    auto *heading =
        static_cast<Label *>(band->add_child(ui_kit::label(*this, title, ui_kit::FONT_HEADER, ui_kit::GOLD)));
    heading->set_name("ModalTitle");
    heading->set_h_size_flags(EXPAND_FILL);
    const float side = float(ui_kit::TOUCH);
    auto *close = header->add(widgets::small_button(
        kit(), "X", [this] { _dismiss_modal(); }, false, side, side));
    close->set_name("WindowClose");
    close->tooltip = "Close";
    auto *rule = column->make_child<ColorRect>("ModalRule", Color::bytes(0xc9, 0x94, 0x47, 0x80));
    rule->set_custom_minimum_size({0, 2});
    rule->set_mouse_filter(MouseFilter::Ignore);

    const float cap = std::floor(view.y * 0.62f);
    auto *scroll = column->add(std::make_unique<ModalScroll>(220.0f, cap));
    scroll->set_v_size_flags(EXPAND_FILL);
    if (!compact) {
        scroll->set_fixed(true);
        scroll->set_custom_minimum_size({0, cap});
    }
    auto *box = scroll->make_child<VBoxContainer>("ModalBox");
    box->set_h_size_flags(EXPAND_FILL);
    box->add_theme_constant_override("separation", ui_kit::GAP);

    Node *added = add_child(std::move(made));
    _overlay = NodeRef(added);
    _overlay_title = title;
    _modal_frame = frame;
    _modal_panel = panel;
    _modal_column = column;
    _modal_header = header;
    _modal_title_text = heading;
    _modal_close = close;
    _modal_scroll = scroll;
    _modal_box = box;
    if (window_kit::is_system_screen_title(title))
        make_system_screen();
    if (!had)
        play_ui_cue("ui_open");
    if (keep_scroll > 0)
        tree()->defer(scroll, [scroll, keep_scroll] { scroll->set_scroll_vertical(keep_scroll); });
    // A toast still up follows the window.
    if (_toast && _toast->is_visible() && _toast_time > 0)
        tree()->defer(this, [this] { _fit_toast_to_window(); });
    return box;
}

bool MainScreen::system_screen() const {
    Control *open = overlay();
    return open && json::flag(open->meta(), "system_screen");
}

// Over the whole screen: no frame margins but the safe area's, the panel as large as the view
// inside them, the scroll taking the height, the larger close button and the page bar.
void MainScreen::make_system_screen() {
    Control *open = overlay();
    if (!open || !_modal_panel)
        return;
    open->set_meta("system_screen", true);
    const Sides safe = safe_margins();
    const Vec2 view = tree()->platform().view_size() - safe.total();
    _modal_frame->set_margins(safe);
    _modal_panel->set_custom_minimum_size(view);
    // Opaque: over the whole screen, the page under it would read through any see-through fill.
    _modal_panel->add_theme_stylebox_override(
        "panel", ui_kit::flat(Color::bytes(0x1e, 0x16, 0x11), Color::bytes(0xc9, 0x94, 0x47), 0, 0));
    _fix_modal_height(view.y);
    modal_system_backdrop(*this);
    const float side = float(window_kit::SYSTEM_CLOSE_SIDE);
    _modal_close->set_custom_minimum_size({side, side});
    window_kit::_page_actions(*this);
}

void MainScreen::_fix_modal_height(float height) {
    if (!_modal_panel)
        return;
    _modal_panel->set_custom_minimum_size({_modal_panel->custom_minimum_size().x, std::max(0.0f, height)});
    if (auto *scroll = dynamic_cast<ModalScroll *>(_modal_scroll)) {
        scroll->set_fixed(true);
        scroll->set_custom_minimum_size({0, 0});
    }
}

void MainScreen::_close_modal() {
    // A playing scene's window goes only with its scene, which is then skipped.
    if (!_story_active.empty()) {
        _finish_story_scene("skipped");
        return;
    }
    Node *open = _overlay.get();
    if (!open)
        return;
    _last_modal_title = _overlay_title;
    _last_modal_scroll = _modal_scroll ? _modal_scroll->scroll_vertical() : 0;
    if (open->parent())
        tree()->free_later(open->parent()->remove_child(open));
    _forget_modal();
}

void MainScreen::_forget_modal() {
    _overlay.reset();
    _overlay_title.clear();
    _modal_frame = nullptr;
    _modal_panel = nullptr;
    _modal_column = nullptr;
    _modal_header = nullptr;
    _modal_title_text = nullptr;
    _modal_close = nullptr;
    _modal_scroll = nullptr;
    _modal_box = nullptr;
    _modal_back = nullptr;
    _quit_message = nullptr;
    _quit_button = nullptr;
    _settings_open = false;
    _restore_notification_parent();
    if (_toast && _toast->is_visible())
        _place_toast();
}

void MainScreen::_dismiss_modal() {
    if (_modal_back) {
        std::function<void()> back = _modal_back;
        back();
        return;
    }
    _close_modal();
}

void MainScreen::_show_quit_confirm(std::function<void()> stay_with) {
    VBoxContainer *box = _modal("QUIT GAME?", true);
    box->set_name("QuitConfirmModal");
    // Staying goes back to what the prompt covered, when that was a window of its own.
    auto stay_action = [this, stay_with = std::move(stay_with)] {
        _close_modal();
        if (stay_with)
            stay_with();
    };
    _modal_back = stay_action;
    _quit_failed = false;
    auto message = widgets::label(kit(), "Your progress is saved before the game closes.", ui_kit::FONT_BODY,
                                  ui_kit::BONE);
    message->set_name("QuitConfirmMessage");
    _quit_message = static_cast<Label *>(box->add_child(std::move(message)));
    auto *row = box->make_child<HBoxContainer>("QuitConfirmButtons");
    row->add_theme_constant_override("separation", ui_kit::GAP);
    auto quit = widgets::button(
        kit(), "QUIT", [this] { _quit_after_save(); }, ui_kit::RED);
    quit->set_name("QuitConfirmQuit");
    quit->set_h_size_flags(EXPAND_FILL);
    _quit_button = static_cast<Button *>(row->add_child(std::move(quit)));
    auto stay = widgets::button(kit(), "KEEP PLAYING", stay_action, ui_kit::GOLD);
    stay->set_name("QuitConfirmStay");
    stay->set_h_size_flags(EXPAND_FILL);
    row->add_child(std::move(stay));
}

// Quits only once the save is on disk. A failed save keeps the game open and says so; the player
// may then quit anyway.
void MainScreen::_quit_after_save() {
    if (_quit_failed || !game() || game()->state().empty()) {
        thread_load::quit(*tree());
        return;
    }
    game()->record_foreground_presence();
    Dict saved = game()->save_game();
    if (json::flag(saved, "ok")) {
        thread_load::quit(*tree());
        return;
    }
    _quit_failed = true;
    // The system's reason is for the log; the player reads the game's sentence.
    const std::string why = json::text(saved, "message", "unknown");
    log_line::error("MORVANE_SAVE", "save before quitting failed: " + why);
    _toast_message("Your progress could not be saved.");
    play_ui_cue("error");
    if (_quit_message)
        _quit_message->set_text("Your progress could not be saved.");
    if (_quit_button)
        _quit_button->set_text("QUIT ANYWAY");
}
