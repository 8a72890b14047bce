/*
 * Checks sign-in, save read and save write answers and hands back either the whole answer or the
 * `bad_reply` record in its place, never a repaired mix. Each public check first requires a bool
 * `ok` through `answers_common`, then applies separate rules to successes and failures, so the
 * later `at("ok").get_bool()` always finds a bool. The helpers keep no state; a missing optional
 * field passes, while a present one of the wrong type fails.
 */
#include "cloud/cloud_answers.h"

#include <algorithm>
#include <initializer_list>

namespace cloud_answers {

namespace {

// A missing key passes, but one present as null fails, because null is not a bool.
bool answers_bool(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    return !v || v->is_bool();
}

bool answers_text(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    return !v || v->is_string();
}

bool answers_all(const Dict &d, bool (*check)(const Dict &, std::string_view),
                 std::initializer_list<std::string_view> keys) {
    return std::all_of(keys.begin(), keys.end(), [&](std::string_view key) { return check(d, key); });
}

// An account id when given: it names save copies and goes into the meta file and the log.
bool answers_uid(const Dict &d) {
    const Value *v = d.if_contains("uid");
    if (!v)
        return true;
    // The limit counts bytes: an id of 128 passes and one of 129 fails. The type test runs first,
    // since `get_string` may be used only on a string.
    if (!v->is_string() || v->get_string().size() > MAX_UID)
        return false;
    const std::string_view uid = v->get_string();
    // The cast keeps UTF-8 text valid: where `char` is signed, bytes from 0x80 up are negative and
    // would otherwise count as below 0x20.
    return std::none_of(uid.begin(), uid.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// `ok` is a bool, and the failure fields are of their kinds.
bool answers_common(const Dict &d) {
    const Value *ok = d.if_contains("ok");
    return ok && ok->is_bool() && answers_text(d, "error_code");
}

bool answers_named(const Dict &d, std::string_view key, std::string_view expected) {
    const Value *v = d.if_contains(key);
    return v && v->is_string() && v->get_string() == expected;
}

} // namespace

Dict bad_reply() {
    return Dict{{"ok", false}, {"error_code", "bad_reply"}};
}

Dict sign_in(const Dict &answer) {
    if (!answers_common(answer))
        return bad_reply();
    if (!answer.at("ok").get_bool())
        return answers_all(answer, answers_text, {"error", "message"}) &&
                       answers_all(answer, answers_bool, {"cancelled", "network", "validated"})
                   ? answer
                   : bad_reply();
    const Value *provider = answer.if_contains("provider");
    const bool known_provider =
        !provider ||
        (provider->is_string() && (provider->get_string() == "google" ||
                                   provider->get_string() == "anonymous" || provider->get_string().empty()));
    return answers_uid(answer) && known_provider && answers_all(answer, answers_bool, {"restored", "linked"})
               ? answer
               : bad_reply();
}

Dict read(const Dict &answer) {
    if (!answers_common(answer))
        return bad_reply();
    if (!answer.at("ok").get_bool())
        return answer;
    const Value *exists = answer.if_contains("exists");
    if (!exists || !exists->is_bool() || !answers_bool(answer, "from_cache") || !answers_uid(answer))
        return bad_reply();
    // A slot said to hold a document but sending none says nothing about it.
    if (exists->get_bool() && !answer.contains("data"))
        return bad_reply();
    return answer;
}

Dict write(const Dict &answer, std::string_view checksum, std::string_view uid) {
    if (!answers_common(answer))
        return bad_reply();
    // A refused write is not compared with `checksum` and `uid`, since it claims no stored
    // document; it keeps its own error code for the caller.
    if (!answer.at("ok").get_bool())
        return answers_text(answer, "cloud_checksum") ? answer : bad_reply();
    // A write taken is the write asked for: this document, for this account.
    return answers_named(answer, "checksum", checksum) && answers_named(answer, "uid", uid) ? answer
                                                                                            : bad_reply();
}

} // namespace cloud_answers
