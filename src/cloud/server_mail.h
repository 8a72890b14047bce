#pragma once
// Moving server mail and broadcasts into the game's mailbox exactly once per account. The social node
// reads the newest server documents, claims each payable one on the server, and only after the claim
// writes the local mail and remembers the document's id in the save. A claimed row first goes into
// `server_mail_pending.json` (written, synced and renamed into place) and leaves it only once a save
// holding its id is on disk, so a save that fails or a crash after the claim cannot lose it: the next
// session delivers it again. These are the rules the node's handlers (server_mail.cpp) follow.

#include "base/json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace server_mail {

inline constexpr int64_t MAIL_PAGE = 30;
inline constexpr int64_t BROADCAST_PAGE = 20;
// The newest ids each saved list keeps.
inline constexpr size_t MAIL_IDS = 200;
inline constexpr size_t BROADCAST_IDS = 100;
inline constexpr int64_t AMOUNT_MAX = 1'000'000;
inline constexpr int64_t OFFLINE_HOURS_MIN = 1, OFFLINE_HOURS_MAX = 24;
inline constexpr size_t TITLE_MAX = 40;
inline constexpr std::string_view DEFAULT_TITLE = "Mail";
inline constexpr std::string_view NEW_MAIL = "New mail";
inline constexpr std::string_view BONUS_TOAST = "+%d diamonds in your Mailbox";
// The server writes its own time where a document holds this text.
inline constexpr std::string_view SERVER_TIME = "__server_time__";

// A server document id that may stand as one segment of a path.
bool id_ok(std::string_view id);
// Whether a server mail row may be paid to the save `save_id` at `now`.
bool payable(const Dict &row, int64_t now, std::string_view save_id, bool bonus_in_save);
// Hours a plain mail stays in the mailbox: 0 (kept) without an expiry, else the whole hours to it
// rounded up, at least 1.
int64_t mail_hours(const Dict &row, int64_t now);
// The saved id list with `id` added at the end, keeping the newest `cap`.
void remember(List &ids, std::string_view id, size_t cap);
bool holds(const List &ids, std::string_view id);

} // namespace server_mail
