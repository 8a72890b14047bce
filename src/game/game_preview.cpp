// Short-lived preview games: the hero's stats with an item worn in place of another, an arena
// snapshot. A preview shares the content database, holds a deep copy of the saved state and can
// never write: its file system refuses every write, it has no save path and saves are off.

#include "game/game_state.h"

namespace {

// The file system must exist before the game state is built over it.
struct PreviewFiles {
    EmptyFileSystem files{"A preview never writes."};
};

GameServices preview_services(const GameServices &main, FileSystem *files) {
    GameServices s = main;
    s.files = files;
    return s;
}

class PreviewGame : private PreviewFiles, public GameState {
public:
    explicit PreviewGame(const GameState &main)
        : GameState(preview_services(main.services(), &files), main.data()) {}

    Dict save_game(bool /*update_clock*/) override {
        Dict r;
        r["ok"] = false;
        r["message"] = "";
        return r;
    }
    bool record_foreground_presence(int64_t /*now*/) override { return false; }
};

} // namespace

std::unique_ptr<GameState> GameState::make_preview() const {
    auto preview = std::make_unique<PreviewGame>(*this);
    preview->set_auto_save_enabled(false);
    preview->set_save_path("");
    preview->set_defer_saves(false);
    preview->_is_preview = true;
    preview->state() = state();
    preview->rng().set_state(rng().state());
    preview->_uid = _uid;
    preview->stat_hooks_ = stat_hooks_;
    // A mantle quote's probes recalculate with this game's own mantle rules.
    preview->slots_.borrow_lent(slots_);
    return preview;
}
