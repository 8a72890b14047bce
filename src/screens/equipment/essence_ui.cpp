/*
 * Shows the essences held and lets the player turn Pale Essence into a regional one. `show` draws
 * one snapshot as rows whose buttons open `exchange`; that window keeps the chosen number of units
 * in a shared `ExchangeUnits`, which the slider, arrows and share buttons change through `set`.
 * CONFIRM sends the number with a freshly read revision and, on success, goes back to `show`,
 * which reads a new snapshot. `path`, `tinted` and `colour` decide together how an essence is
 * drawn, and the amount functions keep the units from falling below 1.
 */
#include "screens/equipment/essence_ui.h"

#include "base/find_row.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "equipment/regional_essence.h"
#include "game/game_state.h"
#include "screens/equipment/soul_forge_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace essence_ui {

namespace {

struct EssenceLook {
    std::string_view id;
    Color colour;
    std::string_view own; // its own picture, "" for none
};
// The pale essence has no picture of its own, so it is drawn with the shared icon in this colour.
// The others use their colour for rims and figures even when their own picture is drawn untinted.
constexpr EssenceLook ESSENCE_LOOKS[] = {
    {"essence_pale", Color::bytes(0xcf, 0xe6, 0xee), ""},
    {"essence_ember", Color::bytes(0xff, 0x9a, 0x3c), "assets/presentation/icons/essences/essence_ember.png"},
    {"essence_grave", Color::bytes(0x8d, 0xf0, 0x7a), "assets/presentation/icons/essences/essence_grave.png"},
    {"essence_shadow", Color::bytes(0xb4, 0x8c, 0xff),
     "assets/presentation/icons/essences/essence_shadow.png"}};

const EssenceLook *essence_look(std::string_view id) {
    return find_row::where(ESSENCE_LOOKS, &EssenceLook::id, id);
}

// Without a pack nothing counts as packaged, so the pictures fall back to the shared icon.
bool essence_packaged(ScreenHost &host, std::string_view file) {
    FileSystem *pack = host.session().services().pack;
    return !file.empty() && pack && pack->exists(file);
}

// The first picture under `node`, which a kit row draws its icon with.
void essence_tint(Node *node, Color c) {
    if (!node)
        return;
    if (auto *art = dynamic_cast<TextureRect *>(node)) {
        art->set_modulate(c);
        return;
    }
    // A tinted picture ends the walk down its own branch, but this loop goes on to the
    // neighbouring branches, so a node holding two pictures side by side gets both tinted.
    for (int i = 0; i < node->child_count(); ++i)
        essence_tint(node->child(i), c);
}

// A prefix test, so both "ja" and "ja_JP" match. With no UI context or translation service the
// locale is empty and the answer is false.
bool essence_cjk(ScreenHost &host) {
    const UiContext *u = host.ui();
    const TranslationService *tr = u ? u->translations() : nullptr;
    const std::string_view locale = tr ? std::string_view(tr->locale()) : std::string_view();
    return locale.starts_with("ja") || locale.starts_with("zh");
}

std::string essence_amount(const Dict &snapshot, std::string_view id) {
    return window_kit::fmt_num(double(json::whole(json::rec(snapshot, "wallet"), id)));
}

// The exchange window's chosen units and the controls that show them.
struct ExchangeUnits {
    // The labels and buttons belong to the window's tree and are merely pointed to here. `n` stays
    // within 1..most as long as changes go through `set`.
    int64_t n = 1, most = 1, cost = 1, credit = 1;
    Label *units = nullptr, *pale = nullptr, *gain = nullptr;
    HSlider *slider = nullptr;
    Button *less = nullptr, *more = nullptr;

    void set(int64_t v) {
        n = clamp_units(v, most);
        // Setting the value silently matters: the slider's own signal calls `set`, so an ordinary
        // change would come back in here.
        if (slider)
            slider->set_value_no_signal(double(n));
        if (less)
            less->set_disabled(n <= 1);
        if (more)
            more->set_disabled(n >= most);
        if (units)
            units->set_text("×" + window_kit::fmt_num(double(n)));
        // With 3 units, a cost of 10 and a credit of 2, the figures read -30 and +6. The factors
        // are turned to double first, so a large product cannot overflow an integer.
        if (pale)
            pale->set_text("-" + window_kit::fmt_num(double(n) * double(cost)));
        if (gain)
            gain->set_text("+" + window_kit::fmt_num(double(n) * double(credit)));
    }
};

Label *exchange_cell(ScreenHost &host, HBoxContainer &deal, const Dict &snapshot, std::string_view id,
                     const std::string &name) {
    auto cell = std::make_unique<VBoxContainer>(name);
    cell->set_h_size_flags(EXPAND_FILL);
    const Color rim = colour(id).darkened(0.35f);
    auto frame = window_kit::icon_frame(host, window_kit::Icon(path(host, id)), rim, 112);
    frame->set_h_size_flags({Place::Center, false});
    if (tinted(host, id))
        essence_tint(frame.get(), colour(id));
    cell->add_child(std::move(frame));
    auto held = ui_kit::plain_label(host, essence_amount(snapshot, id), ui_kit::FONT_SMALL, ui_kit::MUTED);
    held->set_name("ExchangeHeld");
    held->set_horizontal_alignment(TextAlign::Center);
    cell->add_child(std::move(held));
    auto figure = ui_kit::plain_label(host, "", ui_kit::FONT_HEADER + 8, colour(id));
    figure->set_name("ExchangeFigure");
    figure->set_horizontal_alignment(TextAlign::Center);
    // The pointer is taken before the label moves into the cell, and stays good for as long as the
    // cell keeps the label. The text is empty until `set` fills it.
    Label *out = figure.get();
    cell->add_child(std::move(figure));
    deal.add_child(std::move(cell));
    return out;
}

} // namespace

std::string path(ScreenHost &host, std::string_view id) {
    const EssenceLook *look = essence_look(id);
    if (look && essence_packaged(host, look->own))
        return std::string(look->own);
    return std::string(SHARED_ICON);
}

// Asks `path` rather than the table, so an essence whose own picture is not packaged also counts
// as tinted.
bool tinted(ScreenHost &host, std::string_view id) {
    return path(host, id) == SHARED_ICON;
}

Color colour(std::string_view id) {
    const EssenceLook *look = essence_look(id);
    return look ? look->colour : WHITE;
}

std::unique_ptr<Control> icon(ScreenHost &host, std::string_view id, float px) {
    auto art = window_kit::_art(window_kit::Icon(path(host, id)), px);
    if (tinted(host, id))
        art->set_modulate(colour(id));
    return art;
}

int64_t most_units(int64_t pale, int64_t pale_cost) {
    // A cost of zero would break the division, so it gives 1. At a cost of 10, 37 pale pays for 3
    // units; 4 pale gives 0, raised to 1, so a caller has to check affordability itself, as
    // `exchange` does.
    if (pale_cost <= 0)
        return 1;
    return std::max<int64_t>(1, pale / pale_cost);
}

// Rounds down, then lifts to 1: a quarter of 7 is 1.75 and gives 1, a quarter of 3 is 0.75 and
// also gives 1.
int64_t share_units(int64_t most, double share) {
    return std::max<int64_t>(1, int64_t(std::floor(double(most) * share)));
}

// `std::clamp` needs a lower bound no greater than the upper one, so a `most` below 1 is raised
// first.
int64_t clamp_units(int64_t n, int64_t most) {
    return std::clamp<int64_t>(n, 1, std::max<int64_t>(1, most));
}

void show(ScreenHost &host, const std::string &region_id) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const Dict snapshot = game->essence_snapshot(region_id);
    const Dict &wallet = json::rec(snapshot, "wallet");
    // A price of 0 in the snapshot counts as 1, here and in `exchange`, so the two windows agree
    // on it.
    const int64_t cost = std::max<int64_t>(1, json::whole(snapshot, "pale_cost", 1));
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);

    auto pale = std::make_unique<HBoxContainer>("EssencePale");
    pale->set_h_size_flags({Place::Center, false});
    pale->add_theme_constant_override("separation", 8);
    pale->tooltip = "Pale Essence";
    pale->add_child(icon(host, "essence_pale", 44));
    auto held = ui_kit::plain_label(host, essence_amount(snapshot, "essence_pale"), ui_kit::FONT_HEADER,
                                    colour("essence_pale"));
    held->set_name("EssencePaleAmount");
    held->set_v_size_flags({Place::Center, false});
    pale->add_child(std::move(held));
    box->add_child(std::move(pale));

    // Covers both a locked feature and too little Pale Essence, and sets just the state of the row
    // buttons. The call is attached either way, and `exchange` checks the balance again for
    // itself.
    const bool blocked = !json::flag(snapshot, "unlocked") || json::whole(wallet, "essence_pale") < cost;
    const Dict &names = json::rec(snapshot, "names");
    const bool cjk = essence_cjk(host);
    for (std::string_view target : RegionalEssence::TARGETS) {
        const std::string id(target);
        window_kit::CardSpec card;
        card.name = "EssenceRow_" + id;
        card.compact = true;
        card.title = json::text(names, id, id);
        card.icon = window_kit::Icon(path(host, id));
        card.icon_rim = colour(id).darkened(0.3f);
        card.chip = window_kit::Reward{window_kit::Icon(SHARED_ICON), essence_amount(snapshot, id)};
        window_kit::ActionSpec action;
        action.state.assign(blocked ? "pending" : "claim"); // dim while it cannot pay
        action.name = "EssenceExchange_" + id;
        action.width = 150;
        action.height = window_kit::COMPACT_ROW_ICON;
        action.reward = {window_kit::Icon(SHARED_ICON), "-" + window_kit::fmt_num(double(cost))};
        action.call = [&host, id, region_id] { exchange(host, id, region_id); };
        card.action = std::move(action);
        PanelContainer *row = window_kit::list_card(host, *box, card);
        // The row icon is tinted when it is the shared one. The chip is built with the shared
        // icon, so it takes the essence's colour in any case; the button shows a price in Pale
        // Essence and takes that colour instead.
        if (tinted(host, id))
            essence_tint(row->find("RowIcon"), colour(id));
        essence_tint(row->find("RewardChip"), colour(id));
        if (auto *button = row->find(card.action->name))
            essence_tint(button, colour("essence_pale"));
        // Wide glyphs would wrap the name: it is fitted on one line instead.
        if (auto *title = dynamic_cast<Label *>(row->find("RowTitle")); title && cjk) {
            title->set_autowrap(TextWrap::None);
            ui_kit::fit_font(*title, card.title, 210, ui_kit::FONT_HEADER, ui_kit::BODY_MIN);
        }
    }
    window_kit::help_note(host, *box,
                          "Pale Essence is earned while away; exchange it explicitly for a regional essence. "
                          "The local essence is more common, not exclusive.",
                          {window_kit::Icon(SHARED_ICON)});
    auto forge = widgets::small_button(
        host.kit(), "SOUL WEAPONS", [&host] { soul_forge_ui::show(host); }, false, 0, 56);
    forge->set_name("EssenceToForge");
    box->add_child(std::move(forge));
}

void exchange(ScreenHost &host, const std::string &target, const std::string &region_id) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const Dict snapshot = game->essence_snapshot(region_id);
    const int64_t cost = std::max<int64_t>(1, json::whole(snapshot, "pale_cost", 1));
    const int64_t pale = json::whole(json::rec(snapshot, "wallet"), "essence_pale");
    // Turning back here, before the window is built, means at least one unit can be paid for, so
    // the minimum of 1 from `most_units` is a true count below.
    if (pale < cost) {
        host.feedback().play_ui_cue("error");
        host.feedback()._toast_message(fill("Requires %d Pale Essence.", {cost}));
        return;
    }
    VBoxContainer *box = window_kit::window(host, EXCHANGE_TITLE, EXCHANGE_NAME);
    host.modals().set_modal_back([&host, region_id] { show(host, region_id); });
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    auto view = std::make_shared<ExchangeUnits>();
    view->most = most_units(pale, cost);
    view->cost = cost;
    view->credit = std::max<int64_t>(1, json::whole(snapshot, "regional_credit", 1));

    auto deal = std::make_unique<HBoxContainer>("ExchangeDeal");
    deal->add_theme_constant_override("separation", 8);
    view->pale = exchange_cell(host, *deal, snapshot, "essence_pale", "ExchangePale");
    auto arrow = ui_kit::plain_label(host, "→", ui_kit::FONT_HEADER + 8, ui_kit::GOLD);
    arrow->set_name("ExchangeArrow");
    arrow->set_v_size_flags({Place::Center, false});
    deal->add_child(std::move(arrow));
    view->gain = exchange_cell(host, *deal, snapshot, target, "ExchangeTarget");
    box->add_child(std::move(deal));

    auto amount = std::make_unique<VBoxContainer>("ExchangeAmount");
    amount->add_theme_constant_override("separation", 8);
    auto units = ui_kit::plain_label(host, "", ui_kit::FONT_HEADER + 8, ui_kit::BONE);
    units->set_name("ExchangeUnits");
    units->set_horizontal_alignment(TextAlign::Center);
    view->units = units.get();
    amount->add_child(std::move(units));
    auto line = std::make_unique<HBoxContainer>("ExchangeSliderRow");
    line->add_theme_constant_override("separation", 8);
    // The controls reach the units through a weak pointer while CONFIRM holds the strong one. The
    // units thus live as long as that button's callback, and once they are gone a late press or
    // slide does nothing.
    std::weak_ptr<ExchangeUnits> weak = view;
    auto step = [weak](int64_t by) {
        if (auto v = weak.lock())
            v->set(v->n + by);
    };
    auto less = widgets::small_button(
        host.kit(), "<", [step] { step(-1); }, false, 64, 56);
    less->set_name("ExchangeLess");
    view->less = less.get();
    line->add_child(std::move(less));
    auto slider = std::make_unique<HSlider>("ExchangeSlider");
    slider->set_range(1, double(std::max<int64_t>(view->most, 1)), 1);
    slider->set_h_size_flags(EXPAND_FILL);
    slider->set_v_size_flags({Place::Center, false});
    slider->set_custom_minimum_size({120, 40});
    // One unit leaves nothing to slide.
    if (view->most <= 1)
        slider->set_mouse_filter(MouseFilter::Ignore);
    view->slider = slider.get();
    // The slider reports a double; rounding to the nearest whole keeps 2.9999 from becoming 2.
    slider->value_changed.connect([weak](double v) {
        if (auto u = weak.lock())
            u->set(int64_t(std::llround(v)));
    });
    line->add_child(std::move(slider));
    auto more = widgets::small_button(
        host.kit(), ">", [step] { step(1); }, false, 64, 56);
    more->set_name("ExchangeMore");
    view->more = more.get();
    line->add_child(std::move(more));
    amount->add_child(std::move(line));
    auto shares = std::make_unique<HBoxContainer>("ExchangeShares");
    shares->add_theme_constant_override("separation", 8);
    shares->set_h_size_flags({Place::Center, false});
    struct Share {
        const char *text, *name;
        double share;
    };
    // With `most` at 8 the four buttons choose 2, 4, 6 and 8. The share is copied for the
    // callback, because this list is gone once the loop ends.
    for (const Share &s : {Share{"25%", "ExchangeShare25", 0.25}, Share{"50%", "ExchangeShare50", 0.5},
                           Share{"75%", "ExchangeShare75", 0.75}, Share{"MAX", "ExchangeShareMax", 1.0}}) {
        const double share = s.share;
        auto b = widgets::small_button(
            host.kit(), s.text,
            [weak, share] {
                if (auto v = weak.lock())
                    v->set(share_units(v->most, share));
            },
            share == 1.0, 112, 56);
        b->set_name(s.name);
        shares->add_child(std::move(b));
    }
    amount->add_child(std::move(shares));
    box->add_child(std::move(amount));
    // Runs once all the controls are pointed to: it fills the empty labels and closes "<", and ">"
    // as well when just one unit is affordable.
    view->set(1);

    window_kit::footer_button(
        host, nullptr, "CONFIRM",
        [&host, target, region_id, view] {
            // CONFIRM holds the chosen units for as long as the window is open.
            GameState *g = host.session().game();
            if (!g)
                return;
            // The revision of this moment: the rules refuse what the balances no longer allow.
            const int64_t revision = json::whole(g->essence_snapshot(region_id), "revision");
            // The units are sent as chosen, without fitting them to the balance again. On a
            // refusal this callback leaves the window and the number alone, and the next press
            // reads the revision anew.
            const Dict result = g->exchange_essence(target, view->n, revision);
            const bool ok = json::flag(result, "ok");
            host.feedback().play_ui_cue(ok ? "upgrade" : "error");
            host.feedback()._toast_message(json::text(result, "message"));
            if (ok) {
                host.session()._update_hud();
                show(host, region_id);
            }
        },
        true, "ExchangeConfirm", false, 220);
    window_kit::footer_button(
        host, nullptr, "BACK", [&host, region_id] { show(host, region_id); }, false, "ExchangeBack", false,
        220);
}

} // namespace essence_ui
