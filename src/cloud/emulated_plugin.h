#pragma once
// The server emulation behind the plugin path, for `--emulated-plugin` and the tests: a
// `MorvaneCloud` plugin whose answers come from one `Mock` device and go out as the native plugin
// sends them, as signals at the next poll. The game then takes the plugin transport ("android") and
// runs its online gate, session and timers exactly as on a phone, with no phone.

#include "base/clock.h"
#include "base/files.h"
#include "cloud/cloud_backend.h"
#include "cloud/plugin.h"
#include "cloud/server_emulation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class EmulatedPlugin : public CloudPlugin {
public:
    // A device on `server` (a new one over its own memory store when null).
    EmulatedPlugin(std::shared_ptr<EmulatedServer> server, const Clock &clock);
    ~EmulatedPlugin() override;
    // A device on the server kept in the SQLite store of the data folder `data`, so accounts and the
    // cloud slot last across runs. Null, with `error` set, when that store cannot be opened: a server
    // in memory would take the player's uploads and lose them at exit.
    // `files` names another store file and carries the packaged configuration written into it.
    static std::shared_ptr<EmulatedPlugin> on_folder(FileSystem &data, const Clock &clock,
                                                     std::string *error = nullptr,
                                                     const cloud_backend::EmulatedFiles &files = {});

    // The device behind the plugin, as the tests and the tour play the phone through it.
    Mock &device() { return *device_; }

    bool has_method(std::string_view method) const override;
    Value call(std::string_view method, const List &args) override;
    bool has_signal(std::string_view signal) const override;

protected:
    // Each poll: what other games on the same store sent reaches this device, at the poll after.
    void deliver_due() override;

private:
    void send(std::string_view signal, const Dict &payload);
    // A save read or write answer, carrying the id of the request it answers.
    void send_answer(std::string_view signal, const Dict &payload);

    std::unique_ptr<Mock> device_;
    // The request id of the save read or write the device is answering; -1 outside one.
    int64_t answering_ = -1;
    const Clock *clock_;
    std::vector<ScopedConnection> links_;
};
