#include "ui/adventure_story_map.h"

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/dungeons.h"
#include "progression/dungeons_ui.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

AdventureStoryMap *AdventureStoryMap::open(ScreenHost &host) {
    GameState *game = host.game();
    if (!game)
        return nullptr;
    host._close_modal();
    if (Node *old = host.find_child("AdventureMapPrototype"))
        if (auto *map = dynamic_cast<AdventureStoryMap *>(old))
            map->leave();
    auto made = std::make_unique<AdventureStoryMap>();
    made->host_ = &host;
    made->set_anchors_preset(LayoutPreset::FullRect);
    made->set_z_index(Z);
    auto *backdrop = made->make_child<ColorRect>("AdventureMapBackdrop");
    backdrop->set_color(Color::bytes(0x14, 0x10, 0x0c));
    backdrop->set_anchors_preset(LayoutPreset::FullRect);
    // The entries scroll on a short screen.
    auto *scroll = made->make_child<ScrollContainer>("AdventureMapScroll");
    scroll->set_anchors_preset(LayoutPreset::FullRect);
    scroll->set_horizontal_mode(ScrollMode::Off);
    auto *column = scroll->make_child<VBoxContainer>("AdventureMapEntries");
    column->set_h_size_flags(EXPAND_FILL);
    column->add_theme_constant_override("separation", 16);
    AdventureStoryMap *map = made.get();
    NodeRef self(map);
    ScreenHost *h = &host;
    for (const dungeons::Dungeon &d : dungeons::catalogue(*game).dungeons) {
        if (d.kind == dungeons::Kind::WorldBoss || !dungeons::unlocked(*game, d.id))
            continue;
        const std::string id = d.id;
        auto button = host._small_button(
            d.name,
            [h, id, self] {
                dungeons_ui::show(*h, id, [self] {
                    if (auto *m = self.as<AdventureStoryMap>())
                        m->leave();
                });
            },
            false, 360, 72);
        button->set_name("MapEntry_" + id);
        button->set_h_size_flags(SizeFlags{Place::Center, false});
        column->add(std::move(button));
    }
    made->set_process(true);
    host.add(std::move(made));
    host.set_host_mark(HOST_MARK, map);
    return map;
}

void AdventureStoryMap::leave() {
    if (host_)
        host_->set_host_mark(HOST_MARK, nullptr);
    host_ = nullptr;
    queue_free();
}

void AdventureStoryMap::process(double /*dt*/) {
    if (host_ && host_->page_index() != ROUTE)
        leave();
}

bool AdventureStoryMap::handle_notification(Notice /*notice*/) {
    return false;
}
