// The window kit's buttons, rows, cards, tiles, chips, bars, tabs and ladders, and the pictures
// and glyphs they show.

#include "base/big_number.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/utf8.h"
#include "ui/button_skin_v2.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace window_kit {

namespace {

namespace skin = button_skin_v2;

// A picture named by path, looked up once when it first enters the tree; a missing file leaves it
// empty.
class KitArt : public TextureRect {
public:
    // The path is only stored here. The lookup needs the tree's ResourceCache, so it waits until
    // the node enters a tree.
    explicit KitArt(std::string path) : TextureRect("Art"), path_(std::move(path)) {}

protected:
    // The base class sees each notice first, and only the first Enter with a non-empty path goes
    // on to the lookup. A picture that has been tried isn't looked up again when the node leaves
    // and re-enters the tree.
    void notification(Notice notice) override {
        TextureRect::notification(notice);
        if (notice != Notice::Enter || tried_ || path_.empty())
            return;
        // Set before the lookup, so a missing tree service or a missing file also uses up the one
        // try.
        tried_ = true;
        ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr;
        if (files && files->exists(path_))
            set_texture(files->texture(path_));
    }

private:
    std::string path_;
    bool tried_ = false;
};

// The check and lock marks, drawn in a square.
class GlyphMark : public Control {
public:
    // The node's name follows the kind, so a check and a lock can be told apart in the tree.
    GlyphMark(Glyph kind, Color color)
        : Control(kind == Glyph::Check ? "CheckMark" : "LockMark"), kind_(kind), color_(color) {
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void draw(Canvas &canvas) override {
        // The mark lives in the largest centred square, and `at` maps 0..1 coordinates into it. In
        // a 40 by 24 control, s is 24 and o is (8, 0), so at(0.5, 0.5) lands on (20, 12), the
        // control's centre.
        const float s = std::min(size().x, size().y);
        const Vec2 o((size().x - s) / 2, (size().y - s) / 2);
        auto at = [&](float x, float y) { return o + Vec2(x * s, y * s); };
        const Color ink(0.05f, 0.04f, 0.03f, 0.9f);
        if (kind_ == Glyph::Check) {
            const Vec2 points[] = {at(0.16f, 0.52f), at(0.40f, 0.76f), at(0.86f, 0.24f)};
            // The dark stroke goes down first and wider, so it shows as a rim on both sides of the
            // coloured one. At s = 28 the widths are 5.6 and 3.36; the floors of 3 and 2 keep
            // small marks visible.
            canvas.draw_polyline(points, ink, std::max(3.0f, s * 0.2f));
            canvas.draw_polyline(points, color_, std::max(2.0f, s * 0.12f));
            return;
        }
        // A shackle over a body with a keyhole.
        canvas.draw_arc(at(0.5f, 0.42f), s * 0.2f, float(M_PI), float(2 * M_PI), 12, color_,
                        std::max(2.0f, s * 0.1f));
        // The body's top edge is at 0.42, the height of the arc's centre, so the ends of the half
        // circle meet the body with no gap. The keyhole has to be drawn after it, or the body
        // would cover it.
        canvas.draw_rect(Rect2(at(0.22f, 0.42f), Vec2(s * 0.56f, s * 0.46f)), color_);
        canvas.draw_circle(at(0.5f, 0.6f), s * 0.06f, ink, 12);
        canvas.draw_rect(Rect2(at(0.47f, 0.6f), Vec2(s * 0.06f, s * 0.16f)), ink);
    }

private:
    Glyph kind_;
    Color color_;
};

// A filled disc: the cup and medals of a ladder's first places.
class Disc : public Control {
public:
    Disc(std::string name, Color color) : Control(std::move(name)), color_(color) {
        set_mouse_filter(MouseFilter::Ignore);
    }
    Color color() const { return color_; }

protected:
    void draw(Canvas &canvas) override {
        const float r = std::min(size().x, size().y) / 2;
        // The full disc is faint and the solid one covers 72% of its radius, which leaves a pale
        // ring around the edge. The order matters little for colour but keeps the solid middle on
        // top.
        canvas.draw_circle(size() * 0.5f, r, color_.with_alpha(0.35f));
        canvas.draw_circle(size() * 0.5f, r * 0.72f, color_);
    }

private:
    Color color_;
};

// The glows behind a lead picture: rays turning out from the middle over a soft halo.
class LeadGlow : public Control {
public:
    explicit LeadGlow(Color color) : Control("LeadArtGlow"), color_(color) {
        set_mouse_filter(MouseFilter::Ignore);
    }
    Color color() const { return color_; }

protected:
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        const float r = std::min(size().x, size().y) / 2;
        constexpr int RAYS = 12;
        // Each ray is a thin triangle from the centre to the rim. The 12 rays stand 30 degrees
        // apart, and `half` is 15 * 0.35 = 5.25 degrees, so a ray fills 10.5 degrees of its slot
        // and the rest stays open.
        for (int i = 0; i < RAYS; ++i) {
            const float a = float(2 * M_PI) * float(i) / RAYS;
            const float half = float(M_PI) / RAYS * 0.35f;
            const Vec2 points[] = {c, c + Vec2(std::cos(a - half), std::sin(a - half)) * r,
                                   c + Vec2(std::cos(a + half), std::sin(a + half)) * r};
            // One colour for each corner, in the order of `points`: the ray is strongest at the
            // centre and fades to nothing at both rim corners.
            const Color colors[] = {color_.with_alpha(0.45f), color_.with_alpha(0), color_.with_alpha(0)};
            canvas.draw_polygon(points, colors);
        }
        // The halo is four discs with radii of 0.70, 0.56, 0.42 and 0.28 of r. They overlap, so
        // their weak alpha adds up towards the middle: one layer of 0.12 at the outside, about 0.4
        // where all four lie on each other.
        for (int i = 0; i < 4; ++i)
            canvas.draw_circle(c, r * (0.7f - 0.14f * float(i)), color_.with_alpha(0.12f), 48);
    }

private:
    Color color_;
};

// The looks of a state button.
struct StateLook {
    // Used only when the caller passes no text of its own.
    const char *caption;
    // Picks the plate of the button and, while it is enabled, the colour of its caption.
    bool primary;
    bool enabled;
    int mark; // -1 none, else a `Glyph`
    // Lets a non-empty reward take the place of the caption and mark.
    bool shows_reward;
};

// Maps a state's exact name to its look. "claim" and "pending" differ only in the plate, and both
// can be pressed; "claimed" and "locked" are the two disabled looks and the two that carry a mark.
StateLook look_of(std::string_view state) {
    if (state == "claim")
        return {"CLAIM", true, true, -1, true};
    if (state == "pending")
        return {"CLAIM", false, true, -1, true};
    if (state == "go")
        return {"GO", true, true, -1, false};
    if (state == "claimed")
        return {"DONE", false, false, int(Glyph::Check), false};
    if (state == "locked")
        return {"LOCKED", false, false, int(Glyph::Lock), false};
    // An unlisted state gives a plain enabled button with no caption of its own, so its words or
    // reward must come from the caller.
    return {"", false, true, -1, true};
}

// Six lowercase digits with no leading sign and no alpha, so two colours that differ only in alpha
// give the same text. The buffer has room for the six digits and the terminator.
std::string hex_of(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", Color::to_byte(c.r), Color::to_byte(c.g),
                  Color::to_byte(c.b));
    return buf;
}

// Hands the same pointer back, so a node can be made, told to ignore the mouse and kept in one
// expression. Ownership doesn't change.
template <class T> T *ignore(T *c) {
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

// A face laid over a button's whole rect, its children centred, taking no touches.
template <class Box> Box *button_face(Button &button, const char *name) {
    auto *face = ignore(button.make_child<Box>(name));
    face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    face->set_alignment(BoxAlign::Center);
    face->add_theme_constant_override("separation", 4);
    return face;
}

// Being disabled wins over being primary: a disabled primary button still gets the disabled
// colour.
Color caption_color(bool primary, bool enabled) {
    if (!enabled)
        return skin::TEXT_DISABLED;
    return primary ? skin::TEXT_PRIMARY : skin::TEXT;
}

std::unique_ptr<Label> plate_caption(const Node &near, const std::string &text, int size, bool primary,
                                     bool enabled) {
    auto l = ui_kit::label(near, text, size, caption_color(primary, enabled), skin::OUTLINE_SIZE);
    skin::caption(near, *l, caption_color(primary, enabled));
    l->set_horizontal_alignment(TextAlign::Center);
    return l;
}

// The stack of a reward: its art over its amount.
void reward_stack(const Node &near, Control &parent, const Reward &reward, float art_px, bool enabled) {
    // The stack belongs to `parent` and takes no touches itself, so presses reach the button
    // below. A reward with no icon shows its amount alone.
    auto *stack = ignore(parent.make_child<VBoxContainer>("RewardStack"));
    stack->set_alignment(BoxAlign::Center);
    stack->add_theme_constant_override("separation", 2);
    if (!reward.icon.empty()) {
        auto *art = stack->add(_art(reward.icon, art_px));
        art->set_name("RewardArt");
        art->set_h_size_flags({Place::Center, false});
    }
    // Passed as not primary whatever the button's plate, so the amount has the plain caption
    // colour on a primary button too.
    auto amount = plate_caption(near, reward.amount, ui_kit::FONT_BUTTON, false, enabled);
    amount->set_name("RewardAmount");
    // Amounts are data rather than phrases, so they are kept out of translation, here and in the
    // other builders.
    amount->set_auto_translate(AutoTranslate::Off);
    stack->add(std::move(amount));
}

// Scales the three channels towards black and keeps alpha: with k = 0.3, a channel of 0.8 becomes
// 0.24.
Color darker(Color c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}

// Moves each channel the share k of the way to white and keeps alpha: with k = 0.4, a channel of
// 0.5 becomes 0.7. For k from 0 to 1 a channel in range stays in range.
Color lighter(Color c, float k) {
    return Color(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a);
}

} // namespace

// Pictures and helpers.

std::unique_ptr<TextureRect> _art(const Icon &icon, float px) {
    // A ready texture wins over a path and goes into a plain TextureRect. With only a path, a
    // KitArt is made, which fills itself in on entering the tree, so this can be called before any
    // tree is at hand.
    std::unique_ptr<TextureRect> art = icon.texture ? std::make_unique<TextureRect>("Art")
                                                    : std::unique_ptr<TextureRect>(new KitArt(icon.path));
    if (icon.texture)
        art->set_texture(icon.texture);
    // The path is noted on the node even when a ready texture is the one shown.
    if (!icon.path.empty())
        art->set_meta("art", icon.path.c_str());
    // Without this the picture's own size would push the layout; with it, px alone sets the
    // minimum. The aspect is kept, so a 200 by 100 picture in a 40 by 40 node is drawn 40 by 20 in
    // the middle.
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_custom_minimum_size({px, px});
    art->set_mouse_filter(MouseFilter::Ignore);
    return art;
}

// Finds the texture at once, for callers that need a TextureRef rather than a node. Unlike `_art`
// it can't wait: if the host is outside a tree, or the cache or the file is missing, the result is
// null.
TextureRef _tex(ScreenHost &host, const Icon &icon) {
    if (icon.texture || icon.path.empty())
        return icon.texture;
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    return files && files->exists(icon.path) ? files->texture(icon.path) : nullptr;
}

std::shared_ptr<StyleBoxFlat> _cell_style(Color bg, Color edge, float width) {
    return ui_kit::flat(bg, edge, width, 6);
}

std::unique_ptr<Label> _row_label(const Node &near, const std::string &text, int size, Color color) {
    auto l = ui_kit::label(near, text, size, color, 2);
    l->set_autowrap(TextWrap::WordSmart);
    l->set_h_size_flags(EXPAND_FILL);
    return l;
}

// Returned as a plain Control because GlyphMark is known only inside this file.
std::unique_ptr<Control> glyph(Glyph kind, float side, Color color) {
    auto g = std::make_unique<GlyphMark>(kind, color);
    g->set_custom_minimum_size({side, side});
    return g;
}

// Buttons.

void _kit_button(const Node &near, Button &button, bool primary) {
    skin::plate(near, button, primary ? "ember" : "iron", ui_kit::FONT_BUTTON_SM);
}

// The state picks the look, and the button's visible content is a face laid over it: either the
// reward's stack or a mark with a caption. The caller owns the result until it is added to a
// parent.
std::unique_ptr<Button> action_button(ScreenHost &host, std::string_view state, std::function<void()> call,
                                      const std::string &text, const Reward &reward, float width,
                                      float height) {
    const StateLook look = look_of(state);
    // The button gets empty text because the face draws the words; text here as well would show
    // under it.
    auto button = widgets::small_button(host.kit(), "", std::move(call), look.primary, width, height);
    button->set_name("ActionButton");
    button->set_disabled(!look.enabled);
    button->set_meta("action_state", std::string(state).c_str());
    // The button's own minimum can be wider than the width asked for, and the caption may use that
    // room: asked for 120 with a minimum of 160, w is 160.
    const float w = std::max(width, button->custom_minimum_size().x);
    const float h = button->custom_minimum_size().y;
    // The reward wins over `text` here, and the early return skips mark and caption. A "claim"
    // with a reward shows art and amount, while a "claimed" with the same reward still shows DONE
    // with its check.
    if (look.shows_reward && !reward.empty()) {
        auto *face = button_face<HBoxContainer>(*button, "ActionFace");
        reward_stack(host, *face, reward, std::floor(h * 0.45f), look.enabled);
        return button;
    }
    auto *face = button_face<HBoxContainer>(*button, "ActionFace");
    // The mark follows the button's height up to a limit: a height of 60 gives 24, and from 70 on
    // it stays at 28.
    const float mark_side = std::floor(std::min(28.0f, h * 0.4f));
    // The test for -1 must come before the cast, since -1 is no Glyph. The mark takes the enabled
    // caption colour, although both states that have one are disabled.
    if (look.mark >= 0)
        face->add(glyph(Glyph(look.mark), mark_side, caption_color(false, true)));
    const std::string caption = text.empty() ? look.caption : text;
    auto *label = face->add(plate_caption(host, caption, ui_kit::FONT_BUTTON, look.primary, look.enabled));
    label->set_name("ActionCaption");
    // A fitted caption clips, so it takes the room it is fitted to rather than its text's width.
    label->set_h_size_flags(EXPAND_FILL);
    // What is left for the words once the side padding and the mark are taken off. The extra 4 is
    // the separation set in `button_face`, so the two must change together.
    const float room = w - 2 * skin::PAD_X - (look.mark >= 0 ? mark_side + 4 : 0);
    // The floor of 8 keeps the width given to the fitting positive when padding and mark use up a
    // narrow button.
    ui_kit::fit_font(*label, caption, std::max(8.0f, room), ui_kit::FONT_BUTTON, 12);
    return button;
}

// Unpacks the spec for the overload above. The name is set last, so it replaces the default
// "ActionButton"; an empty name leaves that default.
std::unique_ptr<Button> action_button(ScreenHost &host, const ActionSpec &spec) {
    auto b = action_button(host, spec.state, spec.call, spec.text, spec.reward, spec.width, spec.height);
    if (!spec.name.empty())
        b->set_name(spec.name);
    return b;
}

// One button is centred at no less than SINGLE_ACTION_MIN_W, while several expand to share the
// row. The row is returned for further changes but belongs to `parent`.
HBoxContainer *action_row(ScreenHost &host, Control &parent, const std::vector<ButtonSpec> &specs,
                          float height) {
    auto *row = ignore(parent.make_child<HBoxContainer>("WindowActions"));
    row->add_theme_constant_override("separation", ui_kit::GAP);
    const bool single = specs.size() == 1;
    if (single)
        row->set_alignment(BoxAlign::Center);
    for (const ButtonSpec &spec : specs) {
        // A height in the spec overrides the row's; zero or less means the row's height is used.
        const float h = spec.height > 0 ? spec.height : height;
        const float w = single ? std::max(SINGLE_ACTION_MIN_W, spec.width) : spec.width;
        auto *b = row->add(widgets::small_button(host.kit(), spec.text, spec.call, spec.primary, w, h));
        if (!spec.name.empty())
            b->set_name(spec.name);
        b->set_disabled(spec.disabled);
        // The icon is resolved right here through `_tex`, so an icon given by path appears only if
        // the host is already in a tree.
        if (TextureRef icon = _tex(host, spec.icon))
            b->set_icon(icon);
        if (!single)
            b->set_h_size_flags(EXPAND_FILL);
    }
    return row;
}

std::unique_ptr<Button> price_button(ScreenHost &host, const std::string &caption, const Icon &icon,
                                     const std::string &amount, std::function<void()> call, bool primary,
                                     const std::string &name, bool disabled, float width, float height) {
    // A disabled button drops the primary plate as well, so plate and captions agree. Everything
    // below uses `lit` rather than `primary` for that reason.
    const bool lit = primary && !disabled;
    auto button = widgets::small_button(host.kit(), "", std::move(call), lit, width, height);
    button->set_name(name.empty() ? "PriceButton" : name);
    button->set_disabled(disabled);
    auto *face = button_face<VBoxContainer>(*button, "PriceStack");
    auto *top = face->add(plate_caption(host, caption, ui_kit::FONT_BUTTON_SM, lit, !disabled));
    top->set_name("PriceCaption");
    // The caption shrinks from FONT_BUTTON_SM towards 12 to fit the width asked for less the
    // padding on both sides.
    ui_kit::fit_font(*top, caption, std::max(8.0f, width - 2 * skin::PAD_X), ui_kit::FONT_BUTTON_SM, 12);
    auto *row = ignore(face->make_child<HBoxContainer>("PriceRow"));
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 4);
    if (!icon.empty())
        row->add(_art(icon, 32))->set_name("PriceIcon");
    auto *cost = row->add(plate_caption(host, amount, ui_kit::FONT_BUTTON, lit, !disabled));
    cost->set_name("PriceAmount");
    cost->set_auto_translate(AutoTranslate::Off);
    return button;
}

// With a parent, the button gets a centred row of its own there; without one, it goes into the
// host's fixed footer. The result can be null, so callers must test it before use.
Button *footer_button(ScreenHost &host, Control *parent, const std::string &text, std::function<void()> call,
                      bool primary, const std::string &name, bool disabled, float width) {
    Control *row = nullptr;
    if (parent) {
        auto *centred = ignore(parent->make_child<HBoxContainer>("FooterButtonRow"));
        centred->set_alignment(BoxAlign::Center);
        row = centred;
    } else {
        row = fixed_footer(host);
    }
    // No footer to put it in: no button is made, and `call` is dropped with it.
    if (!row)
        return nullptr;
    auto *b = row->add(
        widgets::small_button(host.kit(), text, std::move(call), primary, width, float(ui_kit::CONTROL)));
    if (!name.empty())
        b->set_name(name);
    b->set_disabled(disabled);
    return b;
}

// Rows, cards and tiles.

std::unique_ptr<PanelContainer> row_card(std::string_view state) {
    // Makes an empty card that expands across its parent. Only "ready" and "done" change the
    // colours; any other state gets the plain ones, yet is still recorded as given in "row_state".
    auto card = std::make_unique<PanelContainer>("RowCard");
    card->set_h_size_flags(EXPAND_FILL);
    card->set_custom_minimum_size({0, ROW_MIN_HEIGHT});
    card->set_mouse_filter(MouseFilter::Pass);
    Color bg = ROW_BG, edge = ROW_EDGE;
    if (state == "ready")
        bg = ROW_READY_BG, edge = ROW_READY_EDGE;
    else if (state == "done")
        bg = ROW_DONE_BG, edge = ROW_DONE_EDGE;
    auto style = _cell_style(bg, edge, 2);
    style->set_content_margins(Sides(ROW_GAP, 10, ROW_GAP, 10));
    card->add_theme_stylebox_override("panel", style);
    card->set_meta("row_state", std::string(state).c_str());
    return card;
}

// Builds the line from left to right: icon, text column, chip, extra actions, main action. Apart
// from the title, each part appears only if the spec has it. The card joins `parent` at the very
// end, and the pointer returned is owned by `parent`.
PanelContainer *list_card(ScreenHost &host, Control &parent, const CardSpec &spec) {
    const bool done = spec.state == "done";
    auto card = row_card(spec.state);
    if (!spec.name.empty())
        card->set_name(spec.name);
    // Must come after `row_card`, whose ROW_MIN_HEIGHT it replaces.
    if (spec.compact)
        card->set_custom_minimum_size({0, COMPACT_ROW_HEIGHT});
    auto *line = ignore(card->make_child<HBoxContainer>("RowLine"));
    line->add_theme_constant_override("separation", ROW_GAP);
    if (!spec.icon.empty()) {
        auto *tile = line->add(icon_tile(host, spec.icon, spec.icon_rim,
                                         spec.compact ? COMPACT_ROW_ICON : ROW_ICON, spec.icon_badge));
        tile->set_v_size_flags({Place::Center, false});
        inspectable(*tile, spec.icon_reward);
    }
    auto *text = ignore(line->make_child<VBoxContainer>("RowText"));
    // The text column takes the spare width, which pushes the chip and the actions to the right
    // end.
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    text->add_theme_constant_override("separation", 4);
    auto *title =
        text->add(_row_label(host, spec.title, ui_kit::FONT_BODY, done ? ui_kit::MUTED : ui_kit::BONE));
    title->set_name("RowTitle");
    // Three lines: a row with a chip and an action leaves a task's name a narrow column.
    title->set_max_lines(3);
    title->set_overrun(TextOverrun::WordEllipsis);
    if (!spec.subtitle.empty()) {
        auto sub = ui_kit::label(host, spec.subtitle, ui_kit::FONT_SMALL, ui_kit::MUTED, 2);
        sub->set_name(spec.sub_name.empty() ? "RowSubtitle" : spec.sub_name);
        sub->set_h_size_flags(EXPAND_FILL);
        sub->set_overrun(TextOverrun::Ellipsis);
        // A long subtitle moves to the card's tooltip unless the spec insists on keeping it. The
        // label is hidden rather than left out, so it can still be found by its name. Length is
        // taken with utf8_length, not as a count of bytes.
        if (utf8_length(spec.subtitle) > SUBTITLE_KEEP && !spec.keep_subtitle) {
            sub->set_visible(false);
            card->tooltip = spec.subtitle;
        }
        text->add(std::move(sub));
    }
    // The pair is the value, then the maximum. With an empty `bar_text` the bar writes the two
    // numbers itself.
    if (spec.progress)
        text->add(value_bar(host, spec.progress->first, spec.progress->second, BAR_FILL, spec.bar_text));
    // A done row dims its chip to go with the muted title.
    if (spec.chip) {
        auto *chip_tile = line->add(reward_chip(host, spec.chip->icon, spec.chip->amount, done));
        chip_tile->set_v_size_flags({Place::Center, false});
    }
    for (const ActionSpec &extra : spec.extra)
        line->add(action_button(host, extra))->set_v_size_flags({Place::Center, false});
    if (spec.action)
        line->add(action_button(host, *spec.action))->set_v_size_flags({Place::Center, false});
    return parent.add(std::move(card));
}

// A square tile with either the art alone or the art over a badge text. The result has no parent
// yet, so the caller must add it or it is destroyed.
std::unique_ptr<PanelContainer> icon_tile(const Node &near, const Icon &icon, Color rim, float px,
                                          const std::string &badge) {
    auto tile = std::make_unique<PanelContainer>("RowIcon");
    tile->set_custom_minimum_size({px, px});
    tile->set_mouse_filter(MouseFilter::Pass);
    auto style = ui_kit::flat(TILE_FILL, rim, 2, 4);
    style->set_content_margin_all(4);
    tile->add_theme_stylebox_override("panel", style);
    if (badge.empty()) {
        // The style's margin of 4 on each side takes 8 from the tile: px = 72 leaves 64 for the
        // art. The margin and this 8 belong together.
        auto *art = tile->add(_art(icon, px - 8));
        art->set_name("RowIconArt");
        return tile;
    }
    auto *stack = ignore(tile->make_child<VBoxContainer>("RowIconStack"));
    stack->set_alignment(BoxAlign::Center);
    stack->add_theme_constant_override("separation", 0);
    // With a badge the art gives up about a third of its side to the text: px = 72 leaves 64, and
    // 64 * 0.66 rounds down to 42.
    auto *art = stack->add(_art(icon, std::floor((px - 8) * 0.66f)));
    art->set_name("RowIconArt");
    art->set_h_size_flags({Place::Center, false});
    auto text = ui_kit::label(near, badge, 26, WHITE, 3);
    text->set_name("RowIconBadge");
    text->set_auto_translate(AutoTranslate::Off);
    text->set_horizontal_alignment(TextAlign::Center);
    // The badge starts at size 26 and shrinks towards FONT_BADGE when it is too wide for the tile.
    ui_kit::fit_font(*text, badge, px - 10, 26, ui_kit::FONT_BADGE);
    stack->add(std::move(text));
    return tile;
}

Label *corner_badge(const Node &near, Control &tile, const std::string &text) {
    auto badge = ui_kit::label(near, text, ui_kit::FONT_BADGE, WHITE, 3);
    badge->set_name("CornerBadge");
    badge->set_auto_translate(AutoTranslate::Off);
    // In a container the flags place it; outside one the anchors do.
    badge->set_h_size_flags({Place::End, false});
    badge->set_v_size_flags({Place::Begin, false});
    // Left and right share one anchor and one offset, so the box starts with no width and grows to
    // the left and down as its text needs. In a tile 72 wide, the text ends at x = 68 and starts 2
    // below the top.
    badge->set_anchors(Sides(1, 0, 1, 0));
    badge->set_grow(Grow::Begin, Grow::End);
    badge->set_offsets(Sides(-4, 2, -4, 2));
    return tile.add(std::move(badge));
}

std::unique_ptr<PanelContainer> icon_frame(const Node &near, const Icon &picture, Color rim, float size) {
    auto frame = icon_tile(near, picture, rim, size);
    frame->set_name("IconFrame");
    return frame;
}

std::unique_ptr<PanelContainer> reward_chip(const Node &near, const Icon &icon, const std::string &amount,
                                            bool dim, float art_px, float side) {
    auto chip_tile = std::make_unique<PanelContainer>("RewardChip");
    chip_tile->set_custom_minimum_size({side, side});
    chip_tile->set_mouse_filter(MouseFilter::Pass);
    auto style = _cell_style(TILE_FILL, TILE_RIM, 2);
    style->set_content_margin_all(4);
    chip_tile->add_theme_stylebox_override("panel", style);
    auto *stack = ignore(chip_tile->make_child<VBoxContainer>("RewardStack"));
    stack->set_alignment(BoxAlign::Center);
    stack->add_theme_constant_override("separation", 2);
    // With no art size given, 40 of the side is kept for margins and amount: a side of 96 gives
    // art of 56, and a side of 48 or less gives the floor of 8.
    auto *art = stack->add(_art(icon, art_px > 0 ? art_px : std::max(8.0f, side - 40)));
    art->set_name("RewardArt");
    art->set_h_size_flags({Place::Center, false});
    auto text = ui_kit::label(near, amount, ui_kit::FONT_HEADER, ui_kit::BONE, 3);
    text->set_name("RewardAmount");
    text->set_auto_translate(AutoTranslate::Off);
    text->set_horizontal_alignment(TextAlign::Center);
    ui_kit::fit_font(*text, amount, side - 10, ui_kit::FONT_HEADER, ui_kit::FONT_BADGE);
    stack->add(std::move(text));
    // The tint is put on the chip as a whole, so art and amount needn't be coloured one by one.
    // The "dim" meta is set only on dimmed chips; on others it is absent rather than false.
    if (dim) {
        chip_tile->set_modulate(Color(CHIP_DIM, CHIP_DIM, CHIP_DIM, 1));
        chip_tile->set_meta("dim", true);
    }
    // Made inspectable later, the chip's tap inspects instead.
    _explain_on_tap(*chip_tile, icon);
    return chip_tile;
}

std::unique_ptr<ProgressBar> value_bar(const Node &near, double value, double maximum, Color fill,
                                       const std::string &caption) {
    // The maximum has to be settled before the value is clamped, since std::clamp needs a low
    // bound no greater than the high one. Zero, negative, infinite and NaN maximums all become 1,
    // which also keeps the range from being empty.
    if (!std::isfinite(maximum) || maximum < 1)
        maximum = 1;
    // An infinite or NaN value counts as 0, and the rest is held inside the range: 150 of 100
    // becomes 100, and -5 becomes 0.
    value = std::isfinite(value) ? std::clamp(value, 0.0, maximum) : 0.0;
    auto bar = std::make_unique<ProgressBar>("ValueBar");
    bar->set_h_size_flags(EXPAND_FILL);
    bar->set_custom_minimum_size({0, 30});
    bar->set_mouse_filter(MouseFilter::Ignore);
    // The range goes in before the value, so the value isn't set against an older range.
    bar->set_range(0, maximum, 0);
    bar->set_value(value);
    // After the clamp, this is true for any finite value that reached or passed the maximum. It
    // swaps the caller's fill for BAR_FULL and is kept in the "full" meta.
    const bool full = value >= maximum;
    bar->add_theme_stylebox_override("background", ui_kit::flat(BAR_BACK, ROW_EDGE, 2, 6));
    bar->add_theme_stylebox_override("fill", ui_kit::flat(full ? BAR_FULL : fill, Color(0, 0, 0, 0), 0, 6));
    bar->set_meta("full", full);
    // The written numbers are the clamped ones, so 150 of 100 reads as a full bar and not as more
    // than its maximum.
    const std::string shown =
        caption.empty() ? BigNumber::short_text(value) + " / " + BigNumber::short_text(maximum) : caption;
    auto text = ui_kit::label(near, shown, ui_kit::FONT_SMALL, ui_kit::BONE, 3);
    text->set_name("RowBarValue");
    // Only the bar's own numbers are kept out of translation; a caption from the caller may be a
    // phrase.
    if (caption.empty())
        text->set_auto_translate(AutoTranslate::Off);
    text->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    text->set_horizontal_alignment(TextAlign::Center);
    bar->add(std::move(text));
    return bar;
}

// Adds three cells straight to the caller's row: the value now, an arrow and the next value. All
// three are added even when `next` is empty, so the row's children keep the same count and names.
void value_cells(Control &row, const std::string &now, const std::string &next, int size) {
    auto a = ui_kit::label(row, now, size, ui_kit::BONE, 2);
    a->set_name("ValueNow");
    a->set_auto_translate(AutoTranslate::Off);
    row.add(std::move(a));
    auto arrow = ui_kit::label(row, "\u2192", size, ui_kit::GOLD, 2);
    arrow->set_name("ValueArrow");
    arrow->set_auto_translate(AutoTranslate::Off);
    // With no next value an arrow would point at nothing, so it is hidden.
    arrow->set_visible(!next.empty());
    row.add(std::move(arrow));
    auto b = ui_kit::label(row, next, size, ui_kit::GREEN, 2);
    b->set_name("ValueNext");
    b->set_auto_translate(AutoTranslate::Off);
    row.add(std::move(b));
}

VBoxContainer *section_header(Control &parent, const std::string &text, const std::string &right) {
    auto *block = ignore(parent.make_child<VBoxContainer>("SectionHeader"));
    block->add_theme_constant_override("separation", 4);
    auto *line = ignore(block->make_child<HBoxContainer>("SectionLine"));
    auto *title = line->add(ui_kit::label(parent, text, ui_kit::FONT_BODY, ui_kit::GOLD));
    title->set_name("SectionTitle");
    // The title takes the spare width, which holds the note against the right edge.
    title->set_h_size_flags(EXPAND_FILL);
    if (!right.empty()) {
        auto *note = line->add(ui_kit::label(parent, right, ui_kit::FONT_SMALL, ui_kit::MUTED, 2));
        note->set_name("SectionNote");
        note->set_horizontal_alignment(TextAlign::Right);
    }
    auto *rule = ignore(block->make_child<ColorRect>("SectionRule", GLOW_GOLD.with_alpha(0.5f)));
    // Only the height is fixed; the width comes from the column the rule stands in.
    rule->set_custom_minimum_size({0, 2});
    return block;
}

HBoxContainer *rule_line(Control &box, const Icon &icon, const std::string &text) {
    auto *line = ignore(box.make_child<HBoxContainer>("RuleLine"));
    line->add_theme_constant_override("separation", ui_kit::GAP);
    if (!icon.empty())
        line->add(_art(icon, 28))->set_name("RuleIcon");
    auto *words = line->add(ui_kit::label(box, text, ui_kit::FONT_SMALL, ui_kit::MUTED, 2));
    words->set_name("RuleText");
    auto *rule = ignore(line->make_child<ColorRect>("RuleStroke", ROW_EDGE));
    rule->set_custom_minimum_size({0, 2});
    // The stroke fills whatever the icon and words leave of the line, and the centre flag below
    // keeps it a thin line at mid height.
    rule->set_h_size_flags(EXPAND_FILL);
    rule->set_v_size_flags({Place::Center, false});
    return line;
}

Control *footer_rule(Control &box) {
    auto *rule = ignore(box.make_child<ColorRect>("FooterRule", ROW_EDGE));
    rule->set_custom_minimum_size({0, 2});
    return rule;
}

// One colour gives all three parts: the edge is the colour itself, the fill is 30% of it, and the
// text is moved 40% towards white. From (1, 0.5, 0) come a fill of (0.3, 0.15, 0) and a text of
// (1, 0.7, 0.4).
std::unique_ptr<PanelContainer> chip(const Node &near, const std::string &text, Color color) {
    auto tag = std::make_unique<PanelContainer>("Chip");
    tag->set_custom_minimum_size({96, 0});
    tag->set_mouse_filter(MouseFilter::Ignore);
    tag->add_theme_stylebox_override("panel", ui_kit::flat(darker(color, 0.3f), color, 2, 10));
    auto words = ui_kit::label(near, text, ui_kit::FONT_SMALL, lighter(color, 0.4f), 2);
    words->set_name("ChipText");
    words->set_horizontal_alignment(TextAlign::Center);
    tag->add(std::move(words));
    return tag;
}

VBoxContainer *info_block(Control &parent) {
    auto *block = ignore(parent.make_child<VBoxContainer>("InfoBlock"));
    block->set_h_size_flags(EXPAND_FILL);
    block->add_theme_constant_override("separation", 4);
    return block;
}

// The label takes the spare width, so values end at the right edge. The label may be translated;
// the value is shown as given.
HBoxContainer *stat_row(Control &parent, const std::string &label, const std::string &value) {
    auto *row = ignore(parent.make_child<HBoxContainer>("StatRow"));
    row->set_h_size_flags(EXPAND_FILL);
    auto *name = row->add(ui_kit::label(parent, label, ui_kit::FONT_SMALL, ui_kit::MUTED, 2));
    name->set_name("StatLabel");
    name->set_h_size_flags(EXPAND_FILL);
    auto *shown = row->add(ui_kit::label(parent, value, ui_kit::FONT_BODY, ui_kit::BONE, 2));
    shown->set_name("StatValue");
    shown->set_auto_translate(AutoTranslate::Off);
    shown->set_horizontal_alignment(TextAlign::Right);
    return row;
}

GridContainer *stat_grid(Control &parent, const std::vector<std::pair<std::string, std::string>> &rows,
                         int columns) {
    auto *grid = ignore(parent.make_child<GridContainer>("StatGrid"));
    // Zero or negative counts become one column. A label and its value share one StatRow and so
    // one cell: five pairs in two columns make three lines.
    grid->set_columns(std::max(1, columns));
    grid->add_theme_constant_override("h_separation", ROW_GAP);
    grid->add_theme_constant_override("v_separation", 4);
    for (const auto &[label, value] : rows)
        stat_row(*grid, label, value);
    return grid;
}

PanelContainer *locked_state(Control &parent, const Icon &art, const std::string &purpose,
                             const std::vector<Need> &needs) {
    auto *card = parent.make_child<PanelContainer>("LockedState");
    card->set_h_size_flags(EXPAND_FILL);
    card->set_mouse_filter(MouseFilter::Pass);
    auto style = _cell_style();
    style->set_content_margins(Sides(ROW_GAP, 12, ROW_GAP, 12));
    card->add_theme_stylebox_override("panel", style);
    auto *column = ignore(card->make_child<VBoxContainer>("LockedColumn"));
    column->add_theme_constant_override("separation", ui_kit::GAP);
    if (!art.empty())
        lead_art(*column, art);
    auto *why = column->add(_row_label(parent, purpose, ui_kit::FONT_BODY, ui_kit::BONE));
    why->set_name("LockedPurpose");
    why->set_horizontal_alignment(TextAlign::Center);
    // Rows are numbered from 1 in their names, so the first need is "LockedNeed1". Mark, colour
    // and the "met" meta all come from `need.met`: a green check when met, a gold lock when not.
    for (size_t i = 0; i < needs.size(); ++i) {
        const Need &need = needs[i];
        const Color color = need.met ? ui_kit::GREEN : ui_kit::GOLD;
        auto *row = ignore(column->make_child<HBoxContainer>("LockedNeed" + std::to_string(i + 1)));
        row->add_theme_constant_override("separation", ui_kit::GAP);
        row->set_meta("met", need.met);
        row->add(glyph(need.met ? Glyph::Check : Glyph::Lock, 24, color))
            ->set_v_size_flags({Place::Center, false});
        auto *words = row->add(_row_label(parent, need.text, ui_kit::FONT_SMALL, color));
        words->set_name("LockedNeedText");
    }
    return card;
}

// Makes one button for each label. `names`, `dots` and `locked` may be shorter than `labels`; tabs
// beyond their end get a default name, no dot and no lock.
HBoxContainer *tab_bar(ScreenHost &host, Control &parent, const std::vector<std::string> &labels, int active,
                       std::function<void(int)> on_select, const std::vector<std::string> &names,
                       const std::vector<bool> &dots, const std::vector<bool> &locked) {
    auto *row = ignore(parent.make_child<HBoxContainer>("TabBar"));
    row->add_theme_constant_override("separation", 6);
    // All the tabs share one handler, so it isn't copied for each button. The shared pointer in
    // each callback keeps it alive after this function returns.
    auto select = std::make_shared<std::function<void(int)>>(std::move(on_select));
    for (size_t i = 0; i < labels.size(); ++i) {
        const int index = int(i);
        // An `active` outside the labels, such as -1, simply leaves no tab marked.
        const bool on = index == active;
        auto *b = row->add(widgets::small_button(
            host.kit(), labels[i],
            [select, index] {
                // An empty handler is allowed: calling an empty std::function throws, so a press
                // then does nothing. The active tab's button calls the handler like the others.
                if (*select)
                    (*select)(index);
            },
            on, 0, TAB_HEIGHT));
        // The fallback name counts from 0, as "tab_index" and the handler's argument do.
        b->set_name(i < names.size() && !names[i].empty() ? names[i] : "Tab" + std::to_string(i));
        b->set_h_size_flags(EXPAND_FILL);
        b->set_meta("tab_index", index);
        if (on)
            skin::mark_active(*b, true);
        if (i < dots.size() && dots[i])
            ui_kit::red_dot(*b);
        if (i < locked.size() && locked[i])
            b->set_disabled(true);
    }
    return row;
}

// Nests a centring stage, the glow and the picture, with the picture as the glow's child so that
// it is drawn over the rays. The pointer returned is the picture, not the stage.
Control *lead_art(Control &box, const Icon &icon, float px, const std::string &node_name, Color glow) {
    auto *stage = ignore(box.make_child<CenterContainer>("LeadArtStage"));
    stage->set_h_size_flags(EXPAND_FILL);
    auto *glows = stage->add(std::make_unique<LeadGlow>(glow));
    // The glow must be larger than the picture to show around it: px = 160 gives 288 by 240, so
    // the rays reach 120 from the middle while the picture reaches 80 to each side.
    glows->set_custom_minimum_size({std::floor(px * 1.8f), std::floor(px * 1.5f)});
    auto *art = glows->add(_art(icon, px));
    art->set_name(node_name.empty() ? "LeadArt" : node_name);
    // The glow is a plain Control and lays out no children, so the picture is pinned to its centre
    // by hand: all anchors at one half, with offsets of half of px each way.
    art->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));
    art->set_offsets(Sides(-px / 2, -px / 2, px / 2, px / 2));
    art->set_meta("glow", hex_of(glow).c_str());
    return art;
}

VBoxContainer *reward_ladder(Control &box, const std::vector<LadderTier> &tiers,
                             const std::string &row_prefix) {
    auto *ladder = ignore(box.make_child<VBoxContainer>("RewardLadder"));
    ladder->add_theme_constant_override("separation", LIST_GAP);
    // Counts only the tiers without a label, so a labelled tier doesn't use up a medal or a tint.
    size_t unlabelled = 0;
    for (const LadderTier &tier : tiers) {
        // The row is named after the tier's first place, so tiers that start at different places
        // get different names.
        auto *row = ladder->make_child<PanelContainer>(row_prefix + std::to_string(tier.from));
        row->set_mouse_filter(MouseFilter::Pass);
        row->add_theme_stylebox_override("panel", _cell_style(ROW_BG, ROW_EDGE, 2));
        auto *line = ignore(row->make_child<HBoxContainer>("LadderLine"));
        line->add_theme_constant_override("separation", ROW_GAP);
        std::unique_ptr<Label> place;
        if (!tier.label.empty()) {
            place = ui_kit::label(box, tier.label, ui_kit::FONT_BODY, ui_kit::BONE);
        } else {
            // A range is written only if it covers more than one place: 4 to 10 gives "4-10",
            // while 4 to 4 gives "4".
            const std::string places = tier.to > tier.from
                                           ? std::to_string(tier.from) + "-" + std::to_string(tier.to)
                                           : std::to_string(tier.from);
            Color tint = ui_kit::BONE;
            // The medal goes by the tier's position among the unlabelled ones, not by its place
            // number. Once the tints run out, later tiers get plain text and no medal; the test
            // also keeps the index inside PLACE_TINT.
            if (unlabelled < PLACE_TINT.size()) {
                tint = PLACE_TINT[unlabelled];
                // The cup of the first place, the medals of the next two.
                auto *medal = line->add(std::make_unique<Disc>("PlaceMedal", tint));
                medal->set_custom_minimum_size(
                    {unlabelled == 0 ? 28.0f : 22.0f, unlabelled == 0 ? 28.0f : 22.0f});
                medal->set_v_size_flags({Place::Center, false});
            }
            ++unlabelled;
            place = ui_kit::label(box, places, ui_kit::FONT_BODY, tint);
            // A range of places is only numbers, so it isn't translated; a tier's own label, in
            // the other branch, still can be.
            place->set_auto_translate(AutoTranslate::Off);
        }
        place->set_name("LadderPlace");
        place->set_custom_minimum_size({96, 0});
        line->add(std::move(place));
        auto *chips = ignore(line->make_child<HBoxContainer>("LadderRewards"));
        // The chips' box takes the rest of the line and packs its chips at the far end, so rewards
        // line up on the right whatever the width of the place text.
        chips->set_h_size_flags(EXPAND_FILL);
        chips->set_alignment(BoxAlign::End);
        chips->add_theme_constant_override("separation", 6);
        for (const Reward &r : tier.rewards)
            chips->add(reward_chip(box, r.icon, r.amount, false, 40, 72));
    }
    return ladder;
}

} // namespace window_kit
