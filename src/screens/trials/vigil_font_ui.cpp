#include "screens/trials/vigil_font_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/hero_stat_record.h"
#include "trials/vigil_font.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace vigil_font_ui {

// The font keeps no oil and no awakening yet: neither holds an entry open nor waits.
bool ever_earned(const Dict & /*state*/) {
    return false;
}

bool needs_attention(const Dict & /*state*/) {
    return false;
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    VBoxContainer *box = window_kit::window(host, "VIGIL FONT", NAME);
    if (!box)
        return;
    // The factors are what the rows do to a hero of 1 attack and 1 health.
    HeroStats unit;
    unit.attack = 1;
    unit.health = 1;
    vigil_font::apply(vigil_font::doc(*game), game->state(), unit);
    auto *list = box->make_child<VBoxContainer>("VigilFontTotals");
    window_kit::stat_row(*list, "Attack", "×" + window_kit::fmt_num(unit.attack));
    window_kit::stat_row(*list, "Health", "×" + window_kit::fmt_num(unit.health));
}

} // namespace vigil_font_ui
