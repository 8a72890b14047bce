#pragma once
// Everything an emulated-server suite's accounts can reach in a store, as one record: every document
// of the shared collections and of each account's own ones, the save slots of the accounts and the
// named keys, each under its path. A refusal must leave this record identical, on every engine.

#include "base/json.h"
#include "cloud/server_store.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct StoreScope {
    std::vector<std::string> uids;
    // Week keys whose arena and world boss collections belong to the picture.
    std::vector<std::string> weeks;
    // Chat channels whose messages belong to it.
    std::vector<std::string> channels = {"world"};
};

inline Dict store_picture(ServerStore &s, const StoreScope &scope) {
    std::vector<std::string> collections = {
        "config",         "accounts",          "names",       "invite_codes",
        "invite_devices", "chat_translations", "chat_limits", "leaderboard/stage/entries",
        "guilds",         "guild_names",       "worldboss",   "users",
        "reports",        "purchases"};
    for (const std::string &week : scope.weeks) {
        collections.push_back("arena/" + week + "/players");
        collections.push_back("worldboss/" + week + "/entries");
    }
    for (const std::string &channel : scope.channels)
        collections.push_back("chat/" + channel + "/messages");
    for (const std::string &uid : scope.uids)
        for (const char *own : {"server", "mail", "public", "devices", "broadcast_claims"})
            collections.push_back("users/" + uid + "/" + own);
    Dict picture;
    for (const std::string &collection : collections)
        for (Dict row : s.rows(collection)) {
            const std::string id = json::text(row, "_id");
            json::erase_stable(row, "_id");
            picture[collection + "/" + id] = std::move(row);
        }
    for (const std::string &uid : scope.uids)
        picture["slot:" + uid] = s.slot(uid);
    for (std::string_view key :
         {"clock", "seq", "writes", "online", "functions_down", "invite_created", "deleted_uid",
          "translate_defer", "translate_daily_limit", "translate_fail", "translate_detected",
          "translate_api_calls", "arena_offer_s", "arena_seed", "world_boss_hp"})
        if (std::optional<Value> v = s.key(key))
            picture["key:" + std::string(key)] = *v;
    return picture;
}

} // namespace test_support
