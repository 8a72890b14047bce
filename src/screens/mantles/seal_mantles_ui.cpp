/*
 * Builds the scrolling mantle list and the steps its sibling windows share. One snapshot of the
 * collection feeds the summary, the claim button and the rows; a timer hung on the window then
 * compares stamps of the stored state and, on a difference, builds the list again at its present
 * scroll offset. Choices travel through the host's metadata: a tapped row stores its id and tab
 * there before the detail opens. Operations answer with a dictionary that becomes a sound, a toast
 * and a rebuilt window. Callbacks keep the host pointer and ask for the game again when they run,
 * so no game reference outlives a build.
 */
#include "screens/mantles/seal_mantles_ui.h"

#include "base/format.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "mantles/class_summons.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/class_summons_ui.h"
#include "screens/mantles/constellation_ui.h"
#include "screens/mantles/memory_tree_ui.h"
#include "screens/mantles/seal_mantles_parts.h"
#include "ui/hold_repeat.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace seal_mantles_ui {

namespace {

namespace wk = window_kit;
namespace sp = seal_mantles_parts;

// Kept in the host's metadata, so the count outlasts the window whose timer raises it.
constexpr const char *REBUILDS_META = "mantle_watch_rebuilds";
constexpr const char *SUMMON_TIP =
    "Grades 1–19 can be summoned. Check the odds and the cost before you draw.";

// The summary pinned above the list.
void summary(ScreenHost &host, VBoxContainer &box, const GameState &game, const Dict &view,
             const std::string &selected) {
    (void)selected;
    const std::string worn = json::text(view, "equipped");
    bool any = false;
    // Borrows a row of the view, so the view has to stay alive until the panel is built.
    const Dict *worn_row = nullptr;
    for (const Value &v : json::list(view, "rows"))
        if (v.is_object()) {
            const Dict &r = v.get_object();
            // One found row is enough: it makes the header say "NOT EQUIPPED" instead of "NO
            // MANTLE" when nothing is worn.
            any = any || sp::found(r);
            // Without the empty check, a row whose id is empty would pass for the worn mantle
            // while nothing is worn.
            if (!worn.empty() && json::text(r, "id") == worn)
                worn_row = &r;
        }
    auto panel = wk::row_card();
    panel->set_name("SealMantlesSummary");
    auto *column = panel->make_child<VBoxContainer>("SummaryColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    auto caption =
        ui_kit::label(host, header_text(worn_row != nullptr, any), ui_kit::FONT_HEADER, ui_kit::GOLD);
    caption->set_name("SealMantlesHeader");
    caption->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(caption));
    auto *line = column->make_child<HBoxContainer>("SummaryLine");
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", wk::ROW_GAP);
    if (worn_row) {
        line->add_child(sp::portrait_tile(host, game, *worn_row, PORTRAIT, sp::WORN_RIM, "SummaryPortrait"));
    } else {
        line->add_child(sp::lock_tile(host, PORTRAIT, "SummaryLock"));
    }
    auto *text = wk::info_block(*line);
    if (worn_row) {
        auto name = wk::_row_label(host, json::text(*worn_row, "name"), ui_kit::FONT_BODY, ui_kit::BONE);
        name->set_name("SummaryName");
        name->set_max_lines(2);
        text->add_child(std::move(name));
    }
    // The percents come from the view's bonus record, not from the worn row, so both effect lines
    // are drawn even beside the lock tile.
    const Dict &bonus = json::rec(view, "bonus");
    sp::effect_line(host, *text, "Equip Effect", json::num(bonus, "equipped_attack_percent"),
                    json::num(bonus, "equipped_health_percent"), "SummaryEquip");
    sp::effect_line(host, *text, "Owned Effects", json::num(bonus, "owned_attack_percent"),
                    json::num(bonus, "owned_health_percent"), "SummaryOwned");
    box.add_child(std::move(panel));
}

void first_claim(ScreenHost &host, VBoxContainer &box, const Dict &view, const Dict &content) {
    if (json::flag(view, "first_claimed"))
        return;
    // Decides both the words and the button's last argument: while the claim is closed, the
    // caption names the level and stage that the content asks for.
    const bool claimable = json::flag(view, "claimable");
    const std::string caption =
        claimable ? std::string("CLAIM FIRST MANTLE")
                  : fill("LV %d  /  CLEAR %d",
                         {json::whole(content, "unlock_level"), json::whole(content, "unlock_stage")});
    // Captured when the button is built, so the claim is made on the collection the player was
    // looking at and not on whatever revision is current at the tap.
    const int64_t revision = json::whole(view, "revision");
    ScreenHost *h = &host;
    wk::footer_button(
        host, &box, caption,
        [h, revision] {
            GameState *g = h->session().game();
            if (g)
                _result(*h, g->part<SealMantles>().claim_first(*g, revision), false, "reward");
        },
        true, "SealMantlesClaimFirst", !claimable);
}

void mantle_row(ScreenHost &host, VBoxContainer &box, const GameState &game, const Dict &row,
                const std::string &selected) {
    const std::string id = json::text(row, "id");
    const bool found = sp::found(row);
    const bool worn = json::flag(row, "equipped");
    auto card = wk::row_card(worn ? "ready" : "");
    card->set_name("MantleRow_" + id);
    card->set_custom_minimum_size({0, ROW_HEIGHT});
    auto *line = card->make_child<HBoxContainer>("RowLine");
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", wk::ROW_GAP);
    // Worn outranks selected: a mantle that is both gets the worn rim, and the selected rim marks
    // only a mantle that is not worn.
    const Color rim = worn ? sp::WORN_RIM : id == selected ? sp::SELECTED_RIM : wk::TILE_RIM;
    line->add_child(sp::copies_column(host, game, row, ROW_TILE, rim));
    auto *text = wk::info_block(*line);
    text->set_h_size_flags(SizeFlags{Place::Fill, true});
    auto name = wk::_row_label(host, json::text(row, "name"), ui_kit::FONT_BODY,
                               found ? ui_kit::BONE : ui_kit::MUTED);
    name->set_name("RowTitle");
    name->set_h_size_flags(SizeFlags{Place::Fill, true});
    auto *title = text->make_child<HBoxContainer>("RowTitleLine");
    title->set_mouse_filter(MouseFilter::Ignore);
    title->add_child(std::move(name));
    if (worn)
        title->add_child(wk::chip(host, "E", sp::WORN_RIM));
    auto status =
        ui_kit::label(host, row_status(worn, found), ui_kit::FONT_SMALL, worn ? ui_kit::GOLD : ui_kit::MUTED);
    status->set_name("RowStatus");
    text->add_child(std::move(status));
    sp::effect_line(host, *text, "Equip Effect", json::num(row, "equipped_attack_percent"),
                    json::num(row, "equipped_health_percent"), "RowEquip");
    // Tints the card as a whole. An unfound mantle keeps its place in the list, and its tap below
    // still opens the detail.
    if (!found)
        card->set_modulate(Color(0.6f, 0.6f, 0.6f, 1));
    ScreenHost *h = &host;
    // Both values are stored before the detail opens, because it shows the remembered mantle on
    // the remembered tab. Resetting the tab to 0 keeps a row from opening on the combine tab left
    // over from another mantle.
    wk::tap_only(*card, [h, id] {
        h->set_meta(SELECTED_META, Value(id));
        h->set_meta(TAB_META, Value(int64_t(0)));
        _detail(*h);
    });
    box.add_child(std::move(card));
}

// A footer button sharing the row, its words wrapped and its picture, when given, before them.
Button *footer_text(ScreenHost &host, HBoxContainer &row, const std::string &text, const char *icon,
                    std::function<void()> call, const std::string &name, bool disabled = false) {
    auto button = widgets::small_button(host.kit(), text, std::move(call), false, 0, 72);
    button->set_name(name);
    button->set_disabled(disabled);
    button->add_theme_font_size_override("font_size", 18);
    button->set_h_size_flags(SizeFlags{Place::Fill, true});
    if (icon) {
        button->set_icon(wk::_tex(host, wk::Icon(icon)));
        button->add_theme_constant_override("icon_max_width", 36);
    }
    // Taken before the move, as the unique pointer is empty afterwards. The row owns the button;
    // the caller only borrows it.
    Button *out = button.get();
    row.add_child(std::move(button));
    return out;
}

// Two rows under the list: the ways on to the memory tree and the firmament, then batch combining and
// the summon.
void footer(ScreenHost &host, const GameState &game) {
    HBoxContainer *bar = wk::fixed_footer(host);
    if (!bar)
        return;
    auto *rows = bar->make_child<VBoxContainer>("SealMantlesFooter");
    rows->set_h_size_flags(SizeFlags{Place::Fill, true});
    rows->set_mouse_filter(MouseFilter::Ignore);
    rows->add_theme_constant_override("separation", 8);
    // Both footer rows come from this helper, so they keep the same gap and let touches pass in
    // the same way.
    const auto line = [&](const char *name) {
        auto *row = rows->make_child<HBoxContainer>(name);
        row->set_mouse_filter(MouseFilter::Ignore);
        row->add_theme_constant_override("separation", 8);
        return row;
    };
    ScreenHost *h = &host;
    HBoxContainer *ways = line("SealMantlesWays");
    footer_text(
        host, *ways, "Memory Tree", TREE_ICON, [h] { memory_tree_ui::show(*h); }, "SealMantlesMemoryTree");
    footer_text(
        host, *ways, "MORVANE FIRMAMENT", FIRMAMENT_ICON, [h] { constellation_ui::show(*h); },
        "SealMantlesFirmament");
    HBoxContainer *acts = line("SealMantlesActions");
    footer_text(
        host, *acts, "BATCH COMBINE", nullptr, [h] { sp::batch(*h); }, "SealMantlesBatch");
    // Availability is read once, while the footer is built, so the button changes state only with
    // the next build of the list.
    Button *summon = footer_text(
        host, *acts, "SUMMON", nullptr, [h] { class_summons_ui::show(*h); }, "SealMantlesSummon",
        !game.part<ClassSummons>().available());
    summon->tooltip = SUMMON_TIP;
}

} // namespace

// Being worn decides first; ownership is looked at only when nothing is worn.
std::string header_text(bool worn, bool any_owned) {
    if (worn)
        return "EQUIPPED";
    return any_owned ? "NOT EQUIPPED" : "NO MANTLE";
}

// Equipped is tested before discovered, so a worn mantle never reads "UNFOUND", even if its copies
// and discovery say so.
std::string row_status(bool equipped, bool discovered) {
    if (equipped)
        return "EQUIPPED";
    return discovered ? "OWNED · NOT EQUIPPED" : "UNFOUND";
}

// Formats the absolute value to two decimals, trims it, then puts the sign in front: 12.5 gives
// "12.50" and ends as "+12.5%", and -0.5 ends as "-0.5%".
std::string pct2(double v) {
    const double a = std::fabs(v);
    // Written as a negated range so that NaN, which fails both comparisons, also goes to the kit's
    // formatter.
    if (!(a >= 0.01 && a < 100))
        return wk::fmt_pct(v, true);
    std::string digits = fill("%.2f", {a});
    // Trimming stops at the decimal point, so whole tens survive: "10.00" becomes "10." here and
    // "10" below, not "1". A value such as 99.999 rounds to "100.00" and comes out as "+100%".
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (!digits.empty() && digits.back() == '.')
        digits.pop_back();
    return (v < 0 ? "-" : "+") + digits + "%";
}

// The three cap reasons read alike to the player. A reason not listed here, the empty one
// included, falls through to "", so a new kind of refusal needs its own line to get a caption.
std::string enhance_block(std::string_view reason) {
    if (reason == "unowned")
        return "OWN A COPY FIRST";
    if (reason == "cap" || reason == "effective_cap" || reason == "record_cap")
        return "MAX";
    if (reason == "disabled")
        return "LOCKED";
    return "";
}

std::string _selected(ScreenHost &host) {
    const GameState *game = host.session().game();
    if (!game)
        return "";
    const SealMantles &mantles = game->part<SealMantles>();
    std::string id = json::text(host.meta(), SELECTED_META);
    if (id.empty())
        id = json::text(json::rec(game->state(), seal_mantles::KEY), "equipped");
    // Catches a remembered id that has no record as well as one that is still empty because
    // nothing was remembered or worn, if no record answers to it.
    if (!mantles.record(id))
        id = mantles.first_id();
    // From now on the stored id wins over the worn one, so wearing another mantle does not by
    // itself move the selection.
    host.set_meta(SELECTED_META, Value(id));
    return id;
}

void _result(ScreenHost &host, const Dict &result, bool detail, std::string_view cue) {
    const bool ok = json::flag(result, "ok");
    // The caller's cue is used only on success; a refusal sounds "error" whatever was passed.
    host.feedback().play_ui_cue(ok ? cue : "error");
    const std::string message = json::text(result, "message");
    if (!message.empty())
        host.feedback()._toast_message(message);
    host.session()._update_hud();
    // Either window is rebuilt after a refusal too. The list returns at its top, since no position
    // is handed over here, unlike in the watch's refresh.
    if (detail)
        _detail(host);
    else
        show(host);
}

std::string _stamp(ScreenHost &host) {
    const GameState *game = host.session().game();
    if (!game)
        return "";
    const Dict &state = game->state();
    // The day is part of the stamp so that midnight counts as a change even when the record and
    // the splinters stay as they were.
    const List parts{Value(json::rec(state, seal_mantles::KEY)),
                     Value(json::whole(json::rec(state, "equipment_collection"), "cubes")),
                     Value(game->part<SealMantles>()._today())};
    // Sorted keys make the text depend on the contents alone, so equal states compare equal as
    // strings.
    return json::print_sorted(Value(parts)).text;
}

int64_t _watch_rebuilds(ScreenHost &host) {
    return json::whole(host.meta(), REBUILDS_META);
}

void _watch(ScreenHost &host, Control &window, std::function<void()> refresh) {
    // The window owns the timer, so the watch ends when the window is destroyed.
    auto timer = std::make_unique<Timer>("MantleWatch", WATCH_SECONDS, false);
    timer->set_autostart(true);
    NodeRef host_ref(&host);
    NodeRef window_ref(&window);
    // The baseline stamp is taken once and never renewed. A refresh therefore has to build a
    // window with a watch of its own, as the list does, or each later tick would find the same
    // difference again.
    timer->timeout.connect([host_ref, window_ref, refresh, seen = _stamp(host)] {
        auto *h = host_ref.as<ScreenHost>();
        Node *w = window_ref.get();
        // The stamp comes last because it prints the record to text; the cheaper tests first drop
        // a host that is gone and a window that is no longer the open one.
        if (!h || !w || h->modals().modal_box() != w || _stamp(*h) == seen)
            return;
        // The refresh can replace the window that owns this timer, so it waits until the timer's
        // signal has finished running.
        if (Tree *tree = h->tree())
            tree->defer(h, [host_ref, refresh] {
                // Looked up again because the host may have gone between the tick and the deferred
                // call.
                if (auto *hh = host_ref.as<ScreenHost>()) {
                    hh->set_meta(REBUILDS_META, Value(_watch_rebuilds(*hh) + 1));
                    refresh();
                }
            });
    });
    window.add_child(std::move(timer));
}

void show(ScreenHost &host, int position) {
    GameState *game = sp::playing(host);
    // Without a running game no window is opened at all; a window that could not open ends the
    // build just as quietly.
    VBoxContainer *box = game ? sp::open_window(host, TITLE, NAME) : nullptr;
    if (!box)
        return;
    const SealMantles &mantles = game->part<SealMantles>();
    const Dict view = mantles.snapshot(game->state(), sp::published(*game));
    // A refused snapshot leaves only its message in the window. The return skips the rows, the
    // footer and the watch, so this window does not refresh itself.
    if (!json::flag(view, "ok")) {
        auto message = wk::_row_label(host, json::text(view, "message"));
        message->set_name("SealMantlesMessage");
        box->add_child(std::move(message));
        return;
    }
    sp::help_button(host);
    const std::string selected = _selected(host);
    summary(host, *box, *game, view, selected);
    first_claim(host, *box, view, mantles.content());
    for (const Value &v : json::list(view, "rows"))
        if (v.is_object())
            mantle_row(host, *box, *game, v.get_object(), selected);
    footer(host, *game);
    ScreenHost *h = &host;
    if (ScrollContainer *scroll = host.modals().modal_scroll()) {
        NodeRef ref(scroll);
        // Deferred past this build, and through a weak reference, because the scroll container may
        // be replaced before the call runs.
        if (Tree *tree = host.tree())
            tree->defer(&host, [ref, position] {
                if (auto *s = ref.as<ScrollContainer>())
                    s->set_scroll_vertical(float(position));
            });
    }
    _watch(host, *box, [h] {
        // Read at the moment of the refresh, while the old window still stands, so the new list
        // opens where the player had scrolled to.
        ScrollContainer *s = h->modals().modal_scroll();
        show(*h, s ? int(s->scroll_vertical()) : 0);
    });
}

void _combine(ScreenHost &host) {
    // Tab 1 is the combine tab; tapping a row in the list stores 0 instead.
    host.set_meta(TAB_META, Value(int64_t(1)));
    _detail(host);
}

void _batch(ScreenHost &host) {
    sp::batch(host);
}

void _acquisition(ScreenHost &host) {
    sp::daily(host);
}

void _help(ScreenHost &host) {
    sp::help(host);
}

void _sample(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const Dict &state = game->state();
    // The state is read only here, so the lists and records are copied, changed, and handed back
    // together at the end.
    List clears = json::list(state, "first_clears");
    // Stage 20 is added only when missing, so running the sample twice leaves no duplicate.
    if (std::none_of(clears.begin(), clears.end(), [](const Value &v) { return json::whole(v) == 20; }))
        clears.emplace_back(20);
    Dict mantles = json::rec(state, seal_mantles::KEY);
    // Minimums paired by index with the sample ids, so both arrays must keep the same length.
    const int64_t copies[] = {12, 3, 1};
    for (size_t i = 0; i < std::size(SAMPLE_IDS); ++i) {
        // Tops up and never takes away: with 5 of 12 held, 7 are added; with 15 held, none.
        const int64_t held = json::whole(json::rec(mantles, "copies"), SAMPLE_IDS[i]);
        if (held < copies[i])
            seal_mantles::add_copies_in(mantles, SAMPLE_IDS[i], copies[i] - held);
    }
    mantles["first_claimed"] = true;
    mantles["equipped"] = SAMPLE_IDS[0];
    Dict wallet = json::rec(state, "equipment_collection");
    // A floor, like the level and stage below: 3000 becomes 5000, while 8000 stays.
    wallet["cubes"] = std::max<int64_t>(json::whole(wallet, "cubes"), 5000);
    scene_seed::apply(*game,
                      Dict{{"level", std::max<int64_t>(json::whole(state, "level"), 30)},
                           {"highest_stage", std::max<int64_t>(json::whole(state, "highest_stage"), 20)},
                           {"first_clears", std::move(clears)},
                           {seal_mantles::KEY, std::move(mantles)},
                           {"equipment_collection", std::move(wallet)}});
}

} // namespace seal_mantles_ui
