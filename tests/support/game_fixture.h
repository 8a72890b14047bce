#pragma once
// A game state over a scratch data folder, a fault-injecting file system, hand-driven clocks and the
// shipped packaged root, with recorders for its signals.

#include "base/clock.h"
#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "game/game_state.h"
#include "save/migrations.h"
#include "save/save_writer.h"
#include "support/game_content.h"

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

// Puts the fight into a phase the way a restored snapshot does, so a test can start from any phase.
inline void put_phase(CombatState &combat, std::string_view phase) {
    Dict record = to_json(combat);
    record["phase"] = phase;
    combat = combat_state_from(record);
}

// A scratch folder removed again at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("dravik_game_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Holds every write of `.tmp` until released, so a test can act while a save is in flight.
class GatedFileSystem : public FileSystem {
public:
    explicit GatedFileSystem(FileSystem &inner) : inner_(inner) {}
    void close_gate() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open_gate() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // Blocks until a writer waits at the gate.
    void wait_for_writer() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return waiting_ > 0; });
    }

    std::optional<std::string> read_text(std::string_view p) override { return inner_.read_text(p); }
    FileResult write_text(std::string_view p, std::string_view c) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            cv_.notify_all();
            cv_.wait(lock, [&] { return open_; });
            --waiting_;
        }
        return inner_.write_text(p, c);
    }
    bool exists(std::string_view p) override { return inner_.exists(p); }
    FileResult copy(std::string_view a, std::string_view b) override { return inner_.copy(a, b); }
    FileResult remove(std::string_view p) override { return inner_.remove(p); }
    FileResult rename(std::string_view a, std::string_view b) override { return inner_.rename(a, b); }
    FileResult sync_dir(std::string_view d) override { return inner_.sync_dir(d); }
    std::optional<std::vector<std::string>> list(std::string_view d) override { return inner_.list(d); }
    std::optional<int64_t> size(std::string_view p) override { return inner_.size(p); }
    std::optional<int64_t> mtime(std::string_view p) override { return inner_.mtime(p); }
    std::string absolute(std::string_view p) override { return inner_.absolute(p); }

private:
    FileSystem &inner_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = true;
    int waiting_ = 0;
};

// An envelope as the writer makes it, for planting files on disk.
inline std::string envelope(const Dict &state, int64_t generation, bool good_checksum = true) {
    SaveJob job;
    job.generation = generation;
    save::_encode_job(job, state);
    if (good_checksum)
        return job.text;
    json::Parsed env = json::parse(job.text);
    env.value.get_object()["checksum"] = std::string(64, '0');
    return json::print_sorted(env.value).text;
}

// How many save rejections the sink caught.
inline int reject_lines(const log_line::TestSink &sink) {
    int n = 0;
    for (const std::string &line : sink.lines())
        n += line.starts_with("MORVANE_SAVE_REJECT ") ? 1 : 0;
    return n;
}

inline int64_t generation_of(FileSystem &files, std::string_view path) {
    auto text = files.read_text(path);
    if (!text)
        return -1;
    json::Parsed env = json::parse(*text);
    return env.ok() && env.value.is_object() ? json::whole(env.value.get_object(), "generation", -1) : -1;
}

// The test catalogue (game_content) in one packaged root for the whole test program: the default
// content of a GameFixture, so the saved-state check has classes, items and stages to judge by.
inline fixture::Root &test_root() {
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) { game_content(r); });
    return root;
}

// A saved state of a new character that passes the saved-state check over the test catalogue: the
// state a new game starts from, with the wallet a new game's summons would add.
inline Dict small_state() {
    Dict s = GameState::starting_state("female", "class_muhurcu");
    s["wallets"] = Dict{{"diamond", 0}};
    return s;
}

struct Recorded {
    std::vector<std::string> events;
    int changed = 0;
    std::vector<std::string> order;
    std::vector<std::pair<std::string, Dict>> combat;
};

class GameFixture {
public:
    explicit GameFixture(FileSystem *files_override = nullptr, FileSystem *pack_override = nullptr)
        : disk(scratch.str()), faulty(disk), pack(DRAVIK_PACK_DIR), server(clock) {
        services.files = files_override ? files_override : &faulty;
        services.pack = pack_override ? pack_override : &pack;
        services.clock = &clock;
        services.server_clock = &server;
        services.save_mode = &save_mode;
    }

    std::unique_ptr<GameState> make(std::shared_ptr<const ContentDB> data = nullptr) {
        auto game = std::make_unique<GameState>(services, std::move(data));
        watch(*game);
        return game;
    }
    void watch(GameState &game) {
        connections.push_back(game.event().connect([this](const std::string &m) {
            rec.events.push_back(m);
            rec.order.push_back("event");
        }));
        connections.push_back(game.changed().connect([this] {
            ++rec.changed;
            rec.order.push_back("changed");
        }));
        // Kept in the text form, as the logs print it.
        connections.push_back(game.combat_event().connect([this](const CombatEvent &event) {
            rec.combat.emplace_back(std::string(kind_of(event)), to_json(event));
        }));
    }

    ScratchDir scratch;
    RealFileSystem disk;
    FaultyFileSystem faulty;
    PackFileSystem pack;
    ManualClock clock;
    ServerClock server;
    SaveMode save_mode; // this fixture's "app": shared by every game state it makes
    GameServices services;
    Recorded rec;
    std::vector<ScopedConnection> connections;
};

} // namespace test_support
