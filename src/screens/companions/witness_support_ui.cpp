/*
 * Builds the support window of one companion and rebuilds it whole after a change. A request is
 * first normalised, then show_page opens the lobby frame, checks the saved support state and adds
 * wallets, pills, the figure scene and one body: recruitment for a companion that has not joined,
 * else the page asked for. Button callbacks hold the host pointer and their own copies of the ids,
 * never the game or a control; those that change state fetch the game again, run the rule, report
 * the result and call show_page, so the new page reads fresh state. The closing helpers turn
 * stats, levels and costumes into the text, icon paths and pictures used above.
 */
#include "screens/companions/witness_support_ui.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/find_row.h"
#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/oath_companions.h"
#include "companions/witness_support.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/companion_party_view.h"
#include "screens/companions/oath_companions_ui.h"
#include "screens/companions/witness_support_duel_ui.h"
#include "screens/companions/witness_support_options_ui.h"
#include "shop/offers.h"
#include "ui/ally_menu_kit.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/hold_repeat.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/icon_help.h"
#include "ui/mobile_touch_targets.h"
#include "ui/screen_host.h"
#include "ui/scroll_tap_button.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace witness_support_ui {

namespace {

namespace ws = witness_support;
namespace cv = companions_v2;
namespace co = companion_options;

constexpr float SUPPORT_PILL_W = 150;
constexpr float SUPPORT_CARD_ICON = 56;
constexpr float SUPPORT_STAT_ICON = 32;
// The button and the lock mark share a width so the right edge of the cards lines up; LEVEL UP is
// taller because it carries two price rows.
constexpr Vec2 SUPPORT_LEVEL_UP{208, 112};
constexpr Vec2 SUPPORT_LOCKED{208, 72};
// Where the LEVEL UP button's hold key starts; the passive id follows.
constexpr const char *SUPPORT_LEVEL_UP_PREFIX = "SupportLevelUp_";

// The magnifier of the odds button: a ring and its handle, taking no touches.
class SupportMagnifier : public Control {
public:
    // Covers the whole button it is added to, so it must ignore the mouse or it would take the
    // button's taps.
    SupportMagnifier() : Control("SupportMagnifier") {
        set_mouse_filter(MouseFilter::Ignore);
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }

protected:
    // The drawing is worked out from the size, so a new size needs a new drawing.
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        // On a 100 by 100 button the radius is 22 and the ring's centre 42.3, moved up and left to
        // leave room for the handle. The handle starts at 42.3 + 15.84 on both axes, which is just
        // outside the ring on its diagonal (0.72 is about 1/√2), and ends near 79.7.
        const Vec2 s = size();
        const float r = 0.22f * std::min(s.x, s.y);
        const Vec2 c = s * 0.5f - Vec2{r * 0.35f, r * 0.35f};
        canvas.draw_arc(c, r, 0, float(2 * std::numbers::pi), 33, ui_kit::BONE, 3);
        canvas.draw_line(c + Vec2{r * 0.72f, r * 0.72f}, c + Vec2{r * 1.7f, r * 1.7f}, ui_kit::BONE, 4);
    }
};

// Scans the saved list of cleared stages for this one. The -1 fallback keeps an entry that does
// not read as a number from matching a real stage.
bool support_first_cleared(const Dict &state, int64_t stage) {
    for (const Value &v : json::list(state, "first_clears"))
        if (json::whole(v, -1) == stage)
            return true;
    return false;
}

// "Fire" for "fire": the first letter raised.
std::string support_capitalised(std::string_view word) {
    std::string out(word);
    // Only the ASCII letters a to z are raised; an empty word or one that starts with any other
    // byte comes back unchanged.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// An element's colour, muted for one the palette does not know.
Color support_element_colour(std::string_view element) {
    for (const auto &[name, colour] : SkillIcon::ELEMENT_COLORS)
        if (name == element)
            return colour;
    return ui_kit::MUTED;
}

// Null for a stat that is not in the table; stat_label and stat_icon each have their own fallback
// for that.
const StatRow *support_stat_row(std::string_view stat) {
    return find_row::where(STATS, &StatRow::stat, stat);
}

// The stat's icon, or the fallback when the packaged root lacks it.
std::string support_shown_icon(ScreenHost &host, std::string_view stat) {
    const std::string path = stat_icon(stat);
    FileSystem *pack = host.session().services().pack;
    // Without a pack there is nothing to check against, so the stat's own path is returned
    // untested.
    if (pack && !pack->exists(path))
        return STAT_FALLBACK;
    return path;
}

std::string support_number(double v) {
    return BigNumber::short_text(v);
}

std::unique_ptr<Label> support_text(ScreenHost &host, const std::string &text, int size, Color colour,
                                    const std::string &name) {
    auto label = ui_kit::label(host, text, size, colour);
    label->set_name(name);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

// A failure's message is toasted whatever `always` says; it only decides whether a success speaks
// too. LEVEL UP passes false because the page itself shows the gain, recruitment passes true. The
// HUD is refreshed in both cases.
void support_toast_result(ScreenHost &host, const Dict &result, bool always) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "upgrade" : "error");
    const std::string message = json::text(result, "message");
    if ((always || !ok) && !message.empty())
        host.feedback()._toast_message(message);
    host.session()._update_hud();
}

// The frame's header: the two wallets of a joined companion.
void support_wallets(ScreenHost &host, VBoxContainer &box, const GameState &game, const cv::Companion *c) {
    const Dict &state = game.state();
    auto jade = icon_help::tile(
        host, window_kit::Icon(JADE_ICON), support_number(double(cv::wallet(state, cv::JADE))),
        std::string(cv::wallet_name(cv::JADE)), std::string(icon_help::JADE), "SupportJade");
    Button &jade_tile = *box.add(std::move(jade));
    dungeon_kit::header_button(host, jade_tile);
    // The jade tile stands for any companion; the second wallet needs a content row that names its
    // stone.
    if (!c || c->stone.empty())
        return;
    // The fallback stays when the offers table has no icon under this stone's key.
    std::string icon = STONE_FALLBACK;
    for (const auto &[key, path] : offers::ICONS)
        if (key == c->stone)
            icon = std::string(path);
    auto stone = icon_help::tile(
        host, window_kit::Icon(icon), support_number(double(cv::wallet(state, c->stone))),
        std::string(cv::wallet_name(c->stone)), std::string(icon_help::STONE), "SupportStone");
    Button &stone_tile = *box.add(std::move(stone));
    dungeon_kit::header_button(host, stone_tile);
}

// The pills: the current page lit; for a companion that has not joined only INFO, lit.
void support_pills(ScreenHost &host, VBoxContainer &box, GameState &game, const Request &r, bool joined) {
    auto *row = box.make_child<HBoxContainer>("SupportPills");
    row->add_theme_constant_override("separation", 6);
    row->set_alignment(BoxAlign::Center);
    ScreenHost *h = &host;
    for (size_t i = 0; i < PAGES.size(); ++i) {
        const std::string page(PAGES[i]);
        // Until the companion joins, the lit pill ignores the requested page, matching the
        // recruitment body that show_page then draws.
        const bool lit = joined ? page == r.page : i == 0;
        const std::string id = r.id, group = r.group;
        auto pill = ally_menu_kit::pill(
            host, std::string(PAGE_CAPTIONS[i]), lit,
            [h, id, page, group] { show_page(*h, id, page, group); }, "SupportPill_" + page, SUPPORT_PILL_W);
        pill->set_meta("selected", Value(lit));
        if (!joined && i > 0) {
            pill->set_disabled(true);
            pill->set_modulate(Color(1, 1, 1, PILL_DISABLED));
        }
        Button &placed = *row->add(std::move(pill));
        // `joined` is tested first, so the duel preview is not worked out for a companion that
        // cannot use it. The dot needs the placed button, hence after the add.
        if (joined && page == "duel" && json::flag(co::duel_preview(game, r.id), "ok"))
            dungeon_kit::red_dot(placed);
    }
}

// The scene panel of the figure block: caption, name plate, the figure row, level line and bar.
void support_scene(ScreenHost &host, Control &parent, GameState &game, const Request &r, bool joined,
                   bool narrow) {
    const Dict &state = game.state();
    // Dereferenced without a test: the id must have passed normalise, which refuses one without a
    // definition. The content row `c` has no such promise and is tested before use.
    const ws::Definition &d = *ws::definition(r.id);
    const cv::Companion *c = cv::doc(game).companion(r.id);
    PanelContainer *panel = dungeon_kit::scene_panel(parent, window_kit::Icon(BACKDROP), {}, 0,
                                                     dungeon_kit::SCENE_MIN_H, "SupportScene");
    if (!panel)
        return;
    // Beside the status column the panel keeps a fixed width and does not expand, leaving the rest
    // of the row to the stats. Alone in the window it takes the full width.
    if (narrow) {
        panel->set_custom_minimum_size({SCENE_WIDTH, panel->custom_minimum_size().y});
        panel->set_h_size_flags(SizeFlags{Place::Fill, false});
    } else {
        panel->set_h_size_flags(EXPAND_FILL);
    }
    auto *column = panel->make_child<VBoxContainer>("SupportSceneColumn");
    column->add_theme_constant_override("separation", 6);
    column->set_mouse_filter(MouseFilter::Pass);

    // The content row's element wins; the definition's own one serves a companion without such a
    // row.
    const std::string element = c ? c->element : std::string(d.catalogue_element);
    std::string caption = ui_kit::tr_text(host, support_capitalised(element));
    // The APPEARANCE page shows the costume picked there.
    std::optional<co::Costume> worn;
    // The costume replaces the caption's words only; its colour still follows the element. If the
    // pick matches no costume row, `worn` stays empty and both the caption and the portrait fall
    // back to their usual source.
    if (r.page == "look" && joined && game.data()) {
        const std::string picked = witness_support_duel_ui::_look_pick(host, r.id);
        if (const co::Costume *row = co::costume(co::costumes(*game.data(), r.id), picked))
            worn = *row;
        if (worn)
            caption = ui_kit::tr_text(host, worn->name);
    }
    auto head =
        filled_text(host, caption, ui_kit::FONT_BODY, support_element_colour(element), "SupportElement");
    head->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(head));

    auto plate =
        support_text(host, std::string(d.name), ui_kit::FONT_HEADER, ui_kit::GOLD, "SupportNamePlate");
    plate->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(plate));

    auto *figure = column->make_child<HBoxContainer>("SupportFigure");
    figure->add_theme_constant_override("separation", 4);
    figure->set_alignment(BoxAlign::Center);
    figure->set_mouse_filter(MouseFilter::Pass);
    ScreenHost *h = &host;
    // Copied into strings that the arrow callbacks own. The arrows pass only the id, so moving to
    // a neighbour returns to show_page's default page and group instead of keeping the current
    // ones.
    const std::string prev(roster_neighbour(r.id, -1)), next(roster_neighbour(r.id, 1));
    figure->add_child(ally_menu_kit::arrow(
        host, "‹", [h, prev] { show_page(*h, prev); }, "SupportPrevious"));
    // A costume being tried on the APPEARANCE page comes before the one actually worn.
    const std::string actor = worn ? worn->actor : costume_actor(host, r.id);
    auto portrait = costume_picture(actor, PORTRAIT);
    portrait->set_name("SupportPortrait");
    portrait->set_meta("actor", Value(actor));
    if (!joined)
        portrait->set_modulate(SILHOUETTE);
    figure->add_child(std::move(portrait));
    // Placed between the portrait and the right arrow because the row lays its children out in the
    // order they are added.
    if (r.page == "options" && joined) {
        const std::string id = r.id;
        auto odds = widgets::small_button(
            host.kit(), "", [h, id] { witness_support_options_ui::option_odds(*h, id); }, false,
            ui_kit::CONTROL, ui_kit::CONTROL);
        odds->set_name("SupportOdds");
        odds->accessible_name = "Option odds";
        odds->tooltip = "Option odds";
        odds->set_v_size_flags(SizeFlags{Place::Center, false});
        odds->add_child(std::make_unique<SupportMagnifier>());
        figure->add_child(std::move(odds));
    }
    figure->add_child(ally_menu_kit::arrow(
        host, "›", [h, next] { show_page(*h, next); }, "SupportNext"));

    // A joined companion shows its level; another shows the stage whose boss has to be beaten to
    // recruit it.
    const std::string level = joined
                                  ? fill(ui_kit::tr_text(host, "Lv.%d"), {cv::companion_level(state, r.id)})
                                  : fill(ui_kit::tr_text(host, "Stage %d boss"), {d.stage});
    auto line =
        filled_text(host, level, ui_kit::FONT_BODY, joined ? ui_kit::BONE : ui_kit::MUTED, "SupportLevel");
    line->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(line));
    if (joined) {
        // The bar runs on the total of the passive levels, not on the companion level shown above
        // it.
        const LevelBar bar = level_bar(cv::passive_total(state, r.id));
        auto progress =
            ally_menu_kit::bar(host, double(bar.value), double(bar.maximum),
                               fill("%d/%d", {bar.value, bar.maximum}), ally_menu_kit::BAR_H, LEVEL_BAR);
        progress->set_name("SupportLevelBar");
        column->add_child(std::move(progress));
    }
}

// The status column of INFO: the element damage and the stats of the group's passives.
void support_status(ScreenHost &host, Control &parent, GameState &game, const Request &r) {
    const Dict &state = game.state();
    const cv::Content &content = cv::doc(game);
    const cv::Companion *c = content.companion(r.id);
    auto *column = parent.make_child<VBoxContainer>("SupportStatus");
    column->add_theme_constant_override("separation", 6);
    column->set_h_size_flags(EXPAND_FILL);
    column->add_child(support_text(host, "STATUS", ui_kit::FONT_BODY, ui_kit::GOLD, "SupportStatusCaption"));
    const std::string element = c ? c->element : std::string();
    const double per_level = cv::status_per_level(content, state, r.id);
    // The per-level share times the level, as a percent: 0.02 at level 12 gives 24. Rounding
    // matters because the product can land just under a whole number, and a plain cast would then
    // show one less.
    const int64_t percent =
        int64_t(std::llround(per_level * double(cv::companion_level(state, r.id)) * 100.0));
    auto *damage = column->make_child<HBoxContainer>("SupportStatusDamage");
    damage->add_theme_constant_override("separation", 6);
    damage->add(window_kit::_art(window_kit::Icon(STATUS_ICON), SUPPORT_STAT_ICON));
    const std::string name = ascii_case::upper(ui_kit::tr_text(host, support_capitalised(element)));
    auto damage_text = filled_text(host, fill("%s DMG +%d%%", {name, percent}), ui_kit::FONT_SMALL,
                                   ui_kit::BONE, "SupportStatusDamageText");
    damage_text->set_h_size_flags(EXPAND_FILL);
    Label &placed = *damage->add(std::move(damage_text));
    ui_kit::hold(placed, ui_kit::FONT_SMALL, 12);
    // Without a content row there are no passives to list, so the damage line stands alone.
    if (!c)
        return;
    // First the distinct stats of the shown group are gathered in the order of the passives, then
    // each gets one row with its sum. The linear search keeps that order, which a set would lose.
    std::vector<std::string> stats;
    for (const cv::Passive &p : c->passives)
        if (group_of(p.page) == r.group && std::find(stats.begin(), stats.end(), p.stat) == stats.end())
            stats.push_back(p.stat);
    for (const std::string &stat : stats) {
        // Passives of the group that share a stat add up: 0.03 and 0.02 of one percent stat show
        // as a single +5%. Passives at level 0 add nothing, but their stat keeps its row.
        double sum = 0;
        for (const cv::Passive &p : c->passives)
            if (p.stat == stat && group_of(p.page) == r.group) {
                const int64_t level = cv::level_of(state, r.id, p.id);
                if (level > 0)
                    sum += cv::passive_value(p, level);
            }
        auto *row = column->make_child<HBoxContainer>("SupportStatus_" + stat);
        row->add_theme_constant_override("separation", 6);
        row->add(window_kit::_art(window_kit::Icon(support_shown_icon(host, stat)), SUPPORT_STAT_ICON));
        auto text = filled_text(
            host,
            fill("%s %s", {ui_kit::tr_text(host, stat_label(stat)), value_text(stat, sum, &game, true)}),
            ui_kit::FONT_SMALL, ui_kit::BONE, "SupportStatusText");
        text->set_h_size_flags(EXPAND_FILL);
        Label &shown = *row->add(std::move(text));
        ui_kit::hold(shown, ui_kit::FONT_SMALL, 12);
    }
}

// A passive's card: its icon, name, level and value, and what can be done with it.
PanelContainer *support_card(ScreenHost &host, Control &list, const std::string &name,
                             const std::string &stat) {
    auto *card = list.make_child<PanelContainer>(name);
    card->add_theme_stylebox_override("panel", window_kit::_cell_style());
    card->set_h_size_flags(EXPAND_FILL);
    card->set_mouse_filter(MouseFilter::Pass);
    // support_card_text, support_card_mark and support_info find this row by its name, so a rename
    // here must be made there too.
    auto *line = card->make_child<HBoxContainer>("SupportCardLine");
    line->add_theme_constant_override("separation", 10);
    line->set_mouse_filter(MouseFilter::Pass);
    auto icon = window_kit::_art(window_kit::Icon(support_shown_icon(host, stat)), SUPPORT_CARD_ICON);
    icon->set_v_size_flags(SizeFlags{Place::Center, false});
    line->add_child(std::move(icon));
    return card;
}

VBoxContainer *support_card_text(Control &card) {
    // Expects a card made by support_card; the row is used without a null test. Call this before
    // adding a mark or button, since the expanding text column pushes what follows it to the right
    // edge.
    auto *line = dynamic_cast<HBoxContainer *>(card.find("SupportCardLine"));
    auto *text = line->make_child<VBoxContainer>("SupportCardText");
    text->add_theme_constant_override("separation", 2);
    text->set_h_size_flags(EXPAND_FILL);
    text->set_mouse_filter(MouseFilter::Pass);
    return text;
}

// The disabled "ADV %d" or "MAX" button at a card's right.
void support_card_mark(ScreenHost &host, Control &card, bool locked, int64_t grade, const std::string &name) {
    auto *line = dynamic_cast<HBoxContainer *>(card.find("SupportCardLine"));
    // The empty callback makes this a label in the shape of a button. `grade` is read only when
    // `locked` is true, so callers pass 0 for a passive at its top.
    auto mark = window_kit::action_button(host, locked ? "locked" : "claimed", {},
                                          locked ? fill("ADV %d", {grade}) : std::string("MAX"), {},
                                          SUPPORT_LOCKED.x, SUPPORT_LOCKED.y);
    mark->set_name(name);
    mark->tooltip =
        locked ? fill("Requires Advancement %d.", {grade}) : std::string("This passive is at its peak.");
    mark->set_v_size_flags(SizeFlags{Place::Center, false});
    line->add_child(std::move(mark));
}

// The recruitment page: the passives it would bring and the recruit button.
void support_recruitment(ScreenHost &host, VBoxContainer &box, HBoxContainer *bar, GameState &game,
                         const Request &r) {
    const Dict &state = game.state();
    const ws::Definition &d = *ws::definition(r.id);
    const cv::Companion *c = cv::doc(game).companion(r.id);
    window_kit::section_header(box, "PASSIVES");
    auto *list = box.make_child<VBoxContainer>("SupportPreview");
    list->add_theme_constant_override("separation", 8);
    if (c)
        for (const cv::Passive &p : c->passives) {
            PanelContainer *card = support_card(host, *list, "SupportPreview_" + p.id, p.stat);
            VBoxContainer *text = support_card_text(*card);
            text->add_child(filled_text(host, ui_kit::tr_text(host, p.name), ui_kit::FONT_BODY, ui_kit::BONE,
                                        "SupportPassiveName"));
            text->add_child(filled_text(host, fill(ui_kit::tr_text(host, "Lv.%d"), {int64_t(0)}),
                                        ui_kit::FONT_SMALL, ui_kit::MUTED, "SupportPassiveLevel"));
            text->add_child(
                filled_text(host,
                            fill(ui_kit::tr_text(host, "%s · Passive %s"),
                                 {ui_kit::tr_text(host, stat_label(p.stat)), std::string(group_of(p.page))}),
                            ui_kit::FONT_SMALL, ui_kit::MUTED, "SupportPassiveLine"));
            // A passive with no advancement requirement still shows at least ADV 1 here.
            support_card_mark(host, *card, true, std::max<int64_t>(1, p.limit_grade), "SupportPassiveLock");
        }

    const bool cleared = support_first_cleared(state, d.stage);
    bool can = cleared;
    // Read while the page is drawn and kept by the button, so the tap hands over the revision this
    // page was built from, not the one current at the tap.
    int64_t revision = -1;
    const bool mara = r.id == oath_companions::ID;
    // This one companion has its own rules part: besides the cleared stage its snapshot must say
    // it is claimable, and recruit is called on that part. The others go through witness_support.
    if (mara) {
        // Without loaded content the highest published stage counts as 0.
        const int64_t published = game.data() ? game.data()->max_stage() : 0;
        const Dict snapshot = game.part<OathCompanions>().snapshot(state, published);
        can = can && json::flag(snapshot, "claimable");
        revision = json::whole(snapshot, "revision", -1);
    } else {
        revision = json::whole(ws::view(state), "revision");
    }
    // The caption follows the cleared stage alone. A companion whose boss is beaten but who cannot
    // be claimed therefore reads RECRUIT · FREE on a disabled button, and the tooltip below gives
    // the reason.
    const std::string caption = cleared ? std::string("RECRUIT · FREE") : fill("STAGE %d BOSS", {d.stage});
    ScreenHost *h = &host;
    const std::string id = r.id;
    auto button = action_button(
        host, caption,
        [h, id, mara, revision] {
            // Fetched again at the tap, because the game of the drawn page may be gone by then;
            // with no game the tap does nothing.
            GameState *g = h->session().game();
            if (!g)
                return;
            const Dict result = mara ? g->part<OathCompanions>().recruit(*g, revision)
                                     : ws::change(*g, id, ws::RECRUIT, revision);
            support_toast_result(*h, result, true);
            show_page(*h, id);
        },
        "SupportRecruit", can);
    // The last argument of action_button only picks the primary look, so the disabled state has to
    // be set on its own.
    button->set_disabled(!can);
    if (!cleared)
        button->tooltip = fill("Defeat the Stage %d boss first.", {d.stage});
    else if (!can)
        button->tooltip = OathCompanions::UNAVAILABLE;
    // The frame's action bar is preferred; a lobby without one gets the button at the end of the
    // scrolled content.
    add_action(bar ? static_cast<Control &>(*bar) : static_cast<Control &>(box), std::move(button));
}

// The LEVEL UP button of an open passive below its top: both prices, lit when both are covered.
std::unique_ptr<Button> support_level_up(ScreenHost &host, GameState &game, const Request &r,
                                         const cv::Companion &c, const cv::Passive &p) {
    const Dict &state = game.state();
    // The price is keyed by wallet: jade under its shared key, the second part under the key of
    // this companion's own stone.
    const Dict price = cv::cost(cv::doc(game), state, r.id, p.id);
    const int64_t jade = json::whole(price, cv::JADE), stone = json::whole(price, c.stone);
    // Both wallets must cover their part; a surplus in one does not help the other. 500 jade and 3
    // stones against a price of 400 and 5 is not covered.
    const bool covered = cv::wallet(state, cv::JADE) >= jade && cv::wallet(state, c.stone) >= stone;
    ScreenHost *h = &host;
    const std::string id = r.id, group = r.group, passive = p.id;
    auto button = window_kit::price_button(
        host, "LEVEL UP", window_kit::Icon(JADE_ICON), support_number(double(jade)),
        [h, id, group, passive] {
            GameState *g = h->session().game();
            if (!g)
                return;
            // The raised level shows on the page; a success is not toasted.
            const Dict result =
                h->feedback()._run_shown([&] { return cv::enhance(*g, id, passive); }, ResultShown::Nothing);
            support_toast_result(*h, result, false);
            // Names the page and group so the rebuilt window stays on the tab where the button was
            // pressed.
            show_page(*h, id, "training", group);
        },
        covered, SUPPORT_LEVEL_UP_PREFIX + p.id, false, SUPPORT_LEVEL_UP.x, SUPPORT_LEVEL_UP.y);
    button->set_meta("lit", Value(covered));
    // price_button lays out a single price, so the stone row is appended to its stack by name. Its
    // children ignore the mouse to leave the tap to the button.
    if (auto *stack = dynamic_cast<VBoxContainer *>(button->find("PriceStack"))) {
        auto *row = stack->make_child<HBoxContainer>("SupportStonePrice");
        row->set_alignment(BoxAlign::Center);
        row->add_theme_constant_override("separation", 4);
        row->set_mouse_filter(MouseFilter::Ignore);
        std::string icon = STONE_FALLBACK;
        for (const auto &[key, path] : offers::ICONS)
            if (key == c.stone)
                icon = std::string(path);
        row->add(window_kit::_art(window_kit::Icon(icon), 28));
        auto amount = filled_text(host, support_number(double(stone)), ui_kit::FONT_SMALL, ui_kit::BONE,
                                  "SupportStoneAmount");
        row->add_child(std::move(amount));
    }
    if (!covered)
        button->set_modulate(Color(0.8f, 0.8f, 0.8f, 1));
    // The key is the button's name, built from the passive id, so it is the same on the button
    // that a rebuild puts in its place. Without a clock the button works by single taps only.
    if (const Clock *clock = host.session().services().clock)
        hold_repeat::attach(*button, button->name(), *clock);
    button->set_v_size_flags(SizeFlags{Place::Center, false});
    return button;
}

// The INFO page of a joined companion on group `r.group`.
void support_info(ScreenHost &host, VBoxContainer &box, GameState &game, const Request &r) {
    const Dict &state = game.state();
    const cv::Companion *c = cv::doc(game).companion(r.id);
    ScreenHost *h = &host;
    std::vector<std::string> captions, names;
    // The first tab stays lit if no group matches.
    int active = 0;
    for (size_t i = 0; i < GROUPS.size(); ++i) {
        captions.push_back("PASSIVE " + std::string(GROUPS[i]));
        names.push_back("SupportGroup_" + std::string(GROUPS[i]));
        if (GROUPS[i] == r.group)
            active = int(i);
    }
    const std::string id = r.id;
    // The tab index is an index into GROUPS, so captions and names must be pushed in that order.
    ally_menu_kit::text_tabs(
        box, captions, active, [h, id](int i) { show_page(*h, id, "training", GROUPS[size_t(i)]); }, names);
    auto *list = box.make_child<VBoxContainer>("SupportPassives");
    list->add_theme_constant_override("separation", 8);
    if (!c)
        return;
    for (const cv::Passive &p : c->passives) {
        if (group_of(p.page) != r.group)
            continue;
        const int64_t level = cv::level_of(state, r.id, p.id);
        PanelContainer *card = support_card(host, *list, "SupportPassive_" + p.id, p.stat);
        VBoxContainer *text = support_card_text(*card);
        text->add_child(filled_text(host, ui_kit::tr_text(host, p.name), ui_kit::FONT_BODY, ui_kit::BONE,
                                    "SupportPassiveName"));
        text->add_child(filled_text(host, fill(ui_kit::tr_text(host, "Lv.%d"), {level}), ui_kit::FONT_SMALL,
                                    ui_kit::MUTED, "SupportPassiveLevel"));
        text->add_child(
            filled_text(host,
                        fill("%s %s", {ui_kit::tr_text(host, stat_label(p.stat)),
                                       value_text(p.stat, cv::passive_value(p, level), &game, true)}),
                        ui_kit::FONT_SMALL, ui_kit::BONE, "SupportPassiveLine"));
        // The order decides the mark: a closed slot shows its advancement first, even if the level
        // were at the top; only then is the top tested, and LEVEL UP is left for an open passive
        // that can still rise.
        if (!cv::slot_open(state, r.id, p))
            support_card_mark(host, *card, true, p.limit_grade, "SupportPassiveLock");
        else if (level >= p.max)
            support_card_mark(host, *card, false, 0, "SupportPassiveMax");
        else if (auto *line = dynamic_cast<HBoxContainer *>(card->find("SupportCardLine")))
            line->add_child(support_level_up(host, game, r, *c, p));
    }
}

} // namespace

// Only an unknown id refuses the request. An unknown page becomes "training" and an unknown group
// "I", so the page "shop" with group "IV" opens the first tab of INFO. Code behind this call may
// rely on all three fields being valid.
std::optional<Request> normalise(std::string_view id, std::string_view page, std::string_view group) {
    if (!ws::definition(id))
        return std::nullopt;
    Request r;
    r.id = std::string(id);
    r.page = std::find(PAGES.begin(), PAGES.end(), page) != PAGES.end() ? std::string(page) : "training";
    r.group = std::find(GROUPS.begin(), GROUPS.end(), group) != GROUPS.end() ? std::string(group) : "I";
    return r;
}

void show_page(ScreenHost &host, std::string_view id_in, std::string_view page_in,
               std::string_view group_in) {
    GameState *game = host.session().game();
    const std::optional<Request> asked = normalise(id_in, page_in, group_in);
    if (!game || !asked)
        return;
    // From here on only this owned copy is used. The views passed in may point into the callback
    // of a button on the page that lobby_page is about to replace.
    const Request r = *asked;
    const ws::Definition &d = *ws::definition(r.id);
    const dungeon_kit::Lobby lobby =
        dungeon_kit::lobby_page(host, ascii_case::upper(d.name), NAME, BACKDROP, BACKDROP_TINT.r);
    VBoxContainer *box = lobby.box;
    if (!box)
        return;
    // The backdrop is looked up by name in the modal just opened; if either is absent, only the
    // tint is skipped.
    if (auto *art = dynamic_cast<Control *>(
            host.modals().modal_panel() ? host.modals().modal_panel()->find_child("LobbyBackdrop") : nullptr))
        art->set_modulate(BACKDROP_TINT);
    box->add_theme_constant_override("separation", 10);
    // Records on the box which companion, page and group it was built for.
    box->set_meta("support_id", Value(r.id));
    box->set_meta("support_page", Value(r.page));
    box->set_meta("support_group", Value(r.group));
    ScreenHost *h = &host;
    // Back closes the window first and then clears the page signature the session holds.
    host.modals().set_modal_back([h] {
        h->modals()._close_modal();
        h->session().clear_page_signature();
    });
    const std::string id = r.id, page = r.page, group = r.group;
    // Help covers the window, so its return callback carries the full request and reopens the same
    // page and group.
    help_sheet::button(host, *box, HELP_PAGE, [h, id, page, group] { show_page(*h, id, page, group); });

    const Dict &state = game->state();
    // State that fails the check gets the note and nothing more. Returning here keeps out the
    // wallets, pills and buttons below, which read that state or act on it.
    if (!ws::valid(state)) {
        auto note =
            window_kit::_row_label(host, "Support progress could not be read. Your records are preserved.",
                                   ui_kit::FONT_BODY, ui_kit::BONE);
        note->set_name("SupportUnreadable");
        box->add_child(std::move(note));
        return;
    }
    const bool joined = ws::joined(state, r.id);
    if (joined)
        support_wallets(host, *box, *game, cv::doc(*game).companion(r.id));
    support_pills(host, *box, *game, r, joined);

    // Only INFO of a joined companion puts the figure and the status side by side; on the other
    // pages the scene has the full width.
    const bool info = joined && r.page == "training";
    if (info) {
        auto *row = box->make_child<HBoxContainer>("SupportFigureRow");
        row->add_theme_constant_override("separation", 10);
        support_scene(host, *row, *game, r, joined, true);
        support_status(host, *row, *game, r);
    } else {
        support_scene(host, *box, *game, r, joined, false);
    }

    // Tested before the page, so a request for a deeper page of a companion that has not joined
    // still ends in recruitment.
    if (!joined)
        support_recruitment(host, *box, lobby.bar, *game, r);
    else if (r.page == "options")
        witness_support_options_ui::options_page(host, *box, r.id);
    else if (info)
        support_info(host, *box, *game, r);
    else if (r.page == "duel")
        witness_support_duel_ui::_duel(host, *box, r.id);
    else if (r.page == "look")
        witness_support_duel_ui::_appearance(host, *box, r.id,
                                             witness_support_duel_ui::_look_pick(host, r.id));
}

// Needs no game of its own. The request is captured by value because the views end with this call,
// while the sheet's return to the page comes later.
void help_page(ScreenHost &host, std::string_view id_in, std::string_view page_in,
               std::string_view group_in) {
    const std::optional<Request> asked = normalise(id_in, page_in, group_in);
    if (!asked)
        return;
    ScreenHost *h = &host;
    const Request r = *asked;
    help_sheet::open(host, HELP_PAGE, {}, [h, r] { show_page(*h, r.id, r.page, r.group); });
}

// A stat without a row shows its own key, so new content stays readable.
std::string stat_label(std::string_view stat) {
    const StatRow *row = support_stat_row(stat);
    return std::string(row ? row->label : stat);
}

// A row's icon is either a full path, recognised by a slash and returned untouched, or a bare name
// that gets the folder and the ending. A stat without a row uses the bare name "stat_attack".
std::string stat_icon(std::string_view stat) {
    const StatRow *row = support_stat_row(stat);
    const std::string_view icon = row ? row->icon : std::string_view("stat_attack");
    if (icon.find('/') != std::string_view::npos)
        return std::string(icon);
    return std::string(STAT_DIR) + std::string(icon) + "_v01.png";
}

std::string value_text(std::string_view stat, double value, GameState *game, bool joined) {
    // Infinity and NaN are shown as zero; converting them to an integer below would be undefined.
    if (!std::isfinite(value))
        value = 0;
    // Accuracy and dodge are flat points, not shares: 12.9 reads +12, rounded down and never below
    // 0. The suffix still gets the value before that rounding.
    if (stat == "accuracy" || stat == "dodge") {
        const int64_t whole = int64_t(std::floor(std::max(0.0, value)));
        return fill("+%d", {whole}) + acc_dodge_pct::suffix(stat, value, joined ? -1.0 : 0.0, game);
    }
    char buffer[64];
    // Shares become percent with one decimal. 0.1234 gives 123.4, rounds to 123 and prints 12.3;
    // 0.05 prints 5.0, and the ".0" is then cut to leave +5%.
    std::snprintf(buffer, sizeof buffer, "%.1f", std::round(value * 1000.0) / 10.0);
    std::string text = buffer;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    // A tiny negative such as -0.0001 rounds to minus zero, prints -0.0 and is cut to -0; this
    // drops the sign.
    if (text == "-0")
        text = "0";
    return "+" + text + "%";
}

// Below a total of 300 the bar fills every 5 levels, from there on every 10. 123 gives 3/5, 299
// gives 4/5, 300 starts again at 0/10 and 347 gives 7/10. As 300 is a multiple of 5, the last
// short bar is complete when the long ones begin. A negative total counts as 0.
LevelBar level_bar(int64_t total) {
    total = std::max<int64_t>(0, total);
    if (total < 300)
        return {total % 5, 5};
    return {(total - 300) % 10, 10};
}

// Pages count from 1, groups from 0. A page outside 1 to 3 goes to the nearest end: 0 lands in the
// first group and 7 in the third.
std::string_view group_of(int64_t page) {
    return GROUPS[size_t(std::clamp<int64_t>(page, 1, 3) - 1)];
}

// The roster is a ring, so both arrows always lead somewhere. An id not in the roster counts as
// its first entry.
std::string_view roster_neighbour(std::string_view id, int step) {
    const auto at = std::find(ws::IDS.begin(), ws::IDS.end(), id);
    const int n = int(ws::IDS.size());
    const int i = at == ws::IDS.end() ? 0 : int(at - ws::IDS.begin());
    // The remainder is taken twice because % keeps the sign in C++. With five entries, one step
    // back from index 0 gives -1, plus 5 is 4, and 4 stays 4; a step past the end wraps to 0.
    return ws::IDS[size_t(((i + step) % n + n) % n)];
}

std::string still_path(std::string_view actor) {
    // No actor gives no path, instead of a file name made of the ending alone.
    if (actor.empty())
        return "";
    return std::string(FRONT_DIR) + std::string(actor) + "_south.png";
}

std::unique_ptr<TextureRect> costume_picture(std::string_view actor, float side) {
    auto picture = window_kit::_art(window_kit::Icon(still_path(actor)), side);
    // Nearest filtering keeps the sprite's pixels sharp when it is scaled to `side`; the aspect
    // mode keeps it from being stretched into the square.
    picture->set_filter(CanvasItem::FilterMode::Nearest);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    picture->set_mouse_filter(MouseFilter::Ignore);
    return picture;
}

// With a grade the actor comes from the costume content for that grade; without one it is the
// costume worn now, taken from the party view. Missing game, missing content or a view that is not
// ready gives an empty string, which still_path turns into an empty path.
std::string costume_actor(ScreenHost &host, std::string_view id, std::optional<int64_t> grade) {
    GameState *game = host.session().game();
    if (grade) {
        if (!game || !game->data())
            return "";
        return co::duel_actor(co::costumes(*game->data(), id), *grade);
    }
    const CompanionPartyView &view = oath_companions_ui::party(host);
    if (!game || !view.ready)
        return "";
    return view.worn_actor(game->state(), id);
}

// The counterpart of support_text built on plain_label; use it for text that is already filled in.
// The label ignores the mouse, so a tap reaches what lies beneath it.
std::unique_ptr<Label> filled_text(ScreenHost &host, const std::string &text, int size, Color colour,
                                   const std::string &name) {
    auto label = ui_kit::plain_label(host, text, size, colour);
    label->set_name(name);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

std::unique_ptr<ScrollTapButton> action_button(ScreenHost &host, const std::string &caption,
                                               std::function<void()> call, const std::string &name,
                                               bool primary) {
    auto button = std::make_unique<ScrollTapButton>(name, caption);
    window_kit::_kit_button(host, *button, primary);
    button->add_theme_font_size_override("font_size", ui_kit::FONT_BUTTON);
    ScreenHost *h = &host;
    // An empty callback leaves the button unconnected, without a click sound. Otherwise the cue
    // plays before the call, since the call may rebuild the window that holds this button.
    if (call)
        button->pressed.connect([h, call = std::move(call)] {
            h->feedback().play_ui_cue("click");
            call();
        });
    return button;
}

ScrollTapButton &add_action(Control &box, std::unique_ptr<ScrollTapButton> button) {
    // Raises the height to the action minimum but keeps a taller button and the width as they are.
    button->set_custom_minimum_size(
        {button->custom_minimum_size().x, std::max(ACTION_HEIGHT, button->custom_minimum_size().y)});
    button->set_h_size_flags(EXPAND_FILL);
    // The box takes ownership; the returned reference lasts as long as the button stays in it. The
    // touch target is fitted after placing.
    ScrollTapButton &placed = *box.add(std::move(button));
    mobile_touch_targets::fit(placed, mobile_touch_targets::FINGER);
    return placed;
}

} // namespace witness_support_ui
