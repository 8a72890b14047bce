// Two games on one emulated server file: each process writes through its own SQLite connection, one
// is killed in the middle of a write, and the file stays whole for the other and for a later start.
// Every wait is on a pipe or a process's exit, never on the clock.

#include "cloud/sqlite_store.h"
#include "support/store_engines.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

extern char **environ;

namespace {

// One `dravik_store_writer` process, its standard input and output on pipes.
class Writer {
public:
    Writer(const std::string &file, const std::string &name, int count, bool hold = false) {
        // A writer that never started reads as closed output and an exit that never came.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = {STORE_WRITER, file, name, std::to_string(count)};
        if (hold)
            args.push_back("hold");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, STORE_WRITER, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Writer() {
        if (pid_ > 0)
            kill();
        ::close(in_);
        ::close(out_);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The next line it printed; "" once its output closed.
    std::string line() {
        for (;;) {
            if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string got = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return got;
            }
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return "";
            buffer_.append(chunk, size_t(n));
        }
    }
    // Reads lines up to `wanted`; false when the output closed first.
    bool wait_for(const std::string &wanted) {
        for (std::string got = line(); !got.empty(); got = line())
            if (got == wanted)
                return true;
        return false;
    }
    // SIGKILL, whatever it is doing.
    void kill() {
        // Never a signal to -1: that would reach every process of the user.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Its exit status once it ends by itself (-1: it did not exit).
    int finish() {
        if (pid_ <= 0)
            return -1;
        int status = 0;
        const bool exited = waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status);
        pid_ = -1;
        return exited ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

// The rows a writer committed, which must be 0 to `last` with nothing missing and nothing after.
void expect_whole(ServerStore &store, const std::string &name, int64_t at_least) {
    SCOPED_TRACE(name);
    const std::optional<Dict> head = store.get("writers/" + name);
    ASSERT_TRUE(head);
    const int64_t last = json::whole(*head, "last", -1);
    EXPECT_GE(last, at_least);
    const std::vector<Dict> rows = store.rows("writers/" + name + "/rows");
    ASSERT_EQ(int64_t(rows.size()), last + 1) << "no row without its head, nor a head without its row";
    for (int64_t i = 0; i <= last; ++i)
        EXPECT_EQ(json::whole(rows[size_t(i)], "i", -1), i);
}

TEST(TwoProcessStore, AGameKilledInsideItsTransactionLeavesTheFileWholeForTheOther) {
    test_support::SqliteEngine engine;
    std::unique_ptr<ServerStore> mine = engine.open();
    ASSERT_TRUE(mine);
    {
        Writer a(engine.file(), "a", 3, true);
        ASSERT_TRUE(a.wait_for("inside")) << "the first game holds a write open";
        a.kill();
    }
    Writer b(engine.file(), "b", 5);
    ASSERT_TRUE(b.wait_for("wrote 4"));
    EXPECT_EQ(b.finish(), 0);
    // The killed game's open write is gone; what it committed, and all the other wrote, stays.
    expect_whole(*mine, "a", 2);
    expect_whole(*mine, "b", 4);
    std::string error;
    EXPECT_TRUE(SqliteStore::open(engine.file(), &error)) << "a later start reads every page: " << error;
}

TEST(TwoProcessStore, TwoGamesWritingAtOnceStayWholeWhenOneIsKilledMidWrite) {
    test_support::SqliteEngine engine;
    ASSERT_TRUE(engine.open());
    // The endless one goes quiet after its step 20 and writes on until it is killed.
    Writer endless(engine.file(), "endless", 0);
    ASSERT_TRUE(endless.wait_for("wrote 20"));
    Writer counted(engine.file(), "counted", 200);
    // Both write at once until the counted one is done; the other is then killed wherever it is.
    ASSERT_TRUE(counted.wait_for("wrote 199"));
    EXPECT_EQ(counted.finish(), 0);
    endless.kill();
    std::string error;
    std::unique_ptr<SqliteStore> after = SqliteStore::open(engine.file(), &error);
    ASSERT_TRUE(after) << error;
    expect_whole(*after, "endless", 20);
    expect_whole(*after, "counted", 199);
    // And the file takes new writes from a game started after the kill.
    Writer next(engine.file(), "next", 2);
    ASSERT_TRUE(next.wait_for("wrote 1"));
    EXPECT_EQ(next.finish(), 0);
}

} // namespace
