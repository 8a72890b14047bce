#include "progression/skill_mods.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"

void skill_mods::apply_stats(const GameState & /*game*/, HeroStats & /*stats*/) {}

namespace skill_mods {

const Dict &doc(FileSystem &files) {
    return *content_cache::document(files, PATH);
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace skill_mods
