/*
 * Builds the awakening window and the smaller window with the odds of a random ignite. show reads
 * the saved state, lays the statues and the star emblem out around a circle, and adds the spark
 * bar and two ignite columns. A press on an ignite button runs the rule in wyrmblood_awakening,
 * reports its answer and calls show again, so the new figures come from a fresh read of the state
 * and not from edits to the old widgets. The callbacks hold a pointer to the host and ask it for
 * the game when pressed. _odds is reached from the random column and leads back to show.
 */
#include "screens/growth/wyrmblood_awakening_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/saved_state.h"
#include "growth/growth_points.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "screens/growth/wyrmblood_ui.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace wyrmblood_awakening_ui {

namespace {

namespace wb = wyrmblood_ui;
namespace wa = wyrmblood_awakening;
using relic_stage::value_text;

// Pixels; the statue offsets from corner are measured from the centre of the stage, with y growing
// downwards.
constexpr float STAGE_H = 560, CIRCLE_PX = 440, RADIUS = 190;
constexpr Vec2 STATUE_SIZE{170, 156};
constexpr Color DARK_STAR = Color::bytes(0x3a, 0x2c, 0x1c);
constexpr Color GREY = Color::bytes(0x80, 0x80, 0x80);

// HP upper left, STR upper right, VIT left, CRI right, LUK at the bottom.
Vec2 corner(std::string_view stat) {
    // The upper pair stands on the diagonals, 136.8 px across and up, which is about 193 px from
    // the centre and so close to RADIUS.
    const float d = RADIUS * 0.72f;
    if (stat == "hp")
        return {-d, -d};
    if (stat == "str")
        return {d, -d};
    if (stat == "vit")
        return {-RADIUS, 30};
    if (stat == "cri")
        return {RADIUS, 30};
    // LUK has no test of its own: an id that matches none of the above lands here too, so a sixth
    // stat would cover LUK until it gets its own corner.
    return {0, RADIUS};
}

// At most `places` decimals, trailing zeros dropped.
std::string trimmed(double v, int places) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, v);
    std::string s = buffer;
    // Zeros are stripped only behind a decimal point, or "100" would shrink to "1". With two
    // places 2.50 becomes "2.5", and 3.00 loses both zeros and then the bare point to become "3".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    // A tiny negative rounds to "-0.0000" and is stripped to "-0"; the sign is dropped so that it
    // reads as plain zero.
    return s == "-0" ? "0" : s;
}

// The line under a statue: the value now, an arrow and the value after the next step. At the cap
// the arrow is hidden and the last text is empty, but both nodes are still created under their
// names.
std::unique_ptr<HBoxContainer> value_row(ScreenHost &host, std::string_view stat, const ContentDB *db,
                                         const Dict &state, bool maxed) {
    auto row = std::make_unique<HBoxContainer>("StatueValues");
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 4);
    row->add(value_text(host, _value_text(stat, _value(db, state, stat, false)), ui_kit::BONE, "ValueNow",
                        ui_kit::FONT_SMALL));
    auto *arrow = row->add(value_text(host, ">", ui_kit::MUTED, "ValueArrow", ui_kit::FONT_SMALL));
    arrow->set_visible(!maxed);
    row->add(value_text(host, maxed ? std::string() : _value_text(stat, _value(db, state, stat, true)),
                        ui_kit::GREEN, "ValueNext", ui_kit::FONT_SMALL));
    return row;
}

// One way to ignite: the price button with its odds beneath. `random` picks the labels, the node
// names, the rule that runs and what stands below the button.
void ignite_column(ScreenHost &host, HBoxContainer &actions, bool random, int64_t price, bool open,
                   bool maxed, int64_t cinder) {
    ScreenHost *h = &host;
    auto *column = actions.make_child<VBoxContainer>(random ? "RandomIgniteColumn" : "IgniteOnceColumn");
    column->set_h_size_flags(EXPAND_FILL);
    column->add_theme_constant_override("separation", 4);
    // The two flags handed over differ on purpose of price: the first also needs enough cinder,
    // the last looks only at the seal and the cap. With 30 cinder against a price of 50 on an
    // open, unfinished awakening both are false.
    auto button = window_kit::price_button(
        host, random ? "RANDOM IGNITE" : "IGNITE ONCE", wb::CINDER_ICON, BigNumber::short_text(double(price)),
        [h, random] {
            // The game is fetched at the press and may be absent, in which case nothing happens.
            // ignite has to run before show, since show draws what the state holds at that moment.
            if (GameState *g = h->session().game()) {
                wb::_answer(*h, wa::ignite(*g, random), true);
                show(*h);
            }
        },
        open && !maxed && cinder >= price, random ? "RandomIgnite" : "IgniteOnce", !open || maxed);
    button->set_h_size_flags(SizeFlags{Place::Center, false});
    wb::price_amount_fix(*column->add(std::move(button)));
    // The single ignite has a fixed "100%" label and is finished here; the random one gets a
    // button that opens the odds instead.
    if (!random) {
        column->add(value_text(host, "100%", ui_kit::GREEN, "IgniteOnceOdds"));
        return;
    }
    auto odds = widgets::small_button(
        host.kit(), "%", [h] { _odds(*h); }, false, 64, ui_kit::CONTROL_SM);
    odds->set_name("RandomIgniteOdds");
    odds->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add(std::move(odds));
}

} // namespace

// Multiplies the stat's base worth by its latent, shrine and awakening factors; `next` swaps the
// awakening factor alone, so the two figures on a statue differ by that step and nothing else.
// With 2 per point and factors 1.5, 1 and 1.2 the result is 3.6. A stat without a rule row gives
// 0.
double _value(const ContentDB *db, const Dict &state, std::string_view stat, bool next) {
    const growth_points::Stat *row = growth_points::rules_of(db).find(stat);
    const double per_point = row ? row->per_point : 0.0;
    return per_point * growth_points::latent_factor(state, stat) *
           growth_points::shrine_factor(db, state, stat) *
           (next ? wa::next_factor(db, state, stat) : wa::factor(db, state, stat));
}

// CRI and LUK are stored as fractions, so 0.01234 is multiplied by 100 and written "1.234%".
std::string _value_text(std::string_view stat, double value) {
    if (stat == "cri" || stat == "luk")
        return trimmed(value * 100, 3) + "%";
    // The size without its sign picks the format, so -0.5 and 0.5 get the same number of decimals.
    // The choice is made before rounding: 999.999 still takes the two-decimal form and reads
    // "1000".
    const double m = std::fabs(value);
    if (m < 1)
        return trimmed(value, 4);
    if (m < 1000)
        return trimmed(value, 2);
    return BigNumber::short_text(value);
}

std::string _signed(int64_t value) {
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

// Five steps of 40 give a width of 200. The height is one star's 32 px plus 4, which leaves room
// for the outline at the tips.
StarRow::StarRow(int64_t lit) : Control("StarRow"), lit_(lit) {
    set_custom_minimum_size({STEP * 5, OUTER * 2 + 4});
    set_mouse_filter(MouseFilter::Ignore);
}

// Star 2 is the middle one, so the row stays centred at whatever width it is given: at 200 px wide
// star 0 is at 100 - 80 = 20 and star 4 at 180.
Vec2 StarRow::star_centre(int i) const {
    return {size().x * 0.5f + (float(i) - 2) * STEP, size().y * 0.5f};
}

void StarRow::draw(Canvas &canvas) {
    for (int i = 0; i < 5; ++i) {
        const Vec2 c = star_centre(i);
        std::array<Vec2, 10> points;
        // Ten points, 36 degrees apart, alternate between the outer and the inner radius. The
        // first is at -90 degrees, which is straight up because y grows downwards.
        for (int k = 0; k < 10; ++k) {
            const float a = float(-M_PI / 2 + k * M_PI / 5);
            const float r = k % 2 == 0 ? OUTER : INNER;
            points[size_t(k)] = c + Vec2{std::cos(a), std::sin(a)} * r;
        }
        // A count of 0 or less leaves all five dark and 5 or more lights them all, so `lit` needs
        // no clamping.
        canvas.draw_colored_polygon(points, i < lit_ ? wb::AMBER : DARK_STAR);
        canvas.draw_polyline(points, Color::bytes(0x1a, 0x12, 0x0c), 2, true);
    }
}

// Rebuilds the whole window. Without a saved state, or when no window can be had, it returns early
// and adds nothing.
void show(ScreenHost &host) {
    const Dict *saved = relic_stage::_state(host);
    if (!saved)
        return;
    const Dict &state = *saved;
    const ContentDB *db = host.session().db();
    const wa::Content &table = wa::doc(db);
    const Dict block = wa::view(state);
    const bool open = wa::unlocked(db, state), maxed = wa::maxed(db, state);
    const int64_t cinder = json::whole(block, "cinder");

    VBoxContainer *box = window_kit::window(host, "AWAKENING", NAME);
    if (!box)
        return;
    HBoxContainer *actions = window_kit::page_sheet(host);
    ScreenHost *h = &host;
    help_sheet::button(host, *box, HELP_PAGE, [h] { show(*h); });
    wb::header_chip(host, *box, wb::CINDER_ICON, double(cinder), "Wyrm Cinder", "AwakeningCinder");
    host.modals().set_modal_back([h] { wyrmblood_ui::show(*h); });

    box->add(value_text(host, fill("GRADE %d", {wa::grade(db, state)}), wb::EMBER, "AwakeningGrade",
                        ui_kit::FONT_HEADER));
    auto *stage = box->add(wb::circle_stage("AwakeningStage", STAGE_H, CIRCLE_PX));
    // The content table decides which statues appear and in what order; corner decides where they
    // stand, by id.
    for (const std::string &stat : table.stats) {
        auto column = wb::statue(host, stat, value_row(host, stat, db, state, maxed), !open);
        column->set_name("Statue_" + stat);
        wb::place(*stage, std::move(column), corner(stat), STATUE_SIZE);
    }
    auto centre = std::make_unique<VBoxContainer>("AwakeningCentre");
    centre->set_mouse_filter(MouseFilter::Ignore);
    centre->set_alignment(BoxAlign::Center);
    auto *emblem = centre->add(wb::_icon(wb::ASH_ICON, 88));
    emblem->set_name("AwakeningEmblem");
    emblem->set_h_size_flags(SizeFlags{Place::Center, false});
    if (!open)
        emblem->set_modulate(GREY);
    centre->add(std::make_unique<StarRow>(wa::stars(db, state)))
        ->set_h_size_flags(SizeFlags{Place::Center, false});
    wb::place(*stage, std::move(centre), {0, 0}, {StarRow::STEP * 5, 140});

    const int64_t sparks = maxed ? 0 : json::whole(block, "sparks");
    auto *spark = box->make_child<Control>("SparkStage");
    spark->set_custom_minimum_size({0, 36});
    spark->set_mouse_filter(MouseFilter::Ignore);
    auto *bar =
        spark->add(std::make_unique<wb::EmberBar>(maxed ? 20 : sparks, table.sparks_to_awaken, wb::AMBER));
    bar->set_name("SparkBar");
    bar->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The caption and the bar both fill the same 36 px stage, so the count is written across the
    // bar.
    auto *caption = spark->add(
        value_text(host, fill("%d / %d", {sparks, table.sparks_to_awaken}), ui_kit::BONE, "SparkText"));
    caption->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    caption->set_vertical_alignment(TextVAlign::Center);

    // While sealed, the statues, stars and spark bar are still built; this block adds the
    // condition for opening beneath them.
    if (!open) {
        auto *row = box->make_child<HBoxContainer>("AwakeningSealed");
        row->set_alignment(BoxAlign::Center);
        row->add_theme_constant_override("separation", window_kit::ROW_GAP);
        row->tooltip = "Wyrmblood page IV";
        row->add(window_kit::glyph(window_kit::Glyph::Lock, 36, ui_kit::MUTED));
        row->add(wb::_icon(wb::ASH_ICON, 48));
        row->add(value_text(host, "IV", ui_kit::MUTED, "SealedPage", ui_kit::FONT_HEADER));
        auto line = window_kit::_row_label(host, "Open the fourth page of Wyrmblood first.",
                                           ui_kit::FONT_BODY, ui_kit::MUTED);
        line->set_name("AwakeningSealedLine");
        line->set_horizontal_alignment(TextAlign::Center);
        box->add(std::move(line));
    }
    // Both columns are added in the sealed and the capped state as well, with the flags telling
    // them how to look.
    ignite_column(host, *actions, false, wa::cost_once(db, state), open, maxed, cinder);
    ignite_column(host, *actions, true, wa::cost_random(db, state), open, maxed, cinder);
}

void _odds(ScreenHost &host) {
    const wa::Content &table = wa::doc(host.session().db());
    VBoxContainer *box = window_kit::window(host, "RANDOM IGNITE", ODDS_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { show(*h); });
    auto *grid = box->make_child<GridContainer>("OddsGrid");
    // One column per spark gain. The grid needs at least one column, so an empty table still asks
    // for 1.
    grid->set_columns(std::max(1, int(table.random_values.size())));
    grid->add_theme_constant_override("h_separation", 12);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    for (size_t i = 0; i < table.random_values.size(); ++i) {
        const int64_t v = table.random_values[i];
        auto cell = value_text(host, _signed(v),
                               v < 0   ? ui_kit::RED
                               : v > 0 ? ui_kit::GREEN
                                       : ui_kit::BONE,
                               "OddsValue" + std::to_string(i), ui_kit::FONT_HEADER);
        cell->set_custom_minimum_size({64, 0});
        grid->add(std::move(cell));
    }
    // A second pass, because the grid fills row by row: with three gains, cells 0 to 2 form the
    // upper row and the weights become cells 3 to 5 right below them. A gain without a weight
    // shows 0%. Weights are printed undivided, so they read as chances when the table's weights
    // add up to 100.
    for (size_t i = 0; i < table.random_values.size(); ++i) {
        const int64_t w = i < table.random_weights.size() ? table.random_weights[i] : 0;
        grid->add(value_text(host, std::to_string(w) + "%", ui_kit::MUTED, "OddsWeight" + std::to_string(i)));
    }
    window_kit::action_row(host, *box,
                           {{.text = "OK", .call = [h] { show(*h); }, .name = "OddsOk", .primary = true}});
}

} // namespace wyrmblood_awakening_ui
