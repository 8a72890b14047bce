/*
 * Shows a full-screen panel after a defeat: a title, rows that each lead to a way of growing
 * stronger, and a pulsing line for closing it. One panel is built once and then moves between two
 * owners, the host's children while shown and the battle's kept slot while closed. open() takes it
 * from the slot, resets it with _reopen() and refreshes the training box once it is a child again.
 * A tap on a row dismisses the panel and then follows a route, while the training button spends
 * gold or shows an advert and leaves the panel open.
 */
#include "screens/combat/defeat_panel.h"

#include "base/big_number.h"
#include "base/files.h"
#include "base/format.h"
#include "cloud/game_analytics.h"
#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/style_box.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "screens/combat/fight_picture.h"
#include "shop/ad_gold.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/boss_attempt_help.h"
#include "ui/button_states.h"
#include "ui/element_matchup_ui.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/rank_badge.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float INSET_X = 36, INSET_Y = 160, COLUMN_GAP = 22, ROW_GAP = 10;
// Below this panel height the rows lose their least height of 152 and shrink to their contents.
constexpr float COMPACT_BELOW = 900;
// Two badges and their gap make 34 + 2 + 34 = 70, so the two-by-two element grid takes about the
// same room as the single 71 unit picture of the other rows, and both fit the 92 box.
constexpr float ROW_MIN_H = 152, ICON_BOX = 92, ICON_ART = 71, BADGE = 34, BADGE_GAP = 2;
constexpr float TRAIN_W = 184, TRAIN_H = 64, COIN_SIDE = 36, PLAY = 34;
constexpr int TITLE_FONT = 64, HEADING_FONT = 26, ROW_TITLE_FONT = 26, ROW_TEXT_FONT = 22;
constexpr int LEVEL_FONT = 20, AMOUNT_FONT = 26, HINT_FONT = 24;

constexpr const char *ENHANCE_ICON = "assets/presentation/growth_stats_v01/stat_attack_v02.png";
constexpr const char *SKILL_ICON = "assets/presentation/ui/ui_v2/nav_skill.png";

// The element hint's badges, two by two.
constexpr std::string_view HINT_ELEMENTS[] = {"fire", "earth", "water", "wind"};

// The label ignores the mouse, so a touch on words goes on to the row's button or to the panel
// behind them. An outline of 0 leaves the label's outline settings alone.
std::unique_ptr<Label> plain_label(const Node &near, std::string text, int size, Color color, int outline = 0,
                                   Color outline_color = DefeatPanel::OUTLINE) {
    auto label = ui_kit::label(near, std::move(text), size, color, 0);
    if (outline > 0)
        label->set_outline(outline, outline_color);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

// Monotonic time, so a change of the device's date cannot make it jump; it is 0 when the services
// have no clock. It is used for the analytics calls.
double now_seconds(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0;
}

// The day comes from the server clock, not the device, and decides whether the defeat advert is
// ready; without that clock it is day 0.
int64_t today_of(const ScreenHost &host) {
    const ServerClock *clock = host.session().services().server_clock;
    return clock ? clock->today() : 0;
}

} // namespace

// Runs once per built panel, not once per defeat. Whatever depends on the player's state (emblem,
// training box) is left blank here and filled at each opening. The full rectangle with
// MouseFilter::Stop keeps touches from the page underneath.
DefeatPanel::DefeatPanel(ScreenHost &host) : Control(NODE_NAME), host_(&host) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_z_index(Z);
    set_mouse_filter(MouseFilter::Stop);
    set_process(true);
    _build();
}

void DefeatPanel::_build() {
    // The title, the heading, the rows and the dismiss words come from the data pack and are read
    // only here, so a kept panel goes on showing the texts it was built with.
    const Dict help = boss_attempt_help::read(host_->session().services().pack);
    auto *dim = make_child<ColorRect>("DefeatDim", DIM);
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Ignore);

    auto *inset = make_child<MarginContainer>("DefeatInset");
    inset->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    inset->set_mouse_filter(MouseFilter::Ignore);
    inset->add_theme_constant_override("margin_left", int(INSET_X));
    inset->add_theme_constant_override("margin_right", int(INSET_X));
    inset->add_theme_constant_override("margin_top", int(INSET_Y));
    inset->add_theme_constant_override("margin_bottom", int(INSET_Y));
    auto *column = inset->make_child<VBoxContainer>("DefeatColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", int(COLUMN_GAP));
    column->set_alignment(BoxAlign::Center);
    // On a short screen (a tablet held upright is 960 units tall) the column moves up into the
    // margins, never under the dismiss line, and never past the bottom; on a shorter one still (a
    // window wider than tall shows a 720 square) the rows drop their least height and take only
    // what their words and icons need.
    auto fit_inset = [this, inset, column] {
        // Before the first layout the height is 0 and there is nothing to fit; the resized signal
        // brings the function back with a real height.
        const float height = size().y;
        if (height <= 0)
            return;
        // The pattern matches the row cells only, since their buttons are named DefeatRowButton_
        // and so lack the underscore right after DefeatRow. Changing a cell's height alters the
        // column's least size, which calls this function again; writing only values that differ
        // lets that settle.
        const float row_least = height < COMPACT_BELOW ? 0.0f : ROW_MIN_H;
        for (Node *row : column->find_all("DefeatRow_*"))
            if (auto *cell = dynamic_cast<Control *>(row); cell && cell->custom_minimum_size().y != row_least)
                cell->set_custom_minimum_size({cell->custom_minimum_size().x, row_least});
        const float content = column->combined_minimum_size().y;
        // The column should end ROW_GAP above the dismiss line, with a top margin between 10 and
        // 160. On a height of 960 with 700 of content the line starts at 844, so top = 844 - 10 -
        // 700 = 134 and bottom = 960 - 134 - 700 = 126. With 900 of content top would be -66 and
        // is held at 10, leaving 50 below. On a height of 1280 with 800 of content both margins
        // reach their full 160.
        const float top = std::clamp(std::floor(height * 0.88f) - ROW_GAP - content, ROW_GAP, INSET_Y);
        const float bottom = std::clamp(height - top - content, 0.0f, INSET_Y);
        for (auto [name, v] : {std::pair{"margin_top", int(top)}, std::pair{"margin_bottom", int(bottom)}})
            if (inset->theme_constant(name, -1) != v)
                inset->add_theme_constant_override(name, v);
    };
    resized.connect(fit_inset);
    // Longer words, as after a change of language, alter the column's least size without resizing
    // the panel, so both signals are needed.
    column->minimum_size_changed.connect(fit_inset);

    auto title = plain_label(*host_, json::text(help, "title"), TITLE_FONT, ui_kit::BONE, 8, OUTLINE);
    title->set_name("DefeatTitle");
    // Without a heading font the title keeps the label's own.
    if (FontRef heading = ui_kit::face(*host_))
        title->set_font(heading);
    title->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(title));

    auto *frame = column->make_child<PanelContainer>("DefeatGrowth");
    frame->set_mouse_filter(MouseFilter::Ignore);
    frame->add_theme_stylebox_override("panel", ui_kit::flat(RewardRevealSheet::PANEL, ui_kit::GOLD, 2, 8));
    auto *list = frame->make_child<VBoxContainer>("DefeatGrowthList");
    list->set_mouse_filter(MouseFilter::Ignore);
    list->add_theme_constant_override("separation", int(ROW_GAP));
    auto heading = plain_label(*host_, json::text(help, "subtitle"), HEADING_FONT, ui_kit::BONE);
    heading->set_name("DefeatGrowthHeading");
    heading->set_horizontal_alignment(TextAlign::Center);
    list->add(std::move(heading));
    // Entries that are not objects are skipped, so a malformed row costs only itself.
    for (const Value &row : json::list(help, "rows"))
        if (row.is_object())
            _add_row(*list, row.get_object());

    // The dismiss line sits apart from the column, between 88% and 92% of the panel's height.
    auto *strip = make_child<PanelContainer>("DefeatDismissStrip");
    strip->set_mouse_filter(MouseFilter::Ignore);
    auto strip_box = ui_kit::flat(Color{0.03f, 0.02f, 0.015f, 0.92f}, Color{0, 0, 0, 0}, 0, 8);
    strip_box->set_content_margins(Sides(18, 6, 18, 6));
    strip->add_theme_stylebox_override("panel", strip_box);
    // The left and right anchors meet in the middle, so the strip has no width of its own: it
    // takes the width of its text and grows evenly to both sides.
    strip->set_anchors(Sides(0.5f, 0.88f, 0.5f, 0.92f));
    strip->set_offsets(Sides(0));
    strip->set_grow(Grow::Both, Grow::Both);
    hint_strip_ = strip;
    auto hint = plain_label(*host_, "", HINT_FONT, ui_kit::MUTED);
    hint->set_name("DefeatDismissHint");
    // _compose_hint() sets words that are already translated, so the label must not look them up a
    // second time.
    hint->set_auto_translate(AutoTranslate::Off);
    hint->set_horizontal_alignment(TextAlign::Center);
    hint->set_vertical_alignment(TextVAlign::Center);
    _hint = strip->add(std::move(hint));
    // Kept untranslated, so that _compose_hint() can translate it afresh whenever the language
    // changes.
    dismiss_text_ = json::text(help, "dismiss");
    _compose_hint();
}

// The row's id chooses its picture, the action of its tap and whether it gets the training box. A
// row with an unknown id is still shown, with the skill picture, and its tap only closes the
// panel.
void DefeatPanel::_add_row(Control &list, const Dict &row) {
    const std::string id = json::text(row, "id");
    const std::string title_text = json::text(row, "title");
    auto *cell = list.make_child<PanelContainer>("DefeatRow_" + id);
    // This is the starting value; fit_inset sets it to 0 on short screens and back again on taller
    // ones.
    cell->set_custom_minimum_size({0, ROW_MIN_H});
    cell->set_mouse_filter(MouseFilter::Ignore);
    auto box = ui_kit::flat(ROW_FILL, ROW_BORDER, 2, 4);
    box->set_content_margins(Sides(18, 12, 18, 12));
    cell->add_theme_stylebox_override("panel", box);

    auto *line = cell->make_child<HBoxContainer>("DefeatRowLine");
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 20);
    auto *icon_box = line->make_child<CenterContainer>("DefeatRowIcon");
    icon_box->set_custom_minimum_size({ICON_BOX, ICON_BOX});
    icon_box->set_mouse_filter(MouseFilter::Ignore);
    icon_box->set_v_size_flags(SizeFlags{Place::Center, false});
    if (id == "element") {
        auto *grid = icon_box->make_child<GridContainer>("DefeatElementBadges");
        grid->set_columns(2);
        grid->set_mouse_filter(MouseFilter::Ignore);
        grid->add_theme_constant_override("h_separation", int(BADGE_GAP));
        grid->add_theme_constant_override("v_separation", int(BADGE_GAP));
        for (std::string_view e : HINT_ELEMENTS)
            grid->add(element_matchup_ui::badge(e, BADGE));
    } else if (id == "promotion") {
        // The emblem of the current promotion rank, set at every opening.
        emblem_ = icon_box->add(fight_picture::make(*host_, "", ICON_ART, "DefeatEmblem"));
    } else {
        icon_box->add(fight_picture::make(*host_, id == "enhance" ? ENHANCE_ICON : SKILL_ICON, ICON_ART,
                                          "DefeatRowArt"));
    }

    auto *words = line->make_child<VBoxContainer>("DefeatRowWords");
    words->set_mouse_filter(MouseFilter::Ignore);
    words->set_h_size_flags(EXPAND_FILL);
    words->set_v_size_flags(SizeFlags{Place::Center, false});
    auto title = plain_label(*host_, title_text, ROW_TITLE_FONT, ui_kit::GOLD);
    title->set_name("DefeatRowTitle");
    title->set_autowrap(TextWrap::Word);
    words->add(std::move(title));
    auto text = plain_label(*host_, json::text(row, "text"), ROW_TEXT_FONT, ui_kit::BONE);
    text->set_name("DefeatRowText");
    text->set_autowrap(TextWrap::Word);
    words->add(std::move(text));
    // The training box lies in a layer over the row, where it does not push the words aside. This
    // empty cell reserves its width, so the words wrap before they reach it.
    if (id == "enhance") {
        auto *room = line->make_child<Control>("DefeatTrainRoom");
        room->set_custom_minimum_size({TRAIN_ROOM, 0});
        room->set_mouse_filter(MouseFilter::Ignore);
    }

    // The whole row takes its tap through a borderless, invisible button.
    auto *tap = cell->make_child<Button>("DefeatRowButton_" + id);
    button_states::bare(*tap);
    tap->accessible_name = title_text;
    tap->tooltip = title_text;
    // The id is captured by copy, because the button outlives both this call and the dictionary
    // the row came from.
    tap->pressed.connect([this, id] { _row_action(id); });

    if (id != "enhance")
        return;
    // Added after the row's button, so it lies above it and the training button gets its touches
    // first. The containers around that button ignore the mouse, so a touch beside it still counts
    // as a tap on the row.
    auto *over = cell->make_child<HBoxContainer>("DefeatTrainOver");
    over->set_mouse_filter(MouseFilter::Ignore);
    over->set_alignment(BoxAlign::End);
    auto *train = over->make_child<VBoxContainer>("DefeatTrainBox");
    train->set_mouse_filter(MouseFilter::Ignore);
    train->set_v_size_flags(SizeFlags{Place::Center, false});
    train->add_theme_constant_override("separation", 6);
    // This and the other train_ pointers are set only by an "enhance" row; _refresh_train() tests
    // this one to learn whether the box exists.
    train_box_ = train;
    auto level = plain_label(*host_, "", LEVEL_FONT, ui_kit::BONE);
    level->set_name("DefeatTrainLevel");
    level->set_auto_translate(AutoTranslate::Off);
    level->set_horizontal_alignment(TextAlign::Center);
    train_level_ = train->add(std::move(level));
    auto *button = train->make_child<Button>("DefeatTrainButton");
    button->set_custom_minimum_size({TRAIN_W, TRAIN_H});
    button->pressed.connect([this] { _on_train(); });
    train_button_ = button;
    auto *face = button->make_child<HBoxContainer>("DefeatTrainFace");
    face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    face->set_alignment(BoxAlign::Center);
    face->set_mouse_filter(MouseFilter::Ignore);
    face->add_theme_constant_override("separation", 4);
    auto *coin = face->add(fight_picture::make(*host_, COIN, COIN_SIDE, "DefeatTrainCoin"));
    coin->set_v_size_flags(SizeFlags{Place::Center, false});
    train_coin_ = coin;
    auto amount = plain_label(*host_, "", AMOUNT_FONT, WHITE, 6, OUTLINE);
    amount->set_name("DefeatTrainAmount");
    amount->set_auto_translate(AutoTranslate::Off);
    amount->set_v_size_flags(SizeFlags{Place::Center, false});
    train_amount_ = face->add(std::move(amount));
    auto *badge = face->add(fight_picture::make(*host_, PLAY_BADGE, PLAY, "DefeatTrainPlay"));
    badge->set_v_size_flags(SizeFlags{Place::Center, false});
    train_badge_ = badge;
}

// The panel leaves the screen before the route opens, so the new page does not come up beneath it.
// The host is copied first because by then the panel is detached from it.
void DefeatPanel::_row_action(const std::string &id) {
    ScreenHost *host = host_;
    dismiss();
    if (id == "enhance")
        host->routes()._open_character_section(0);
    else if (id == "skill")
        host->routes()._navigate(2);
    else if (id == "element")
        host->routes()._show_attribute_info();
    else if (id == "promotion")
        host->routes()._open_character_section(2);
}

// Both the pattern and the words inside it are translated, then joined: the words "Close" become
// "- Close -". It runs at building, at each opening and on a change of language.
void DefeatPanel::_compose_hint() {
    if (_hint)
        _hint->set_text(fill(ui_kit::tr_text(*this, "- %s -"), {ui_kit::tr_text(*this, dismiss_text_)}));
}

// Makes a kept panel fit for a new defeat: it stores the attempt, restarts the pulse, updates the
// emblem and recomposes the hint in the current language. open() calls it before the panel becomes
// a child of the host.
void DefeatPanel::_reopen(const Dict &attempt) {
    attempt_ = attempt;
    _age = 0.0;
    // The rank may have risen since the last defeat; without ranks the icon box stays empty.
    if (auto *emblem = dynamic_cast<TextureRect *>(emblem_))
        emblem->set_texture(host_->session().game()
                                ? rank_badge::current_emblem(host_->session().game()->state(), *host_)
                                : nullptr);
    _compose_hint();
    // 0.55 is the value process() gives at age 0, so the pulse starts without a jump.
    if (_hint)
        _hint->set_modulate(Color{1, 1, 1, 0.55f});
}

// Does nothing once the panel is off the host, so a second deferred call, as after two fingers
// lifting together, is harmless.
void DefeatPanel::dismiss() {
    if (host_ && parent() == host_)
        defeat_panel::close(*host_);
}

// Decides what the training box offers, with the first match winning. An empty answer (no game, an
// empty state or attack at its cap) hides the box. "train" means the gold covers the cost, an
// exact match included: 500 gold buys a level costing 500. "ad" needs an advert that is ready
// today and a player who is not ad-free; "short" is what remains and disables the button.
std::string DefeatPanel::train_mode() const {
    const GameState *game = host_->session().game();
    if (!game || game->state().empty())
        return "";
    const int64_t level = json::whole(json::rec(game->state(), "training"), "attack");
    if (level >= growth_rules::training_cap("attack"))
        return "";
    if (json::num(game->state(), "gold") >= game->train_cost("attack"))
        return "train";
    if (!offers::ad_free(*game) && ad_gold::defeat_ready(game->state(), today_of(*host_)))
        return "ad";
    return "short";
}

// Brings the box in line with the current gold, level and advert state. It must run after anything
// that changes them, as open(), a purchase and an advert's claim do.
void DefeatPanel::_refresh_train() {
    if (!train_box_)
        return;
    _train_mode = train_mode();
    train_box_->set_visible(!_train_mode.empty());
    if (_train_mode.empty())
        return;
    // A mode that is not empty means train_mode() found a game, so the pointer is not null here.
    GameState &game = *host_->session().game();
    const int64_t level = json::whole(json::rec(game.state(), "training"), "attack");
    train_level_->set_text(ui_kit::tr_text(*this, "ATK") + " " +
                           fill(ui_kit::tr_text(*this, "Lv. %d"), {level}));

    const bool ready = _train_mode != "short";
    const TextureRef plate = widgets::hud_picture(host_->kit(), PLATE);
    auto style = [&](Color tint) -> StyleBoxRef {
        if (plate) {
            auto box = std::make_shared<StyleBoxTexture>();
            box->texture = plate;
            box->texture_margins = Sides(12);
            box->modulate = tint;
            return box;
        }
        // Without the plate's art a flat box in the same tint keeps the button visible.
        const Color base = Color::bytes(0x6a, 0x52, 0x36);
        // The picture's tint is imitated by multiplying each channel, capped at 1 because a tint
        // may brighten. The base red is 106/255, about 0.42, so a tint of 1.5 gives 0.62 and one
        // above about 2.4 reaches the cap. The alpha stays 1 whatever the tint.
        const Color flat{std::min(1.0f, base.r * tint.r), std::min(1.0f, base.g * tint.g),
                         std::min(1.0f, base.b * tint.b), 1.0f};
        return ui_kit::flat(flat, ui_kit::GOLD, 2, 6);
    };
    // Four states share one box, so hovering or focus does not change the look; only a press does.
    // The disabled state needs no box of its own, since the button is disabled just when the mode
    // is "short" and the dim tint is already chosen.
    const StyleBoxRef normal = style(ready ? PLATE_READY : PLATE_SHORT);
    for (const char *state : {"normal", "hover", "disabled", "focus"})
        train_button_->add_theme_stylebox_override(state, normal);
    const StyleBoxRef pressed = style(PLATE_PRESSED);
    train_button_->add_theme_stylebox_override("pressed", pressed);
    train_button_->add_theme_stylebox_override("hover_pressed", pressed);
    train_button_->set_disabled(!ready);

    if (_train_mode == "ad") {
        // With an advert the figure is the gold to be gained, marked by a plus sign and the play
        // badge; in the other modes it is the price of the next level.
        train_amount_->set_text("+" + BigNumber::short_text(ad_gold::amount(game.state(), game)));
        train_amount_->set_font_color(WHITE);
        train_badge_->set_visible(true);
        train_button_->accessible_name = ui_kit::tr_text(*this, "Watch an ad for gold");
        // Reported at each refresh that ends in "ad", not only when the panel opens.
        game.analytics().ad_offer("defeat_gold", offers::ad_free(game), now_seconds(*host_));
    } else {
        const double cost = game.train_cost("attack");
        train_amount_->set_text(BigNumber::short_text(cost));
        train_amount_->set_font_color(ready ? WHITE : SHORT);
        train_badge_->set_visible(false);
        train_button_->accessible_name = ui_kit::tr_text(*this, "Train with Gold");
    }
    train_button_->tooltip = train_button_->accessible_name;
}

void DefeatPanel::_on_train() {
    GameState *game = host_->session().game();
    // The mode is worked out again rather than read from _train_mode, since the gold or the day
    // may have changed since the box was last drawn.
    const std::string mode = train_mode();
    if (!game || (mode != "train" && mode != "ad"))
        return;
    if (mode == "train") {
        const Dict result = game->train("attack");
        const bool ok = json::flag(result, "ok");
        if (!ok)
            host_->feedback()._toast_message(json::text(result, "message", HostFeedback::DEFAULT_FAILURE));
        // Successes and failures share one throttle key, so quick repeated taps do not send an
        // event each.
        game->analytics().throttled("defeat_train", TRAIN_EVENT_EVERY, "defeat_train",
                                    Dict{{"result", ok ? "ok" : "fail"}}, now_seconds(*host_));
        host_->session()._update_hud();
        // The level just bought raises the level shown and may change the mode: the next price can
        // be out of reach, which turns the button to "ad" or "short", and reaching the cap hides
        // the box.
        _refresh_train();
        return;
    }
    // The advert may outlast the panel: the gold is still claimed, the box is refreshed only when the
    // panel is still there.
    NodeRef self(this);
    ScreenHost *host = host_;
    NodeRef host_ref(host);
    // The callback holds node references instead of raw pointers, because it may run after the
    // panel or even the screen is gone. The claim needs only the screen and its game.
    ad_service::show_at(host->adverts(), "defeat_gold", [self, host_ref] {
        auto *screen = host_ref.as<ScreenHost>();
        if (!screen || !screen->session().game())
            return;
        const Dict claim = ad_gold::claim_defeat(*screen->session().game());
        screen->feedback()._toast_message(json::text(claim, "message"));
        screen->session()._update_hud();
        if (auto *panel = self.as<DefeatPanel>())
            panel->_refresh_train();
    });
}

// Answers true to whatever arrives, so keys, hovers and touches that get here go no further. Only
// a released pointer closes the panel; a press or a drag does not.
bool DefeatPanel::input_event(const InputEvent &e) {
    if (e.kind != InputKind::Pointer || e.hover)
        return true;
    if (e.phase == PointerPhase::Up && is_visible() && tree())
        // Closed after the input pass, so the releasing touch reaches nothing below.
        tree()->defer(this, [this] { dismiss(); });
    return true;
}

void DefeatPanel::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::LanguageChanged)
        _compose_hint();
}

// The hint's opacity follows |sin(2.2 t)| between 0.55 and 1: it is full after about 0.71 seconds
// and back at its lowest after about 1.43. A panel that is hidden or kept aside does not age, and
// a negative step counts as 0.
void DefeatPanel::process(double dt) {
    if (!is_visible() || parent() != host_)
        return;
    _age += std::max(0.0, dt);
    if (_hint)
        _hint->set_modulate(Color{1, 1, 1, float(0.55 + 0.45 * std::abs(std::sin(2.2 * _age)))});
}

namespace defeat_panel {

// Finds the panel only while it is on the screen; cached() finds it only while it is kept aside.
DefeatPanel *panel(const ScreenHost &host) {
    return dynamic_cast<DefeatPanel *>(host.find_child(NODE_NAME));
}

DefeatPanel *cached(const ScreenHost &host) {
    return dynamic_cast<DefeatPanel *>(host.battle().defeat_panel_kept());
}

bool is_open(const ScreenHost &host) {
    return panel(host) != nullptr;
}

// Can be called ahead of a fight so that the first defeat does not pay for the building. Repeated
// calls build nothing while a panel is either shown or kept.
void prebuild(ScreenHost &host) {
    reward_reveal::prebuild(host);
    if (cached(host) || panel(host))
        return;
    host.battle().keep_defeat_panel(std::make_unique<DefeatPanel>(host));
}

DefeatPanel *open(ScreenHost &host, const Dict &attempt) {
    host.modals().close_chat_for_result();
    // An open panel goes back to the kept slot first, so prebuild() finds it there and a second
    // defeat reuses it instead of building another.
    close(host);
    prebuild(host);
    std::unique_ptr<Node> kept = host.battle().take_defeat_panel();
    // The raw pointer stays good after the move below, since only the ownership passes to the
    // host.
    auto *shown = dynamic_cast<DefeatPanel *>(kept.get());
    if (!shown)
        return nullptr;
    shown->_reopen(attempt);
    shown->set_visible(true);
    host.add_child(std::move(kept));
    shown->_refresh_train();
    return shown;
}

void close(ScreenHost &host) {
    DefeatPanel *shown = panel(host);
    if (!shown)
        return;
    // Removing the child hands its ownership back here. It normally returns to the slot; if the
    // slot is already filled, the extra panel is freed later, because close() may be running
    // inside that panel's own button handler.
    std::unique_ptr<Node> taken = host.remove_child(shown);
    if (host.battle().defeat_panel_kept()) {
        if (host.tree())
            host.tree()->free_later(std::move(taken));
    } else {
        host.battle().keep_defeat_panel(std::move(taken));
    }
    host.session().clear_page_signature();
}

// The returned pointer is not stored, so the kept panel is destroyed at once. A panel on the
// screen is untouched, and the next prebuild() or open() builds a new one if none exists.
void free_cache(ScreenHost &host) {
    host.battle().take_defeat_panel();
}

} // namespace defeat_panel
