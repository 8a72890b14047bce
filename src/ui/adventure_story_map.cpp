#include "ui/adventure_story_map.h"

#include "game/game_state.h"
#include "progression/dungeons.h"
#include "progression/morvane_chronicle.h"
#include "progression/sealed_mine_ui.h"
#include "progression/wanted_hunts.h"
#include "ui/hero_portrait.h"
#include "ui/screen_host.h"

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
    made->host = &host;
    AdventureStoryMap *map = made.get();
    made->built_sig_ = view_signature(host);
    made->set_process(true);
    host.add(std::move(made));
    host.set_host_mark(HOST_MARK, map);
    map->_map();
    return map;
}

std::string AdventureStoryMap::view_signature(ScreenHost &host) {
    const GameState *game = host.game();
    if (!game)
        return "";
    std::string sig = hero_portrait::gender_of(game->state()) + ";";
    for (std::string_view id : adventure_map::LIVE) {
        sig += std::string(id) + ":" + (dungeons::unlocked(*game, id) ? "1" : "0") + ":" +
               std::to_string(dungeons::entries_left(*game, id)) + ":" +
               std::to_string(dungeons::free_left(*game, id)) + ";";
    }
    const size_t regions = wanted_hunts::content(*game).regions.size();
    for (size_t r = 0; r < regions && r < adventure_map::WANTED_PLACES.size(); ++r)
        sig += std::to_string(wanted_hunts::cleared(game->state(), int64_t(r))) +
               (wanted_hunts::region_open(*game, int64_t(r)) ? "o;" : "c;");
    for (const std::string &diff : morvane_chronicle::doc(*game).difficulties)
        sig += std::to_string(morvane_chronicle::cleared_count(game->state(), diff)) + ",";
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
    map->host = &host;
    map->set_visible(true);
    map->set_process(true);
    map->_dismiss();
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
    if (!host || parent() != host || queued_for_freeing())
        return false;
    ScreenHost &h = *host;
    for (Node *child : h.children())
        if (auto *other = dynamic_cast<AdventureStoryMap *>(child); other && other != this && other->parked_)
            other->close();
    h.set_host_mark(HOST_MARK, nullptr);
    h.set_host_mark(PARKED_MARK, this);
    parked_ = true;
    set_process(false);
    set_visible(false);
    return true;
}

void AdventureStoryMap::close() {
    if (host)
        host->set_host_mark(parked_ ? PARKED_MARK : HOST_MARK, nullptr);
    host = nullptr;
    parked_ = false;
    if (!queued_for_freeing())
        queue_free();
}

void AdventureStoryMap::process(double dt) {
    AdventureMap::process(dt);
    if (host && host->page_index() != ROUTE)
        leave();
}

void AdventureStoryMap::add_doors() {
    ScreenHost *h = host;
    _add_door(_icon_button(
        "MapEntry_sealed_mine", "assets/presentation/map_v2/icons/mine.png", "Sealed Mine",
        [h] { SealedMineScreen::open(*h); }, "MINE"));
}

bool AdventureStoryMap::handle_notification(Notice notice) {
    SealedMineScreen *mine = host ? SealedMineScreen::on(*host) : nullptr;
    return mine && mine->handle_notification(notice);
}
