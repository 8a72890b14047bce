/*
 * Builds the shared controls of the screens and keeps their text inside the room it has. The faces
 * live in a store on the tree, from which `face` derives and caches weights and spacings. A fitter
 * measures the text as it will be shown and looks for the largest size that fits; the fitters that
 * keep their result also leave a `FitWatch` child on the control, which repeats the fit after
 * later changes. Base sizes are stored as metadata on the control, so a repeated fit starts from
 * the full size and text can grow back.
 */
#include "ui/ui_kit.h"

#include "engine/text_layout.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ui_kit {

namespace {

// The layouts the fitters made for one tree's controls (the benchmarks divide them by the fits).
struct KitLayoutTally {
    int64_t layouts = 0;
};
// Null while the control is outside a tree; `count` accepts that, so measuring works there too and
// simply goes uncounted.
int64_t *tally_of(const Control &control) {
    Tree *tree = control.tree();
    return tree ? &tree->shared<KitLayoutTally>().layouts : nullptr;
}
void count(int64_t *tally) {
    if (tally)
        ++*tally;
}

// The faces installed in one tree and the faces made from them.
struct KitFaceStore {
    std::shared_ptr<FontLibrary> library;
    Faces faces;
    std::map<std::tuple<int, int, int>, FontRef> made;
};
// Looks without creating, so asking for a font in a tree that has no faces leaves no empty store
// behind.
KitFaceStore *face_store_of(const Tree *tree) {
    return tree ? tree->shared_if_made<KitFaceStore>() : nullptr;
}

// `fallbacks` for `font`, leaving out any whose chain leads back to `font`: the chain stays a
// tree, so no font holds itself alive through its fallbacks.
void link(const FontRef &font, std::vector<FontRef> fallbacks) {
    std::erase_if(fallbacks, [&](const FontRef &fb) {
        // A face that could not be loaded arrives as null and is dropped here, so callers can pass
        // faces without checking them.
        if (!fb)
            return true;
        const auto &chain = fb->chain();
        return std::find(chain.begin(), chain.end(), font.get()) != chain.end();
    });
    font->set_fallbacks(std::move(fallbacks));
}

FontRef first_of(std::initializer_list<FontRef> fonts) {
    for (const FontRef &f : fonts)
        if (f)
            return f;
    return nullptr;
}

// A control translates its text unless it or the nearest holder above it says otherwise.
bool translates(const Control &control) {
    // The walk starts at the control itself. Nodes that hold no text, and holders set to neither
    // On nor Off, pass the question on to their parent.
    for (const Node *n = &control; n; n = n->parent())
        if (auto *h = dynamic_cast<const TextHolder *>(n)) {
            if (h->auto_translate() == AutoTranslate::On)
                return true;
            if (h->auto_translate() == AutoTranslate::Off)
                return false;
        }
    return true;
}

// `text` as the control would show it: translated when it translates, then in capitals.
std::string shown_for(const Control &control, std::string_view text, bool capitals) {
    UiContext *u = control.ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    // Translation comes before the capitals because the lookup needs the text as written. The
    // capitals then follow the label's own language if it has one, otherwise the service's locale;
    // this matters for letters such as the Turkish i, whose capital keeps its dot.
    std::string out = (tr && translates(control)) ? tr->tr(text) : std::string(text);
    if (capitals) {
        auto *h = dynamic_cast<const TextHolder *>(&control);
        std::string locale = h && !h->language().empty() ? h->language() : tr ? tr->locale() : std::string();
        out = upper_case(out, locale);
    }
    return out;
}

// The control's own text as it shows it.
std::string own_shown(const Control &control) {
    auto *h = dynamic_cast<const TextHolder *>(&control);
    return h ? shown_for(control, h->text(), h->uppercase()) : std::string();
}

float line_width(const Font &font, std::string_view text, int size, int64_t *tally) {
    count(tally);
    TextLayoutOptions o;
    o.size = size;
    return layout_text(font, text, o).width;
}

float word_width(const Font &font, std::string_view text, int size, int64_t *tally) {
    count(tally);
    return widest_word(font, text, size);
}

// The largest size from `max_size` down to `min_size` for which `fits` holds (`min_size` when none
// does), tried one by one.
template <class Fits> int largest(int max_size, int min_size, Fits &&fits) {
    // A maximum below the minimum is raised to it. The minimum itself is returned without being
    // tried, so a caller that must know whether the text really fits has to test the result again,
    // as `fit_plate_text` does.
    max_size = std::max(max_size, min_size);
    for (int s = max_size; s > min_size; --s)
        if (fits(s))
            return s;
    return min_size;
}

// The same for one line of text in a width. Widths grow with the size, so the first guess scales
// the widest size's width down to the room and only its neighbours are measured.
int largest_one_line(const Font &font, std::string_view text, float width, int max_size, int min_size,
                     int64_t *tally) {
    max_size = std::max(max_size, min_size);
    float w = line_width(font, text, max_size, tally);
    if (w <= width || max_size == min_size)
        return max_size;
    auto fits = [&](int s) { return line_width(font, text, s, tally) <= width; };
    // If size 32 is 200 wide and the room is 150, the guess is 32 * 150 / 200 = 24. From there the
    // search climbs while the next size still fits, or steps down until one does.
    double scaled = std::floor(double(max_size) * double(width) / double(std::max(w, 1.0f)));
    // A width that is not finite would make the conversion to int below undefined, so the search
    // then starts just under the maximum.
    if (!std::isfinite(scaled))
        scaled = max_size - 1;
    // The upper bound is one below the maximum because that size was already measured as too wide.
    // The early return for equal limits keeps the two bounds in order.
    int guess = int(std::clamp(scaled, double(min_size), double(max_size - 1)));
    if (fits(guess)) {
        while (guess + 1 < max_size && fits(guess + 1))
            ++guess;
        return guess;
    }
    while (guess > min_size)
        if (fits(--guess))
            return guess;
    return min_size;
}

void set_size(Control &control, int size) {
    // The override is written only on a real change, so a watcher that repeats a fit with the same
    // outcome leaves the control's theme alone.
    if (control.theme_font_size() != size)
        control.add_theme_font_size_override("font_size", size);
}

// The size a fitter shrinks from: the control's size when it was first fitted.
int base_size(Control &control) {
    // The size is recorded once, before the first shrink. Reading the current size on each fit
    // would start from the already reduced one, and text could never grow again when its room
    // does.
    Value v = control.get_meta("base_font_size");
    if (v.is_int64())
        return int(v.as_int64());
    int size = control.theme_font_size();
    control.set_meta("base_font_size", size);
    return size;
}

// The base size a keeping fitter wrote on its control (the control's size when there is none).
int kept_base(const Control &control, std::string_view mark) {
    // Read on each fit rather than captured once, so a base that `refit_from` writes later takes
    // effect in the watchers already in place.
    const Value v = control.get_meta(mark);
    return v.is_int64() ? int(v.as_int64()) : control.theme_font_size();
}

// The width a control's text has: a button's content room, a label's own width.
float text_room(const Control &control) {
    float w = control.size().x;
    if (auto *b = dynamic_cast<const Button *>(&control))
        if (StyleBoxRef s = b->state_style(ButtonState::Normal))
            w -= s->content_margins().horizontal();
    return w;
}

// The red attention dot, 16 across, 18 in from the right edge and 2 down.
class RedDot : public Control {
public:
    RedDot() : Control("RedDot") {
        // The dot lies over its button, so it must let presses through.
        set_mouse_filter(MouseFilter::Ignore);
        set_anchors(Sides(1, 0, 1, 0));
        set_offsets(Sides(-18, 2, -2, 18));
    }

protected:
    void draw(Canvas &canvas) override { canvas.draw_circle(size() * 0.5f, size().x / 2, RED); }
};

// A soft disc of light.
class Glow : public Control {
public:
    explicit Glow(Color color) : Control("PropGlow"), color_(color) { set_mouse_filter(MouseFilter::Ignore); }

protected:
    void draw(Canvas &canvas) override {
        Vec2 c = size() * 0.5f;
        float r = std::min(size().x, size().y) / 2;
        // Four discs of radius 1, 0.8, 0.6 and 0.4 are laid over each other, each at 0.35 of the
        // colour's alpha. The overlap makes the light strongest in the middle.
        for (int i = 0; i < 4; ++i)
            canvas.draw_circle(c, r * (1 - 0.2f * float(i)), color_.with_alpha(color_.a * 0.35f));
    }

private:
    Color color_;
};

// Turkish letters that no English text has.
bool has_turkish_only_letter(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = utf8_next(text, pos);
        if (cp == U'ğ' || cp == U'Ğ' || cp == U'ı' || cp == U'İ' || cp == U'ş' || cp == U'Ş')
            return true;
    }
    return false;
}

void apply_name_hint(Control &control) {
    auto *l = dynamic_cast<Label *>(&control);
    if (!l)
        return;
    UiContext *u = control.ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    std::string_view locale = tr ? std::string_view(tr->locale()) : std::string_view();
    // Under a Turkish locale, a name without Turkish-only letters is marked as English, so that
    // its capitals follow English rules: "Pixie" becomes "PIXIE" and not "PİXİE". Under other
    // locales, or with no text, the hint is cleared.
    bool english = locale.starts_with("tr") && !l->text().empty() && !has_turkish_only_letter(l->text());
    std::string want = english ? "en" : "";
    if (l->language() != want)
        l->set_language(want);
}

// One balanced split of comma groups into `n` lines: the longest line as short as it can be, the
// first such split on a tie.
std::vector<std::string> split_groups(const std::vector<std::string> &groups, int n) {
    int g = int(groups.size());
    // More lines than groups cannot be made, so the count is lowered: asking for three lines of
    // two groups gives two. Callers ask for three at most.
    n = std::clamp(n, 1, std::max(1, g));
    std::vector<size_t> lengths;
    for (const auto &s : groups)
        lengths.push_back(utf8_length(s));
    auto span = [&](int from, int to) {
        size_t total = 0;
        for (int i = from; i < to; ++i)
            total += lengths[size_t(i)];
        return total;
    };
    auto join = [&](int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i)
            out += groups[size_t(i)];
        return out;
    };
    if (n == 1)
        return {join(0, g)};
    size_t best = SIZE_MAX;
    std::vector<std::string> out;
    if (n == 2) {
        // For groups of 4, 3 and 5 characters, cutting after the first gives lines of 4 and 8 and
        // cutting after the second gives 7 and 5. The second wins with a longest line of 7.
        for (int c = 1; c < g; ++c) {
            size_t longest = std::max(span(0, c), span(c, g));
            if (longest < best) {
                best = longest;
                out = {join(0, c), join(c, g)};
            }
        }
        return out;
    }
    for (int a = 1; a < g - 1; ++a)
        for (int b = a + 1; b < g; ++b) {
            size_t longest = std::max({span(0, a), span(a, b), span(b, g)});
            if (longest < best) {
                best = longest;
                out = {join(0, a), join(a, b), join(b, g)};
            }
        }
    return out;
}

// The text cut after each comma.
std::vector<std::string> comma_groups(std::string_view text) {
    std::vector<std::string> groups;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        // The comma stays at the end of its group, so joining the groups restores the text
        // exactly: "1,234,567" becomes "1,", "234," and "567".
        size_t end = comma == std::string_view::npos ? text.size() : comma + 1;
        groups.emplace_back(text.substr(start, end - start));
        start = end;
    }
    // Empty text still yields one empty group, so callers can count on at least one.
    if (groups.empty())
        groups.emplace_back();
    return groups;
}

int longest_line(const std::vector<std::string> &lines) {
    size_t n = 0;
    for (const auto &l : lines)
        n = std::max(n, utf8_length(l));
    return int(n);
}

std::string join_lines(const std::vector<std::string> &lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

// The font a label is narrowed from: its own font before any narrowing.
FontRef unnarrowed(Label &label) {
    // `fit_lines` stores the original font under this override when it narrows a label. Starting
    // from the current font instead would add each narrowing to the one before.
    if (const FontRef *f = find_item(label.theme_overrides().fonts, "base_font"))
        return *f;
    return own_font(label);
}

FontRef narrowed(const Label &label, const FontRef &base, int step) {
    FontVariation v = base->variation();
    // The step is taken off the base font's spacing, so step 2 is two tighter than the base and
    // not than step 1.
    v.glyph_spacing -= float(step);
    FontRef f = base->variation(v);
    // The body face joins the chain of a narrowed font, so its letters never go missing.
    if (FontRef body = body_font(label)) {
        const auto &chain = f->chain();
        if (std::find(chain.begin(), chain.end(), body.get()) == chain.end()) {
            auto fallbacks = f->fallbacks();
            fallbacks.push_back(body);
            link(f, std::move(fallbacks));
        }
    }
    return f;
}

} // namespace

// ---- Faces ----

Faces install_faces(Tree &tree, std::shared_ptr<FontLibrary> library, const FacePaths &paths) {
    KitFaceStore &store = tree.shared<KitFaceStore>();
    // The old faces and the variations made from them go first, even when there is no new library;
    // the tree then has no kit faces.
    store = KitFaceStore{};
    if (!library)
        return {};
    Faces f;
    f.body = library->load(paths.body);
    f.interface_face = library->load(paths.interface_face);
    f.title = library->load(paths.title);
    f.symbols = library->load(paths.symbols);
    if (f.symbols) {
        f.symbols->set_system_fallback(false);
        if (f.body) {
            // Symbols sit on the body's line.
            f.body->set_fallbacks({});
            // Whole sizes from 1 to 128 take over the body's ascent and descent, so a symbol
            // inside a text does not change the height of its line. Larger sizes get no override.
            for (int size = 1; size <= 128; ++size)
                f.symbols->set_metrics_override(size, f.body->ascent(size), f.body->descent(size));
        }
    }
    if (f.body) {
        f.body->set_system_fallback(false);
        link(f.body, {f.symbols});
    }
    // If both paths give the same face, linking here would replace the symbols fallback the body
    // has just received.
    if (f.interface_face && f.interface_face != f.body) {
        f.interface_face->set_system_fallback(false);
        link(f.interface_face, {first_of({f.body, f.symbols})});
    }
    if (f.title) {
        f.title->set_system_fallback(false);
        // One fallback is enough because it brings its own along: with four different faces
        // loaded, the title leads to the interface face, then the body, then the symbols.
        link(f.title, {first_of({f.interface_face, f.body, f.symbols})});
    }
    // `face` derives its variations from this one. It is null only when none of the four faces
    // loaded, and `face` then returns null as well.
    f.heading = first_of({f.title, f.interface_face, f.body, f.symbols});
    store.library = std::move(library);
    store.faces = f;
    return f;
}

void release_faces(Tree &tree) {
    if (KitFaceStore *store = face_store_of(&tree))
        *store = KitFaceStore{};
}

FontRef body_font(const Tree *tree) {
    KitFaceStore *store = face_store_of(tree);
    return store ? store->faces.body : nullptr;
}

FontRef body_font(const Node &near) {
    return body_font(near.tree());
}

FontRef label_font(const Control &c) {
    if (FontRef f = c.theme_font())
        return f;
    return body_font(c);
}

FontRef face(const Tree *tree, float weight, float glyph_spacing, float space_spacing) {
    KitFaceStore *found = face_store_of(tree);
    if (!found || !found->faces.heading)
        return nullptr;
    KitFaceStore &store = *found;
    // Keyed as the screens write the values: weights in hundredths, spacing in whole pixels.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // Values that are not finite become 0 before clamping, since rounding them to an integer has
    // no defined result. A weight of 0.604 is stored as 60 and a spacing of 1.4 as 1.
    int w = int(std::lround(std::clamp(finite(weight), 0.0f, 10.0f) * 100));
    int g = int(std::lround(std::clamp(finite(glyph_spacing), -64.0f, 64.0f)));
    int s = int(std::lround(std::clamp(finite(space_spacing), -64.0f, 64.0f)));
    auto key = std::make_tuple(w, g, s);
    if (auto it = store.made.find(key); it != store.made.end())
        return it->second;
    // The variation is made from the rounded key and not from the arguments, so requests sharing a
    // key get the same font whichever of them came first.
    FontVariation v;
    v.embolden = float(w) / 100;
    v.glyph_spacing = float(g);
    v.space_spacing = float(s);
    FontRef f = store.faces.heading->variation(v);
    store.made.emplace(key, f);
    return f;
}

FontRef face(const Node &near, float weight, float glyph_spacing, float space_spacing) {
    return face(near.tree(), weight, glyph_spacing, space_spacing);
}

FontRef own_font(const Control &control) {
    return control.theme_font();
}

// ---- Builders ----

std::unique_ptr<Label> label(const Node &near, std::string text, int size, Color color, int outline) {
    auto l = std::make_unique<Label>("Label", std::move(text));
    if (FontRef f = face(near)) {
        l->set_font(f);
    } else if (!near.tree()) {
        // Built before any tree is known (in a control's constructor): the face of the tree it
        // joins, unless it was given a font of its own by then.
        Label *made = l.get();
        // The captured pointer stays valid because the watcher is a child of the label and goes
        // with it. It acts on entering a tree and does nothing once the label has a font override.
        watch(*l, WATCH_KIT_FACE, FitWatch::ENTER).fn = [made] {
            if (!find_item(made->theme_overrides().fonts, "font"))
                if (FontRef f = face(*made))
                    made->set_font(f);
        };
    }
    // No label is made smaller than the badge size, and a negative outline counts as none.
    l->set_font_size(std::max(FONT_BADGE, size));
    l->set_font_color(color);
    l->set_outline(std::max(0, outline), BLACK);
    l->set_vertical_alignment(TextVAlign::Center);
    l->set_autowrap(TextWrap::None);
    l->set_mouse_filter(MouseFilter::Ignore);
    return l;
}

std::shared_ptr<StyleBoxFlat> edged(Color color, Color border, float width, float radius) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = color;
    box->border_color = border;
    box->set_border_width_all(width);
    box->set_corner_radius_all(radius);
    return box;
}

std::shared_ptr<StyleBoxFlat> flat(Color color, Color border, float width, float radius) {
    auto box = edged(color, border, width, radius);
    box->set_content_margins(Sides(12, 6, 12, 6));
    return box;
}

void overlay(Control &control) {
    control.set_anchors(Sides(0, 0, 1, 1));
    // The control reaches 24 above and 24 below its parent, while its sides stay flush.
    control.set_offsets(Sides(0, -24, 0, 24));
}

std::unique_ptr<Button> icon_button(TextureRef texture, std::string tip, std::function<void()> action,
                                    bool dot) {
    auto b = std::make_unique<Button>("IconButton");
    b->set_icon(std::move(texture));
    // The tip is copied here and moved on the next line, so these two must stay in this order.
    b->tooltip = tip;
    b->accessible_name = std::move(tip);
    b->set_custom_minimum_size(Vec2(TOUCH, TOUCH));
    auto round = [](Color c) {
        auto box = std::make_shared<StyleBoxFlat>();
        box->bg_color = c;
        box->set_corner_radius_all(TOUCH / 2.0f);
        box->set_content_margin_all(6);
        return box;
    };
    b->add_theme_stylebox_override("normal", round(Color(0, 0, 0, 0.35f)));
    b->add_theme_stylebox_override("hover", round(Color(0, 0, 0, 0.45f)));
    b->add_theme_stylebox_override("pressed", round(Color(0, 0, 0, 0.55f)));
    if (action)
        b->pressed.connect(std::move(action));
    if (dot)
        b->add(std::make_unique<RedDot>());
    return b;
}

void press_feedback(Button &button) {
    // A second call must not connect the handlers again: each press would then move the button
    // twice.
    if (button.has_meta("press_feedback"))
        return;
    button.set_meta("press_feedback", true);
    constexpr float SCALE = 0.94f;
    Button *b = &button;
    // The shrink is about the centre; the shift is undone on release.
    button.press_started.connect([b] {
        // The mark pairs each release with a press, so an end without a start leaves the position
        // alone.
        b->set_meta("press_shift", true);
        // A button 100 wide shrinks to 94 and moves 3 to the right, which keeps its centre in
        // place. The move is relative, so it adds to the idle bob of `prop_affordance` instead of
        // overwriting it.
        b->set_position(b->position() + b->size() * ((1 - SCALE) / 2));
        b->set_scale(Vec2(SCALE, SCALE));
        b->set_self_modulate(Color(0.82f, 0.82f, 0.82f));
    });
    button.press_ended.connect([b] {
        if (!b->has_meta("press_shift"))
            return;
        b->remove_meta("press_shift");
        b->set_scale(Vec2(1, 1));
        b->set_position(b->position() - b->size() * ((1 - SCALE) / 2));
        b->set_self_modulate(WHITE);
    });
}

Control *red_dot(Control &control) {
    // An existing dot is returned as it is, so repeated calls never stack a second one.
    if (auto *dot = dynamic_cast<Control *>(control.find_child("RedDot")))
        return dot;
    return control.add(std::make_unique<RedDot>());
}

Label *glyph_caption(const Node &near, Button &button, std::string text) {
    // The button's own text is cleared because the child label shows the caption in its place;
    // otherwise both would be drawn.
    button.set_text("");
    auto *cap = dynamic_cast<Label *>(button.find_child("GlyphCaption"));
    if (!cap) {
        auto made = label(near, "", 32);
        made->set_name("GlyphCaption");
        cap = button.add(std::move(made));
        cap->set_anchors(Sides(0, 0, 1, 1));
        cap->set_offsets(Sides(0, 0, 0, 0));
        cap->set_horizontal_alignment(TextAlign::Center);
    }
    // Measured before the next line moves the text away. A caption of two or more characters is
    // shrunk to the button's width, while a single glyph is set to size 32.
    bool longer = utf8_length(text) >= 2;
    cap->set_text(std::move(text));
    if (longer)
        hold(*cap, 32, FONT_BADGE);
    else
        set_size(*cap, 32);
    return cap;
}

std::unique_ptr<HBoxContainer> tab_strip(const std::vector<std::string> &names, int active,
                                         std::vector<std::function<void()>> actions) {
    auto row = std::make_unique<HBoxContainer>("TabStrip");
    row->add_theme_constant_override("separation", 6);
    for (size_t i = 0; i < names.size(); ++i) {
        auto *b = row->make_child<Button>("Tab" + std::to_string(i), names[i]);
        b->set_h_size_flags(EXPAND_FILL);
        b->set_custom_minimum_size(Vec2(0, CONTROL_SM));
        b->set_toggle_mode(true);
        bool selected = int(i) == active;
        // Set without a signal, so that building the strip reports no press. An `active` outside
        // the list leaves every tab unselected.
        b->set_pressed_no_signal(selected);
        b->set_meta("selected", selected);
        // The action list may be shorter than the names or hold empty entries; such tabs get no
        // handler.
        if (i < actions.size() && actions[i])
            b->pressed.connect(actions[i]);
    }
    return row;
}

void prop_affordance(Button &button, bool ready, float side) {
    press_feedback(button);
    // A second call restyles: the old glow, bob and dot go first.
    for (const char *old : {"PropGlow", "RedDot"})
        if (Node *n = button.find_child(old)) {
            // The old child is detached at once, so the lookups and additions below no longer meet
            // it, but within a tree its deletion is left for later. Without a tree it is deleted
            // at the end of this block.
            std::unique_ptr<Node> gone = n->detach();
            if (Tree *t = button.tree())
                t->free_later(std::move(gone));
        }
    // Takes back whatever offset the old bob had reached. A button restyled while 5 above its
    // place first moves 5 down; without this it would creep upwards with every restyle.
    float last = float(button.get_meta("prop_bob", 0.0).to_number<double>());
    button.set_position(button.position() - Vec2(0, last));
    button.set_meta("prop_bob", 0.0);

    auto *glow = button.add(std::make_unique<Glow>(GOLD.with_alpha(ready ? 0.9f : 0.4f)));
    glow->set_draw_behind_parent(true);
    glow->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));
    // The glow is centred on the button and 1.3 times `side` across.
    float half = side * 0.65f;
    glow->set_offsets(Sides(-half, -half, half, half));
    if (ready)
        button.add(std::make_unique<RedDot>());
    Tree *tree = button.tree();
    // Motion needs a tree to run its tweens. A button styled before it joins one keeps a still
    // glow, and its dot if ready.
    if (!tree)
        return;
    float rise = ready ? PROP_BOB_READY : PROP_BOB_IDLE;
    double seconds = ready ? PROP_BOB_READY_SECONDS : PROP_BOB_IDLE_SECONDS;
    Button *b = &button;
    auto bob = [b](double y) {
        double before = b->get_meta("prop_bob", 0.0).to_number<double>();
        // Adds only the change since the last step, which `prop_bob` remembers, so moves made by
        // others in the meantime survive, such as the shift of a press.
        b->set_position(b->position() + Vec2(0, float(y - before)));
        b->set_meta("prop_bob", y);
    };
    // Both tweens belong to the glow, so removing the glow on a restyle also ends the old motion.
    // Each runs out and back to its starting value, which lets the loop repeat without a jump.
    auto t = tree->create_tween(*glow);
    t->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
    t->method(bob, 0.0, -double(rise), seconds);
    t->method(bob, -double(rise), 0.0, seconds);
    Glow *g = glow;
    auto pulse = tree->create_tween(*glow);
    pulse->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
    auto alpha = [g](double a) { g->set_modulate(WHITE.with_alpha(float(a))); };
    pulse->method(alpha, 1.0, 0.55, seconds);
    pulse->method(alpha, 0.55, 1.0, seconds);
}

// ---- Watchers ----

FitWatch::FitWatch(std::string_view kind, uint8_t wake) : Node(std::string(kind)), wake_(wake) {}

// Entering a tree runs the function at once, while a language change goes through `wake` and is
// gathered with other changes. Notices the watcher was not created for are ignored.
void FitWatch::notification(Notice notice) {
    if (notice == Notice::LanguageChanged && (wake_ & LANGUAGE))
        wake();
    else if (notice == Notice::Enter && (wake_ & ENTER))
        run();
}

void FitWatch::wake() {
    Tree *t = tree();
    // Several changes before the deferred call lead to one run. Outside a tree nothing is queued
    // and `pending_` stays false, so a later change can still wake the watcher.
    if (pending_ || !t)
        return;
    pending_ = true;
    uint64_t ticket = ++ticket_;
    t->defer(this, [this, ticket] {
        // A queued call cannot be taken back, so it checks its ticket instead. If `wake` gives
        // ticket 1, `settle` raises the count to 2 and another `wake` gives 3, the first call
        // finds 1 and does nothing, and the second one runs.
        if (!pending_ || ticket != ticket_)
            return;
        // Cleared before the run, so a change that the function itself causes can queue another
        // one.
        pending_ = false;
        run();
    });
}

// For callers that have just done the watcher's work themselves: a run already queued is dropped,
// and later changes wake the watcher as usual.
void FitWatch::settle() {
    pending_ = false;
    ++ticket_;
}

void FitWatch::run() {
    ++runs_;
    if (fn)
        fn();
}

FitWatch &watch(Control &control, std::string_view kind, uint8_t wake) {
    // There is one watcher per kind on a control. A later call gets the existing one with its
    // original wake reasons, so callers that assign `fn` replace the old fit instead of adding a
    // second.
    if (FitWatch *w = watcher(control, kind))
        return *w;
    auto *w = control.add(std::make_unique<FitWatch>(kind, wake));
    if (wake & FitWatch::RESIZE)
        w->resize_link_ = control.resized.connect([w] { w->wake(); });
    if (wake & FitWatch::TEXT)
        if (auto *h = dynamic_cast<TextHolder *>(&control))
            w->text_link_ = h->text_changed.connect([w] {
                // Called at once, before the deferred run, so the run already finds what was noted
                // about the new text.
                if (w->on_text)
                    w->on_text();
                w->wake();
            });
    return *w;
}

FitWatch *watcher(const Control &control, std::string_view kind) {
    // The kind doubles as the watcher's node name, so kinds must differ from the names of the
    // control's other children.
    return dynamic_cast<FitWatch *>(control.find_child(kind));
}

int64_t layouts_done(const Tree &tree) {
    const KitLayoutTally *t = tree.shared_if_made<KitLayoutTally>();
    return t ? t->layouts : 0;
}

// ---- Texts ----

void as_name(Control &control) {
    if (auto *h = dynamic_cast<TextHolder *>(&control))
        h->set_auto_translate(AutoTranslate::Off);
    control.set_meta("as_name", true);
    // The hint depends on the text and on the locale, and the locale is unknown outside a tree. It
    // is therefore worked out again on entering, on a language change and on new text, besides the
    // direct call below.
    FitWatch &w = watch(control, WATCH_NAME, FitWatch::ENTER | FitWatch::LANGUAGE | FitWatch::TEXT);
    Control *c = &control;
    w.fn = [c] { apply_name_hint(*c); };
    apply_name_hint(control);
}

bool breaks_anywhere(std::string_view word) {
    // The leading colons reach the global function; without them this would call itself for ever.
    return ::breaks_anywhere(word);
}

void relabel_on_language(Label &label, std::string pattern, std::vector<FormatArg> values,
                         std::function<void()> then) {
    // The text set below is already translated and filled in, so the label must not look it up a
    // second time. The watcher acts on a language change and leaves the present text as it is.
    label.set_auto_translate(AutoTranslate::Off);
    FitWatch &w = watch(label, WATCH_RELABEL, FitWatch::LANGUAGE);
    Label *l = &label;
    w.fn = [l, pattern = std::move(pattern), values = std::move(values), then = std::move(then)] {
        UiContext *u = l->ui();
        TranslationService *tr = u ? u->translations() : nullptr;
        l->set_text(fill(tr ? tr->tr(pattern) : pattern, values));
        if (then)
            then();
    };
}

void refit_on_language(Control &control, std::function<void()> fn) {
    // A control holds one watcher of this kind, so a second call replaces the earlier function.
    watch(control, WATCH_LANGUAGE, FitWatch::LANGUAGE).fn = std::move(fn);
}

// ---- Fitting ----

int _fit_now(Control &control, std::string_view text, float width, int max_size, int min_size,
             bool set_clip) {
    FontRef font = own_font(control);
    if (!font)
        return max_size;
    // The text is measured in capitals whatever the control's own setting. With no font there is
    // nothing to measure, and the size above is left unchanged.
    int size =
        largest_one_line(*font, shown_for(control, text, true), width, max_size, min_size, tally_of(control));
    set_size(control, size);
    if (set_clip)
        if (auto *l = dynamic_cast<Label *>(&control)) {
            l->set_clip_text(true);
            l->set_overrun(TextOverrun::Ellipsis);
        }
    return size;
}

int fit_font(Control &control, std::string_view text, float width, int max_size, int min_size) {
    int size = _fit_now(control, text, width, max_size, min_size, true);
    FitWatch &w = watch(control, WATCH_FIT_FONT, FitWatch::LANGUAGE | FitWatch::TEXT);
    // Shared by the two functions below: one replaces the text when the control gets a new one,
    // the other fits it. Until then the text passed in counts, even if the control holds a
    // different one. The width and both limits stay as given in this call.
    auto wanted = std::make_shared<std::string>(text);
    Control *c = &control;
    // A new text of the control's own is what is fitted from then on.
    w.on_text = [c, wanted] {
        if (auto *h = dynamic_cast<TextHolder *>(c))
            *wanted = h->text();
    };
    w.fn = [c, wanted, width, max_size, min_size] {
        _fit_now(*c, *wanted, width, max_size, min_size, false);
    };
    return size;
}

namespace {

// One line of the control's own text from `max_size` down to `min_size` in its own room.
void fit_own_line(Control &control, int max_size, int min_size) {
    FontRef font = own_font(control);
    float room = text_room(control);
    // A control that has not been laid out yet has no width. Fitting it now would shrink its text
    // to the minimum, so it is left for the run after its resize.
    if (!font || room <= 0)
        return;
    set_size(control,
             largest_one_line(*font, own_shown(control), room, max_size, min_size, tally_of(control)));
}

} // namespace

void fit_caption(Label &label) {
    // The box sets the width; the text no longer widens it.
    label.set_clip_text(true);
    // An existing base is kept, which lets `refit_from` write its own before calling here.
    if (!label.get_meta(CAPTION_BASE).is_int64())
        label.set_meta(CAPTION_BASE, base_size(label));
    Label *l = &label;
    auto fit = [l] { fit_own_line(*l, kept_base(*l, CAPTION_BASE), FONT_BADGE); };
    fit();
    watch(label, WATCH_FIT_CAPTION, FitWatch::RESIZE | FitWatch::TEXT | FitWatch::LANGUAGE).fn = fit;
}

void fit_number(Label &label, int min_size) {
    label.set_clip_text(true);
    int base = base_size(label);
    // The minimum is stored on the label and read again by the watcher. A later call can therefore
    // change it and return early below, without installing anything new.
    label.set_meta("number_min_size", min_size);
    fit_own_line(label, base, min_size);
    if (label.has_meta(NUMBER_FIT))
        return;
    label.set_meta(NUMBER_FIT, true);
    FitWatch &w = watch(label, WATCH_FIT_NUMBER, FitWatch::RESIZE | FitWatch::TEXT | FitWatch::LANGUAGE);
    Label *l = &label;
    w.fn = [l, base] {
        fit_own_line(*l, base, int(l->get_meta("number_min_size", FONT_BADGE).to_number<int64_t>()));
    };
}

void set_number(Label &label, std::string text) {
    label.set_text(std::move(text));
    int base = base_size(label);
    fit_own_line(label, base, int(label.get_meta("number_min_size", FONT_BADGE).to_number<int64_t>()));
    // Setting the text has already woken the watcher, but the fit above has done its work.
    // Settling drops the queued run, so each new number is fitted once and at once.
    if (FitWatch *w = watcher(label, WATCH_FIT_NUMBER))
        w->settle();
}

void hold(Control &control, int max_size, int min_size) {
    if (auto *l = dynamic_cast<Label *>(&control)) {
        l->set_autowrap(TextWrap::None);
        l->set_clip_text(true);
        l->set_overrun(TextOverrun::Ellipsis);
    }
    control.set_meta(LINES_KEPT, true);
    // Unlike a caption's base, this one is overwritten on every call, so the newest maximum
    // counts. If even the minimum is too wide, a label ends in an ellipsis.
    control.set_meta(LINES_BASE, max_size);
    Control *c = &control;
    auto fit = [c, min_size] { fit_own_line(*c, kept_base(*c, LINES_BASE), min_size); };
    fit();
    watch(control, WATCH_HOLD, FitWatch::RESIZE | FitWatch::TEXT).fn = fit;
}

void hold_button(Button &button, int max_size, int min_size) {
    hold(button, max_size, min_size);
}

void fit_lines(Label &label, std::string_view text, float width, int lines, int max_size, int min_size) {
    FontRef base = unnarrowed(label);
    if (!base)
        return;
    std::string shown = shown_for(label, text, label.uppercase());
    int64_t *tally = tally_of(label);
    TextLayoutOptions o;
    o.width = width;
    // A label that does not wrap is still measured with word wrapping, since otherwise the line
    // limit could never be reached.
    o.wrap = label.autowrap() == TextWrap::None ? TextWrap::Word : label.autowrap();
    o.line_spacing = float(label.theme_constant("line_spacing"));
    int size = largest(max_size, min_size, [&](int s) {
        // Words are checked first because a good line count alone could hide a word that is wider
        // than the label.
        if (word_width(*base, shown, s, tally) > width)
            return false;
        o.size = s;
        count(tally);
        return layout_text(*base, shown, o).line_count <= lines;
    });
    set_size(label, size);
    FontRef use = base;
    // Even the smallest size can leave a word too wide. The letters are then moved closer one step
    // at a time, which takes roughly 10 off a ten-letter word per step. If no step is enough, the
    // tightest one stays.
    if (word_width(*base, shown, size, tally) > width)
        for (int step = 1; step <= NARROW_STEPS; ++step) {
            use = narrowed(label, base, step);
            if (word_width(*use, shown, size, tally) <= width)
                break;
        }
    if (use == base) {
        // When the base font fits again, the narrowed one is replaced and the stored original
        // removed.
        if (label.theme_overrides().fonts.count("base_font")) {
            label.remove_theme_font_override("base_font");
            label.set_font(base);
        }
    } else {
        // Remembers the original font, so the next fit starts from it and not from the narrowed
        // one.
        label.add_theme_font_override("base_font", base);
        label.set_font(use);
    }
}

void keep_words(Label &label) {
    // Its box sets the width; a word that is wider even at the smallest size still breaks.
    if (label.autowrap() == TextWrap::None || label.autowrap() == TextWrap::Word)
        label.set_autowrap(TextWrap::WordSmart);
    label.set_meta(WORDS_KEPT, true);
    // Recorded before the first fit, while the label still has its full size, and left alone if
    // `refit_from` has already set one.
    if (!label.get_meta(WORDS_BASE).is_int64())
        label.set_meta(WORDS_BASE, base_size(label));
    Label *l = &label;
    auto fit = [l] {
        const int base = kept_base(*l, WORDS_BASE);
        FontRef font = own_font(*l);
        float room = l->size().x;
        if (!font || room <= 0)
            return;
        std::string shown = own_shown(*l);
        int64_t *tally = tally_of(*l);
        // Only the widest word counts here, since the lines may wrap freely. The size goes no
        // lower than 10.
        set_size(*l, largest(base, 10, [&](int s) { return word_width(*font, shown, s, tally) <= room; }));
    };
    fit();
    watch(label, WATCH_KEEP_WORDS, FitWatch::RESIZE | FitWatch::TEXT | FitWatch::LANGUAGE).fn = fit;
}

bool refit_from(Label &label, int size) {
    auto rerun = [&label](std::string_view kind) {
        if (FitWatch *w = watcher(label, kind)) {
            // The fit is run directly, so a run still waiting from an earlier change is dropped
            // first.
            w->settle();
            if (w->fn)
                w->fn();
        }
    };
    bool fitted = false;
    if (label.has_meta(CAPTION_BASE) || label.get_meta(DENSITY_FIT_CAPTION) == Value(true)) {
        // Must be written before the fit: both the existing watcher and a first `fit_caption` read
        // their starting size from it.
        label.set_meta(CAPTION_BASE, size);
        if (watcher(label, WATCH_FIT_CAPTION))
            rerun(WATCH_FIT_CAPTION);
        else
            fit_caption(label);
        fitted = true;
    }
    if (label.get_meta(WORDS_KEPT) == Value(true)) {
        label.set_meta(WORDS_BASE, size);
        rerun(WATCH_KEEP_WORDS);
        fitted = true;
    }
    if (label.get_meta(LINES_KEPT) == Value(true)) {
        label.set_meta(LINES_BASE, size);
        rerun(WATCH_HOLD);
        fitted = true;
    }
    // False means that none of these fitters governs the label and its size was not touched, which
    // leaves setting it to the caller.
    return fitted;
}

int fit_plate_text(Label &label, std::string_view text, float width, int max_size, int min_one, int min_two,
                   float height, float hold_width) {
    if (hold_width > 0)
        label.set_custom_minimum_size(Vec2(hold_width, label.custom_minimum_size().y));
    FontRef font = own_font(label);
    if (!font)
        return max_size;
    std::string shown = shown_for(label, text, label.uppercase());
    int64_t *tally = tally_of(label);
    int one = largest_one_line(*font, shown, width, max_size, min_one, tally);
    // `largest_one_line` returns `min_one` even when that is too wide, so the result is measured
    // again before one line is accepted.
    if (line_width(*font, shown, one, tally) <= width) {
        label.set_autowrap(TextWrap::None);
        // Takes back the two-line limit that an earlier, longer text may have left on the label.
        label.set_max_lines(0);
        set_size(label, one);
        return one;
    }
    TextLayoutOptions o;
    o.width = width;
    o.wrap = TextWrap::Word;
    o.line_spacing = float(label.theme_constant("line_spacing"));
    auto two_fit = [&](int s) {
        if (word_width(*font, shown, s, tally) > width)
            return false;
        o.size = s;
        count(tally);
        TextLayout l = layout_text(*font, shown, o);
        // A height of 0 or less means that the height is not limited.
        return l.line_count <= 2 && (height <= 0 || l.height <= height);
    };
    int two = largest(max_size, min_two, two_fit);
    label.set_autowrap(TextWrap::Word);
    label.set_max_lines(2);
    // `largest` does not test its minimum, so it is tested here; a text that still does not fit is
    // cut after a word.
    if (!two_fit(two))
        label.set_overrun(TextOverrun::WordEllipsis);
    set_size(label, two);
    return two;
}

NumberBlock number_block(const Font &font, std::string_view text, float width, float height, int base,
                         int floor_size) {
    std::vector<std::string> groups = comma_groups(text);
    // At most three lines are tried. The splits do not depend on the size, so they are made once,
    // before the loop over sizes.
    int most = std::min(3, int(groups.size()));
    std::vector<std::vector<std::string>> splits;
    for (int n = 1; n <= most; ++n)
        splits.push_back(split_groups(groups, n));
    // Size comes first and the number of lines second: each size is tried on one, two and three
    // lines before the next smaller one. A large number on three lines therefore beats a smaller
    // one on a single line.
    for (int s = base; s >= floor_size; --s) {
        float line = font.height(s);
        for (const auto &lines : splits) {
            float h = float(lines.size()) * line + float(lines.size() - 1) * NUMBER_LINE_GAP;
            // Later splits have more lines and are taller still, so the rest can be skipped for
            // this size.
            if (h > height)
                break;
            bool fits = std::all_of(lines.begin(), lines.end(), [&](const std::string &l) {
                return line_width(font, l, s, nullptr) <= width;
            });
            if (fits)
                return {s, lines, longest_line(lines)};
        }
    }
    // An empty block tells the caller that nothing fits, even at the smallest size.
    return {};
}

std::string wrap_groups(std::string_view text, int max_chars) {
    if (int(utf8_length(text)) <= max_chars)
        return std::string(text);
    std::vector<std::string> groups = comma_groups(text);
    if (groups.size() < 2)
        return std::string(text);
    std::vector<std::string> two = split_groups(groups, 2);
    // For "12,345,678" and a limit of 8, the split "12," and "345,678" has a longest line of 7 and
    // is taken. If two lines are still too long, three are returned without a further check, or
    // two again when there are just two groups.
    if (longest_line(two) <= max_chars)
        return join_lines(two);
    return join_lines(split_groups(groups, 3));
}

std::string tr_text(const Control &c, std::string_view text) {
    UiContext *u = c.ui();
    TranslationService *t = u ? u->translations() : nullptr;
    return t ? t->tr(text) : std::string(text);
}

std::unique_ptr<Label> plain_label(const Node &near, std::string text, int size, Color color) {
    auto made = label(near, std::move(text), size, color, 0);
    made->set_auto_translate(AutoTranslate::Off);
    made->set_mouse_filter(MouseFilter::Ignore);
    return made;
}

std::unique_ptr<Label> filled_label(const Node &near, const std::string &pattern,
                                    std::vector<FormatArg> values, int size, Color color) {
    auto made = plain_label(near, fill(pattern, values), size, color);
    relabel_on_language(*made, pattern, std::move(values));
    return made;
}

void defer_once(Node &owner, bool &queued, std::function<void()> fn) {
    Tree *tree = owner.tree();
    // Further requests are dropped while one is waiting, along with the functions they bring. The
    // flag is held by reference, so it must live as long as the owner, for instance as its member.
    if (queued || !tree)
        return;
    queued = true;
    tree->defer(&owner, [&queued, fn = std::move(fn)] {
        // Cleared before the call, so the function may queue itself again.
        queued = false;
        fn();
    });
}

} // namespace ui_kit
