#pragma once
// One slot of the equipment collection, named "Collection_" and the row's id: the gear screens
// build it from a collection row and redraw it from a newer row with `configure`, so a kept gear
// page catches up without a build. It shows the type's icon on its rarity's tone, the enhancement
// level, the copies towards the next combination and the equipped and unknown marks.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/widgets.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

class ScreenHost;

class EquipmentCollectionSlot : public Button {
public:
    static constexpr const char *PREFIX = "Collection_";
    static constexpr float SIDE = 132;
    // The tone of each rarity; other names take the plain frame colour.
    static constexpr std::array<std::pair<std::string_view, Color>, 7> RARITY_TONES = {{
        {"Common", Color::bytes(0xc9, 0xc3, 0xb4)},
        {"Great", Color::bytes(0x6f, 0xcf, 0x5a)},
        {"Rare", Color::bytes(0x4f, 0x9a, 0xe8)},
        {"Epic", Color::bytes(0xb1, 0x6b, 0xe0)},
        {"Legendary", Color::bytes(0xf0, 0xa4, 0x3a)},
        {"Mythic", Color::bytes(0x4f, 0xdd, 0xe8)},
        {"Immortal", Color::bytes(0x8f, 0xd0, 0xff)},
    }};
    static constexpr Color OTHER_TONE = Color::bytes(0x6e, 0x52, 0x35);
    static Color tone(std::string_view rarity);
    // The name a rarity is shown by.
    static std::string rarity_display(std::string_view rarity);

    // `host` finds the icon pictures; without one the slot draws its tone alone.
    explicit EquipmentCollectionSlot(const Dict &row, bool selected = false, ScreenHost *host = nullptr);

    // Redraws the slot from the row: icon, tone, level, copies, marks and whether it is the selected
    // entry.
    virtual void configure(const Dict &row, bool selected);
    const Dict &row() const { return row_; }
    bool selected() const { return selected_; }
    int configured() const { return configured_; }

private:
    void make_parts();
    ScreenHost *host_ = nullptr;
    Dict row_;
    bool selected_ = false;
    int configured_ = 0;
    TextureRect *icon_ = nullptr;
    Label *level_ = nullptr, *copies_ = nullptr, *mark_ = nullptr;
};
