#pragma once
// The theme: fonts, font sizes, colours, constants and style boxes by widget kind ("Button",
// "Label", ...) and item name ("font_color", "normal", "separation"). Controls look an item up in
// their own overrides first, then in the default theme of their interface (ui.h); there is no
// inheritance down the tree. The default theme is built in code; the host may replace its font.

#include "engine/geometry.h"
#include "engine/style_box.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Font;
using FontRef = std::shared_ptr<Font>;

// One set of items; the theme keeps one per widget kind and each control one of overrides.
struct ThemeItems {
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, int, std::less<>> constants;
    std::map<std::string, int, std::less<>> font_sizes;
    std::map<std::string, FontRef, std::less<>> fonts;
    std::map<std::string, StyleBoxRef, std::less<>> styles;
};

// The item of that name in one of a `ThemeItems`' maps, or null.
template <class Map> const typename Map::mapped_type *find_item(const Map &m, std::string_view name) {
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

class Theme {
public:
    // The font of every kind without a font of its own; none until set (labels then ask the font
    // library for its default).
    FontRef default_font;
    int default_font_size = 16;

    void set_color(std::string_view kind, std::string_view name, Color c);
    void set_constant(std::string_view kind, std::string_view name, int v);
    void set_font_size(std::string_view kind, std::string_view name, int v);
    void set_font(std::string_view kind, std::string_view name, FontRef f);
    void set_stylebox(std::string_view kind, std::string_view name, StyleBoxRef s);

    std::optional<Color> color(std::string_view kind, std::string_view name) const;
    std::optional<int> constant(std::string_view kind, std::string_view name) const;
    std::optional<int> font_size(std::string_view kind, std::string_view name) const;
    FontRef font(std::string_view kind, std::string_view name) const;
    StyleBoxRef stylebox(std::string_view kind, std::string_view name) const;

    const ThemeItems *items(std::string_view kind) const;

    // The theme every interface starts with.
    static Theme make_default();
    // One shared, unchanging copy of it, for controls outside any interface.
    static const Theme &builtin();

private:
    ThemeItems &kind(std::string_view k);
    std::map<std::string, ThemeItems, std::less<>> kinds_;
};

// A flat box in one call, for themes and tests.
std::shared_ptr<StyleBoxFlat> flat_box(Color bg, float radius = 0, float border = 0,
                                       Color border_color = Color(0, 0, 0, 0), float content_margin = -1);
