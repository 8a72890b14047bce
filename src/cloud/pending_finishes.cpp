/*
 * Keeps a list of fight results in one JSON array on disk until each is forgotten. `remember` and
 * `forget` both load the list through `pending`, change it in memory and hand it to `write`, so
 * records that fail the checks on loading also vanish from the file at the next write. The `Kind`
 * supplies the path, the limits and the checks.
 */
#include "cloud/pending_finishes.h"

#include "base/log.h"
#include "cloud/social_rules.h"

#include <cmath>

namespace pending_finishes {

std::vector<Finish> File::pending() const {
    std::vector<Finish> out;
    const std::optional<std::string> text = files_.read_text(kind_.path);
    if (!text)
        return out;
    const json::Parsed parsed = json::parse(*text);
    if (!parsed.ok() || !parsed.value.is_array()) {
        log_line::warn(kind_.log_tag,
                       "the pending " + std::string(kind_.records) + " could not be read and count as none");
        return out;
    }
    size_t dropped = 0;
    for (const Value &v : parsed.value.get_array()) {
        const Dict *d = v.if_object();
        const Value *damage = d ? d->if_contains("damage") : nullptr;
        Finish f;
        if (d) {
            f.uid = json::text(*d, "uid");
            f.attempt = json::text(*d, "attempt");
            f.week = json::text(*d, "week");
        }
        // A number that cannot be given as a double reaches `read_damage` as NaN, so that function
        // has to cope with NaN. A kind without `read_damage` or `ids_ok` keeps no record.
        const std::optional<double> kept = damage && json::is_number(*damage) && kind_.read_damage
                                               ? kind_.read_damage(json::number_of(*damage).value_or(NAN))
                                               : std::nullopt;
        if (!d || !kind_.ids_ok || !kind_.ids_ok(f) || !kept) {
            ++dropped;
            continue;
        }
        f.damage = *kept;
        out.push_back(std::move(f));
    }
    if (dropped > 0)
        log_line::warn(kind_.log_tag, "dropped " + std::to_string(dropped) + " broken pending " +
                                          std::string(kind_.records));
    return out;
}

FileResult File::remember(const Finish &finish, int64_t now_s) {
    std::vector<Finish> records = pending();
    // Removing the old entry first means a repeated result moves to the end and counts as the
    // newest.
    std::erase_if(records,
                  [&](const Finish &f) { return f.uid == finish.uid && f.attempt == finish.attempt; });
    records.push_back(finish);
    if (kind_.kept_damage)
        records.back().damage = kind_.kept_damage(finish.damage);
    // A week key sorts by time, so one behind the week of the grace's start has closed for good.
    const std::string open_week = social_rules::istanbul_week(now_s - kind_.grace_s);
    // This runs after the new record was added, so a finish from a week already closed beyond the
    // grace is dropped too.
    std::erase_if(records, [&](const Finish &f) { return f.week < open_week; });
    // With `most` at 16 and 18 records, the first 2 go. The check also keeps the subtraction from
    // reaching before the start.
    if (records.size() > kind_.most)
        records.erase(records.begin(), records.end() - std::ptrdiff_t(kind_.most));
    return write(records);
}

FileResult File::forget(std::string_view uid, std::string_view attempt) {
    std::vector<Finish> records = pending();
    const size_t before = records.size();
    std::erase_if(records, [&](const Finish &f) { return f.uid == uid && f.attempt == attempt; });
    // No match counts as success and leaves the file unwritten.
    if (records.size() == before)
        return {};
    return write(records);
}

FileResult File::write(const std::vector<Finish> &records) {
    List list;
    for (const Finish &f : records)
        list.push_back(Dict{{"uid", f.uid}, {"attempt", f.attempt}, {"week", f.week}, {"damage", f.damage}});
    const json::Printed printed = json::print_sorted(Value(std::move(list)));
    if (!printed.ok())
        return FileResult::fail(printed.error);
    const std::string tmp = std::string(kind_.path) + ".tmp";
    // The order matters: the real path is replaced only once the full text is in the temporary
    // file. A failure in either step returns before the directory sync.
    if (FileResult r = files_.write_text(tmp, printed.text); !r)
        return r;
    if (FileResult r = files_.rename(tmp, kind_.path); !r)
        return r;
    return files_.sync_dir("");
}

} // namespace pending_finishes
