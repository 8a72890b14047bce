#include "ui/adventure_story_map.h"

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/dungeons.h"
#include "progression/dungeons_ui.h"
#include "progression/morvane_chronicle_ui.h"
#include "progression/sealed_mine_ui.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/wanted_ui.h"

AdventureStoryMap *AdventureStoryMap::open(ScreenHost &host) {
    GameState *game = host.game();
    if (!game)
        return nullptr;
    host._close_modal();
    if (AdventureStoryMap *back = reattach(host))
        return back;
    for (Node *old : host.children())
        if (auto *map = dynamic_cast<AdventureStoryMap *>(old); map && !map->queued_for_freeing())
            map->close();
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
                        m->close();
                });
            },
            false, 360, 72);
        button->set_name("MapEntry_" + id);
        button->set_h_size_flags(SizeFlags{Place::Center, false});
        column->add(std::move(button));
    }
    auto wanted = host._small_button(
        "Wanted Hunts",
        [h, self] {
            wanted_ui::show(*h, 0, -1, [self] {
                if (auto *m = self.as<AdventureStoryMap>())
                    m->close();
            });
        },
        false, 360, 72);
    wanted->set_name("MapEntry_wanted");
    wanted->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add(std::move(wanted));
    auto mine = host._small_button(
        "Sealed Mine", [h] { SealedMineScreen::open(*h); }, false, 360, 72);
    mine->set_name("MapEntry_sealed_mine");
    mine->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add(std::move(mine));
    auto chronicle = host._small_button(
        "Chronicle", [h] { morvane_chronicle_ui::show(*h); }, false, 360, 72);
    chronicle->set_name("MapEntry_chronicle");
    chronicle->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add(std::move(chronicle));
    made->built_sig_ = view_signature(host);
    made->set_process(true);
    host.add(std::move(made));
    host.set_host_mark(HOST_MARK, map);
    return map;
}

std::string AdventureStoryMap::view_signature(ScreenHost &host) {
    const GameState *game = host.game();
    if (!game)
        return "";
    std::string sig;
    for (const dungeons::Dungeon &d : dungeons::catalogue(*game).dungeons) {
        if (d.kind == dungeons::Kind::WorldBoss || !dungeons::unlocked(*game, d.id))
            continue;
        sig += d.id + ":" + std::to_string(dungeons::entries_left(*game, d.id)) + ":" +
               std::to_string(dungeons::free_left(*game, d.id)) + ";";
    }
    return sig;
}

AdventureStoryMap *AdventureStoryMap::reattach(ScreenHost &host) {
    AdventureStoryMap *map = nullptr;
    for (Node *child : host.children())
        if (auto *m = dynamic_cast<AdventureStoryMap *>(child); m && m->parked_ && !m->queued_for_freeing())
            map = m;
    if (!map)
        return nullptr;
    host.set_host_mark(PARKED_MARK, nullptr);
    if (map->built_sig_ != view_signature(host)) {
        map->close();
        return nullptr;
    }
    map->parked_ = false;
    map->host_ = &host;
    map->set_visible(true);
    map->set_process(true);
    if (auto *scroll = dynamic_cast<ScrollContainer *>(map->find_child("AdventureMapScroll")))
        scroll->set_scroll_vertical(0.0f);
    host.set_host_mark(HOST_MARK, map);
    return map;
}

void AdventureStoryMap::leave() {
    if (!park())
        close();
}

bool AdventureStoryMap::park() {
    if (parked_)
        return true;
    if (!host_ || parent() != host_ || queued_for_freeing())
        return false;
    ScreenHost &host = *host_;
    for (Node *child : host.children())
        if (auto *other = dynamic_cast<AdventureStoryMap *>(child); other && other != this && other->parked_)
            other->close();
    host.set_host_mark(HOST_MARK, nullptr);
    host.set_host_mark(PARKED_MARK, this);
    parked_ = true;
    set_process(false);
    set_visible(false);
    return true;
}

void AdventureStoryMap::close() {
    if (host_)
        host_->set_host_mark(parked_ ? PARKED_MARK : HOST_MARK, nullptr);
    host_ = nullptr;
    parked_ = false;
    if (!queued_for_freeing())
        queue_free();
}

void AdventureStoryMap::process(double /*dt*/) {
    if (host_ && host_->page_index() != ROUTE)
        leave();
}

bool AdventureStoryMap::handle_notification(Notice notice) {
    SealedMineScreen *mine = host_ ? SealedMineScreen::on(*host_) : nullptr;
    return mine && mine->handle_notification(notice);
}
