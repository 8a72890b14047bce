/*
 * Supplies what the fuzz targets and the seed writer share. The pack and its content are
 * function-local statics, built on the first call and kept until exit, and the content is built
 * through shipped(), so the pack comes first. A replaced table answers reads and sizes from memory
 * and passes other paths to its base.
 */
#include "fuzz_world.h"

#include "base/digest.h"
#include "base/json.h"

namespace fuzz_world {

FileSystem &shipped() {
    static PackFileSystem pack(DRAVIK_SOURCE_DIR);
    return pack;
}

const ContentDB &shipped_content() {
    static const ContentDB content(shipped());
    return content;
}

const std::array<std::string, TABLE_COUNT> &tables() {
    static const std::array<std::string, TABLE_COUNT> names = {
        "data/items.json",   "data/skills.json", "data/classes.json", "data/skill_tree_nodes.json",
        "data/enemies.json", "data/stages.json", "data/bosses.json",  "data/regions.json",
        "data/balance.json", "data/loot.json",
    };
    return names;
}

GameServices services(FileSystem &files, FileSystem &pack, Clocks &clocks) {
    // Only addresses are stored, so the file systems and clocks must outlive whatever uses the
    // returned services.
    GameServices s;
    s.files = &files;
    s.pack = &pack;
    s.clock = &clocks.clock;
    s.server_clock = &clocks.server;
    return s;
}

std::optional<std::string> ReplacedTable::read_text(std::string_view path) {
    if (path == path_)
        return text_;
    return base_.read_text(path);
}

std::optional<int64_t> ReplacedTable::size(std::string_view path) {
    if (path == path_)
        return int64_t(text_.size());
    return base_.size(path);
}

std::optional<std::string> with_true_checksum(const std::string &envelope) {
    json::Parsed parsed = json::parse(envelope);
    if (!parsed.ok() || !parsed.value.is_object())
        return std::nullopt;
    Dict &env = parsed.value.as_object();
    const Value *payload = env.if_contains("payload");
    if (!payload || !payload->is_string())
        return std::nullopt;
    // Computed before the insertion, which may move `payload`.
    std::string checksum = digest::sha256_hex(payload->get_string());
    env["checksum"] = std::move(checksum);
    // Keys come out sorted, so the text can differ from the input even when its checksum was
    // already right.
    json::Printed text = json::print_sorted(parsed.value);
    if (!text.ok())
        return std::nullopt;
    return text.text;
}

} // namespace fuzz_world
