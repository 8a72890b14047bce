/*
 * Supplies the style boxes that frame panels and buttons. `frame` first asks `_pixel_frame` for
 * packaged art and, when that gives null, falls back to a tile painted in code, whose texture is
 * cached by its key. `panel_like` and `selected` judge by colour alone which art and tint apply.
 * Panels with packaged art can also be wrapped in a `StonePanel`, which lays a stone tile inside
 * the frame. The settings and the stone texture are looked up on first need and then kept, a
 * failed lookup included.
 */
#include "ui/relic_theme.h"

#include "ui/button_skin_v2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

Color darkened(Color c, float a) {
    return Color(c.r * (1 - a), c.g * (1 - a), c.b * (1 - a), c.a);
}
Color lightened(Color c, float a) {
    return Color(c.r + (1 - c.r) * a, c.g + (1 - c.g) * a, c.b + (1 - c.b) * a, c.a);
}

// Comparing bytes instead of floats lets a colour that went through arithmetic still match its
// constant.
bool same_bytes(Color a, Color b) {
    return Color::to_byte(a.r) == Color::to_byte(b.r) && Color::to_byte(a.g) == Color::to_byte(b.g) &&
           Color::to_byte(a.b) == Color::to_byte(b.b) && Color::to_byte(a.a) == Color::to_byte(b.a);
}

// Alpha is part of the text because it goes into the texture cache key: two fills that differ only
// in alpha need separate tiles.
std::string hex8(Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", Color::to_byte(c.r), Color::to_byte(c.g),
                  Color::to_byte(c.b), Color::to_byte(c.a));
    return buf;
}

// A whole number from the settings, kept to a sane slice size.
float slice_number(const Value &v, float def) {
    std::optional<double> n = json::number_of(v);
    // The finite test comes before the clamp, since a NaN would pass through it. Finite numbers
    // are cut to the range: 300 becomes 256 and -4 becomes 0.
    if (!n || !std::isfinite(*n))
        return def;
    return float(std::clamp(*n, 0.0, 256.0));
}

} // namespace

// A fill counts as a panel when it equals a listed colour, alpha included, or is simply very dark.
// For an unlisted opaque grey the limit lies between byte 33 (0.129, a panel) and 34 (0.133, not
// one).
bool RelicTheme::panel_like(Color fill) {
    static constexpr Color PANELS[] = {Color::bytes(0x2e, 0x22, 0x19), Color::bytes(0x1e, 0x16, 0x11),
                                       Color::bytes(0x3c, 0x30, 0x27), Color::bytes(0x28, 0x20, 0x1a)};
    for (Color p : PANELS)
        if (same_bytes(fill, p))
            return true;
    return std::max({fill.r, fill.g, fill.b}) < 0.13f;
}

bool RelicTheme::selected(Color edge) {
    constexpr Color gold = Color::bytes(0xec, 0xb8, 0x5e);
    // The three channel differences are added up, so being 0.08 off in each (0.24) still counts as
    // gold, while 0.09 in each (0.27) does not. Alpha plays no part.
    return std::abs(edge.r - gold.r) + std::abs(edge.g - gold.g) + std::abs(edge.b - gold.b) < 0.25f;
}

Image RelicTheme::generated_tile(Color fill, Color edge) {
    const int n = TILE_SIDE;
    Image img(n, n);
    const Color rim = Color::bytes(0x1b, 0x16, 0x12), groove = Color::bytes(0x27, 0x1f, 0x1a);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The distance to the nearest edge, 0 on the outermost pixels, which makes the tests
            // below draw square rings. Their order matters: 9 is caught as a thin inner line
            // before the test for 10 and less, which leaves 7, 8 and 10 as plain fill. Further in,
            // a fixed pattern lightens about one pixel in 23, for example x 12, y 14, where 132 +
            // 98 = 230.
            int d = std::min({x, n - 1 - x, y, n - 1 - y});
            Color c;
            if (d <= 1)
                c = rim;
            else if (d <= 3)
                c = darkened(edge, 0.32f);
            else if (d == 4)
                c = y < n / 2 ? lightened(edge, 0.16f) : darkened(edge, 0.18f);
            else if (d == 5)
                c = edge;
            else if (d == 6)
                c = groove;
            else if (d == 9)
                c = darkened(edge, 0.52f);
            else if (d <= 10)
                c = fill;
            else
                c = fill.a > 0 && (11 * x + 7 * y) % 23 == 0 ? lightened(fill, 0.025f) : fill;
            img.set_pixel(x, y, c);
        }
    // Diamond studs near the corners, 3 pixels to each side of the centre, lit from the upper
    // left. The 53 mirrors the 10 only on a tile 64 pixels wide, so these positions must change
    // along with TILE_SIDE.
    for (Vec2i s : {Vec2i{10, 10}, Vec2i{53, 10}, Vec2i{10, 53}, Vec2i{53, 53}}) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (std::abs(dx) + std::abs(dy) <= 3)
                    img.set_pixel(s.x + dx, s.y + dy,
                                  dx + dy < 0 ? lightened(edge, 0.16f) : darkened(edge, 0.3f));
        img.set_pixel(s.x, s.y, Color::bytes(0x2c, 0x24, 0x1d));
    }
    return img;
}

std::shared_ptr<StyleBoxTexture> RelicTheme::_pixel_frame(Color fill, Color edge) {
    if (!pixel_loaded_) {
        // Set before the read, so a missing, invalid or disabled settings document is not read
        // again. `pixel_` then stays empty and each call returns null.
        pixel_loaded_ = true;
        if (std::shared_ptr<const std::string> text = resources_.data(PIXEL_FRAMES)) {
            json::Parsed parsed = json::parse_object(*text);
            if (parsed.ok() && json::flag(parsed.value.as_object(), "enabled"))
                pixel_ = parsed.value.as_object();
        }
    }
    if (pixel_.empty() || fill.a <= 0)
        return nullptr;
    const bool panel = panel_like(fill), sel = selected(edge);
    // Buttons prefer the shared button skin and use the settings' own "button" entry only when the
    // skin gives no texture box. The skin's box is copied, so changes to the returned one do not
    // reach it.
    if (!panel && button_skin_v2::available(&resources_)) {
        StyleBoxRef plate = button_skin_v2::box(sel ? "warm" : "iron", "normal", 1, &resources_);
        if (auto *tex = dynamic_cast<const StyleBoxTexture *>(plate.get()))
            return std::make_shared<StyleBoxTexture>(*tex);
    }
    const Dict &entry = json::rec(pixel_, panel ? "panel" : "button");
    std::string path = json::text(entry, "texture");
    if (entry.empty() || path.empty() || !resources_.exists(path))
        return nullptr;
    TextureRef picture = resources_.texture(path);
    if (!picture)
        return nullptr;
    auto box = std::make_shared<StyleBoxTexture>();
    box->texture = picture;
    float margin = entry.contains("margin") ? slice_number(entry.at("margin"), 16) : 16;
    box->texture_margins = Sides(margin);
    box->horizontal = box->vertical = SliceMode::Stretch;
    Color tint;
    if (sel) {
        tint = panel ? Color(1.1f, 1.0f, 0.85f) : Color(1.25f, 1.05f, 0.75f);
    } else {
        // `k` sets how far the tint leans from white toward the lightened edge colour: at 0.25 a
        // channel of 0.6 gives 1 + (0.6 - 1) * 0.25 = 0.9. At 0 the edge has no effect.
        float k = float(std::clamp(json::num(pixel_, "edge_tint", 0.25), 0.0, 1.0));
        Color toward = lightened(edge, 0.2f);
        tint = Color(1 + (toward.r - 1) * k, 1 + (toward.g - 1) * k, 1 + (toward.b - 1) * k, 1);
    }
    tint = tint * (panel ? Color(1.08f, 0.94f, 0.78f) : Color(1.05f, 0.95f, 0.82f));
    box->modulate = tint;
    // Defaults that follow the slice margin: 16 gives 22 across and 20 down. A `content` list
    // replaces them only when it has two entries, and an entry that is not a number keeps its
    // default.
    float ch = margin + 6, cv = margin + 4;
    const List &content = json::list(entry, "content");
    if (content.size() >= 2) {
        ch = slice_number(content[0], ch);
        cv = slice_number(content[1], cv);
    }
    box->set_content_margins(Sides(ch, cv, ch, cv));
    return box;
}

StyleBoxRef RelicTheme::frame(Color fill, Color edge, float thickness) {
    if (std::shared_ptr<StyleBoxTexture> p = _pixel_frame(fill, edge)) {
        // `pixel_` is filled by the `_pixel_frame` call above, so this test has to come after it.
        // Without a stone texture the plain pixel frame is returned.
        if (panel_like(fill) && json::flag(pixel_, "stone", true)) {
            // Looked up once: a missing or undecodable tile is not asked for again.
            if (!stone_tried_) {
                stone_tried_ = true;
                if (resources_.exists(STONE_TILE))
                    stone_ = resources_.texture(STONE_TILE);
            }
            if (stone_) {
                auto panel = std::make_shared<StonePanel>();
                panel->frame = p;
                panel->tile = stone_;
                // The panel is now the outer box, so it must carry the frame's content margins, or
                // the content would lose its padding.
                panel->set_content_margins(p->content_margins());
                return panel;
            }
        }
        return p;
    }
    char thick[32];
    std::snprintf(thick, sizeof thick, "%g", double(thickness));
    std::string key = hex8(fill) + "_" + hex8(edge) + "_" + thick;
    // The reference is to the cache slot itself, so filling it below stores the tile for later
    // calls. The texture is shared, but the style box around it is new each time.
    TextureRef &tex = textures_[key];
    if (!tex)
        tex = Texture::create(generated_tile(fill, edge), true);
    auto box = std::make_shared<StyleBoxTexture>();
    box->texture = tex;
    box->horizontal = box->vertical = SliceMode::Tile;
    // A margin of 14 keeps the studs, which reach from pixel 7 to 13, whole inside the corner
    // slices. A smaller one would let the tiled edges repeat parts of them.
    box->texture_margins = Sides(14);
    box->set_content_margins(Sides(16, 12, 16, 12));
    return box;
}

void RelicTheme::StonePanel::draw(Canvas &canvas, const Rect2 &rect) const {
    if (frame)
        frame->draw(canvas, rect);
    // The global `inset` function needs its `::` here, because the member of the same name hides
    // it.
    Rect2 inner = ::inset(rect, Sides(inset));
    if (inner.size.x <= 0 || inner.size.y <= 0 || !tile)
        return;
    canvas.draw_rect(inner, fill);
    // At least 1, so that the loops below move forward even with a tile size of zero.
    const float t = std::max(1.0f, tile_size);
    const Vec2 pic = tile->size();
    for (float y = inner.top(); y < inner.bottom(); y += t)
        for (float x = inner.left(); x < inner.right(); x += t) {
            // The last column and row are cut short, and the picture region is cut by the same
            // share so the stone is not squeezed. With a tile of 64 and an inner width of 150 the
            // columns are 64, 64 and 22, the last one showing 22/64 of the picture.
            float w = std::min(t, inner.right() - x), h = std::min(t, inner.bottom() - y);
            canvas.draw_texture_region(tile, Rect2(x, y, w, h), Rect2(0, 0, w / t * pic.x, h / t * pic.y),
                                       tint);
        }
    for (int i = 0; i < 4; ++i) {
        // Each step moves in by 3 on all sides, so the shadow bands lie next to each other and
        // grow shorter toward the middle. A small panel stops early: at 16 high the fourth inset
        // takes 18 and no band is left.
        Rect2 band = ::inset(inner, Sides(3.0f * float(i)));
        if (band.size.x <= 0 || band.size.y <= 0)
            break;
        canvas.draw_rect(Rect2(band.left(), band.top(), band.size.x, 3), Color(0, 0, 0, 0.18f));
        canvas.draw_rect(Rect2(band.left(), band.bottom() - 3, band.size.x, 3), Color(0, 0, 0, 0.22f));
    }
}
