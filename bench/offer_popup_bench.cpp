// The offer popup of a timed pack with four rewards open over the battle page, as the HUD offer
// button opens it: the whole frame on the software renderer at 720 by 1280 with the fight running
// behind it (target under 4 ms); and the offer button's once-a-second step with two timed offers
// running (the listing, the countdown and the popup test), in microseconds.
#include "engine/app.h"
#include "game/game_state.h"
#include "screens/shop/offer_hud_button.h"
#include "screens/shop/shop_packs.h"
#include "shell/main_screen.h"
#include "shop/offers.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

namespace {

void open_now(GameState &game, std::string_view id) {
    offers::ensure(game);
    json::rec_mut(json::rec_mut(game.state(), offers::KEY), "opened")[id] = offers::now(game);
}

HeadlessGame &popup_game() {
    static std::unique_ptr<HeadlessGame> game = [] {
        auto g = headless_game::playing_at("offer_popup", 40, 12);
        MainScreen &host = *g->shell.screen();
        open_now(*host.game(), "session_pack");
        open_now(*host.game(), "away_pack");
        for (int i = 0; i < 4; ++i)
            g->app.frame(FIXED_STEP);
        return g;
    }();
    return *game;
}

void BM_BattleFrameWithOfferPopup(benchmark::State &state) {
    HeadlessGame &run = popup_game();
    MainScreen &host = *run.shell.screen();
    shop_packs::popup(host, "session_pack");
    headless_game::SoftwareFrames software(run.app.tree());
    if (!software.backend())
        return state.SkipWithError("no software renderer");
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find(shop_packs::POPUP_NAME))
        return state.SkipWithError("no popup");
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    host._close_modal();
}
BENCHMARK(BM_BattleFrameWithOfferPopup)->Unit(benchmark::kMillisecond);

void BM_OfferButtonSecond(benchmark::State &state) {
    HeadlessGame &run = popup_game();
    auto *button = dynamic_cast<OfferHudButton *>(run.shell.screen()->find(OfferHudButton::NODE_NAME));
    if (!button)
        return state.SkipWithError("no offer button");
    for (auto _ : state)
        button->step(1.0);
    state.counters["offers"] = double(button->offers().size());
}
BENCHMARK(BM_OfferButtonSecond)->Unit(benchmark::kMicrosecond);

} // namespace
