// The shop page's frame: the four tabs with their dots, the Conjure sub-tabs, the ticket balance, the
// broker column, the "shop_open" report and the refresh of a kept page; plus the small builders the
// page's other files share.

#include "shell/pages/shop_page.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/clock.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "events/ad_attention.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_keys.h"
#include "shell/atlas_main.h"
#include "shell/pages/shop_page_parts.h"
#include "shell/route_pages.h"
#include "shop/ad_summons.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace shop_page {

namespace {

struct Caption {
    std::string_view id, text;
};
// Tabs and sub-tabs take their captions from this one table, so an id used in both strips would
// read the same in each.
constexpr Caption CAPTIONS[] = {{"summon", "Conjure"}, {"packs", "Packs"},    {"goods", "Wares"},
                                {"keys", "Keys"},      {"equipment", "Arms"}, {"relic", "Relics"}};

constexpr float TAB_H = 48;
// The width of the broker's column and picture; the picture's height is worked out from it.
constexpr float BROKER_W = 186;
// Position, then size, in the art's own pixels: it spans x 17 to 110 and y 1 to 168, so art
// smaller than 110 by 168 cannot hold it.
constexpr Rect2 BROKER_USED(17, 1, 93, 167);
constexpr float TICKET_PX = 40;
constexpr std::string_view TICKET_TITLE = "Skill tickets";
constexpr std::string_view TICKET_HELP = "Spent on skill card draws.";
// A favour button is named by this prefix and its key, as in "ShopAd_weapon". refresh_counters
// finds the buttons by that name, so both sides must change together.
constexpr std::string_view FAVOUR_PREFIX = "ShopAd_";

// One tab button of a strip; `dot` lights the red dot.
void tab_button(ScreenHost &host, HBoxContainer &strip, std::string_view id, bool selected, bool dot,
                std::function<void()> pick) {
    auto button = widgets::small_button(host.kit(), caption(id), std::move(pick), selected, 0, TAB_H);
    button->set_name("ShopTab_" + std::string(id));
    button->set_toggle_mode(true);
    button->set_pressed_no_signal(selected);
    button->set_meta("selected", selected);
    button->set_h_size_flags(EXPAND_FILL);
    // The strip now owns the button and the moved pointer is empty, so the steps below use the
    // pointer that add returns.
    Button *placed = strip.add(std::move(button));
    ui_kit::hold_button(*placed, 20, 14);
    if (dot)
        ui_kit::red_dot(*placed);
}

HBoxContainer *strip_of(VBoxContainer &page, const char *name) {
    auto *strip = page.make_child<HBoxContainer>(name);
    strip->add_theme_constant_override("separation", 6);
    strip->set_h_size_flags(EXPAND_FILL);
    return strip;
}

// Adds the tabs in the order of TABS. Without a game they are still made, but no dot is lit.
void tabs(ScreenHost &host, VBoxContainer &page, const std::string &current) {
    HBoxContainer *strip = strip_of(page, "ShopTabStrip");
    GameState *game = host.session().game();
    // The handlers keep this pointer, so the host has to outlive the buttons.
    ScreenHost *h = &host;
    for (std::string_view id : TABS) {
        // The dot for "packs" goes out while that tab is open; those for "summon" and "goods" do
        // not depend on the open tab, and "keys" gets none.
        bool dot = false;
        if (game && id == "summon")
            dot = ad_attention::summon_tab(*game);
        else if (game && id == "goods")
            dot = ad_attention::goods_tab(*game);
        else if (game && id == "packs" && current != "packs")
            dot = ad_attention::packs_tab(
                *game, [h](const Dict &o) { return !shop_packs::region_of(*h, o).empty(); });
        const std::string tab(id);
        tab_button(host, *strip, id, current == id, dot, [h, tab] {
            if (State *shop = state_of(*h)) {
                // Conjure always opens on Arms; only other screens open Relics directly.
                if (tab == "summon")
                    shop->sub = DEFAULT_SUB;
                // Stored before the rebuild is queued, because the next build reads the tab from
                // this same state.
                shop->tab = tab;
            }
            // This also runs for the tab already open, so a tap on Conjure while Relics shows
            // leads back to the default sub-tab.
            rebuild(*h);
        });
    }
}

void sub_tabs(ScreenHost &host, VBoxContainer &page, const std::string &current) {
    HBoxContainer *strip = strip_of(page, "ShopSubTabs");
    GameState *game = host.session().game();
    ScreenHost *h = &host;
    for (std::string_view id : SUBS) {
        const std::string sub(id);
        tab_button(host, *strip, id, current == id, game && ad_attention::summon_sub_tab(*game, id),
                   [h, sub] {
                       if (State *shop = state_of(*h))
                           shop->sub = sub;
                       rebuild(*h);
                   });
    }
}

void currency_row(ScreenHost &host, VBoxContainer &page) {
    auto *row = page.make_child<HBoxContainer>("ShopCurrencies");
    row->set_alignment(BoxAlign::End);
    auto *cell = row->make_child<HBoxContainer>("ShopCurrency_skill_ticket");
    cell->add_theme_constant_override("separation", 6);
    // Without the art, the icon and its tip are left out and the amount is still shown.
    if (auto icon = _icon(host, TICKET_ICON, TICKET_PX)) {
        // _icon makes its art ignore the mouse, which would keep the tip from being reached, so
        // this one takes it again.
        icon->set_mouse_filter(MouseFilter::Stop);
        Control *placed = cell->add(std::move(icon));
        window_kit::tip(*placed, window_kit::Icon(TICKET_ICON), std::string(TICKET_TITLE),
                        std::string(TICKET_HELP));
    }
    const GameState *game = host.session().game();
    const int64_t held = game ? json::whole(json::rec(game->state(), "wallets"), "skill_ticket") : 0;
    auto amount = _text(host, BigNumber::short_text(double(held)), 24, WHITE);
    amount->set_name("ShopCurrencyAmount");
    // The amount is a figure, not a phrase to look up in a translation.
    amount->set_auto_translate(AutoTranslate::Off);
    cell->add(std::move(amount));
    // The row is aligned to its end, so this empty control, 6 wide, keeps the amount off the edge.
    row->make_child<Control>("ShopCurrencyEdge")->set_custom_minimum_size({6, 0});
}

std::unique_ptr<PanelContainer> bubble(ScreenHost &host) {
    auto panel = std::make_unique<PanelContainer>("ShopBrokerBubble");
    auto style = ui_kit::edged(Color(0.02f, 0.02f, 0.02f, 0.92f), ui_kit::BONE, 2, 6);
    style->set_content_margin_all(8);
    panel->add_theme_stylebox_override("panel", style);
    auto line = ui_kit::label(host, std::string(BROKER_LINE), 20, ui_kit::BONE, 0);
    line->set_autowrap(TextWrap::Word);
    // With the margin of 8 on both sides this comes to 170 + 16 = 186, the width of the broker's
    // column.
    line->set_custom_minimum_size({170, 0});
    Label *placed = panel->add(std::move(line));
    ui_kit::fit_lines(*placed, BROKER_LINE, 150, 5, 20, 14);
    return panel;
}

// The framed row of the broker and the card column; answers the column.
VBoxContainer *with_broker(ScreenHost &host, VBoxContainer &page) {
    auto *frame = page.make_child<PanelContainer>("ShopSummonFrame");
    frame->set_h_size_flags(EXPAND_FILL);
    auto *row = frame->make_child<HBoxContainer>("ShopBrokerRow");
    row->add_theme_constant_override("separation", 8);
    // When this art is missing, the speech bubble, the picture and the gift button all go with it,
    // and the cards take the whole row.
    TextureRef art = shop_packs::picture(host, BROKER_ART);
    if (art) {
        auto *broker = row->make_child<VBoxContainer>("ShopBroker");
        broker->set_custom_minimum_size({BROKER_W, 0});
        broker->tooltip = std::string(BROKER_LINE);
        broker->add(bubble(host));
        auto picture = shop_packs::_art(host, BROKER_ART, BROKER_W);
        picture->set_name("ShopBrokerPicture");
        // The used part of the art when the art holds it; smaller art is shown whole.
        Vec2 shown = art->size();
        if (BROKER_USED.position.x + BROKER_USED.size.x <= shown.x &&
            BROKER_USED.position.y + BROKER_USED.size.y <= shown.y) {
            picture->set_region(BROKER_USED);
            shown = BROKER_USED.size;
        }
        // The height keeps the proportions of the part shown: the cut of 93 by 167 at width 186
        // gives 186 × 167 / 93 = 334. Art with no width would divide by zero, so it gets a square
        // instead.
        picture->set_custom_minimum_size({BROKER_W, shown.x > 0 ? BROKER_W * shown.y / shown.x : BROKER_W});
        // The picture is placed first because the gift button is attached to it; that button also
        // needs the coffer's art.
        Control *placed = broker->add(std::move(picture));
        if (shop_packs::picture(host, COFFER_ART))
            _gift_button(host, *placed);
        // Takes the height left over, so the bubble and the picture stay at the top beside a
        // taller column of cards.
        broker->make_child<Control>("ShopBrokerGap")->set_v_size_flags(EXPAND_FILL);
    }
    auto *cards = row->make_child<VBoxContainer>("ShopCards");
    cards->add_theme_constant_override("separation", 8);
    cards->set_h_size_flags(EXPAND_FILL);
    return cards;
}

// A part of the kept page that the host has parked is not shown, so its clocks wait.
bool in_parked(const Node &node, const Node &page) {
    // Climbs from the node and stops short of the page, so the page's own parking does not count
    // here.
    for (const Node *n = &node; n && n != &page; n = n->parent())
        if (screen_pass::parked(*n))
            return true;
    return false;
}

// Runs at each build of the shop, so the event is throttled under a key made from the tab and
// sub-tab: rebuilding the same view adds no stream of reports, while moving to another tab has its
// own key.
void report_open(ScreenHost &host, const State &shop) {
    GameState *game = host.session().game();
    if (!game)
        return;
    Dict params;
    params["tab"] = shown_tab(shop);
    params["sub_tab"] = open_sub_tab(shop);
    game->analytics().throttled(open_key(shop), OPEN_EVENT_GAP_S, "shop_open", params, now_s(host));
}

} // namespace

// Texts.

std::string caption(std::string_view id) {
    for (const Caption &c : CAPTIONS)
        if (c.id == id)
            return std::string(c.text);
    // An id outside the table, say "gems", reads "Gems".
    return ascii_case::upper_first(std::string(id));
}

// Answers an id from TABS or the default, so an empty or unknown stored tab still opens a page.
// The stored value itself is not corrected.
std::string shown_tab(const State &shop) {
    for (std::string_view id : TABS)
        if (shop.tab == id)
            return shop.tab;
    return DEFAULT_TAB;
}

// Only Conjure has sub-tabs, so the report says "none" elsewhere, although shop.sub keeps its last
// value.
std::string open_sub_tab(const State &shop) {
    return shown_tab(shop) == "summon" ? shop.sub : std::string("none");
}

// Uses the stored sub-tab on every tab: Packs opened after Relics gives "shop:packs:relic", so one
// tab can have more than one key.
std::string open_key(const State &shop) {
    return fill("shop:%s:%s", {shown_tab(shop), shop.sub});
}

// Minutes are not split into hours: 3725 seconds read "62:05", 59 read "0:59", and a negative wait
// reads "0:00".
std::string wait_text(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    return fill("%d:%s", {seconds / 60, (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60)});
}

// A running wait replaces the whole caption, so 75 seconds read "1:15". Otherwise a count of 3
// with 2 left reads "×3 2/" and then the daily number; a negative left means there is no daily
// figure to show.
std::string favour_caption(int64_t count, int64_t wait, int64_t left) {
    if (wait > 0)
        return wait_text(wait);
    std::string out = fill("×%d", {count});
    if (left >= 0)
        out += fill(" %d/%d", {left, FAVOURS_A_DAY});
    return out;
}

// As in the caption, a negative left drops the daily part, while 0 is written out as "0 left
// today".
std::string favour_hint(int64_t count, int64_t left) {
    std::string out = fill("Cindra's favour ×%d", {count});
    if (left >= 0)
        out += fill(" · %d left today", {left});
    return out;
}

// The order decides which reason is given: the caller's own block, then a spent day, then the
// wait. An empty answer means nothing blocks the favour, and a negative left does not count as
// spent.
std::string favour_block(int64_t wait, int64_t left, std::string_view block) {
    if (!block.empty())
        return std::string(block);
    if (left == 0)
        return std::string(ad_summons::SPENT);
    // Seconds are rounded up to whole minutes: 60 gives 1 and 61 gives 2, so a running wait is not
    // announced as 0 minutes.
    if (wait > 0)
        return fill(ad_summons::REFILLS, {(wait + 59) / 60});
    return {};
}

// Turns a need into a level, given the rising values at which the levels start. With starts 0, 100
// and 250, a need of 100 gives "2", 150 gives "2.5" and 300 gives "3+"; the ".5" only says that it
// lies between two levels. An empty list, or a need below the first start, falls through to the
// plain number.
std::string _gift_level(const std::vector<int64_t> &starts, int64_t need) {
    for (size_t i = 0; i < starts.size(); ++i) {
        if (starts[i] == need)
            return std::to_string(i + 1);
        if (i + 1 < starts.size() && need > starts[i] && need < starts[i + 1])
            return std::to_string(i + 1) + ".5";
    }
    if (!starts.empty() && need > starts.back())
        return std::to_string(starts.size()) + "+";
    return BigNumber::short_text(double(need));
}

// At least one row is counted, so 0 rows and 1 row both give 228, and 3 rows give 444.
float gift_box_height(int64_t rows) {
    return 120.0f + 108.0f * float(std::max<int64_t>(1, rows));
}

// Shared builders.

std::string card_icon(std::string_view key) {
    if (key == "weapon")
        return "assets/presentation/paperdoll/swords/r4c3/icon.png";
    if (key == "accessory")
        return "assets/equipment/collection_v01/accessory_legendary_g1.png";
    if (key == "relic")
        return "assets/presentation/sealed_shrine/entry.png";
    return std::string(TICKET_ICON);
}

// The state belongs to the AtlasMain and not to the page, so the chosen tab survives a rebuild.
// Another kind of host gives null, which the callers have to test.
State *state_of(ScreenHost &host) {
    auto *atlas = dynamic_cast<AtlasMain *>(&host);
    return atlas ? &atlas->shop : nullptr;
}

// The rebuild is queued, since it is asked for from press handlers of buttons on the page being
// rebuilt. Without a tree nothing happens.
void rebuild(ScreenHost &host) {
    auto *atlas = dynamic_cast<AtlasMain *>(&host);
    if (!atlas)
        return;
    if (Tree *tree = host.tree())
        tree->defer(&host, [atlas] { atlas->_rebuild_page(); });
}

// Monotonic time, so a change of the device's date does not disturb the gap between reports; with
// no clock it stays at 0.
double now_s(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0;
}

// The label ignores the mouse, so a press on text inside a button reaches the button.
std::unique_ptr<Label> _text(ScreenHost &host, const std::string &text, int size, Color colour) {
    auto label = shop_packs::_text(host, text, size, colour, 3);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

// Gives null when there is no art, so callers test the result before placing it.
std::unique_ptr<Control> _icon(ScreenHost &host, std::string_view path, float edge) {
    auto art = shop_packs::_art(host, path, edge);
    if (!art)
        return nullptr;
    art->set_custom_minimum_size({edge, edge});
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_v_size_flags(SizeFlags{Place::Center, false});
    return art;
}

std::unique_ptr<Button> _plain_button(ScreenHost &host, const std::string &name, std::function<void()> action,
                                      std::string_view variant, float height) {
    // The caption is empty because the content can be put in through _inside; the variant "ember"
    // asks for the selected look.
    auto button = widgets::small_button(host.kit(), "", std::move(action), variant == "ember", 0, height);
    button->set_name(name);
    button->add_theme_font_size_override("font_size", 18);
    return button;
}

// Needs finished content: its size is measured once, here, so children added later would not widen
// the button.
void _inside(Button &button, std::unique_ptr<BoxContainer> content) {
    auto margin = std::make_unique<MarginContainer>("ShopButtonInside");
    margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    margin->set_mouse_filter(MouseFilter::Ignore);
    for (const char *side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        margin->add_theme_constant_override(side, 4);
    content->set_mouse_filter(MouseFilter::Ignore);
    content->set_alignment(BoxAlign::Center);
    // Only direct children are changed; a control nested deeper keeps its own mouse filter and
    // could take the press.
    for (Node *child : content->children())
        if (auto *c = dynamic_cast<Control *>(child))
            c->set_mouse_filter(MouseFilter::Ignore);
    MarginContainer *placed = button.add(std::move(margin));
    BoxContainer *box = placed->add(std::move(content));
    const Vec2 need = box->combined_minimum_size();
    const Vec2 least = button.custom_minimum_size();
    // The button can grow but not shrink: content of 100 by 40 in a button whose minimum is 90 by
    // 48 gives 108 by 50. The 8 in the width covers the two side margins of 4.
    button.set_custom_minimum_size({std::max(least.x, need.x + 8), std::max(least.y, need.y + 10)});
}

// This only records the reason; the control is not disabled here.
void set_blocked(Control &control, const std::string &reason) {
    control.set_meta("blocked_reason", Value(reason));
}

} // namespace shop_page

using namespace shop_page;

void shop_page::build(ScreenHost &host, VBoxContainer &page) {
    // Stands in for a host without shop state. It is declared before now, which may refer to it
    // until the build ends.
    State fallback;
    State *shop = state_of(host);
    const State &now = shop ? *shop : fallback;
    const std::string current = shown_tab(now);
    tabs(host, page, current);
    report_open(host, now);
    if (current == "goods") {
        _goods(host, page);
        return;
    }
    if (current == "packs" || current == "keys") {
        auto *panel = page.make_child<VBoxContainer>("ShopTabPanel");
        panel->set_meta("tab", current.c_str());
        panel->set_h_size_flags(EXPAND_FILL);
        if (current == "keys")
            shop_packs::build_keys(host, *panel);
        else
            shop_packs::build(host, *panel);
        return;
    }
    // A stored sub-tab other than "relic" is shown as the default one, so an unknown word still
    // gives a page.
    const std::string sub = now.sub == "relic" ? "relic" : DEFAULT_SUB;
    sub_tabs(host, page, sub);
    if (sub == DEFAULT_SUB)
        currency_row(host, page);
    // The cards go into the column this returns, beside the broker, and not straight into the
    // page.
    VBoxContainer *cards = with_broker(host, page);
    if (sub == "relic")
        _relic(host, *cards);
    else
        _equipment(host, *cards);
}

// The favour waits and the Ember Key clocks move in place; nothing else is rebuilt.
void shop_page::refresh_counters(State &shop, ScreenHost &host, VBoxContainer &page) {
    // Counted before the game is tested, so calls that change nothing are included.
    ++shop.counter_refreshes;
    GameState *game = host.session().game();
    if (!game)
        return;
    // A key whose button is not on the page finds nothing and is passed over.
    for (std::string_view key : {"weapon", "accessory", "relic"}) {
        auto *button = dynamic_cast<Button *>(page.find(std::string(FAVOUR_PREFIX) + std::string(key)));
        if (!button || in_parked(*button, page))
            continue;
        const bool relic = key == "relic";
        const int64_t wait =
            relic ? ad_summons::family_wait(*game, "relic") : ad_summons::gear_wait(*game, key);
        if (wait <= 0)
            continue;
        // The clock is taken to be the last label found in the button, so a label placed after it
        // would be overwritten instead.
        Label *last = nullptr;
        for (Node *n : button->find_all("*"))
            if (auto *l = dynamic_cast<Label *>(n))
                last = l;
        if (last)
            last->set_text(wait_text(wait));
        const int64_t left =
            relic ? ad_summons::family_left(*game, "relic") : ad_summons::gear_left(*game, key);
        // With none left today no refill time is given, in keeping with favour_block, where a
        // spent day goes before the wait.
        if (left != 0)
            set_blocked(*button, fill(ad_summons::REFILLS, {(wait + 59) / 60}));
    }
    if (shown_tab(shop) == "keys")
        shop_packs::refresh_key_clocks(host, page);
}

void route_pages::build_shop(ScreenHost &host, VBoxContainer &page) {
    shop_page::build(host, page);
}
