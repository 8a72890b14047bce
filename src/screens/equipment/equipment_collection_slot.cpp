/*
 * Builds a square toggle button with a picture and three small labels, then fills them from a
 * collection row. The child widgets are made once, in the constructor, and kept as plain pointers.
 * Each later row goes through `configure`, which overwrites the texts, colours, picture and
 * pressed state on those same widgets, so nothing from the previous row stays behind.
 */
#include "screens/equipment/equipment_collection_slot.h"

#include "base/format.h"
#include "ui/host_widgets.h"
#include "ui/rarity_tones.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>

EquipmentCollectionSlot::EquipmentCollectionSlot(const Dict &row, bool selected, ScreenHost *host)
    : Button(PREFIX + json::text(row, "id")), host_(host) {
    make_parts();
    // Must follow `make_parts`, since the row's texts and picture go into the widgets made there.
    // The qualified name spells out that a subclass's override does not run during construction.
    EquipmentCollectionSlot::configure(row, selected);
    // The call above counted itself; starting again from zero makes `configured()` report only the
    // redraws after construction.
    configured_ = 0;
}

namespace {

constexpr Color UNKNOWN_FILL = Color::bytes(0x16, 0x11, 0x0d);

std::unique_ptr<Label> collection_slot_text(const Node &near, const char *name, Color color,
                                            TextAlign align) {
    auto label = ui_kit::label(near, "", ui_kit::FONT_SMALL, color, 3);
    label->set_name(name);
    label->set_autowrap(TextWrap::None);
    label->set_horizontal_alignment(align);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

} // namespace

void EquipmentCollectionSlot::make_parts() {
    // The host's tree has the faces; a slot made without one takes them when it joins a tree.
    const Node &near = host_ ? static_cast<const Node &>(*host_) : *this;
    set_custom_minimum_size({SIDE, SIDE});
    set_toggle_mode(true);
    auto icon = std::make_unique<TextureRect>("SlotIcon");
    icon->set_ignore_texture_size(true);
    icon->set_stretch_mode(StretchMode::KeepAspectCentered);
    // The children ignore the mouse so that a tap on the picture or a label still reaches the
    // button.
    icon->set_mouse_filter(MouseFilter::Ignore);
    icon->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Right and bottom offsets are negative because they count back from the far edges: at 132 a
    // side the picture gets 96 by 88, leaving a strip below for the copies.
    icon->set_offsets(Sides(18, 14, -18, -30));
    icon_ = static_cast<TextureRect *>(add_child(std::move(icon)));
    auto level = collection_slot_text(near, "SlotLevel", ui_kit::BONE, TextAlign::Left);
    level->set_anchors_and_offsets_preset(LayoutPreset::TopLeft);
    level->set_offsets(Sides(8, 4, 70, 28));
    level_ = static_cast<Label *>(add_child(std::move(level)));
    auto mark = collection_slot_text(near, "SlotMark", ui_kit::GREEN, TextAlign::Right);
    mark->set_anchors_and_offsets_preset(LayoutPreset::TopRight);
    mark->set_offsets(Sides(-40, 4, -8, 28));
    mark_ = static_cast<Label *>(add_child(std::move(mark)));
    auto copies = collection_slot_text(near, "SlotCopies", ui_kit::MUTED, TextAlign::Center);
    copies->set_anchors_and_offsets_preset(LayoutPreset::BottomWide);
    copies->set_offsets(Sides(4, -28, -4, -4));
    copies_ = static_cast<Label *>(add_child(std::move(copies)));
}

void EquipmentCollectionSlot::configure(const Dict &row, bool selected) {
    row_ = row;
    selected_ = selected;
    const bool owned = json::flag(row, "discovered");
    const Color rim = rarity_tones::tone(json::text(row, "rarity"));
    // The rarity's tone at 22% brightness, so a channel of 0.5 becomes 0.11; opaque, whatever the
    // tone's alpha.
    const Color dim(rim.r * 0.22f, rim.g * 0.22f, rim.b * 0.22f, 1.0f);
    const float width = selected ? 4.0f : 2.0f;
    const Color edge = selected ? ui_kit::GOLD : rim;
    // Every listed state gets the same box, so only ownership, rarity and selection change the
    // look, not hovering or pressing.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"})
        add_theme_stylebox_override(state, ui_kit::flat(owned ? dim : UNKNOWN_FILL, edge, width, 6));
    const std::string name = json::text(row, "name", json::text(row, "id"));
    tooltip = name;
    accessible_name = owned ? fill("%s, %s", {name, rarity_tones::display(json::text(row, "rarity"))}) : name;
    // Set without a signal, so a redraw is not taken for a tap by toggle listeners.
    set_pressed_no_signal(selected);
    if (icon_) {
        // Stays empty without a host or texture name, which clears the picture of an earlier row.
        TextureRef picture;
        if (host_ && !json::text(row, "texture").empty())
            picture = widgets::hud_picture(host_->kit(), json::text(row, "texture"));
        icon_->set_texture(picture);
        icon_->set_modulate_color(owned ? WHITE : Color(0.2f, 0.2f, 0.2f, 1.0f));
    }
    if (level_)
        level_->set_text(owned ? fill("+%d", {json::whole(row, "enhancement_level")}) : "");
    if (copies_) {
        const int64_t threshold = json::whole(row, "combine_threshold");
        const int64_t copies = json::whole(row, "copies");
        // With 3 copies, a threshold of 5 reads "3/5" and a threshold of 0 reads "x3".
        copies_->set_text(!owned          ? "?"
                          : threshold > 0 ? fill("%d/%d", {copies, threshold})
                                          : fill("x%d", {copies}));
        // Green from the threshold upwards, so 5/5 and 7/5 both qualify; an undiscovered row stays
        // muted whatever its count.
        copies_->set_font_color(owned && threshold > 0 && copies >= threshold ? ui_kit::GREEN
                                                                              : ui_kit::MUTED);
    }
    if (mark_)
        mark_->set_text(json::flag(row, "equipped") ? "E" : "");
    queue_redraw();
    ++configured_;
}
