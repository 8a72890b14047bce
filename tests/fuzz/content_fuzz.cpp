// The content loader over the shipped tables with one replaced by the input (its first byte names
// which, the rest is the text); when the content loads, a new character and two seconds of ticks.

#include "base/log.h"
#include "fuzz_world.h"
#include "save/crash_file_system.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return -1;
    const std::vector<std::string> &tables = fuzz_world::tables();
    log_line::TestSink quiet;
    fuzz_world::ReplacedTable pack(fuzz_world::shipped(), tables[data[0] % tables.size()],
                                   std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    auto content = std::make_shared<const ContentDB>(pack);
    if (!content->errors.empty())
        return 0;
    crash_test::CrashFileSystem files;
    fuzz_world::Clocks clocks;
    GameState game(fuzz_world::services(files, pack, clocks), content);
    std::string root;
    for (const auto &entry : content->classes)
        if (entry.value().is_object() && json::whole(entry.value().get_object(), "tier", -1) == 0) {
            root = std::string(entry.key());
            break;
        }
    if (root.empty() || !json::flag(game.new_game("female", root), "ok"))
        return 0;
    for (int frame = 0; frame < 120; ++frame) {
        clocks.clock.advance_ms(1000.0 / 60.0);
        game.tick(1.0 / 60.0);
    }
    return 0;
}
