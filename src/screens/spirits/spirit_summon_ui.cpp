#include "screens/spirits/spirit_summon_ui.h"

#include "base/format.h"
#include "cloud/play_review.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "shop/ad_summons.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_portrait.h"
#include "spirits/spirit_summon.h"
#include "ui/advert_summon_button.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/letter_plate.h"
#include "ui/reward_readability.h"
#include "ui/scene_art.h"
#include "ui/screen_host.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace spirit_summon_ui {

namespace {

namespace wk = window_kit;
namespace ss = spirit_summon;

constexpr int SHOP_ROUTE = 7;
constexpr float LAST_TILE = 80, ODDS_TILE = 112;

Color grade_color(int64_t grade) {
    const uint32_t rgb = GRADE_COLORS[size_t(std::clamp<int64_t>(grade, 1, 5) - 1)];
    return Color::bytes(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff);
}

int64_t diamonds(const GameState &game) {
    return std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), "diamond"));
}

std::string spirit_name(const GameState &game, const std::string &id) {
    return json::text(json::rec(game.part<BoundLanterns>().definitions(), id), "name", id);
}

// The spirit's first-stage picture, or a plate with its initial in the grade's colour.
std::unique_ptr<PanelContainer> spirit_tile(ScreenHost &host, const GameState &game, const std::string &id,
                                            int64_t stage, int64_t grade, float px) {
    auto tile = letter_plate::tile(host, spirit_portrait::path_for(id, stage), spirit_name(game, id), px);
    auto style = ui_kit::flat(letter_plate::tint(spirit_name(game, id)), grade_color(grade), 3, 4);
    if (!tile->has_meta(letter_plate::MARK))
        style = ui_kit::flat(wk::TILE_FILL, grade_color(grade), 3, 4);
    style->set_content_margin_all(4);
    tile->add_theme_stylebox_override("panel", style);
    return tile;
}

void back_to_spirits(ScreenHost &host, std::function<void()> elsewhere) {
    ScreenHost *h = &host;
    host.modals().set_modal_back([h, elsewhere = std::move(elsewhere)] {
        if (h->routes().page_index() == SHOP_ROUTE)
            h->modals()._close_modal();
        else
            elsewhere();
    });
}

// A summon's answer: a refusal toasts and rebuilds the window, a success opens the reveal.
void answer(ScreenHost &host, const Dict &result) {
    if (!json::flag(result, "ok")) {
        summon_reveal::refused(host, json::text(result, "message"));
        show(host);
        return;
    }
    if (json::flag(result, "rare"))
        if (auto *review = host.tree() ? host.tree()->service<play_review::Prompt>() : nullptr)
            review->note("rare_spirit");
    host.session()._update_hud();
    reveal(host, json::list(result, "got"));
}

void paid(ScreenHost &host, int64_t count) {
    if (GameState *game = host.session().game())
        answer(host, ss::summon(*game, count));
}

void free_pull(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const BoundLanterns &lanterns = game->part<BoundLanterns>();
    if (!ss::has_room(lanterns, game->state(), 1)) {
        host.feedback()._toast_answer(ss::FULL);
        return;
    }
    advert_summon_button::play(host, PLACEMENT,
                               [](ScreenHost &h) { answer(h, ss::advert_pull(*h.session().game())); });
}

void last_grid(ScreenHost &host, VBoxContainer &box, const GameState &game, const List &last) {
    if (last.empty())
        return;
    auto *grid = box.make_child<GridContainer>("SpiritSummonLast");
    grid->set_columns(int(std::min<size_t>(6, last.size())));
    grid->set_mouse_filter(MouseFilter::Ignore);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    for (const Value &v : last) {
        if (!v.is_object())
            continue;
        const Dict &got = v.get_object();
        const std::string id = json::text(got, "id");
        const int64_t grade = json::whole(got, "grade", 1);
        auto tile = spirit_tile(host, game, id, 0, grade, LAST_TILE);
        tile->tooltip = fill("%s · %s", {std::string(grade_name(grade)), spirit_name(game, id)});
        grid->add_child(std::move(tile));
    }
}

} // namespace

std::string_view grade_name(int64_t grade) {
    return GRADE_NAMES[size_t(std::clamp<int64_t>(grade, 1, 5) - 1)];
}

void show(ScreenHost &host) {
    show(host, List{});
}

void show(ScreenHost &host, const List &last) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = wk::window(host, TITLE, NAME);
    if (!box)
        return;
    HBoxContainer *actions = wk::page_sheet(host);
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    ScreenHost *h = &host;
    const int64_t wallet = diamonds(*game);
    wk::header_wallet(host, wk::Icon(DIAMOND_ICON), double(wallet), "Diamonds", "SpiritSummonWallet");
    scene_art::framed(host, *box, "SpiritSummonScene", 260, SCENE, "SpiritSummonSceneArt");
    last_grid(host, *box, *game, last);

    auto bonus_line =
        ui_kit::label(host, "Summon Bonus: Legendary Random +1", ui_kit::FONT_BODY, ui_kit::GOLD);
    bonus_line->set_name("SpiritSummonBonusLine");
    bonus_line->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(bonus_line));
    auto *bonus = box->make_child<HBoxContainer>("SpiritSummonBonus");
    bonus->set_mouse_filter(MouseFilter::Ignore);
    bonus->add_theme_constant_override("separation", 8);
    auto odds_button = widgets::small_button(
        host.kit(), "%", [h] { odds(*h); }, false, 56, 56);
    odds_button->set_name("SpiritOddsButton");
    odds_button->set_auto_translate(AutoTranslate::Off);
    odds_button->tooltip = "Probabilities";
    odds_button->accessible_name = "Probabilities";
    bonus->add_child(std::move(odds_button));
    const int64_t count = json::whole(ss::view(game->state()), "bonus");
    auto bar = wk::value_bar(host, double(count), double(ss::BONUS_EVERY), wk::BAR_FILL,
                             fill("%d/%d", {count, ss::BONUS_EVERY}));
    bar->set_name("SpiritSummonBonusBar");
    bar->set_h_size_flags(SizeFlags{Place::Fill, true});
    bar->set_v_size_flags(SizeFlags{Place::Center, false});
    bonus->add_child(std::move(bar));

    auto *ad_row = box->make_child<HBoxContainer>("SpiritSummonAdRow");
    ad_row->set_alignment(BoxAlign::Center);
    ad_row->set_mouse_filter(MouseFilter::Ignore);
    advert_summon_button::add(host, *ad_row,
                              {.name = "SpiritSummonAd",
                               .badge_name = "SpiritSummonAdBadge",
                               .placement = PLACEMENT,
                               .left = ad_summons::family_left(*game, AD_FAMILY),
                               .daily = ad_summons::FAMILY_DAILY,
                               .width = 260,
                               .height = 56,
                               .tap = [h] { free_pull(*h); }});

    auto *draws =
        (actions ? static_cast<Control *>(actions) : box)->make_child<HBoxContainer>("SpiritSummonDraws");
    draws->set_alignment(BoxAlign::Center);
    draws->set_mouse_filter(MouseFilter::Ignore);
    draws->add_theme_constant_override("separation", 12);
    for (int64_t n : {int64_t(1), int64_t(11)}) {
        const int64_t cost = ss::cost(n);
        auto button = wk::price_button(
            host, fill("SUMMON ×%d", {n}), wk::Icon(DIAMOND_ICON), wk::fmt_num(double(cost)),
            [h, n] { paid(*h, n); }, wallet >= cost, "SpiritSummon" + std::to_string(n), false, 230, 96);
        draws->add_child(std::move(button));
    }
    reward_readability::apply(*box);
    back_to_spirits(host, [h] { bound_lanterns_ui::show(*h); });
}

void reveal(ScreenHost &host, const List &got) {
    GameState *game = host.session().game();
    if (!game)
        return;
    std::vector<summon_reveal::Row> rows;
    for (const Value &v : got) {
        if (!v.is_object())
            continue;
        const Dict &record = v.get_object();
        const std::string id = json::text(record, "id");
        summon_reveal::Row row;
        row.rarity = std::string(grade_name(json::whole(record, "grade", 1)));
        row.texture = spirit_portrait::path_for(id, 0);
        row.name = spirit_name(*game, id);
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.skip = true;
    ScreenHost *h = &host;
    const int64_t wallet = diamonds(*game);
    for (const auto &[n, cost] : ss::COSTS) {
        // The largest repeat is offered only while it can be paid.
        if (n == 33 && wallet < cost)
            continue;
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        entry.cost = wk::fmt_num(double(cost));
        entry.icon = DIAMOND_ICON;
        entry.call = [h, n] { paid(*h, n); };
        options.repeat.push_back(std::move(entry));
    }
    options.on_confirm = [h, got] { show(*h, got); };
    summon_reveal::open_readable(host, rows, options);
}

void odds(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    VBoxContainer *box = wk::window(host, ODDS_TITLE, ODDS_NAME);
    if (!box)
        return;
    auto *tiles = box->make_child<HBoxContainer>("SpiritOddsTiles");
    tiles->set_alignment(BoxAlign::Center);
    tiles->set_mouse_filter(MouseFilter::Ignore);
    tiles->add_theme_constant_override("separation", 8);
    for (int64_t grade = 1; grade <= 5; ++grade) {
        auto *column = tiles->make_child<VBoxContainer>("SpiritOddsGrade" + std::to_string(grade));
        column->set_mouse_filter(MouseFilter::Ignore);
        const std::string art = spirit_portrait::path_for(ODDS_SPIRIT, grade - 1);
        const bool packaged = bool(wk::_tex(host, wk::Icon(art)));
        auto tile = wk::icon_tile(host, wk::Icon(packaged ? art : std::string(ODDS_FALLBACK_ICON)),
                                  grade_color(grade), ODDS_TILE);
        tile->tooltip = std::string(grade_name(grade));
        column->add_child(std::move(tile));
        auto chance = ui_kit::plain_label(host, wk::fmt_pct(ss::GRADE_PROBS[size_t(grade - 1)]),
                                          ui_kit::FONT_BODY, grade_color(grade));
        chance->set_name("SpiritOddsChance" + std::to_string(grade));
        chance->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(chance));
    }
    reward_readability::apply(*box);
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { show(*h); });
}

} // namespace spirit_summon_ui
