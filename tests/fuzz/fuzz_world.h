#pragma once
// What the fuzz targets and their seed writer share: the shipped tables read from the source tree,
// hand-driven clocks, and a packaged root with one table replaced.

#include "base/clock.h"
#include "base/files.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fuzz_world {

// The packaged root of the source tree (its data/ folder), read-only, and the content loaded from it
// once: a run's database takes its documents from it and reads only the main tables again.
FileSystem &shipped();
const ContentDB &shipped_content();
// The tables the content database reads, in a fixed order; an input names one by its first byte
// (its low seven bits; the high bit asks the content target for its long fight).
inline constexpr size_t TABLE_COUNT = 10;
inline constexpr uint8_t LONG_FIGHT = 0x80;
const std::array<std::string, TABLE_COUNT> &tables();

// Fixed clocks, so a run does not depend on the time of day.
struct Clocks {
    ManualClock clock;
    ServerClock server{clock};
};
GameServices services(FileSystem &files, FileSystem &pack, Clocks &clocks);

// The shipped root with the text of one file replaced.
class ReplacedTable : public FileSystem {
public:
    ReplacedTable(FileSystem &base, std::string path, std::string text)
        : base_(base), path_(std::move(path)), text_(std::move(text)) {}
    std::optional<std::string> read_text(std::string_view path) override;
    FileResult write_text(std::string_view, std::string_view) override {
        return FileResult::fail("read-only");
    }
    bool exists(std::string_view path) override { return path == path_ || base_.exists(path); }
    FileResult copy(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult remove(std::string_view) override { return FileResult::fail("read-only"); }
    FileResult rename(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult sync_dir(std::string_view) override { return FileResult::fail("read-only"); }
    std::optional<std::vector<std::string>> list(std::string_view dir) override { return base_.list(dir); }
    std::optional<int64_t> size(std::string_view path) override;
    std::optional<int64_t> mtime(std::string_view path) override { return base_.mtime(path); }
    std::string absolute(std::string_view path) override { return base_.absolute(path); }
    bool read_only() const override { return true; }

private:
    FileSystem &base_;
    std::string path_;
    std::string text_;
};

// The envelope with its checksum made to match its payload, so a changed payload reaches the
// migrations and the saved-state check; nullopt when the text is no envelope with a text payload.
std::optional<std::string> with_true_checksum(const std::string &envelope);

} // namespace fuzz_world
