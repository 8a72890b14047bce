/*
 * Builds the readout and the pill once in setup and then runs from process, which animates a
 * visible pill each frame and calls refresh at short intervals. refresh decides whether the pill
 * is wanted, fits the readout and then places the pill, in that order, because pill_home hangs the
 * pill under the readout's rectangle. A tap raises ad_pending_, which makes live() false and so
 * stops the offer's countdown until finish_ad runs or no advert comes up. Until setup has given
 * the widget a host, refresh and process return at once.
 */
#include "ui/ad_gold_hud.h"

#include "base/big_number.h"
#include "cloud/game_analytics.h"
#include "combat/combat_state.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "game/game_state.h"
#include "shop/ad_gold.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/hud_gate.h"
#include "ui/proto_audio.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *COIN = "assets/presentation/ui/icons_px/currency_gold.png";
constexpr const char *PLATE = "assets/presentation/ui/ui_v2/button_iron.png";
constexpr const char *GLINT = "assets/presentation/ui/ad_gold/ad_gold_glint.png";
constexpr const char *BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
constexpr Color PLATE_TINT = Color::bytes(0xf2, 0xc8, 0x5a);
constexpr Color PLATE_PRESSED = Color::bytes(0xb8, 0x90, 0x3a);
constexpr Color TIMER = Color(1.0f, 0.84f, 0.3f, 0.35f);
constexpr Color OUTLINE = Color::bytes(0x1a, 0x12, 0x08);
constexpr float INSET = 8.0f;

ResourceCache *files_of(const Node &near) {
    return near.tree() ? near.tree()->service<ResourceCache>() : nullptr;
}

TextureRef art(const Node &near, const char *path) {
    ResourceCache *files = files_of(near);
    // A missing file gives null, not an error; setup relies on this to fall back to a flat plate.
    return files && files->exists(path) ? files->texture(path) : nullptr;
}

std::unique_ptr<TextureRect> picture(const Node &near, const char *name, const char *path, float side) {
    auto rect = std::make_unique<TextureRect>(name);
    rect->set_texture(art(near, path));
    // The picture's own size is ignored so that side alone sets the square; the image is fitted
    // inside with its proportions kept.
    rect->set_ignore_texture_size(true);
    rect->set_stretch_mode(StretchMode::KeepAspectCentered);
    rect->set_mouse_filter(MouseFilter::Ignore);
    rect->set_size(Vec2(side, side));
    return rect;
}

float text_width(const Label &label, const std::string &text, int size) {
    const FontRef font = ui_kit::label_font(label);
    // With no font the width is estimated from the byte count: six characters at size 28 give 6 *
    // 28 * 0.55 = 92.4.
    return font ? font->string_width(text, size) : float(text.size()) * float(size) * 0.55f;
}

} // namespace

AdGoldHud::AdGoldHud(bool panel_mode) : Control("AdGoldHud"), panel_mode_(panel_mode) {
    // The widget is stretched over its whole parent in setup, so it must let presses through to
    // whatever lies beneath it.
    set_mouse_filter(MouseFilter::Ignore);
}

void AdGoldHud::setup(ScreenHost &host) {
    host_ = &host;
    set_name(panel_mode_ ? "PanelGoldHud" : "AdGoldHud");
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_process(true);
    // A second call only renews the host, the name and the anchors; the children are built once.
    if (readout_)
        return;

    auto row = std::make_unique<Control>(panel_mode_ ? "PanelGoldReadout" : "BattleGoldReadout");
    row->set_mouse_filter(MouseFilter::Ignore);
    auto coin = picture(host, "GoldCoin", COIN, 30);
    coin->set_position(Vec2(0, 2));
    coin->tooltip = "Gold";
    // picture() makes its result ignore the mouse, so the coin has to be opened to it again for
    // the tooltip to work.
    coin->set_mouse_filter(MouseFilter::Pass);
    row->add_child(std::move(coin));
    auto amount = ui_kit::label(host, "0", 28, ui_kit::GOLD, 4);
    amount->set_name(panel_mode_ ? "PanelGoldAmount" : "BattleGoldAmount");
    amount->set_auto_translate(AutoTranslate::Off);
    amount->set_outline(4, OUTLINE);
    amount->set_mouse_filter(MouseFilter::Ignore);
    amount_ = static_cast<Label *>(row->add_child(std::move(amount)));
    // The tree owns the row from here on; readout_ and amount_ are plain pointers to nodes inside
    // it.
    readout_ = static_cast<Control *>(add_child(std::move(row)));

    auto pill = std::make_unique<Button>("AdGoldPill");
    pill->set_text("");
    pill->accessible_name = "Watch an ad for gold";
    pill->tooltip = pill->accessible_name;
    pill->set_icon(nullptr);
    if (TextureRef plate = art(host, PLATE)) {
        for (const char *state : {"normal", "hover", "focus", "disabled", "pressed", "hover_pressed"}) {
            auto box = std::make_shared<StyleBoxTexture>();
            box->texture = plate;
            box->texture_margins = Sides(16, 10, 16, 10);
            // Matches both "pressed" and "hover_pressed", so the plate stays dark while a held
            // pill is also hovered.
            const bool down = std::string_view(state).find("pressed") != std::string_view::npos;
            box->modulate = down ? PLATE_PRESSED : PLATE_TINT;
            pill->add_theme_stylebox_override(state, box);
        }
    } else {
        auto face = std::make_unique<ColorRect>("AdGoldPlate", PLATE_TINT);
        face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        face->set_mouse_filter(MouseFilter::Ignore);
        pill->add_child(std::move(face));
    }
    pill->set_size(PILL_SIZE);
    auto timer = std::make_unique<ColorRect>("AdGoldTimer", TIMER);
    timer->set_mouse_filter(MouseFilter::Ignore);
    // At full size the bar is 260 - 16 = 244 wide and 52 - 16 = 36 high; process later shortens
    // the width as the offer runs down.
    timer->set_rect(Rect2(INSET, INSET, PILL_SIZE.x - 2 * INSET, PILL_SIZE.y - 2 * INSET));
    timer_ = static_cast<ColorRect *>(pill->add_child(std::move(timer)));
    auto coin40 = picture(host, "AdGoldCoin", COIN, 40);
    coin40->set_position(Vec2(10, 6));
    pill->add_child(std::move(coin40));
    auto glint = picture(host, "AdGoldGlint", GLINT, 40);
    glint->set_position(Vec2(10, 6));
    // Half of the picture's 40, so the pulsing scale set in process grows from the glint's middle
    // and not from its corner.
    glint->set_pivot(Vec2(20, 20));
    glint->set_additive(true);
    glint_ = static_cast<Control *>(pill->add_child(std::move(glint)));
    auto label = ui_kit::label(host, "+0", 28, ui_kit::BONE, 4);
    label->set_name("AdGoldAmount");
    label->set_auto_translate(AutoTranslate::Off);
    label->set_outline(4, OUTLINE);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    label->set_mouse_filter(MouseFilter::Ignore);
    // The label fills the gap between the two pictures: the coin ends at 10 + 40 = 50, the badge
    // starts at 260 - 50 = 210, and the text runs from 54 to 206.
    label->set_rect(Rect2(54, 0, PILL_SIZE.x - 108, PILL_SIZE.y));
    pill_amount_ = static_cast<Label *>(pill->add_child(std::move(label)));
    ui_kit::fit_number(*pill_amount_, 12);
    auto badge = picture(host, "AdGoldBadge", BADGE, 40);
    badge->set_position(Vec2(PILL_SIZE.x - 50, 6));
    pill->add_child(std::move(badge));
    ui_kit::red_dot(*pill);
    pill->set_visible(false);
    pill->pressed.connect([this] { tap(); });
    pill_ = static_cast<Button *>(add_child(std::move(pill)));

    // Brings the pill up at once if an offer is already running, without waiting for the first
    // frame.
    refresh();
}

void AdGoldHud::sync(double gold) {
    sync(BigNumber::short_text(gold));
}

void AdGoldHud::sync(const std::string &text) {
    if (!amount_)
        return;
    if (amount_->text() == text)
        return;
    amount_->set_text(text);
    readout_->tooltip = "Gold: " + text;
    readout_->accessible_name = readout_->tooltip;
    fit_readout();
}

bool AdGoldHud::live() const {
    // The panel copy always answers false here, so process never lets it advance the offer, and
    // two copies on screen do not run the countdown at double speed.
    if (panel_mode_ || !host_ || !host_->session().game() || !is_visible_in_tree())
        return false;
    if (!host_->session().started() || host_->session().suspended() || host_->routes().story_scene_active())
        return false;
    if (const Control *modal = host_->modals().overlay(); modal && modal->is_visible_in_tree())
        return false;
    // ad_pending_ also covers the stretch in which the service no longer reports an advert on
    // screen but its answer has not come yet.
    if (hud_gate::screen_layer_open(host_) || ad_service::showing(host_->adverts()) || ad_pending_)
        return false;
    const FightMode mode = host_->session().game()->combat().mode;
    return mode == FightMode::Field || mode == FightMode::Boss;
}

bool AdGoldHud::readout_hidden() const {
    if (!host_)
        return true;
    // The panel copy looks for gauges under its own parent, the battle copy anywhere under the
    // host. Either gives way to visible gauges, the panel copy also to an expanded current page,
    // and both to a special fight.
    if (panel_mode_) {
        if (host_->routes().expanded_panel_route() == host_->routes().page_index())
            return true;
        const Node *gauges = parent() ? parent()->find_child("PanelEncounterGauges") : nullptr;
        if (auto *g = dynamic_cast<const CanvasItem *>(gauges); g && g->is_visible())
            return true;
    } else if (auto *g = dynamic_cast<const CanvasItem *>(host_->find("EncounterGauges"));
               g && g->is_visible_in_tree()) {
        return true;
    }
    return hud_gate::special_fight(host_);
}

// Gives the fold button's left edge in this widget's coordinates, or infinity when nothing is in
// the way. The button counts only if its vertical span meets the readout's: a one-line readout
// covers 140 to 174, so a button whose top is at 174 leaves it free.
float AdGoldHud::drawer_edge() const {
    if (!host_ || !readout_)
        return std::numeric_limits<float>::infinity();
    auto *button = dynamic_cast<const Control *>(host_->find("HudFoldButton"));
    if (!button || !button->is_visible_in_tree())
        return std::numeric_limits<float>::infinity();
    const Vec2 at = button->global_position() - global_position();
    const float top = readout_->position().y;
    const float bottom = top + readout_->size().y;
    if (at.y >= bottom || at.y + button->size().y <= top)
        return std::numeric_limits<float>::infinity();
    return at.x;
}

// Chooses the readout's band, then the font size, then the number of lines, each step only taking
// up what the one before could not solve. It records the edge it worked with, which refresh
// compares to see whether the button has moved.
void AdGoldHud::fit_readout() {
    if (!readout_ || !amount_)
        return;
    const float w = size().x;
    const float edge = drawer_edge();
    last_edge_ = edge;
    float left = 0.27f * w;
    float right = 0.73f * w;
    const std::string text = amount_->text();
    // The band moves only if the text at size 16, centred in the widget, would still reach the
    // button. With w 720, an edge of 420 and a text 80 wide, 360 + 63 = 423 passes 414, so the
    // band ends at 414. Its left side makes room for the text at size 20, but stays between 8 and
    // 27% of the width.
    if (std::isfinite(edge) && edge - 6 < right) {
        const float wide16 = text_width(*amount_, text, 16) + 46;
        if (w / 2 + wide16 / 2 > edge - 6) {
            right = edge - 6;
            left = std::clamp(right - (text_width(*amount_, text, 20) + 46), 8.0f, 0.27f * w);
        }
    }
    // The 42 leaves space for the coin and the gaps. The floor of 80 also keeps the division for
    // the line count away from zero.
    const float room = std::max(80.0f, (right - left) - 42);
    int font = 28;
    // Stops at 16 even when the text is still too wide; wrapping takes care of the rest.
    while (font > 16 && text_width(*amount_, text, font) > room)
        --font;
    amount_->add_theme_font_size_override("font_size", font);
    const float width = text_width(*amount_, text, font);
    // A text 300 wide in a room of 120 needs ceil(2.5) = 3 lines, which makes the readout 34 + 48
    // = 82 high.
    const int lines = width > room ? int(std::ceil(width / room)) : 1;
    amount_->set_autowrap(lines > 1 ? TextWrap::Anywhere : TextWrap::None);
    const float height = 34 + 24 * float(lines - 1);
    readout_->set_rect(Rect2(left, READOUT_TOP, right - left, height));
    // The coin and the amount sit centred in the band.
    const float used = 30 + 6 + std::min(width, room);
    const float start = std::max(0.0f, (right - left - used) / 2);
    if (auto *coin = dynamic_cast<Control *>(readout_->find_child("GoldCoin")))
        coin->set_position(Vec2(start, 2));
    amount_->set_rect(Rect2(start + 36, 0, std::min(width, room) + 4, height));
}

// Answers the pill's resting rectangle in this widget's coordinates, which is why the global
// origin is subtracted from both bounds. The pill is centred under the readout and narrows from
// 260 down to 168 when the space between the bounds is short.
Rect2 AdGoldHud::pill_home() const {
    const Rect2 view = hud_gate::view_of(*this);
    const Vec2 origin = global_position();
    const Control *arena = dynamic_cast<const Control *>(parent());
    const Rect2 arena_rect = arena ? Rect2(arena->global_position(), arena->size()) : view;
    const float lo = view.position.x + 164 - origin.x;
    const float hi = hud_gate::columns_left(view, arena_rect) - 14 - origin.x;
    const float width = std::clamp(hi - lo, PILL_MIN_W, PILL_SIZE.x);
    const bool placed = readout_ && readout_->size().x > 0;
    const float centre = placed ? readout_->position().x + readout_->size().x / 2 : size().x / 2;
    // The left bound is applied last and wins. With lo 164, hi 400 and a centre of 360, the width
    // is 236, the centred x of 242 is pulled back to 400 - 236 = 164, and the pill fills the gap
    // exactly.
    const float x = std::max(lo, std::min(centre - width / 2, hi - width));
    const float top =
        readout_ && readout_->size().y > 0 ? readout_->position().y + readout_->size().y + 4 : 178;
    return Rect2(x, top, width, PILL_SIZE.y);
}

void AdGoldHud::slide_in() {
    if (!pill_ || !host_ || !host_->session().game() || !ad_gold::showing(host_->session().game()->state()))
        return;
    GameState &game = *host_->session().game();
    pill_amount_->set_text("+" + BigNumber::short_text(ad_gold::amount(game.state(), game)));
    pill_shown_ = true;
    pill_->set_visible(true);
    const Clock *clock = host_->session().services().clock;
    // Reported once each time the pill comes in, not on each refresh; without a clock the time is
    // given as 0.
    game.analytics().ad_offer("ad_gold", offers::ad_free(game), clock ? clock->monotonic_ms() / 1000.0 : 0.0);
    const Rect2 home = pill_home();
    pill_w_ = home.size.x;
    pill_->set_size(Vec2(pill_w_, PILL_SIZE.y));
    // The width may differ from the last showing, so the parts that depend on it are laid out
    // again before the pill moves.
    timer_->set_size(Vec2(pill_w_ - 2 * INSET, PILL_SIZE.y - 2 * INSET));
    pill_amount_->set_rect(Rect2(54, 0, pill_w_ - 108, PILL_SIZE.y));
    if (auto *badge = dynamic_cast<Control *>(pill_->find_child("AdGoldBadge")))
        badge->set_position(Vec2(pill_w_ - 50, 6));
    pill_->set_position(Vec2(-pill_w_, home.position.y));
    pill_->set_modulate(Color(1, 1, 1, 0));
    // An old fade has to be stopped first: it drives the same modulate, and its last step hides
    // the pill.
    if (fade_)
        fade_->kill();
    if (slide_)
        slide_->kill();
    if (!tree())
        return;
    Button *pill = pill_;
    slide_ = tree()->create_tween(*pill_);
    slide_->set_parallel(true);
    slide_->set_trans(Trans::Back).set_ease(Ease::Out);
    slide_->property([pill] { return pill->position(); }, [pill](Vec2 p) { pill->set_position(p); },
                     home.position, 0.35);
    // Back runs past its target before settling, which suits the movement; the alpha goes straight
    // to 1 instead.
    slide_->set_trans(Trans::Linear);
    slide_->property([pill] { return pill->modulate(); }, [pill](Color c) { pill->set_modulate(c); },
                     Color(1, 1, 1, 1), 0.2);
}

void AdGoldHud::slide_out() {
    // The flag drops at once while the pill stays visible until the fade ends, so process keeps
    // animating it for those 0.25 seconds.
    pill_shown_ = false;
    if (!pill_)
        return;
    // A slide still running would pull the alpha back up against the fade.
    if (slide_)
        slide_->kill();
    if (!tree()) {
        pill_->set_visible(false);
        return;
    }
    Button *pill = pill_;
    fade_ = tree()->create_tween(*pill_);
    fade_->property([pill] { return pill->modulate(); }, [pill](Color c) { pill->set_modulate(c); },
                    Color(1, 1, 1, 0), 0.25);
    fade_->callback([pill] { pill->set_visible(false); });
}

void AdGoldHud::refresh() {
    // Restarted before the early return, so that a host without a game is also asked only once per
    // interval.
    since_refresh_ = 0.0;
    if (!host_ || !host_->session().game() || host_->session().game()->state().empty())
        return;
    GameState &game = *host_->session().game();
    const bool hidden = readout_hidden();
    readout_->set_visible(!hidden);
    const float edge = drawer_edge();
    const bool moved = !(edge == last_edge_ || (std::isinf(edge) && std::isinf(last_edge_)));
    // This has to come before any call of pill_home below, which reads the readout's position and
    // height.
    if (!hidden && (moved || size() != last_size_))
        fit_readout();
    // A copy whose strip or page is hidden offers nothing: its pill comes when it shows again.
    const bool wanted = ad_gold::showing(game.state()) &&
                        ad_gold::left_today(game.state(), ad_gold::today(game)) > 0 && !hidden &&
                        !hud_gate::screen_layer_open(host_) && is_visible_in_tree();
    if (wanted) {
        pill_amount_->set_text("+" + BigNumber::short_text(ad_gold::amount(game.state(), game)));
        if (!pill_shown_) {
            slide_in();
        } else if (!(slide_ && slide_->is_valid())) {
            // A pill still sliding is left alone, since a new rectangle would fight the tween.
            // Once it rests, it follows changes in the readout and the widget's size.
            const Rect2 home = pill_home();
            if (pill_->position() != home.position || pill_w_ != home.size.x || size() != last_size_) {
                pill_w_ = home.size.x;
                pill_->set_rect(home);
                timer_->set_size(Vec2(pill_w_ - 2 * INSET, PILL_SIZE.y - 2 * INSET));
                pill_amount_->set_rect(Rect2(54, 0, pill_w_ - 108, PILL_SIZE.y));
                if (auto *badge = dynamic_cast<Control *>(pill_->find_child("AdGoldBadge")))
                    badge->set_position(Vec2(pill_w_ - 50, 6));
            }
        }
    } else if (pill_shown_) {
        slide_out();
    }
    // Stored last, because both the readout and the pill are compared with the former size above.
    last_size_ = size();
}

void AdGoldHud::process(double dt) {
    if (!host_ || !host_->session().game() || host_->session().game()->state().empty())
        return;
    clock_ += dt;
    GameState &game = *host_->session().game();
    // live() stands first so that the tick is skipped, and the countdown stands still, whenever
    // battle is not live.
    if (live() && ad_gold::tick(game, dt) == "appear")
        slide_in();
    // The panel readout gives way in the very frame its place is taken; showing it again waits for
    // the next refresh.
    if (panel_mode_ && readout_hidden())
        readout_->set_visible(false);
    since_refresh_ += dt;
    if (since_refresh_ >= REFRESH_S)
        refresh();
    if (pill_ && pill_->is_visible()) {
        // With half of ad_gold::VISIBLE left, a pill 260 wide gets a bar of 244 * 0.5 = 122.
        const double left = std::clamp(ad_gold::shown_left(game.state()) / ad_gold::VISIBLE, 0.0, 1.0);
        timer_->set_size(Vec2(float((pill_w_ - 2 * INSET) * left), PILL_SIZE.y - 2 * INSET));
        // p swings between 0 and 1 about every 1.26 seconds, which takes the glint's alpha from
        // 0.25 to 1 and its scale from 0.55 to 1.2.
        const double p = 0.5 + 0.5 * std::sin(5.0 * clock_);
        glint_->set_modulate(Color(1, 1, 1, float(0.25 + 0.75 * p)));
        const float s = float(0.55 + 0.65 * p);
        glint_->set_scale(Vec2(s, s));
    }
}

void AdGoldHud::tap() {
    if (!host_ || !host_->session().game() || !ad_gold::showing(host_->session().game()->state()))
        return;
    // Raised before the call, so that an answer arriving while show_at is still running can clear
    // it for good.
    ad_pending_ = true;
    // The widget or the host may be gone by the time the advert ends, so the callback holds
    // references that it checks and not raw pointers.
    NodeRef self(this);
    NodeRef host_ref(host_);
    ad_service::show_at(host_->adverts(), "ad_gold", [self, host_ref] {
        if (auto *hud = self.as<AdGoldHud>()) {
            hud->finish_ad();
            return;
        }
        // With the widget gone the gold is still claimed, straight from the host's game; only the
        // burst and the sound are left out.
        auto *host = host_ref.as<ScreenHost>();
        if (!host || !host->session().game())
            return;
        host->feedback()._toast_message(json::text(ad_gold::claim(*host->session().game()), "message"));
        host->session()._update_hud();
    });
    // A refused or skipped advert never calls back: the clock waits only while one is on screen.
    if (!ad_service::showing(host_->adverts()))
        ad_pending_ = false;
}

Dict AdGoldHud::finish_ad() {
    ad_pending_ = false;
    if (!host_ || !host_->session().game())
        return Dict{{"ok", false}};
    // Taken before the claim and the refresh, which may send the pill away. The 30 is the middle
    // of the pill's coin, 10 + 40 / 2; with no visible pill the coins start from the readout's
    // centre.
    const Vec2 from = pill_ && pill_->is_visible() ? pill_->position() + Vec2(30, pill_->size().y / 2)
                                                   : readout_->position() + readout_->size() / 2;
    Dict result = ad_gold::claim(*host_->session().game());
    host_->feedback()._toast_message(json::text(result, "message"));
    // A refused claim still shows its message above, but brings no coins, sound or HUD update.
    if (json::flag(result, "ok")) {
        burst_coins(from);
        if (ProtoAudio *audio = host_->feedback().audio_mixer())
            audio->play_sound("coin");
        host_->session()._update_hud();
    }
    // With the flag up, refresh slides the pill out if the offer is over, and does not slide it in
    // a second time if it is still wanted.
    pill_shown_ = true;
    refresh();
    return result;
}

void AdGoldHud::debug_force_offer() {
    if (!host_ || !host_->session().game() || host_->session().game()->state().empty())
        return;
    ad_gold::force_offer(*host_->session().game());
    // Lowered so that refresh treats the offer as new and slides the pill in, even if one is
    // already up.
    pill_shown_ = false;
    refresh();
}

void AdGoldHud::burst_coins(Vec2 from) {
    if (!tree() || !readout_)
        return;
    const Vec2 target = readout_->position() + Vec2(readout_->size().x / 2 - 30, 16);
    for (int i = 0; i < 9; ++i) {
        auto coin = picture(*this, "AdGoldBurstCoin", COIN, 26);
        coin->set_z_index(100);
        coin->set_position(from);
        Control *c = static_cast<Control *>(add_child(std::move(coin)));
        // Nine coins stand 40 degrees apart, at distances of 40, 50 and 60 in turn; coin 3 flies
        // out at 120 degrees to a distance of 40.
        const double angle = 2.0 * M_PI * i / 9.0;
        const float reach = float(40 + 10 * (i % 3));
        const Vec2 out = from + Vec2(float(std::cos(angle)) * reach, float(std::sin(angle)) * reach);
        auto tween = tree()->create_tween(*c);
        tween->set_trans(Trans::Quad).set_ease(Ease::Out);
        tween->property([c] { return c->position(); }, [c](Vec2 p) { c->set_position(p); }, out, 0.22);
        // The growing pause makes the coins land one after another: the first after 0.22 + 0.38 =
        // 0.60 seconds, the last after 0.22 + 0.32 + 0.38 = 0.92.
        tween->interval(0.04 * i);
        tween->set_ease(Ease::In);
        tween->property([c] { return c->position(); }, [c](Vec2 p) { c->set_position(p); }, target, 0.38);
        // Each coin removes itself on landing, so nothing here has to keep track of them.
        tween->callback([c] { c->queue_free(); });
    }
    Control *row = readout_;
    // Scaling about the middle keeps the readout in place while it swells.
    row->set_pivot(row->size() / 2);
    auto pop = tree()->create_tween(*row);
    // The swelling starts at 0.55 and peaks at 0.63 seconds, just around the first coin's landing
    // at 0.60.
    pop->interval(0.55);
    pop->property([row] { return row->scale(); }, [row](Vec2 s) { row->set_scale(s); }, Vec2(1.2f, 1.2f),
                  0.08);
    pop->property([row] { return row->scale(); }, [row](Vec2 s) { row->set_scale(s); }, Vec2(1, 1), 0.16);
}
