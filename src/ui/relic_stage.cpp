/*
 * Builds the pieces the relic windows are made of. Private controls paint a circle, a pedestal and
 * an orb in code, and the builder functions use packaged art over or instead of them when it can
 * be found. A builder hands its piece over as a unique_ptr, and adding it to a parent passes the
 * ownership on; raw pointers returned here are borrowed from the tree. Stat ids go through `look`,
 * so a stat's name, picture and fallback glyph come from one table. `_state` and `_answer` tie the
 * windows to the host's saved state, sounds, toasts and HUD.
 */
#include "ui/relic_stage.h"

#include "base/format.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "game/saved_state.h"
#include "ui/growth_stat_icon.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace relic_stage {

namespace {

// Each row holds the id, the shown name, the picture path and the glyph drawn when the picture is
// missing. `look` takes the first row that matches, so ids must stay unique.
constexpr std::array<StatLook, 5> LOOKS = {{
    {"str", "STR", "assets/presentation/growth_stats_v01/stat_attack_v01.png", "attack"},
    {"hp", "HP", "assets/presentation/growth_stats_v01/stat_health_v01.png", "health"},
    {"vit", "VIT", "assets/presentation/growth_stats_v01/stat_vitality_v01.png", "defense"},
    {"cri", "CRI", "assets/presentation/growth_stats_v01/stat_crit_multiplier_v01.png", "crit_multiplier"},
    {"luk", "LUK", "assets/presentation/growth_stats_v01/stat_luck_v01.png", "level"},
}};
constexpr Color DIM_GREY = Color::bytes(0x80, 0x80, 0x80);
constexpr Color STAGE_RING = Color::bytes(0xc9, 0x8a, 0x4b);

// The rune circle drawn in code under its art, so the stage reads without the picture.
class CircleStage : public Control {
public:
    CircleStage(std::string name, float circle_px, float alpha)
        : Control(std::move(name)), circle_px_(circle_px), alpha_(alpha) {}

protected:
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        const float r = circle_px_ * 0.5f;
        const Color ring = STAGE_RING.with_alpha(alpha_);
        // Drawn 2 inside the radius so that the stroke, 1.5 to either side, stays within the
        // circle's width: at 300 wide it is centred on 148 and ends at 149.5.
        canvas.draw_arc(c, r - 2, 0, float(2 * M_PI), 72, ring, 3);
        canvas.draw_arc(c, r * 0.82f, 0, float(2 * M_PI), 64, ring, 2);
        std::array<Vec2, 6> star;
        for (int i = 0; i < 6; ++i) {
            // Stepping two fifths of a turn visits the corners 0, 2, 4, 1, 3 and 0 again, which
            // gives a five-pointed star. The sixth point repeats the first to close the line, and
            // the start at minus a quarter turn puts a tip at the top.
            const float a = float(-M_PI / 2 + (i * 2 % 5) * 2 * M_PI / 5);
            star[size_t(i)] = c + Vec2{std::cos(a), std::sin(a)} * (r * 0.82f);
        }
        canvas.draw_polyline(star, ring, 2);
    }

private:
    float circle_px_, alpha_;
};

// The pedestal a statue's icon stands on: its art when packaged, else a drawn plinth.
class Pedestal : public Control {
public:
    explicit Pedestal(bool dim) : Control("StatuePedestal"), dim_(dim) { set_custom_minimum_size({96, 84}); }

protected:
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        const Color top = dim_ ? Color::bytes(0x4a, 0x44, 0x3c) : Color::bytes(0x6e, 0x52, 0x35);
        // The darker ellipse comes first and sits 4 lower, so its edge shows below the lighter one
        // as the side of the plinth. At the minimum size of 96 by 84 the centres are at y 70 and
        // 66.
        canvas.draw_ellipse({s.x * 0.5f, s.y - 14}, {s.x * 0.46f, 12}, top.darkened(0.45f));
        canvas.draw_ellipse({s.x * 0.5f, s.y - 18}, {s.x * 0.42f, 10}, top);
    }

private:
    bool dim_;
};

// A glowing disc standing in for a currency's picture.
class DrawnOrb : public Control {
public:
    explicit DrawnOrb(Color hot) : Control("DrawnOrb"), hot_(hot) { set_mouse_filter(MouseFilter::Ignore); }

protected:
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        // The shorter side sets the radius, so the orb stays round in an oblong control. The discs
        // are painted from the outside in, since each one covers the middle of the one before.
        const float r = std::min(size().x, size().y) * 0.5f;
        canvas.draw_circle(c, r, hot_.with_alpha(0.25f));
        canvas.draw_circle(c, r * 0.72f, hot_.darkened(0.35f));
        canvas.draw_circle(c, r * 0.56f, hot_);
        canvas.draw_circle(c - Vec2{r * 0.18f, r * 0.2f}, r * 0.18f, hot_.lightened(0.6f));
    }

private:
    Color hot_;
};

} // namespace

std::unique_ptr<Control> stat_icon(ScreenHost &host, std::string_view stat, float pixels) {
    const StatLook l = look(stat);
    std::unique_ptr<Control> picture;
    // A stat outside the table has an empty path, so it skips the texture lookup and gets the
    // default "level" glyph.
    if (!l.icon.empty() && window_kit::_tex(host, std::string(l.icon)))
        picture = _icon(l.icon, pixels);
    else
        picture = std::make_unique<GrowthStatIcon>(std::string(l.glyph));
    picture->set_custom_minimum_size({pixels, pixels});
    picture->set_mouse_filter(MouseFilter::Ignore);
    return picture;
}

std::unique_ptr<Control> _picture(ScreenHost &host, std::string_view path, float pixels, Color hot) {
    std::unique_ptr<Control> out;
    if (window_kit::_tex(host, std::string(path)))
        out = _icon(path, pixels);
    else
        out = std::make_unique<DrawnOrb>(hot);
    out->set_custom_minimum_size({pixels, pixels});
    return out;
}

// The result holds views, not copies. For an unknown stat, `id` and `shown` point at the caller's
// own text, so the look must not outlive it.
StatLook look(std::string_view stat) {
    for (const StatLook &l : LOOKS)
        if (l.id == stat)
            return l;
    return {stat, stat, ""};
}

// The pointer is borrowed from the session's saved state, so use it at once and do not store it.
const Dict *_state(const ScreenHost &host) {
    const SavedState *s = host.session().saved_state();
    return s ? &s->view() : nullptr;
}

// A refusal without a message still plays the error cue but shows no toast. The HUD is refreshed
// in both cases.
void _answer(ScreenHost &host, const Dict &result, bool toast_success) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "upgrade" : "error");
    const std::string message = json::text(result, "message");
    if ((!ok || toast_success) && !message.empty())
        host.feedback()._toast_message(message);
    host.session()._update_hud();
}

EmberBar::EmberBar(int64_t value, int64_t maximum, Color hot)
    : Control("EmberBar"), value_(value), maximum_(maximum), hot_(hot) {
    set_custom_minimum_size({120, 30});
    set_mouse_filter(MouseFilter::Ignore);
}

float EmberBar::fill() const {
    // A value of 3 out of 10 gives 0.3. Dividing by at least 1 covers a maximum of zero or less,
    // and the clamp holds a negative value at 0 and an excess at 1.
    return std::clamp(float(value_) / float(std::max<int64_t>(1, maximum_)), 0.0f, 1.0f);
}

void EmberBar::draw(Canvas &canvas) {
    const Vec2 s = size();
    canvas.draw_rect(Rect2{{0, 0}, s}, Color::bytes(0x14, 0x0f, 0x0b));
    canvas.draw_rect(Rect2{{0, 0}, s}, Color::bytes(0x4a, 0x3a, 0x2c), false, 2);
    // The frame takes 2 units on each side. At 120 wide, 3 out of 10 fills 0.3 of 116, which is
    // 34.8.
    const float inner_h = s.y - 4, w = (s.x - 4) * fill();
    if (w > 0) {
        canvas.draw_rect(Rect2{{0, 0}, {w + 4, s.y}}, hot_.with_alpha(0.18f));
        constexpr int BANDS = 12;
        for (int i = 0; i < BANDS; ++i) {
            // Runs from 0 at the top band to 1 at the bottom one. The colour starts 35% lighter,
            // comes close to the plain hot colour in the middle and ends 55% darker.
            const float t = float(i) / float(BANDS - 1);
            const Color c =
                t < 0.5f ? hot_.lightened(0.35f * (1 - 2 * t)) : hot_.darkened(0.55f * (2 * t - 1));
            // The extra half unit makes neighbouring bands overlap, since their height is rarely
            // whole: at 30 tall a band is 26/12, about 2.17, and seams could show through.
            canvas.draw_rect(Rect2{{2, 2 + inner_h * float(i) / BANDS}, {w, inner_h / BANDS + 0.5f}}, c);
        }
        canvas.draw_line({2, 3}, {2 + w, 3}, hot_.lightened(0.6f), 2);
        canvas.draw_line({1 + w, 2}, {1 + w, s.y - 2}, hot_.lightened(0.7f), 2);
    }
    // Separators are drawn last, so they cut through both the filled and the empty part. They use
    // the same 2-unit inset as the fill, so its end falls on one: 3 out of 10 at 120 wide puts
    // both at x 36.8.
    const int64_t segments = std::max<int64_t>(1, maximum_);
    for (int64_t i = 1; i < segments; ++i) {
        const float x = 2 + (s.x - 4) * float(i) / float(segments);
        canvas.draw_line({x, 2}, {x, s.y - 2}, Color::bytes(0x0a, 0x07, 0x05), 2);
    }
}

Label *header_chip(ScreenHost &host, Control &box, const window_kit::Icon &icon, double amount,
                   const std::string &title, const std::string &node_name) {
    // A box that is not the open modal's own is turned away before the wallet chip is built, so
    // the chip cannot land in another window's header.
    if (&box != host.modals().modal_box())
        return nullptr;
    HBoxContainer *header = host.modals().modal_header();
    HBoxContainer *chip = window_kit::header_wallet(host, icon, amount, title, node_name);
    if (!header || !chip)
        return nullptr;
    chip->tooltip = title;
    // Right after the title, then a gap before whatever follows.
    if (Label *titled = host.modals().modal_title_text(); titled && titled->parent() == header) {
        // The chip is already a child of the header here and only changes place. The gap's index
        // is read after the move: with the title at 0, the chip goes to 1 and the gap to 2.
        header->move_child(chip, titled->index() + 1);
        auto gap = std::make_unique<Control>("HeaderChipGap");
        gap->set_custom_minimum_size({14, 0});
        gap->set_mouse_filter(MouseFilter::Ignore);
        header->insert_child(chip->index() + 1, std::move(gap));
    }
    return dynamic_cast<Label *>(chip->find_child("WalletAmount"));
}

std::unique_ptr<Control> circle_stage(const std::string &node_name, float height, float circle_px,
                                      float alpha) {
    auto stage = std::make_unique<CircleStage>(node_name, circle_px, alpha);
    stage->set_custom_minimum_size({circle_px, height});
    stage->set_h_size_flags(EXPAND_FILL);
    stage->set_mouse_filter(MouseFilter::Pass);
    // The painted circle joins the drawn one once the stage is in a tree that has it.
    CircleStage *at = stage.get();
    // Resources are reached through the tree, so the art has to wait for the stage to enter one.
    // The lambda may hold a raw pointer because the signal belongs to that same stage.
    stage->entered.connect([at, circle_px, alpha] {
        ResourceCache *files = at->tree() ? at->tree()->service<ResourceCache>() : nullptr;
        // The name check stops a second picture from being added when the stage leaves the tree
        // and enters again.
        if (!files || !files->exists(CIRCLE_ART) || at->find_child("RuneCircle"))
            return;
        auto art = _icon(CIRCLE_ART, circle_px);
        art->set_name("RuneCircle");
        art->set_modulate(Color(1, 1, 1, alpha));
        // Index 0 puts the art behind children that were placed on the stage before it entered the
        // tree.
        at->move_child(place(*at, std::move(art), {0, 0}, {circle_px, circle_px}), 0);
    });
    return stage;
}

std::unique_ptr<VBoxContainer> statue(ScreenHost &host, std::string_view stat,
                                      std::unique_ptr<Control> value_row, bool dim) {
    const StatLook l = look(stat);
    auto column = std::make_unique<VBoxContainer>("Statue");
    column->set_mouse_filter(MouseFilter::Pass);
    column->add_theme_constant_override("separation", 2);
    column->add(value_text(host, std::string(l.shown), dim ? ui_kit::MUTED : ui_kit::GOLD, "StatueName"));
    auto *stand = column->make_child<Control>("StatueStand");
    stand->set_custom_minimum_size({96, 84});
    stand->set_h_size_flags(SizeFlags{Place::Center, false});
    // The stand takes the taps for the tip set below, which is why the plinth and the icon on it
    // ignore the mouse.
    stand->set_mouse_filter(MouseFilter::Stop);
    // The drawn plinth is added whether or not the art is found; the art, when present, goes over
    // it. Keep the order plinth, art, icon, as later children are drawn on top.
    auto *plinth = stand->add(std::make_unique<Pedestal>(dim));
    plinth->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    plinth->set_mouse_filter(MouseFilter::Ignore);
    if (window_kit::_tex(host, std::string(PEDESTAL_ART))) {
        auto *art = stand->add(_icon(PEDESTAL_ART, 96));
        art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        // Multiplying by mid grey roughly halves the brightness. The drawn plinth needs no such
        // tint, because it picks a darker colour itself when dim.
        if (dim)
            art->set_modulate(DIM_GREY);
    }
    auto *icon = stand->add(stat_icon(host, stat, 56));
    icon->set_name("StatueIcon");
    icon->set_anchors_and_offsets_preset(LayoutPreset::CenterTop, 2);
    if (dim)
        icon->set_modulate(DIM_GREY);
    window_kit::tip(*stand, std::string(l.icon), std::string(l.shown));
    // A null `value_row` is allowed and leaves the statue with just its name and stand.
    if (value_row)
        column->add(std::move(value_row));
    return column;
}

Control *place(Control &stage, std::unique_ptr<Control> control, Vec2 at, Vec2 size) {
    // With all four anchors at the middle, the offsets count from the stage's centre, so the piece
    // keeps its place when the stage is resized. For the point (0, -40) and a size of 96 by 84
    // they are -48, -82, 48 and 2.
    control->set_anchors(Sides(0.5f));
    control->set_offsets(
        Sides(at.x - size.x * 0.5f, at.y - size.y * 0.5f, at.x + size.x * 0.5f, at.y + size.y * 0.5f));
    return stage.add(std::move(control));
}

float _fixed_width(float measured) {
    // Rounds up and leaves 4 units to spare: 57.3 becomes 62.
    return std::ceil(measured) + 4;
}

// Widens the named labels anywhere below the button, measuring them once when it is already in the
// tree, else whenever it enters. Text set afterwards is not measured, so a caller that changes a
// label needs to call this again.
void price_amount_fix(Button &button) {
    Button *b = &button;
    auto fix = [b] {
        std::vector<Node *> todo{b};
        while (!todo.empty()) {
            Node *n = todo.back();
            todo.pop_back();
            for (int i = 0; i < n->child_count(); ++i)
                todo.push_back(n->child(i));
            auto *label = dynamic_cast<Label *>(n);
            if (!label)
                continue;
            const std::string_view name = label->name();
            if (name != "PriceAmount" && name != "PriceCaption" && name != "ActionCaption" &&
                name != "RewardAmount")
                continue;
            FontRef font = ui_kit::own_font(*label);
            if (!font)
                continue;
            // Measured after translation and in capitals, so the width suits the caption in the
            // current language and not the stored text.
            const std::string shown = upper_case(ui_kit::tr_text(*label, label->text()));
            const float w = _fixed_width(font->string_width(shown, label->theme_font_size()));
            // Only the width is replaced; a minimum height set earlier is kept.
            label->set_custom_minimum_size({w, label->custom_minimum_size().y});
            label->set_horizontal_alignment(TextAlign::Center);
        }
    };
    if (button.inside_tree())
        fix();
    else
        button.entered.connect(fix);
}

std::unique_ptr<Label> value_text(ScreenHost &host, const std::string &text, Color color,
                                  const std::string &name, int size) {
    auto label = nowrap(ui_kit::label(host, text, size, color));
    label->set_name(name);
    // Translation is off, so the caller must pass the final wording.
    label->set_auto_translate(AutoTranslate::Off);
    label->set_horizontal_alignment(TextAlign::Center);
    return label;
}

std::unique_ptr<Label> nowrap(std::unique_ptr<Label> label) {
    label->set_autowrap(TextWrap::None);
    return label;
}

std::unique_ptr<Control> _spacer(float ratio) {
    auto spacer = std::make_unique<Control>("Spacer");
    spacer->set_v_size_flags(EXPAND_FILL);
    // Spacers share the free height by ratio: with 90 units left over, ratios of 1 and 2 take 30
    // and 60.
    spacer->set_stretch_ratio(ratio);
    spacer->set_mouse_filter(MouseFilter::Ignore);
    return spacer;
}

std::unique_ptr<TextureRect> _icon(std::string_view path, float pixels) {
    return window_kit::_art(std::string(path), pixels);
}

} // namespace relic_stage
