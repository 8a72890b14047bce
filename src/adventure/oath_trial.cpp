#include "adventure/oath_trial.h"

#include "adventure/adventure_runtime.h"
#include "game/content_db.h"

Dict OathTrial::prepare_oath(const GameState &world, int64_t identity, int64_t stage) {
    const ContentDB *db = world.data().get();
    // Generated stages count: the horizon says how far the content reaches without walking it.
    const bool published = db && adventure_runtime::is_gate_stage(stage) && db->max_stage() >= stage &&
                           db->has_stage(int(stage));
    if (!published)
        return Dict{{"ok", false}, {"message", UNPUBLISHED}};
    return prepare(world, stage, identity);
}
