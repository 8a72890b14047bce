/*
 * Builds the font's window in one pass from the saved state: show reads the state, the Grove depth
 * and the oil, then hands them to awakening_card and to basin_card for each row of the content
 * table. The button handlers keep only the host pointer and plain copied values. On a press they
 * fetch the game again, act on it, pass the result to the answer helper and call show once more.
 * No widget is patched after an action, so a new figure only has to be read while the cards are
 * built.
 */
#include "screens/trials/vigil_font_ui.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/saved_state.h"
#include "trials/dungeons.h"
#include "trials/vigil_font.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/relic_stage.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace vigil_font_ui {

namespace {

namespace wb = relic_stage;
namespace vf = vigil_font;

constexpr const char *FONT_ART = "assets/presentation/icons/vigil_font.png";
constexpr const char *MYTHIC_ICON = "assets/presentation/icons/spirit_ui/spirit_level.png";
constexpr const char *GROVE_ICON = "assets/presentation/icons/grove_candle_v01.png";
constexpr Color MET_RIM = Color::bytes(0x6c, 0xd3, 0x6c);
constexpr Color UNMET_RIM = Color::bytes(0x8a, 0x5a, 0x32);

std::unique_ptr<Label> line(ScreenHost &host, const std::string &text, Color color, const std::string &name,
                            int size = ui_kit::FONT_BODY) {
    auto label = wb::nowrap(ui_kit::label(host, text, size, color));
    label->set_name(name);
    label->set_auto_translate(AutoTranslate::Off);
    return label;
}

// One requirement as a tile whose rim, count colour and check mark all hang on the same test, held
// >= need. The test uses the raw count while the text is clamped: 7 held of 5 needed reads "5/5"
// and is met. A need of 0 is met from the start.
std::unique_ptr<PanelContainer> need_chip(ScreenHost &host, const std::string &name, const char *icon,
                                          int64_t held, int64_t need) {
    const bool met = held >= need;
    auto chip = std::make_unique<PanelContainer>(name);
    chip->add_theme_stylebox_override("panel",
                                      ui_kit::flat(window_kit::TILE_FILL, met ? MET_RIM : UNMET_RIM, 3, 8));
    chip->set_v_size_flags(SizeFlags{Place::Center, false});
    auto *column = chip->make_child<VBoxContainer>("NeedColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->set_alignment(BoxAlign::Center);
    column->add(wb::_icon(icon, 48))->set_h_size_flags(SizeFlags{Place::Center, false});
    auto count = line(host, _need_text(held, need), met ? ui_kit::GREEN : ui_kit::BONE, "NeedCount");
    count->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(count));
    if (met)
        column->add(window_kit::glyph(window_kit::Glyph::Check, 24, ui_kit::GREEN))
            ->set_h_size_flags(SizeFlags{Place::Center, false});
    return chip;
}

// The Mythic spirit icon, the seal and "Lv +%d": how far the awakening lifts the level cap.
std::unique_ptr<HBoxContainer> cap_line(ScreenHost &host, int64_t expand) {
    auto row = std::make_unique<HBoxContainer>("FontCapLine");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 6);
    auto *icon = row->add(wb::_icon(MYTHIC_ICON, 36));
    // The icon has to take the pointer itself, since the tooltip hangs on it and not on the row.
    icon->set_mouse_filter(MouseFilter::Stop);
    icon->tooltip = fill("Mythic Spirit Lv cap +%d", {expand});
    row->add(window_kit::glyph(window_kit::Glyph::Lock, 24, ui_kit::GOLD));
    row->add(line(host, fill("Lv +%d", {expand}), ui_kit::GOLD, "FontCapText"));
    return row;
}

// Draws the awakening at its current step: the two requirement chips with the gauge between them,
// then the three crystals. The figures come from the saved progress, the limits from the content
// table.
void awakening_card(ScreenHost &host, VBoxContainer &box, const ContentDB *db, const Dict &state) {
    const vf::Awakening &a = vf::doc(db).awakening;
    const Dict progress = vf::awaken_view(state);
    const int64_t step = json::whole(progress, "step"), steps = int64_t(a.steps.size());
    auto *card = box.add(window_kit::row_card());
    card->set_name("FontAwakening");
    auto *column = card->make_child<VBoxContainer>("AwakeningColumn");
    column->set_mouse_filter(MouseFilter::Pass);
    auto *head = column->make_child<HBoxContainer>("AwakeningHead");
    head->add(line(host, "AWAKENING", ui_kit::GOLD, "AwakeningTitle", ui_kit::FONT_HEADER))
        ->set_h_size_flags(EXPAND_FILL);
    auto *steps_chip = head->add(window_kit::chip(host, fill("%d / %d", {step, steps}), ui_kit::GOLD));
    steps_chip->set_name("AwakeningSteps");
    const int64_t expand = vf::level_expand(db, state);
    // Once every step is done only the raised level cap is left to show. This return also guards
    // the index into a.steps below: with 4 steps, step 4 would read past the end.
    if (step >= steps) {
        column->add(cap_line(host, expand));
        return;
    }
    auto *row = column->make_child<HBoxContainer>("AwakeningNeeds");
    row->add_theme_constant_override("separation", 10);
    row->add(need_chip(host, "NeedMythic", MYTHIC_ICON, vf::mythic_count(state), a.open_mythic_spirits));
    auto *middle = row->make_child<VBoxContainer>("AwakeningMiddle");
    middle->set_h_size_flags(EXPAND_FILL);
    middle->add(cap_line(host, expand));
    const int64_t gauge = a.steps[size_t(step)].gauge;
    // The bar runs over all levels of the step, not just the current one, so whole levels are
    // turned into points first. With a gauge of 100, 10 levels at most, level 3 and 40 points, it
    // stands at 340 of 1000.
    auto bar = window_kit::value_bar(
        host, double(json::whole(progress, "level") * gauge + json::whole(progress, "points")),
        double(a.max_level * gauge), window_kit::BAR_FILL,
        fill("Lv. %d / %d", {json::whole(progress, "level"), a.max_level}));
    bar->set_name("AwakeningGauge");
    middle->add(std::move(bar));
    // The clears asked for grow with the step, counted from 1: at 5 clears per step, step 0 asks
    // for 5 and step 2 for 15.
    row->add(
        need_chip(host, "NeedGrove", GROVE_ICON, vf::grove_clears(state), a.clears_per_step * (step + 1)));

    // An empty answer means that nothing blocks an offering. The one result and the one price
    // serve all three crystals, so they are lit or dimmed together.
    const bool ready = vf::awaken_block(db, state).empty();
    const std::string price = BigNumber::short_text(double(vf::offering_cost(db, state)));
    auto *crystals = column->make_child<HBoxContainer>("FontCrystals");
    crystals->set_alignment(BoxAlign::Center);
    crystals->add_theme_constant_override("separation", 12);
    ScreenHost *h = &host;
    // The index passed to the offer runs from 0 to 2, while node names and spoken names count from
    // 1: index 0 is "FontCrystal1" and "Veiled crystal 1".
    for (int64_t i = 0; i < 3; ++i) {
        auto button = window_kit::price_button(
            host, "", OIL_ICON, price,
            [h, i] {
                // The game is looked up at the press, not captured, and without one the press does
                // nothing.
                if (GameState *g = h->session().game()) {
                    wb::_answer(*h, vf::awaken_offer(*g, i), true);
                    show(*h);
                }
            },
            ready, fill("FontCrystal%d", {i + 1}), false, 180, window_kit::PRICE_H);
        // The button's own caption is empty, so the crystal is told apart only by this name and
        // the tooltip.
        button->accessible_name = fill("Veiled crystal %d", {i + 1});
        button->tooltip = button->accessible_name;
        wb::price_amount_fix(*crystals->add(std::move(button)));
    }
}

// One basin with its effect and its pour button. Whether the button can be pressed, the caption's
// colour and its words all derive from retired, open, full and the price, so a new condition has
// to be added in each of those places.
void basin_card(ScreenHost &host, VBoxContainer &box, const ContentDB *db, const Dict &state,
                const vf::Basin &b, bool retired, int64_t depth, int64_t oil) {
    const int64_t level = vf::level(state, b.id);
    // Retired basins vanish if nothing was ever poured into them; one with levels stays on show,
    // with its button sealed.
    if (retired && level == 0)
        return;
    const bool open = vf::open(db, state, b.id, depth);
    const bool full = level >= b.max_level;
    const int64_t price = vf::cost(db, state, b.id);
    auto *card = box.add(window_kit::row_card(open ? "ready" : ""));
    card->set_name("FontBasin_" + b.id);
    auto *row = card->make_child<HBoxContainer>("BasinLine");
    row->set_mouse_filter(MouseFilter::Pass);
    row->add_theme_constant_override("separation", window_kit::ROW_GAP);
    auto *text = row->make_child<VBoxContainer>("BasinText");
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    text->add(line(host, ascii_case::upper(b.name), open ? ui_kit::GOLD : ui_kit::MUTED, "BasinName",
                   ui_kit::FONT_HEADER));
    // Rounding matters because the product can fall just short of a whole number: level 1 at 0.29
    // per level gives 28.999…, which a plain cast would show as 28 instead of 29.
    const int64_t percent = std::llround(double(level) * b.per_level * 100);
    auto effect = window_kit::_row_label(host, fill("%s +%d%%  ·  Lv. %d", {b.effect, percent, level}),
                                         ui_kit::FONT_BODY, open ? ui_kit::BONE : ui_kit::MUTED);
    effect->set_name("BasinEffect");
    effect->set_auto_translate(AutoTranslate::Off);
    text->add(std::move(effect));
    ScreenHost *h = &host;
    // The handler runs after this call has returned, so it holds its own copy of the id rather
    // than the reference to the row.
    const std::string id = b.id;
    auto button = widgets::small_button(
        host.kit(), "",
        [h, id, depth] {
            if (GameState *g = h->session().game()) {
                const Dict result = vf::raise(*g, id, depth);
                wb::_answer(*h, result, false);
                show(*h);
            }
        },
        open && !full && !retired && oil >= price, window_kit::ACTION_W, window_kit::ACTION_H);
    button->accessible_name = _basin_caption(retired, open, full, price, b.unlock_depth);
    button->set_name("BasinPour");
    // The exact opposite of the condition handed to small_button above and of `lit` below; the
    // three must change together.
    button->set_disabled(retired || !open || full || oil < price);
    button->set_v_size_flags(SizeFlags{Place::Center, false});
    // Two lines for a price: the word over the amount.
    const bool lit = open && !full && !retired && oil >= price;
    auto caption = ui_kit::label(host, _basin_caption(retired, open, full, price, b.unlock_depth),
                                 ui_kit::FONT_BUTTON, lit ? ui_kit::BONE : ui_kit::MUTED);
    caption->set_name("BasinCaption");
    caption->set_auto_translate(AutoTranslate::Off);
    caption->set_autowrap(TextWrap::None);
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_vertical_alignment(TextVAlign::Center);
    // The label covers the whole button, so it must let the pointer through or it would take the
    // presses meant for the button.
    caption->set_mouse_filter(MouseFilter::Ignore);
    button->add(std::move(caption))->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    row->add(std::move(button));
}

} // namespace

// The order decides when several states hold: retired beats everything, and a basin that is both
// closed and at its cap shows its depth, not "FULL". Too little oil does not change the words; a
// price of 250 reads "POUR\n250" either way, and only the colour and the disabled state tell.
std::string _basin_caption(bool retired, bool open, bool full, int64_t price, int64_t unlock_depth) {
    if (retired)
        return "SEALED";
    if (!open)
        return fill("DEPTH %d", {unlock_depth});
    return full ? std::string("FULL") : fill("POUR\n%d", {price});
}

std::string _need_text(int64_t held, int64_t need) {
    // The inner max keeps the upper bound from dropping below 0, since std::clamp is undefined
    // when its bounds are reversed. A held count of -2 against 5 shows "0/5".
    return fill("%d/%d", {std::clamp<int64_t>(held, 0, std::max<int64_t>(0, need)), need});
}

bool ever_earned(const Dict &state) {
    return json::whole(vf::view(state), "earned") > 0;
}

bool needs_attention(const ContentDB *db, const Dict &state) {
    return ever_earned(state) && vf::awaken_block(db, state).empty();
}

void show(ScreenHost &host) {
    // Without a saved state nothing opens, and this check must come before the reads below, which
    // all go through the reference.
    const Dict *saved = relic_stage::_state(host);
    if (!saved)
        return;
    const Dict &state = *saved;
    const ContentDB *db = host.session().db();
    const vf::Content &table = vf::doc(db);
    const int64_t depth = dungeons::level_of(state, "vigil_grove");
    const int64_t oil = json::whole(vf::view(state), "oil");
    VBoxContainer *box = window_kit::window(host, "VIGIL FONT", NAME);
    if (!box)
        return;
    HBoxContainer *actions = window_kit::page_sheet(host);
    auto rule = window_kit::_row_label(host, RULE_LINE, ui_kit::FONT_SMALL, ui_kit::MUTED);
    rule->set_name("FontRule");
    rule->set_h_size_flags(EXPAND_FILL);
    rule->set_horizontal_alignment(TextAlign::Center);
    actions->add(std::move(rule));
    ScreenHost *h = &host;
    // The help page gets show as its way back, so the font is rebuilt on return.
    help_sheet::button(host, *box, HELP_PAGE, [h] { show(*h); });
    wb::header_chip(host, *box, OIL_ICON, double(oil), "Lantern Oil", "FontOil");
    window_kit::lead_art(*box, FONT_ART, 120, "FontArt");
    awakening_card(host, *box, db, state);
    // Cards follow the order of the content rows; basin_card itself decides whether a retired one
    // is left out.
    for (const vf::Basin &b : table.rows)
        basin_card(host, *box, db, state, b, table.basins_retired, depth, oil);
    box->add(wb::_spacer(0.2f));
}

} // namespace vigil_font_ui
