#pragma once
// The checks the cloud sync node puts the transport's sign-in and save slot answers through before
// any of its rules reads them. The transport already hands on only answers that a request is owed;
// these check what such an answer says: the type of every field the node reads, the account id's
// size, and that a write the server took names the document and the account it was asked to store.
// An answer that fails is the failure of its request, {ok: false, error_code: "bad_reply"}, and the
// node meets it as it meets any failed sign-in, read or write. An answer that passes comes back
// unchanged.

#include "base/json.h"

#include <cstddef>
#include <string_view>

namespace cloud_answers {

// An account id is text of at most this many bytes, none of them a control character.
inline constexpr size_t MAX_UID = 128;

// What a failed check answers.
Dict bad_reply();

// A sign-in answer: `ok` a bool; on success `uid` an account id ("" or missing: signed in as nobody),
// `provider` "google", "anonymous" or "" when given, `restored` and `linked` bools when given; on
// failure `error_code`, `error` and `message` texts and `cancelled`, `network` and `validated` bools
// when given.
Dict sign_in(const Dict &answer);

// A save slot read: `ok` a bool; on success `exists` a bool, `from_cache` a bool when given, `uid` an
// account id when given, and `data` present when `exists` (whatever it holds: a document that is no
// record is one the game cannot open); on failure `error_code` a text when given.
Dict read(const Dict &answer);

// A save slot write of the document whose checksum is `checksum`, asked for by `uid`: on success
// the answer names both; on failure `error_code` and `cloud_checksum` are texts when given.
Dict write(const Dict &answer, std::string_view checksum, std::string_view uid);

} // namespace cloud_answers
