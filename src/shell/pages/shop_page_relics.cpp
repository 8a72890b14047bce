// The Relics sub-tab: the shrine scene (with a lock plate until relic summons open), the relic card
// with its odds, two stacked draw buttons and the relic favour.

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/economy_summon_panel.h"
#include "screens/shop/shop_packs.h"
#include "shell/pages/shop_page.h"
#include "shell/pages/shop_page_parts.h"
#include "shop/ad_summons.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace shop_page {

namespace {

// The page asks the game for a quote of one relic and of eleven, and builds the scene, the card
// and the draw buttons from those two. A tapped draw button hands its quote back to commit_relic,
// which summons with that quote's count and sequence and passes the result to drawn. The favour
// goes round by favour_advert and ends in drawn too.
constexpr std::string_view SHRINE_SCENE = "assets/presentation/offers/flow_b/relic_shrine_scene.png";
constexpr std::string_view NO_FAVOURITE = "No relic is favoured.";
constexpr std::string_view OPENS_AT = "Opens at Stage %d";

// The sequence is the one from the quote the player saw, not one fetched at the tap. The relic
// reveal is passed in because drawn would otherwise use its own default.
void commit_relic(ScreenHost &host, const Quote &quote) {
    GameState *game = host.session().game();
    if (!game)
        return;
    drawn(host, game->summon_relics(quote.count, json::whole(quote.raw, "sequence")),
          economy_summon_panel::_relic_results);
}

// The button sits on the page and not in a window, so favour_advert is left at its default of
// closing nothing.
void relic_favour(ScreenHost &host) {
    favour_advert(host, "shop_relic", [](GameState &game) { return ad_summons::family(game, "relic"); });
}

} // namespace

void _relic(ScreenHost &host, VBoxContainer &column) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Lock, message and unlock stage are all taken from the quote for one; the quote for eleven
    // serves only the draw row.
    const Quote one = read_quote(game->relic_summon_preview(1), 1);
    const Quote eleven = read_quote(game->relic_summon_preview(11), 11);
    const int64_t unlock = json::whole(one.raw, "unlock_stage");
    auto *scene = column.make_child<PanelContainer>("ShopRelicScene");
    scene->set_custom_minimum_size({0, 220});
    scene->set_v_size_flags(EXPAND_FILL);
    // Fully transparent, so the panel only holds the art and the lock plate and paints nothing
    // itself.
    scene->add_theme_stylebox_override("panel", ui_kit::edged(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 0));
    if (auto art = shop_packs::_art(host, SHRINE_SCENE, 220)) {
        art->set_stretch_mode(StretchMode::KeepAspectCovered);
        scene->add(std::move(art));
    }
    // Added after the art so that the plate lies over it.
    if (one.locked) {
        auto plate = window_kit::row_card();
        plate->set_name("ShopRelicLockPlate");
        plate->set_h_size_flags(SizeFlags{Place::Center, false});
        plate->set_v_size_flags(SizeFlags{Place::Center, false});
        PanelContainer *placed = scene->add(std::move(plate));
        auto *inner = placed->make_child<VBoxContainer>("ShopRelicLockInner");
        inner->set_alignment(BoxAlign::Center);
        if (auto lock = _icon(host, window_kit::LOCK_ICON, 40)) {
            lock->set_h_size_flags(SizeFlags{Place::Center, false});
            inner->add(std::move(lock));
        }
        // The game's own message wins; without one the text is made from the unlock stage, so a
        // stage of 40 reads "Opens at Stage 40".
        auto why = ui_kit::label(host, one.message.empty() ? fill(OPENS_AT, {unlock}) : one.message, 22,
                                 ui_kit::BONE, 0);
        why->set_name("ShopRelicLockText");
        why->set_autowrap(TextWrap::Word);
        why->set_horizontal_alignment(TextAlign::Center);
        why->set_custom_minimum_size({380, 0});
        inner->add(std::move(why));
    }
    VBoxContainer *inner = summon_card(column, "ShopRelicCard", 10);
    auto *note = inner->make_child<HBoxContainer>("ShopRelicNote");
    note->add_theme_constant_override("separation", 8);
    auto line = ui_kit::label(host, std::string(NO_FAVOURITE), 18, ui_kit::MUTED, 0);
    line->set_horizontal_alignment(TextAlign::Right);
    line->set_h_size_flags(EXPAND_FILL);
    note->add(std::move(line));
    ScreenHost *h = &host;
    auto odds = odds_button(host, "relic", [h] { screen_registry::open(*h, "relic_odds"); });
    note->add(std::move(odds));
    auto *draws = inner->make_child<VBoxContainer>("ShopSummon_relic");
    draws->tooltip = std::string(NO_FAVOURITE);
    draws->set_alignment(BoxAlign::Center);
    draws->add_theme_constant_override("separation", 12);
    // Needed only for a locked quote without a message. When there is one, _draw_row shows the
    // reason in place of the buttons.
    if (one.locked && one.message.empty()) {
        auto opens = ui_kit::label(host, fill(OPENS_AT, {unlock}), 18, ui_kit::MUTED, 0);
        opens->set_name("ShopRelicOpensAt");
        opens->set_horizontal_alignment(TextAlign::Center);
        draws->add(std::move(opens));
    }
    // Both quotes are given even when locked, as _draw_row itself chooses between the buttons and
    // the reason. The last argument stacks the buttons.
    _draw_row(
        host, *draws, {one, eleven}, [h](const Quote &q) { commit_relic(*h, q); }, "ShopDraw_relic_", true);
    auto *favour = inner->make_child<HBoxContainer>("ShopRelicFavour");
    favour->set_alignment(BoxAlign::Center);
    // The family block is passed on so that the favour can be refused for a reason other than the
    // wait or the day's count.
    _ad_button(
        host, *favour, 1, ad_summons::family_wait(*game, "relic"), ad_summons::family_left(*game, "relic"),
        [h] { relic_favour(*h); }, "ShopAd_relic", ad_summons::family_block(*game, "relic"));
}

} // namespace shop_page
