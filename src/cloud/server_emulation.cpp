/*
 * Answers one device's sign-in and save requests against the store it shares with the other
 * devices of its server, emitting each result as a signal before the call returns. Sign-in settles
 * the uid under which the save slot, server state, stage board entry and public card are then
 * stored. A save is unpacked first, then stored in one transaction that also counts the write and
 * derives those records, so a failure in that work fails the save too. The rule functions work
 * from their arguments alone, with the server time passed in.
 */
#include "cloud/server_emulation.h"

#include "base/log.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/server_functions.h"

#include <algorithm>
#include <cmath>

namespace {

using cloud_backend::failure;

constexpr int64_t EMU_LEVEL_MAX = 1000000;
constexpr int64_t EMU_STAGE_MAX = 100000;
constexpr int64_t EMU_RANK_MAX = 99;
// A score is stage times this plus level. It exceeds EMU_LEVEL_MAX, so one more stage outweighs
// any level, and the largest score, 1000001000000, is still exact in a double.
constexpr int64_t EMU_SCORE_STAGE = 10000000;
constexpr double EMU_ENTRY_GAP_S = 30.0;

// Text of 1 to 40 (or 0 to 40) characters from [a-z0-9_].
bool emu_id_text(const Value *v, size_t min_len) {
    // A null value fails, so callers can pass the result of `if_contains` directly for a required
    // field.
    if (!v || !v->is_string())
        return false;
    const std::string_view s = v->get_string();
    if (s.size() < min_len || s.size() > 40)
        return false;
    // An empty text passes here when `min_len` is 0, since `all_of` holds over no characters.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// A number in [lo, hi].
bool emu_number_in(const Value *v, double lo, double hi) {
    if (!v)
        return false;
    // Fractions pass; `emu_whole_in` is the check that refuses them.
    const std::optional<double> n = json::finite_of(v);
    return n && *n >= lo && *n <= hi;
}

// A whole number in [lo, hi].
std::optional<int64_t> emu_whole_in(const Value *v, int64_t lo, int64_t hi) {
    const std::optional<double> n = v ? json::finite_of(v) : std::nullopt;
    // Both bounds are checked while the number is still a double, because converting one outside
    // the int64 range would be undefined.
    if (!n || *n != std::trunc(*n) || *n < double(lo) || *n > double(hi))
        return std::nullopt;
    return int64_t(*n);
}

// Entries of the list that are not texts are passed over and do not make the search fail.
bool emu_holds(const List &list, std::string_view text) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == text; });
}

int64_t emu_clamp(int64_t v, int64_t lo, int64_t hi) {
    return std::clamp(v, lo, hi);
}

std::string emu_state_path(std::string_view uid) {
    return "users/" + std::string(uid) + "/server/state";
}

std::string emu_entry_path(std::string_view uid) {
    return "leaderboard/stage/entries/" + std::string(uid);
}

} // namespace

// A null store gives the server a fresh memory store of its own, so `store()` has something to
// refer to.
EmulatedServer::EmulatedServer(std::shared_ptr<ServerStore> store)
    : store_(store ? std::move(store) : std::make_shared<MemoryStore>()) {}

std::vector<Mock *> EmulatedServer::devices() {
    std::vector<Mock *> out;
    // Freed devices are dropped here, when the list is asked for. The pointers returned do not
    // keep a device alive, so use them at once and do not store them.
    std::erase_if(devices_, [](const std::weak_ptr<Mock> &d) { return d.expired(); });
    for (const std::weak_ptr<Mock> &d : devices_)
        if (std::shared_ptr<Mock> live = d.lock())
            out.push_back(live.get());
    return out;
}

namespace server_emulation {

double save_stamp(double previous, double client, double t) {
    const double lo = previous > 0 ? previous : t;
    // With a previous stamp of 100 and server time 200, a client time of 90 gives 100, 150 gives
    // 150 and 500 gives 200. If the server clock was set back to 50, the result is 50.
    return std::min(t, std::max(std::min(lo, t), client));
}

bool card_allowed(const Dict &doc, std::string_view my_name) {
    // Order matters: the first six fields are required by the loop below, the last four are
    // optional. A new optional field goes at the end, and a new required one also changes that
    // loop's count.
    static const char *const fields[] = {"name",       "level", "stage",  "rank",  "avatar",
                                         "updated_at", "garb",  "weapon", "frame", "sword"};
    for (const auto &entry : doc)
        if (std::none_of(std::begin(fields), std::end(fields),
                         [&](const char *f) { return entry.key() == f; }))
            return false;
    for (int i = 0; i < 6; ++i)
        if (!doc.contains(fields[i]))
            return false;
    if (const Value *garb = doc.if_contains("garb"); garb && !emu_whole_in(garb, 0, 99))
        return false;
    // An empty weapon is accepted because `card_look` writes one when nothing valid is equipped,
    // while `sword` is left out in that case and so needs at least one character.
    if (const Value *weapon = doc.if_contains("weapon"); weapon && !emu_id_text(weapon, 0))
        return false;
    if (const Value *sword = doc.if_contains("sword"); sword && !emu_id_text(sword, 1))
        return false;
    if (const Value *frame = doc.if_contains("frame")) {
        static const char *const frames[] = {
            "", "frame_bronze", "frame_silver", "frame_ember", "frame_mythic", "frame_arena"};
        if (!frame->is_string() || std::none_of(std::begin(frames), std::end(frames),
                                                [&](const char *f) { return frame->get_string() == f; }))
            return false;
    }
    const std::string avatar = json::text(doc, "avatar");
    // The `at` calls rely on the required-field loop above having passed. A player without a
    // profile name cannot write a card at all.
    return !my_name.empty() && doc.at("name").is_string() && doc.at("name").get_string() == my_name &&
           emu_number_in(doc.if_contains("level"), 1, EMU_LEVEL_MAX) &&
           emu_number_in(doc.if_contains("stage"), 0, EMU_STAGE_MAX) &&
           emu_number_in(doc.if_contains("rank"), 0, EMU_RANK_MAX) &&
           (avatar == "female" || avatar == "male") && doc.at("avatar").is_string();
}

bool entry_allowed(const Dict &doc, const Dict &prev, std::string_view my_name, double t) {
    static const char *const fields[] = {"name", "best_stage", "level", "rank", "score", "updated_at"};
    // Exactly six fields, with each of the six names present, leaves no room for an unknown one.
    if (doc.size() != 6)
        return false;
    for (const char *f : fields)
        if (!doc.contains(f))
            return false;
    if (my_name.empty() || !doc.at("name").is_string() || doc.at("name").get_string() != my_name)
        return false;
    const Value *level = doc.if_contains("level"), *best = doc.if_contains("best_stage");
    if (!emu_number_in(level, 1, EMU_LEVEL_MAX) || !emu_number_in(best, 0, EMU_STAGE_MAX) ||
        !emu_number_in(doc.if_contains("rank"), 0, EMU_RANK_MAX))
        return false;
    const double lv = *json::finite_of(level), bs = *json::finite_of(best);
    // The stage a level may claim is capped: level 1 reaches at most stage 40, level 10 at most
    // stage 130.
    if (bs > lv * 10 + 30)
        return false;
    const std::optional<double> score = json::finite_of(doc.if_contains("score"));
    // The score must follow from the other two fields: stage 12 at level 5 is 120000005 and
    // nothing else.
    if (!score || *score != bs * double(EMU_SCORE_STAGE) + lv)
        return false;
    if (!prev.empty()) {
        // Against a stored entry, stage and level may stay equal or rise but not fall; rank is
        // free to change.
        if (bs < json::num(prev, "best_stage", 0) || lv < json::num(prev, "level", 0))
            return false;
        // An entry stored at 1000 can be replaced from 1030 on. A first entry has no wait.
        if (t < json::num(prev, "updated_at", 0) + EMU_ENTRY_GAP_S)
            return false;
    }
    return true;
}

Dict card_look(const Dict &state, int64_t rank, const List &arena_owned) {
    const Dict &profile = json::rec(state, "player_profile");
    // A missing, fractional or out-of-range garb counts as 0, nothing worn.
    int64_t garb = emu_whole_in(profile.if_contains("worn_garb"), 1, 99).value_or(0);
    // Garb 90 is tied to owning "arena_garb", whatever the rank. Other garbs need a rank at least
    // as high as their number, so garb 12 at rank 10 shows as 0.
    if (garb == 90) {
        if (!emu_holds(arena_owned, "arena_garb"))
            garb = 0;
    } else if (garb > rank) {
        garb = 0;
    }
    Dict look{{"garb", garb}};
    const Value *weapon =
        json::rec(json::rec(state, "equipment_collection"), "equipped").if_contains("weapon");
    // The weapon field is written even when empty, unlike `frame` and `sword`, which are added
    // only when they hold.
    look["weapon"] = emu_id_text(weapon, 1) ? std::string(weapon->get_string()) : std::string();
    const std::string frame = json::text(profile, "portrait_frame");
    // The arena frame is checked against the arena's owned list, the other four against the save's
    // own `frames_owned`. A frame that fails its check is left off the card.
    const bool arena_frame = frame == "frame_arena" && emu_holds(arena_owned, "arena_frame");
    const bool owned_frame = (frame == "frame_bronze" || frame == "frame_silver" || frame == "frame_ember" ||
                              frame == "frame_mythic") &&
                             emu_holds(json::list(profile, "frames_owned"), frame);
    if (arena_frame || owned_frame)
        look["frame"] = frame;
    if (const Value *sword = profile.if_contains("look_weapon"); emu_id_text(sword, 1))
        look["sword"] = sword->get_string();
    return look;
}

// Fails to an empty record at either step, unpacking the text or inspecting its envelope;
// `after_save` takes an empty state to mean an unreadable save.
Dict saved_state_of(const Dict &doc) {
    const std::string text = cloud_save_logic::decode(json::text(doc, "save"), json::whole(doc, "size", 0));
    if (text.empty())
        return {};
    Dict inspected = cloud_save_logic::inspect_envelope(text);
    if (!json::flag(inspected, "ok"))
        return {};
    return json::rec(inspected, "state");
}

} // namespace server_emulation

// `alive_` points at this object with a deleter that does nothing, so destroying the device
// expires the server's weak reference without a second delete. The clock is kept by address and
// must outlive the device.
Mock::Mock(std::shared_ptr<EmulatedServer> server, const Clock &clock)
    : server_(server ? std::move(server) : std::make_shared<EmulatedServer>(nullptr)), clock_(&clock),
      alive_(this, [](Mock *) {}) {
    server_->add_device(alive_);
}

Mock::~Mock() = default;

Dict Mock::initialize() {
    return Dict{{"firebase", true}, {"gms_ok", gms}, {"uid", uid}};
}

double Mock::now() {
    std::optional<Value> fixed = store().key("clock");
    if (fixed) {
        const std::optional<double> t = json::finite_of(&*fixed);
        // Zero counts as a set time; a negative or non-numeric setting falls through to the system
        // clock.
        if (t && *t >= 0)
            return *t;
    }
    return clock_->unix_ms() / 1000.0;
}

bool Mock::network_online() {
    std::optional<Value> online = store().key("online");
    // Only a stored false takes the server offline; a missing or non-boolean value means online.
    return !online || !online->is_bool() || online->get_bool();
}

void Mock::set_online(bool online) {
    if (!store().set_key("online", Value(online)))
        log_line::warn("MORVANE_SERVER", "online switch not stored: " + store().last_error());
    // Emitted even when the switch could not be stored, so listeners may hear a state that
    // `network_online` does not report.
    net_event.emit(Dict{{"online", online}});
}

std::string Mock::profile_name() {
    if (uid.empty())
        return "";
    std::optional<Dict> user = store().get("users/" + uid);
    return user ? json::text(json::rec(*user, "profile"), "name") : std::string();
}

void Mock::sign_in(bool interactive, bool allow_silent) {
    // A quiet sign-in on a device that already has a uid just reports it again, guest or Google,
    // without touching the store.
    if (!uid.empty() && !interactive) {
        auth_done.emit(Dict{{"ok", true}, {"uid", uid}, {"provider", provider}, {"restored", true}});
        return;
    }
    if (!interactive && !allow_silent) {
        auth_done.emit(failure("no_session"));
        return;
    }
    if (!gms) {
        auth_done.emit(failure("gms_unavailable"));
        return;
    }
    if (cancel_next) {
        // Cleared before answering, so one request is cancelled and the next goes through.
        cancel_next = false;
        Dict answer = failure("cancelled");
        answer["cancelled"] = true;
        auth_done.emit(answer);
        return;
    }
    std::string signed_in = account;
    bool linked = false;
    const bool stored = store().transaction([&] {
        // Both results are set afresh here because the transaction may run its body again, and a
        // value left from an abandoned run would be wrong.
        signed_in = account;
        linked = false;
        const std::string guest = provider == "anonymous" ? uid : std::string();
        // A guest's first Google sign-in keeps the guest's id, so its progress stays its own.
        if (!guest.empty() && !store().get("accounts/" + account)) {
            // An empty read means either no such account or a failed read. Without this check a
            // failed read would link the guest as if the account did not exist.
            if (!store().last_error().empty())
                return false;
            signed_in = guest;
            linked = true;
        }
        return store().put("accounts/" + signed_in, Dict{{"google", true}});
    });
    if (!stored) {
        log_line::warn("MORVANE_SERVER", "sign-in not stored: " + store().last_error());
        auth_done.emit(failure("sign_in_failed"));
        return;
    }
    // The device changes only after the commit. When guest anon-7 is linked, `account` becomes
    // anon-7 too, so a Google sign-in after signing out returns to the same progress. If the
    // account already existed, the device switches to it and leaves the guest id behind.
    account = signed_in;
    uid = signed_in;
    provider = "google";
    auth_done.emit(
        Dict{{"ok", true}, {"uid", uid}, {"provider", "google"}, {"restored", false}, {"linked", linked}});
}

void Mock::sign_in_anonymous() {
    if (!uid.empty()) {
        auth_done.emit(Dict{{"ok", true}, {"uid", uid}, {"provider", provider}, {"restored", true}});
        return;
    }
    // Being offline is folded into 0, so it fails the same way as a store that could not give a
    // number. Number 7 yields the uid anon-7.
    const int64_t seq = network_online() ? store().next_seq() : 0;
    if (seq <= 0) {
        auth_done.emit(failure("anonymous_failed"));
        return;
    }
    uid = "anon-" + std::to_string(seq);
    provider = "anonymous";
    auth_done.emit(Dict{{"ok", true}, {"uid", uid}, {"provider", "anonymous"}, {"restored", false}});
}

void Mock::read_save() {
    if (uid.empty()) {
        read_done.emit(failure("signed_out"));
        return;
    }
    if (!network_online()) {
        read_done.emit(failure("read_failed"));
        return;
    }
    Dict slot = store().slot(uid);
    // An empty slot alone cannot tell a new player from a failed read. Reporting the failure as no
    // save could lead the client to treat existing progress as absent.
    if (!store().last_error().empty()) {
        log_line::warn("MORVANE_SERVER", "save slot not read: " + store().last_error());
        read_done.emit(failure("read_failed"));
        return;
    }
    // Worked out before the slot is moved into the answer, after which its contents can no longer
    // be relied on.
    const bool exists = !slot.empty();
    read_done.emit(Dict{{"ok", true}, {"exists", exists}, {"data", std::move(slot)}, {"uid", uid}});
}

void Mock::write_save(const Dict &doc, std::string_view expected) {
    if (uid.empty()) {
        write_done.emit(failure("signed_out"));
        return;
    }
    if (!network_online()) {
        write_done.emit(failure("write_failed"));
        return;
    }
    Dict stored = doc;
    // The slot's own stamp is the system's, whatever the server clock is set to.
    stored["updated_at"] = int64_t(std::floor(clock_->unix_ms() / 1000.0));
    // Unpacked once, outside the transaction: a 2 MB save is not decoded again on a retry.
    const Dict state = server_emulation::saved_state_of(doc);
    // Declared outside the transaction because the outcome is needed after it, to tell a conflict
    // from a stored save.
    ServerStore::SlotResult result;
    const bool committed = store().transaction([&] {
        result = store().put_if(uid, stored, expected);
        // A conflict ends the transaction as a success with nothing more written, so it is
        // answered as "conflict" below. Other outcomes fail it and become "write_failed".
        if (result.outcome != ServerStore::SlotWrite::Written)
            return result.outcome == ServerStore::SlotWrite::Conflict;
        std::optional<Value> writes = store().key("writes");
        const int64_t count = writes ? std::max<int64_t>(0, json::whole(*writes, 0)) : 0;
        // The save, the write counter and the records of `after_save` stand or fall together.
        return store().set_key("writes", Value(count + 1)) && after_save(doc, state);
    });
    if (!committed) {
        log_line::warn("MORVANE_SERVER", "save not stored: " + store().last_error());
        write_done.emit(failure("write_failed"));
        return;
    }
    // The answer carries the checksum the slot holds now, so the caller can see which save it
    // collided with.
    if (result.outcome == ServerStore::SlotWrite::Conflict) {
        Dict answer = failure("conflict");
        answer["cloud_checksum"] = result.current;
        write_done.emit(answer);
        return;
    }
    write_done.emit(Dict{{"ok", true}, {"checksum", json::text(doc, "checksum")}, {"uid", uid}});
}

bool Mock::after_save(const Dict &doc, const Dict &state) {
    ServerStore &s = store();
    const double t = now();
    const std::string state_path = emu_state_path(uid);
    Dict server_state = s.get(state_path).value_or(Dict{});
    // Stops before a failed read is taken for an empty state, which would overwrite the player's
    // strikes and earlier baseline.
    if (!s.last_error().empty())
        return false;
    const double stamp = server_emulation::save_stamp(json::num(server_state, "last_save_at", 0),
                                                      json::num(doc, "client_updated_at", 0), t);
    server_state["last_save_at"] = stamp;
    // An unreadable save still moves the stamp but keeps the baseline of the last readable one.
    const bool readable = !state.empty();
    if (readable) {
        // What the guilds measure a player by: the save as the server read it, not as the client
        // described it.
        server_state["baseline"] = Dict{
            {"stage", std::max<int64_t>(0, json::whole(state, "highest_stage", 0))},
            {"rank", cloud_save_logic::rank_of(state)},
            {"wallets",
             Dict{{"diamond", std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), "diamond", 0))}}},
            {"at", stamp}};
    }
    if (!s.put(state_path, server_state))
        return false;
    // Checked after the state is stored, so the stamp and baseline stay current for such a player.
    // The board entry is removed and the public card is left as it was.
    if (json::whole(server_state, "strikes", 0) >= server_emulation::UNTRUSTED_STRIKES)
        return s.erase(emu_entry_path(uid));

    const std::string name = profile_name();
    const Value *claimed = doc.if_contains("summary");
    // With no name or no usable summary there is nothing to publish and the save still succeeds,
    // unless the store reported an error.
    if (name.empty() || (!readable && (!claimed || !claimed->is_object())))
        return s.last_error().empty();
    // The client's summary is only a fallback for a save the server cannot read.
    const Dict summary = readable ? cloud_save_logic::summary(state) : claimed->get_object();
    // The values are clamped rather than refused, so an odd summary cannot fail the save; missing
    // ones become stage 0, level 1 and rank 0.
    const int64_t stage = emu_clamp(json::whole(summary, "stage", 0), 0, EMU_STAGE_MAX);
    const int64_t level = emu_clamp(json::whole(summary, "level", 1), 1, EMU_LEVEL_MAX);
    const int64_t rank = emu_clamp(json::whole(summary, "rank", 0), 0, EMU_RANK_MAX);

    const std::string entry_path = emu_entry_path(uid);
    const Dict prev = s.get(entry_path).value_or(Dict{});
    // The board keeps the best ever reached: with 120 stored, a save at stage 80 leaves 120. Rank
    // follows the current save, and the score is built from the best values.
    const int64_t best = std::max(stage, emu_clamp(json::whole(prev, "best_stage", 0), 0, EMU_STAGE_MAX));
    const int64_t best_level = std::max(level, emu_clamp(json::whole(prev, "level", 1), 1, EMU_LEVEL_MAX));
    const Dict entry{{"name", name},
                     {"best_stage", best},
                     {"level", best_level},
                     {"rank", rank},
                     {"score", best * EMU_SCORE_STAGE + best_level},
                     {"updated_at", t}};
    if (!s.put(entry_path, entry))
        return false;

    const Dict arena = s.get("users/" + uid + "/server/arena").value_or(Dict{});
    const Value *owned = arena.if_contains("owned");
    // Stands in when the arena record has no owned list, so arena items then do not show.
    static const List none;
    // The card shows the current stage and level, not the board's best. An unreadable save has an
    // empty state and so gets the "female" avatar and no look items.
    Dict card{{"name", name},
              {"level", level},
              {"stage", stage},
              {"rank", rank},
              {"avatar", json::text(state, "gender") == "male" ? "male" : "female"},
              {"updated_at", t}};
    for (auto &field :
         server_emulation::card_look(state, rank, owned && owned->is_array() ? owned->get_array() : none))
        card[field.key()] = field.value();
    return s.put("users/" + uid + "/public/card", card);
}

void Mock::log_event(std::string_view name, const Dict &params) {
    events.emplace_back(std::string(name), params);
}
