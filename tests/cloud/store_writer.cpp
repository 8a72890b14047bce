// A second game on one store, for the two-process test: it writes through the emulated server's
// SQLite store and says on its standard output what it committed, a line at a time.
//
//   dravik_store_writer FILE NAME COUNT [hold]
//
// Each step is one transaction of two documents, `writers/NAME/rows/<i>` and `writers/NAME` with
// `last` = i, and prints "wrote <i>" once committed; COUNT 0 writes until the process is killed and
// prints only its first `QUIET_AFTER` steps, so a full pipe never stops it between two writes.
// With `hold`, after COUNT steps it opens one more transaction, writes its row, prints "inside" and
// waits for its standard input to close, so a test can kill it in the middle of a write.

#include "cloud/sqlite_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int64_t QUIET_AFTER = 20;

bool writer_step(ServerStore &store, const std::string &name, int64_t i) {
    return store.transaction([&] {
        return store.put("writers/" + name + "/rows/" + std::to_string(i), Dict{{"i", i}}) &&
               store.put("writers/" + name, Dict{{"last", i}});
    });
}

void writer_say(const std::string &line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4)
        return 2;
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(argv[1], &error);
    if (!store) {
        std::fprintf(stderr, "store_writer: %s\n", error.c_str());
        return 3;
    }
    const std::string name = argv[2];
    const int64_t count = std::atoll(argv[3]);
    const bool hold = argc > 4 && std::string(argv[4]) == "hold";
    writer_say("ready");
    for (int64_t i = 0; count == 0 || i < count; ++i) {
        if (!writer_step(*store, name, i)) {
            std::fprintf(stderr, "store_writer: step %lld: %s\n", static_cast<long long>(i),
                         store->last_error().c_str());
            return 4;
        }
        if (count != 0 || i <= QUIET_AFTER)
            writer_say("wrote " + std::to_string(i));
    }
    if (hold) {
        store->transaction([&] {
            if (!store->put("writers/" + name + "/rows/" + std::to_string(count), Dict{{"i", count}}))
                return false;
            writer_say("inside");
            char c;
            while (::read(0, &c, 1) > 0) {
            }
            return false;
        });
    }
    return 0;
}
