// Loading a save folder whose save file is the input: as given (the envelope checks), and beside it as
// `.tmp` the same envelope with its checksum made true, so changed payloads reach the migrations and
// the saved-state check. The load runs as at start-up, offline step and its save included.

#include "base/log.h"
#include "fuzz_world.h"
#include "save/crash_file_system.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // One content database for the run: loading it for every input would cost more than the load.
    static const std::shared_ptr<const ContentDB> content =
        std::make_shared<const ContentDB>(fuzz_world::shipped());
    const std::string save = GameState::SAVE_FILE_NAME;
    const std::string given(reinterpret_cast<const char *>(data), size);
    std::map<std::string, std::string> folder{{save, given}};
    if (std::optional<std::string> fixed = fuzz_world::with_true_checksum(given); fixed && *fixed != given)
        folder[save + ".tmp"] = *fixed;

    log_line::TestSink quiet;
    crash_test::CrashFileSystem files(folder);
    fuzz_world::Clocks clocks;
    GameState game(fuzz_world::services(files, fuzz_world::shipped(), clocks), content);
    game.load_game(true);
    return 0;
}
