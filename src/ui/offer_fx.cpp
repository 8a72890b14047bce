/*
 * Builds the decorated controls of an offer and starts their motion. The builders return controls
 * that are not yet in a tree, so their looping tweens wait for the control to enter one, while the
 * entrance needs a panel that is already there. Pictures pass through one lookup that keeps its
 * answers in the resource cache, and a builder whose picture is absent leaves that layer out or
 * uses a flat box. The showcase joins the frame, the hero picture and the sticker into one stack
 * and hands back pointers into it.
 */
#include "ui/offer_fx.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace offer_fx {

namespace {

// What each path gave, kept with the resource cache of its packaged root.
struct OfferFxPictures {
    // An empty reference is a valid entry: it records that the path had no picture.
    std::unordered_map<std::string, TextureRef> pictures;
    // Grows by one for a path asked for the first time, whether or not its picture exists.
    int lookups = 0;
};

// Runs `fn` now when the control is on screen, else once when it gets there.
void offer_fx_on_screen(Control &control, std::function<void()> fn) {
    // A tween needs the tree, so a control that is already inside can start at once.
    if (control.inside_tree()) {
        fn();
        return;
    }
    // The connection stays after the first entry. The shared flag keeps a control that leaves and
    // enters again from starting a second loop on top of the first.
    auto done = std::make_shared<bool>(false);
    control.entered.connect([done, fn = std::move(fn)] {
        if (*done)
            return;
        *done = true;
        fn();
    });
}

// To `b` in `seconds` and back to `a` in as long, on a sine curve, forever.
void offer_fx_swing(Control &control, std::function<void(double)> set, double a, double b, double seconds) {
    NodeRef ref(&control);
    offer_fx_on_screen(control, [ref, set = std::move(set), a, b, seconds] {
        // The node is looked up again when the callback runs, and nothing starts if it is gone or
        // has no tree.
        auto *c = ref.as<Control>();
        if (!c || !c->tree())
            return;
        auto tween = c->tree()->create_tween(*c);
        tween->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
        // The two steps run one after the other, so a full cycle lasts twice `seconds`: 0.9 gives
        // a cycle of 1.8 seconds. Ending at `a` lets the loop restart without a jump.
        tween->method(set, a, b, seconds);
        tween->method(set, b, a, seconds);
    });
}

std::unique_ptr<TextureRect> offer_fx_picture(std::string name, TextureRef art) {
    auto rect = std::make_unique<TextureRect>(std::move(name));
    rect->set_texture(std::move(art));
    // The layout decides the size of the picture, not the pixels of its texture.
    rect->set_ignore_texture_size(true);
    rect->set_stretch_mode(StretchMode::KeepAspectCentered);
    rect->set_filter(CanvasItem::FilterMode::Nearest);
    rect->set_mouse_filter(MouseFilter::Ignore);
    return rect;
}

// Centred on its parent, `side` by `side`, `dy` lower.
void offer_fx_centre(Control &c, Vec2 size, float dy = 0) {
    c.set_anchors(Sides(0.5f));
    // With a size of 100 by 60 and `dy` 5, the top offset is -25 and the bottom 35: the box keeps
    // its height and moves down by 5.
    c.set_offsets(Sides(-size.x / 2, -size.y / 2 + dy, size.x / 2, size.y / 2 + dy));
    // The pivot in the middle makes later scaling and turning happen around the centre.
    c.set_pivot(size * 0.5f);
}

Color offer_fx_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// The band of light of `look`, sweeping over the control now and then, cut to the control's box.
class OfferShineBand : public Control {
public:
    explicit OfferShineBand(const ShineLook &look) : Control(std::string(look.name)), look_(look) {
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_mouse_filter(MouseFilter::Ignore);
        set_additive(true);
        set_process(true);
    }

protected:
    void process(double dt) override {
        // The phase wraps at the period. With a sweep of 0.9 in a period of 3 seconds the band
        // moves for 0.9 seconds, then nothing is drawn for the other 2.1.
        phase_ = std::fmod(phase_ + dt, look_.period);
        queue_redraw();
    }
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        // Progress of the sweep from 0 to 1; at 1 or more the band rests until the phase wraps.
        const float k = float(phase_ / look_.sweep);
        if (k >= 1 || s.x <= 0 || s.y <= 0)
            return;
        // On a control 50 wide a share of 0.18 gives only 9, so a least width of 12 takes over.
        const float band = std::max(look_.band_min, s.x * look_.band_share);
        if (!look_.slanted) {
            // Upright: a plain strip whose edges stay inside the box.
            const float left = std::clamp(-band + (s.x + band) * k, 0.0f, s.x);
            // The right edge follows from the clamped left one. At width 100, band 18 and progress
            // 0.9 the strip runs from 88.2 to 100, cut from 106.2.
            const float right = std::clamp(left + band, 0.0f, s.x);
            if (right > left)
                canvas.draw_rect(Rect2(left, 0, right - left, s.y), look_.color);
            return;
        }
        // The path starts and ends just outside the box. For a box of 100 by 40 and a band of 18,
        // x runs from -58, where the upper right corner touches 0, to 118, past the right edge.
        const float x = -band - s.y + (s.x + 2 * band + s.y) * k;
        // The upper edge lies one box height further right than the lower one, which gives a slant
        // of 45 degrees at any size.
        std::vector<Vec2> poly = {{x, s.y}, {x + s.y, 0}, {x + s.y + band, 0}, {x + band, s.y}};
        poly = clipped(poly, s);
        // Near both ends of the sweep the cut can leave too few points for a polygon.
        if (poly.size() >= 3)
            canvas.draw_colored_polygon(poly, look_.color);
    }

private:
    // The band cut to the box, one edge at a time.
    static std::vector<Vec2> clipped(std::vector<Vec2> poly, Vec2 box) {
        // Walks the edges in order, keeps the points inside and adds a point where an edge crosses
        // the border, so the outline stays in sequence. An empty polygon passes through unchanged,
        // as the loop never reaches the modulo.
        auto cut = [&](auto inside, auto cross) {
            std::vector<Vec2> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
                const bool ia = inside(a), ib = inside(b);
                if (ia)
                    out.push_back(a);
                // The crossing is computed only for an edge with one end on each side, so its two
                // x values differ and the division below cannot be by zero.
                if (ia != ib)
                    out.push_back(cross(a, b));
            }
            // The next cut works on what this one left.
            poly = std::move(out);
        };
        auto at_x = [](float x) {
            // Finds y on the edge by proportion: from (-10, 40) to (30, 0), the border x = 0 is a
            // quarter of the way along, which gives y = 30.
            return [x](Vec2 a, Vec2 b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
        };
        cut([](Vec2 p) { return p.x >= 0; }, at_x(0));
        cut([&](Vec2 p) { return p.x <= box.x; }, at_x(box.x));
        return poly;
    }
    ShineLook look_;
    // Seconds into the current period.
    double phase_ = 0;
};

} // namespace

TextureRef tex(ResourceCache *files, std::string_view path) {
    if (!files)
        return nullptr;
    // The store belongs to this resource cache, so two caches keep separate answers and separate
    // counts.
    auto &kept = files->kept<OfferFxPictures>();
    const std::string key(path);
    // A remembered empty picture is returned here as well, which spares another look for a missing
    // file.
    if (auto it = kept.pictures.find(key); it != kept.pictures.end())
        return it->second;
    ++kept.lookups;
    // Asks for existence first, so a missing optional picture is never requested as a texture.
    TextureRef picture = files->exists(path) ? files->texture(path) : nullptr;
    kept.pictures.emplace(key, picture);
    return picture;
}

int disk_lookups(ResourceCache *files) {
    return files ? files->kept<OfferFxPictures>().lookups : 0;
}

std::unique_ptr<Control> shine(const ShineLook &look) {
    return std::make_unique<OfferShineBand>(look);
}

// Scales the channels towards 0 and leaves alpha alone: 1.0 darkened by 0.72 becomes 0.28.
Color darkened(Color c, float amount) {
    return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a};
}

// Closes a share of the gap to 1 and leaves alpha alone: 0.5 lightened by 0.3 becomes 0.65.
Color lightened(Color c, float amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

std::unique_ptr<PanelContainer> glow_frame(Color color, std::string name) {
    auto panel = std::make_unique<PanelContainer>(std::move(name));
    panel->set_h_size_flags(SizeFlags{Place::Fill, true});
    panel->set_mouse_filter(MouseFilter::Ignore);
    auto style = ui_kit::edged(offer_fx_alpha(darkened(color, 0.72f), 0.97f), lightened(color, 0.3f), 4, 8);
    style->shadow_color = offer_fx_alpha(color, 0.7f);
    style->shadow_size = 8;
    style->anti_aliased = false;
    style->set_content_margin_all(12);
    panel->add_theme_stylebox_override("panel", style);
    // The callback needs a plain pointer, because ownership of the panel goes to the caller on
    // return.
    PanelContainer *raw = panel.get();
    const Color bright = offer_fx_alpha(lightened(color, 0.25f), 0.95f), calm = offer_fx_alpha(color, 0.6f);
    offer_fx_swing(
        *panel,
        [raw, style, bright, calm](double k) {
            // The panel and this callback share one style object, so changing it here changes the
            // look, and the redraw below brings it to the screen. The shadow grows from 8 to 18
            // and is 13 halfway.
            style->shadow_size = float(8 + 10 * k);
            style->shadow_color = mix(calm, bright, k);
            raw->queue_redraw();
        },
        0, 1, 0.9);
    return panel;
}

std::unique_ptr<ParticleEmitter> sparkles(ResourceCache *files, Vec2 extents, int amount) {
    ParticleSettings s;
    s.texture = tex(files, SPARKLE);
    // A negative amount counts as none.
    s.amount = std::max(0, amount);
    s.lifetime = 1.6;
    // One whole lifetime is run in advance, so the sparkles are already spread out when first
    // seen.
    s.preprocess = 1.6;
    s.emission_extents = extents;
    // Negative y points up, and the gravity below pulls the same way, so the sparkles speed up as
    // they rise.
    s.direction = {0, -1};
    s.spread_degrees = 40;
    s.speed_min = 4;
    s.speed_max = 14;
    s.gravity = {0, -10};
    s.scale_min = 1;
    s.scale_max = 2.2f;
    // Each sparkle fades in over the first fifth of its life and fades out after 70 percent of it,
    // so none pops in or out.
    s.ramp = {{0, Color(1, 1, 1, 0)}, {0.2f, WHITE}, {0.7f, Color(1, 1, 1, 0.9f)}, {1, Color(1, 1, 1, 0)}};
    s.additive = true;
    auto emitter = std::make_unique<ParticleEmitter>(std::move(s), 1, "OfferSparkles");
    emitter->set_filter(CanvasItem::FilterMode::Nearest);
    return emitter;
}

// Adds the layers from back to front: rays, halo, picture, sparkles. That order must stay, or the
// glow would cover the art. The first two are skipped when their pictures are missing.
std::unique_ptr<Control> hero_art(ResourceCache *files, TextureRef art, Color color, float h) {
    const Vec2 size{1.67f * h, h};
    auto holder = std::make_unique<Control>("OfferHero");
    holder->set_custom_minimum_size(size);
    holder->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef rays = tex(files, RAYS)) {
        auto *r = holder->add(offer_fx_picture("OfferRays", rays));
        // Overrides the helper's aspect mode, so the texture fills the whole square set below.
        r->set_stretch_mode(StretchMode::Scale);
        // At `h` 100 the rays are 210 square in a holder of 167 by 100, so they reach out on all
        // sides.
        offer_fx_centre(*r, {2.1f * h, 2.1f * h});
        r->set_modulate(offer_fx_alpha(lightened(color, 0.55f), 0.85f));
        r->set_additive(true);
        offer_fx_on_screen(*r, [ref = NodeRef(r)] {
            auto *c = ref.as<Control>();
            if (!c || !c->tree())
                return;
            auto tween = c->tree()->create_tween(*c);
            // A full turn ends at the angle it began with, so the endless loop shows no jump.
            tween->set_loops(0).method([c](double a) { c->set_rotation(float(a)); }, 0.0,
                                       2 * std::numbers::pi, 14.0);
        });
    }
    if (TextureRef halo = tex(files, HALO)) {
        auto *r = holder->add(offer_fx_picture("OfferHalo", halo));
        r->set_stretch_mode(StretchMode::Scale);
        // The halo sits 8 percent of the height below the centre.
        offer_fx_centre(*r, {1.05f * h, 1.05f * h}, 0.08f * h);
        r->set_modulate(offer_fx_alpha(lightened(color, 0.3f), 0.42f));
        r->set_additive(true);
        offer_fx_swing(
            *r,
            [r](double s) {
                r->set_scale({float(s), float(s)});
            },
            0.9, 1.12, 1.1);
    }
    auto *key = holder->add(offer_fx_picture("OfferKeyArt", std::move(art)));
    offer_fx_centre(*key, size);
    // Floats by setting the centred offsets anew, up to 5 units higher, so the picture keeps its
    // place in the middle if the holder changes size.
    offer_fx_swing(
        *key, [key, size](double dy) { offer_fx_centre(*key, size, float(-dy)); }, 0, 5, 1.3);
    auto *glints = holder->add(sparkles(files, {0.42f * size.x, 0.38f * h}, 9));
    // The extents are half sizes, so the emitter belongs at the middle of the holder.
    glints->set_position(size * 0.5f);
    return holder;
}

std::unique_ptr<Control> sticker(const Node &near, ResourceCache *files, const std::string &value_text,
                                 float edge, const std::string &word, bool still) {
    auto root = std::make_unique<Control>("OfferOffSticker");
    root->set_custom_minimum_size({edge, edge});
    root->set_size({edge, edge});
    // The pivot is set before any motion, as both the pop and the rocking turn on the centre.
    root->set_pivot({edge / 2, edge / 2});
    root->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef star = tex(files, STICKER)) {
        auto *r = root->add(offer_fx_picture("OfferStickerStar", star));
        r->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }
    auto *column = root->make_child<VBoxContainer>("OfferStickerText");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Both offsets move by the same amount, which lifts the text by 7 percent of the edge without
    // changing the column's height.
    column->set_offsets(Sides(0, -0.07f * edge, 0, -0.07f * edge));
    column->set_alignment(BoxAlign::Center);
    column->add_theme_constant_override("separation", 0);
    auto line = [&](const std::string &text, int size, float width, int floor) {
        auto label = ui_kit::label(near, text, size, WHITE, 6);
        label->set_outline(6, Color::bytes(0x5a, 0x06, 0x06));
        label->set_horizontal_alignment(TextAlign::Center);
        Label *raw = column->add(std::move(label));
        ui_kit::_fit_now(*raw, text, width, size, floor, false);
    };
    // Font sizes are given for an edge of 124 and scale with it. An edge of 62 would give 17, so
    // the least size of 20 is used.
    line(value_text, std::max(20, int(std::lround(34 * edge / 124))), 0.74f * edge, 12);
    if (!word.empty())
        line(word, std::max(16, int(std::lround(22 * edge / 124))), (still ? 0.84f : 0.7f) * edge, 16);
    // A still sticker leaves before the tilt and the tweens, upright and at full scale.
    if (still)
        return root;
    constexpr double DEG = std::numbers::pi / 180;
    // The starting tilt equals the first angle of the rocking below, so the motion begins without
    // a jerk.
    root->set_rotation(float(12 * DEG));
    Control *raw = root.get();
    offer_fx_on_screen(*root, [ref = NodeRef(raw)] {
        auto *c = ref.as<Control>();
        if (!c || !c->tree())
            return;
        auto scale = [c](double s) { c->set_scale({float(s), float(s)}); };
        auto pop = c->tree()->create_tween(*c);
        // Pops from 0.2 to 1.25 with an overshooting curve, then settles at 1.0 with a soft one;
        // the curve is set anew before each step.
        pop->set_trans(Trans::Back).set_ease(Ease::Out).method(scale, 0.2, 1.25, 0.18);
        pop->set_trans(Trans::Sine).set_ease(Ease::InOut).method(scale, 1.25, 1.0, 0.12);
        // A tween of its own, because the rocking repeats forever while the pop plays once.
        auto rock = c->tree()->create_tween(*c);
        rock->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
        auto tilt = [c](double d) { c->set_rotation(float(d * std::numbers::pi / 180)); };
        // The angles go 12, 16, 4 and back to 12 in one second, so each round joins the next.
        rock->method(tilt, 12.0, 16.0, 0.25);
        rock->method(tilt, 16.0, 4.0, 0.5);
        rock->method(tilt, 4.0, 12.0, 0.25);
    });
    return root;
}

std::unique_ptr<PanelContainer> ribbon(const Node &near, ResourceCache *files, const std::string &text,
                                       Color color, int size) {
    auto panel = std::make_unique<PanelContainer>("OfferRibbon");
    panel->set_h_size_flags(SizeFlags{Place::Fill, true});
    panel->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef art = tex(files, RIBBON)) {
        auto box = std::make_shared<StyleBoxTexture>();
        box->texture = std::move(art);
        box->region = Rect2({0, 0}, {160, 39});
        // The margins fix the ends of the ribbon and leave a middle of 63 by 2 pixels in the 160
        // by 39 region to stretch: 160 less 43 and 54, 39 less 9 and 28.
        box->texture_margins = Sides(43, 9, 54, 28);
        box->set_content_margins(Sides(36, 4, 36, 17));
        box->modulate = darkened(color, 0.42f);
        panel->add_theme_stylebox_override("panel", box);
    } else {
        panel->add_theme_stylebox_override("panel",
                                           ui_kit::flat(darkened(color, 0.2f), lightened(color, 0.5f), 3, 6));
    }
    auto title = ui_kit::label(near, text, size, WHITE, 7);
    title->set_name("OfferRibbonTitle");
    title->set_outline(7, darkened(color, 0.7f));
    title->set_horizontal_alignment(TextAlign::Center);
    Label *raw = panel->add(std::move(title));
    const int fitted = ui_kit::_fit_now(*raw, text, 500, size, 20, false);
    if (FontRef font = ui_kit::label_font(*raw)) {
        // Measures the translated text at the size the fit chose. A title still wider than 500
        // wraps at words, and the minimum width gives the wrapping its line length.
        if (font->string_width(ui_kit::tr_text(*raw, text), fitted) > 500) {
            raw->set_autowrap(TextWrap::Word);
            raw->set_custom_minimum_size({500, 0});
        }
        // Uses the requested size, not the fitted one, so a title that had to shrink does not make
        // the ribbon lower.
        panel->set_custom_minimum_size({0, std::ceil(font->height(size)) + 27});
    }
    return panel;
}

void skin_price(Button &button, ResourceCache *files, int font_size) {
    TextureRef plate = tex(files, PLATE);
    if (!plate)
        return;
    // Each state gets its own box because the tint is stored in it; the plate texture is shared.
    auto look = [&](Color tint) {
        auto box = std::make_shared<StyleBoxTexture>();
        box->texture = plate;
        box->texture_margins = Sides(10, 8, 10, 8);
        box->set_content_margins(Sides(16, -1, 16, -1));
        box->modulate = tint;
        return box;
    };
    button.add_theme_stylebox_override("normal", look(WHITE));
    button.add_theme_stylebox_override("focus", look(WHITE));
    // Channels above 1 brighten the plate under the pointer, and those below 1 darken it while
    // pressed.
    button.add_theme_stylebox_override("hover", look(Color(1.12f, 1.08f, 1.0f)));
    button.add_theme_stylebox_override("pressed", look(Color(0.85f, 0.8f, 0.75f)));
    for (std::string_view name : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
        button.add_theme_color_override(name, WHITE);
    button.add_theme_color_override("font_outline_color", Color::bytes(0x6a, 0x1a, 0x04));
    button.add_theme_constant_override("outline_size", 7);
    button.add_theme_font_size_override("font_size", font_size);
    // The look-up by name keeps a button that is skinned again from collecting a second band.
    if (!button.find_child(PRICE_SHINE.name))
        button.add(shine(PRICE_SHINE));
}

void entrance(Control *panel, Control *flash_target) {
    // Outside a tree no tween can run, so the panel is left fully visible and unchanged, and there
    // is no flash either.
    if (!panel || !panel->tree())
        return;
    Tree *tree = panel->tree();
    Color m = panel->modulate();
    m.a = 0;
    panel->set_modulate(m);
    // The pivot comes from the present size, so the panel should be laid out before this is
    // called, or it will not grow from its centre.
    panel->set_pivot(panel->size() * 0.5f);
    panel->set_scale({0.7f, 0.7f});
    auto grow = tree->create_tween(*panel);
    // Fade and growth run side by side: the panel is opaque after 0.16 seconds, while the scale
    // swings until 0.42.
    grow->set_parallel(true);
    grow->method(
        [panel](double a) {
            Color c = panel->modulate();
            c.a = float(a);
            panel->set_modulate(c);
        },
        0.0, 1.0, 0.16);
    grow->set_trans(Trans::Elastic).set_ease(Ease::Out);
    grow->method([panel](double s) { panel->set_scale({float(s), float(s)}); }, 0.7, 1.0, 0.42);
    if (!flash_target)
        return;
    auto *flash = flash_target->make_child<ColorRect>("OfferFlash", Color(1, 0.97f, 0.85f, 0.7f));
    flash->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The flash covers the whole target, so it must let presses through while it fades.
    flash->set_mouse_filter(MouseFilter::Ignore);
    auto fade = tree->create_tween(*flash);
    fade->interval(0.05);
    fade->method([flash](double a) { flash->set_color(Color(1, 0.97f, 0.85f, float(a))); }, 0.7, 0.0, 0.3);
    // The flash holds for 0.05 seconds, fades for 0.3 and then removes itself, so repeated
    // entrances leave no layers behind.
    fade->callback([flash] { flash->queue_free(); });
}

Showcase showcase(const Node &near, ResourceCache *files, TextureRef art, Color color, float art_h,
                  const std::string &value_text, std::string name) {
    Showcase out;
    auto root = std::make_unique<Control>(std::move(name));
    root->set_h_size_flags(SizeFlags{Place::Fill, true});
    root->set_mouse_filter(MouseFilter::Pass);
    // Taken before `art` is moved into the hero picture below, after which the reference can no
    // longer be asked.
    const bool with_art = art != nullptr;
    // The part of the art that lies over the frame. At a height of 200 it is 84, so 116 stand
    // above the frame.
    const float overlap = with_art ? 0.42f * art_h : 0;
    auto *base = root->make_child<VBoxContainer>("OfferShowcaseBase");
    base->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    base->set_mouse_filter(MouseFilter::Pass);
    base->add_theme_constant_override("separation", 0);
    if (with_art) {
        auto *spacer = base->make_child<Control>("OfferArtSpace");
        spacer->set_custom_minimum_size({0, art_h - overlap});
        spacer->set_mouse_filter(MouseFilter::Ignore);
    }
    out.frame = base->add(glow_frame(color, "OfferFrame"));
    out.body = out.frame->make_child<VBoxContainer>("OfferBody");
    out.body->add_theme_constant_override("separation", 8);
    out.body->set_mouse_filter(MouseFilter::Pass);
    if (with_art) {
        // Keeps the offer's content clear of the overlapping art: 78 units for an overlap of 84.
        auto *spacer = out.body->make_child<Control>("OfferOverlapSpace");
        spacer->set_custom_minimum_size({0, overlap - 6});
        spacer->set_mouse_filter(MouseFilter::Ignore);
        auto *hero = root->add(hero_art(files, std::move(art), color, art_h));
        const Vec2 size = hero->custom_minimum_size();
        // Hangs from the top centre of the root at a fixed size, whatever width the root gets.
        hero->set_anchors(Sides(0.5f, 0, 0.5f, 0));
        hero->set_offsets(Sides(-size.x / 2, 0, size.x / 2, size.y));
    }
    if (!value_text.empty()) {
        auto *star = root->add(sticker(near, files, value_text));
        const float edge = star->custom_minimum_size().x;
        // Places the sticker 40 above the frame's top edge: 76 for art 200 high. Without art the
        // result would be negative and is held at 0.
        const float top = std::max(0.0f, (art_h - overlap) * (with_art ? 1.0f : 0.0f) - 40);
        star->set_anchors(Sides(1, 0, 1, 0));
        star->set_offsets(Sides(-edge, top, 0, top + edge));
    }
    // The stack is as tall as its base column.
    root->set_custom_minimum_size({0, base->combined_minimum_size().y});
    // Moving the owner does not move the nodes, so `frame` and `body` stay valid for as long as
    // the root lives.
    out.root = std::move(root);
    return out;
}

} // namespace offer_fx
