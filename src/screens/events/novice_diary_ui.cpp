/*
 * Draws the diary window (pass header, two reward tracks around a points line, day tabs, the
 * chosen day's missions) and handles its claims. `show` is both entry and refresh: it ensures the
 * diary, clamps the chosen day, tries to reuse a parked window by its key, and otherwise builds
 * the parts and marks the result for parking. The claim handlers change the game first, call
 * `show` to redraw, and open the reveal last. The chosen day is kept in the host's metadata, so it
 * outlives each rebuild, while `DiaryLayout` keeps correcting the parts that are placed against
 * the screen.
 */
#include "screens/events/novice_diary_ui.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/timer.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_seal.h"
#include "shop/offers.h"
#include "ui/claim_reveal.h"
#include "ui/gold_plate.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/i18n_ui.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace novice_diary_ui {

namespace {

namespace wk = window_kit;
namespace nd = novice_diary;

constexpr Color AMBER = Color::bytes(0xf2, 0xa6, 0x3b);
constexpr Color LINE_BACK = Color::bytes(0x3a, 0x2c, 0x1c);
constexpr Color MARKER_OFF = Color::bytes(0x6e, 0x52, 0x35);
// Reward types whose premium tile glows orange. The gold glow of a claimable tile takes precedence
// over it.
constexpr std::array<std::string_view, 5> HERO_REWARDS = {"skill", "weapon", "mantle", "spirit", "accessory"};

// For labels whose text is already translated or has numbers filled in, so the finished text is
// not looked up as a translation key again.
void as_shown(Label &label) {
    label.set_auto_translate(AutoTranslate::Off);
}

// One stretch of the points line: the part before the marker filled by `before` (0 to 1), the part
// after full when `after`, none after the last marker; the marker lit once reached.
class MileCell : public Control {
public:
    MileCell(double before, bool after, bool last, bool lit)
        : Control("DiaryMileCell"), before_(before), after_(after), last_(last), lit_(lit) {}
    // The marker sits in the middle of the cell, so `before` covers only the left half: in a cell
    // 80 wide, 0.5 fills 20 of the 40 pixels up to the marker.
    void draw(Canvas &canvas) override {
        const float mid = size().x * 0.5f, y = 12, h = 6;
        canvas.draw_rect(Rect2({0, y - h / 2}, {mid, h}), LINE_BACK);
        // The clamp is needed because the caller passes a raw ratio, which is negative before this
        // stretch is reached and above 1 once it is passed.
        canvas.draw_rect(Rect2({0, y - h / 2}, {float(mid * std::clamp(before_, 0.0, 1.0)), h}),
                         wk::BAR_FILL);
        if (!last_)
            canvas.draw_rect(Rect2({mid, y - h / 2}, {size().x - mid, h}), after_ ? wk::BAR_FILL : LINE_BACK);
        // The diamond reaches 10 pixels from its centre at y 12, so it spans 2 to 22 and fits the
        // 24-pixel height that `tracks` gives the cell.
        const Vec2 diamond[] = {{mid, y - 10}, {mid + 10, y}, {mid, y + 10}, {mid - 10, y}};
        canvas.draw_colored_polygon(diamond, lit_ ? wk::GLOW_GOLD : MARKER_OFF);
    }

private:
    double before_;
    bool after_, last_, lit_;
};

// The width matches the head of the premium band. All three bands start with a column this wide,
// which keeps their milestone columns under one another.
std::unique_ptr<Label> head_label(const Node &near, const std::string &text, Color color) {
    auto label = ui_kit::label(near, text, ui_kit::FONT_SMALL, color);
    label->set_custom_minimum_size({SEAL_LABEL_W, 0});
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    return label;
}

HBoxContainer *band(Control &parent, const std::string &name) {
    auto *row = parent.make_child<HBoxContainer>(name);
    row->add_theme_constant_override("separation", int(BAND_GAP));
    row->set_mouse_filter(MouseFilter::Pass);
    return row;
}

// A framed reward tile `SEAL_TILE` square, glowing when `glow` is not clear.
std::unique_ptr<PanelContainer> seal_tile(ScreenHost &host, const std::string &icon,
                                          const std::string &amount, bool dim, Color glow) {
    auto tile = wk::reward_chip(host, wk::Icon(icon), amount, dim, 0, SEAL_TILE);
    tile->set_custom_minimum_size({SEAL_TILE, SEAL_TILE});
    // A glow with zero alpha means none, and the chip then keeps the style it came with.
    if (glow.a > 0) {
        auto style = wk::_cell_style(wk::TILE_FILL, glow, 3.0f);
        style->shadow_color = Color(glow.r, glow.g, glow.b, 0.45f);
        style->shadow_size = 6;
        tile->add_theme_stylebox_override("panel", style);
    }
    return tile;
}

// The mark is 22 wide, so an x of `SEAL_TILE` - 24 leaves 2 pixels at the right edge, the same
// margin as on the left. It ignores the mouse so that taps reach what lies below it.
void tile_mark(Control &tile, wk::Glyph kind, bool right) {
    auto mark = wk::glyph(kind, 22, kind == wk::Glyph::Check ? ui_kit::GREEN : ui_kit::BONE);
    mark->set_name("DiaryTileMark");
    mark->set_custom_minimum_size({22, 22});
    mark->set_size({22, 22});
    mark->set_position({right ? SEAL_TILE - 24 : 2, 2});
    mark->set_mouse_filter(MouseFilter::Ignore);
    tile.add(std::move(mark));
}

// Diamonds use the short number form without a prefix; other types read like "x5".
std::string short_amount(std::string_view type, int64_t amount) {
    return type == "diamond" ? BigNumber::short_text(double(amount)) : fill("x%d", {amount});
}

// The shop's price button for the pass, its caption "ACTIVATE" over the price (a sold-out button
// keeps its own text).
std::unique_ptr<Button> activate_button(ScreenHost &host, const Dict &offer) {
    // The purchase callback captures nothing and works from the host it is handed. It takes the
    // pass first and then calls `show`, so the window is drawn from the state after that call.
    auto button = shop_packs::price_button(host, offer, ACTIVATE_W, ACTIVATE_H, true,
                                           [](ScreenHost &h, const std::string &id) {
                                               shop_packs::take_pass(h, id);
                                               show(h);
                                           });
    button->set_name("DiarySealActivate");
    button->set_custom_minimum_size({ACTIVATE_W, ACTIVATE_H});
    button->set_h_size_flags(SizeFlags{Place::Begin, false});
    if (button->text() == "Sold out")
        return button;
    // The button's own text is the fallback for an empty price, so it has to be read before the
    // text is cleared below.
    std::string price = shop_packs::shown_price(host, offer);
    if (price.empty())
        price = button->text();
    const std::string word = ui_kit::tr_text(host, "ACTIVATE");
    // Emptied so that only the two-line caption is drawn over the button. The wording is restored
    // for assistive use through `accessible_name` at the end.
    button->set_text("");
    auto caption = ui_kit::label(host, word + "\n" + price, ui_kit::FONT_SMALL, ui_kit::BONE);
    caption->set_name("DiarySealActivateText");
    as_shown(*caption);
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_vertical_alignment(TextVAlign::Center);
    caption->set_anchors_preset(LayoutPreset::FullRect);
    caption->set_mouse_filter(MouseFilter::Ignore);
    // Both lines share one font size, so the string with more bytes is the one fitted into the
    // width.
    const std::string &longer = word.size() >= price.size() ? word : price;
    ui_kit::fit_font(*caption, longer, 156, 18, 14);
    button->add(std::move(caption));
    button->accessible_name = word + " " + price;
    return button;
}

// The title in the diary's amber, fitted into its width.
void restyle_title(ScreenHost &host) {
    // Runs once while the window is built and once more from the timer in `show`. It changes only
    // colour, alignment and font size, so repeating it is harmless.
    if (Label *title = host.modals().modal_title_text()) {
        title->add_theme_color_override("font_color", AMBER);
        title->set_horizontal_alignment(TextAlign::Center);
        ui_kit::fit_font(*title, title->text(), TITLE_W, TITLE_MAX, TITLE_MIN);
    }
}

// Keeps the controls that are placed against the screen in their places whenever what they depend
// on moves or changes size: the header strip ending at `SEAL_BOTTOM` with its buttons at
// their screen x, the days-left tag on the overlay, and the mission list's frame reaching down to
// `ROWS_BOTTOM_GAP` above the screen's bottom once it starts low on the screen.
class DiaryLayout : public Control {
public:
    // `activate`, `seals` and `days` may be null when the header did not create them; `strip` and
    // `frame` must exist. The nodes are held as `NodeRef`, not as raw pointers, and are looked up
    // again on each pass.
    DiaryLayout(ScreenHost &host, Control &strip, Control *activate, Control *seals, Control *days,
                Control &frame)
        : Control("DiaryLayout"), host_(&host), strip_(&strip), activate_(activate), seals_(seals),
          days_(days), frame_(&frame) {
        set_mouse_filter(MouseFilter::Ignore);
        set_process(true);
    }
    void process(double) override { apply(); }

    // Runs on every `process` call, so each write below is guarded by a comparison with the
    // present value. Without the guards, an unchanged window would have its layout set again each
    // time.
    void apply() {
        auto *strip = strip_.as<Control>();
        auto *frame = frame_.as<Control>();
        if (!strip || !frame)
            return;
        // Measured as if the body were not scrolled, so scrolling never reshapes the header.
        const ScrollContainer *scroll = host_->modals().modal_scroll();
        const float scrolled = scroll ? float(scroll->scroll_vertical()) : 0.0f;
        const Rect2 s = strip->global_rect();
        const float top = s.position.y + scrolled;
        // The strip takes whatever height is left down to `SEAL_BOTTOM`: if it starts 100 above
        // that line it becomes 100 high. With 20 or less remaining, or a start below the line, it
        // falls back to `STRIP_H`.
        const float wanted = SEAL_BOTTOM - top > 20 ? SEAL_BOTTOM - top : STRIP_H;
        if (std::fabs(strip->custom_minimum_size().y - wanted) > 0.5f)
            strip->set_custom_minimum_size({0, wanted});
        // The strip's present height is used, not `wanted`, because a new minimum size takes
        // effect only when the container lays out again. A later pass then puts the buttons right.
        const float h = strip->size().y;
        // Screen positions are turned into positions inside the strip. With its bottom at
        // `SEAL_BOTTOM`, a button `SEAL_BOTTOM` - `ACTIVATE_Y` above that bottom lands at screen y
        // `ACTIVATE_Y`.
        place(activate_, {ACTIVATE_X - s.position.x, h - (SEAL_BOTTOM - ACTIVATE_Y)}, s.size.x);
        place(seals_, {SEALS_X - s.position.x, h - (SEAL_BOTTOM - SEALS_Y)}, s.size.x);

        if (auto *days = days_.as<Control>()) {
            // The tag is at least `DAYS_W` wide and grows with its text, since translations differ
            // in length.
            const float w = std::max(DAYS_W, days->combined_minimum_size().x);
            float right = DAYS_RIGHT;
            if (const PanelContainer *panel = host_->modals().modal_panel())
                right = std::min(right, panel->global_rect().right() - DAYS_INSET);
            // The tag starts at `DAYS_X` unless its right edge would pass the limit, in which case
            // it moves left. For example, with a start of 500, a limit of 600 and a width of 120,
            // it is placed at 480.
            const float x = std::min(DAYS_X, right - w);
            // The rectangle is set relative to the parent, so the parent's screen origin is
            // subtracted from the wanted screen position.
            const Control *on = days->parent_control();
            const Vec2 origin = on ? on->global_rect().position : Vec2();
            const Rect2 r(Vec2(x, DAYS_Y) - origin, Vec2(w, DAYS_H));
            if (days->rect() != r)
                days->set_rect(r);
        }

        const float frame_top = frame->global_rect().position.y + scrolled;
        // `ROWS_MIN_H` is the floor in both cases. A frame that starts close to the screen's
        // bottom, where the remaining height is tiny or negative, still gets that much.
        float least = ROWS_MIN_H;
        if (frame_top > ROWS_LOW_TOP)
            least = std::max(least, host_->size().y - ROWS_BOTTOM_GAP - frame_top);
        if (std::fabs(frame->custom_minimum_size().y - least) > 0.5f)
            frame->set_custom_minimum_size({0, least});
    }

private:
    // At `at` in the strip, kept inside it where a narrow window leaves less room than the phone's.
    static void place(const NodeRef &ref, Vec2 at, float strip_w) {
        if (auto *c = ref.as<Control>()) {
            // The inner maximum keeps the upper bound from dropping below 0, which `std::clamp`
            // does not allow. A control wider than the strip is therefore placed at x 0.
            at.x = std::clamp(at.x, 0.0f, std::max(0.0f, strip_w - c->size().x));
            if (std::fabs(c->position().x - at.x) > 0.25f || std::fabs(c->position().y - at.y) > 0.25f)
                c->set_position(at);
        }
    }
    ScreenHost *host_;
    NodeRef strip_, activate_, seals_, days_, frame_;
};

// Non-owning pointers to what `seal_header` made, which `show` passes on to `DiaryLayout`. Only
// `strip` is always set; the others stay null when their control was not created.
struct Header {
    Control *strip = nullptr;
    Control *activate = nullptr;
    Control *seals = nullptr;
    Control *days = nullptr;
};

Header seal_header(ScreenHost &host, VBoxContainer &box, GameState &game, const std::string &tier,
                   bool owned) {
    Header made;
    auto *top = box.make_child<Control>("DiarySealTop");
    top->set_custom_minimum_size({0, STRIP_H});
    top->set_mouse_filter(MouseFilter::Pass);
    made.strip = top;
    const Dict &offer = offers::offer(game, "diary_pass_" + tier);
    // The purchase button needs all three: the pass not owned, an offer found for this tier, and
    // that offer active.
    const bool offered = !owned && !offer.empty() && offers::active(game, offer);
    if (offered) {
        made.activate = top->add(activate_button(host, offer));
        made.activate->set_size({ACTIVATE_W, ACTIVATE_H});
    }
    // Owners keep this button although the purchase button is gone, so the pass rewards can still
    // be opened. The pass view gets a callback that calls `show` to come back here.
    if (owned || offered) {
        ScreenHost *h = &host;
        auto seals = widgets::small_button(
            host.kit(), "Seal rewards", [h] { shop_packs::diary_pass(*h, [h] { show(*h); }); }, false,
            SEALS_W, SEALS_H);
        seals->set_name("DiaryEmberSeal");
        made.seals = top->add(std::move(seals));
        made.seals->set_size({SEALS_W, SEALS_H});
    }
    // Rounds up to whole days: one second left gives 1, exactly one day gives 1, a second more
    // gives 2, and nothing left gives 0.
    const int64_t days = (nd::seconds_left(game) + nd::DAY - 1) / nd::DAY;
    auto left = ui_kit::label(host, fill(ui_kit::tr_text(host, "%dd left"), {days}), ui_kit::FONT_SMALL,
                              ui_kit::BONE);
    left->set_name("DiaryDaysLeft");
    as_shown(*left);
    left->set_custom_minimum_size({DAYS_W, DAYS_H});
    left->set_horizontal_alignment(TextAlign::Center);
    left->set_vertical_alignment(TextVAlign::Center);
    left->set_mouse_filter(MouseFilter::Ignore);
    left->add_theme_stylebox_override(
        "normal", ui_kit::flat(Color::bytes(0x2a, 0x1c, 0x12, 0xe6), Color::bytes(0xc9, 0x94, 0x47), 1, 8));
    // On the overlay, above the window's edge.
    if (Control *overlay = host.modals().overlay()) {
        left->set_z_index(1);
        // The overlay takes ownership. Without an overlay the label is destroyed on return and
        // `days` stays null, which the layout accepts.
        made.days = overlay->add(std::move(left));
    }
    return made;
}

// The tier's milestones set the columns of all three bands. The paid track is matched to them by
// score and does not add columns of its own.
void tracks(ScreenHost &host, VBoxContainer &box, GameState &game, const std::string &tier, bool owned) {
    const nd::Tier &t = nd::doc(game);
    const int64_t points = nd::score(game);
    const List track = offers::diary_track(game, tier);

    HBoxContainer *premium = band(box, "DiaryPremiumBand");
    {
        auto head = std::make_unique<VBoxContainer>("DiaryPremiumHead");
        head->set_custom_minimum_size({SEAL_LABEL_W, SEAL_TILE});
        head->set_mouse_filter(MouseFilter::Ignore);
        auto art = wk::_art(wk::Icon(SEAL_ICON), 40);
        art->set_h_size_flags(SizeFlags{Place::Center, false});
        head->add(std::move(art));
        head->add(head_label(host, ui_kit::tr_text(host, "PREMIUM"), ui_kit::GOLD));
        premium->add(std::move(head));
    }
    for (const nd::Milestone &m : t.milestones) {
        auto slot = std::make_unique<Control>(fill("DiaryPaidSlot_%d", {m.score}));
        slot->set_custom_minimum_size({SEAL_TILE, SEAL_TILE});
        slot->set_mouse_filter(MouseFilter::Pass);
        // A milestone without a paid row still gets its empty slot, so the columns stay aligned.
        // If several rows carry the same score, the last one is used; a row without a score reads
        // as -1.
        const Dict *row = nullptr;
        for (const Value &v : track)
            if (const Dict *r = v.if_object(); r && json::whole(*r, "score", -1) == m.score)
                row = r;
        if (row) {
            const Dict reward = json::rec(*row, "reward");
            const std::string type = json::text(reward, "type");
            const bool paid = offers::diary_paid_claimed(game.state(), tier, m.score);
            // With 120 points, a pass owner can claim an unclaimed tile at 100 but not one at 150.
            // Without the pass neither is claimable, and each tile shows a lock.
            const bool claimable = owned && !paid && points >= m.score;
            const bool hero = std::find(HERO_REWARDS.begin(), HERO_REWARDS.end(), type) != HERO_REWARDS.end();
            const int64_t amount = json::whole(reward, "amount", 1);
            const std::string text =
                type == "diamond" ? BigNumber::short_text(double(amount)) : shop_packs::amount_text(reward);
            auto tile = seal_tile(host, offers::reward_icon(&game, reward), text, paid,
                                  claimable ? wk::GLOW_GOLD
                                  : hero    ? ui_kit::ORANGE
                                            : Color(0, 0, 0, 0));
            tile->set_name(fill("DiaryPaid_%d", {m.score}));
            // The score is copied for the callback, which runs long after this loop and should not
            // depend on `m`.
            const int64_t at = m.score;
            // A claimable tile claims on tap. Any other tile opens the reward's details instead,
            // with `show` passed as the callback.
            if (claimable)
                wk::tap_only(*tile, [&host, at] { _paid(host, at); });
            else
                wk::inspectable(*tile, reward, [&host] { show(host); });
            slot->add(std::move(tile));
            // On the slot, above the tile: a panel would stretch its marks over it.
            if (!owned)
                tile_mark(*slot, wk::Glyph::Lock, false);
            if (paid)
                tile_mark(*slot, wk::Glyph::Check, true);
        }
        premium->add(std::move(slot));
    }

    HBoxContainer *line = band(box, "DiaryMileLine");
    // Starts at 1, so a tier without milestones does not show a total of 0.
    int64_t top_score = 1;
    for (const nd::Milestone &m : t.milestones)
        top_score = std::max(top_score, m.score);
    auto label =
        head_label(host, fill(ui_kit::tr_text(host, "%d / %d pts"), {points, top_score}), ui_kit::BONE);
    label->set_name("DiaryPoints");
    as_shown(*label);
    line->add(std::move(label));
    int64_t previous = 0;
    for (size_t i = 0; i < t.milestones.size(); ++i) {
        const nd::Milestone &m = t.milestones[i];
        auto cell = std::make_unique<VBoxContainer>(fill("DiaryMileCell_%d", {m.score}));
        cell->set_custom_minimum_size({SEAL_TILE, 0});
        cell->set_mouse_filter(MouseFilter::Ignore);
        // Each cell measures progress from the previous milestone to its own. With milestones at
        // 50 and 100 and 75 points, the second cell gets 25 / 50 = 0.5, and the first gets 1.5,
        // which is clamped when drawn. The minimum of 1 prevents division by zero when two scores
        // are equal.
        const double span = double(std::max<int64_t>(1, m.score - previous));
        // The line after the marker needs more points than the score, while the marker itself
        // needs only as many. At exactly 50 points the marker at 50 is lit and the stretch behind
        // it is still empty.
        auto drawn = std::make_unique<MileCell>(double(points - previous) / span, points > m.score,
                                                i + 1 == t.milestones.size(), points >= m.score);
        drawn->set_custom_minimum_size({SEAL_TILE, 24});
        drawn->set_mouse_filter(MouseFilter::Ignore);
        cell->add(std::move(drawn));
        auto number = ui_kit::label(host, std::to_string(m.score), ui_kit::FONT_BADGE,
                                    points >= m.score ? ui_kit::GOLD : ui_kit::MUTED);
        number->set_name(fill("DiaryMilePoints_%d", {m.score}));
        as_shown(*number);
        number->set_horizontal_alignment(TextAlign::Center);
        cell->add(std::move(number));
        line->add(std::move(cell));
        previous = m.score;
    }

    HBoxContainer *free_band = band(box, "DiaryFreeBand");
    free_band->add(head_label(host, ui_kit::tr_text(host, "FREE"), ui_kit::BONE));
    for (const nd::Milestone &m : t.milestones) {
        const bool taken = nd::mile_claimed(game.state(), m.score);
        const bool claimable = !taken && points >= m.score;
        auto button = std::make_unique<Button>(fill("DiaryMilestone_%d", {m.score}));
        // Flat: the tile inside is the look.
        button->add_theme_stylebox_override("normal", std::make_shared<StyleBoxEmpty>());
        button->add_theme_stylebox_override("disabled", std::make_shared<StyleBoxEmpty>());
        button->add_theme_stylebox_override("pressed", std::make_shared<StyleBoxEmpty>());
        button->add_theme_stylebox_override("hover", std::make_shared<StyleBoxEmpty>());
        button->set_custom_minimum_size({SEAL_TILE, SEAL_TILE});
        // Only a claimable milestone works as a button. Otherwise the tile inside takes over the
        // input and offers the details.
        button->set_disabled(!claimable);
        auto tile = seal_tile(host, _reward_icon(host, m), short_amount(m.reward, m.amount), taken,
                              claimable ? wk::GLOW_GOLD : Color(0, 0, 0, 0));
        // The tile covers the button. It has to let the mouse through when the button should be
        // pressed, and has to catch it when the tile itself is to be inspected.
        tile->set_mouse_filter(claimable ? MouseFilter::Ignore : MouseFilter::Stop);
        if (!claimable)
            wk::inspectable(*tile, Dict{{"type", m.reward}, {"item", m.paid_item()}, {"amount", m.amount}},
                            [&host] { show(host); });
        button->add(std::move(tile));
        if (taken)
            tile_mark(*button, wk::Glyph::Check, true);
        const int64_t at = m.score;
        if (claimable)
            button->pressed.connect([&host, at] { _mile(host, at); });
        free_band->add(std::move(button));
    }
}

// Builds a tab for each day of the tier, open or not. `day` counts from 1 and must already be
// clamped by `selected_day`.
void day_tabs(ScreenHost &host, VBoxContainer &box, GameState &game, int64_t day) {
    const nd::Tier &t = nd::doc(game);
    const int64_t open = nd::days_open(game);
    std::vector<std::string> labels, names;
    std::vector<bool> dots, locked;
    for (int64_t d = 1; d <= t.days; ++d) {
        labels.push_back(fill(ui_kit::tr_text(host, "Day %d"), {d}));
        names.push_back(fill("DiaryDay_%d", {d}));
        locked.push_back(d > open);
        // The dot marks an open day with at least one mission ready to claim. Days not open yet
        // are not checked and get no dot.
        bool ready = false;
        if (d <= open)
            for (const nd::Mission &m : t.missions)
                ready = ready || (m.day == d && nd::ready(game, m));
        dots.push_back(ready);
    }
    // Tab positions count from 0 and days from 1: day 3 is passed as tab 2, and a tap on tab 2
    // stores day 3.
    HBoxContainer *bar = wk::tab_bar(
        host, box, labels, int(day - 1),
        [&host](int i) {
            // The day is stored before `show` runs, because `show` reads it back through
            // `selected_day`.
            host.set_meta(DAY_META, Value(int64_t(i + 1)));
            show(host);
        },
        names, dots, locked);
    bar->set_custom_minimum_size({0, TAB_MIN_H});
    // Only the locked tabs get this hint. They are looked up by the names passed to the tab bar,
    // so the two name patterns must stay the same.
    for (int64_t d = open + 1; d <= t.days; ++d)
        if (auto *tab = dynamic_cast<Control *>(bar->find(fill("DiaryDay_%d", {d}))))
            tab->tooltip = fill(ui_kit::tr_text(host, "Opens on day %d."), {d});
}

// 0 ready, 1 in progress, 2 claimed.
int row_rank(GameState &game, const nd::Mission &m) {
    // The claim is checked first, so a claimed mission ranks last whether or not `done` still
    // holds for it.
    if (nd::claimed(game.state(), m.index))
        return 2;
    return nd::done(game, m) ? 0 : 1;
}

void mission_row(ScreenHost &host, VBoxContainer &rows, GameState &game, const nd::Mission &m) {
    const bool taken = nd::claimed(game.state(), m.index);
    const bool ready = nd::ready(game, m);
    const std::string text = nd::text(game, m);
    // Progress never shows more than the need: a value of 14 for a need of 10 reads "10 / 10". A
    // claimed mission shows the full need whatever its counter says now.
    const int64_t v = taken ? m.need : std::min(nd::value(game, m), m.need);
    wk::CardSpec spec{fill("DiaryRow_%d", {m.index}), false, taken ? "done" : ready ? "ready" : ""};
    spec.title = ui_kit::tr_text(host, text);
    // The bar's maximum is held at 1 or more so that a need of 0 cannot give it an empty range.
    // The text beside it keeps the real need.
    spec.progress = std::make_pair(double(v), double(std::max<int64_t>(1, m.need)));
    spec.bar_text = fill("%d / %d", {v, m.need});
    spec.chip = wk::Reward{wk::Icon(offers::DIAMOND_ICON), BigNumber::short_text(double(m.reward))};
    wk::ActionSpec action{taken ? "claimed" : ready ? "claim" : "go", fill("DiaryObtain_%d", {m.index})};
    action.width = ACTION_W;
    action.height = ACTION_H;
    // Copied so that the claim callback holds a plain number and no reference to the mission.
    const int64_t index = m.index;
    if (taken) {
        action.text = "Got";
    } else if (ready) {
        action.text = "Obtain";
        action.call = [&host, index] { _obtain(host, index); };
    } else {
        action.text = "GO";
        action.call = [&host, text] { host.feedback()._toast_message(ui_kit::tr_text(host, text)); };
    }
    spec.action = std::move(action);
    PanelContainer *card = wk::list_card(host, rows, spec);
    card->set_custom_minimum_size({0, ROW_MIN_H});
    if (auto *title = dynamic_cast<Label *>(card->find("RowTitle"))) {
        // The title was translated when the spec was filled, so the label must not translate it a
        // second time.
        as_shown(*title);
        title->add_theme_font_size_override("font_size", ui_kit::FONT_HEADER + 2);
    }
    if (ready)
        if (auto *button = dynamic_cast<Button *>(card->find(fill("DiaryObtain_%d", {m.index})))) {
            // A ready row's button gets the gold look and a width of 150 in place of `ACTION_W`.
            // Its translated word is then fitted into 118, which leaves room at the sides.
            gold_plate::dress(*button, 26);
            button->set_custom_minimum_size({150, ACTION_H});
            ui_kit::fit_font(*button, ui_kit::tr_text(host, "Obtain"), 118, 26, 18);
        }
}

// Returns the outer frame, because that is the control whose minimum height `DiaryLayout` adjusts
// later.
Control *mission_list(ScreenHost &host, VBoxContainer &box, GameState &game, int64_t day) {
    auto *frame = box.make_child<PanelContainer>("DiaryRowsFrame");
    frame->set_custom_minimum_size({0, ROWS_MIN_H});
    frame->set_v_size_flags(EXPAND_FILL);
    frame->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    frame->set_mouse_filter(MouseFilter::Pass);
    auto *scroll = frame->make_child<ScrollContainer>("DiaryRowsScroll");
    // Up and down without a bar; never sideways.
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    auto *rows = scroll->make_child<VBoxContainer>("DiaryRows");
    rows->set_h_size_flags(EXPAND_FILL);
    rows->add_theme_constant_override("separation", int(ROW_SPACING));
    rows->set_mouse_filter(MouseFilter::Pass);
    // Holds pointers into the tier's own mission list, which is not copied. They are used only
    // within this function.
    std::vector<const nd::Mission *> shown;
    for (const nd::Mission &m : nd::doc(game).missions)
        if (m.day == day)
            shown.push_back(&m);
    // Ready missions come first, then those in progress, then claimed ones, and `seq` decides
    // within a group. If seq 1 is claimed, 2 is in progress and 3 is ready, the order is 3, 2, 1.
    // Equal `seq` values keep the document's order.
    std::stable_sort(shown.begin(), shown.end(), [&](const nd::Mission *a, const nd::Mission *b) {
        const int ra = row_rank(game, *a), rb = row_rank(game, *b);
        return ra != rb ? ra < rb : a->seq < b->seq;
    });
    for (const nd::Mission *m : shown)
        mission_row(host, *rows, game, *m);
    return frame;
}

// What the window shows that the parked copy would miss.
List reuse_key(GameState &game, int64_t day) {
    // Whatever is drawn from changing state has to be reflected in this key, or `show` may bring
    // back a window with old content. Anything newly shown needs an entry here.
    List key{day};
    // Progress is capped as in the rows, so going from 12 to 15 on a need of 10 leaves the key
    // unchanged and does not force a rebuild.
    for (const nd::Mission &m : nd::doc(game).missions)
        key.emplace_back(std::min(nd::value(game, m), m.need));
    const std::string tier = nd::tier(game.state());
    key.emplace_back(offers::diary_pass_owned(game.state(), tier));
    for (const Value &v : offers::diary_track(game, tier))
        if (const Dict *row = v.if_object())
            key.emplace_back(offers::diary_paid_claimed(game.state(), tier, json::whole(*row, "score", -1)));
    // The tier, what is claimed and the days open change the window too.
    key.emplace_back(tier);
    key.emplace_back(json::whole(nd::view(game.state()), "revision", 0));
    key.emplace_back(nd::days_open(game));
    // Uses the same rounding as the days-left tag, so the key changes when the shown number does
    // and not with every second.
    key.emplace_back((nd::seconds_left(game) + nd::DAY - 1) / nd::DAY);
    return key;
}

// The reveal takes a list of rewards, so the single reward is wrapped in one.
void reveal(ScreenHost &host, const std::string &name, Dict reward) {
    claim_reveal::show(host, name, List{Value(std::move(reward))});
}

} // namespace

// Limits the stored day to the days already open: a stored 5 with 3 days open gives 3. `open` is
// held at 1 or more, which keeps the clamp's bounds in order even without a game or an open day.
int64_t selected_day(ScreenHost &host) {
    GameState *game = host.session().game();
    const int64_t open = game ? std::max<int64_t>(1, nd::days_open(*game)) : 1;
    const Value v = host.get_meta(DAY_META, Value(int64_t(1)));
    return std::clamp<int64_t>(json::whole(v, 1), 1, open);
}

// Diamonds and tickets have fixed icons and need no game. Equipment is looked up through the
// game's definitions, so without a game, or without a matching type, the answer is an empty
// string.
std::string _reward_icon(ScreenHost &host, const nd::Milestone &row) {
    if (row.reward == "diamond")
        return std::string(offers::DIAMOND_ICON);
    if (row.reward == "skill_ticket")
        return SKILL_TICKET_ICON;
    if (row.reward == "class_ticket")
        return CLASS_TICKET_ICON;
    GameState *game = host.session().game();
    if (row.reward == "skill")
        return offers::reward_icon(game, Dict{{"type", "skill"}, {"item", row.skill}});
    if (!game)
        return "";
    const std::string id = nd::equipment_type(*game, row.reward, row.paid_item());
    return id.empty() ? "" : json::text(game->part<EquipmentCollection>().definition(id), "texture");
}

// `index` names one mission; the "Obtain all" button passes 0 instead.
void _obtain(ScreenHost &host, int64_t index) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The reveal shows the Diamonds paid: only a refusal is toasted.
    const Dict result =
        host.feedback()._run_shown([game, index] { return nd::claim(*game, index); }, ResultShown::OnWindow);
    const bool ok = host.feedback()._answer_cue(result);
    // The window is refreshed after a refusal too. The reveal comes after this call, so it opens
    // over the refreshed window, and only when the result carries Diamonds.
    show(host);
    if (ok && json::whole(result, "diamond", 0) > 0)
        reveal(host, "diary_task",
               Dict{{"type", "diamond"}, {"amount", double(json::whole(result, "diamond"))}});
}

// Claims the free reward at the milestone with this score.
void _mile(ScreenHost &host, int64_t points) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = nd::claim_mile(*game, points);
    // Redrawn before the result is checked, so the track shows the current state even when the
    // claim was refused.
    show(host);
    if (!json::flag(result, "ok"))
        return;
    for (const nd::Milestone &m : nd::doc(*game).milestones)
        if (m.score == points) {
            // The claim result is used only for its "ok" flag. The reward to reveal is put
            // together from the milestone with the same score, and if none matches nothing is
            // revealed.
            Dict row{{"type", m.reward}, {"item", m.paid_item()}, {"amount", double(m.amount)}};
            row["icon"] = _reward_icon(host, m);
            reveal(host, "diary_mile", std::move(row));
            return;
        }
}

// The premium counterpart of `_mile`. The cue is answered for success and refusal alike, and its
// return value decides whether a reveal follows.
void _paid(ScreenHost &host, int64_t points) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = offers::claim_diary_pass(*game, points);
    if (!host.feedback()._answer_cue(result)) {
        show(host);
        return;
    }
    show(host);
    // Finds the row as `tracks` does, by score with the last match winning, so the reveal names
    // the reward that the tile showed.
    const Dict *row = nullptr;
    const List track = offers::diary_track(*game, nd::tier(game->state()));
    for (const Value &v : track)
        if (const Dict *r = v.if_object(); r && json::whole(*r, "score", -1) == points)
            row = r;
    if (!row)
        return;
    // A row without an amount counts as 1, the same default that the tile uses.
    const Dict reward = json::rec(*row, "reward");
    reveal(host, "diary_pass",
           Dict{{"type", json::text(reward, "type")},
                {"item", json::text(reward, "item")},
                {"amount", double(json::whole(reward, "amount", 1))}});
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // Has to come first: the day, the key and all the parts below read the diary that this call
    // prepares.
    nd::ensure(*game);
    const int64_t day = selected_day(host);
    // The clamped day is written back, so a stored day that is not open does not linger in the
    // metadata.
    host.set_meta(DAY_META, Value(day));
    const List key = reuse_key(*game, day);
    // A parked window with an equal key is brought back and nothing is built. This makes `show`
    // cheap enough to serve as the callback of every detail view and claim.
    if (host.routes().window_reuse(PARK_ID, key))
        return;
    VBoxContainer *box = wk::window(host, ascii_case::upper(nd::title(*game)), "NoviceDiaryPass");
    if (!box)
        return;
    wk::pin_top(host, DIARY_TOP);
    wk::lock_size(host);
    restyle_title(host);
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    const std::string tier = nd::tier(game->state());
    const bool owned = offers::diary_pass_owned(game->state(), tier);
    const Header header = seal_header(host, *box, *game, tier, owned);
    tracks(host, *box, *game, tier, owned);
    day_tabs(host, *box, *game, day);
    Control *frame = mission_list(host, *box, *game, day);
    // Passing 0 to `_obtain` asks for everything ready at once. The button is disabled while
    // nothing in the diary is ready.
    if (Button *all = wk::footer_button(
            host, nullptr, "Obtain all", [&host] { _obtain(host, 0); }, true, "DiaryObtainAll",
            !nd::any_ready(*game), OBTAIN_ALL_W)) {
        all->set_custom_minimum_size({OBTAIN_ALL_W, OBTAIN_ALL_H});
        gold_plate::dress(*all, 26);
        all->set_disabled(!nd::any_ready(*game));
    }
    // Added after the other parts exist, since it refers to them. Being a child of the box, it
    // goes away together with the window it arranges.
    box->add(std::make_unique<DiaryLayout>(host, *header.strip, header.activate, header.seals, header.days,
                                           *frame));
    // Once more a moment later, after the window's own styling has run.
    auto again = std::make_unique<Timer>("DiaryTitleRestyle", TITLE_RESTYLE_S, true);
    again->set_autostart(true);
    ScreenHost *h = &host;
    // The timer may fire after the window was closed or replaced. The title is restyled only if
    // this box still exists and is still the modal's current one, so another window's title is
    // left alone.
    NodeRef kept(box);
    again->timeout.connect([h, kept] {
        if (kept && h->modals().modal_box() == kept.get())
            restyle_title(*h);
    });
    box->add(std::move(again));
    // Comes last, when the window is complete, and uses the key taken before building, which is
    // the one a later `show` compares against.
    host.routes().window_park_mark(PARK_ID, box, key);
}

} // namespace novice_diary_ui
