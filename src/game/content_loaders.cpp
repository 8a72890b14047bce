/*
 * Finds a record's loaded struct; the game overload passes its database pointer on, so one null
 * check serves both.
 */
#include "game/content_loaders.h"

#include "game/content_db.h"
#include "game/game_state.h"

namespace content_loaders {

const void *loaded(const ContentDB *db, const ContentDocument &record) {
    return db ? db->document(record) : nullptr;
}

const void *loaded(const GameState &game, const ContentDocument &record) {
    return loaded(game.data().get(), record);
}

} // namespace content_loaders
