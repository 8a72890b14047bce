#pragma once
// A file of boss fight results that wait for the server's verdict, one kind per boss (the world
// boss's closings, the guild boss's finishes). The file is read and rewritten whole at each change
// (through `.tmp`, fsynced and renamed), so several results in flight each remove only their own
// record; a failed write leaves the file as it was. Records that fail their kind's checks are
// dropped on reading with one log line. Main thread only; nothing is kept in memory.

#include "base/files.h"
#include "base/json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pending_finishes {

struct Finish {
    std::string uid;
    std::string attempt;
    std::string week;
    double damage = 0.0;
    bool operator==(const Finish &) const = default;
};

// What one kind of file is: where it lives, how its log lines read and which records it keeps.
struct Kind {
    std::string_view path;
    std::string_view log_tag;
    // What the log lines call the records ("boss finishes").
    std::string_view records;
    // The account, attempt and week of a read record pass.
    bool (*ids_ok)(const Finish &finish) = nullptr;
    // The damage a read record keeps, none to drop the record; only numbers reach it.
    std::optional<double> (*read_damage)(double damage) = nullptr;
    // The damage a new record is written with; kept as given when null.
    double (*kept_damage)(double damage) = nullptr;
    // A record whose week closed longer ago than this is dropped when another is remembered.
    int64_t grace_s = 0;
    // The most records kept; the oldest go first.
    size_t most = 16;
};

class File {
public:
    File(FileSystem &files, const Kind &kind) : files_(files), kind_(kind) {}
    // Oldest first.
    std::vector<Finish> pending() const;
    // Puts the record at the end, replacing one of the same account and attempt; drops records whose
    // week closed beyond the grace at `now_s` and, past the most kept, the oldest.
    FileResult remember(const Finish &finish, int64_t now_s);
    FileResult forget(std::string_view uid, std::string_view attempt);

private:
    FileResult write(const std::vector<Finish> &records);
    FileSystem &files_;
    const Kind &kind_;
};

} // namespace pending_finishes
