/*
 * Builds the card on which the player puts growth points into stats, and keeps its numbers current
 * without rebuilding it. `build` lays out the tools, the point count, the reset and one row per
 * stat with empty labels, stamps the card with a structure string, then calls `refresh` to write
 * the texts. A tap on a plus button spends points through the game state and calls `refresh`
 * again. When the structure string no longer matches, `refresh` returns false and the page
 * signature is cleared instead. Both paths draw their figures from `points_rows`, which joins a
 * fresh game summary with the content rules and the amount chosen on the host.
 */
#include "screens/growth/growth_points_panel.h"

#include "base/format.h"
#include "base/log.h"
#include "combat/acc_dodge_pct.h"
#include "combat/proto_perf.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "growth/drill_ledger.h"
#include "growth/growth_points.h"
#include "screens/growth/drill_ledger_ui.h"
#include "screens/growth/growth_panel.h"
#include "screens/growth/wyrmblood_ui.h"
#include "screens/trials/vigil_font_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/locked_entry.h"
#include "ui/page_parking.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace growth_points_panel {

namespace {

constexpr const char *POINTS_LEDGER_ART = "assets/presentation/icons/drill_ledger.png";
constexpr const char *POINTS_ASH_ART = "assets/presentation/icons/wyrmheart_ash.png";
constexpr const char *POINTS_FONT_ART = "assets/presentation/icons/vigil_font.png";
constexpr const char *POINTS_RESET_ART = "assets/presentation/ui/icons_px/glyph_retry.png";
// Alpha of the reset button while no point is spent. It is only dimmed, not disabled: a tap still
// reaches `_confirm_reset`, which answers with a toast.
constexpr float POINTS_DIM_RESET = 0.45f;

// Builds the format from the count of decimals: 1.5 with 2 goes through "%.2f" and gives "1.50".
std::string points_decimals(double v, int decimals) {
    return fill("%." + std::to_string(decimals) + "f", {v});
}

// The texts of a stat row, from a summary.
struct PointsRow {
    std::string id;
    std::string name;
    int64_t max_level = 0;
    int64_t spent = 0;
    // Points the next tap would spend at the amount chosen; 0 when the stat is full or no points
    // are left.
    int64_t count = 0;
    // What one point gives, with the state's point factor already multiplied in.
    double per = 0;
};

// Rows come in the order of the summary's "stats" record. `build`, `refresh`, `_structure` and
// `points_spend` all go through here, so the count written on a button and the count it spends
// follow the same rule.
std::vector<PointsRow> points_rows(ScreenHost &host, const Dict &summary) {
    std::vector<PointsRow> rows;
    GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    const Dict &rules = json::rec(summary, "rules");
    const Dict &spent = json::rec(summary, "spent");
    const int64_t available = json::whole(summary, "available");
    const int64_t request = growth_step(host);
    for (const auto &entry : json::rec(rules, "stats")) {
        PointsRow row;
        row.id = std::string(entry.key());
        row.name =
            entry.value().is_object() ? json::text(entry.value().get_object(), "name", row.id) : row.id;
        row.spent = json::whole(spent, row.id);
        // Without a game the cap is 0, which leaves no room and makes `count` 0.
        row.max_level = game ? growth_points::max_level(db, game->state(), row.id) : 0;
        row.count = tap_count(request, row.max_level, row.spent, available);
        const growth_points::Stat *stat = growth_points::rules_of(db).find(row.id);
        // A stat in the summary that the content rules lack gets 0 per point rather than being
        // dropped, so its row is still listed.
        row.per = (stat ? stat->per_point : 0.0) *
                  (game ? growth_points::point_factor(db, game->state(), row.id) : 1.0);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Finds a node by name among the page's live nodes. Nodes queued for freeing are passed over,
// since a card being replaced can still hang in the tree under the same name as its successor.
Node *points_live(Node &parent, std::string_view name) {
    for (Node *node : page_parking::live(&parent))
        if (node->name() == name && !node->queued_for_freeing())
            return node;
    return nullptr;
}

// `page` may be null when the page went away before the tap; the points are spent all the same,
// and the page signature is cleared in place of a refresh.
void points_spend(ScreenHost &host, const std::string &id, Node *page) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Clock *clock = host.session().services().clock;
    const double t0 = clock ? clock->monotonic_ms() : 0;
    const Dict summary = game->growth_points_summary();
    // The count is worked out anew at the tap, as points or levels may have changed since the row
    // was drawn. It is raised to at least 1 so that a tap on a full row, or with no points left,
    // still asks the game and can show the reason it gives.
    int64_t count = 1;
    for (const PointsRow &row : points_rows(host, summary))
        if (row.id == id)
            count = std::max<int64_t>(1, row.count);
    const Dict result = game->growth_points_spend(id, count);
    if (!json::flag(result, "ok")) {
        host.feedback().play_ui_cue("error");
        host.feedback()._toast_answer(json::text(result, "message", HostFeedback::DEFAULT_FAILURE));
    } else {
        // A refresh in place is enough while the structure holds, and then only the HUD needs
        // updating. Spending the last free point turns the buy flags from true to false, so
        // `refresh` returns false and the signature is cleared.
        if (page && refresh(host, *page))
            host.session()._update_hud();
        else
            host.session().clear_page_signature();
    }
    // The time runs from before the summary to after the refresh, so it covers the whole tap. It
    // is rounded to a tenth: 12.34 ms is logged as 12.3. Other builds compile this block out.
    if constexpr (proto_perf::SAMPLED_BUILD) {
        const double ms = clock ? clock->monotonic_ms() - t0 : 0;
        const Dict line{{"kind", "growth_points"},
                        {"stat", id},
                        {"ms", std::round(ms * 10) / 10},
                        {"ticks_ms", int64_t(t0)}};
        log_line::info("MORVANE_TAP", "MORVANE_TAP=" + json::print(Value(line)).text);
    }
}

// An entry of the tools row: the icon button and its caption under it; `open` and `why` lock it.
Button *points_tool(ScreenHost &host, HBoxContainer &tools, const char *name, const std::string &caption,
                    const char *art, bool dot, bool muted, std::function<bool()> open, std::string why,
                    std::function<void()> action) {
    auto *column = tools.make_child<VBoxContainer>(std::string(name) + "Column");
    column->set_custom_minimum_size({TOOL_SLOT_W, 0});
    column->add_theme_constant_override("separation", 2);
    auto button = ui_kit::icon_button(widgets::hud_picture(host.kit(), art), caption, {}, dot);
    button->set_name(name);
    button->set_custom_minimum_size({64, 64});
    button->set_h_size_flags(SizeFlags{Place::Center, false});
    // With a gate, `locked_entry` receives the action along with the condition and the reason, so
    // the action must not be connected to `pressed` as well. Without one it is connected directly.
    if (open)
        locked_entry::lock(host, *button, std::move(open), std::move(why), std::move(action));
    else
        button->pressed.connect(std::move(action));
    Button *placed = column->add(std::move(button));
    // The caption sits in a plain control of fixed size, not straight in the column, so a long
    // text cannot widen the column and push the row apart.
    auto *slot = column->make_child<Control>("ToolCaptionSlot");
    slot->set_custom_minimum_size({TOOL_SLOT_W, TOOL_SLOT_H});
    slot->set_mouse_filter(MouseFilter::Ignore);
    auto label = ui_kit::label(host, caption, 18, muted ? ui_kit::MUTED : ui_kit::BONE);
    label->set_name("ToolCaption");
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    slot->add(std::move(label));
    return placed;
}

// One font size for every caption of the tools row: the largest at which each fits its slot.
void points_fit_captions(HBoxContainer &tools) {
    // Two passes: the first finds the smallest size any caption needs, starting from 18 and going
    // no lower than 11, the second gives it to all. If two captions fit at 18 and the third at 15,
    // all three become 15.
    int size = 18;
    std::vector<Label *> captions;
    for (Node *node : page_parking::live(&tools))
        if (auto *label = dynamic_cast<Label *>(node); label && label->name() == "ToolCaption") {
            captions.push_back(label);
            size =
                std::min(size, ui_kit::_fit_now(*label, label->text(), TOOL_SLOT_W + 28 - 2, 18, 11, false));
        }
    for (Label *label : captions)
        label->set_font_size(size);
}

} // namespace

// For the seven known ids the table's label wins over the content name. An unknown id shows its
// content name, or the id itself when that is empty, with the attack picture. "hp" gives "HP" and
// the path ending in "stat_health_v01.png".
StatLook look(std::string_view id, std::string_view content_name) {
    static constexpr std::array<std::array<std::string_view, 3>, 7> LOOKS = {{
        {"str", "ATK", "stat_attack"},
        {"hp", "HP", "stat_health"},
        {"vit", "HP Recovery", "stat_vitality"},
        {"cri", "CRIT Dmg", "stat_crit_multiplier"},
        {"luk", "Extra Gold", "stat_luck"},
        {"acc", "Accuracy", "stat_accuracy"},
        {"dodge", "Dodge", "stat_dodge"},
    }};
    std::string_view label = content_name.empty() ? id : content_name, art = "stat_attack";
    for (const auto &row : LOOKS)
        if (row[0] == id) {
            label = row[1];
            art = row[2];
        }
    return {std::string(label), "assets/presentation/growth_stats_v01/" + std::string(art) + "_v01.png"};
}

int64_t growth_step(const ScreenHost &host) {
    return growth_panel::request(host);
}

// A negative request means as many as the stat has room for. With a cap of 50, 45 spent and 8
// available, a request of 10 gives 5, and so does MAX; with 3 available both give 3. If more is
// spent than the cap allows, the room is negative and the result is 0.
int64_t tap_count(int64_t request, int64_t max_level, int64_t spent, int64_t available) {
    const int64_t room = max_level - spent;
    const int64_t want = request < 0 ? room : request;
    return std::max<int64_t>(0, std::min({want, available, room}));
}

// The order matters, as `build` reads the flags by index: ledger open, ledger waiting, wyrmblood
// dot, font dot. The second is false whenever the first is, so a locked ledger shows no dot.
std::array<bool, 4> entry_flags(const GameState &game) {
    const ContentDB *db = game.data().get();
    const Dict &state = game.state();
    const bool ledger = drill_ledger::unlocked(game);
    const bool ledger_waits =
        ledger && (drill_ledger::pending(game) > 0 || drill_ledger::over_available(db, state) > 0);
    return {ledger, ledger_waits, wyrmblood_ui::needs_attention(db, state),
            vigil_font_ui::needs_attention(db, state)};
}

// Holds what `build` fixes and `refresh` cannot change: which rows can buy, the stat ids and the
// entry flags, plus the amount chosen. Levels, values and exact counts are left out because
// `refresh` rewrites them. Anything newly decided at build time belongs in here too, or it will
// stay stale on the page.
std::string _structure(const ScreenHost &host, const Dict &summary) {
    // The cast is there because `points_rows` takes a host that is not const; this path only reads
    // from it.
    auto &h = const_cast<ScreenHost &>(host);
    List buys, ids, flags;
    for (const PointsRow &row : points_rows(h, summary)) {
        buys.emplace_back(row.count >= 1);
        ids.emplace_back(row.id);
    }
    if (const GameState *game = host.session().game())
        for (bool flag : entry_flags(*game))
            flags.emplace_back(flag);
    const List structure{std::move(buys), std::move(ids), std::move(flags), growth_step(host)};
    return json::print(Value(structure)).text;
}

// The relative part of a stat's text, with its leading space so that it can be appended as is. It
// is empty for an unknown stat or one whose rate per point is zero.
std::string percent_part(const ContentDB *db, std::string_view id, int64_t points) {
    const growth_points::Stat *stat = growth_points::rules_of(db).find(id);
    if (!stat)
        return "";
    if (id == "vit") {
        if (stat->max_hp_regen_per_point == 0)
            return "";
        const double share = growth_points::regen_share_at(db, points) * 100;
        // Three decimals would show a share of 0.0004 as 0.000, so shares under 0.01 get a fourth
        // place. A share of 0.05 reads " +0.050%/s".
        std::string text = share <= 0      ? std::string("0")
                           : share >= 0.01 ? points_decimals(share, 3)
                                           : trimmed_decimal(share, 4);
        return " +" + text + "%/s";
    }
    if (stat->percent_per_point == 0)
        return "";
    const double p = growth_points::percent_at(db, id, points);
    // These two read as a multiplier, the others as an added percentage: 0.25 gives " ×1.2500"
    // here, while 0.125 gives " +12.50%" below.
    if (id == "cri" || id == "luk")
        return " ×" + points_decimals(1 + p, 4);
    return " +" + points_decimals(p * 100, 2) + "%";
}

// `points` is the total to be shown, not a gain. `owned` is how many of them the player already
// has; a negative value means all of them. Zero points or fewer give a bare "+0", without unit or
// percentage.
std::string value_text(GameState *game, std::string_view id, double per, int64_t points, int64_t owned) {
    if (points <= 0)
        return "+0";
    const double v = per * double(points);
    const ContentDB *db = game ? game->data().get() : nullptr;
    std::string amount;
    if (id == "vit")
        amount = points_decimals(v, 1);
    else if (id == "cri" || id == "luk")
        amount = points_decimals(v * 100, 1);
    else
        amount = fill("%d", {std::round(v)});
    if (id == "acc" || id == "dodge") {
        // The suffix needs both figures: what the shown points give and what the owned ones give
        // now. For a preview of 22 points with 12 owned, `v` stands for 22 and `in_total` for 12.
        const double in_total = per * double(owned < 0 ? points : owned);
        return "+" + amount + (game ? acc_dodge_pct::suffix(id, v, in_total, game) : std::string());
    }
    if (id == "vit")
        return "+" + amount + "/s" + percent_part(db, id, points);
    if (id == "cri" || id == "luk")
        return "+" + amount + "%" + percent_part(db, id, points);
    return "+" + amount + percent_part(db, id, points);
}

void build(ScreenHost &host, VBoxContainer &parent) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict summary = game->growth_points_summary();
    // The amount row is normally there already, put in by the training panel; it is made here only
    // when missing, so the tools and the count always have a row.
    auto *amounts = dynamic_cast<HBoxContainer *>(points_live(parent, growth_panel::AMOUNTS));
    if (!amounts)
        amounts = parent.make_child<HBoxContainer>(growth_panel::AMOUNTS);
    const std::array<bool, 4> flags = entry_flags(*game);
    const ContentDB *db = host.session().db();
    auto *tools = amounts->make_child<HBoxContainer>(MECHANICS);
    amounts->move_child(tools, 0);
    tools->add_theme_constant_override("separation", 4);
    ScreenHost *h = &host;
    auto gate_why = [db](std::string_view id) {
        return db ? content_unlocks::message(content_unlocks::gates(*db), id, db) : std::string();
    };
    // The gate is evaluated when asked, not at build, so it follows the game's progress while the
    // page stays up. `already` keeps an entry open for a player who has its content although the
    // gate itself is closed. Without a game it counts as open.
    auto gate_open = [h](std::string id, std::function<bool(const GameState &)> already) {
        return [h, id, already] {
            const GameState *g = h->session().game();
            return !g || content_unlocks::open(*g, id) || already(*g);
        };
    };
    points_tool(host, *tools, LEDGER, "Ledger", POINTS_LEDGER_ART, flags[1], !flags[0],
                gate_open("drill_ledger", [](const GameState &) { return false; }), gate_why("drill_ledger"),
                [h] { drill_ledger_ui::show(*h); });
    points_tool(
        host, *tools, WYRMBLOOD, "Wyrmblood", POINTS_ASH_ART, flags[2], false,
        gate_open("unslain_ember", [](const GameState &g) { return wyrmblood_ui::has_page(g.state()); }),
        gate_why("unslain_ember"), [h] { wyrmblood_ui::show(*h); });
    points_tool(
        host, *tools, FONT, "Font", POINTS_FONT_ART, flags[3], false,
        gate_open("vigil_grove", [](const GameState &g) { return vigil_font_ui::ever_earned(g.state()); }),
        gate_why("vigil_grove"), [h] { vigil_font_ui::show(*h); });
    points_fit_captions(*tools);

    // The points go after the training panel's spacer, the reset right after them.
    int at = 1;
    // With the tools moved to the front, child 1 is what used to come first; if it expands it is
    // taken for the spacer and the count goes behind it. This has to run before the spacer loses
    // its expand flag below, or the test would fail.
    if (amounts->child_count() > 1)
        if (auto *second = dynamic_cast<Control *>(amounts->child(1));
            second && second->h_size_flags().expand)
            at = 2;
    auto points = ui_kit::plain_label(host, "", ui_kit::FONT_HEADER, ui_kit::GOLD);
    points->set_name(AVAILABLE);
    Label *placed = amounts->add(std::move(points));
    // The new label is itself the last child, so the target index is capped there. In a row made
    // here, holding only tools and label, it stays at 1.
    amounts->move_child(placed, std::min(at, amounts->child_count() - 1));
    // The tools, the reset, the amount and the help leave the count only what remains of the row:
    // it takes that room from the spacer and shrinks its figures to it rather than widen the page.
    if (auto *spacer = dynamic_cast<Control *>(amounts->find_child("GrowthAmountsSpacer")))
        spacer->set_h_size_flags(SizeFlags{Place::Fill, false});
    placed->set_h_size_flags(EXPAND_FILL);
    placed->set_horizontal_alignment(TextAlign::Right);
    ui_kit::hold(*placed, ui_kit::FONT_HEADER, 16);
    auto reset = ui_kit::icon_button(widgets::hud_picture(host.kit(), POINTS_RESET_ART), "Reset Growth",
                                     [h] { _confirm_reset(*h); });
    reset->set_name(RESET);
    // If the picture gives no icon, a text glyph stands in so the button is not blank.
    if (!reset->icon())
        reset->set_text("↻");
    Button *reset_button = amounts->add(std::move(reset));
    // Uses the count's index after its move, so the count has to be placed first.
    amounts->move_child(reset_button, placed->index() + 1);

    auto *card = parent.add(window_kit::row_card());
    card->set_name(CARD);
    // Stamped from the same summary the rows below are built from; `refresh` compares against it
    // to tell whether this card still fits the state.
    card->set_meta(STRUCTURE_MARK, Value(_structure(host, summary)));
    auto *list = card->make_child<VBoxContainer>("GrowthPointsRows");
    list->add_theme_constant_override("separation", 8);
    // The buttons hold a reference that can come back empty rather than a raw pointer, since a tap
    // may arrive after the page is gone.
    const NodeRef page(&parent);
    for (const PointsRow &row : points_rows(host, summary)) {
        auto *line = list->make_child<HBoxContainer>(ROW_PREFIX + row.id);
        line->add_theme_constant_override("separation", 10);
        line->add(window_kit::icon_tile(host, window_kit::Icon(look(row.id, row.name).art),
                                        window_kit::TILE_RIM, TILE));
        auto *text = line->make_child<VBoxContainer>("RowText");
        text->set_h_size_flags(EXPAND_FILL);
        auto *head = text->make_child<HBoxContainer>("RowHead");
        head->add_theme_constant_override("separation", 10);
        head->add(ui_kit::label(host, row.name, ui_kit::FONT_HEADER, ui_kit::BONE))->set_name("RowTitle");
        head->add(ui_kit::plain_label(host, "", ui_kit::FONT_SMALL, ui_kit::MUTED))->set_name("RowMax");
        head->add(ui_kit::plain_label(host, "", ui_kit::FONT_SMALL, ui_kit::BONE))->set_name("RowLevel");
        // Created empty and filled by `refresh`. Automatic translation is off because the text is
        // put together from an already translated label and numbers.
        for (const char *name : {"RowValue", "RowNext"}) {
            auto *value = text->add(ui_kit::plain_label(host, "", ui_kit::FONT_BODY, ui_kit::GOLD));
            value->set_name(name);
            value->set_auto_translate(AutoTranslate::Off);
            value->set_h_size_flags(EXPAND_FILL);
            ui_kit::hold(*value, ui_kit::FONT_BODY, 14);
        }
        // A copy for the button's callback: `row` belongs to a temporary list that ends with this
        // loop.
        const std::string id = row.id;
        // The button's style is settled here and `refresh` does not touch it, which is why
        // `_structure` records whether each row can buy.
        auto add = window_kit::action_button(
            host, row.count >= 1 ? "claim" : "pending", [h, id, page] { points_spend(*h, id, page.get()); },
            "+", {}, TILE, TILE);
        add->set_name(ADD_PREFIX + row.id);
        if (auto *caption = dynamic_cast<Label *>(add->find("ActionCaption"))) {
            caption->set_font_size(52);
            caption->set_meta("skills_density_skip", true);
        }
        line->add(std::move(add));
    }
    auto oaths = widgets::small_button(
        host.kit(), "OATH INSCRIPTIONS", [h] { screen_registry::open(*h, "oath_inscriptions"); }, false, 0,
        ui_kit::CONTROL_SM);
    oaths->set_name(OATHS);
    oaths->set_h_size_flags(EXPAND_FILL);
    ui_kit::hold_button(*parent.add(std::move(oaths)), ui_kit::FONT_BUTTON_SM, 13);
    // Fills the empty labels. It has to come last, as it looks up the count, the reset, the card
    // and each row's children by name.
    refresh(host, parent);
}

// Returns false when the card, the game or an expected node is missing, or when the structure
// changed; the caller then has to have the page rebuilt. The structure is compared before any text
// is written.
bool refresh(ScreenHost &host, Node &parent) {
    Node *card = points_live(parent, CARD);
    GameState *game = host.session().game();
    if (!card || !game)
        return false;
    const Dict summary = game->growth_points_summary();
    const Value built = card->get_meta(STRUCTURE_MARK);
    if (!built.is_string() || built.as_string() != _structure(host, summary))
        return false;
    auto *available = dynamic_cast<Label *>(points_live(parent, AVAILABLE));
    auto *reset = dynamic_cast<Control *>(points_live(parent, RESET));
    if (!available || !reset)
        return false;
    const int64_t left = json::whole(summary, "available");
    available->set_text(fill(ui_kit::tr_text(*available, "Points : %d"), {left}));
    // The budget equals what is available exactly when no point is spent.
    const bool nothing_spent = json::whole(summary, "budget") == left;
    reset->set_modulate(Color(1, 1, 1, nothing_spent ? POINTS_DIM_RESET : 1.0f));
    for (const PointsRow &row : points_rows(host, summary)) {
        Node *line = card->find(ROW_PREFIX + row.id);
        auto *max = line ? dynamic_cast<Label *>(line->find("RowMax")) : nullptr;
        auto *level = line ? dynamic_cast<Label *>(line->find("RowLevel")) : nullptr;
        auto *value = line ? dynamic_cast<Label *>(line->find("RowValue")) : nullptr;
        auto *next = line ? dynamic_cast<Label *>(line->find("RowNext")) : nullptr;
        auto *add = line ? dynamic_cast<Button *>(line->find(ADD_PREFIX + row.id)) : nullptr;
        // Rows before this one may already carry new texts; false still tells the caller that the
        // page as a whole is not up to date.
        if (!max || !level || !value || !next || !add)
            return false;
        max->set_text(fill(ui_kit::tr_text(*max, "Max Lv.%d"), {row.max_level}));
        max->set_font_color(row.spent >= row.max_level ? MAXED : ui_kit::MUTED);
        level->set_text(fill("Lv.%d", {row.spent}));
        const StatLook shown = look(row.id, row.name);
        value->set_text(ui_kit::tr_text(*value, shown.label) + " " +
                        value_text(game, row.id, row.per, row.spent));
        // Shows the total after the tap, not the gain: with 12 spent and a count of 10 it is the
        // value at 22 points, with 12 passed as owned. It is blank when the tap would buy nothing.
        next->set_text(row.count == 0
                           ? std::string()
                           : "→ " + value_text(game, row.id, row.per, row.spent + row.count, row.spent));
        add->accessible_name = fill("%s +%d", {row.name, row.count});
    }
    return true;
}

void _confirm_reset(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict summary = game->growth_points_summary();
    // With nothing spent there is nothing to return, so the window is not opened and no price is
    // asked.
    if (json::whole(summary, "budget") == json::whole(summary, "available")) {
        host.feedback()._toast_message("Nothing to reset.");
        return;
    }
    VBoxContainer *box = host.modals()._modal("RESET GROWTH", true);
    if (!box)
        return;
    box->set_name(RESET_WINDOW);
    const int64_t price = growth_points::rules_of(host.session().db()).reset_cost_diamond;
    ScreenHost *h = &host;
    window_kit::confirm(
        host, *box, fill(ui_kit::tr_text(*box, "Return every Growth point for %d Diamond?"), {price}),
        "RESET",
        [h] {
            // The window closes first, so the answer's toast appears without the dialog. The game
            // is then fetched again, because the session may have lost it while the question was
            // open.
            h->modals()._close_modal();
            GameState *g = h->session().game();
            if (!g)
                return;
            const Dict result = g->growth_points_reset();
            h->feedback()._toast_message(json::text(result, "message"));
            // Done whether the reset succeeded or not. A reset can change buy flags on many rows
            // at once, so no refresh in place is tried.
            h->session().clear_page_signature();
        },
        "CANCEL", [h] { h->modals()._close_modal(); }, "GrowthResetConfirm", "GrowthResetCancel");
}

} // namespace growth_points_panel
