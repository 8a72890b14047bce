/*
 * Draws the orb window and the windows opened from it, and hands the player's taps to the
 * umbral_orb rules. The orb window is rebuilt whole from the game's record each time it is shown.
 * View buttons change the choices kept for the host and show it again; rule buttons pass their
 * result through one handler that gives the cue, refreshes the HUD and opens the next window. A
 * successful summon goes to the reveal instead, which can repeat it or return. Pending pieces are
 * addressed by list position, so a window must be rebuilt after the list changes.
 */
#include "screens/relics/umbral_orb_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/relics/umbral_orb_parts.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/icon_help.h"
#include "ui/option_lines_ui.h"
#include "ui/scene_art.h"
#include "ui/screen_host.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace umbral_orb_ui {

namespace {

namespace uo = umbral_orb;
using namespace parts;

constexpr const char *ORB_HELP =
    "Summon pieces with Umbral Mana.\n"
    "Equip four pieces: each adds element damage and amplify lines.\n"
    "Summons fill the orb's level bar; levels open the anvil (dismantle filter) and the four-piece icon "
    "(resonance).\n"
    "New pieces: a green arrow beats the equipped one; Equip best and Dismantle handle many at once.\n"
    "Obtain gives more Umbral Mana once a day.";
constexpr const char *MANA_LINE = "Each summon spends it. Obtain gives more once a day.";
constexpr const char *FILTER_LINE =
    "Pieces that do not meet the conditions are dismantled right after summoning.";
constexpr const char *RESONANCE_LINE =
    "The four pieces' total level opens resonance nodes: ATK, HP and amplify for every attribute.";
constexpr const char *NO_MANA = "Not enough Umbral Mana.";
constexpr const char *DISMANTLE_TITLE = "DISMANTLE PIECES";
constexpr float WORN_PX = 120;
constexpr float GRID_PX = 104;
constexpr int GRID_COLUMNS = 5;
constexpr float TOOL_PX = 56;

// Both members point at string literals, so they stay valid for the whole run and the table can be
// constexpr.
struct PieceName {
    std::string_view id;
    const char *name;
};
constexpr PieceName PIECE_NAMES[] = {{"bracelet", "Gale Bracelet"},
                                     {"earrings", "Stone Earrings"},
                                     {"ring", "Ember Ring"},
                                     {"pendant", "Tide Pendant"}};

// Runs after a rule has had its chance to change the game: from _act, after a successful summon,
// and from show when finish reports a change.
void orb_refresh(ScreenHost &host) {
    host.session().clear_page_signature();
    host.session()._update_hud();
}

// The rank is the type's position in the content. An unknown id gets the list's size, so with four
// types it ranks 4 and sorts behind 0 to 3.
int64_t type_rank(const uo::Content &c, std::string_view id) {
    for (size_t i = 0; i < c.types.size(); ++i)
        if (c.types[i].id == id)
            return int64_t(i);
    return int64_t(c.types.size());
}

// A slot counts as worn only when its saved value is an object; a missing key or a null gives the
// empty tile. detail makes the same test, so a worn tile opens a window there.
Control *stage_card(ScreenHost &host, Control &parent, const uo::Content &c, const Dict &slots,
                    const std::string &type) {
    const Value *saved = slots.if_contains(type);
    const bool worn = saved && saved->is_object();
    const uo::Piece piece = worn ? uo::piece_of(*saved) : uo::Piece{};
    auto tile = piece_tile(host, c, type, worn ? &piece : nullptr, WORN_PX);
    tile->set_name("UmbralWorn_" + type);
    // piece_tile leaves the tile ignoring the mouse, so without this the tap handler below would
    // get nothing. Its containers still ignore it, which lets a tap reach the tile.
    tile->set_mouse_filter(MouseFilter::Stop);
    tile->tooltip = piece_name(type);
    // The type is captured by copy, since the reference belongs to the caller. An empty slot has
    // no piece to detail and opens the icon help instead.
    if (worn)
        window_kit::tap_only(*tile, [&host, type] { detail(host, type); });
    else
        window_kit::tap_only(
            *tile, [&host, type] { icon_help::open(host, parts::piece_icon(type), piece_name(type), ""); });
    return parent.add(std::move(tile));
}

void orb_stage(ScreenHost &host, GameState &game, VBoxContainer &box, const uo::Content &c,
               const Dict &record, bool tall) {
    PanelContainer *stage =
        scene_art::framed(host, box, "UmbralStage", tall ? 400 : 300, STAGE_ART, "UmbralStageArt");
    auto *row = stage->make_child<HBoxContainer>("UmbralStageRow");
    row->add_theme_constant_override("separation", ui_kit::GAP);
    auto *left = row->make_child<VBoxContainer>("UmbralStageLeft");
    left->set_alignment(BoxAlign::Center);
    auto *middle = row->make_child<VBoxContainer>("UmbralStageMiddle");
    middle->set_h_size_flags(EXPAND_FILL);
    middle->set_alignment(BoxAlign::Center);
    auto *right = row->make_child<VBoxContainer>("UmbralStageRight");
    right->set_alignment(BoxAlign::Center);
    const Dict &slots = json::rec(record, "slots");
    // The split is by id: bracelet and ring go left and whatever else the content lists goes
    // right. Within a column the content's order is kept.
    for (const uo::PieceType &t : c.types)
        stage_card(host, t.id == "bracelet" || t.id == "ring" ? *left : *right, c, slots, t.id);
    auto *orb = middle->make_child<CenterContainer>("UmbralStageOrb");
    orb->set_mouse_filter(MouseFilter::Ignore);
    orb->add_child(window_kit::_art(window_kit::Icon(ORB_ICON), tall ? 150 : 110));
    // With nothing affordable the count is left out, so a zero is not shown under the orb.
    if (const int64_t can = uo::affordable(game); can > 0) {
        auto times = text(host, fill("×%d", {can}), ui_kit::FONT_HEADER, ui_kit::GOLD, "UmbralAffordable");
        times->set_horizontal_alignment(TextAlign::Center);
        middle->add_child(std::move(times));
    }
}

// A tool of the level card: open from its level on, else greyed with its level and explained.
Button *orb_tool(ScreenHost &host, Control &parent, const char *name, const std::string &title,
                 const std::string &caption, const std::string &line, const window_kit::Icon &icon,
                 int64_t opens, int64_t level, std::function<void()> open, bool dot) {
    auto *column = parent.make_child<VBoxContainer>(std::string(name) + "Tool");
    column->add_theme_constant_override("separation", 2);
    // Decided once, when the card is built, and captured by the button. A level gained later
    // unlocks the tool at the next rebuild.
    const bool is_open = level >= opens;
    // A locked tool is faded but not disabled, because its tap still has to work: it plays the
    // error cue and tells at which level the tool opens.
    Button *b = button(
        host, *column, "", name,
        [&host, is_open, icon, title, line, opens, open = std::move(open)] {
            if (is_open) {
                open();
                return;
            }
            host.feedback().play_ui_cue("error");
            icon_help::open(host, icon, title, fill("Opens at Umbral Orb Lv.%d.", {opens}) + " " + line);
        },
        false, TOOL_PX, TOOL_PX);
    button_icon(host, *b, icon);
    b->tooltip = title;
    if (!is_open) {
        b->set_modulate(Color(1, 1, 1, 0.45f));
        auto lock =
            text(host, fill("Lv.%d", {opens}), ui_kit::FONT_BADGE, ui_kit::GOLD, std::string(name) + "Lock");
        lock->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(lock));
    } else {
        // An open tool shows its caption where a locked one shows its level. The caption may be a
        // little wider than the button: 56 + 16 = 72.
        auto cap = text(host, caption, ui_kit::FONT_BADGE, ui_kit::MUTED, std::string(name) + "Caption");
        cap->set_horizontal_alignment(TextAlign::Center);
        ui_kit::fit_font(*cap, caption, TOOL_PX + 16, ui_kit::FONT_BADGE, 11);
        column->add_child(std::move(cap));
        // The dot is drawn only in this branch, so a locked tool shows none even if the caller
        // asked for it.
        if (dot)
            ui_kit::red_dot(*b);
    }
    return b;
}

void level_card(ScreenHost &host, GameState &game, VBoxContainer &box, const uo::Content &c,
                const Dict &record) {
    const int64_t level = uo::level(game.state(), c);
    auto *card = box.make_child<PanelContainer>("UmbralLevelCard");
    card->add_theme_stylebox_override("panel", window_kit::_cell_style());
    auto *row = card->make_child<HBoxContainer>("UmbralLevelRow");
    row->add_theme_constant_override("separation", ui_kit::GAP);
    orb_tool(
        host, *row, "UmbralFilterTool", "Dismantle filter", "Filter", FILTER_LINE,
        window_kit::Icon(FILTER_ICON), c.open.filter, level, [&host] { filter_panel(host); }, false);
    auto *middle = row->make_child<VBoxContainer>("UmbralLevelMiddle");
    middle->set_h_size_flags(EXPAND_FILL);
    middle->add_child(text(host, fill("Lv.%d", {level}), ui_kit::FONT_HEADER, ui_kit::GOLD, "UmbralLevel"));
    const double need = c.row(level).need;
    const double used = json::num(record, "used");
    // A level without a need counts as full, which also avoids dividing by zero. Otherwise 30 used
    // of 120 gives 0.25, and use beyond the need stays at 1.
    const double part = need > 0 ? std::clamp(used / need, 0.0, 1.0) : 1.0;
    // The percent is cut, not rounded, so 99.6 reads 99% and a nearly full bar does not claim
    // 100%. The tiny addition repairs binary fractions: 0.29 * 100 comes out just under 29 and
    // would otherwise read 28%.
    auto bar = window_kit::value_bar(host, part, 1.0, window_kit::BAR_FILL,
                                     fill("%d%%", {int64_t(std::floor(part * 100.0 + 1e-9))}));
    bar->set_name("UmbralLevelBar");
    bar->set_custom_minimum_size({0, 32});
    middle->add_child(std::move(bar));
    Button *info = button(
        host, *row, "i", "UmbralLevelInfo", [&host] { level_panel(host); }, false, window_kit::HELP_SIDE,
        window_kit::HELP_SIDE);
    info->set_v_size_flags(SizeFlags{Place::Center, false});
    if (uo::level_state(game) != uo::LevelState::Idle)
        ui_kit::red_dot(*info);
    // The four piece arts stand for resonance; the orb's own picture when they are missing.
    const window_kit::Icon cluster =
        c.types.empty() ? window_kit::Icon(ORB_ICON) : piece_icon(c.types.front().id);
    // The level is tested first, so the nodes are looked up only once resonance is open.
    const bool node_ready = level >= c.open.resonance && !uo::resonance_ready(c, game.state()).empty();
    orb_tool(
        host, *row, "UmbralResonanceTool", "Resonance", "Resonance", RESONANCE_LINE, cluster,
        c.open.resonance, level, [&host] { resonance_panel(host); }, node_ready);
}

// Adds nothing until the orb reaches the level that opens this value. The two percents are cut by
// whole, so 12.9 reads 12.
void owned_line(ScreenHost &host, const GameState &game, VBoxContainer &box, const uo::Content &c) {
    if (uo::level(game.state(), c) < c.open.owned_value)
        return;
    const uo::OwnedValue v = uo::owned_value(c, game.state());
    auto line = window_kit::_row_label(host,
                                       fill("Owned value · Mythic %d/4 · Main +%d%% · Amplify all +%d%%",
                                            {v.mythic, whole(v.main), whole(v.all)}),
                                       ui_kit::FONT_SMALL, ui_kit::MUTED);
    line->set_name("UmbralOwnedValue");
    line->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(line));
}

// The buttons work the same way: change the kept choices, then call show, which builds the window
// again with the new selection. The callbacks fetch the choices themselves and touch no widget
// from this build.
void pending_tools(ScreenHost &host, VBoxContainer &section, const uo::Content &c) {
    Choices &ch = choices(host);
    auto *tools = section.make_child<HBoxContainer>("UmbralPendingTools");
    tools->add_theme_constant_override("separation", 6);
    // An unrecognised sort reads "By rarity", in step with pending_view, whose last branch sorts
    // by power for the same values.
    const std::string sort = ch.sort == "type" ? "By type" : ch.sort == "newest" ? "Newest" : "By rarity";
    button(
        host, *tools, sort, "UmbralSort",
        [&host] {
            Choices &k = choices(host);
            // Finds the current sort and steps to the one after it, wrapping from the last to the
            // first. A value not in the list leaves the index at the list's size, and the modulo
            // still brings the step back into range.
            size_t at = 0;
            while (at < SORTS.size() && SORTS[at] != k.sort)
                ++at;
            k.sort = std::string(SORTS[(at + 1) % SORTS.size()]);
            show(host);
        },
        false, 120, ui_kit::CONTROL_SM);
    button(
        host, *tools, "All", "UmbralTypeAll",
        [&host] {
            choices(host).type.clear();
            show(host);
        },
        ch.type.empty(), 56, ui_kit::CONTROL_SM);
    for (const uo::PieceType &t : c.types) {
        const std::string id = t.id;
        Button *b = button(
            host, *tools, "", "UmbralType_" + id,
            [&host, id] {
                Choices &k = choices(host);
                // Tapping the chosen type again clears the filter, the same as the All button.
                k.type = k.type == id ? std::string() : id;
                show(host);
            },
            ch.type == id, ui_kit::CONTROL_SM, ui_kit::CONTROL_SM);
        button_icon(host, *b, element_icon(t.element));
        b->tooltip = piece_name(id);
        // The other types fade only while one is chosen; with All in force they stay at full
        // strength.
        if (!ch.type.empty() && ch.type != id)
            b->set_modulate(Color(1, 1, 1, 0.45f));
    }
    auto *spacer = tools->make_child<Control>("UmbralToolsSpacer");
    spacer->set_h_size_flags(EXPAND_FILL);
    spacer->set_mouse_filter(MouseFilter::Ignore);
    button(
        host, *tools, fill("%s+", {uo::grade_name(c, ch.min_grade)}), "UmbralGradeShown",
        [&host] {
            Choices &k = choices(host);
            // Steps the lowest shown grade up by one and wraps from Mythic to 0, where the filter
            // lets every grade from 0 up through.
            k.min_grade = k.min_grade >= uo::MYTHIC ? 0 : k.min_grade + 1;
            show(host);
        },
        ch.min_grade > 0, 110, ui_kit::CONTROL_SM);
}

// With no new pieces the section, tools included, is left out. When pieces exist but the filters
// hide them, the tools stay above an empty grid, so the player can still widen the filters.
void pending_section(ScreenHost &host, VBoxContainer &box, const uo::Content &c, const Dict &record) {
    const List &pending = json::list(record, "pending");
    if (pending.empty())
        return;
    auto *section = box.make_child<VBoxContainer>("UmbralPending");
    section->add_theme_constant_override("separation", 6);
    auto *head = section->make_child<HBoxContainer>("UmbralPendingHead");
    head->add_theme_constant_override("separation", ui_kit::GAP);
    // Counts the whole pending list, not the filtered view, so it can be higher than what the grid
    // shows.
    auto count = text(host, fill("New pieces · %d", {int64_t(pending.size())}), ui_kit::FONT_BODY,
                      ui_kit::GOLD, "UmbralPendingCount");
    count->set_h_size_flags(EXPAND_FILL);
    count->set_v_size_flags(SizeFlags{Place::Center, false});
    head->add_child(std::move(count));
    // Looks through the unfiltered list, because equip_best is given the game and not the view
    // choices. A better piece hidden by a filter therefore still enables the button.
    bool any_better = false;
    for (const Value &v : pending)
        any_better = any_better || uo::better_than_equipped(c, record, uo::piece_of(v));
    Button *best = button(
        host, *head, "Equip best", "UmbralEquipBest",
        [&host] {
            if (GameState *g = game_of(host))
                _act(host, uo::equip_best(*g), [&host] { show(host); });
        },
        any_better, 150, ui_kit::CONTROL_SM);
    best->set_disabled(!any_better);
    button(
        host, *head, "Dismantle", "UmbralDismantleOpen", [&host] { dismantle_window(host); }, false, 150,
        ui_kit::CONTROL_SM);
    pending_tools(host, *section, c);

    auto *scroll = section->make_child<ScrollContainer>("UmbralPendingScroll");
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    // Room for two rows of tiles and the gap between them: 2 * (104 + 48) + 8 = 312. Further rows
    // are reached by scrolling.
    scroll->set_custom_minimum_size({0, 2 * (GRID_PX + 48) + 8});
    auto *grid = scroll->make_child<GridContainer>("UmbralPendingGrid");
    grid->set_columns(GRID_COLUMNS);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    // The stacks live only as long as this loop. The tile reads its piece while being built, and
    // the tap handler must keep a plain index, never a reference to the stack.
    for (const uo::Stack &s : pending_view(c, record, choices(host))) {
        // The first index stands for the whole stack: it names the tile and is the one
        // pending_detail opens. Equip and Dismantle there are called with that single index, not
        // with the stack.
        const int64_t first = s.indices.front();
        auto tile = piece_tile(host, c, s.item.type, &s.item, GRID_PX);
        tile->set_name(fill("UmbralPending_%d", {first}));
        tile->set_mouse_filter(MouseFilter::Stop);
        tile->tooltip = piece_name(s.item.type);
        window_kit::tap_only(*tile, [&host, first] { pending_detail(host, first); });
        // The tile's inner row is found by the name piece_tile gave it. The cast relies on that
        // node being a Control, as the row container is.
        if (auto *top = tile->find("UmbralTileTop")) {
            if (uo::better_than_equipped(c, record, s.item)) {
                auto arrow = text(host, "▲", ui_kit::FONT_BADGE, ui_kit::GREEN, "UmbralBetter");
                static_cast<Control *>(top)->add_child(std::move(arrow));
            }
        }
        // A single piece carries no count; three equal ones read ×3 at the foot of the tile.
        if (s.indices.size() > 1) {
            auto copies = text(host, fill("×%d", {int64_t(s.indices.size())}), ui_kit::FONT_BADGE,
                               ui_kit::BONE, "UmbralCopies");
            copies->set_horizontal_alignment(TextAlign::Right);
            if (auto *column = tile->find("UmbralTileColumn"))
                static_cast<Control *>(column)->add_child(std::move(copies));
        }
        grid->add_child(std::move(tile));
    }
}

// The button and the reveal's repeat entry both come here. The result's ok flag decides: a refusal
// goes through _act for its message and back to the orb window, while a success refreshes the HUD
// before the reveal covers it.
void do_summon(ScreenHost &host, int64_t count) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const Dict result = uo::summon(*game, count);
    if (!json::flag(result, "ok")) {
        _act(host, result, [&host] { show(host); });
        return;
    }
    orb_refresh(host);
    reveal(host, result, count);
}

void action_bar(ScreenHost &host, GameState &game, HBoxContainer &actions) {
    Choices &ch = choices(host);
    // One affordable summon is enough to enable the button, whatever count is chosen. The repeat
    // entry in reveal is stricter and asks for the full count.
    const bool can = uo::affordable(game) > 0;
    // Copied so that a tap summons the number printed on the button.
    const int64_t count = ch.count;
    auto summon = widgets::small_button(
        host.kit(), fill("Summon x%d", {count}), [&host, count] { do_summon(host, count); }, can, 220, 80);
    summon->set_name("UmbralSummon");
    summon->set_disabled(!can);
    if (!can)
        summon->tooltip = NO_MANA;
    actions.add_child(std::move(summon));
    // The Amount button shows the count it will switch to, not the current one, which is on the
    // Summon button.
    const int64_t next = next_count(count);
    auto amount = window_kit::price_button(
        host, "Amount", window_kit::Icon(), fill("×%d", {next}),
        [&host, next] {
            choices(host).count = next;
            show(host);
        },
        false, "UmbralAmount", false, 180, 80);
    amount->tooltip = fill("Summon count: ×%d", {next});
    actions.add_child(std::move(amount));
    auto obtain = widgets::small_button(
        host.kit(), "Obtain", [&host] { mana_panel(host); }, false, 180, 80);
    obtain->set_name("UmbralObtain");
    if (uo::mana_ready(game))
        ui_kit::red_dot(*obtain);
    actions.add_child(std::move(obtain));
}

} // namespace

// The reference leads to the object kept for this host, so a write through it is what the next
// show reads.
Choices &choices(ScreenHost &host) {
    return option_lines_ui::kept<Choices>(host, "UmbralOrbChoices");
}

// An id without an entry is shown as it is, so a type new to the content still gets a readable
// tile and tooltip.
std::string piece_name(std::string_view type_id) {
    for (const PieceName &p : PIECE_NAMES)
        if (p.id == type_id)
            return p.name;
    return std::string(type_id);
}

// A grade below 0 takes the first colour and one past the end takes the last. The clamp works on
// the signed value, since a negative one cast to size_t would become a huge index.
Color grade_color(int64_t grade) {
    return GRADE_COLORS[size_t(std::clamp<int64_t>(grade, 0, int64_t(GRADE_COLORS.size()) - 1))];
}

// Compares exactly, so a line gets its own colour only when its value is the very number in the
// content's list. Other values, and list entries beyond the number of colours, fall back to the
// first colour.
Color tier_color(const uo::Content &content, double value) {
    for (size_t i = 0; i < content.option_values.size() && i < TIER_COLORS.size(); ++i)
        if (content.option_values[i] == value)
            return TIER_COLORS[i];
    return TIER_COLORS[0];
}

// Below 100000 the number is written whole with its fraction cut, so 99999.9 reads 99999; from
// there on the short form takes over. Non-finite values leave first because they must not reach
// the integer cast.
std::string value_text(double value) {
    if (!std::isfinite(value))
        return BigNumber::short_text(value);
    return value >= 100000.0 ? BigNumber::short_text(value) : fill("%d", {int64_t(value)});
}

// Counting rows from 0, row + 3 is the lower edge of the second row after the given one. The
// offset puts that edge at the bottom of a view PATH_ROWS high, and stays 0 for rows near the top,
// where it would turn negative.
float path_offset(int64_t row) {
    return std::max(0.0f, float(row + 3) * PATH_ROW - float(PATH_ROWS) * PATH_ROW);
}

// Goes to the following entry of COUNTS and wraps after the last. A count that is not in the list
// restarts at the first.
int64_t next_count(int64_t count) {
    for (size_t i = 0; i < COUNTS.size(); ++i)
        if (COUNTS[i] == count)
            return COUNTS[(i + 1) % COUNTS.size()];
    return COUNTS[0];
}

std::vector<uo::Stack> pending_view(const uo::Content &content, const Dict &record, const Choices &choices) {
    std::vector<uo::Stack> out;
    // A stack must pass both filters. An empty type accepts every type, while the grade test
    // includes the lowest chosen grade itself.
    for (uo::Stack &s : uo::stacks(json::list(record, "pending")))
        if ((choices.type.empty() || s.item.type == choices.type) && s.item.grade >= choices.min_grade)
            out.push_back(std::move(s));
    // Strictly greater, as the sort requires: two stacks of equal power are then equivalent, and
    // the stable sort leaves them in the order stacks gave them.
    const auto stronger = [&content](const uo::Stack &a, const uo::Stack &b) {
        return uo::power(content, a.item) > uo::power(content, b.item);
    };
    if (choices.sort == "newest")
        std::stable_sort(out.begin(), out.end(), [](const uo::Stack &a, const uo::Stack &b) {
            // The last index stands for the newest copy, so a stack with indices 0 and 5 comes
            // before a single piece at 3.
            return a.indices.back() > b.indices.back();
        });
    else if (choices.sort == "type")
        std::stable_sort(out.begin(), out.end(), [&](const uo::Stack &a, const uo::Stack &b) {
            // Content order decides between types, and power decides only within the same type.
            const int64_t ra = type_rank(content, a.item.type), rb = type_rank(content, b.item.type);
            return ra != rb ? ra < rb : stronger(a, b);
        });
    else
        std::stable_sort(out.begin(), out.end(), stronger);
    return out;
}

// Puts an example record into the loaded game so the windows have something to draw. It writes
// over the orb's record, and does nothing when the content has no types or no levels, since the
// code below indexes both.
void _sample(ScreenHost &host) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    if (c.types.empty() || c.levels() == 0)
        return;
    // High enough for the owned value line to appear, and at least 1. The table's length is
    // applied last and wins: an opening level of 8 with only 5 levels gives 5.
    const int64_t level = std::min<int64_t>(std::max<int64_t>(c.open.owned_value, 1), c.levels());
    // The type index wraps round the list, but the grade is used directly and must be a valid
    // index into the grades. The base value rises by 6 a grade: grade 2 gives 20 + 12 = 32.
    const auto make = [&c, level](size_t type, int64_t grade, int64_t awaken) {
        uo::Piece p{c.types[type % c.types.size()].id, grade, level, 20.0 + 6.0 * double(grade), {}, awaken};
        // Elements repeat when a grade has more lines than the list is long. The empty test ends
        // the loop before the modulo could divide by zero.
        for (int64_t i = 0; i < c.grades[size_t(grade)].options && !c.option_elements.empty(); ++i)
            p.options.push_back(
                {c.option_elements[size_t(i) % c.option_elements.size()],
                 c.option_values.empty() ? 1.0 : c.option_values[size_t(grade) % c.option_values.size()]});
        return uo::to_json(p);
    };
    Dict record = uo::view(game->state());
    record["level"] = level;
    record["mana"] = c.row(level).cost * 12.0;
    // Sets the level bar to 40 percent, so it shows a part-filled state.
    record["used"] = c.row(level).need * 0.4;
    record["fragments"] = 40;
    Dict slots;
    // The first type is an awakened Mythic and each later one is a grade lower, which shows
    // several frame colours at once. The grade must not fall below 0, so this allows at most
    // MYTHIC + 1 types.
    for (size_t t = 0; t < c.types.size(); ++t)
        slots[c.types[t].id] = make(t, uo::MYTHIC - int64_t(t), t == 0 ? 1 : 0);
    record["slots"] = std::move(slots);
    List pending;
    // One new piece of each grade. The grade also serves as the type index, which make wraps round
    // the list.
    for (int64_t g = 0; g < uo::GRADES; ++g)
        pending.emplace_back(make(size_t(g), g, 0));
    record["pending"] = std::move(pending);
    if (!c.resonance.empty())
        record["resonance"] = List{0};
    // The first mana entry's stage is the least the sample needs. Taking the larger of it and the
    // saved highest stage below means existing progress is not lowered.
    const int64_t stage = c.mana.empty() ? 1 : c.mana.front().stage;
    scene_seed::apply(*game,
                      Dict{{"highest_stage", std::max(stage, json::whole(game->state(), "highest_stage"))},
                           {std::string(uo::KEY), std::move(record)}});
}

// The common end of a rule call. The follow-up runs after a failure too, so the window is redrawn
// from the real state either way. It comes after the refresh and last of all, since it usually
// replaces the window the tap came from.
void _act(ScreenHost &host, const Dict &result, std::function<void()> after) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "click" : "error");
    // A failure without a message gives just the error cue, not an empty toast.
    if (!ok)
        if (const std::string message = json::text(result, "message"); !message.empty())
            host.feedback()._toast_message(message);
    orb_refresh(host);
    if (after)
        after();
}

void show(ScreenHost &host) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    // finish may change the game, so it runs before the record and the level are read; otherwise
    // this build would draw the state from before it.
    if (uo::finish(*game))
        orb_refresh(host);
    // The helpers below all get this one record, so the stage, the level card and the pending grid
    // agree with each other.
    const Dict record = uo::view(game->state());
    const int64_t level = uo::level(game->state(), c);
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->set_meta("own_controls", true);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    HBoxContainer *actions = window_kit::page_sheet(host);
    window_kit::system_backdrop(host, BACKDROP);

    auto *strip = box->make_child<HBoxContainer>("UmbralManaStrip");
    strip->add_theme_constant_override("separation", ui_kit::GAP);
    auto *mana_icon = strip->make_child<CenterContainer>("UmbralManaIcon");
    mana_icon->set_mouse_filter(MouseFilter::Stop);
    mana_icon->add_child(window_kit::_art(window_kit::Icon(MANA_ICON), window_kit::WALLET_ICON));
    window_kit::tip(*mana_icon, window_kit::Icon(MANA_ICON), "Umbral Mana", MANA_LINE);
    auto mana = text(host, BigNumber::short_text(json::num(record, "mana")), ui_kit::FONT_HEADER,
                     ui_kit::BONE, "UmbralMana");
    mana->set_v_size_flags(SizeFlags{Place::Center, false});
    mana->set_h_size_flags(EXPAND_FILL);
    strip->add_child(std::move(mana));
    const int64_t fragments = json::whole(record, "fragments");
    // Fragments appear as soon as the player has some. Once awakening is open they appear even at
    // zero, since the price then matters.
    if (fragments > 0 || level >= c.open.awaken)
        window_kit::header_wallet(host, window_kit::Icon(FRAGMENT_ICON), double(fragments),
                                  "Umbral Fragments", "UmbralFragments");
    window_kit::help_note(host, *box, ORB_HELP,
                          {window_kit::Icon(ORB_ICON), piece_icon("pendant"), window_kit::Icon(FILTER_ICON),
                           window_kit::Icon(MANA_ICON)});

    // The stage is 400 high when there are no new pieces and 300 when there are, which leaves more
    // room for the grid.
    const bool any_pending = !json::list(record, "pending").empty();
    orb_stage(host, *game, *box, c, record, !any_pending);
    level_card(host, *game, *box, c, record);
    owned_line(host, *game, *box, c);
    pending_section(host, *box, c, record);
    // The sheet may give no action row, and the window is then drawn without the bottom buttons.
    if (actions)
        action_bar(host, *game, *actions);
}

// Expects a summon that has already been carried out: the pieces come from its result, while the
// price and what is affordable are read from the game as it stands after paying.
void reveal(ScreenHost &host, const Dict &result, int64_t count) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    std::vector<summon_reveal::Row> rows;
    for (const Value &v : json::list(result, "items")) {
        const uo::Piece p = uo::piece_of(v);
        summon_reveal::Row row;
        // The clamp keeps an odd grade inside the table, which must have a word for each grade
        // from 0 to Mythic.
        row.rarity = RARITY_WORDS[size_t(std::clamp<int64_t>(p.grade, 0, uo::MYTHIC))];
        row.texture = piece_icon(p.type).path;
        row.name = piece_name(p.type);
        row.rarity_text = uo::grade_name(c, p.grade);
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.skip = true;
    summon_reveal::RepeatEntry again;
    again.count = int(count);
    // The price of the whole repeat: a count of 10 shows ten times the single cost.
    again.cost = BigNumber::short_text(uo::cost(*game) * double(count));
    again.icon = std::string(MANA_ICON);
    again.disabled = uo::affordable(*game) < count;
    // A repeat goes back through do_summon and ends in a new reveal, so the player can go on
    // summoning without passing the orb window. Confirming is what leads back there.
    again.call = [&host, count] { do_summon(host, count); };
    options.repeat.push_back(std::move(again));
    options.on_confirm = [&host] { show(host); };
    summon_reveal::open_readable(host, rows, options);
    // Filtered pieces are reported by number, separately from the items listed above; a zero gives
    // no message.
    if (const int64_t gone = json::whole(result, "dismantled"); gone > 0)
        host.feedback()._toast_message(fill("%d piece(s) dismantled by the filter.", {gone}));
}

void dismantle_window(ScreenHost &host) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    Choices &ch = choices(host);
    // The lowest choice is 1, so at least grade 0 is up for removal, and the highest is Mythic,
    // which this button then leaves alone. The clamped value is written back to the kept choices.
    ch.keep = std::clamp<int64_t>(ch.keep, 1, uo::MYTHIC);
    // A copy for the callback, so a tap removes by the same limit as the preview on screen.
    const int64_t keep = ch.keep;
    VBoxContainer *box = window_kit::window(host, DISMANTLE_TITLE, DISMANTLE_NAME);
    back_to_orb(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    auto *row = box->make_child<HBoxContainer>("UmbralKeepRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", ui_kit::GAP);
    row->add_child(text(host, "Keep", ui_kit::FONT_BODY, ui_kit::BONE, "UmbralKeepCaption"));
    // Holds nothing but the host, so the two buttons can keep copies of it after this function
    // returns. At either end the clamp makes a tap change nothing but redraw the same window.
    const auto step = [&host](int64_t by) {
        Choices &k = choices(host);
        k.keep = std::clamp<int64_t>(k.keep + by, 1, uo::MYTHIC);
        dismantle_window(host);
    };
    button(
        host, *row, "<", "UmbralKeepLess", [step] { step(-1); }, false, ui_kit::CONTROL_SM,
        ui_kit::CONTROL_SM);
    auto grade = text(host, fill("%s+", {uo::grade_name(c, keep)}), ui_kit::FONT_HEADER, grade_color(keep),
                      "UmbralKeepGrade");
    grade->set_horizontal_alignment(TextAlign::Center);
    grade->set_custom_minimum_size({160, 0});
    row->add_child(std::move(grade));
    button(
        host, *row, ">", "UmbralKeepMore", [step] { step(1); }, false, ui_kit::CONTROL_SM,
        ui_kit::CONTROL_SM);

    const uo::DismantlePreview preview = uo::dismantle_preview(game->state(), keep);
    // Lists the grades that would go, those below the limit: with keep at 3 these are 0, 1 and 2.
    // The preview only counts; nothing is removed until the button is tapped.
    for (int64_t g = 0; g < keep; ++g) {
        auto *line = box->make_child<HBoxContainer>(fill("UmbralGradeLine%d", {g}));
        auto name = text(host, uo::grade_name(c, g), ui_kit::FONT_BODY, grade_color(g));
        name->set_h_size_flags(EXPAND_FILL);
        line->add_child(std::move(name));
        const int64_t n = preview.by_grade[size_t(g)];
        line->add_child(text(host, fill("×%d", {n}), ui_kit::FONT_BODY, n > 0 ? ui_kit::RED : ui_kit::MUTED,
                             "UmbralGradeCount"));
    }
    auto summary = text(host, fill("Dismantle %d · Keep %d", {preview.remove, preview.keep}),
                        ui_kit::FONT_BODY, ui_kit::GOLD, "UmbralDismantleSummary");
    summary->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(summary));
    auto note =
        window_kit::_row_label(host, "Dismantling gives nothing back.", ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("UmbralDismantleNote");
    note->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(note));
    const bool any = !json::list(uo::view(game->state()), "pending").empty();
    // The two buttons are disabled on different grounds. DISMANTLE needs a piece below the limit,
    // while ALL needs just one pending piece, so it stays usable when everything left is above the
    // limit.
    window_kit::action_row(
        host, *box,
        {{"DISMANTLE",
          [&host, keep] {
              if (GameState *g = game_of(host))
                  _act(host, uo::dismantle_below(*g, keep), [&host] { show(host); });
          },
          "UmbralDismantleBelow", true, preview.remove == 0},
         {"ALL", [&host] { dismantle_all_confirm(host); }, "UmbralDismantleAll", false, !any}});
}

void dismantle_all_confirm(ScreenHost &host) {
    GameState *game = game_of(host);
    if (!game)
        return;
    // Used for the question's wording only. The dismantle call takes the list as it is when the
    // player confirms.
    const int64_t count = int64_t(json::list(uo::view(game->state()), "pending").size());
    VBoxContainer *box = window_kit::window(host, DISMANTLE_TITLE, CONFIRM_NAME);
    // Back returns one step, to the dismantle window, as CANCEL does, rather than to the orb
    // window.
    host.modals().set_modal_back([&host] { dismantle_window(host); });
    window_kit::confirm(
        host, *box,
        fill("Dismantle all %d new pieces, Mythic included? Dismantling gives nothing back.", {count}),
        "DISMANTLE",
        [&host] {
            // An index of -1 asks for the whole pending list; pending_detail passes a real
            // position from 0 up to the same function.
            if (GameState *g = game_of(host))
                _act(host, uo::dismantle(*g, -1), [&host] { show(host); });
        },
        "CANCEL", [&host] { dismantle_window(host); }, "UmbralDismantleAllOk", "UmbralDismantleAllCancel");
}

void detail(ScreenHost &host, const std::string &type_id) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    const Dict record = uo::view(game->state());
    // Checked before a window is opened, so an empty slot leaves the screen as it was.
    const Value *saved = json::rec(record, "slots").if_contains(type_id);
    if (!saved || !saved->is_object())
        return;
    const uo::Piece piece = uo::piece_of(*saved);
    VBoxContainer *box = window_kit::window(host, "UMBRAL PIECE", DETAIL_NAME);
    back_to_orb(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    piece_card(host, *box, c, piece);
    // Awakening is offered for Mythic pieces; a lower grade's window ends with the card.
    if (piece.grade < uo::MYTHIC)
        return;
    auto step =
        text(host, fill("Awaken %d/5", {piece.awaken}), ui_kit::FONT_BODY, ui_kit::GOLD, "UmbralAwakenStep");
    step->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(step));
    auto *row = box->make_child<HBoxContainer>("UmbralAwakenRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", ui_kit::GAP);
    const int64_t price = uo::awaken_cost(c, piece);
    // A price of zero or less means there is no step to buy, and the button is left out rather
    // than disabled.
    if (price > 0) {
        // Needs both the fragments and the orb level: with a price of 10, holding 9 keeps the
        // button disabled at any level.
        const bool can =
            json::whole(record, "fragments") >= price && uo::level(game->state(), c) >= c.open.awaken;
        Button *awaken = button(
            host, *row, fill("Awaken · %d", {price}), "UmbralAwaken",
            [&host, type_id] {
                // Reopens this window instead of the orb, so the new step and the next price are
                // seen at once. The type id is captured by copy because the parameter is gone when
                // the tap comes.
                if (GameState *g = game_of(host))
                    _act(host, uo::awaken(*g, type_id), [&host, type_id] { detail(host, type_id); });
            },
            can, 240, ui_kit::CONTROL);
        button_icon(host, *awaken, window_kit::Icon(FRAGMENT_ICON));
        awaken->set_disabled(!can);
    }
    // There is something to reset only after the first step, so this button can stand beside
    // Awaken or, when no further step is for sale, alone.
    if (piece.awaken > 0)
        button(
            host, *row, fill("Reset awakening · %d Diamonds", {c.awaken_reset_diamonds}), "UmbralResetAwaken",
            [&host, type_id] {
                if (GameState *g = game_of(host))
                    _act(host, uo::reset_awaken(*g, type_id), [&host, type_id] { detail(host, type_id); });
            },
            false, 300, ui_kit::CONTROL);
}

// The index is a position in the pending list and holds only until that list changes. Both actions
// below therefore go on to show, which builds new tiles with new indices.
void pending_detail(ScreenHost &host, int64_t index) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    const Dict record = uo::view(game->state());
    const List &pending = json::list(record, "pending");
    // A position that no longer exists leads back to the orb window, and the check guards the
    // indexing that follows.
    if (index < 0 || index >= int64_t(pending.size())) {
        show(host);
        return;
    }
    const uo::Piece piece = uo::piece_of(pending[size_t(index)]);
    VBoxContainer *box = window_kit::window(host, "NEW PIECE", PENDING_NAME);
    back_to_orb(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    piece_card(host, *box, c, piece);
    // The comparison line is for the slot of the same type, and is left out when nothing is worn
    // there.
    if (const Value *worn = json::rec(record, "slots").if_contains(piece.type); worn && worn->is_object()) {
        const uo::Piece on = uo::piece_of(*worn);
        auto line =
            window_kit::_row_label(host,
                                   fill("Equipped: %s Lv.%d · +%s%%", {uo::grade_name(c, on.grade), on.level,
                                                                       value_text(uo::main_value(c, on))}),
                                   ui_kit::FONT_SMALL, ui_kit::MUTED);
        line->set_name("UmbralEquippedLine");
        line->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(line));
    }
    // The index is passed on as it is, so the tapped piece is acted on and not its equal copies.
    // The game is fetched anew at the tap, and nothing happens if it has gone.
    window_kit::action_row(host, *box,
                           {{"Equip",
                             [&host, index] {
                                 if (GameState *g = game_of(host))
                                     _act(host, uo::equip(*g, index), [&host] { show(host); });
                             },
                             "UmbralEquip", true},
                            {"Dismantle",
                             [&host, index] {
                                 if (GameState *g = game_of(host))
                                     _act(host, uo::dismantle(*g, index), [&host] { show(host); });
                             },
                             "UmbralDismantle"}});
}

} // namespace umbral_orb_ui
