// Short-lived preview games: the hero's stats with an item worn in place of another, an arena
// snapshot. A preview shares the content database, holds a deep copy of the saved state and can
// never write: its file system refuses every write, it has no save path and saves are off.

#include "game/game_state.h"

namespace {

class RefusingFileSystem : public FileSystem {
public:
    std::optional<std::string> read_text(std::string_view) override { return std::nullopt; }
    FileResult write_text(std::string_view, std::string_view) override { return refuse(); }
    bool exists(std::string_view) override { return false; }
    FileResult copy(std::string_view, std::string_view) override { return refuse(); }
    FileResult remove(std::string_view) override { return refuse(); }
    FileResult rename(std::string_view, std::string_view) override { return refuse(); }
    FileResult sync_dir(std::string_view) override { return refuse(); }
    std::optional<std::vector<std::string>> list(std::string_view) override { return std::nullopt; }
    std::optional<int64_t> size(std::string_view) override { return std::nullopt; }
    std::optional<int64_t> mtime(std::string_view) override { return std::nullopt; }
    std::string absolute(std::string_view) override { return ""; }
    bool read_only() const override { return true; }

private:
    static FileResult refuse() { return FileResult::fail("A preview never writes."); }
};

// The file system must exist before the game state is built over it.
struct PreviewFiles {
    RefusingFileSystem files;
};

GameServices preview_services(const GameServices &main, FileSystem *files) {
    GameServices s = main;
    s.files = files;
    return s;
}

class PreviewGame : private PreviewFiles, public GameState {
public:
    explicit PreviewGame(const GameState &main)
        : GameState(preview_services(main.services(), &files), main.data) {}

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
    preview->auto_save_enabled = false;
    preview->save_path.clear();
    preview->defer_saves = false;
    preview->_is_preview = true;
    preview->state = state;
    preview->rng.set_state(rng.state());
    preview->_uid = _uid;
    preview->stat_hooks = stat_hooks;
    return preview;
}
