#include "screens/shop/shop_cards.h"

#include "engine/widgets.h"
#include "screens/shop/shop_packs.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"

namespace shop_cards {

GridContainer *grid(Control &parent, const std::string &name, int columns) {
    auto *g = parent.make_child<GridContainer>(name);
    g->set_columns(std::max(1, columns));
    g->add_theme_constant_override("h_separation", GAP);
    g->add_theme_constant_override("v_separation", GAP);
    g->set_h_size_flags(EXPAND_FILL);
    return g;
}

std::unique_ptr<HBoxContainer> pill(ScreenHost &host, std::string_view icon, const std::string &amount,
                                    const std::string &tip, bool strong) {
    auto row = std::make_unique<HBoxContainer>("WarePill");
    row->add_theme_constant_override("separation", 4);
    row->tooltip = tip;
    row->set_mouse_filter(MouseFilter::Pass);
    auto art = shop_packs::_art(host, icon, PILL_ART);
    art->set_name("WarePillIcon");
    art->set_custom_minimum_size({PILL_ART, PILL_ART});
    art->set_meta(screen_pass::NO_TILE_BACKING, true);
    row->add(std::move(art));
    auto text = strong ? shop_packs::_text(host, amount, ui_kit::FONT_BODY + 2, PILL_STRONG, 5)
                       : shop_packs::_text(host, amount, ui_kit::FONT_SMALL, WHITE, 3);
    text->set_name("WarePillAmount");
    text->set_v_size_flags(SizeFlags{Place::Center, false});
    text->set_meta("skills_density_skip", true);
    row->add(std::move(text));
    return row;
}

} // namespace shop_cards
