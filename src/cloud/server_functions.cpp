#include "cloud/server_functions.h"

#include "cloud/server_emulation.h"

#include <algorithm>
#include <cmath>

namespace server_functions {

namespace {

Dict functions_refusal(std::string_view status) {
    return Dict{{"ok", false}, {"error_code", "call_failed"}, {"functions_code", status}, {"op", "call"}};
}

Dict functions_answer(Dict data) {
    return Dict{{"ok", true}, {"data", std::move(data)}, {"op", "call"}};
}

Dict functions_session(Mock &device, const Dict &data) {
    const double t = device.now();
    Dict answer{{"server_ms", std::floor(t * 1000.0)}};
    if (json::text(data, "mode") != "full")
        return functions_answer(std::move(answer));
    ServerStore &store = device.store();
    const std::string state_path = "users/" + device.uid + "/server/state";
    double cap = 0.0;
    int64_t world = 0;
    const bool stored = store.transaction([&] {
        Dict state = store.get(state_path).value_or(Dict{});
        const double last =
            std::max(json::num(state, "last_save_at", 0), json::num(state, "last_session", 0));
        cap = last > 0.0 && std::isfinite(last) ? std::max(0.0, std::floor(t - last)) : 0.0;
        const Dict app = store.get("config/app").value_or(Dict{});
        world = std::max<int64_t>(0, json::whole(app, "world", 0));
        state["last_session"] = t;
        return store.put(state_path, state);
    });
    if (!stored)
        return functions_refusal("INTERNAL");
    answer["offline_cap_s"] = cap;
    answer["world"] = world;
    return functions_answer(std::move(answer));
}

} // namespace

Dict call(Mock &device, std::string_view name, const Dict &data) {
    if (device.uid.empty())
        return functions_refusal("UNAUTHENTICATED");
    if (!device.network_online())
        return functions_refusal("UNAVAILABLE");
    if (name == "session")
        return functions_session(device, data);
    return functions_refusal("NOT_FOUND");
}

} // namespace server_functions
