/*
 * Checks file access below a root folder on a real disk: first the rules for relative paths, then
 * the operations of RealFileSystem, the read-only PackFileSystem, FaultyFileSystem, which passes
 * calls on to another file system and fails chosen ones, and last replace_text. Each fixture test
 * gets its own folder with the root one level inside it, so that a path climbing out of the root
 * would land where the test can see it. The fault tests set a rule, call through the faulty file
 * system and then look at the disk through the real one.
 */
#include "base/files.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep tests apart that run at the same time in
        // several processes.
        dir_ = fs::temp_directory_path() / ("dravik_files_" + std::to_string(::getpid()) + "_" +
                                            info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir_);
        // The root is only named here, not made: some tests check that the first write makes it,
        // or that listing a missing root fails.
        root_ = (dir_ / "root").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Sets a file's modification time directly, with a fraction of a second.
    void set_mtime(const std::string &rel, time_t sec, long nsec) {
        // The first entry is the access time and the second the modification time; both are set
        // alike.
        const struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (fs::path(root_) / rel).c_str(), times, 0), 0);
    }

    fs::path dir_;
    std::string root_;
};

TEST(CheckPath, AcceptsPlainRelativePaths) {
    // Dots are refused only where they are a whole part of the path, so "..name" and ".hidden" are
    // ordinary names. An empty answer means the path is accepted, other text is the reason against
    // it.
    for (const char *path : {"save.json", "dravik_sarnok_save.json.tmp", "data/combat/skills_v1.json", "a/b",
                             ".hidden", "..name", "name..", "a/.b", "a b/c"})
        EXPECT_EQ(check_path(path), "") << path;
}

TEST(CheckPath, RefusesEverythingThatCouldLeaveTheRoot) {
    // Paths with a colon or a backslash are refused here though POSIX allows both in a name. Empty
    // parts count as bad too, as in "a//b" and "a/".
    const char *refused[] = {
        "",
        "..",
        "../save.json",
        "a/../b",
        "a/..",
        "/etc/passwd",
        "/",
        "a\\b",
        "..\\x",
        "C:",
        "C:\\x",
        "c:/x",
        "file:x",
        "file:///etc",
        "http://host/x",
        "a//b",
        "a/",
        "/a",
        ".",
        "./a",
        "a/./b",
        "res://data.json",
        "user://save",
    };
    for (const char *path : refused)
        EXPECT_NE(check_path(path), "") << '"' << path << '"';
    // The explicit length keeps the NUL in. A system call would stop at it and open "a", another
    // name than the one that was checked.
    EXPECT_NE(check_path(std::string("a\0b", 3)), "");
    EXPECT_FALSE(path_ok("../x"));
    EXPECT_TRUE(path_ok("x"));
}

TEST_F(FilesTest, WriteCreatesRootAndFoldersAndReadsBack) {
    RealFileSystem files(root_);
    // Constructing the file system touches nothing on disk; the folders come with the first write.
    EXPECT_FALSE(fs::exists(root_));
    ASSERT_TRUE(files.write_text("nested/deeper/a.txt", "hello\nworld"));
    EXPECT_EQ(files.read_text("nested/deeper/a.txt"), "hello\nworld");
    EXPECT_TRUE(files.exists("nested/deeper/a.txt"));
    EXPECT_TRUE(files.exists("nested"));
    EXPECT_FALSE(files.exists("missing.txt"));
    EXPECT_EQ(files.read_text("missing.txt"), std::nullopt);

    // Rewriting truncates; bytes go through untouched.
    const std::string binary("\0\x01\xff tail", 8);
    // The new content is 8 bytes and the old one 11, so a rewrite that did not truncate would
    // leave three old bytes at the end.
    ASSERT_TRUE(files.write_text("nested/deeper/a.txt", binary));
    EXPECT_EQ(files.read_text("nested/deeper/a.txt"), binary);
    ASSERT_TRUE(files.write_text("empty.txt", ""));
    // An empty file reads as an empty string; nullopt is kept for a read that failed.
    EXPECT_EQ(files.read_text("empty.txt"), "");
}

TEST_F(FilesTest, WriteFailureIsReported) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("folder/x.txt", "x"));
    // The name is taken by a folder, so it can't be opened for writing. The result converts to
    // false and its error names the path.
    const FileResult onto_folder = files.write_text("folder", "x");
    EXPECT_FALSE(onto_folder);
    EXPECT_NE(onto_folder.error.find("folder"), std::string::npos);
    EXPECT_EQ(files.read_text("folder"), std::nullopt);
}

TEST_F(FilesTest, RenameReplacesTheTargetWhole) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("save.json", "old"));
    ASSERT_TRUE(files.write_text("save.json.tmp", "new and longer"));
    ASSERT_TRUE(files.rename("save.json.tmp", "save.json"));
    // A rename changes the folder, not the file, so it is the folder that has to be synced; the
    // empty path is the root.
    ASSERT_TRUE(files.sync_dir(""));
    EXPECT_EQ(files.read_text("save.json"), "new and longer");
    EXPECT_FALSE(files.exists("save.json.tmp"));
    EXPECT_EQ(files.list(""), (std::vector<std::string>{"save.json"}));

    // The source went with the first rename, so this one fails and must leave the target as it is.
    EXPECT_FALSE(files.rename("save.json.tmp", "save.json"));
    EXPECT_EQ(files.read_text("save.json"), "new and longer");
}

TEST_F(FilesTest, CopyReplacesTheTargetAndKeepsTheSource) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("save.json", std::string(200000, 'x')));
    ASSERT_TRUE(files.write_text("save.json.bak", "older backup"));
    ASSERT_TRUE(files.copy("save.json", "save.json.bak"));
    EXPECT_EQ(files.read_text("save.json.bak"), std::string(200000, 'x'));
    EXPECT_EQ(files.read_text("save.json"), std::string(200000, 'x'));
    // The folder "copies" does not exist yet: copy makes missing folders for its target as
    // write_text does.
    ASSERT_TRUE(files.copy("save.json", "copies/one.json"));
    EXPECT_EQ(files.size("copies/one.json"), 200000);
    // No temporary is left behind.
    EXPECT_EQ(files.list(""), (std::vector<std::string>{"copies", "save.json", "save.json.bak"}));
}

TEST_F(FilesTest, FailedCopyLeavesTheTargetAlone) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("save.json.bak", "backup"));
    // The target must stay untouched until the source has been read, or a missing source would
    // cost the backup.
    EXPECT_FALSE(files.copy("missing.json", "save.json.bak"));
    EXPECT_EQ(files.read_text("save.json.bak"), "backup");
    EXPECT_EQ(files.list(""), (std::vector<std::string>{"save.json.bak"}));
}

// The inode behind a name, to tell a second name of one file from a copy.
ino_t files_test_inode(const RealFileSystem &files, const std::string &rel) {
    struct stat st;
    // A failed stat gives 0, so two missing files would compare equal; equal inodes prove
    // something only together with a check that the file is there.
    return ::stat((fs::path(files.root()) / rel).c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(FilesTest, KeepAsNamesTheOldFileWhichARenameOverItLeavesAlone) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("save.json", "first save"));
    ASSERT_TRUE(files.write_text("save.json.bak", "older backup"));
    // A part file left by a process that died in an earlier copy.
    ASSERT_TRUE(files.write_text("save.json.bak.part", "half"));
    // Taken before the names move: save.json stands for another file further down, and this number
    // still identifies the first one.
    const ino_t first = files_test_inode(files, "save.json");
    // A hard link can't be made over an existing name, so both the older backup and the stale part
    // file have to give way here.
    ASSERT_TRUE(files.keep_as("save.json", "save.json.bak"));
    EXPECT_EQ(files.read_text("save.json.bak"), "first save");
    EXPECT_EQ(files_test_inode(files, "save.json.bak"), first) << "a second name, not a copy";

    // The next save is renamed over the primary: that replaces the name, never the kept file's bytes.
    ASSERT_TRUE(files.write_text("save.json.tmp", "second save, longer"));
    // Until now both names lead to one file. The rename points save.json at the new file and
    // leaves the first one to the backup; writing into save.json in place would have changed the
    // backup too.
    ASSERT_TRUE(files.rename("save.json.tmp", "save.json"));
    EXPECT_EQ(files.read_text("save.json"), "second save, longer");
    EXPECT_EQ(files.read_text("save.json.bak"), "first save");
    EXPECT_NE(files_test_inode(files, "save.json"), first);

    // Keeping a file as a name it already has changes nothing and leaves no part file.
    ASSERT_TRUE(files.keep_as("save.json", "save.json.bak"));
    // POSIX rename does nothing when both names already belong to the same file, and the source
    // name then stays. The part file therefore has to be removed separately, which the list at the
    // end checks.
    ASSERT_TRUE(files.keep_as("save.json", "save.json.bak"));
    EXPECT_EQ(files.read_text("save.json.bak"), "second save, longer");
    ASSERT_TRUE(files.keep_as("save.json", "kept/one.json"));
    EXPECT_EQ(files.read_text("kept/one.json"), "second save, longer");
    EXPECT_EQ(files.list(""), (std::vector<std::string>{"kept", "save.json", "save.json.bak"}));
}

TEST_F(FilesTest, FailedKeepAsLeavesTheTargetAlone) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("save.json", "save"));
    ASSERT_TRUE(files.write_text("save.json.bak", "backup"));
    EXPECT_FALSE(files.keep_as("missing.json", "save.json.bak"));
    EXPECT_EQ(files.read_text("save.json.bak"), "backup");
    // A folder in the way refuses the rename into place.
    ASSERT_TRUE(files.write_text("folder/x.txt", "x"));
    // The failure comes late, after keep_as has begun its work, so whatever it made on the way has
    // to be removed again; the list at the end would show it.
    const FileResult onto_folder = files.keep_as("save.json", "folder");
    EXPECT_FALSE(onto_folder);
    EXPECT_NE(onto_folder.error.find("folder"), std::string::npos);
    EXPECT_EQ(files.read_text("save.json"), "save");
    EXPECT_EQ(files.list(""), (std::vector<std::string>{"folder", "save.json", "save.json.bak"}));
}

// A disk whose file system takes no second name for a file.
class LinklessFileSystem : public RealFileSystem {
public:
    // `refusal` is the errno value with which each attempt to link is answered.
    LinklessFileSystem(std::string root, int refusal) : RealFileSystem(std::move(root)), refusal_(refusal) {}
    int links_tried = 0;

protected:
    // Answers the error as its return value and makes no link, so keep_as has to find another way.
    // The count shows that a link was really tried.
    int make_link(const std::string &, const std::string &) override {
        ++links_tried;
        return refusal_;
    }

private:
    int refusal_;
};

TEST_F(FilesTest, KeepAsCopiesWhereLinksAreRefused) {
    // Errors that mean a link can't be had here, though the disk works: another device, not
    // permitted, not supported, too many links. keep_as has to fall back to a copy for each of
    // them.
    for (int refusal : {EXDEV, EPERM, ENOTSUP, EMLINK}) {
        SCOPED_TRACE(refusal);
        // Each round starts without a root, so the list at the end shows only files of this round.
        fs::remove_all(root_);
        LinklessFileSystem files(root_, refusal);
        ASSERT_TRUE(files.write_text("save.json", std::string(100000, 's')));
        ASSERT_TRUE(files.write_text("save.json.bak", "older backup"));
        ASSERT_TRUE(files.keep_as("save.json", "save.json.bak"));
        EXPECT_EQ(files.links_tried, 1);
        EXPECT_EQ(files.read_text("save.json.bak"), std::string(100000, 's'));
        // Different inodes with the same text: this is a real copy, where the linked case above
        // shares one file.
        EXPECT_NE(files_test_inode(files, "save.json.bak"), files_test_inode(files, "save.json"));
        EXPECT_EQ(files.list(""), (std::vector<std::string>{"save.json", "save.json.bak"}));

        // The fallback must not hide a missing source: the call still fails and the earlier copy
        // stays whole.
        EXPECT_FALSE(files.keep_as("missing.json", "save.json.bak"));
        EXPECT_EQ(files.read_text("save.json.bak"), std::string(100000, 's'));
    }
}

TEST_F(FilesTest, RemoveDeletesAndReportsMissingFiles) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("a.txt", "a"));
    ASSERT_TRUE(files.remove("a.txt"));
    EXPECT_FALSE(files.exists("a.txt"));
    // Removing what is not there is reported as an error, not passed over as already done.
    const FileResult again = files.remove("a.txt");
    EXPECT_FALSE(again);
    EXPECT_NE(again.error.find("a.txt"), std::string::npos);
}

TEST_F(FilesTest, ListIsSortedAndFailsOnAMissingFolder) {
    RealFileSystem files(root_);
    // Nothing has been written yet, so the root itself is missing; that gives nullopt and not an
    // empty list.
    EXPECT_EQ(files.list(""), std::nullopt);
    for (const char *name : {"b.json", "a.json", "C.json", "sub/z.json", "a.json.bak"})
        ASSERT_TRUE(files.write_text(name, "x"));
    // The order is by byte value: upper case comes before lower case, and a.json before the longer
    // a.json.bak. A folder appears by its name among the files, without its contents.
    EXPECT_EQ(files.list(""), (std::vector<std::string>{"C.json", "a.json", "a.json.bak", "b.json", "sub"}));
    EXPECT_EQ(files.list("sub"), (std::vector<std::string>{"z.json"}));
    EXPECT_EQ(files.list("nothing"), std::nullopt);
}

TEST_F(FilesTest, MakeDirsMakesParentsAndRefusesWhatIsNoFolder) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.make_dirs("a/b/c"));
    EXPECT_TRUE(fs::is_directory(fs::path(root_) / "a" / "b" / "c"));
    // Already there is fine, and nothing inside is touched.
    ASSERT_TRUE(files.write_text("a/b/c/keep.txt", "x"));
    EXPECT_TRUE(files.make_dirs("a/b/c"));
    EXPECT_EQ(files.read_text("a/b/c/keep.txt"), "x");
    // The empty path is the root, which exists by now.
    EXPECT_TRUE(files.make_dirs(""));

    ASSERT_TRUE(files.write_text("plain", "x"));
    // A plain file is in the way of the first two, once as the folder itself and once as its
    // parent; the other two fail the path check.
    for (const char *dir : {"plain", "plain/under", "../escape", "/abs"})
        EXPECT_FALSE(files.make_dirs(dir)) << dir;
    // From the root "../escape" leads into the test's own folder, so a folder made by mistake
    // would be seen here and removed by TearDown.
    EXPECT_FALSE(fs::exists(dir_ / "escape"));
    EXPECT_EQ(files.read_text("plain"), "x");
}

TEST_F(FilesTest, EntriesTellPlainFilesFromFoldersAndLinks) {
    RealFileSystem files(root_);
    EXPECT_EQ(files.entries(""), std::nullopt);
    ASSERT_TRUE(files.write_text("b.png", "x"));
    ASSERT_TRUE(files.write_text("sub/inner.png", "x"));
    // Both links lead to things that exist and still come out as not regular: the kind is that of
    // the entry itself, without following the link.
    fs::create_symlink(fs::path(root_) / "b.png", fs::path(root_) / "a_link.png");
    fs::create_directory_symlink(fs::path(root_) / "sub", fs::path(root_) / "c_dirlink");

    const auto found = files.entries("");
    ASSERT_TRUE(found);
    std::vector<std::pair<std::string, bool>> seen;
    for (const FolderEntry &e : *found)
        seen.emplace_back(e.name, e.regular);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                        {"a_link.png", false}, {"b.png", true}, {"c_dirlink", false}, {"sub", false}}));
    EXPECT_EQ(files.entries("missing"), std::nullopt);
    EXPECT_EQ(files.entries(".."), std::nullopt);
    // Only a file system over a disk makes folders or lists kinds.
    EmptyFileSystem none("no disk");
    EXPECT_FALSE(none.make_dirs("x"));
    EXPECT_EQ(none.entries(""), std::nullopt);
}

TEST_F(FilesTest, SizeInBytesAndTimeInWholeSeconds) {
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("a.txt", "12345"));
    // One accented letter in UTF-8: the size counts its two bytes, not characters.
    ASSERT_TRUE(files.write_text("u.txt", "\xc3\xa9"));
    EXPECT_EQ(files.size("a.txt"), 5);
    EXPECT_EQ(files.size("u.txt"), 2);
    EXPECT_EQ(files.size("missing"), std::nullopt);

    // 0.999 s past the second is cut off, so the answer is 1,700,000,123 and not the next second.
    set_mtime("a.txt", 1'700'000'123, 999'000'000);
    EXPECT_EQ(files.mtime("a.txt"), 1'700'000'123);
    set_mtime("a.txt", 1'700'000'124, 0);
    EXPECT_EQ(files.mtime("a.txt"), 1'700'000'124);
    EXPECT_EQ(files.mtime("missing"), std::nullopt);
}

TEST_F(FilesTest, AbsolutePathsAreInsideTheRoot) {
    // The slash at the end of the root must not show up in the absolute path.
    RealFileSystem files(root_ + "/");
    const std::string abs = files.absolute("sub/a.txt");
    EXPECT_TRUE(fs::path(abs).is_absolute());
    EXPECT_EQ(abs, (fs::absolute(root_) / "sub" / "a.txt").lexically_normal().string());
    // An empty string is the refusal here, so a caller has to test for it before using the path.
    EXPECT_EQ(files.absolute("../a.txt"), "");
}

TEST_F(FilesTest, EveryOperationRefusesABadPath) {
    // Made by hand because a real file has to stand outside the root before the file system writes
    // anything.
    fs::create_directories(dir_);
    { std::ofstream(dir_ / "outside.txt") << "secret"; }
    RealFileSystem files(root_);
    ASSERT_TRUE(files.write_text("inside.txt", "x"));
    // A file exists at this path and could be opened, so the refusals below come from the path
    // check and not from a missing file.
    const std::string bad = "../outside.txt";

    const FileResult write = files.write_text(bad, "overwritten");
    EXPECT_FALSE(write);
    // The text is the path check's reason, which tells this refusal from an ordinary write error.
    EXPECT_NE(write.error.find("parent folder"), std::string::npos);
    EXPECT_EQ(files.read_text(bad), std::nullopt);
    EXPECT_FALSE(files.exists(bad));
    // Calls with two paths are tried with the bad one at either end, as checking one alone would
    // still let a file in or out of the root.
    EXPECT_FALSE(files.copy(bad, "inside.txt"));
    EXPECT_FALSE(files.copy("inside.txt", bad));
    EXPECT_FALSE(files.keep_as(bad, "inside.txt"));
    EXPECT_FALSE(files.keep_as("inside.txt", bad));
    EXPECT_FALSE(files.remove(bad));
    EXPECT_FALSE(files.rename(bad, "inside.txt"));
    EXPECT_FALSE(files.rename("inside.txt", bad));
    EXPECT_FALSE(files.sync_dir(".."));
    EXPECT_EQ(files.list(".."), std::nullopt);
    EXPECT_EQ(files.size(bad), std::nullopt);
    EXPECT_EQ(files.mtime(bad), std::nullopt);

    // Read directly, past the file system under test, to see that the file outside was neither
    // overwritten nor removed.
    std::ifstream in(dir_ / "outside.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "secret");
    EXPECT_EQ(files.read_text("inside.txt"), "x");
}

TEST_F(FilesTest, PackReadsButRefusesEveryWrite) {
    {
        // The pack takes no writes, so a real file system over the same root puts the file there
        // first.
        RealFileSystem setup(root_);
        ASSERT_TRUE(setup.write_text("data/table.json", "{}"));
    }
    PackFileSystem pack(root_);
    EXPECT_TRUE(pack.read_only());
    EXPECT_EQ(pack.read_text("data/table.json"), "{}");
    EXPECT_TRUE(pack.exists("data/table.json"));
    EXPECT_EQ(pack.list("data"), (std::vector<std::string>{"table.json"}));
    EXPECT_EQ(pack.size("data/table.json"), 2);
    // Being read-only does not replace the path check: a read outside the root is refused as well.
    EXPECT_EQ(pack.read_text("../x"), std::nullopt);

    const FileResult write = pack.write_text("data/table.json", "changed");
    EXPECT_FALSE(write);
    EXPECT_NE(write.error.find("read-only"), std::string::npos);
    EXPECT_FALSE(pack.write_text("data/new.json", "x"));
    EXPECT_FALSE(pack.copy("data/table.json", "data/copy.json"));
    EXPECT_FALSE(pack.keep_as("data/table.json", "data/kept.json"));
    EXPECT_FALSE(pack.rename("data/table.json", "data/moved.json"));
    EXPECT_FALSE(pack.remove("data/table.json"));
    EXPECT_FALSE(pack.sync_dir("data"));
    // Error results alone would not show that the disk was left alone, so content and list are
    // compared once more.
    EXPECT_EQ(pack.read_text("data/table.json"), "{}");
    EXPECT_EQ(pack.list("data"), (std::vector<std::string>{"table.json"}));
}

TEST_F(FilesTest, FaultyFailsOnlyTheNthWrite) {
    RealFileSystem real(root_);
    FaultyFileSystem files(real);
    ASSERT_TRUE(files.write_text("a.txt", "1"));
    // The count for the rule starts here, not with the first write: a.txt is already past, b.txt
    // is the first and c.txt the second, which fails.
    files.fail_nth(FaultyFileSystem::Op::Write, 2);
    EXPECT_TRUE(files.write_text("b.txt", "2"));
    const FileResult failed = files.write_text("c.txt", "3");
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.error.find("c.txt"), std::string::npos);
    EXPECT_TRUE(files.write_text("d.txt", "4"));
    // The failed write never reached the disk; other operations were not counted as writes.
    EXPECT_FALSE(real.exists("c.txt"));
    EXPECT_TRUE(files.exists("d.txt"));
    // The total runs from construction and includes the failed call: a, b, c and d.
    EXPECT_EQ(files.calls(FaultyFileSystem::Op::Write), 4);
    // Only the question about d.txt went through the faulty file system; asking `real` is not
    // counted.
    EXPECT_EQ(files.calls(FaultyFileSystem::Op::Exists), 1);
}

TEST_F(FilesTest, FaultyFailsAChosenPathUntilCleared) {
    using Op = FaultyFileSystem::Op;
    RealFileSystem real(root_);
    FaultyFileSystem files(real);
    ASSERT_TRUE(files.write_text("save.json", "good"));
    // A rule by path fails the call each time until it is cleared, where fail_nth picks out a
    // single call.
    files.fail_on(Op::Write, "save.json.tmp");
    files.fail_on(Op::Rename, "save.json");
    files.fail_on(Op::Read, "save.json.bak");
    files.fail_on(Op::SyncDir, "");

    EXPECT_FALSE(files.write_text("save.json.tmp", "new"));
    EXPECT_FALSE(files.write_text("save.json.tmp", "new"));
    EXPECT_TRUE(files.write_text("other.json", "x"));
    // Written past the rule, so that the rename has a source and can only fail because of its own
    // rule.
    ASSERT_TRUE(real.write_text("save.json.tmp", "new"));
    // A rule on either end of a rename fails it.
    EXPECT_FALSE(files.rename("save.json.tmp", "save.json"));
    EXPECT_EQ(real.read_text("save.json"), "good");
    // Rules belong to one operation: the backup has a rule for reading, so copying onto it works
    // and reading it back does not.
    ASSERT_TRUE(files.copy("save.json", "save.json.bak"));
    EXPECT_EQ(files.read_text("save.json.bak"), std::nullopt);
    EXPECT_EQ(files.read_text("save.json"), "good");
    EXPECT_FALSE(files.sync_dir(""));

    files.clear();
    EXPECT_TRUE(files.write_text("save.json.tmp", "new"));
    EXPECT_TRUE(files.rename("save.json.tmp", "save.json"));
    EXPECT_TRUE(files.sync_dir(""));
    EXPECT_EQ(files.read_text("save.json"), "new");
}

TEST_F(FilesTest, FaultyFailsFolderMakingAndEntriesOnTheirPath) {
    using Op = FaultyFileSystem::Op;
    RealFileSystem real(root_);
    FaultyFileSystem files(real);
    files.fail_on(Op::MakeDirs, "shots");
    files.fail_on(Op::Entries, "shots");
    EXPECT_FALSE(files.make_dirs("shots"));
    EXPECT_FALSE(fs::exists(fs::path(root_) / "shots"));
    ASSERT_TRUE(files.make_dirs("other"));
    // Made past the rule, so that the listing fails by its rule and not because the folder is
    // missing.
    ASSERT_TRUE(real.make_dirs("shots"));
    EXPECT_EQ(files.entries("shots"), std::nullopt);
    EXPECT_TRUE(files.entries("other"));
    // Refused calls count too: "shots" and "other" make two. The call on `real` is not among them.
    EXPECT_EQ(files.calls(Op::MakeDirs), 2);
    EXPECT_EQ(files.calls(Op::Entries), 2);
    files.clear();
    EXPECT_TRUE(files.make_dirs("shots"));
    EXPECT_TRUE(files.entries("shots"));
}

TEST_F(FilesTest, FaultyCountsCallsFromSeveralThreads) {
    using Op = FaultyFileSystem::Op;
    RealFileSystem real(root_);
    FaultyFileSystem files(real);
    ASSERT_TRUE(real.write_text("present", "x"));
    // Set before the threads start. No thread makes 150 calls by itself, so the rule can only be
    // met by a count they share.
    files.fail_nth(Op::Exists, 150);
    constexpr int THREADS = 4, EACH = 100;
    // One slot per thread, so the threads write their results without a lock.
    std::vector<int> failures(THREADS, 0);
    {
        // jthread joins when it is destroyed, so at the end of this block all calls are done and
        // the slots can be read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < EACH; ++i)
                    failures[t] += files.exists("present") ? 0 : 1;
            });
    }
    EXPECT_EQ(files.calls(Op::Exists), THREADS * EACH);
    int total = 0;
    for (int f : failures)
        total += f;
    // Exactly one call across all threads was the 150th.
    EXPECT_EQ(total, 1);
}

} // namespace

// Whatever step of a replace fails, the file that was there still reads whole and no ".tmp" stays.
TEST_F(FilesTest, ReplaceTextKeepsThePreviousFileWhenAnyStepFails) {
    RealFileSystem real(root_);
    ASSERT_TRUE(real.write_text("state/small.json", "{\"v\":1}").ok);
    struct Row {
        const char *name;
        FaultyFileSystem::Op op;
        const char *path;
    };
    for (const Row &row : {Row{"the write", FaultyFileSystem::Op::Write, "state/small.json.tmp"},
                           Row{"the rename", FaultyFileSystem::Op::Rename, "state/small.json"}}) {
        SCOPED_TRACE(row.name);
        // A new one for each row, so the rule of one row does not reach into the next.
        FaultyFileSystem faulty(real);
        faulty.fail_on(row.op, row.path);
        // The text goes to the ".tmp" file first and is then renamed over the target, so the old
        // file stays whole up to that last step. When the rename fails, the temporary already
        // exists and has to be removed.
        EXPECT_FALSE(replace_text(faulty, "state/small.json", "{\"v\":2}").ok);
        EXPECT_EQ(real.read_text("state/small.json").value_or(""), "{\"v\":1}");
        EXPECT_FALSE(real.exists("state/small.json.tmp"));
    }
    // Without a rule the same call succeeds, which shows that the failures above came from the
    // rules.
    FaultyFileSystem faulty(real);
    ASSERT_TRUE(replace_text(faulty, "state/small.json", "{\"v\":2}").ok);
    EXPECT_EQ(real.read_text("state/small.json").value_or(""), "{\"v\":2}");
    EXPECT_FALSE(real.exists("state/small.json.tmp"));
    EXPECT_EQ(faulty.calls(FaultyFileSystem::Op::SyncDir), 1) << "the rename is made durable";
}
