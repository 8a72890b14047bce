// Loading a save: choosing the best copy on disk and making it the live state.

#include "game/game_state.h"
#include "save/save_writer.h"

// The least load: the accepted copy of highest generation among the save file, `.tmp` and `.bak`
// (ties go to the earlier), without recovery, migration copies or the offline step.
Dict GameState::load_game(bool /*calculate_offline*/, int64_t /*now*/) {
    wait_for_save();
    if (_save_pending && !state.empty())
        flush_deferred_save();
    FileSystem &files = *services().files;
    bool any = false;
    Dict chosen;
    bool from_copy = false;
    const std::string paths[] = {save_path, save_path + ".tmp", save_path + ".bak"};
    for (int i = 0; i < 3 && !save_path.empty(); ++i) {
        any = any || files.exists(paths[i]);
        Dict read = _read_save(paths[i]);
        if (read.empty())
            continue;
        if (chosen.empty() || json::whole(read, "generation") > json::whole(chosen, "generation")) {
            chosen = std::move(read);
            from_copy = i > 0;
        }
    }
    if (chosen.empty()) {
        last_error =
            any ? "Your save and backup are invalid. You can create a new character." : "No save yet.";
        Dict r;
        r["ok"] = false;
        r["message"] = last_error;
        r["corrupt"] = any;
        return r;
    }
    state = std::move(chosen["state"].get_object());
    generation = json::whole(chosen, "generation");
    _uid = json::whole(state, "uid_counter");
    rng.set_state_text(json::text(state, "rng_state"));
    _idle_combat();
    _recalculate();
    last_error.clear();
    Dict extra;
    extra["restored"] = from_copy;
    return _result(true, from_copy ? "Backup save restored." : "Your character has returned.", extra);
}
