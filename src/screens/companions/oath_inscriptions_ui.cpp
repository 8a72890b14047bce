/*
 * Builds the windows for viewing, locking and re-rolling a page of inscription lines, and drives a
 * timed run of changes. Each window function looks up the game, resolves which page it deals with,
 * opens a fresh modal and fills it from the record. Button callbacks apply one rule from
 * `oath_inscriptions` and then open a window again, so the display is refreshed by rebuilding and
 * not by editing widgets in place. The run lives in the `Choices` kept on the host: `start_auto`
 * creates it, and `show_page` shows its status and arms a timer while it is active. That timer
 * calls `auto_step` and then `show_page`, which arms the next one.
 */
#include "screens/companions/oath_inscriptions_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "ui/content_unlocks_ui.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/option_lines_ui.h"
#include "ui/rank_badge.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oath_inscriptions_ui {

namespace oi = oath_inscriptions;

// The table holds packed red, green and blue bytes, and the casts to `uint8_t` drop the higher
// bits: 0x123456 yields 0x12, 0x34 and 0x56. Clamping first keeps the index valid for a tier read
// from a saved line.
Color tier_colour(int64_t tier) {
    const uint32_t rgb = oi::TIER_COLOURS[size_t(std::clamp<int64_t>(tier, 0, oi::TOP_TIER))];
    return Color::bytes(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// A negative index stands for a stat that is not in the list, and that includes the empty choice
// of an automatic change.
std::string_view stat_label(std::string_view stat) {
    const int64_t i = oi::stat_index(stat);
    return i < 0 ? std::string_view("Any") : oi::LABELS[size_t(i)];
}

namespace {

// The choices and the run of one game, under the host.
constexpr const char *OATH_KEEPER = "OathInscriptionsKeeper";
constexpr float OATH_BADGE = 36;

// A known page id passes through unchanged. Anything else, such as the default empty string of
// `show_page`, becomes the record's active page, with "combat" as the fallback text.
std::string oath_page_or_active(const GameState &game, std::string_view page) {
    if (oi::page_index(page) >= 0)
        return std::string(page);
    return json::text(oi::view(game.state()), "active", "combat");
}

// The gold frame of a row the last step changed, fading to a quarter.
class OathGlow : public Control {
public:
    OathGlow() : Control("OathGlow") {
        // The glow covers the whole row, so it must let the mouse through or the row beneath could
        // not be tapped to toggle its lock.
        set_mouse_filter(MouseFilter::Ignore);
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_process(true);
    }
    float strength() const { return alpha_; }

protected:
    void process(double dt) override {
        // Alpha falls linearly from 1 to GLOW_REST over GLOW_SECONDS. After 0.3 of the 0.6 seconds
        // t is 0.5, so alpha is 1 - 0.75 * 0.5 = 0.625. The cap on t stops a long frame from
        // fading below the rest value.
        elapsed_ += dt;
        const double t = std::min(1.0, elapsed_ / GLOW_SECONDS);
        alpha_ = float(1.0 + (GLOW_REST - 1.0) * t);
        set_modulate(Color(1, 1, 1, alpha_));
        // Once faded, the frame needs no more updates and stays at the rest alpha until its row is
        // rebuilt.
        if (t >= 1.0)
            set_process(false);
    }
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        canvas.draw_rect(Rect2{{0, 0}, s}, Color(GLOW.r, GLOW.g, GLOW.b, 0.18f));
        // Insetting by half of the 3-wide stroke keeps the outline within the row's bounds, and
        // taking 3 off the size makes the inset equal on both sides.
        canvas.draw_rect(Rect2{{1.5f, 1.5f}, s - Vec2{3, 3}}, GLOW, false, 3);
    }
    void on_resized() override { queue_redraw(); }

private:
    double elapsed_ = 0;
    float alpha_ = 1;
};

// The drawn sigil: a dark disc, a gold ring and a faint inner arc, a four-point mark and its stroke.
class OathSigil : public Control {
public:
    explicit OathSigil(float side) : Control("OathSigilIcon") {
        // The floor applies to both axes, so a request for 20 still reserves 40 by 40, while the
        // chapel's 96 is kept as it is.
        set_custom_minimum_size({std::max(40.0f, side), std::max(40.0f, side)});
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        static constexpr Color DISC = Color::bytes(0x30, 0x2b, 0x29);
        static constexpr Color RING = Color::bytes(0xc6, 0xa4, 0x74);
        static constexpr Color ARC = Color::bytes(0x74, 0x62, 0x54);
        // Everything is placed relative to the centre and the shorter side, so the sigil stays
        // round when its container stretches it. In a 96 by 96 control the radius is 0.38 * 96,
        // about 36.5.
        const Vec2 s = size();
        const Vec2 c = s * 0.5f;
        const float r = 0.38f * std::min(s.x, s.y);
        canvas.draw_circle(c, r, DISC, 48);
        canvas.draw_arc(c, r, 0, float(2 * std::numbers::pi), 49, RING, 2);
        // The inner arc runs from 0.3 to 5.5 radians, short of the full 6.28, which leaves it open
        // on one side.
        canvas.draw_arc(c, 0.72f * r, 0.3f, 5.5f, 40, ARC, 1);
        const Vec2 mark[] = {c + Vec2{0, -0.7f * r}, c + Vec2{0.4f * r, 0}, c + Vec2{0, 0.65f * r},
                             c + Vec2{-0.4f * r, 0}};
        canvas.draw_polyline(mark, RING, 2, true);
        canvas.draw_line(c + Vec2{0, -0.4f * r}, c + Vec2{0, 0.38f * r}, RING, 2);
    }
};

// A finished or stopped run remains in `choices` so that its result can be read, which is why
// having a run is not enough: it must also be active and belong to this page.
bool oath_run_busy(ScreenHost &host, std::string_view page) {
    const Choices &c = choices(host);
    return c.run && c.run->active && c.run->page == page;
}

// One step of the run each time its timer fires while its page's window is still the open one.
void oath_arm_timer(ScreenHost &host, VBoxContainer &box, const std::string &page) {
    // The first callback tells whether the run still wants a step, the second performs it. Both
    // hold the host by pointer and the page by value, since `box` is replaced by the rebuild that
    // ends each step.
    ScreenHost *h = &host;
    option_lines_ui::arm_steps(
        host, box, "OathAutoTimer", AUTO_TICK, [h, page] { return oath_run_busy(*h, page); },
        [h, page] {
            // The step comes before the rebuild so that the new window shows its outcome.
            // `show_page` then decides from the updated run whether another timer is needed.
            auto_step(*h);
            show_page(*h, page);
        });
}

// The head: "?" for the odds, the page tabs and the star tab. `shown` is the highlighted page ("" for
// none, with the star highlighted).
void oath_head(ScreenHost &host, VBoxContainer &box, const std::string &shown, const std::string &odds_page) {
    // `shown` and `odds_page` are separate because the content window highlights no page tab, yet
    // its "?" button still needs a page for the odds window to go back to.
    auto *head = box.make_child<HBoxContainer>("OathHead");
    head->add_theme_constant_override("separation", 8);
    head->set_alignment(BoxAlign::Center);
    ScreenHost *h = &host;
    auto odds = widgets::small_button(
        host.kit(), "?", [h, odds_page] { details(*h, odds_page); }, false, option_lines_ui::TAB_SIDE,
        option_lines_ui::TAB_SIDE);
    odds->set_name("OathOdds");
    odds->tooltip = "Details";
    head->add_child(std::move(odds));
    for (size_t i = 0; i < oi::PAGES.size(); ++i) {
        const std::string page(oi::PAGES[i]);
        auto tab = option_lines_ui::tab(host, std::string(oi::PAGE_NAMES[i]), page == shown, [h, page] {
            // The game is looked up again when the tab is pressed, because the one present when
            // the window was built may no longer be the session's game.
            GameState *g = h->session().game();
            if (!g)
                return;
            // A page tab does more than change the view: it also makes its page the active one.
            // The test avoids writing to the game when that page is active already.
            if (json::text(oi::view(g->state()), "active") != page)
                oi::set_active(*g, page);
            show_page(*h, page);
        });
        // Node names count from 1 while the loop counts from 0, so the first page's tab is
        // "OathPage1".
        tab->set_name(fill("OathPage%d", {int64_t(i + 1)}));
        head->add_child(std::move(tab));
    }
    auto star = option_lines_ui::tab(
        host, "Page by content", shown.empty(), [h] { content_pages(*h, oi::STAR_CONTENT[0]); },
        option_lines_ui::STAR);
    star->set_name("OathStarTab");
    head->add_child(std::move(star));
}

// The chapel picture (the panel's plain backing without it), the drawn sigil over its altar.
void oath_chapel(VBoxContainer &box, float height) {
    PanelContainer *panel =
        dungeon_kit::scene_panel(box, window_kit::Icon(CHAPEL_ART), {}, 0, height, "OathChapel");
    if (!panel)
        return;
    auto *middle = panel->make_child<CenterContainer>("OathChapelMiddle");
    // The centring container lies over the scene panel and is only there for layout, so it takes
    // no input.
    middle->set_mouse_filter(MouseFilter::Ignore);
    middle->add_child(oath_sigil_icon(96));
}

// An open, unlocked, written line of the top tier, which a change would throw away.
bool oath_top_tier_at_risk(const GameState &game, std::string_view page) {
    const Dict record = oi::view(game.state());
    const List &lines = json::list(json::rec(record, "pages"), page);
    // Open lines and stored lines can differ in number, so the scan takes the smaller: with five
    // open and three stored, only three entries are read and the index stays in range.
    const int64_t open =
        std::min<int64_t>(oi::open_lines(game.state(), game.data().get()), int64_t(lines.size()));
    for (int64_t i = 0; i < open; ++i) {
        const Dict *line = lines[size_t(i)].if_object();
        // A locked line does not count as at risk, and neither does an entry without a stat or one
        // that is not an object. One line that passes all the tests is enough to ask for
        // confirmation.
        if (line && !json::text(*line, "stat").empty() && !json::flag(*line, "locked") &&
            json::whole(*line, "tier") >= oi::TOP_TIER)
            return true;
    }
    return false;
}

void oath_change_now(ScreenHost &host, const std::string &page, const std::function<void()> &reopen) {
    // Performs the change with no further question, so callers must check for a top-tier line
    // first. `reopen` runs whatever the result of the change, and the window then shows the record
    // as it stands.
    GameState *g = host.session().game();
    if (!g)
        return;
    option_lines_ui::answer_change(host, oi::change(*g, page));
    reopen();
}

void oath_top_tier(ScreenHost &host, const std::string &page, const std::function<void()> &reopen) {
    // Asks before a top-tier line is replaced. If the window cannot open, the function returns
    // without changing anything.
    VBoxContainer *box = window_kit::window(host, TOP_TIER_TITLE, TOP_TIER_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    window_kit::confirm(
        host, *box, "An unlocked line holds a top-tier option. Change anyway?", "Change",
        [h, page, reopen] {
            // The confirmation is closed before the change is made, and `oath_change_now` then
            // opens the window the player came from through `reopen`.
            h->modals()._close_modal();
            oath_change_now(*h, page, reopen);
        },
        "Cancel", [reopen] { reopen(); }, "OathTopTierChange", "OathTopTierCancel", std::string(SIGIL_ART));
    // Going back is treated like Cancel: the earlier window returns and no sigils are spent.
    host.modals().set_modal_back([reopen] { reopen(); });
}

// The change button, the wallet and AUTO for `page`; every action ends in `reopen`.
void oath_actions(ScreenHost &host, VBoxContainer &box, const std::string &page,
                  std::function<void()> reopen) {
    // The game is dereferenced without a test, so callers must have checked that the session has
    // one, as `show_page` and `content_pages` do.
    GameState &game = *host.session().game();
    const int64_t price = oi::cost(game.state(), game.data().get(), page);
    const int64_t held = oi::balance(game.state());
    const bool busy = oath_run_busy(host, page);
    // One condition governs both CHANGE and AUTO. It also requires that no run is active on this
    // page, so that a manual change cannot mix with the run's own steps.
    const bool can = price > 0 && held >= price && !busy;
    auto *bar = box.make_child<HBoxContainer>("OathActions");
    bar->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    // Dividing the price by the cost per line recovers the number of lines that would change. At
    // the 5 sigils per line quoted in the odds window, a price of 15 means 3 lines.
    auto change = option_lines_ui::change_button(
        host, price / oi::COST_PER_LINE, price, can,
        [h, page, reopen] {
            // The risk is judged at the moment of the press and from the current record, not from
            // the state when the button was built.
            GameState *g = h->session().game();
            if (g && oath_top_tier_at_risk(*g, page))
                oath_top_tier(*h, page, reopen);
            else
                oath_change_now(*h, page, reopen);
        },
        "OathChange");
    change->set_h_size_flags(EXPAND_FILL);
    // A price of zero means there is no line to change, so that reason is given before the one
    // about sigils. A button that is off only because a run is active gets no reason here.
    if (price <= 0)
        change->set_meta("blocked_reason", Value("Unlock at least one line."));
    else if (held < price)
        change->set_meta("blocked_reason", Value(fill("Requires %d Oath Sigils.", {price})));
    bar->add_child(std::move(change));

    bar->add_child(option_lines_ui::wallet(host, held, "OathWallet"));

    auto automatic = widgets::small_button(
        host.kit(), "AUTO", [h, page] { auto_window(*h, page); }, false, 0, ui_kit::CONTROL_LG);
    automatic->set_name("OathAuto");
    automatic->set_disabled(!can);
    bar->add_child(std::move(automatic));
}

// The status of the run of this page: its target, its counts, its result and STOP or OK.
void oath_status(ScreenHost &host, VBoxContainer &box, const std::string &page) {
    // Requires that `choices(host).run` holds a value, which `show_page` tests before calling.
    oi::AutoRun &run = *choices(host).run;
    const option_lines_ui::RunStatusLook look{.card = "OathStatus",
                                              .column = "OathStatusColumn",
                                              .target = "OathStatusTarget",
                                              .target_label = "OathStatusLabel",
                                              .swatch = "OathStatusSwatch",
                                              .stat = "OathStatusStat",
                                              .count = "OathStatusCount",
                                              .spent = "OathStatusSpent",
                                              .result = "OathStatusResult",
                                              .stop = "OathStop",
                                              .ok = "OathStatusOk",
                                              .counts = "OathStatusCounts",
                                              .tier = tier_colour(run.tier),
                                              .stat_label = stat_label(run.stat),
                                              .spent_colour = ui_kit::GOLD,
                                              .found = FOUND,
                                              .stopped = STOPPED};
    // The fields are filled by position, so this order must follow the declaration of `RunView`.
    const option_lines_ui::RunView shown{run.done, run.spent, run.active, run.line, run.message};
    ScreenHost *h = &host;
    option_lines_ui::run_status(
        host, box, look, shown, run.budget, run.cued,
        [h, page] {
            // Stopping keeps the run, so the rebuilt window can still show its counts and result.
            // OK is what discards it, and the status card goes with it.
            stop_auto(*h);
            show_page(*h, page);
        },
        [h, page] {
            choices(*h).run.reset();
            show_page(*h, page);
        });
}

// A "Stop at" swatch: the tier's colour, framed white when chosen.
std::unique_ptr<Button> oath_swatch(ScreenHost &host, int64_t tier, bool chosen, std::function<void()> call) {
    // The parameter list must match `OptionSwatch`, because `auto_window` hands this function over
    // as a plain function pointer.
    const Color colour = tier_colour(tier);
    return option_lines_ui::swatch(host, fill("OathAutoTier%d", {tier}), tier, colour, colour.darkened(0.4f),
                                   chosen, std::move(call));
}

} // namespace

// One key on the host leads to the kept object, so a reference taken here sees the changes made by
// other callbacks.
Choices &choices(ScreenHost &host) {
    return option_lines_ui::kept<Choices>(host, OATH_KEEPER);
}

std::string line_text(ScreenHost &host, const Dict &line, int64_t multiplier, bool in_use) {
    const std::string stat = json::text(line, "stat");
    const bool rating = stat == "accuracy" || stat == "dodge";
    // The base value and the multiplier are printed apart, while the chance for a rating is worked
    // out from their product. A value of 12 with a multiplier of 2 reads "12% (x 2)" for a
    // percentage stat, and for Accuracy or Dodge it reads "12 (x 2)" followed by the chance for
    // 24.
    const int64_t value = oi::base_value(line);
    std::string text = ui_kit::tr_text(host, stat_label(stat)) + " " + std::to_string(value);
    if (!rating)
        text += "%";
    if (multiplier > 1)
        text += fill(" (x %d)", {multiplier});
    if (rating)
        text += acc_dodge_pct::suffix(stat, double(value * multiplier), in_use ? -1.0 : 0.0,
                                      host.session().game());
    return text;
}

VBoxContainer *add_lines(ScreenHost &host, Control &box, std::string_view page_id, bool editable,
                         std::function<void()> on_change) {
    // The list is created before the game is checked, so without a game the result is an empty
    // list and not null. Callers such as `show_page` dereference it directly.
    auto *list = box.make_child<VBoxContainer>("OathLines");
    list->add_theme_constant_override("separation", LINE_GAP);
    GameState *game = host.session().game();
    if (!game)
        return list;
    const std::string page(page_id);
    const ContentDB *db = game->data().get();
    const Dict record = oi::view(game->state());
    const List &lines = json::list(json::rec(record, "pages"), page);
    const int64_t open = oi::open_lines(game->state(), db);
    const std::vector<promotion::Rank> &ranks = promotion::rank_table(db).rows;
    const int64_t last_rank = std::max<int64_t>(0, int64_t(ranks.size()) - 1);
    const bool in_use = json::text(record, "active") == page;
    const Choices &c = choices(host);
    // `glowing` is a reference, so the empty case needs a named vector that lives as long as the
    // loop. A run on another page lights no rows here.
    const std::vector<int64_t> none;
    const std::vector<int64_t> &glowing = c.run && c.run->page == page ? c.run->changed : none;
    ScreenHost *h = &host;
    for (int64_t i = 0; i < oi::LINES; ++i) {
        // A missing or malformed entry is treated as an empty line, so there is a row for each of
        // the `LINES` positions however short the stored list is.
        const Dict *held = size_t(i) < lines.size() ? lines[size_t(i)].if_object() : nullptr;
        const Dict line = held ? *held : Dict{};
        const bool is_open = i < open;
        const bool written = is_open && !json::text(line, "stat").empty();
        const int64_t rank = std::min(i, last_rank);
        const std::string rank_name =
            size_t(rank) < ranks.size() ? ui_kit::tr_text(host, ranks[size_t(rank)].name_en) : std::string();
        std::string text;
        Color colour = ui_kit::MUTED;
        if (!is_open) {
            text = rank_name;
        } else if (!written) {
            const Dict *above =
                i > 0 && size_t(i - 1) < lines.size() ? lines[size_t(i - 1)].if_object() : nullptr;
            const bool next = i == 0 || (above && !json::text(*above, "stat").empty());
            text = ui_kit::tr_text(host, next ? "Empty · press CHANGE" : "Empty");
            colour = option_lines_ui::EMPTY_TEXT;
        } else {
            text = line_text(host, line, oi::multiplier(game->state(), db, i), in_use);
            colour = tier_colour(json::whole(line, "tier"));
        }
        // The callback stays empty for a row that cannot be locked, whether because the list is
        // read-only or because the line holds no option.
        std::function<void()> toggle;
        if (editable && written)
            toggle = [h, page, i, on_change] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                // `on_change` follows even when the toggle is refused, so the caller rebuilds its
                // window in both cases.
                option_lines_ui::refused(*h, oi::toggle_lock(*g, page, i));
                if (on_change)
                    on_change();
            };
        auto row = option_lines_ui::line(host, text, colour, is_open, written, json::flag(line, "locked"),
                                         rank_badge::badge(host, rank, OATH_BADGE), std::move(toggle));
        row->set_name(fill("OathLine%d", {i}));
        if (!editable)
            row->set_disabled(true);
        if (!is_open)
            row->tooltip = fill(ui_kit::tr_text(host, "Opens at %s"), {rank_name});
        // `changed` holds line indices, compared here with the row's own index. The glow is a new
        // object on each build, so its fade starts again from full strength.
        if (std::find(glowing.begin(), glowing.end(), i) != glowing.end())
            row->add_child(std::make_unique<OathGlow>());
        list->add_child(std::move(row));
    }
    return list;
}

void _fill_lines(Control &list, float height) {
    list.add_theme_constant_override("separation", LINE_GAP);
    for (Node *child : list.children()) {
        // Children that are not controls have no size to set and are passed over.
        auto *row = dynamic_cast<Control *>(child);
        if (!row)
            continue;
        // Only the minimum height is replaced; the row keeps whatever minimum width it had.
        row->set_custom_minimum_size({row->custom_minimum_size().x, height});
        if (auto *text = dynamic_cast<Label *>(row->find(option_lines_ui::LINE_TEXT)))
            if (!ui_kit::refit_from(*text, LINE_TEXT_SIZE))
                text->set_font_size(LINE_TEXT_SIZE);
    }
}

void show_page(ScreenHost &host, std::string_view requested) {
    GameState *game = host.session().game();
    if (!game || !content_unlocks_ui::check(host, GATE))
        return;
    // The page id is copied before the window opens, because `requested` may view a string owned
    // by a button callback of the window about to be replaced.
    const std::string page = oath_page_or_active(*game, requested);
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    if (!box)
        return;
    box->set_meta("oath_page", Value(page));
    box->add_theme_constant_override("separation", 12);
    window_kit::system_backdrop(host, BACKDROP);
    oath_head(host, *box, page, page);
    oath_chapel(*box, MAIN_CHAPEL);
    ScreenHost *h = &host;
    auto reopen = [h, page] { show_page(*h, page); };
    _fill_lines(*add_lines(host, *box, page, true, reopen), MAIN_ROW);
    const Choices &c = choices(host);
    // The status appears for a finished run too, until OK clears it, whereas the timer below is
    // armed only for an active one.
    if (c.run && c.run->page == page)
        oath_status(host, *box, page);
    oath_actions(host, *box, page, reopen);
    if (oath_run_busy(host, page))
        oath_arm_timer(host, *box, page);
}

void content_pages(ScreenHost &host, std::string_view requested) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // An id that is not a star content falls back to the first entry, so `at` is a valid index for
    // the steps to the neighbours.
    const auto star = std::find(oi::STAR_CONTENT.begin(), oi::STAR_CONTENT.end(), requested);
    const size_t at = star == oi::STAR_CONTENT.end() ? 0 : size_t(star - oi::STAR_CONTENT.begin());
    const std::string content(oi::STAR_CONTENT[at]);
    const std::string page = oi::page_for(game->state(), content);
    VBoxContainer *box = window_kit::window(host, TITLE, CONTENT_NAME);
    if (!box)
        return;
    box->set_meta("oath_content", Value(content));
    box->add_theme_constant_override("separation", 12);
    window_kit::system_backdrop(host, BACKDROP);
    // The empty string highlights the star tab in place of a page tab, and `page` is still passed
    // for the odds button.
    oath_head(host, *box, "", page);
    ScreenHost *h = &host;

    auto *card = box->make_child<PanelContainer>("OathContentCard");
    card->add_theme_stylebox_override("panel", window_kit::_cell_style());
    auto *column = card->make_child<VBoxContainer>("OathContentColumn");
    column->add_theme_constant_override("separation", 10);
    auto *step = column->make_child<HBoxContainer>("OathContentStep");
    step->add_theme_constant_override("separation", 8);
    const size_t n = oi::STAR_CONTENT.size();
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero. With three
    // contents, the one before index 0 is (0 + 3 - 1) % 3 = 2, and the one after index 2 is 0.
    const std::string prev(oi::STAR_CONTENT[(at + n - 1) % n]);
    const std::string next(oi::STAR_CONTENT[(at + 1) % n]);
    auto left = widgets::small_button(
        host.kit(), "<", [h, prev] { content_pages(*h, prev); }, false, ui_kit::CONTROL, ui_kit::CONTROL);
    left->set_name("OathContentPrev");
    left->accessible_name = "Previous";
    step->add_child(std::move(left));
    // The names run parallel to `CONTENT`, not to `STAR_CONTENT`, so the index is looked up again.
    // Each star content must therefore also appear in `CONTENT`, or this would index past the
    // names.
    const size_t name_at =
        size_t(std::find(oi::CONTENT.begin(), oi::CONTENT.end(), content) - oi::CONTENT.begin());
    auto name = ui_kit::label(host, std::string(oi::CONTENT_NAMES[name_at]), 30, ui_kit::GOLD);
    name->set_name("OathContentName");
    name->set_h_size_flags(EXPAND_FILL);
    name->set_horizontal_alignment(TextAlign::Center);
    Label &title = *step->add(std::move(name));
    ui_kit::fit_font(title, title.text(), 300, 30, 22);
    auto right = widgets::small_button(
        host.kit(), ">", [h, next] { content_pages(*h, next); }, false, ui_kit::CONTROL, ui_kit::CONTROL);
    right->set_name("OathContentNext");
    right->accessible_name = "Next";
    step->add_child(std::move(right));

    auto *pages = column->make_child<HBoxContainer>("OathContentPages");
    pages->add_theme_constant_override("separation", 8);
    pages->set_alignment(BoxAlign::Center);
    for (size_t i = 0; i < oi::PAGES.size(); ++i) {
        const std::string id(oi::PAGES[i]);
        // These tabs assign a page to the content on display and leave the active page alone,
        // unlike the tabs in the head.
        auto tab = option_lines_ui::tab(host, std::string(oi::PAGE_NAMES[i]), id == page, [h, content, id] {
            GameState *g = h->session().game();
            if (!g)
                return;
            option_lines_ui::refused(*h, oi::set_content_page(*g, content, id));
            content_pages(*h, content);
        });
        tab->set_name(fill("OathContentPage%d", {int64_t(i + 1)}));
        pages->add_child(std::move(tab));
    }

    oath_chapel(*box, CONTENT_CHAPEL);
    // Locks and changes made here come back to the same content and not to the main window. No
    // timer is armed in this window, so a run makes no progress while it is open.
    auto reopen = [h, content] { content_pages(*h, content); };
    _fill_lines(*add_lines(host, *box, page, true, reopen), CONTENT_ROW);
    oath_actions(host, *box, page, reopen);
}

void details(ScreenHost &host, std::string_view requested) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const std::string page = oath_page_or_active(*game, requested);
    VBoxContainer *box = window_kit::window(host, ODDS_TITLE, ODDS_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    host.modals().set_modal_back([h, page] { show_page(*h, page); });
    // These figures are written out in the text, while the table below is computed from
    // `oi::range`. A change to the weights, the cost or the number of options has to be made here
    // as well.
    auto text = window_kit::_row_label(
        host,
        "Every option is equally likely (9.1%). Colours: 23% / 20% / 30% / 20% / 5% / 2%. A change costs 5 "
        "sigils per unlocked line; tap a line to lock it. Line N opens at the Nth rank; later ranks multiply "
        "lines. Battle settings pick the page for the field, bosses and trials; the star tab picks one per "
        "dungeon.",
        ui_kit::FONT_SMALL, ui_kit::BONE);
    text->set_name("OathOddsText");
    box->add_child(std::move(text));
    auto *table = box->make_child<GridContainer>("OathOddsTable");
    // One column for the label plus one per tier; the six percentages quoted above make seven. The
    // grid takes its cells in the order they are added, so each row must supply exactly this many.
    table->set_columns(int(oi::WEIGHTS.size()) + 1);
    table->add_theme_constant_override("h_separation", 4);
    table->add_theme_constant_override("v_separation", 6);
    table->set_h_size_flags(EXPAND_FILL);
    // An empty cell above the labels, without which the swatches would shift one column to the
    // left.
    auto corner = std::make_unique<Control>("OathOddsCorner");
    corner->set_h_size_flags(EXPAND_FILL);
    table->add_child(std::move(corner));
    for (int64_t tier = 0; tier <= oi::TOP_TIER; ++tier) {
        auto *swatch = table->make_child<ColorRect>(fill("OathOddsSwatch%d", {tier}), tier_colour(tier));
        swatch->set_custom_minimum_size({24, 20});
        swatch->set_h_size_flags(EXPAND_FILL);
    }
    for (size_t s = 0; s < oi::IDS.size(); ++s) {
        auto label = ui_kit::label(host, std::string(oi::LABELS[s]), ui_kit::FONT_BADGE, ui_kit::BONE, 2);
        label->set_name(fill("OathOddsStat_%s", {std::string(oi::IDS[s])}));
        label->set_h_size_flags(EXPAND_FILL);
        Label &shown = *table->add(std::move(label));
        ui_kit::hold(shown, ui_kit::FONT_BADGE, 10);
        for (int64_t tier = 0; tier <= oi::TOP_TIER; ++tier) {
            const oi::Range r = oi::range(oi::IDS[s], tier);
            // A range with equal ends prints as a single number: 3 to 5 gives "3~5", and 4 to 4
            // gives "4".
            const std::string cell = r.low == r.high ? std::to_string(r.low) : fill("%d~%d", {r.low, r.high});
            auto value = ui_kit::plain_label(host, cell, ui_kit::FONT_BADGE, tier_colour(tier));
            value->set_name(fill("OathOdds_%s_%d", {std::string(oi::IDS[s]), tier}));
            value->set_h_size_flags(EXPAND_FILL);
            value->set_horizontal_alignment(TextAlign::Center);
            Label &placed = *table->add(std::move(value));
            ui_kit::hold(placed, ui_kit::FONT_BADGE, 10);
        }
    }
}

void auto_window(ScreenHost &host, std::string_view requested) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const std::string page = oath_page_or_active(*game, requested);
    ScreenHost *h = &host;
    VBoxContainer *box = option_window(host, AUTO_TITLE, AUTO_NAME, [h, page] { show_page(*h, page); });
    if (!box)
        return;
    const Choices &c = choices(host);
    // The accessor `choices` is passed and not the object, so a pick writes to the kept choices.
    // The window is then rebuilt, which works out the affordable count below afresh.
    kept_auto_choices(host, *box, "Oath", choices, AUTO_ROLLS, oath_swatch,
                      [h, page] { auto_window(*h, page); });

    const int64_t price = oi::cost(game->state(), game->data().get(), page);
    const int64_t held = oi::balance(game->state());
    // The count is bounded by the balance, by the chosen number and by `AUTO_MAX`. With 62 sigils,
    // a price of 15 and 50 chosen, it is 4 unless `AUTO_MAX` is lower.
    const int64_t count = std::min(affordable(held, price, c.rolls), oi::AUTO_MAX);
    box->add(option_lines_ui::afford(host, count, price, held, "OathAutoAfford"))
        ->set_horizontal_alignment(TextAlign::Center);

    // `c` refers to the kept choices, so the values are copied to make the start button use what
    // this window displayed.
    const std::string stat = c.stat;
    const int64_t tier = c.tier;
    // The price needs its own test, because `affordable` counts a price of zero as 1 and would
    // report a positive count even with no line to change.
    box->add_child(option_lines_ui::start_button(
        host, count > 0 && price > 0,
        [h, page, tier, stat, count] {
            start_auto(*h, page, tier, stat, count);
            show_page(*h, page);
        },
        "OathAutoStart"));
}

VBoxContainer *option_window(ScreenHost &host, const char *title, const char *name,
                             std::function<void()> back) {
    // The back action is installed only after the window has opened; on failure `back` is dropped
    // and the caller gets null.
    VBoxContainer *box = window_kit::window(host, title, name);
    if (!box)
        return nullptr;
    box->add_theme_constant_override("separation", 12);
    host.modals().set_modal_back(std::move(back));
    return box;
}

void start_auto(ScreenHost &host, std::string_view page, int64_t tier, std::string_view stat,
                int64_t budget) {
    // Replaces any run already kept, including one for another page. Nothing is changed until a
    // step is taken, and the steps come from the timer that `show_page` arms.
    choices(host).run = oi::start_run(page, tier, stat, budget);
}

void auto_step(ScreenHost &host) {
    GameState *game = host.session().game();
    Choices &c = choices(host);
    // Without a game or a run the call does nothing, so a late timer does no harm.
    if (!game || !c.run)
        return;
    oi::run_step(*game, *c.run);
    // A step can spend sigils, so the HUD is refreshed along with it; rebuilding the window is
    // left to the caller.
    host.session()._update_hud();
}

void stop_auto(ScreenHost &host) {
    Choices &c = choices(host);
    if (c.run)
        oi::stop_run(*c.run);
}

int64_t affordable(int64_t balance, int64_t price, int64_t rolls) {
    // Negative balances count as 0 and prices below 1 as 1, which also rules out a division by
    // zero. With a balance of 62 and a price of 5 the result is 12 for rolls 0, 10 for rolls 10
    // and 12 for rolls 50; negative rolls give 0.
    const int64_t can = std::max<int64_t>(0, balance) / std::max<int64_t>(1, price);
    return rolls == 0 ? can : std::min(std::max<int64_t>(0, rolls), can);
}

std::unique_ptr<Control> oath_sigil_icon(float side) {
    return std::make_unique<OathSigil>(side);
}

} // namespace oath_inscriptions_ui
