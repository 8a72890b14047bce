/*
 * Reads a recorded reply from the game's pack and, once play runs, ends the opening story and
 * starts a duel from the reply; a missing reply or a refused start is only logged.
 */
#include "debug/arena_duel_scene.h"

#include "base/files.h"
#include "base/log.h"
#include "debug/host_scene.h"
#include "game/game_state.h"
#include "shell/atlas_main.h"
#include "trials/arena_duel.h"
#include "ui/host_session.h"

namespace arena_duel_scene {

// A missing file and text that does not parse both give an empty Dict, so the caller needs one
// test for either.
Dict recorded_reply(FileSystem &pack) {
    const std::optional<std::string> text = pack.read_text(REPLY_PATH);
    if (!text)
        return {};
    json::Parsed parsed = json::parse_object(*text);
    return parsed.ok() ? parsed.value.get_object() : Dict{};
}

void dress(AtlasMain &host) {
    host_scene::when_playing(host, [&host](GameState &game) {
        host._finish_story_scene("skipped");
        FileSystem *pack = host.services().pack;
        const Dict reply = pack ? recorded_reply(*pack) : Dict{};
        if (reply.empty()) {
            log_line::info("SCENE", "arena_duel: no recorded reply at scenes/arena_duel_reply.json");
            return;
        }
        const Dict started = arena_duel::start(game, reply);
        if (!json::flag(started, "ok"))
            log_line::info("SCENE", "arena_duel: " + json::text(started, "message"));
    });
}

} // namespace arena_duel_scene
