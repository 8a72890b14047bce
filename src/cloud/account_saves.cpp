/*
 * Describes, copies, replaces and removes save files, all found by adding suffixes to the save
 * path. Files are judged by inspecting their envelope, and an empty record stands for one that is
 * missing or invalid. `restore` is the centre: it stages the new envelope beside the live save,
 * has the game check it, secures the old save, renames and loads, and goes back to a kept copy
 * when loading fails. `recover` decides whether a kept save deserves that same path. The hooks
 * must stop the game's own writer before files change, so the order of the steps matters.
 */
#include "cloud/account_saves.h"

#include "base/digest.h"
#include "base/files.h"
#include "base/log.h"
#include "cloud/cloud_save_logic.h"

#include <algorithm>

namespace account_saves {

namespace {

namespace csl = cloud_save_logic;

std::string saves_with(std::string_view save_path, std::string_view suffix) {
    return std::string(save_path) + std::string(suffix);
}

// The envelope inspection of a file, or an empty record when it is missing or invalid.
Dict saves_inspect(FileSystem &files, const std::string &path) {
    // A missing file, a failed read and a refused envelope all end as an empty record, so callers
    // need only test `empty()`.
    if (!files.exists(path))
        return {};
    std::optional<std::string> text = files.read_text(path);
    if (!text)
        return {};
    Dict inspected = csl::inspect_envelope(*text);
    return json::flag(inspected, "ok") ? inspected : Dict{};
}

// Takes an inspection, which carries `state`, and returns a description, which carries `summary`
// instead. The two are not interchangeable: `may_replace_kept` reads `summary` from its argument.
// The full text goes along so that `restore` can write the kept save without reading the file
// again.
Dict saves_describe(const Dict &inspected) {
    const Dict &state = json::rec(inspected, "state");
    return Dict{{"checksum", json::text(inspected, "checksum")},
                {"summary", csl::summary(state)},
                {"client_updated_at", json::whole(state, "last_seen", 0)},
                {"generation", json::whole(inspected, "generation", 0)},
                {"text", json::text(inspected, "text")}};
}

void saves_call(const std::function<void()> &f) {
    if (f)
        f();
}

// Written through ".tmp" and renamed into place, so a failure leaves what was there.
bool saves_write_replacing(FileSystem &files, const std::string &path, std::string_view text) {
    return replace_text(files, path, text).ok;
}

// An empty string means the value could not be printed; callers treat it as a failure.
std::string saves_json(const Value &raw) {
    json::Printed printed = json::print(raw);
    return printed.ok() ? std::move(printed.text) : std::string();
}

} // namespace

Dict local_description(FileSystem &files, std::string_view save_path) {
    // A valid live save wins whatever its generation; the other two files are looked at only
    // without one.
    if (Dict live = saves_inspect(files, std::string(save_path)); !live.empty())
        return saves_describe(live);
    const Dict tmp = saves_inspect(files, saves_with(save_path, ".tmp"));
    const Dict bak = saves_inspect(files, saves_with(save_path, ".bak"));
    if (tmp.empty() && bak.empty())
        return {};
    // At least one of the two is valid here. With generations 7 in `.tmp` and 6 in `.bak` the
    // first is taken; an invalid `.tmp` falls through to `.bak`.
    if (bak.empty() ||
        (!tmp.empty() && json::whole(tmp, "generation", 0) >= json::whole(bak, "generation", 0)))
        return saves_describe(tmp);
    return saves_describe(bak);
}

std::string copy_path(std::string_view save_path, std::string_view account) {
    return std::string(save_path) + std::string(COPY_MARK) + digest::sha256_hex(account).substr(0, 16);
}

bool write_copy(FileSystem &files, std::string_view save_path, std::string_view account,
                std::string_view text) {
    if (account.empty() || text.empty())
        return false;
    return saves_write_replacing(files, copy_path(save_path, account), text);
}

bool write_copy_checked(FileSystem &files, std::string_view save_path, std::string_view account,
                        std::string_view text) {
    if (!write_copy(files, save_path, account, text))
        return false;
    const Dict back = read_copy(files, save_path, account);
    return !back.empty() && json::text(back, "checksum") == digest::sha256_hex(text);
}

Dict read_copy(FileSystem &files, std::string_view save_path, std::string_view account) {
    if (account.empty())
        return {};
    return saves_inspect(files, copy_path(save_path, account));
}

void remove_copy(FileSystem &files, std::string_view save_path, std::string_view account) {
    if (account.empty())
        return;
    const std::string path = copy_path(save_path, account);
    if (files.exists(path))
        files.remove(path);
}

void remove_all_copies(FileSystem &files, std::string_view save_path) {
    const std::string folder = path_folder(save_path);
    // A digest does not lead back to its account, so copies are found by name. For a save called
    // "hero.sav" the prefix is "hero.sav.acct_", which leaves "hero.sav.pre_cloud.bak" alone.
    const std::string prefix = path_name(save_path) + std::string(COPY_MARK);
    const std::optional<std::vector<std::string>> names = files.list(folder);
    if (!names)
        return;
    for (const std::string &name : *names)
        if (name.compare(0, prefix.size(), prefix) == 0)
            files.remove(path_join(folder, name));
}

bool may_replace_kept(FileSystem &files, std::string_view save_path, const Dict &local) {
    if (local.empty())
        return false;
    const std::string kept = saves_with(save_path, KEPT);
    if (!files.exists(kept))
        return true;
    const Dict there = saves_inspect(files, kept);
    if (there.empty())
        return true;
    // `local` already holds its summary, while the inspected file needs one made from its state.
    // Equal progress counts as enough, so the newer of two equal saves is kept.
    return csl::compare_progress(json::rec(local, "summary"), csl::summary(json::rec(there, "state"))) >= 0;
}

Dict restore(FileSystem &files, std::string_view save_path, const SaveHooks &hooks, const Dict &source,
             const Dict &local) {
    const auto failed = [](const char *error) {
        log_line::warn("MORVANE_CLOUD", std::string("restore failed ") + error);
        return Dict{{"ok", false}, {"error", error}};
    };
    // Comes before the generation is read, so that a save written by the flush is counted in the
    // floor.
    saves_call(hooks.flush);
    int64_t floor = hooks.generation ? hooks.generation() : 0;
    if (!local.empty())
        floor = std::max(floor, json::whole(local, "generation", 0));
    // Above the leftover copies too, so the loader can never prefer one of them to the install.
    for (const char *copy : {".tmp", ".bak"})
        floor =
            std::max(floor, json::whole(saves_inspect(files, saves_with(save_path, copy)), "generation", 0));
    const std::string prepared = csl::restore_envelope(json::text(source, "text"), floor);
    if (prepared.empty())
        return failed("envelope");
    saves_call(hooks.wait_for_save);
    const std::string live(save_path);
    const std::string incoming = saves_with(save_path, INCOMING);
    if (!files.write_text(incoming, prepared))
        return failed("write");
    // The game judges the staged file under its own name, before anything replaces the live save.
    // A missing hook counts as a refusal.
    if (!hooks.accepts || !hooks.accepts(incoming)) {
        files.remove(incoming);
        return failed("invalid");
    }
    // Settled before the rename, since it also picks the fallback afterwards. A broken live save
    // is not copied, which would overwrite a `.bak` that may still be valid.
    const bool good = !saves_inspect(files, live).empty();
    if (may_replace_kept(files, save_path, local) &&
        !files.write_text(saves_with(save_path, KEPT), json::text(local, "text")))
        return failed("keep");
    // The fallback after a failed load is this copy: one that could not be made stops the install
    // while the live save is still untouched.
    if (good && !files.copy(live, saves_with(save_path, ".bak")))
        return failed("keep");
    if (!files.rename(incoming, live))
        return failed("rename");
    if (!hooks.load || !hooks.load()) {
        // `.bak` was made from the old live save just now; without a valid one, the kept save is
        // the fallback. It is copied, not renamed, so it remains for another attempt.
        const std::string back = good ? saves_with(save_path, ".bak") : saves_with(save_path, KEPT);
        if (files.exists(back))
            files.copy(back, live);
        // Brings the game back to the restored file. Its result is ignored: the install has failed
        // even when the old save loads.
        if (hooks.load)
            hooks.load();
        return failed("load");
    }
    saves_call(hooks.installed);
    return Dict{{"ok", true}};
}

void clear_live_save(FileSystem &files, std::string_view save_path, const SaveHooks &hooks) {
    // The running save is joined first, or it could write a file again after its removal;
    // forgetting the state then drops a pending save that would do the same.
    saves_call(hooks.wait_for_save);
    saves_call(hooks.forget_state);
    for (const std::string &path :
         {std::string(save_path), saves_with(save_path, ".tmp"), saves_with(save_path, ".bak")})
        if (files.exists(path))
            files.remove(path);
}

bool write_once(FileSystem &files, std::string_view path, std::string_view text) {
    // Only existence is tested, so true does not mean that the file holds `text`.
    if (files.exists(path))
        return true;
    return bool(files.write_text(path, text));
}

bool snapshot(FileSystem &files, std::string_view save_path, const SaveHooks &hooks, const Value &raw) {
    saves_call(hooks.wait_for_save);
    for (const std::string &from : {std::string(save_path), saves_with(save_path, ".bak")}) {
        // A source that is not there is nothing to copy, not a failure. After a false result the
        // call can be repeated: snapshots already written count as done and only the rest are
        // tried.
        if (!files.exists(from))
            continue;
        std::optional<std::string> text = files.read_text(from);
        if (!text || !write_once(files, from + std::string(SNAPSHOT), *text))
            return false;
    }
    if (!raw.is_null() && !(raw.is_object() && raw.get_object().empty())) {
        const std::string text = saves_json(raw);
        if (text.empty() || !write_once(files, saves_with(save_path, SNAPSHOT_CLOUD), text))
            return false;
    }
    return true;
}

bool keep_unreadable(FileSystem &files, std::string_view save_path, const Value &raw) {
    const std::string text = saves_json(raw);
    if (text.empty() || text.size() > csl::MAX_RAW)
        return false;
    return write_once(files, saves_with(save_path, UNREADABLE), text);
}

Dict recover(FileSystem &files, std::string_view save_path, const SaveHooks &hooks, const Dict &local,
             const Dict &cloud) {
    const std::string kept = saves_with(save_path, KEPT);
    if (!files.exists(kept))
        return Dict{{"done", true}, {"installed", false}};
    const Dict there = saves_inspect(files, kept);
    // Nothing worth installing counts as done, so only a failed `restore` asks for another try.
    // `there` is passed on as the source, of which `restore` needs just the `text`.
    if (there.empty() || !csl::recovery_wins(csl::summary(json::rec(there, "state")), local, cloud))
        return Dict{{"done", true}, {"installed", false}};
    const Dict installed = restore(files, save_path, hooks, there, local);
    const bool ok = json::flag(installed, "ok");
    return Dict{{"done", ok}, {"installed", ok}};
}

} // namespace account_saves
