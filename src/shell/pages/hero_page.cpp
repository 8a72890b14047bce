// The hero page, route 5: the section tabs "Enhance", "Growth" and "Promotion" over the section's
// own panel, which the training, growth and promotion screens build into it.

#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "shell/atlas_main.h"
#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char *, 3> HERO_SECTIONS = {"Enhance", "Growth", "Promotion"};

} // namespace

void route_pages::build_hero(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "HERO");
    auto *atlas = dynamic_cast<AtlasMain *>(&host);
    const int current = atlas ? std::clamp(atlas->_character_tab, 0, 2) : 0;
    auto *sections = page.make_child<HBoxContainer>("CharacterSections");
    sections->add_theme_constant_override("separation", 6);
    for (int i = 0; i < int(HERO_SECTIONS.size()); ++i) {
        const bool selected = i == current;
        auto tab = host._small_button(
            HERO_SECTIONS[size_t(i)],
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
    auto *panel = page.make_child<VBoxContainer>("CharacterSectionPanel");
    panel->set_meta("section", HERO_SECTIONS[size_t(current)]);
}

void route_pages::register_hero(ScreenRegistry &screens) {
    screens.add_page("hero", 5, build_hero);
}
