#include "screens/shop/economy_summon_panel.h"

#include "base/format.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "shop/proposed_economy.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/relic_icons.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/window_kit.h"

#include <string>

namespace economy_summon_panel {

void show_relic_hall(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = window_kit::window(host, RELIC_HALL_TITLE, RELIC_HALL);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    const ProposedEconomy &economy = game->part<ProposedEconomy>();
    const ScreenContent *content = host.session().screen_content();
    for (const Value &v : json::list(json::rec(economy.rules(), "relic"), "ids")) {
        if (!v.is_string())
            continue;
        const std::string id(v.get_string());
        const Dict row = economy.relic_catalog_row(*game, id);
        window_kit::CardSpec card;
        card.name = "RelicHall_" + id;
        card.compact = true;
        if (content)
            card.icon = relic_icons::for_relic(*game, content->stat_icons, id);
        card.title = json::text(row, "name", id);
        const int64_t level = json::whole(row, "level");
        card.icon_badge = fill("Lv. %d", {level});
        card.subtitle = fill("%s · Copies %d", {json::text(row, "effect_label"), json::whole(row, "copies")});
        card.keep_subtitle = true;
        // A relic never raised is shown muted.
        card.state.assign(level > 0 ? "" : "done");
        window_kit::list_card(host, *box, card);
    }
    if (HBoxContainer *actions = window_kit::_page_actions(host)) {
        auto legacy = widgets::small_button(
            host.kit(), LEGACY_TEXT, [&host] { screen_registry::open(host, "heros_legacy"); }, false, 230,
            80);
        legacy->set_name(OPEN_LEGACY);
        actions->add_child(std::move(legacy));
    }
}

} // namespace economy_summon_panel
