// The content loader over the shipped tables with one replaced by the input (its first byte names
// which, the rest is the text); when the content loads, a new character and two seconds of ticks.

#include "base/log.h"
#include "fuzz_world.h"
#include "save/crash_file_system.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// One function per table, so each table's seed (the shipped text, the same content for every table)
// reaches code of its own and the fuzzer keeps them all.
template <size_t N> [[gnu::noinline]] const std::string &table() {
    return fuzz_world::tables()[N];
}

template <size_t... N> const std::string &table_named(uint8_t byte, std::index_sequence<N...>) {
    const size_t index = byte % sizeof...(N);
    const std::string *name = nullptr;
    ((index == N ? (name = &table<N>(), 0) : 0), ...);
    return *name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return -1;
    log_line::TestSink quiet;
    fuzz_world::ReplacedTable pack(fuzz_world::shipped(),
                                   table_named(data[0], std::make_index_sequence<fuzz_world::TABLE_COUNT>()),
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
