// The hero page, route 5: the section tabs "Enhance", "Growth" and "Promotion" over the section's
// own panel, which the training, growth and promotion screens build into it. The panel battle's
// expand control ends the tab strip: the page takes the chrome's own control rather than making a
// second one, so the expansion has one switch wherever it shows.

#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "screens/growth/growth_panel.h"
#include "screens/growth/growth_points_panel.h"
#include "screens/growth/promotion_page.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char *, 3> HERO_SECTIONS = {"Enhance", "Growth", "Promotion"};
constexpr float HERO_EXPAND_SIDE = 48;

// The chrome's own control, so the expansion has one switch; the chrome makes itself another
// only when it next shows one.
void take_panel_expand(MainScreen &screen, HBoxContainer &strip) {
    Control *expand = screen._panel_expand_for_page();
    if (!expand)
        return;
    expand->reparent(&strip);
    expand->set_custom_minimum_size({HERO_EXPAND_SIDE, HERO_EXPAND_SIDE});
    expand->set_h_size_flags(SizeFlags{Place::End, false});
    expand->set_v_size_flags(SizeFlags{Place::Center, false});
}

// One builder per section, so each section's screen plugs in on its own line.
void build_enhance_section(ScreenHost &host, VBoxContainer &panel) {
    growth_panel::build(host, panel, false);
}

void build_growth_section(ScreenHost &host, VBoxContainer &panel) {
    growth_panel::build(host, panel, true);
    growth_points_panel::build(host, panel);
}

void build_promotion_section(ScreenHost &host, VBoxContainer &panel) {
    promotion_page::build(host, panel);
}

} // namespace

void route_pages::build_hero(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "HERO");
    auto *atlas = dynamic_cast<AtlasMain *>(&host);
    const int current = atlas ? std::clamp(atlas->_character_tab, 0, 2) : 0;
    auto *sections = page.make_child<HBoxContainer>("CharacterSections");
    sections->add_theme_constant_override("separation", 6);
    for (int i = 0; i < int(HERO_SECTIONS.size()); ++i) {
        const bool selected = i == current;
        auto tab = widgets::small_button(
            host.kit(), HERO_SECTIONS[size_t(i)],
            [&host, atlas, i] {
                if (!atlas || atlas->_character_tab == i)
                    return;
                atlas->_character_tab = i;
                if (Tree *tree = host.tree())
                    tree->defer(&host, [atlas] { atlas->_rebuild_page(); });
            },
            selected, 0, ui_kit::CONTROL_SM);
        tab->set_name(std::string("CharacterSection_") + HERO_SECTIONS[size_t(i)]);
        tab->set_toggle_mode(true);
        tab->set_pressed_no_signal(selected);
        tab->set_meta("selected", selected);
        tab->set_h_size_flags(EXPAND_FILL);
        sections->add_child(std::move(tab));
    }
    if (auto *screen = dynamic_cast<MainScreen *>(&host))
        take_panel_expand(*screen, *sections);
    auto *panel = page.make_child<VBoxContainer>("CharacterSectionPanel");
    panel->set_meta("section", HERO_SECTIONS[size_t(current)]);
    panel->set_h_size_flags(EXPAND_FILL);
    panel->add_theme_constant_override("separation", 8);
    switch (current) {
    case 0:
        build_enhance_section(host, *panel);
        break;
    case 1:
        build_growth_section(host, *panel);
        break;
    default:
        build_promotion_section(host, *panel);
        break;
    }
}
