// The active skill slots of the battle dock: a square button per slot with the skill's name and its
// cooldown veil, and a hidden detail label the HUD refresh fills. A tap casts the slot's skill.

#include "base/format.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "ui/hud_gauges.h"
#include "ui/ui_kit.h"

#include <algorithm>

namespace {

constexpr Color ICE = Color::bytes(0x8f, 0xcf, 0xe3);
constexpr float SLOT_SIDE = 110;

} // namespace

void MainScreen::_build_active_slots(Control &parent, bool /*compact*/) {
    if (!game)
        return;
    const int64_t open = game->active_skill_capacity();
    const int shown = open < 5 ? 5 : GameState::ACTIVE_SKILL_CAP;
    const List &slots = json::list(game->state, "skill_slots");
    auto *grid = parent.make_child<GridContainer>("ActiveSkillDock");
    grid->set_columns(5);
    grid->add_theme_constant_override("h_separation", 4);
    grid->add_theme_constant_override("v_separation", 4);
    for (int i = 0; i < shown; ++i) {
        const std::string id = i < int(slots.size()) && slots[size_t(i)].is_string()
                                   ? std::string(slots[size_t(i)].get_string())
                                   : std::string();
        const bool locked = i >= open;
        auto button = _button(
            "", [this, i] { _use_slot(i); }, ICE);
        button->set_name(fill("SkillSlot%d", {i + 1}));
        button->set_custom_minimum_size({SLOT_SIDE, SLOT_SIDE});
        button->set_h_size_flags(EXPAND_FILL);
        button->add_theme_font_size_override("font_size", ui_kit::FONT_SMALL);
        if (locked)
            button->tooltip = game->active_slot_requirement(i);
        else
            button->tooltip = id.empty() ? "Choose an available skill" : game->skill_name(id);
        button->accessible_name = fill("Slot %d: %s", {i + 1, button->tooltip});
        button->set_disabled(locked && i != open);
        button->set_text(locked ? std::string() : id.empty() ? "Choose skill" : game->skill_name(id));
        ui_kit::hold_button(*button, ui_kit::FONT_SMALL, 13);
        Button *slot = static_cast<Button *>(grid->add_child(std::move(button)));
        if (!id.empty()) {
            auto *veil = slot->make_child<SkillCooldownVeil>("CooldownVeil");
            veil->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        }
        auto detail = _label("", 32, ui_kit::MUTED);
        detail->set_visible(false);
        Label *label = static_cast<Label *>(slot->add_child(std::move(detail)));
        _skill_buttons.push_back(slot);
        _skill_labels.push_back(label);
    }
}

void MainScreen::_use_slot(int index) {
    if (!game || index < 0)
        return;
    const List &slots = json::list(game->state, "skill_slots");
    if (index >= game->active_skill_capacity() || index >= int(slots.size()) ||
        !slots[size_t(index)].is_string())
        return;
    const std::string id(slots[size_t(index)].get_string());
    if (id.empty())
        return;
    if (game->is_passive_skill(id)) {
        _toast_message(fill("%s · Passive, always active", {game->skill_name(id)}));
        return;
    }
    _perform([this, id] { return game->cast_skill(id); }, "", false);
}
