/*
 * Works out changes to a skill set being composed and builds the two popups of the chat panel. The
 * list functions leave their argument alone and return a changed copy, so the caller has to store
 * the result. The popup builders return a control that is in no tree yet; the caller adds it, and
 * taps come back through the callbacks passed in. The preset question centres its own box frame by
 * frame, while the sticker popup leaves its size and place to the caller.
 */
#include "screens/cloud/chat_input.h"

#include "base/format.h"
#include "cloud/chat_build.h"
#include "cloud/social_rules.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "presets/battle_presets.h"
#include "ui/button_states.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace chat_input {

namespace {

constexpr Color POPUP_FILL = Color::bytes(0x1a, 0x15, 0x10, 0xf4);

// Centres the box in the layer, in whole units and never above or left of it.
class AskLayer : public Button {
public:
    // Frame processing has to be on, because the box is measured again in each process step.
    AskLayer() : Button(ASK_LAYER) { set_process(true); }
    Control *box = nullptr;

protected:
    void process(double) override {
        if (!box)
            return;
        const Vec2 want = box->combined_minimum_size();
        // A layer 400 wide with a box 300 wide gives x = 50. A box wider than the layer gives a
        // negative margin, which max turns into 0.
        const Vec2 at(std::max(0.0f, std::floor((size().x - want.x) / 2)),
                      std::max(0.0f, std::floor((size().y - want.y) / 2)));
        if (at != box->position() || want != box->size()) {
            box->set_position(at);
            box->set_size(want);
        }
    }
};

} // namespace

List pick_add(const List &pending, const std::string &id) {
    // The duplicate check runs over the whole list before a gap is filled. Otherwise {"", "a"}
    // would take "a" a second time in its first place.
    for (const Value &v : pending)
        if (v.is_string() && v.get_string() == id)
            return pending;
    List out = pending;
    // An entry that is not a string counts as a gap too. {"a", "", "c"} with "d" becomes {"a",
    // "d", "c"}, so the other skills keep their places.
    for (Value &v : out)
        if (!v.is_string() || v.get_string().empty()) {
            v = Value(id);
            return out;
        }
    if (out.size() < chat_build::MAX_SKILLS)
        out.push_back(Value(id));
    return out;
}

List pick_clear(const List &pending, size_t index) {
    List out = pending;
    // The entry is emptied, not erased, so the skills after it do not move up. An index past the
    // end changes no entry.
    if (index < out.size())
        out[index] = Value(std::string());
    return chat_build::normalize(out);
}

std::string undo_line(const std::string &updated, const std::string &not_owned, const std::string &preset,
                      int64_t missing) {
    std::string line = fill(updated, {preset});
    // With the English texts, 1 missing skill adds " · 1 skill not owned", 2 add " · 2 skills not
    // owned", and 0 adds nothing.
    if (missing > 0)
        line += fill(not_owned, {missing, missing == 1 ? "" : "s"});
    return line;
}

std::unique_ptr<Control> sticker_popup(ScreenHost &host, const std::string &pack,
                                       std::function<void(const std::string &)> show_pack,
                                       std::function<void(const std::string &)> send) {
    auto popup = std::make_unique<PanelContainer>("ChatStickerPopup");
    popup->add_theme_stylebox_override("panel", ui_kit::flat(POPUP_FILL, ui_kit::GOLD, 2, 8));
    popup->set_mouse_filter(MouseFilter::Stop);
    auto *column = popup->make_child<VBoxContainer>("ChatStickerColumn");
    column->add_theme_constant_override("separation", 6);
    auto *tabs = column->make_child<HBoxContainer>("StickerTabs");
    tabs->add_theme_constant_override("separation", 6);
    // The first pack stands in when no tab matches `pack`; its stickers are then shown, but no tab
    // is drawn pressed.
    const social_rules::StickerTab *shown = &social_rules::STICKERS[0];
    for (const social_rules::StickerTab &tab : social_rules::STICKERS) {
        if (tab.id == pack)
            shown = &tab;
        auto *button = tabs->make_child<Button>("StickerTab_" + std::string(tab.id));
        button->set_toggle_mode(true);
        button->set_pressed(tab.id == pack);
        button->set_custom_minimum_size({72, 60});
        button->tooltip = std::string(tab.id);
        auto *face = button->make_child<TextureRect>("StickerTabFace");
        // The tab's face is the pack's first sticker, so a pack needs at least one.
        face->set_texture(
            widgets::hud_picture(host.kit(), fill(social_rules::STICKER_DIR, {tab.stickers[0]})));
        face->set_ignore_texture_size(true);
        face->set_stretch_mode(StretchMode::KeepAspectCentered);
        face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        face->set_offsets(Sides(4, 4, -4, -4));
        face->set_mouse_filter(MouseFilter::Ignore);
        // The callback and the id are captured by value, since the button outlives this call and
        // its parameters.
        button->pressed.connect([show_pack, id = std::string(tab.id)] { show_pack(id); });
    }
    auto *grid = column->make_child<GridContainer>("StickerGrid");
    grid->set_columns(4);
    grid->add_theme_constant_override("h_separation", 6);
    grid->add_theme_constant_override("v_separation", 6);
    for (std::string_view id : shown->stickers) {
        auto *button = grid->make_child<Button>("Sticker_" + std::string(id));
        button_states::bare(*button);
        button->set_custom_minimum_size({84, 84});
        button->tooltip = std::string(id);
        auto *art = button->make_child<TextureRect>("StickerArt");
        art->set_texture(widgets::hud_picture(host.kit(), fill(social_rules::STICKER_DIR, {id})));
        art->set_ignore_texture_size(true);
        art->set_stretch_mode(StretchMode::KeepAspectCentered);
        art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        art->set_mouse_filter(MouseFilter::Ignore);
        button->pressed.connect([send, sticker = std::string(id)] { send(sticker); });
    }
    return popup;
}

std::unique_ptr<Control> preset_question(ScreenHost &host, int64_t active,
                                         std::function<void(int64_t)> choose, std::function<void()> close) {
    auto layer = std::make_unique<AskLayer>();
    button_states::one_look(*layer, ui_kit::edged(Color(0, 0, 0, 0.6f), Color(0, 0, 0, 0), 0, 0));
    layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The layer is itself a button, so a tap on the dim arrives as its own press.
    layer->pressed.connect(close);
    auto *box = layer->make_child<PanelContainer>("SkillSharePresetBox");
    box->add_theme_stylebox_override("panel", ui_kit::flat(POPUP_FILL, ui_kit::GOLD, 2, 8));
    // Stops touches on the box's bare parts, which would otherwise reach the layer and close the
    // question.
    box->set_mouse_filter(MouseFilter::Stop);
    // Until this is set the layer's process step returns at once.
    layer->box = box;
    auto *column = box->make_child<VBoxContainer>("SkillSharePresetColumn");
    column->add_theme_constant_override("separation", ui_kit::GAP);
    auto *head = column->make_child<HBoxContainer>("SkillSharePresetHead");
    auto title = ui_kit::label(host, ASK_TITLE, ui_kit::FONT_BODY, ui_kit::GOLD);
    title->set_name("SkillSharePresetTitle");
    title->set_h_size_flags(EXPAND_FILL);
    head->add_child(std::move(title));
    auto x = widgets::small_button(host.kit(), "X", close, false, 52, 52);
    x->set_name("SkillSharePresetClose");
    head->add_child(std::move(x));
    auto *row = column->make_child<HBoxContainer>("SkillSharePresetRow");
    row->add_theme_constant_override("separation", 6);
    row->set_h_size_flags(SizeFlags{Place::Center});
    for (int64_t i = 0; i < battle_presets::COUNT; ++i) {
        const std::string name(battle_presets::NAMES[size_t(i)]);
        auto button = widgets::small_button(
            host.kit(), "", [choose, i] { choose(i); }, i == active, 84, 64);
        button->set_name("SkillSharePreset" + std::to_string(i));
        ui_kit::glyph_caption(host, *button, name);
        row->add_child(std::move(button));
    }
    // Clamped because `active` is an index here. In the loop above it is only compared, so -1
    // marks no button while the note names the first preset.
    const std::string active_name(
        battle_presets::NAMES[size_t(std::clamp<int64_t>(active, 0, battle_presets::COUNT - 1))]);
    auto note = ui_kit::filled_label(host, IN_USE, {active_name}, ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("SkillSharePresetInUse");
    note->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(note));
    return layer;
}

} // namespace chat_input
