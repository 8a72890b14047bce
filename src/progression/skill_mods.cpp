#include "progression/skill_mods.h"
#include "game/content_cache.h"
#include "save/validator_kit.h"

void skill_mods::apply_stats(const GameState & /*game*/, Dict & /*stats*/) {}

namespace skill_mods {

const Dict &doc(FileSystem &files) {
    // The cache keeps every root's document alive for the process.
    static content_cache::PerRoot<Dict> cache;
    return *cache.get(files, [](FileSystem &f) { return content_cache::read_document(f, PATH).doc; });
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace skill_mods
