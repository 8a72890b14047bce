// Cindra's favours: the free advert summons' buttons on the summon cards and the favour window of
// blades and talismans. The daily counts and the ten-minute waits are the advert summons' rules; the
// advert itself goes through the advert service, which pays at once for an ad-free player.

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "shell/pages/shop_page.h"
#include "shell/pages/shop_page_parts.h"
#include "shop/ad_service.h"
#include "shop/ad_summons.h"
#include "shop/offers.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_page {

namespace {

// Both the small favour button and the favour window settle readiness from the waits and counts at
// the moment they are built, and an offer goes to the analytics only if it can be taken then. The
// window's button leads to favour_advert, as the relic card's does; it shows the advert, runs the
// given draw on the game and hands the result to drawn. The small button itself knows nothing of
// the draw: its caller supplies the action along with the count, wait and left.
constexpr Color PRIMARY_TEXT = WHITE;
constexpr std::string_view GEAR_PLACEMENT = "shop_gear";
constexpr std::string_view FAVOUR_HELP =
    "Sit through an ad and Cindra draws for you, free. Three favours a day for blades and three for "
    "talismans, ten minutes apart.";
constexpr std::string_view COUNTER_SCENE = "assets/presentation/offers/flow_b/shop_counter_scene.png";

// Used only to report the offer; the advert's own placement is given by the button's action, so
// the two must be kept in step. An id that is neither relic nor skill is reported as gear.
std::string placement_of(const std::string &id) {
    if (id == "ShopAd_relic")
        return "shop_relic";
    if (id == "ShopAd_skill")
        return "shop_skill";
    return std::string(GEAR_PLACEMENT);
}

void report_offer(ScreenHost &host, std::string_view placement, bool ad_free) {
    if (GameState *game = host.session().game())
        game->analytics().ad_offer(placement, ad_free, now_s(host));
}

} // namespace

// The draw is not run here but in the callback given to the advert service, so nothing is drawn or
// counted by the tap itself.
void favour_advert(ScreenHost &host, std::string_view placement, std::function<Dict(GameState &)> draw,
                   bool close_window) {
    ad_service::show_at(host.adverts(), placement,
                        [alive = host.adverts().advert_handle(), draw = std::move(draw), close_window] {
                            // The callback holds the advert handle and not the host, because the
                            // screen may have gone while the advert ran. A handle without a host,
                            // or a host of another kind, gives null from the cast, and the draw is
                            // skipped.
                            auto *h = dynamic_cast<ScreenHost *>(ad_service::host_of(alive));
                            GameState *game = h ? h->session().game() : nullptr;
                            if (!game)
                                return;
                            const Dict r = draw(*game);
                            // Closed before drawn runs, since drawn opens the reveal and a later
                            // close could shut that in place of the favour window. The window
                            // closes after a refused draw as well.
                            if (close_window)
                                h->modals()._close_modal();
                            drawn(*h, r);
                        });
}

// Returns the placed button, which its parent owns. The block text is a further reason to refuse,
// such as a summon that is still locked; an empty one means there is none.
Button *_ad_button(ScreenHost &host, Control &parent, int64_t count, int64_t wait, int64_t left,
                   std::function<void()> action, const std::string &id, const std::string &block) {
    GameState *game = host.session().game();
    const bool ad_free = game && offers::ad_free(*game);
    // All three must hold. Only a left of exactly 0 counts as used up here, so a negative one
    // passes, while the favour window asks for more than 0.
    const bool ready = wait <= 0 && left != 0 && block.empty();
    if (ready)
        report_offer(host, placement_of(id), ad_free);
    auto button = _plain_button(host, id, std::move(action), ready ? "ember" : "iron", ready ? 64 : 48);
    button->set_disabled(!ready);
    button->tooltip = favour_hint(count, left);
    button->set_v_size_flags(SizeFlags{Place::Center, false});
    // A disabled button would be silent, so the reason is attached for the tap.
    if (!ready)
        set_blocked(*button, favour_block(wait, left, block));
    auto face = std::make_unique<HBoxContainer>("ShopAdFace");
    face->add_theme_constant_override("separation", 4);
    // An ad-free player gets no advert badge, though the button's action stays the same.
    if (!ad_free)
        if (auto badge = _icon(host, AD_BADGE, ready ? 34 : 22)) {
            if (!ready)
                badge->set_modulate(Color(1, 1, 1, 0.6f));
            face->add(std::move(badge));
        }
    auto caption =
        _text(host, favour_caption(count, wait, left), ready ? 22 : 18, ready ? PRIMARY_TEXT : BLOCKED_TEXT);
    caption->set_name("ShopAdCaption");
    caption->set_auto_translate(AutoTranslate::Off);
    face->add(std::move(caption));
    Button *placed = parent.add(std::move(button));
    _inside(*placed, std::move(face));
    // Read after _inside, which grows the button to hold its face; read earlier, it would miss the
    // caption's width. A width of 150 becomes 170 when blocked but 180 when ready, and 190 becomes
    // 210 in both cases.
    const Vec2 least = placed->custom_minimum_size();
    placed->set_custom_minimum_size({ready ? std::max(180.0f, least.x + 20) : least.x + 20, least.y});
    if (ready)
        ui_kit::red_dot(*placed);
    return placed;
}

void _ad_popup(ScreenHost &host, const std::string &category) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Anything other than accessory is treated as weapon, so the calls below get one of the two
    // known ids.
    const std::string cat = category == "accessory" ? "accessory" : "weapon";
    VBoxContainer *box = window_kit::window(host, "CINDRA'S FAVOUR", "ShopAdSummon");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    if (auto scene = shop_packs::_art(host, COUNTER_SCENE, 200)) {
        scene->set_name("ShopAdScene");
        scene->set_custom_minimum_size({0, 200});
        scene->set_h_size_flags(EXPAND_FILL);
        box->add(std::move(scene));
    }
    window_kit::help_note(host, *box, std::string(FAVOUR_HELP),
                          {window_kit::Icon(AD_BADGE), window_kit::Icon(CLOCK_ICON)});
    const int64_t left = ad_summons::gear_left(*game, cat);
    const int64_t wait = ad_summons::gear_wait(*game, cat);
    // The window counts up while the rules count down: with three a day and 2 left it shows 1
    // used. The floor of 0 covers a left above the daily number.
    const int64_t used = std::max<int64_t>(0, FAVOURS_A_DAY - left);
    auto today = ui_kit::label(host, fill(FAVOURS_TODAY, {used, FAVOURS_A_DAY}), 20, ui_kit::BONE, 0);
    today->set_name("ShopAdToday");
    today->set_auto_translate(AutoTranslate::Off);
    today->set_horizontal_alignment(TextAlign::Center);
    today->set_h_size_flags(EXPAND_FILL);
    box->add(std::move(today));
    const bool ad_free = offers::ad_free(*game);
    const bool ready = left > 0 && wait <= 0;
    if (ready)
        report_offer(host, GEAR_PLACEMENT, ad_free);
    ScreenHost *h = &host;
    auto go = _plain_button(
        host, "ShopAdSummonGo",
        [h, cat] {
            // The last argument closes this window before the reveal. The category is captured as
            // a string of its own, since the function has returned by the time the button is
            // tapped.
            favour_advert(
                *h, GEAR_PLACEMENT, [cat](GameState &game) { return ad_summons::gear(game, cat); }, true);
        },
        ready ? "ember" : "iron", 72);
    go->set_custom_minimum_size({340, 72});
    go->set_h_size_flags(SizeFlags{Place::Center, false});
    go->set_disabled(!ready);
    if (!ready)
        set_blocked(*go, favour_block(wait, left, ""));
    auto face = std::make_unique<HBoxContainer>("ShopAdSummonFace");
    face->add_theme_constant_override("separation", 8);
    if (auto icon = _icon(host, card_icon(cat), 52))
        face->add(std::move(icon));
    if (!ad_free)
        if (auto badge = _icon(host, AD_BADGE, 26))
            face->add(std::move(badge));
    const std::string what = cat == "weapon" ? "Blades" : "Talismans";
    // The wait takes the caption's place while it runs. With no wait but no favours left, the
    // caption still names the draw in the blocked colour, and a tap gives the reason.
    auto caption =
        _text(host, wait > 0 ? wait_text(wait) : fill("%s ×11", {what}), 22, ready ? WHITE : BLOCKED_TEXT);
    caption->set_name("ShopAdSummonCaption");
    face->add(std::move(caption));
    Button *placed = box->add(std::move(go));
    _inside(*placed, std::move(face));
    if (ready)
        ui_kit::red_dot(*placed);
}

} // namespace shop_page
