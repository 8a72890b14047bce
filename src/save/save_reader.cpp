#include "save/save_reader.h"

#include "base/digest.h"
#include "base/log.h"
#include "game/game_state.h"
#include "save/validation.h"

#include <cmath>

bool _reject(SaveCheck &check, std::string_view reason) {
    if (check.reason.empty())
        check.reason = std::string(reason);
    log_line::warn("MORVANE_SAVE", std::string("Save candidate rejected: ") + std::string(reason));
    return false;
}

Dict read_save_file(FileSystem &files, std::string_view path, SaveCheck &check) {
    check.reason.clear();
    if (!files.exists(path)) {
        check.reason = "missing";
        return {};
    }
    std::optional<std::string> raw = files.read_text(path);
    if (!raw) {
        _reject(check, "file could not be read");
        return {};
    }
    json::Parsed envelope = json::parse(*raw);
    if (!envelope.ok()) {
        _reject(check, "envelope JSON: " + envelope.error);
        return {};
    }
    if (!envelope.value.is_object()) {
        _reject(check, "envelope is not a dictionary");
        return {};
    }
    const Dict &env = envelope.value.get_object();
    const Value *version = env.if_contains("version");
    const Value *payload = env.if_contains("payload");
    std::optional<double> v = version ? json::number_of(*version) : std::nullopt;
    if (!v || !std::isfinite(*v) || *v < 1.0 || *v > GameState::SAVE_VERSION || !payload ||
        !payload->is_string()) {
        _reject(check, "envelope version/payload");
        return {};
    }
    if (*v != std::floor(*v)) {
        _reject(check, "fractional envelope version");
        return {};
    }
    const std::string_view payload_text = payload->get_string();
    if (digest::sha256_hex(payload_text) != json::text(env, "checksum")) {
        _reject(check, "checksum mismatch");
        return {};
    }
    json::Parsed document = json::parse(payload_text);
    if (!document.ok()) {
        _reject(check, "payload JSON: " + document.error);
        return {};
    }
    if (!document.value.is_object()) {
        _reject(check, "payload is not a dictionary");
        return {};
    }
    Dict state = std::move(document.value.get_object());
    check.allow_identity_migration = *v < 3.0;
    if (!_valid_state(state, check))
        return {};

    Dict result;
    // A generation beyond the integer range reads as the nearest bound rather than wrapping.
    const Value *gen = env.if_contains("generation");
    std::optional<double> g = gen ? json::number_of(*gen) : std::nullopt;
    result["generation"] = g ? json::saturate_int64(*g) : int64_t(0);
    result["version"] = int64_t(*v);
    result["state"] = std::move(state);
    result["migrated"] = List{};
    result["recovered"] = List{};
    return result;
}

Dict GameState::_read_save(std::string_view path, bool /*allow_recovery*/) {
    SaveCheck check;
    check.data = data.get();
    Dict result = read_save_file(*services_.files, path, check);
    last_reject_reason = check.reason;
    return result;
}

bool GameState::_reject(std::string_view reason) {
    SaveCheck check;
    ::_reject(check, reason);
    last_reject_reason = check.reason;
    return false;
}
