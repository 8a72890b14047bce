// The Ember Cradle: four nebula tabs, the chosen element's forge with its countdown and speed-ups, and a
// card per star of that element to forge; and the figures of its help page.

#include "base/format.h"
#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "mantles/constellation.h"
#include "mantles/memory_tree.h"
#include "screens/mantles/constellation_ui.h"
#include "screens/mantles/memory_tree_ui.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace constellation_ui {

namespace {

constexpr float CRADLE_TAB_ART = 64;
constexpr float CRADLE_STAR_ART = 56;
constexpr float CRADLE_FORGE_ART = 72;
// Multiplies red, green and blue of the tabs that are not chosen. Alpha stays at 1, so they darken
// without becoming see-through.
constexpr float CRADLE_TAB_DIM = 0.55f;

// The chosen tab lives in the host's meta, which lets it survive the rebuild after each action.
// The clamp to 0..3 matters because the result indexes ELEMENTS and STONES directly: a stored 7
// opens tab 3.
int cradle_tab(const ScreenHost &host) {
    return int(std::clamp<int64_t>(json::whole(host.meta(), CRADLE_TAB_META), 0, 3));
}

std::string_view cradle_element(int tab) {
    return constellation::ELEMENTS[size_t(tab)];
}

// The countdowns of one build: every second each shows its time left; at zero the cradle is built
// again, which delivers the star.
struct CradleClock {
    // One label and the moment its forge ends, in the same clock as memory_tree::now. The label is
    // held by NodeRef because a rebuild can remove it while the timer's copy of the list still
    // exists.
    struct Line {
        NodeRef label;
        int64_t until = 0;
    };
    std::vector<Line> lines;
};

// Call it after the tabs and the forge have added their lines, as the timer works on the copy it
// is given. With nothing forging the list is empty and no timer is made. A chosen element that is
// forging has two lines, one under its tab and one in the forge row, and both tick together.
void cradle_tick(ScreenHost &host, VBoxContainer &box, CradleClock clock) {
    if (clock.lines.empty())
        return;
    auto timer = std::make_unique<Timer>("EmberCradleTick", 1.0, false);
    timer->set_autostart(true);
    NodeRef host_ref(&host);
    NodeRef box_ref(&box);
    Timer *t = timer.get();
    t->timeout.connect([host_ref, box_ref, clock] {
        auto *h = host_ref.as<ScreenHost>();
        // Stops the tick from acting on a window that has been replaced: the host, the game and
        // the box must still exist, and the box must be the one the modal shows. Without the last
        // test, an old timer could reopen the cradle over another window.
        if (!h || !h->session().game() || !box_ref || h->modals().modal_box() != box_ref.get())
            return;
        // The time left is worked out from the clock on each tick rather than by subtracting a
        // second. A late or missed tick therefore causes no drift: with an end at 500 and a clock
        // at 497 the label shows 3 seconds, however many ticks came before.
        const int64_t now = memory_tree::now(*h->session().game());
        bool due = false;
        for (const CradleClock::Line &line : clock.lines) {
            if (auto *l = line.label.as<Label>())
                l->set_text(memory_tree_ui::countdown(line.until - now));
            due = due || line.until <= now;
        }
        // The rebuild is deferred because it replaces the box that owns this timer, and doing that
        // inside the timer's own signal would pull the timer from under the running callback.
        // Several lines ending together still ask for one rebuild per tick.
        if (due)
            if (Tree *tree = h->tree())
                tree->defer(h, [host_ref] {
                    if (auto *again = host_ref.as<ScreenHost>())
                        cradle_window(*again);
                });
    });
    // The box owns the timer, so the ticking belongs to this build of the window and each new
    // build brings its own.
    box.add_child(std::move(timer));
}

// The join of a star's costs in the help page: the locale's list comma.
std::string cradle_list_comma(const Control &near) {
    UiContext *u = near.ui();
    const TranslationService *tr = u ? u->translations() : nullptr;
    const std::string_view locale = tr ? std::string_view(tr->locale()) : std::string_view();
    // Matching on the start of the locale covers regional forms as well, such as "zh_TW". Without
    // a UI context or a translation service the locale is empty and the plain comma is used.
    if (locale.starts_with("ja"))
        return "、";
    if (locale.starts_with("zh"))
        return "，";
    return ", ";
}

// The cradle help page's figures: the speed-ups, and the chosen element's stars with their costs.
Dict cradle_rules_args(ScreenHost &host) {
    // Collects the values the help page fills in by name. Without a game it returns an empty set.
    // The element is the one on the chosen tab, so the result must be made again after a tab
    // change, which the rebuild in cradle_tabs brings about.
    GameState *game = host.session().game();
    if (!game)
        return {};
    const constellation::Firmament &f = constellation::doc(game->data().get());
    const int tab = cradle_tab(host);
    const std::string_view element = cradle_element(tab);
    const Control &near = host;
    Dict args{{"el", std::string(element)},
              {"ad_min", f.ad_minutes},
              {"ad_daily", f.ad_daily},
              {"premium", fill("%s ×%s", {ui_kit::tr_text(near, "Diamond"),
                                          window_kit::fmt_num(double(f.premium_cost))})},
              {"premium_min", f.premium_minutes},
              {"premium_daily", f.premium_daily}};
    // Numbers the stars from 1, so the first fills "star1" and "cost1" and the second "star2" and
    // "cost2". The help text has to use the same numbering, in the order stars_of returns them.
    int64_t k = 0;
    for (const constellation::Star *s : constellation::stars_of(game->data().get(), element)) {
        ++k;
        std::string costs;
        for (const auto &cost : s->cost) {
            // The comma goes before every cost but the first, so two costs read "A ×2, B ×3" and a
            // single one has no trailing comma.
            if (!costs.empty())
                costs += cradle_list_comma(near);
            costs += fill("%s ×%s", {ui_kit::tr_text(near, constellation::cost_name(cost.first)),
                                     window_kit::fmt_num(double(cost.second))});
        }
        args[fill("star%d", {k})] = star_name(near, host, s->id);
        args[fill("cost%d", {k})] = costs;
    }
    return args;
}

void cradle_top_row(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    auto *row = box.make_child<HBoxContainer>("EmberCradleTop");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 24);
    auto level =
        ui_kit::filled_label(box, "Lv.%d", {constellation::level(game.data().get(), game.state(), now)},
                             ui_kit::FONT_HEADER, LEVEL_GOLD);
    level->set_name("EmberCradleLevel");
    row->add_child(std::move(level));
    auto shards = ui_kit::plain_label(
        box,
        fill("%s %s", {ui_kit::tr_text(box, constellation::cost_name("light_shards")),
                       window_kit::fmt_num(double(constellation::balance(game, "light_shards")))}),
        ui_kit::FONT_BODY, ui_kit::BONE);
    shards->set_name("EmberCradleShards");
    row->add_child(std::move(shards));
    // The page's figures are worked out now, while the window is built, not when the button is
    // tapped. They stay right because choosing another tab builds the window again.
    help_sheet::button(
        host, box, "ember_cradle", [&host] { cradle_window(host); }, cradle_rules_args(host));
}

// Builds one column per element with its picture and a caption: the element's name while idle, or
// the time left while it forges. Every running forge adds its caption to the clock, not just the
// chosen one, so the other tabs count down too and can trigger the rebuild.
void cradle_tabs(ScreenHost &host, VBoxContainer &box, const Dict &record, int chosen, int64_t now,
                 CradleClock &clock) {
    auto *row = box.make_child<HBoxContainer>("EmberCradleTabs");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 12);
    for (int tab = 0; tab < 4; ++tab) {
        const std::string_view element = cradle_element(tab);
        auto *item = row->make_child<VBoxContainer>(fill("EmberCradleTab%d", {int64_t(tab)}));
        auto frame = std::make_unique<PanelContainer>();
        frame->set_name("EmberCradleTabFrame");
        frame->add_theme_stylebox_override(
            "panel", tab == chosen ? ui_kit::flat(window_kit::TILE_FILL, ui_kit::GOLD, 3, 8)
                                   : ui_kit::flat(window_kit::TILE_FILL, window_kit::TILE_FILL, 0, 8));
        frame->set_mouse_filter(MouseFilter::Ignore);
        const std::string path = "assets/presentation/constellation/nebula_" + std::string(element) + ".png";
        std::unique_ptr<Control> art;
        // When the nebula picture can't be loaded, the element's "_l" star art takes its place at
        // the same size, so the tab keeps something to show and to tap.
        if (TextureRef t = window_kit::_tex(host, window_kit::Icon(path)))
            art = _bare_art(t, CRADLE_TAB_ART);
        else
            art = _star_art(host, std::string(element) + "_l", CRADLE_TAB_ART);
        art->set_mouse_filter(MouseFilter::Ignore);
        frame->add_child(std::move(art));
        item->add_child(std::move(frame));
        const Dict &work = json::rec(json::rec(record, "work"), element);
        std::unique_ptr<Label> under;
        if (work.empty()) {
            under = ui_kit::plain_label(box, ui_kit::tr_text(box, element_name(element)), ui_kit::FONT_SMALL,
                                        element_color(element));
        } else {
            const int64_t until = json::whole(work, "until");
            under = ui_kit::plain_label(box, memory_tree_ui::countdown(until - now), ui_kit::FONT_SMALL,
                                        LEVEL_GOLD);
            // The reference is taken while the label is still held by this function. The label
            // object itself stays where it is when ownership moves to the column below, so the
            // clock still reaches it.
            clock.lines.push_back({NodeRef(under.get()), until});
        }
        under->set_name("EmberCradleTabCaption");
        under->set_horizontal_alignment(TextAlign::Center);
        item->add_child(std::move(under));
        if (tab != chosen)
            item->set_modulate(Color{CRADLE_TAB_DIM, CRADLE_TAB_DIM, CRADLE_TAB_DIM, 1});
        window_kit::tap_only(*item, [&host, tab] {
            // The tab is stored before the rebuild, since cradle_window reads its choice from the
            // meta. In the other order the old tab would be drawn again.
            host.set_meta(CRADLE_TAB_META, tab);
            cradle_window(host);
        });
    }
}

void cradle_speed_ups(ScreenHost &host, VBoxContainer &box, GameState &game, std::string_view element,
                      int64_t now) {
    const ContentDB *db = game.data().get();
    const constellation::Firmament &f = constellation::doc(db);
    auto *row = box.make_child<HBoxContainer>("EmberCradleSpeedUps");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 12);
    // Held at 0 or above because the number is printed on the button as well as tested. A negative
    // count would otherwise show up in the caption.
    const int64_t ads = std::max<int64_t>(0, constellation::uses_left(db, game.state(), now, "ads"));
    // The callbacks run after this function has returned, so they keep their own copy of the
    // element's name instead of the view passed in.
    const std::string el(element);
    auto redo = [&host] { cradle_window(host); };
    auto advert = widgets::small_button(
        host.kit(), fill("AD -%dm  %d", {f.ad_minutes, ads}),
        [&host, el, redo] {
            // The advert finishes at some later time, when the host may be gone. The reference is
            // checked then, and without a host the speed-up is not applied. The reward is tied to
            // the element chosen when the advert was started, even if another tab is open by the
            // time it ends.
            NodeRef host_ref(&host);
            ad_service::show_at(host.adverts(), ADVERT_PLACEMENT, [host_ref, el, redo] {
                if (auto *h = host_ref.as<ScreenHost>())
                    _act(
                        *h, [el](GameState &gs) { return constellation::speed_up(gs, el, "ads"); }, redo);
            });
        },
        ads > 0, 170, ui_kit::CONTROL_SM);
    advert->set_name("EmberCradleAdvert");
    advert->set_disabled(ads <= 0);
    if (ads > 0)
        ui_kit::red_dot(*advert);
    row->add_child(std::move(advert));

    const int64_t paid = std::max<int64_t>(0, constellation::uses_left(db, game.state(), now, "paid"));
    auto diamond = widgets::small_button(
        host.kit(),
        fill("%s -%dm  %d", {window_kit::fmt_num(double(f.premium_cost)), f.premium_minutes, paid}),
        [&host, el, redo] {
            _act(
                host, [el](GameState &gs) { return constellation::speed_up(gs, el, "paid"); }, redo);
        },
        false, 170, ui_kit::CONTROL_SM);
    diamond->set_name("EmberCradleDiamond");
    diamond->tooltip = window_kit::fmt_num(double(f.premium_cost)) + " " + ui_kit::tr_text(box, "Diamond");
    // Two separate limits switch this button off: no paid uses left today, or fewer diamonds than
    // one use costs. With a cost of 20, a balance of 19 disables it and 20 is enough.
    diamond->set_disabled(paid <= 0 || constellation::balance(game, "diamond") < f.premium_cost);
    row->add_child(std::move(diamond));
}

// Shows the forge of the chosen element only. An element with no entry under "work" is idle, and
// the early return then leaves out the speed-ups, as there is no time to shorten.
void cradle_forge(ScreenHost &host, VBoxContainer &box, GameState &game, std::string_view element,
                  const Dict &record, int64_t now, CradleClock &clock) {
    const Dict &work = json::rec(json::rec(record, "work"), element);
    if (work.empty()) {
        auto idle = ui_kit::label(box, "The crucible is idle.", ui_kit::FONT_BODY, ui_kit::MUTED);
        idle->set_name("EmberCradleIdle");
        idle->set_h_size_flags(SizeFlags{Place::Center, false});
        box.add_child(std::move(idle));
        return;
    }
    auto *row = box.make_child<HBoxContainer>("EmberCradleForging");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", window_kit::ROW_GAP);
    row->add_child(_star_art(host, json::text(work, "star"), CRADLE_FORGE_ART));
    const int64_t until = json::whole(work, "until");
    auto line =
        ui_kit::plain_label(box, memory_tree_ui::countdown(until - now), ui_kit::FONT_HEADER, LEVEL_GOLD);
    line->set_name("EmberCradleCountdown");
    line->set_v_size_flags(SizeFlags{Place::Center, false});
    // This is the second line for the same forge, beside the one under its tab. Both carry the
    // same end time, so the two labels never differ.
    clock.lines.push_back({NodeRef(line.get()), until});
    row->add_child(std::move(line));
    cradle_speed_ups(host, box, game, element, now);
}

// The tooltip of FORGE: each cost on its own line, then why it cannot start.
std::string cradle_cost_tip(const Control &near, const constellation::Star &s, const std::string &why) {
    std::string out;
    for (const auto &cost : s.cost) {
        if (!out.empty())
            out += "\n";
        // The no-break space keeps an amount and its name together when the tooltip wraps. Two
        // costs and a reason give three lines: "5 A", "2 B" and the reason.
        out += window_kit::fmt_num(double(cost.second)) + "\u00a0" +
               ui_kit::tr_text(near, constellation::cost_name(cost.first));
    }
    if (!why.empty())
        out += "\n" + ui_kit::tr_text(near, why);
    return out;
}

// Adds one card per star of the element. The counts come from the settled record passed in, while
// whether the star is open, its forging time and any obstacle are asked of the constellation
// rules, so the window holds no copy of those rules.
void cradle_star_cards(ScreenHost &host, VBoxContainer &box, GameState &game, std::string_view element,
                       const Dict &record, int64_t now) {
    const ContentDB *db = game.data().get();
    auto *list = box.make_child<VBoxContainer>("EmberCradleStars");
    list->add_theme_constant_override("separation", window_kit::LIST_GAP);
    for (const constellation::Star *s : constellation::stars_of(db, element)) {
        const int64_t made = json::whole(json::rec(record, "crafted"), s->id);
        const int64_t stock = json::whole(json::rec(record, "stock"), s->id);
        const bool open = constellation::star_open(db, game.state(), now, s->id);
        auto card = window_kit::row_card();
        card->set_name("EmberCradleStar_" + s->id);
        card->set_custom_minimum_size({0, window_kit::COMPACT_ROW_HEIGHT});
        auto *line = card->make_child<HBoxContainer>("RowLine");
        line->add_theme_constant_override("separation", window_kit::ROW_GAP);
        auto art = _star_art(host, s->id, CRADLE_STAR_ART);
        art->set_v_size_flags(SizeFlags{Place::Center, false});
        if (!open)
            art->set_modulate(Color{0.45f, 0.45f, 0.45f, 1});
        line->add_child(std::move(art));
        auto *text = line->make_child<VBoxContainer>("RowText");
        text->set_h_size_flags(EXPAND_FILL);
        text->set_alignment(BoxAlign::Center);
        auto size = ui_kit::plain_label(box, ui_kit::tr_text(box, size_name(s->size)), ui_kit::FONT_BODY,
                                        element_color(s->element));
        size->set_name("EmberCradleStarSize");
        text->add_child(std::move(size));
        // Reads as made out of the limit, then the number in stock: "2/5   ×1" means two of five
        // have been forged and one is in stock.
        auto counts = ui_kit::plain_label(box, fill("%d/%d   ×%d", {made, s->max, stock}), ui_kit::FONT_SMALL,
                                          ui_kit::BONE);
        counts->set_name("EmberCradleStarCount");
        text->add_child(std::move(counts));
        auto time = ui_kit::plain_label(
            box, memory_tree_ui::countdown(constellation::craft_seconds(db, game.state(), now, s->id)),
            ui_kit::FONT_SMALL, ui_kit::MUTED);
        time->set_name("EmberCradleStarTime");
        text->add_child(std::move(time));

        const std::string why = constellation::craft_block(game, s->id);
        // The order of the tests matters: a star at its limit says MAX even if it is not open, and
        // only then does a closed star name the level it needs. With 3 made out of 3 the level is
        // not mentioned.
        const std::string caption = made >= s->max ? "MAX"
                                    : !open        ? fill(ui_kit::tr_text(box, "Lv.%d"), {s->open_level})
                                                   : "FORGE";
        // Copied so that the callback does not depend on the star record or the loop variable once
        // the window is up.
        const std::string id = s->id;
        auto button = widgets::small_button(
            host.kit(), caption,
            [&host, id] {
                _act(
                    host, [id](GameState &g) { return constellation::craft(g, id); },
                    [&host] { cradle_window(host); });
            },
            why.empty(), 120, ui_kit::CONTROL_SM);
        button->set_name("EmberCradleForge_" + s->id);
        // The switch follows craft_block, not the caption. A button may therefore read FORGE and
        // still be disabled, in which case the last line of its tooltip gives the reason.
        button->set_disabled(!why.empty());
        button->tooltip = cradle_cost_tip(box, *s, why);
        button->set_v_size_flags(SizeFlags{Place::Center, false});
        line->add_child(std::move(button));
        list->add_child(std::move(card));
    }
}

} // namespace

// Builds the whole window again on each call. Tabs, speed-ups, forging and the timer all come back
// here instead of editing rows in place, so what is shown can't fall behind the state.
void cradle_window(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Finished stars are delivered before anything is read. The balances, counts and work entries
    // below then already reflect them, and a forge that has ended is not drawn as still running,
    // which would make the tick ask for yet another rebuild.
    constellation::collect(*game);
    VBoxContainer *box = window_kit::window(host, CRADLE_TITLE, CRADLE_NAME);
    if (!box)
        return;
    const int tab = cradle_tab(host);
    const std::string_view element = cradle_element(tab);
    const ContentDB *db = game->data().get();
    // One reading of the clock serves the record, the tabs, the forge and the cards. Reading it
    // again in each part could let two countdowns of the same forge differ by a second.
    const int64_t now = memory_tree::now(*game);
    const Dict record = constellation::settled(db, game->state(), now);
    CradleClock clock;
    cradle_top_row(host, *box, *game, now);
    cradle_tabs(host, *box, record, tab, now, clock);

    auto *head = box->make_child<HBoxContainer>("EmberCradleHead");
    head->set_alignment(BoxAlign::Center);
    head->add_theme_constant_override("separation", 24);
    auto title = ui_kit::filled_label(*box, "%s Crucible", {ui_kit::tr_text(*box, element_name(element))},
                                      ui_kit::FONT_HEADER, element_color(element));
    title->set_name("EmberCradleCrucible");
    head->add_child(std::move(title));
    // STONES is read with the same index as ELEMENTS, so the two lists must keep the same order,
    // or the header would show another element's stones.
    const std::string_view stone = constellation::STONES[size_t(tab)];
    auto stones = ui_kit::plain_label(
        *box,
        fill("%s %s", {ui_kit::tr_text(*box, constellation::cost_name(stone)),
                       window_kit::fmt_num(double(constellation::balance(*game, stone)))}),
        ui_kit::FONT_BODY, ui_kit::BONE);
    stones->set_name("EmberCradleStones");
    head->add_child(std::move(stones));

    cradle_forge(host, *box, *game, element, record, now, clock);
    cradle_star_cards(host, *box, *game, element, record, now);
    window_kit::footer_button(
        host, nullptr, "BACK", [&host] { show(host); }, false, "EmberCradleBack");
    // Comes last because the tabs and the forge have now filled the clock, which is moved away
    // here and must not be used afterwards.
    cradle_tick(host, *box, std::move(clock));
}

// Opens the same help page as the button in the top row, but works out its figures at the time of
// the call. Leaving it rebuilds the cradle, which also delivers any star finished in the meantime.
void _cradle_rules(ScreenHost &host) {
    help_sheet::open(host, "ember_cradle", cradle_rules_args(host), [&host] { cradle_window(host); });
}

} // namespace constellation_ui
