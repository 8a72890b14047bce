// The shop page, route 7: a Packs / Keys tab switch over the open tab, which the pack screens fill.
// The tab is the screen's `shop.tab`, so a visit opens where the player left it.

#include "shell/pages/shop_page.h"

#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_keys.h"
#include "shell/atlas_main.h"
#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <array>
#include <string>

namespace {

struct ShopTab {
    const char *id;
    const char *caption;
};
constexpr std::array<ShopTab, 2> SHOP_TABS = {{{"packs", "Packs"}, {"keys", "Keys"}}};

} // namespace

std::string shop_page::shown_tab(const State &shop) {
    return shop.tab == "keys" ? "keys" : "packs";
}

// The Ember Key chests' clocks move in place; the packs tab's clocks keep their own timers.
void shop_page::refresh_counters(State &shop, ScreenHost &host, VBoxContainer &page) {
    ++shop.counter_refreshes;
    if (shown_tab(shop) == "keys")
        shop_packs::refresh_key_clocks(host, page);
}

void route_pages::build_shop(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "SHOP");
    auto *atlas = dynamic_cast<AtlasMain *>(&host);
    const std::string current = atlas ? shop_page::shown_tab(atlas->shop) : "packs";
    auto *tabs = page.make_child<HBoxContainer>("ShopTabs");
    tabs->add_theme_constant_override("separation", 6);
    for (const ShopTab &t : SHOP_TABS) {
        const bool selected = current == t.id;
        const std::string id = t.id;
        auto tab = widgets::small_button(
            host.kit(), t.caption,
            [&host, atlas, id] {
                if (!atlas || shop_page::shown_tab(atlas->shop) == id)
                    return;
                atlas->shop.tab = id;
                if (Tree *tree = host.tree())
                    tree->defer(&host, [atlas] { atlas->_rebuild_page(); });
            },
            selected, 0, ui_kit::CONTROL_SM);
        tab->set_name(std::string("ShopTab_") + t.id);
        tab->set_toggle_mode(true);
        tab->set_pressed_no_signal(selected);
        tab->set_meta("selected", selected);
        tab->set_h_size_flags(EXPAND_FILL);
        tabs->add_child(std::move(tab));
    }
    auto *panel = page.make_child<VBoxContainer>("ShopTabPanel");
    panel->set_meta("tab", current.c_str());
    panel->set_h_size_flags(EXPAND_FILL);
    if (current == "keys")
        shop_packs::build_keys(host, *panel);
    else
        shop_packs::build(host, *panel);
}
