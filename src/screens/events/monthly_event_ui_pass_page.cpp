/*
 * Builds the pass page as widgets: a stage with the hero, the clock, the seal, the look plates and
 * one action button, then the track of tiers below it. Everything is read from the game state once
 * while building, so the page changes by being rebuilt. The stage holds plain pointers to its
 * children and places them by hand on each resize, while the track relies on containers and on
 * cell heights shared between its label column and its tier columns. Sizes, breaks, fill and focus
 * come from the layout functions, fed with the real font. Taps lead to buying, claiming or
 * inspecting through the host.
 */
#include "base/big_number.h"
#include "base/format.h"
#include "cloud/reset_clock.h"
#include "combat/paperdoll_look.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "events/monthly_event.h"
#include "game/game_state.h"
#include "presentation/hero_portrait.h"
#include "screens/events/monthly_event_ui.h"
#include "screens/events/monthly_event_ui_pass.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/gold_plate.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace monthly_event_ui {

namespace {

namespace wk = window_kit;
namespace me = monthly_event;

constexpr Color STAGE_FILL = Color::bytes(0x1d, 0x15, 0x2e);
constexpr Color STAGE_EDGE = Color::bytes(0x5a, 0x46, 0x7c);
constexpr Color DAIS_FILL = Color::bytes(0x3a, 0x2d, 0x52);
constexpr Color SEAL_FACE = Color::bytes(0xe9, 0xae, 0x32);
constexpr Color SEAL_RIM = Color::bytes(0x8a, 0x4e, 0x12);
constexpr Color SEAL_TEXT = Color::bytes(0x3a, 0x1c, 0x06);
constexpr Color PLATE_FILL = Color::bytes(0x2a, 0x1c, 0x10, 0xe6);
constexpr Color TRACK_FILL = Color::bytes(0x18, 0x12, 0x0d);
constexpr Color PAID_FILL = Color::bytes(0x3b, 0x2a, 0x12);
constexpr Color LINE_DARK = Color::bytes(0x3a, 0x2c, 0x1c);
constexpr Color DIAMOND_OFF = Color::bytes(0x6e, 0x52, 0x35);
// Six degrees counter-clockwise, in radians.
constexpr float SEAL_TURN = -6.0f * std::numbers::pi_v<float> / 180;
// The turned seal reaches this far past its own box; it keeps inside the stage.
constexpr float SEAL_INSET = 18;
constexpr float PLATE_W = 230;
constexpr float PLATE_PAD = 18;
constexpr float LABEL_COL_W = 68;
// Equals a column's head of 35 plus the gap of 5 under it, so the row labels start level with the
// tiles.
constexpr float TRACK_TOP_GAP = 40;
constexpr float DIAMOND_R = 17;
constexpr float MARK = 22;
constexpr int SPARKLES = 16;

// For labels whose text is already translated or put together from parts; a second translation
// would look up the finished text as if it were a key.
void as_shown(Label &label) {
    label.set_auto_translate(AutoTranslate::Off);
}

// Both functions hold their own copy of the font reference, so the measure does not depend on
// `near` afterwards. Without a font, widths are 0 and heights 1.2 times the size.
TextMeasure pass_measure(const Control &near) {
    const FontRef font = ui_kit::label_font(near);
    return TextMeasure{
        [font](std::string_view text, int size) { return font ? font->string_width(text, size) : 0.0f; },
        [font](int size) { return font ? font->height(size) : 1.2f * float(size); }};
}

// The look tiers: tiers whose paid reward is a look, lowest first.
std::vector<LookTier> look_tiers(const GameState &game) {
    std::vector<LookTier> tiers;
    // Walking upwards keeps the list in rising tier order, which `vigil_stage` relies on when it
    // reads it from the back to find the highest look.
    for (int64_t tier = 1; tier <= me::TIERS; ++tier) {
        const Dict reward = me::paid_reward(game, tier);
        if (json::text(reward, "type") == "look")
            tiers.push_back({tier, json::text(reward, "item")});
    }
    return tiers;
}

bool is_look_tier(const std::vector<LookTier> &looks, int64_t tier) {
    return std::any_of(looks.begin(), looks.end(), [tier](const LookTier &t) { return t.tier == tier; });
}

// A look's name from the event looks; the offers' reward name when the file does not name it.
std::string look_name(const GameState &game, const Dict &reward) {
    const paperdoll_look::Look &looks = paperdoll_look::look(game);
    const std::string name = json::text(json::rec(looks.events, json::text(reward, "item")), "name");
    return name.empty() ? offers::reward_name(reward) : name;
}

// One progress stretch of a column: the dark bar from the column's centre (tier 1) or left edge to
// its right edge or centre (tier 20), filled in gold up to `fill` of the column, and the tier's
// diamond, bright once reached.
class VigilLine : public Control {
public:
    VigilLine(int64_t tier, float fill, bool reached)
        : Control(fill_name(tier)), tier_(tier), fill_(fill), reached_(reached) {
        set_mouse_filter(MouseFilter::Ignore);
        set_custom_minimum_size({COL_W, TRACK_LINE_H});
    }
    // The tier's number on its diamond.
    void number(const Node &near) {
        // The number is dark on a bright diamond once the tier is reached and pale on a dull one
        // before.
        auto label = ui_kit::label(near, std::to_string(tier_), 16, reached_ ? SEAL_TEXT : ui_kit::BONE);
        label->set_name("EventTierNumber");
        label->set_auto_translate(AutoTranslate::Off);
        label->set_horizontal_alignment(TextAlign::Center);
        label->set_vertical_alignment(TextVAlign::Center);
        label->set_mouse_filter(MouseFilter::Ignore);
        Label *shown = add(std::move(label));
        // The label is placed by hand in a square around the column's centre, the same point
        // `draw` uses for the diamond, so both must change together. The captured label is a child
        // of this line.
        resized.connect([this, shown] {
            shown->set_rect(
                Rect2(size().x / 2 - DIAMOND_R, size().y / 2 - DIAMOND_R, 2 * DIAMOND_R, 2 * DIAMOND_R));
        });
    }
    void draw(Canvas &canvas) override {
        const float w = size().x, mid = w / 2, y = size().y / 2, h = 10;
        // Tier 1 has nothing before it and the last tier nothing after it, so their bars start or
        // stop at the diamond. In between, a column's right edge stands for the same earned amount
        // as the next one's left edge, so the stretches join into one line.
        const float from = tier_ == 1 ? mid : 0, to = tier_ == me::TIERS ? mid : w;
        canvas.draw_rect(Rect2({from, y - h / 2}, {to - from, h}), LINE_DARK);
        // At a width of 115, a fill of 0.5 ends at 57.5, on the diamond. Tier 1 with a fill of
        // 0.25 ends at 28.75, before its bar begins, so no gold is drawn; the last tier's gold is
        // capped at its centre.
        const float end = std::min(to, fill_ * w);
        if (end > from)
            canvas.draw_rect(Rect2({from, y - h / 2}, {end - from, h}), ui_kit::GOLD);
        const Vec2 diamond[] = {
            {mid, y - DIAMOND_R}, {mid + DIAMOND_R, y}, {mid, y + DIAMOND_R}, {mid - DIAMOND_R, y}};
        // Drawn after both bars, so the diamond covers the place where the gold ends.
        canvas.draw_colored_polygon(diamond, reached_ ? ui_kit::GOLD : DIAMOND_OFF);
    }
    static std::string fill_name(int64_t tier) { return fill("EventTierLine_%d", {tier}); }

private:
    int64_t tier_;
    float fill_;
    bool reached_;
};

// Places the stage's pieces whenever it is resized: the backdrop band, the hero on the dais, the
// clock, the seal, the plates and the action button.
class VigilStage : public Control {
public:
    explicit VigilStage(ScreenHost &host) : Control("VigilStage"), host_(&host) {
        set_custom_minimum_size({0, STAGE_MIN_H});
        set_h_size_flags(EXPAND_FILL);
        set_mouse_filter(MouseFilter::Pass);
        set_clip_contents(true);
        // Every resize lays the pieces out again, including the one that follows when `process`
        // changes the minimum height.
        resized.connect([this] { arrange(); });
        set_process(true);
    }
    // Once placed, the stage reaches down to the design line, measured as if the body were not
    // scrolled so scrolling never reshapes it.
    void process(double) override {
        const ScrollContainer *scroll = host_->modals().modal_scroll();
        // Scrolling the body by 50 moves the stage up by 50, and adding the scroll back cancels
        // that: a top of 70 scrolled by 50 counts as 120, which asks for a height of 580.
        const float top = global_rect().position.y + (scroll ? float(scroll->scroll_vertical()) : 0.0f);
        const float wanted = STAGE_BOTTOM - top;
        // A wanted height of 100 or less is ignored, and differences up to half a unit are left
        // alone so the layout is not disturbed every frame. The height set never falls below
        // `STAGE_MIN_H`.
        if (wanted > 100 && std::fabs(wanted - size().y) > 0.5f)
            set_custom_minimum_size({0, std::max(STAGE_MIN_H, wanted)});
    }
    // Plain pointers to children the stage itself holds. Each stays null until `vigil_stage` fills
    // it, and some stay null for good: the sparkles when none are made, a plate without a look of
    // its kind, the action when there is nothing to buy or claim.
    Control *backdrop = nullptr;
    Control *dais = nullptr;
    hero_portrait::ArmedBody *hero = nullptr;
    CanvasItem *sparkles = nullptr;
    Control *clock = nullptr;
    Control *seal = nullptr;
    Control *garb_plate = nullptr;
    Control *other_plate = nullptr;
    Control *action = nullptr;
    ScreenHost *host_;

    // Can run on a resize before the pieces exist, so each is checked first. The clock, the seal
    // and the plates keep to the centred band of at most 652, while the hero, the dais and the
    // button are centred on the full width.
    void arrange() {
        const float w = size().x, h = size().y;
        const float band = std::min(TRACK_BAND_W, w);
        const float left = (w - band) / 2;
        if (backdrop)
            backdrop->set_rect(Rect2(left, 0, band, h));
        // The hero's foot line is measured from the bottom: at a height of 540 it is 428, with the
        // dais from 366 to 406 and the button from 456 to 528. A taller stage therefore adds its
        // space above the hero.
        const float foot = h - PASS_ACTION_H - 40;
        if (dais)
            dais->set_rect(Rect2(w / 2 - 150, foot - 62, 300, 40));
        if (hero)
            hero_portrait::stand_in_light(*hero, {w / 2, foot}, HERO_SCALE, w);
        if (sparkles)
            sparkles->set_position({w / 2, foot - 150});
        if (clock)
            clock->set_position({left + 12, 12});
        if (seal)
            seal->set_rect(Rect2(left + band - SEAL_BOX - SEAL_INSET, SEAL_INSET, SEAL_BOX, SEAL_BOX));
        if (garb_plate)
            garb_plate->set_position({left + 12, 90});
        // Starts at 220, clear of the seal, whose box ends at 198 on the same side.
        if (other_plate)
            other_plate->set_position({left + band - PLATE_W - 12, SEAL_BOX + 40});
        if (action) {
            // Leaves at least 8 free on each side. The button is built for the full 520, so its
            // minimum is lowered together with its rectangle; a stage 500 wide gives 484.
            const float aw = std::min(PASS_ACTION_W, w - 16);
            action->set_custom_minimum_size({aw, PASS_ACTION_H});
            action->set_rect(Rect2((w - aw) / 2, h - PASS_ACTION_H - 12, aw, PASS_ACTION_H));
        }
    }
};

// "PASS\nEXCLUSIVE" in the seal's disc, turned a little.
std::unique_ptr<Control> vigil_seal(const Control &near) {
    auto seal = std::make_unique<Panel>("VigilSeal");
    // A corner radius of half the box turns the square panel into a disc.
    seal->add_theme_stylebox_override("panel", ui_kit::edged(SEAL_FACE, SEAL_RIM, 6, SEAL_BOX / 2));
    seal->set_size({SEAL_BOX, SEAL_BOX});
    // With the pivot at the centre the seal turns in place. The lines are its children and turn
    // with it, so their rectangles can be used just as `seal_layout` gives them.
    seal->set_pivot({SEAL_BOX / 2, SEAL_BOX / 2});
    seal->set_rotation(SEAL_TURN);
    seal->set_mouse_filter(MouseFilter::Ignore);
    // Translated before the layout, since the line breaks and sizes must suit the words that are
    // shown. A line break in the translation separates lines just as it does here.
    const std::string text = ui_kit::tr_text(near, "PASS\nEXCLUSIVE");
    for (const SealLine &line : seal_layout(text, {SEAL_BOX, SEAL_BOX}, pass_measure(near))) {
        // In capitals because `seal_layout` measured capitals; shown otherwise, the text would not
        // match the width it was fitted to.
        auto label = ui_kit::label(near, upper_case(line.text), line.size, SEAL_TEXT);
        label->set_name(fill("VigilSealLine_%d", {line.index}));
        as_shown(*label);
        label->set_horizontal_alignment(TextAlign::Center);
        label->set_vertical_alignment(TextVAlign::Center);
        label->remove_theme_color_override("font_outline_color");
        label->add_theme_constant_override("outline_size", 0);
        label->set_rect(line.rect);
        label->set_mouse_filter(MouseFilter::Ignore);
        seal->add(std::move(label));
    }
    return seal;
}

// A plate naming a look tier's look; a tap inspects the look.
std::unique_ptr<Control> vigil_plate(ScreenHost &host, const GameState &game, int64_t tier, bool garb) {
    const Dict reward = me::paid_reward(game, tier);
    auto plate = std::make_unique<PanelContainer>(fill("VigilLook_%d", {tier}));
    auto style = ui_kit::edged(PLATE_FILL, ui_kit::GOLD, 2, 8);
    style->set_content_margins(Sides(PLATE_PAD, 8, PLATE_PAD, 8));
    plate->add_theme_stylebox_override("panel", style);
    // Only the width is fixed, 230 with 18 of padding either side, which leaves 194 for the title;
    // the height of 0 lets the wrapped lines decide.
    plate->set_custom_minimum_size({PLATE_W, 0});
    plate->set_size({PLATE_W, 0});
    const std::string title = ui_kit::tr_text(host, look_name(game, reward)) + " - " +
                              fill(ui_kit::tr_text(host, "Tier %d"), {tier});
    // The label carries the title with its no-break characters, while the fitting below is given
    // the plain title, with sizes from 20 down to 18.
    auto label = ui_kit::label(host, unbroken(title), 20, ui_kit::GOLD);
    label->set_name("VigilLookTitle");
    as_shown(*label);
    label->set_autowrap(TextWrap::Word);
    label->set_max_lines(garb ? 3 : 2);
    label->set_custom_minimum_size({PLATE_W - 2 * PLATE_PAD, 0});
    ui_kit::_fit_now(*label, title, PLATE_W - 2 * PLATE_PAD, 20, 18, false);
    plate->add(std::move(label));
    // The callback opens the event window again, and since the tab is kept on the host it comes
    // back to the page it was left on.
    wk::inspectable(*plate, reward, [&host] { show(host); });
    return plate;
}

// Answers the one button of the stage, or null. Buying comes first: while the pass can be bought
// there is no claim button, even if free tiers are ready, and those are claimed by tapping their
// tiles.
std::unique_ptr<Button> vigil_action(ScreenHost &host, GameState &game) {
    const Dict &pass = offers::offer(game, me::OFFER_PASS);
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    // An empty offer record means there is no offer to show a price for, so the claim button is
    // considered instead.
    if (!me::pass_owned(game.state()) && me::purchasable(game) && !pass.empty()) {
        auto buy = _price_button(host, pass, PASS_ACTION_W, PASS_ACTION_H);
        buy->set_name("EventPassBuy");
        gold_plate::dress(*buy, 32, files);
        // The button arrives with its price as its text, and the caption is built around it, so
        // the text must be read before it is replaced. A text of "4.99" becomes "UNLOCK VIGIL PASS
        // - 4.99", while "Sold out" is left as it is. The comparison needs the exact untranslated
        // wording.
        if (buy->text() != "Sold out") {
            const std::string caption =
                fill("%s - %s", {ui_kit::tr_text(host, "UNLOCK VIGIL PASS"), buy->text()});
            buy->set_text(caption);
            buy->set_auto_translate(AutoTranslate::Off);
            ui_kit::_fit_now(*buy, caption, 460, 32, 20, false);
        }
        return buy;
    }
    if (!me::pass_ready(game))
        return nullptr;
    auto claim = widgets::small_button(
        host.kit(), "Claim all", [&host] { _claim_pass(host); }, true, PASS_ACTION_W, PASS_ACTION_H);
    claim->set_name("EventPassClaim");
    gold_plate::dress(*claim, 32, files);
    return claim;
}

void vigil_stage(ScreenHost &host, VBoxContainer &box, GameState &game) {
    // The stage goes into the box first and is filled in place. The backdrop is its first child,
    // ahead of the pieces that stand on it.
    VigilStage &stage = *box.add(std::make_unique<VigilStage>(host));
    auto backdrop = std::make_unique<Panel>("VigilBackdrop");
    backdrop->add_theme_stylebox_override("panel", ui_kit::edged(STAGE_FILL, STAGE_EDGE, 2, 12));
    backdrop->set_mouse_filter(MouseFilter::Ignore);
    stage.backdrop = stage.add(std::move(backdrop));
    auto dais = std::make_unique<Panel>("VigilDais");
    dais->add_theme_stylebox_override("panel", ui_kit::edged(DAIS_FILL, STAGE_EDGE, 2, 22));
    dais->set_mouse_filter(MouseFilter::Ignore);
    stage.dais = stage.add(std::move(dais));

    // The same list dresses the hero and chooses the plates, so the plates name the looks the hero
    // is given.
    const std::vector<LookTier> looks = look_tiers(game);
    const HeroLook outfit = hero_look(looks);
    auto hero = std::make_unique<hero_portrait::ArmedBody>("VigilHero");
    hero->gender = hero_portrait::gender_of(game.state());
    // A garb of 0 means no tier gives one, so the hero keeps the garb worn now. The outfit is set
    // before `pose` is called below.
    hero->garb = outfit.garb > 0 ? outfit.garb : hero_portrait::worn_garb(game);
    hero->pd_sword = outfit.sword;
    hero->show_glint = false;
    hero->set_mouse_filter(MouseFilter::Ignore);
    stage.hero = stage.add(std::move(hero));
    // Without a pose the stage stands empty.
    if (!stage.hero->pose(host))
        stage.hero->set_visible(false);
    // A host outside a tree has no resource cache, so a null is passed on; the sparkles are added
    // only if something comes back.
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    if (auto sparkles = offer_fx::sparkles(files, {140, 120}, SPARKLES)) {
        sparkles->set_name("VigilSparkles");
        stage.sparkles = stage.add(std::move(sparkles));
    }

    auto clock = std::make_unique<PanelContainer>("VigilClock");
    auto plate = ui_kit::edged(PLATE_FILL, ui_kit::GOLD, 2, 8);
    plate->set_content_margins(Sides(14, 6, 14, 6));
    clock->add_theme_stylebox_override("panel", plate);
    clock->set_mouse_filter(MouseFilter::Ignore);
    // The time left is read once here, and the stage's `process` does not touch the text, so it
    // stays as built until the page is rebuilt.
    const std::string left = reset_clock::span(
        me::seconds_left(game), [&box](std::string_view t) { return ui_kit::tr_text(box, t); });
    auto clock_text = ui_kit::label(box, fill(ui_kit::tr_text(box, "Ends in %s"), {left}), ui_kit::FONT_SMALL,
                                    ui_kit::BONE);
    clock_text->set_name("VigilClockText");
    as_shown(*clock_text);
    clock->add(std::move(clock_text));
    stage.clock = stage.add(std::move(clock));
    stage.seal = stage.add(vigil_seal(box));

    // A garb's plate at the left, any other look's at the right; the highest tier of each kind.
    for (auto it = looks.rbegin(); it != looks.rend(); ++it) {
        // Running `hero_look` on this one tier sorts the plates by the same rule that dresses the
        // hero. An item such as "garb_x" has no number and so goes to the right-hand plate.
        const bool garb = hero_look({*it}).garb > 0;
        // A reference to the stage's pointer, so filling the slot also marks it taken. Going from
        // the highest tier down, the first look of each kind fills it and lower ones are skipped.
        Control *&slot = garb ? stage.garb_plate : stage.other_plate;
        if (!slot && it->tier >= 1 && it->tier <= me::TIERS)
            slot = stage.add(vigil_plate(host, game, it->tier, garb));
    }
    if (auto action = vigil_action(host, game))
        stage.action = stage.add(std::move(action));
    // Adding children does not itself call `arrange`, so the finished set is placed once here
    // rather than waiting for the next resize.
    stage.arrange();
}

// A reward tile of the track: ready tiles glow and claim, the others inspect their reward.
std::unique_ptr<Control> vigil_tile(ScreenHost &host, GameState &game, int64_t tier, bool paid, bool reached,
                                    bool owned) {
    const Dict reward = paid ? me::paid_reward(game, tier) : me::free_reward(me::doc(game), tier);
    const std::string name = fill(paid ? "EventPaidChip_%d" : "EventFreeChip_%d", {tier});
    // The paid row is filled in gold across the track.
    auto slot = std::make_unique<PanelContainer>(name + "Slot");
    // The slot has the full width of a column and columns have no gap between them, so the paid
    // slots' fill joins into one band.
    slot->add_theme_stylebox_override(
        "panel", ui_kit::edged(paid ? PAID_FILL : Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 0));
    // The size is set before the empty-reward return, so a tier without a reward still holds its
    // place and the rows below stay level.
    slot->set_custom_minimum_size({COL_W, paid ? TRACK_PASS_H : TRACK_FREE_H});
    slot->set_mouse_filter(MouseFilter::Pass);
    auto *centre = slot->make_child<CenterContainer>("EventTileCentre");
    centre->set_mouse_filter(MouseFilter::Pass);
    if (reward.empty())
        return slot; // a tier without a reward on this track leaves its slot empty
    const bool claimed = me::tier_claimed(game.state(), tier, paid);
    // A paid tile is ready only when the pass is owned; a free tile needs just the earned amount
    // and no earlier claim.
    const bool ready = reached && !claimed && (!paid || owned);
    const bool look = json::text(reward, "type") == "look";
    std::string icon = offers::reward_icon(&game, reward);
    // Moon Wax takes its picture from the event's own document instead of the general reward icon.
    if (json::text(reward, "type") == "moon_wax")
        icon = me::doc(game).currency_icon;
    // A look's picture is drawn at 84 and nearly fills the tile of 90, while other rewards use 44.
    auto tile =
        wk::reward_chip(host, wk::Icon(icon), _amount_text(reward), claimed, look ? 84 : 44, TRACK_TILE);
    tile->set_name(name);
    tile->set_custom_minimum_size({TRACK_TILE, TRACK_TILE});
    if (ready) {
        auto style = wk::_cell_style(wk::TILE_FILL, ui_kit::GOLD, 3.0f);
        style->shadow_color = Color(ui_kit::GOLD.r, ui_kit::GOLD.g, ui_kit::GOLD.b, 0.45f);
        style->shadow_size = 6;
        tile->add_theme_stylebox_override("panel", style);
        // A tap on any ready tile claims every ready tier, not just this one, the same as the
        // claim button.
        wk::tap_only(*tile, [&host] { _claim_pass(host); });
    } else {
        wk::inspectable(*tile, reward, [&host] { show(host); });
    }
    // The tile and its corner mark share a plain holder: the tile's own frame would stretch the mark.
    auto *holder = centre->make_child<Control>("EventTileHolder");
    holder->set_custom_minimum_size({TRACK_TILE, TRACK_TILE});
    holder->set_mouse_filter(MouseFilter::Pass);
    tile->set_rect(Rect2(0, 0, TRACK_TILE, TRACK_TILE));
    holder->add(std::move(tile));
    // A claimed tile gets a check, which goes before the lock. The lock marks a paid tile while
    // the pass is not owned, whether or not its tier is reached; free tiles are never locked.
    if (claimed || (paid && !owned)) {
        const bool check = claimed;
        auto mark =
            wk::glyph(check ? wk::Glyph::Check : wk::Glyph::Lock, MARK, check ? ui_kit::GREEN : ui_kit::BONE);
        mark->set_name(check ? "EventTierCheck" : "EventTierLock");
        mark->set_custom_minimum_size({MARK, MARK});
        mark->set_rect(Rect2(TRACK_TILE - MARK - 2, 2, MARK, MARK));
        mark->set_mouse_filter(MouseFilter::Ignore);
        holder->add(std::move(mark));
    }
    return slot;
}

std::unique_ptr<Control> vigil_column(ScreenHost &host, GameState &game, int64_t tier, bool look) {
    const int64_t step = me::step(me::doc(game));
    const int64_t earned = me::earned(game.state());
    // A tier counts as reached exactly at its threshold: with a step of 100, tier 3 needs 300. The
    // tiles, the diamond and the level number all use this one answer.
    const bool reached = earned >= tier * step;
    const bool owned = me::pass_owned(game.state());
    // Tiers with a look and the last tier get a gold head and a glowing frame. Other tiers keep a
    // transparent frame with no border.
    const bool gold = look || tier == me::TIERS;
    auto column = std::make_unique<VBoxContainer>(fill("EventTier_%d", {tier}));
    column->set_custom_minimum_size({COL_W, 0});
    column->add_theme_constant_override("separation", 0);
    column->set_mouse_filter(MouseFilter::Pass);

    const std::string head_text = fill(ui_kit::tr_text(host, "Tier %d"), {tier});
    auto head = ui_kit::label(host, head_text, ui_kit::FONT_SMALL, gold ? ui_kit::GOLD : ui_kit::BONE);
    head->set_name("EventTierHead");
    as_shown(*head);
    head->set_horizontal_alignment(TextAlign::Center);
    head->set_vertical_alignment(TextVAlign::Center);
    head->set_custom_minimum_size({COL_W, TRACK_HEAD_H});
    ui_kit::_fit_now(*head, head_text, COL_W - 8, ui_kit::FONT_SMALL, 16, false);
    column->add(std::move(head));
    // Together with the head this makes up the 40 that the label column leaves free at its top.
    column->make_child<Control>("EventTierGap")->set_custom_minimum_size({COL_W, 5});

    auto body = std::make_unique<PanelContainer>("EventTierBody");
    auto style = ui_kit::edged(Color(0, 0, 0, 0), gold ? ui_kit::GOLD : Color(0, 0, 0, 0), gold ? 2 : 0, 6);
    if (gold) {
        style->shadow_color = Color(ui_kit::GOLD.r, ui_kit::GOLD.g, ui_kit::GOLD.b, 0.3f);
        style->shadow_size = 5;
    }
    body->add_theme_stylebox_override("panel", style);
    body->set_mouse_filter(MouseFilter::Pass);
    auto *rows = body->make_child<VBoxContainer>("EventTierRows");
    rows->add_theme_constant_override("separation", 0);
    rows->set_mouse_filter(MouseFilter::Pass);
    // The free tile, the line and the paid tile are stacked without gaps at heights 115, 45 and
    // 100, the same as the cells in the label column; a change here needs the same change there.
    rows->add(vigil_tile(host, game, tier, false, reached, owned));
    rows->add(std::make_unique<VigilLine>(tier, tier_fill(earned, tier, step), reached))->number(host);
    rows->add(vigil_tile(host, game, tier, true, reached, owned));
    column->add(std::move(body));
    column->make_child<Control>("EventTierGap")->set_custom_minimum_size({COL_W, TRACK_LEVEL_GAP});
    // The earned amount the tier asks for, shortened by `BigNumber`; it turns gold once reached.
    auto level = ui_kit::label(host, BigNumber::short_text(double(tier * step)), ui_kit::FONT_SMALL,
                               reached ? ui_kit::GOLD : ui_kit::MUTED);
    level->set_name("EventTierLevel");
    as_shown(*level);
    level->set_horizontal_alignment(TextAlign::Center);
    level->set_vertical_alignment(TextVAlign::Center);
    level->set_custom_minimum_size({COL_W, TRACK_LINE_H});
    column->add(std::move(level));
    return column;
}

// One row label of the label column, upright or turned along its row.
std::unique_ptr<Control> vigil_row_label(const Control &near, const std::string &text, bool paid, float h,
                                         const std::string &name) {
    auto holder = std::make_unique<Control>(name);
    holder->set_custom_minimum_size({LABEL_COL_W, h});
    holder->set_mouse_filter(MouseFilter::Ignore);
    const std::string shown = ui_kit::tr_text(near, text);
    // The run is the row's height less 12, so 103 for the free row and 88 for the paid one. The
    // text is translated first because the choice between upright and turned depends on its width.
    const RowLabel layout = row_label(shown, paid, h - 12, pass_measure(near));
    std::string joined;
    for (const std::string &line : layout.lines)
        joined += (joined.empty() ? "" : "\n") + line;
    auto label = ui_kit::label(near, joined, layout.size, paid ? ui_kit::GOLD : ui_kit::BONE);
    label->set_name("EventRowLabelText");
    as_shown(*label);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    label->add_theme_constant_override("line_spacing", -4);
    if (layout.upright) {
        label->set_rect(Rect2(0, 0, LABEL_COL_W, h));
    } else {
        // Turned a quarter counter-clockwise about the holder's centre.
        label->set_rect(Rect2((LABEL_COL_W - h) / 2, (h - LABEL_COL_W) / 2, h, LABEL_COL_W));
        // The label's rectangle has the row's height as its width and shares its centre with the
        // holder. For a height of 115 it starts at (-23.5, 23.5) and measures 115 by 68, so a
        // quarter turn about its own centre makes it cover the holder's 68 by 115.
        label->set_pivot({h / 2, LABEL_COL_W / 2});
        label->set_rotation(-std::numbers::pi_v<float> / 2);
        // Only a single line may wrap, for text without a break point that is too long even at
        // size 16. Two lines already carry their break.
        if (layout.lines.size() == 1)
            label->set_autowrap(TextWrap::Word);
    }
    holder->add(std::move(label));
    return holder;
}

// Scrolls the track so the focus tier stands near the middle, once it has its width.
class VigilScroll : public ScrollContainer {
public:
    explicit VigilScroll(int64_t focus) : ScrollContainer("EventPassScroll"), focus_(focus) {
        // The width is not known while the page is being built, so the scroll is set on resize; a
        // width of 0 is skipped because it says nothing about the middle of the view.
        resized.connect([this] {
            if (size().x > 0)
                set_scroll_horizontal(pass_scroll(focus_, size().x));
        });
    }

private:
    int64_t focus_;
};

// Lays out three parts side by side: the row labels, the scrolling tiers and the last tier, which
// stays in view. The rows line up only because the label cells repeat the heights of the column
// cells, 375 in all on both sides.
void vigil_track(ScreenHost &host, VBoxContainer &box, GameState &game) {
    auto track = std::make_unique<PanelContainer>("EventPassTrack");
    auto style = ui_kit::edged(TRACK_FILL, flow_chrome_kit::FRAME_EDGE, 2, 10);
    style->set_content_margins(Sides(4, 10, 4, 10));
    track->add_theme_stylebox_override("panel", style);
    track->set_custom_minimum_size({0, TRACK_H});
    track->set_mouse_filter(MouseFilter::Pass);
    auto *line = track->make_child<HBoxContainer>("EventPassRows");
    line->add_theme_constant_override("separation", 0);
    line->set_mouse_filter(MouseFilter::Pass);

    auto *labels = line->make_child<VBoxContainer>("EventPassLabels");
    labels->add_theme_constant_override("separation", 0);
    labels->make_child<Control>("EventLabelTop")->set_custom_minimum_size({LABEL_COL_W, TRACK_TOP_GAP});
    labels->add(vigil_row_label(box, "FREE", false, TRACK_FREE_H, "EventLabelFree"));
    labels->make_child<Control>("EventLabelLine")->set_custom_minimum_size({LABEL_COL_W, TRACK_LINE_H});
    labels->add(vigil_row_label(box, "VIGIL PASS", true, TRACK_PASS_H, "EventLabelPass"));
    labels->make_child<Control>("EventLabelGap")->set_custom_minimum_size({LABEL_COL_W, TRACK_LEVEL_GAP});
    // This label keeps the untranslated word and is not passed to `as_shown`, so the fitting is
    // given the translation separately.
    auto level = ui_kit::label(box, "Level", 18, ui_kit::MUTED);
    level->set_name("EventLabelLevel");
    level->set_horizontal_alignment(TextAlign::Center);
    level->set_vertical_alignment(TextVAlign::Center);
    level->set_custom_minimum_size({LABEL_COL_W, TRACK_LINE_H});
    ui_kit::_fit_now(*level, ui_kit::tr_text(box, "Level"), LABEL_COL_W - 4, 18, 16, false);
    labels->add(std::move(level));

    const std::vector<LookTier> looks = look_tiers(game);
    const Dict &state = game.state();
    // The focus is worked out here, when the track is built; the scroll keeps the number and turns
    // it into an offset when it gets a width. The callback borrows `state` only for the length of
    // this call.
    const int64_t focus =
        pass_focus(me::earned(state), me::step(me::doc(game)), me::pass_owned(state),
                   [&state](int64_t tier, bool paid) { return me::tier_claimed(state, tier, paid); });
    auto scroll = std::make_unique<VigilScroll>(focus);
    scroll->set_horizontal_mode(ScrollMode::Never);
    scroll->set_vertical_mode(ScrollMode::Off);
    scroll->set_h_size_flags(EXPAND_FILL);
    scroll->set_mouse_filter(MouseFilter::Pass);
    auto *columns = scroll->make_child<HBoxContainer>("EventPassColumns");
    columns->add_theme_constant_override("separation", 0);
    columns->set_mouse_filter(MouseFilter::Pass);
    // Stops one short of the last tier, which is added after the scroll. `pass_scroll` counts on
    // this when it caps the focus, so the two must change together.
    for (int64_t tier = 1; tier < me::TIERS; ++tier)
        columns->add(vigil_column(host, game, tier, is_look_tier(looks, tier)));
    line->add(std::move(scroll));
    line->add(vigil_column(host, game, me::TIERS, is_look_tier(looks, me::TIERS)));
    box.add(std::move(track));
}

} // namespace

// The stage goes in before the track, because the box stacks its children and the stage's height
// decides where the track begins.
void pass_page(ScreenHost &host, VBoxContainer &box, GameState &game) {
    vigil_stage(host, box, game);
    vigil_track(host, box, game);
}

} // namespace monthly_event_ui
