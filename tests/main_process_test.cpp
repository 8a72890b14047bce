// The game as a process: its command line, its word on bad folders and content and when there is no
// display, and how fast it stops on SIGINT and SIGTERM. Each case starts `dravik` and reads what it
// prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Child copies the entries to build the environment
// of the process it starts.
extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a loaded machine under the sanitizers may be slow to start a process; only the time
// from a signal to the exit is held to a second.
constexpr double PATIENCE = 10.0;

// Variables set for the child (a null value unsets one).
using Env = std::vector<std::pair<std::string, const char *>>;

// What the test reads of the child: both its outputs, or its standard error alone.
enum class Read { Both, ErrorsOnly };

// One run of the program, with its output collected through a pipe. The constructor starts it,
// wait_for and wait_exit read until something happens or time runs out, and the destructor ends
// whatever still runs. It owns the process and the read end of the pipe, hence no copying.
class Child {
public:
    // Builds the environment and the argument list, then spawns with the outputs redirected. A
    // failure leaves pid_ at -1, so callers have to check started() before anything else.
    Child(const std::vector<std::string> &args, const Env &env, Read read = Read::Both) {
        std::vector<std::string> entries;
        for (char **e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            // The "=" belongs to the comparison: without it, replacing a variable would also drop
            // others whose names merely begin with the same letters.
            for (const auto &[name, value] : env)
                replaced |= entry.rfind(name + "=", 0) == 0;
            if (!replaced)
                entries.push_back(entry);
        }
        // A null value adds nothing, and the inherited entry was dropped above, so the variable is
        // unset in the child.
        for (const auto &[name, value] : env)
            if (value)
                entries.push_back(name + "=" + value);
        // These pointers lead into the strings of `entries`, so that vector must be complete by
        // now: growing it later could move the strings and leave the pointers dangling.
        std::vector<char *> envp;
        for (std::string &e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        // By convention the first argument is the program itself; the case's own arguments follow
        // it.
        std::vector<std::string> argv_text = {DRAVIK_EXE};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : argv_text)
            argv.push_back(a.data());
        // Both arrays are passed without a length, so a null pointer has to mark their end.
        argv.push_back(nullptr);

        int fds[2];
        // Close-on-exec keeps the pipe's original descriptors out of the new program. The copies
        // made by dup2 below do not carry the flag, so its outputs stay open.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With Both, the two outputs share one pipe and arrive as one text. With ErrorsOnly,
        // standard output goes to /dev/null, so whatever is read was written to standard error.
        if (read == Read::Both)
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        // The call returns an error number and then leaves the pid unspecified, so it is set back
        // to -1 for started() and the destructor.
        if (posix_spawn(&pid_, DRAVIK_EXE, &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end: while it is open, the pipe never reports its end
        // and wait_exit could only time out.
        close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        // Runs when a test gives up early, as a failed ASSERT does. The kill is followed by a wait
        // so that no zombie remains. A process already reaped is left alone, since its pid may
        // belong to another by then.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string &output() const { return output_; }

    // Reads until `needle` has been printed; false when the output ends or time runs out first.
    bool wait_for(const std::string &needle, double seconds) {
        // One deadline covers all the reads, so a child that keeps printing cannot stretch the
        // wait.
        auto until = deadline(seconds);
        // Searches everything collected so far, so a text split over two reads is found, and so is
        // one that came in during an earlier wait.
        while (output_.find(needle) == std::string::npos)
            if (!read_some(until))
                return false;
        return true;
    }
    // Reads until the output ends (the process is gone), then reaps it; nullopt when time runs out.
    std::optional<int> wait_exit(double seconds) {
        auto until = deadline(seconds);
        while (read_some(until)) {
        }
        // read_some returns false both at the end and on time out; only eof_ tells them apart.
        if (!eof_)
            return std::nullopt;
        int status = 0;
        // This wait has no time limit. It relies on the end of the output meaning that the process
        // is exiting, and so is reached only after eof_.
        if (waitpid(pid_, &status, 0) != pid_)
            return std::nullopt;
        reaped_ = true;
        // The raw wait status, not the exit code; describe() turns it into words.
        return status;
    }

private:
    static Clock::time_point deadline(double seconds) {
        // The cast is needed because seconds held in a double do not convert to the clock's whole
        // ticks by themselves.
        return Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    // One read, waiting at most until `until`; false at the end of the output or on time out.
    bool read_some(Clock::time_point until) {
        if (eof_)
            return false;
        // Rounded down to whole milliseconds, so with 0.9 ms left this is 0 and counts as time
        // out. That also keeps a negative number from poll, which would take it as no limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{out_, POLLIN, 0};
        int ready = poll(&p, 1, int(left));
        // An interrupted call is no failure: true sends the caller round again, and the deadline
        // is checked anew there.
        if (ready < 0 && errno == EINTR)
            return true;
        if (ready <= 0)
            return false;
        char buf[4096];
        // Does not block, as poll has reported data or a hang-up. After a hang-up with nothing
        // left to read it returns 0, which is the end of the output.
        ssize_t n = read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            return true;
        // A read error is treated like the end, so that the callers' loops stop.
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        output_.append(buf, size_t(n));
        return true;
    }

    // -1 as long as no process was started; the destructor then has nothing to kill.
    pid_t pid_ = -1;
    int out_ = -1;
    bool eof_ = false;
    // Set once waitpid has collected the process; from then on the pid must not be signalled.
    bool reaped_ = false;
    std::string output_;
};

// Statuses are compared as these words, so a failure reads "exit 2" or names the signal that ended
// the process instead of showing a bare number.
std::string describe(int status) {
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Counts line ends, so a last line without one is not counted.
int line_count(const std::string &text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// Gives each test a fresh folder, named after the test process and removed at the end, and the
// environment that every child is started with.
class DravikProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dravik_process_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every run: the dummy video driver, no sound, saves in the test's folder.
    Env env(bool force_window) const {
        // The order matters: tests replace the video driver as element 0 and the save folder as
        // the last element. The null for the window switch unsets it even if the caller's shell
        // has it set.
        return {{"SDL_VIDEODRIVER", "dummy"},
                {"SDL_AUDIODRIVER", "dummy"},
                {"DRAVIK_FORCE_WINDOW", force_window ? "1" : nullptr},
                {"DRAVIK_DATA_DIR", data_dir_.c_str()}};
    }
    std::string path(const char *name) const { return (dir_ / name).string(); }

    fs::path dir_;
    // Lies outside dir_, so TearDown leaves it. env() hands out a pointer into this string, so it
    // must not change while such an Env is in use.
    std::string data_dir_ = (fs::temp_directory_path() / "dravik_process_data").string();
};

TEST_F(DravikProcess, CommandLineDoesWhatItSays) {
    struct Case {
        const char *what;
        std::vector<std::string> args;
        // The exit code: in this table 2 goes with a command line that is refused, 0 with a run
        // that does its work.
        int status;
        const char *says;        // printed, when not null
        const char *writes = ""; // a picture it must write (name in the test folder)
    };
    const std::string png = path("shot.png");
    const std::string upper = path("SHOT.PNG");
    const std::string window = path("window.png");
    // Each row is one run. Where `says` is null only the exit code counts, and the picture if one
    // is named.
    const Case cases[] = {
        {"unknown option", {"--no-such-option"}, 2, "dravik: unknown option --no-such-option\nusage: dravik"},
        {"--frames without a value",
         {"--headless", "--frames"},
         2,
         "--frames needs a whole number of at least 1"},
        {"--frames 0", {"--headless", "--frames", "0"}, 2, "at least 1, not \"0\""},
        {"--frames negative", {"--headless", "--frames", "-3"}, 2, "at least 1, not \"-3\""},
        {"--frames not whole", {"--headless", "--frames", "2.5"}, 2, "at least 1, not \"2.5\""},
        {"--frames too large",
         {"--headless", "--frames", "99999999999"},
         2,
         "--frames 99999999999 is too large"},
        {"--frames far too large", {"--frames", "99999999999999999999999"}, 2, "is too large"},
        {"--shot empty", {"--headless", "--shot", ""}, 2, "--shot needs a file name"},
        {"--shot without a value", {"--headless", "--shot"}, 2, "--shot needs a file name"},
        {"--shot not a PNG", {"--headless", "--shot", path("shot.jpg")}, 2, "must end in .png"},
        {"--size too small", {"--headless", "--size", "8x8"}, 2, "--size needs WxH, each from 16 to 8192"},
        {"--size half", {"--headless", "--size", "720x"}, 2, "--size needs WxH"},
        {"unknown scene", {"--headless", "--scene", "nope"}, 2, "no scene named nope; known:"},
        {"--help", {"--help"}, 0, "usage: dravik"},
        {"--help names the language switch", {"--help"}, 0, "--language CODE"},
        {"--language without a code", {"--headless", "--language"}, 2, "--language needs one of en tr es"},
        {"--language with an unknown code", {"--headless", "--language", "xx"}, 2, "--language needs one of"},
        {"--language plays the run in it",
         {"--headless", "--frames", "120", "--language", "de"},
         0,
         "current=de"},
        {"--help names the development switch", {"--help"}, 0, "--dev "},
        {"--dev dumps the layout", {"--headless", "--frames", "3", "--dev"}, 0, "DRAVIK_LAYOUT\t720\t1280\t"},
        {"--dev counts the frames", {"--headless", "--frames", "3", "--dev"}, 0, "DRAVIK_FRAMES\t3\t"},
        {"--help names the screenshot tour", {"--help"}, 0, "--screen-tour "},
        // Without a saved game no tour begins, so the counted frames end the run either way.
        {"--screen-tour is known", {"--headless", "--frames", "2", "--screen-tour"}, 0, nullptr},
        {"--screen-tour after --", {"--headless", "--frames", "2", "--", "--screen-tour"}, 0, nullptr},
        {"headless frames and shot", {"--headless", "--frames", "2", "--shot", png}, 0, nullptr, "shot.png"},
        {"shot name in capitals", {"--headless", "--shot", upper}, 0, nullptr, "SHOT.PNG"},
        {"frames and shot in a window", {"--frames", "3", "--shot", window}, 0, nullptr, "window.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A picture left by an earlier run must not pass for this one's.
        if (*c.writes)
            fs::remove(dir_ / c.writes);
        // The forced window lets the row without --headless open one on the dummy driver.
        Child child(c.args, env(true));
        ASSERT_TRUE(child.started());
        std::optional<int> status = child.wait_exit(PATIENCE);
        // Stops the test here, because the next line reads the value in `status`.
        ASSERT_TRUE(status) << "still running; printed:\n" << child.output();
        // A wait status holds the exit code in its second byte, so 2 becomes 512 and both sides
        // read "exit 2". A child killed by a signal gives different words and fails.
        EXPECT_EQ(describe(*status), describe(c.status << 8)) << child.output();
        if (c.says) {
            EXPECT_NE(child.output().find(c.says), std::string::npos) << child.output();
        }
        if (*c.writes) {
            std::ifstream file(dir_ / c.writes, std::ios::binary);
            char magic[8] = {};
            // A PNG file starts with a byte that is not text, followed by the letters PNG, hence
            // the offset of 1. If the file is missing or too short, the buffer keeps its zeros and
            // the comparison fails.
            file.read(magic, 8);
            EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        }
    }
}

// --help names every scene the program accepts (the list an unknown scene is answered with) and
// every folder of the pack.
TEST_F(DravikProcess, HelpNamesEverySceneAndPackFolder) {
    // Asks for a scene that does not exist, because the refusal lists the ones that do.
    Child unknown({"--headless", "--scene", "nope"}, env(false));
    ASSERT_TRUE(unknown.started());
    ASSERT_TRUE(unknown.wait_exit(PATIENCE));
    const std::string &said = unknown.output();
    const size_t known = said.find("known:");
    ASSERT_NE(known, std::string::npos) << said;
    std::vector<std::string> scenes;
    std::string word;
    // Skips the 6 characters of "known:" and reads to the end of that line. The space added at the
    // end closes the last word: " game nope" would otherwise yield only "game".
    for (char c : said.substr(known + 6, said.find('\n', known) - known - 6) + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            // Reached only with letters collected, so several spaces in a row make no empty names.
            scenes.push_back(word);
            word.clear();
        }
    }
    // Guards the loop below: with an empty or cut list it would pass without checking much.
    EXPECT_GE(scenes.size(), 9u) << said;
    Child help({"--help"}, env(false));
    ASSERT_TRUE(help.started());
    ASSERT_TRUE(help.wait_exit(PATIENCE));
    for (const std::string &scene : scenes)
        EXPECT_NE(help.output().find(scene), std::string::npos) << scene;
    for (const char *folder : {"data/", "scenes/", "assets/", "assets/fonts/"})
        EXPECT_NE(help.output().find(folder), std::string::npos) << folder;
}

// The save folder comes from the command line or the environment.
TEST_F(DravikProcess, TheSaveFolderIsTheOneNamed) {
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // child starts. No folder can be made below a plain file, which gives the first row its
    // failure.
    std::ofstream(dir_ / "plain_file") << "not a folder";
    const std::string named = path("named_saves");
    struct Case {
        const char *what;
        std::vector<std::string> args;
        int status;
        const char *says;
        std::string made; // a folder the run leaves behind, empty
    };
    const Case cases[] = {
        {"a save folder that cannot be made",
         {"--headless", "--data-dir", path("plain_file") + "/saves"},
         1,
         "cannot make the save folder",
         ""},
        {"the named save folder", {"--headless", "--frames", "3", "--data-dir", named}, 0, nullptr, named},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each run, so a folder found afterwards was made by that run.
        fs::remove_all(named);
        Child child(c.args, env(false));
        ASSERT_TRUE(child.started());
        std::optional<int> status = child.wait_exit(PATIENCE);
        ASSERT_TRUE(status) << "still running; printed:\n" << child.output();
        EXPECT_EQ(describe(*status), describe(c.status << 8)) << child.output();
        if (c.says) {
            EXPECT_NE(child.output().find(c.says), std::string::npos) << child.output();
        }
        if (!c.made.empty()) {
            EXPECT_TRUE(fs::is_directory(c.made));
            EXPECT_TRUE(fs::is_empty(c.made)) << "nothing is written before a character exists";
        }
    }
    // Without --data-dir the environment's folder holds the saves.
    fs::remove_all(data_dir_);
    // No --data-dir here, so the folder can only come from DRAVIK_DATA_DIR, which env() sets. It
    // was removed just before, so its presence proves that this run made it.
    Child child({"--headless", "--frames", "2"}, env(false));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_exit(PATIENCE));
    EXPECT_TRUE(fs::is_directory(data_dir_));
}

// With the emulated server behind the plugin path, a server file that is not a store leaves the game
// offline with one line, as without the plugin: no server in memory takes uploads it would lose, and
// the file is not touched.
TEST_F(DravikProcess, AServerFileThatIsNoStorePlaysOfflineAndStaysAsItWas) {
    const fs::path data = dir_ / "bad_server";
    fs::create_directories(data);
    // Ordinary text, which cannot be opened as a database. It is kept here to be compared byte for
    // byte after the run.
    const std::string bytes = "a file some other program left under the server's name";
    std::ofstream(data / "emulated_server.sqlite3", std::ios::binary) << bytes;
    Child child({"--headless", "--frames", "20", "--emulated-plugin", "--data-dir", data.string()},
                env(false));
    ASSERT_TRUE(child.started());
    std::optional<int> status = child.wait_exit(PATIENCE);
    ASSERT_TRUE(status) << "still running; printed:\n" << child.output();
    EXPECT_EQ(describe(*status), "exit 0") << child.output();
    const std::string &said = child.output();
    const size_t off = said.find("server emulation off");
    ASSERT_NE(off, std::string::npos) << said;
    // Searches on from just behind the first find: a second one would mean that the message was
    // repeated.
    EXPECT_EQ(said.find("server emulation off", off + 1), std::string::npos) << "one line: " << said;
    EXPECT_EQ(said.find("emulated server registered"), std::string::npos) << said;
    EXPECT_EQ(said.find("write ok"), std::string::npos) << said;
    std::ifstream in(data / "emulated_server.sqlite3", std::ios::binary);
    // Read in binary and compared whole, so a file that was replaced, extended or cut would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
}

// A pack folder made from the built one: its folders linked in, less the paths left out; a path given
// a text holds that text. The folders on the way to either are made, their other entries linked.
struct PackSpec {
    // Paths relative to the pack, with "/" between the parts and none at the end, as mirror()
    // compares them: "assets/fonts", for example.
    std::vector<std::string> without;
    std::map<std::string, std::string> texts;
};

// Links whole entries where it can and goes down only where something below changes. Without
// "assets/fonts/DejaVuSans.ttf", for example, "assets" and "assets/fonts" become real folders
// holding links to their other entries, while "data" and "scenes" are one link each.
void mirror(const fs::path &from, const fs::path &to, const std::string &prefix, const PackSpec &spec) {
    fs::create_directories(to);
    // Tells whether a changed path lies below `rel`. The added "/" keeps a folder from matching a
    // neighbour whose name only begins the same way.
    auto under = [&](const std::string &rel) {
        for (const std::string &w : spec.without)
            if (w.rfind(rel + "/", 0) == 0)
                return true;
        for (const auto &[t, text] : spec.texts)
            if (t.rfind(rel + "/", 0) == 0)
                return true;
        return false;
    };
    for (const fs::directory_entry &entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        const std::string rel = prefix + name;
        // The built folder holds the whole build; a pack is only these three.
        if (prefix.empty() && name != "data" && name != "scenes" && name != "assets")
            continue;
        // A path with its own text must not be linked either: make_pack writes there later, and
        // writing through a link would overwrite the file in the built pack.
        if (std::find(spec.without.begin(), spec.without.end(), rel) != spec.without.end() ||
            spec.texts.count(rel))
            continue;
        if (under(rel))
            mirror(entry.path(), to / name, rel + "/", spec);
        else
            fs::create_symlink(entry.path(), to / name);
    }
}

// Returns the folder as text, ready to follow --pack-dir.
std::string make_pack(const fs::path &at, const PackSpec &spec) {
    // Removes the links of an earlier pack but not what they point to, so the built pack stays
    // whole.
    fs::remove_all(at);
    mirror(DRAVIK_PACK_DIR, at, "", spec);
    for (const auto &[rel, text] : spec.texts) {
        // The parent may be missing when the built pack has no such folder, as mirror() only makes
        // folders it finds there.
        fs::create_directories((at / rel).parent_path());
        std::ofstream(at / rel, std::ios::binary) << text;
    }
    return at.string();
}

// Wrong input is refused with a word on standard error, before anything reaches the save folder:
// an empty value, a pack folder the game cannot start from, content no new game can be made of and
// a start-up description that names no game. A headless run says so in its exit status.
TEST_F(DravikProcess, BadInputIsRefusedAndTheSavesAreNotTouched) {
    std::ofstream(dir_ / "plain_file") << "not a folder";
    const fs::path saves = dir_ / "saves";
    const std::string save_file = "dravik_sarnok_save.json";
    // Not a valid save on purpose: a run that tried to load it would have something to complain
    // about, which the check for "Save candidate rejected" looks for.
    const std::string save_text = "a save this run must neither read nor write";
    const std::string pack_file = path("plain_file");
    const std::string no_pack = path("no_pack");
    auto pack = [&](const char *name, const PackSpec &spec) { return make_pack(dir_ / name, spec); };
    // The first braces list what is left out, the second the files given a text.
    const std::string no_data = pack("no_data", {{"data"}, {}});
    const std::string no_scenes = pack("no_scenes", {{"scenes"}, {}});
    const std::string no_assets = pack("no_assets", {{"assets"}, {}});
    const std::string no_fonts = pack("no_fonts", {{"assets/fonts"}, {}});
    const std::string no_font = pack("no_font", {{"assets/fonts/DejaVuSans.ttf"}, {}});
    const std::string no_classes = pack("no_classes", {{}, {{"data/classes.json", "{}"}}});
    // Here the list exists but is empty, while the pack above has no list at all; the two must be
    // refused with different words.
    const std::string no_start = pack("no_start", {{}, {{"data/classes.json", "{\"classes\": []}"}}});
    const std::string no_main = pack("no_main", {{"scenes/main.json"}, {}});
    const std::string no_game = pack("no_game", {{}, {{"scenes/main.json", "{\"scene\": \"nope\"}"}}});
    // The frame count bounds a run that is wrongly accepted: it ends by itself and fails on its
    // exit status instead of only on time out.
    auto headless = [&](const std::string &pack_dir, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--headless", "--frames", "600", "--pack-dir", pack_dir};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The full line with its line end, since rows marked one_line are compared with the whole
    // output.
    auto refused = [](const std::string &pack_dir, const std::string &why) {
        return "dravik: the pack folder " + pack_dir + " " + why + "; choose another with --pack-dir DIR\n";
    };
    struct Case {
        const char *what;
        std::vector<std::string> args;
        int status;
        std::string says;
        bool one_line = false;          // the whole output is `says`
        const char *data_env = nullptr; // DRAVIK_DATA_DIR, when not the test's save folder
    };
    const Case cases[] = {
        {"empty --data-dir",
         {"--headless", "--data-dir", ""},
         2,
         "dravik: --data-dir needs a folder\nusage:"},
        {"empty DRAVIK_DATA_DIR", {"--headless"}, 2, "DRAVIK_DATA_DIR is set but empty", false, ""},
        {"empty --pack-dir",
         {"--headless", "--pack-dir", ""},
         2,
         "dravik: --pack-dir needs a folder\nusage:"},
        {"empty --shot", {"--headless", "--shot", ""}, 2, "dravik: --shot needs a file name\nusage:"},
        {"empty --scene", {"--headless", "--scene", ""}, 2, "dravik: --scene needs a name\nusage:"},
        {"empty --frames", {"--headless", "--frames", ""}, 2, "--frames needs a whole number"},
        {"empty --size", {"--headless", "--size", ""}, 2, "--size needs WxH"},
        {"no pack folder", headless(no_pack), 1, refused(no_pack, "does not exist"), true},
        {"a file for a pack folder", headless(pack_file), 1, refused(pack_file, "is not a folder"), true},
        {"a window on a broken pack", {"--pack-dir", no_pack}, 1, refused(no_pack, "does not exist"), true},
        {"no data/", headless(no_data), 1, refused(no_data, "has no data/ folder"), true},
        {"data/ and assets/ only", headless(no_scenes), 1, refused(no_scenes, "has no scenes/ folder"), true},
        {"no assets/", headless(no_assets), 1, refused(no_assets, "has no assets/ folder"), true},
        {"no assets/fonts/", headless(no_fonts), 1, refused(no_fonts, "has no assets/fonts/ folder"), true},
        {"no font", headless(no_font), 1, refused(no_font, "has no assets/fonts/DejaVuSans.ttf"), true},
        {"a debug scene on a broken pack", headless(no_data, {"--scene", "arena_rival"}), 1,
         refused(no_data, "has no data/ folder"), true},
        {"classes without their list", headless(no_classes), 1,
         "MORVANE_CONTENT data/classes.json: classes: not a list"},
        {"no starting class", headless(no_start), 1,
         "MORVANE_CONTENT data/classes.json: classes: no starting class (a class of tier 0)"},
        {"no starting class in the game scene", headless(no_start, {"--scene", "game"}), 1,
         "MORVANE_CONTENT data/classes.json: classes: no starting class (a class of tier 0)"},
        {"no start-up description", headless(no_main), 1,
         "BOOT The game could not be loaded: scenes/main.json"},
        {"a start-up description naming no game", headless(no_game), 1,
         "BOOT The game could not be loaded: scenes/main.json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A save stands in the folder: nothing may read it (and blame it) or write beside it.
        fs::remove_all(saves);
        fs::create_directories(saves);
        // Written anew for each row, so damage done by one run cannot carry over to the next.
        std::ofstream(saves / save_file) << save_text;
        std::vector<std::string> args = c.args;
        // Put in front of the row's own arguments. The row with an empty --data-dir therefore
        // passes the option twice and must still be refused. The row with its own data_env goes
        // without, so that the environment decides.
        if (!c.data_env)
            args.insert(args.begin(), {"--data-dir", saves.string()});
        Env e = env(false);
        // The last element is DRAVIK_DATA_DIR. An empty text is not null, so the child sees the
        // variable set but empty rather than unset.
        e.back().second = c.data_env ? c.data_env : saves.c_str();
        // Only standard error is read, so a refusal printed to standard output would not be found.
        Child child(args, e, Read::ErrorsOnly);
        ASSERT_TRUE(child.started());
        std::optional<int> status = child.wait_exit(PATIENCE);
        ASSERT_TRUE(status) << "still running; printed:\n" << child.output();
        EXPECT_EQ(describe(*status), describe(c.status << 8)) << child.output();
        if (c.one_line) {
            EXPECT_EQ(child.output(), c.says);
        } else {
            EXPECT_NE(child.output().find(c.says), std::string::npos) << child.output();
        }
        EXPECT_EQ(child.output().find("Save candidate rejected"), std::string::npos) << child.output();
        std::vector<std::string> held;
        for (const fs::directory_entry &entry : fs::directory_iterator(saves))
            held.push_back(entry.path().filename().string());
        // The save must be the only entry: a second file or folder beside it means that the
        // refused run wrote something.
        EXPECT_EQ(held, std::vector<std::string>{save_file});
        std::ifstream kept(saves / save_file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), save_text);
    }
}

TEST_F(DravikProcess, WithoutADisplayOneLineSaysHowToRunHeadless) {
    for (const char *driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        // Without the forced window, these two drivers must count as having no display, although
        // SDL can start with them.
        Env e = env(false);
        // Element 0 is SDL_VIDEODRIVER, by the order in env().
        e[0].second = driver;
        Child child({}, e);
        ASSERT_TRUE(child.started());
        std::optional<int> status = child.wait_exit(PATIENCE);
        ASSERT_TRUE(status) << "still running; printed:\n" << child.output();
        EXPECT_EQ(describe(*status), "exit 1");
        EXPECT_EQ(line_count(child.output()), 1) << child.output();
        // A find at position 0 means that the output begins with these words.
        EXPECT_EQ(child.output().rfind("dravik: no display", 0), 0u) << child.output();
        EXPECT_NE(child.output().find("--headless --frames N --shot FILE"), std::string::npos);
    }
}

TEST_F(DravikProcess, StopSignalsEndARunningWindowWithinASecond) {
    // Each signal gets a fresh process, since the first one ends its child.
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        Child child({}, env(true));
        ASSERT_TRUE(child.started());
        // Printed once the window is open and the signals are the game's.
        ASSERT_TRUE(child.wait_for("DRAVIK_START", PATIENCE)) << child.output();
        // Taken before the signal is sent, so the measured time covers the whole way to the reaped
        // process.
        auto sent = Clock::now();
        ASSERT_EQ(kill(child.pid(), sig), 0);
        // Waits far longer than the second allowed, so a slow exit is reported with its time and
        // only a hanging one as still running.
        std::optional<int> status = child.wait_exit(PATIENCE);
        double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        ASSERT_TRUE(status) << "still running " << PATIENCE << " s after the signal";
        EXPECT_LT(seconds, 1.0);
        // Closed like the window's close: a clean exit.
        EXPECT_EQ(describe(*status), "exit 0") << child.output();
    }
}

} // namespace
