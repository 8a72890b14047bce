#pragma once
// The skill icon: a square control that draws a skill's picture. With the skill's packaged icon it
// draws that picture (edge to edge with `full_art`, else inset on its element ground inside the
// rarity rim); without one it draws its own: the element-coloured ground, the rarity rim and the
// first letter of the skill's name, so that icons stay apart before any art is packaged.
//
// The skill's row (its icon, name, element and rarity) comes from the content database of the game
// screen it stands under, or the one given with `set_content`. The picture is looked up once, when
// the icon enters the tree or its skill changes, never while drawing.

#include "engine/control.h"
#include "engine/texture.h"
#include "engine/widgets.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class ContentDB;
class ResourceCache;

class SkillIcon : public Control {
public:
    // Ground colours by element.
    static constexpr std::array<std::pair<std::string_view, Color>, 10> ELEMENT_COLORS = {{
        {"fire", Color::bytes(0xd9, 0x5a, 0x2b)},
        {"water", Color::bytes(0x3a, 0x7f, 0xd0)},
        {"earth", Color::bytes(0x9a, 0x74, 0x3c)},
        {"wind", Color::bytes(0x5f, 0xc0, 0x8a)},
        {"ice", Color::bytes(0x8f, 0xd8, 0xe8)},
        {"lightning", Color::bytes(0xe6, 0xcf, 0x3f)},
        {"poison", Color::bytes(0x8a, 0xb8, 0x3a)},
        {"light", Color::bytes(0xf1, 0xe6, 0xb0)},
        {"dark", Color::bytes(0x6a, 0x4a, 0x8c)},
        {"physical", Color::bytes(0x9a, 0x8f, 0x7a)},
    }};
    // The rim by rarity: the rarity table's colour (case aside; an unknown one is Common grey).
    static Color element_color(std::string_view element);
    static Color rarity_color(std::string_view rarity);
    // The icon path of a skill: its row's `icon` when that file is packaged, else
    // "assets/presentation/icons/<id>.png".
    static std::string icon_path(const ContentDB *db, ResourceCache *files, std::string_view id);

    explicit SkillIcon(std::string name = "SkillIcon");

    // The picture drawn edge to edge, without ground and rim.
    bool full_art = false;

    void set_skill(std::string id);
    const std::string &skill() const { return skill_; }
    // The ground and shine colour by element and the rim by rarity; override the row's.
    void set_presentation(std::string element, std::string rarity);
    void set_content(std::shared_ptr<const ContentDB> db);

    const std::string &element() const { return element_; }
    const std::string &rarity() const { return rarity_; }
    // The packaged picture, or none (the drawn fallback shows).
    const TextureRef &texture() const { return texture_; }
    std::string letter() const;

protected:
    void notification(Notice notice) override;
    void draw(Canvas &canvas) override;
    void on_resized() override;

private:
    // Reads the row and the picture again.
    void resolve();
    const ContentDB *content() const;

    std::string skill_;
    std::string element_, rarity_;
    bool presented_ = false;
    std::shared_ptr<const ContentDB> db_;
    TextureRef texture_;
    std::string name_;
    Label *letter_ = nullptr;
};
