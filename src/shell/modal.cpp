// The one modal window and the quit confirmation.

#include "base/log.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/thread_load.h"
#include "shell/main_screen.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>

VBoxContainer *MainScreen::_modal(const std::string &title, bool compact) {
    log_line::info("MORVANE_CRUMB", "window " + title);
    const bool had = overlay() != nullptr;
    // A window opened again under the same title keeps where it was scrolled to.
    float keep_scroll = 0;
    if (had && _overlay_title == title && _modal_scroll)
        keep_scroll = _modal_scroll->scroll_vertical();
    else if (!had && _last_modal_title == title)
        keep_scroll = _last_modal_scroll;
    if (had)
        _close_modal();

    const Vec2 view = tree()->platform().view_size();
    auto made = std::make_unique<Control>("ModalOverlay");
    made->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    made->set_z_index(100);
    auto *dim = made->make_child<ColorRect>("ModalDim", Color(0, 0, 0, 0.6f));
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto *center = made->make_child<CenterContainer>("ModalCenter");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    auto *panel = center->make_child<PanelContainer>("ModalPanel");
    panel->add_theme_stylebox_override(
        "panel", ui_kit::flat(Color::bytes(0x1e, 0x16, 0x11, 0xf5), Color::bytes(0xc9, 0x94, 0x47), 2, 8));
    panel->set_custom_minimum_size({std::min(view.x - 40, compact ? 560.0f : 660.0f), 0});
    auto *column = panel->make_child<VBoxContainer>("ModalColumn");
    column->add_theme_constant_override("separation", ui_kit::GAP);
    auto *band = column->make_child<HBoxContainer>("ModalTitleBand");
    auto *heading =
        static_cast<Label *>(band->add_child(ui_kit::label(title, ui_kit::FONT_HEADER, ui_kit::GOLD)));
    heading->set_name("ModalTitle");
    heading->set_h_size_flags(EXPAND_FILL);
    auto *close = band->make_child<Button>("ModalClose", "X");
    const bool system = window_kit::is_system_screen_title(title);
    const float side = system ? float(window_kit::SYSTEM_CLOSE_SIDE) : float(ui_kit::TOUCH);
    close->set_custom_minimum_size({side, side});
    close->pressed.connect([this] { _dismiss_modal(); });
    auto *scroll = column->make_child<ScrollContainer>("ModalScroll");
    scroll->set_custom_minimum_size({0, compact ? 220.0f : std::floor(view.y * 0.62f)});
    auto *box = scroll->make_child<VBoxContainer>("ModalBox");
    box->set_h_size_flags(EXPAND_FILL);
    box->add_theme_constant_override("separation", ui_kit::GAP);

    Node *added = add_child(std::move(made));
    _overlay = NodeRef(added);
    _overlay_title = title;
    _modal_panel = panel;
    _modal_scroll = scroll;
    _modal_box = box;
    if (!had)
        play_ui_cue("ui_open");
    if (keep_scroll > 0)
        tree()->defer(scroll, [scroll, keep_scroll] { scroll->set_scroll_vertical(keep_scroll); });
    // A toast still up follows the window.
    if (_toast && _toast->is_visible() && _toast_time > 0)
        tree()->defer(this, [this] { _fit_toast_to_window(); });
    return box;
}

void MainScreen::_close_modal() {
    Node *open = _overlay.get();
    if (!open)
        return;
    _last_modal_title = _overlay_title;
    _last_modal_scroll = _modal_scroll ? _modal_scroll->scroll_vertical() : 0;
    if (open->parent())
        tree()->free_later(open->parent()->remove_child(open));
    _overlay.reset();
    _overlay_title.clear();
    _modal_panel = nullptr;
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

void MainScreen::_show_quit_confirm() {
    VBoxContainer *box = _modal("QUIT GAME?", true);
    box->set_name("QuitConfirmModal");
    _quit_failed = false;
    auto message = _label("Your progress is saved before the game closes.", ui_kit::FONT_BODY, ui_kit::BONE);
    message->set_name("QuitConfirmMessage");
    _quit_message = static_cast<Label *>(box->add_child(std::move(message)));
    auto *row = box->make_child<HBoxContainer>("QuitConfirmButtons");
    row->add_theme_constant_override("separation", ui_kit::GAP);
    auto quit = _button(
        "QUIT", [this] { _quit_after_save(); }, ui_kit::RED);
    quit->set_name("QuitConfirmQuit");
    quit->set_h_size_flags(EXPAND_FILL);
    _quit_button = static_cast<Button *>(row->add_child(std::move(quit)));
    auto stay = _button(
        "KEEP PLAYING", [this] { _close_modal(); }, ui_kit::GOLD);
    stay->set_name("QuitConfirmStay");
    stay->set_h_size_flags(EXPAND_FILL);
    row->add_child(std::move(stay));
}

// Quits only once the save is on disk. A failed save keeps the game open and says so; the player
// may then quit anyway.
void MainScreen::_quit_after_save() {
    if (_quit_failed || !game || game->state.empty()) {
        thread_load::quit(*tree());
        return;
    }
    game->record_foreground_presence();
    Dict saved = game->save_game();
    if (json::flag(saved, "ok")) {
        thread_load::quit(*tree());
        return;
    }
    _quit_failed = true;
    const std::string why = json::text(saved, "message", "Your progress could not be saved.");
    log_line::error("MORVANE_SAVE", "save before quitting failed: " + why);
    _toast_message(why);
    play_ui_cue("error");
    if (_quit_message)
        _quit_message->set_text("Your progress could not be saved.");
    if (_quit_button)
        _quit_button->set_text("QUIT ANYWAY");
}
