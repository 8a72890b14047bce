/*
 * Builds the Wyrmblood window in one of two forms. While a roll is waiting for a decision, show
 * hands over to choice_view, which sets the old page beside the new one; otherwise page_view draws
 * the tabs, the five statues, the totals, the awakening button and the two reroll buttons.
 * Rerolling and settling change the saved state, report the answer and call show, which then picks
 * the form that fits the new state. The chosen tab is the one thing kept outside the saved state,
 * in the host's meta.
 */
#include "screens/growth/wyrmblood_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/canvas.h"
#include "engine/text_layout.h"
#include "game/game_state.h"
#include "game/saved_state.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "screens/growth/wyrmblood_awakening_ui.h"
#include "trials/dungeons.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wyrmblood_ui {

namespace {

using relic_stage::value_text;

// Holds the zero-based index of the chosen tab. It is kept in the host's meta because the window's
// widgets are built anew by show.
constexpr const char *PAGE_KEY = "wyrmblood_page";
constexpr float STAGE_H = 580, CIRCLE_PX = 460, RADIUS = 190;
constexpr Vec2 STATUE_SIZE{124, 156};

// The pentagon's corners: STR at the top, HP upper left, CRI upper right, VIT lower left, LUK lower right.
Vec2 corner(std::string_view stat) {
    // Neighbouring corners of a pentagon are 72 degrees apart. The upper pair lies 72 degrees from
    // the top, at about 181 px across and 59 up; the lower pair lies 36 degrees from the bottom,
    // at about 112 across and 154 down.
    const float a72 = float(M_PI) * 0.4f, a36 = float(M_PI) * 0.2f;
    if (stat == "hp")
        return {-RADIUS * std::sin(a72), -RADIUS * std::cos(a72)};
    if (stat == "cri")
        return {RADIUS * std::sin(a72), -RADIUS * std::cos(a72)};
    if (stat == "vit")
        return {-RADIUS * std::sin(a36), RADIUS * std::cos(a36)};
    if (stat == "luk")
        return {RADIUS * std::sin(a36), RADIUS * std::cos(a36)};
    // The top is also where an id without a test above ends up, on the same spot as STR.
    return {0, -RADIUS};
}

// Takes the result of an action that has already run, reports it, then rebuilds the window from
// the changed state.
void rebuild_after(ScreenHost &host, const Dict &result, bool toast_success) {
    _answer(host, result, toast_success);
    show(host);
}

// A page's five values under the statues, or every one at 0 while no page is open.
void statues(ScreenHost &host, Control &stage, const wyrmblood::Content &table, const Dict *page, bool dim) {
    for (const std::string &stat : table.stats) {
        const int64_t points = page ? json::whole(*page, stat) : 0;
        // The second test matters when the table has no maximum: 0 points against a maximum of 0
        // would otherwise count as full and turn amber.
        const bool top = points >= table.max_per_stat && table.max_per_stat > 0;
        auto value = value_text(host, fill("%d / %d", {points, table.max_per_stat}),
                                top ? AMBER : ui_kit::BONE, "StatueValue");
        auto column = statue(host, stat, std::move(value), dim);
        column->set_name("Statue_" + stat);
        place(stage, std::move(column), corner(stat), STATUE_SIZE);
    }
}

// The heading adds up the shown page alone, while the lines below it come from `totals`. With a
// maximum of 20, five stats at 3, 5, 0, 12 and 20 give "40 / 100".
std::unique_ptr<VBoxContainer> centre_plate(ScreenHost &host, const wyrmblood::Content &table,
                                            const Dict &page, const Dict &totals) {
    auto plate = std::make_unique<VBoxContainer>("WyrmbloodPlate");
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->add_theme_constant_override("separation", 0);
    int64_t sum = 0;
    for (const std::string &stat : table.stats)
        sum += json::whole(page, stat);
    plate->add(value_text(host, fill("%d / %d", {sum, table.max_per_stat * int64_t(table.stats.size())}),
                          ui_kit::GOLD, "PlateSum", ui_kit::FONT_HEADER));
    for (const std::string &stat : table.stats)
        plate->add(value_text(
            host, std::string(look(stat).shown) + "  +" + std::to_string(json::whole(totals, stat)),
            ui_kit::GREEN, "PlateTotal_" + stat, ui_kit::FONT_SMALL));
    return plate;
}

void sealed_card(ScreenHost &host, Control &box) {
    const ContentDB *db = host.session().db();
    const dungeons::Dungeon *ember = dungeons::catalogue(db).find("unslain_ember");
    // The stage comes from the dungeon's own entry, so the card follows the content; 35 is used
    // when the catalogue has no such dungeon.
    const int64_t stage = ember ? ember->unlock_stage : 35;
    auto *card = box.add(window_kit::row_card());
    card->set_name("WyrmbloodSealed");
    card->tooltip = fill("Unslain Ember · Stage %d", {stage});
    auto *row = card->make_child<HBoxContainer>("SealedLine");
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", window_kit::ROW_GAP);
    row->add(_icon(BELL_ICON, 64));
    row->add(window_kit::glyph(window_kit::Glyph::Lock, 40, ui_kit::MUTED));
    row->add(value_text(host, fill("Stage %d", {stage}), ui_kit::BONE, "SealedStage", ui_kit::FONT_HEADER));
}

// The button leads to the awakening window whether open or not; `open` changes its look, tooltip
// and caption. The sealed form greys the picture, adds a lock and shows "IV" in place of the
// grade.
void awakening_button(ScreenHost &host, Control &box, bool open, int64_t grade) {
    auto *column = box.make_child<VBoxContainer>("WyrmbloodAwakenColumn");
    column->set_alignment(BoxAlign::Center);
    column->set_h_size_flags(SizeFlags{Place::Center, false});
    ScreenHost *h = &host;
    auto orb = widgets::small_button(
        host.kit(), "", [h] { wyrmblood_awakening_ui::show(*h); }, open, 104, 104);
    orb->set_name("WyrmbloodAwaken");
    orb->tooltip = open ? "AWAKENING" : "AWAKEN  ·  PAGE IV";
    auto *art = orb->add(_picture(host, CINDER_ICON, 72, EMBER));
    art->set_anchors_and_offsets_preset(LayoutPreset::Center);
    if (!open) {
        art->set_modulate(Color::bytes(0x80, 0x80, 0x80));
        auto *lock = orb->add(window_kit::glyph(window_kit::Glyph::Lock, 32, ui_kit::MUTED));
        lock->set_anchors_and_offsets_preset(LayoutPreset::BottomRight, 6);
    }
    column->add(std::move(orb));
    column->add(value_text(host, open ? fill("GRADE %d", {grade}) : std::string("IV"),
                           open ? ui_kit::GOLD : ui_kit::MUTED, "WyrmbloodGrade"));
}

// Draws the ordinary form of the window. With no page to show it stops after the dimmed statues
// and the sealed card, so the plate, the awakening button and the rerolls need a page.
void page_view(ScreenHost &host, VBoxContainer &box, HBoxContainer &actions, const wyrmblood::Content &table,
               const Dict &state, const Dict &record) {
    GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    const List &pages = json::list(record, "pages");
    const int64_t open = int64_t(pages.size());
    // The remembered index may lie beyond the pages this state has, so it is clamped before it is
    // used to index `pages`, and written back so that the next build starts from a valid tab.
    const int64_t shown = _clamped_page(page_index(host), open);
    host.meta()[PAGE_KEY] = shown;
    ScreenHost *h = &host;

    std::vector<std::string> labels, names;
    std::vector<bool> sealed;
    // There is one tab per unlock depth, and pages open from the front, so a tab is open when its
    // index is below the number of saved pages. With depths 10, 20 and 30 and one page open the
    // labels are "I", "Depth 20" and "Depth 30".
    for (size_t i = 0; i < table.page_unlock_depth.size(); ++i) {
        const bool is_open = int64_t(i) < open;
        labels.push_back(is_open ? numeral(int64_t(i) + 1) : fill("Depth %d", {table.page_unlock_depth[i]}));
        names.push_back("WyrmbloodTab" + std::to_string(i + 1));
        sealed.push_back(!is_open);
    }
    // With no page open -1 is passed, so that no tab is marked as chosen.
    HBoxContainer *tabs = window_kit::tab_bar(
        host, box, labels, open > 0 ? int(shown) : -1,
        [h](int i) {
            // The index must be stored before the rebuild, because show reads it back through
            // page_index.
            h->meta()[PAGE_KEY] = i;
            show(*h);
        },
        names, {}, sealed);
    // An open tab's label is a numeral, so its depth is kept in the tooltip. The children are
    // matched to the depths by position.
    for (size_t i = 0; i < table.page_unlock_depth.size(); ++i)
        if (auto *tab = dynamic_cast<Control *>(tabs->child(int(i))))
            tab->tooltip = fill("Depth %d", {table.page_unlock_depth[i]});

    // Null when no page is open or the entry is not an object. The pointer is good for this build
    // only, which is why the button callbacks below capture the index instead.
    const Dict *page =
        open > 0 && pages[size_t(shown)].is_object() ? &pages[size_t(shown)].get_object() : nullptr;
    auto *stage = box.add(circle_stage("WyrmbloodStage", STAGE_H, CIRCLE_PX, 0.55f));
    statues(host, *stage, table, page, !page);
    if (!page) {
        sealed_card(host, box);
        return;
    }
    place(*stage, centre_plate(host, table, *page, wyrmblood::totals(state)), {0, 0}, {170, 170});
    awakening_button(host, box, wyrmblood_awakening::unlocked(db, state),
                     wyrmblood_awakening::grade(db, state));

    const int64_t ash = json::whole(record, "ash");
    // The plain reroll is added first and the advanced one second. The price depends on the shown
    // page as well as on the kind, so it is worked out again when the tab changes.
    for (const bool advanced : {false, true}) {
        const int64_t price = wyrmblood::cost(db, shown, advanced);
        auto button = window_kit::price_button(
            host, advanced ? "EMBERFORGE" : "REROLL", ASH_ICON, BigNumber::short_text(double(price)),
            [h, shown, advanced] {
                if (GameState *g = h->session().game()) {
                    const Dict result = wyrmblood::reroll(*g, shown, advanced);
                    // A success is not announced, since the rebuilt window shows the outcome
                    // itself: the choice view if a roll is now pending, or else the page as it
                    // stands.
                    _answer(*h, result, false);
                    show(*h);
                }
            },
            advanced, advanced ? "WyrmbloodEmberforge" : "WyrmbloodReroll", ash < price || !game);
        price_amount_fix(*actions.add(std::move(button)));
    }
}

// Both sides of the choice come from here, so their rows match stat by stat; `fresh` changes the
// names, caption and colours.
std::unique_ptr<PanelContainer> choice_panel(ScreenHost &host, const wyrmblood::Content &table,
                                             const Dict &page, bool fresh) {
    auto panel = window_kit::row_card(fresh ? "ready" : "");
    panel->set_name(fresh ? "WyrmbloodNew" : "WyrmbloodOld");
    auto *column = panel->make_child<VBoxContainer>("ChoiceRows");
    column->set_mouse_filter(MouseFilter::Pass);
    column->add(value_text(host, fresh ? "NEW" : "OLD", fresh ? ui_kit::GOLD : ui_kit::MUTED, "ChoiceCaption",
                           ui_kit::FONT_HEADER));
    for (const std::string &stat : table.stats) {
        const StatLook l = look(stat);
        auto *row = column->make_child<HBoxContainer>("ChoiceRow_" + stat);
        row->set_mouse_filter(MouseFilter::Pass);
        row->add_theme_constant_override("separation", 10);
        auto *icon = row->add(stat_icon(host, stat, 40));
        // The icon takes the pointer itself because the tip with the stat's name is attached to
        // it, not to the row.
        icon->set_mouse_filter(MouseFilter::Stop);
        window_kit::tip(*icon, std::string(l.icon), std::string(l.shown));
        auto name = value_text(host, std::string(l.shown), ui_kit::BONE, "ChoiceStat");
        // The least widths of the name here and the number below keep the bars the same length
        // from row to row and across the two panels, as long as the texts fit in them.
        name->set_custom_minimum_size({64, 0});
        row->add(std::move(name));
        const int64_t v = json::whole(page, stat);
        // Both panels measure against the same maximum, so the bar lengths can be compared
        // directly: 15 of 20 fills three quarters in either one.
        auto *bar = row->add(std::make_unique<EmberBar>(v, table.max_per_stat, fresh ? NEW_BAR : OLD_BAR));
        bar->set_h_size_flags(EXPAND_FILL);
        auto value = value_text(host, std::to_string(v), ui_kit::BONE, "ChoiceValue");
        value->set_custom_minimum_size({40, 0});
        row->add(std::move(value));
    }
    return panel;
}

// Offers just the two ways to settle. No tabs or reroll buttons are built here, so this window
// allows no further roll until the pending one is decided.
void choice_view(ScreenHost &host, VBoxContainer &box, HBoxContainer &actions,
                 const wyrmblood::Content &table, const Dict &record, const wyrmblood::Pending &pending) {
    box.add(value_text(host, "PAGE " + numeral(pending.page + 1), ui_kit::GOLD, "WyrmbloodChoiceHeading",
                       ui_kit::FONT_HEADER));
    const List &pages = json::list(record, "pages");
    // Falls back to an empty page when the index has no usable entry. The cast to an unsigned type
    // turns a negative index into a huge one, so the single size test covers both ends.
    const Dict old = size_t(pending.page) < pages.size() && pages[size_t(pending.page)].is_object()
                         ? pages[size_t(pending.page)].get_object()
                         : Dict{};
    box.add(choice_panel(host, table, old, false));
    box.add(choice_panel(host, table, pending.roll, true));
    ScreenHost *h = &host;
    // Builds KEEP OLD first, then KEEP NEW; the flag goes straight to settle, which decides what
    // becomes of the roll.
    for (const bool keep_new : {false, true}) {
        auto button = widgets::small_button(
            host.kit(), keep_new ? "KEEP NEW" : "KEEP OLD",
            [h, keep_new] {
                if (GameState *g = h->session().game())
                    rebuild_after(*h, wyrmblood::settle(*g, keep_new), true);
            },
            keep_new, window_kit::SYSTEM_ACTION_MIN.x, window_kit::SYSTEM_ACTION_MIN.y);
        button->set_name(keep_new ? "WyrmbloodKeepNew" : "WyrmbloodKeepOld");
        actions.add(std::move(button));
    }
}

} // namespace

// Takes a page number counted from 1, so callers holding an index add one. 4 gives "IV"; numbers
// outside 1 to 5, such as 0 or 6, come out as digits.
std::string numeral(int64_t page) {
    static constexpr std::array<const char *, 5> NUMERALS = {"I", "II", "III", "IV", "V"};
    return page >= 1 && page <= 5 ? NUMERALS[size_t(page - 1)] : std::to_string(page);
}

bool has_page(const Dict &state) {
    return !json::list(wyrmblood::view(state), "pages").empty();
}

// A waiting roll counts at once, whatever the ash. Otherwise the ash must cover a plain reroll of
// the first page, and a page must exist to spend it on: 120 ash against a price of 100 is true
// with a page and false without one.
bool needs_attention(const ContentDB *db, const Dict &state) {
    if (wyrmblood::pending(db, state))
        return true;
    const Dict &record = wyrmblood::view(state);
    return has_page(state) && json::whole(record, "ash") >= wyrmblood::cost(db, 0, false);
}

// The raw stored index, 0 before a tab has been chosen. It is not checked against the open pages,
// so pass it through _clamped_page before indexing.
int64_t page_index(const ScreenHost &host) {
    return json::whole(host.meta(), PAGE_KEY, 0);
}

int64_t _clamped_page(int64_t wanted, int64_t open) {
    // The empty case has to come first, because std::clamp with an upper bound of -1 below its
    // lower bound of 0 is undefined. With 3 pages open, 4 becomes 2 and -1 becomes 0.
    return open <= 0 ? 0 : std::clamp<int64_t>(wanted, 0, open - 1);
}

// The one entry point for both forms. The help button and the ash chip are added before the
// branch, so they are there in either form.
void show(ScreenHost &host) {
    const Dict *state = relic_stage::_state(host);
    if (!state)
        return;
    const ContentDB *db = host.session().db();
    const wyrmblood::Content &table = wyrmblood::doc(db);
    const Dict &record = wyrmblood::view(*state);
    VBoxContainer *box = window_kit::window(host, "WYRMBLOOD", NAME);
    if (!box)
        return;
    HBoxContainer *actions = window_kit::page_sheet(host);
    ScreenHost *h = &host;
    help_sheet::button(host, *box, HELP_PAGE, [h] { show(*h); });
    header_chip(host, *box, ASH_ICON, double(json::whole(record, "ash")), "Wyrmheart Ash", "WyrmbloodAsh");
    // The pending roll is tested on every build, so a choice left open comes back when the window
    // is shown again.
    if (const auto pending = wyrmblood::pending(db, *state)) {
        choice_view(host, *box, *actions, table, record, *pending);
        return;
    }
    page_view(host, *box, *actions, table, *state, record);
}

// Brings up the choice form by really changing the game: it grants the price of an advanced reroll
// of the first page, along with the first unlock depth, and then rolls.
void show_choice_sample(ScreenHost &host) {
    GameState *game = host.session().game();
    if (game) {
        const ContentDB *db = host.session().db();
        const wyrmblood::Content &table = wyrmblood::doc(db);
        // Nothing is granted or rolled while a choice is already waiting, so showing the sample
        // again does not add another. The second test protects front(), which must not be called
        // on an empty list.
        if (!wyrmblood::pending(db, game->state()) && !table.page_unlock_depth.empty()) {
            wyrmblood::credit(*game, double(wyrmblood::cost(db, 0, true)), table.page_unlock_depth.front());
            wyrmblood::reroll(*game, 0, true);
        }
    }
    show(host);
}

} // namespace wyrmblood_ui
