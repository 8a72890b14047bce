/*
 * Builds the bar once in the constructor and keeps raw pointers to the child widgets, which the
 * node tree owns. Later refreshes only rewrite the name, level, gold and diamond texts from the
 * saved state. The experience bar and its caption are created here but filled from outside through
 * their accessors.
 */
#include "ui/player_top_bar.h"

#include "base/big_number.h"
#include "ui/mobile_touch_targets.h"
#include "ui/ui_kit.h"

PlayerTopBar::PlayerTopBar(std::function<void()> open_settings, std::function<void()> open_profile)
    : PanelContainer("PlayerTopBar") {
    add_theme_stylebox_override("panel", ui_kit::flat(Color(0, 0, 0, 0.55f), ui_kit::STONE, 0, 0));
    auto *column = make_child<VBoxContainer>("TopBarColumn");
    column->add_theme_constant_override("separation", 2);
    auto *row = column->make_child<HBoxContainer>("TopBarRow");
    row->add_theme_constant_override("separation", 14);
    // Appends a label to the row and returns a pointer that stays usable after the move, because
    // the row now owns the label. The order of these calls and of the button creation is the
    // left-to-right order on screen.
    auto add = [&](std::string name, Color color, bool expand) {
        auto made = ui_kit::label(*this, "", ui_kit::FONT_BODY, color);
        made->set_name(std::move(name));
        // These labels hold player data and numbers, so their text must not be looked up as a
        // translation key.
        made->set_auto_translate(AutoTranslate::Off);
        if (expand)
            made->set_h_size_flags(EXPAND_FILL);
        return static_cast<Label *>(row->add_child(std::move(made)));
    };
    // Without a profile callback no button is made and profile_ stays null, so users of
    // profile_button() must check it.
    if (open_profile) {
        profile_ = row->make_child<Button>("PlayerProfileButton", "◎");
        profile_->set_custom_minimum_size({ui_kit::TOUCH, ui_kit::TOUCH});
        mobile_touch_targets::fit(*profile_, mobile_touch_targets::FINGER);
        profile_->tooltip = "Hero profile";
        profile_->pressed.connect(std::move(open_profile));
    }
    name_ = add("TopBarName", ui_kit::BONE, true);
    ui_kit::as_name(*name_);
    level_ = add("TopBarLevel", ui_kit::MUTED, false);
    gold_ = add("TopBarGold", ui_kit::GOLD, false);
    diamonds_ = add("TopBarDiamonds", Color::bytes(0x9f, 0xd8, 0xf0), false);
    settings_ = row->make_child<Button>("TopMenuSettings", "⚙");
    settings_->set_custom_minimum_size({ui_kit::TOUCH, ui_kit::TOUCH});
    mobile_touch_targets::fit(*settings_, mobile_touch_targets::FINGER);
    settings_->tooltip = "Settings";
    settings_->pressed.connect(std::move(open_settings));

    // The experience bar under the row, its caption centred on it (the HUD refresh fills both and
    // flashes "LEVEL UP!").
    auto *holder = column->make_child<Control>("TopBarXpHolder");
    // Zero width leaves the horizontal size to the column; only the height is fixed. The holder,
    // the bar and the caption all ignore the mouse, so this strip takes no taps.
    holder->set_custom_minimum_size({0, XP_HEIGHT});
    holder->set_mouse_filter(MouseFilter::Ignore);
    xp_ = holder->make_child<ProgressBar>("TopBarXp");
    xp_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    xp_->set_mouse_filter(MouseFilter::Ignore);
    auto track = ui_kit::flat(Color::bytes(0x1a, 0x16, 0x22), ui_kit::STONE, 1, 3);
    auto filled = ui_kit::flat(Color::bytes(0x5f, 0x8f, 0xd8), Color::bytes(0x9f, 0xc4, 0xf0), 1, 3);
    xp_->add_theme_stylebox_override("background", track);
    xp_->add_theme_stylebox_override("fill", filled);
    auto caption = ui_kit::label(*this, "", ui_kit::FONT_BADGE, ui_kit::BONE);
    caption->set_name("TopBarXpPercentage");
    caption->set_auto_translate(AutoTranslate::Off);
    caption->set_mouse_filter(MouseFilter::Ignore);
    xp_caption_ = static_cast<Label *>(holder->add_child(std::move(caption)));
}

void PlayerTopBar::refresh(const Dict &state) {
    // An empty state blanks the four labels instead of showing fallbacks such as "Lv 1", which a
    // state that merely lacks a level would give. The experience bar is left as it was.
    if (state.empty()) {
        for (Label *l : {name_, level_, gold_, diamonds_})
            l->set_text("");
        return;
    }
    const Value *profile = state.if_contains("player_profile");
    name_->set_text(profile && profile->is_object() ? json::text(profile->get_object(), "nickname") : "");
    level_->set_text("Lv " + std::to_string(json::whole(state, "level", 1)));
    gold_->set_text(BigNumber::short_text(json::num(state, "gold", 0.0)) + " G");
    int64_t diamonds = 0;
    // A missing or malformed wallets entry leaves the count at zero.
    if (const Value *w = state.if_contains("wallets"); w && w->is_object())
        diamonds = json::whole(w->get_object(), "diamond", 0);
    diamonds_->set_text(BigNumber::short_text(double(diamonds)) + " ◆");
}
