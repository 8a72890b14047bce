/*
 * Supplies a long test page and a reusable window for the page cache. The page builder is
 * installed on its route first; the first page rebuilt after play has begun then triggers one
 * navigation to it, followed by the scroll.
 */
#include "debug/page_cache_scene.h"

#include "engine/tree.h"
#include "shell/atlas_main.h"
#include "ui/ui_kit.h"

#include <string>

namespace page_cache_scene {

namespace {
// The buttons expand to share the row's width equally, and pressing one does nothing.
std::unique_ptr<HBoxContainer> tab_row(MainScreen &host, const char *name,
                                       std::initializer_list<const char *> tabs) {
    auto row = std::make_unique<HBoxContainer>(name);
    row->set_custom_minimum_size({0, 56});
    for (const char *tab : tabs) {
        auto button = widgets::button(host.kit(), tab, [] {});
        button->set_h_size_flags(EXPAND_FILL);
        row->add_child(std::move(button));
    }
    return row;
}
} // namespace

void build_page(MainScreen &host, VBoxContainer &page) {
    page.add_child(tab_row(host, "ShopTabStrip", {"SUMMON", "PACKS", "KEYS"}));
    page.add_child(tab_row(host, "ShopSubTabs", {"EQUIPMENT", "RELICS"}));
    // Names count from zero and texts from one: "Card0" reads "Offer 1".
    for (int i = 0; i < CARDS; ++i) {
        auto *card = page.make_child<PanelContainer>("Card" + std::to_string(i));
        card->add_theme_stylebox_override(
            "panel", ui_kit::flat(Color::bytes(0x2e, 0x22, 0x19), Color::bytes(0x6e, 0x52, 0x35), 2, 6));
        card->set_custom_minimum_size({0, 96});
        card->add_child(
            ui_kit::label(host, "Offer " + std::to_string(i + 1), ui_kit::FONT_BODY, ui_kit::BONE));
    }
    auto *count =
        static_cast<Label *>(page.add_child(ui_kit::label(host, "0", ui_kit::FONT_BODY, ui_kit::GOLD)));
    count->set_name("SealEmberCount");
}

void install(AtlasMain &host) {
    host.set_page_builder(ROUTE, build_page);
}

void dress(AtlasMain &host) {
    install(host);
    AtlasMain *screen = &host;
    host.page_rebuilt.connect([screen] {
        // Waits through rebuilds until play has begun and another page is showing. The mark is set
        // before navigating, so the rebuild that navigation brings, and later ones, do not send
        // the player back here.
        if (!screen->started() || screen->page_index() == ROUTE || screen->has_meta("page_cache_scene"))
            return;
        screen->set_meta("page_cache_scene", true);
        // Navigation is deferred out of the rebuild signal. The scroll waits two more frames, so
        // the new page is in place and tall enough to scroll.
        screen->tree()->defer(screen, [screen] {
            screen->_navigate(ROUTE);
            screen->tree()->after_frames(screen, 2, [screen] {
                if (auto *scroll = dynamic_cast<ScrollContainer *>(screen->find("PageScroll")))
                    scroll->set_scroll_vertical(SCROLL);
            });
        });
    });
}

void show_window(AtlasMain &host) {
    // A window that can be reused ends the call here; otherwise it is filled first and marked for
    // reuse last, once its lines are complete.
    if (host.window_reuse("page_cache"))
        return;
    VBoxContainer *box = host._modal("PAGE CACHE");
    for (int i = 0; i < CARDS; ++i)
        box->add_child(ui_kit::label(host, "Line " + std::to_string(i + 1), ui_kit::FONT_BODY, ui_kit::BONE));
    host.window_park_mark("page_cache", box);
}

} // namespace page_cache_scene
