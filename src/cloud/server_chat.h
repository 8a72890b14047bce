#pragma once
// The emulated server's chat: what a message may carry, the send with its rate limit per account,
// and the listeners of each device. A sent message is filtered where it is stored (the social
// rules' `filter_text`, with the server's word list), and the server, not the client, says who sent
// it and at what rank. Every device on the server that listens to the channel hears a message inside
// the send; devices of other server processes on the same database hear it at their server's drain.

#include "base/json.h"

#include <array>
#include <string>
#include <string_view>

class EmulatedServer;
class Mock;

namespace server_chat {

// Store key: when false, the server refuses a message that shows a portrait frame.
inline constexpr std::string_view CHAT_FRAME_RULE = "chat_frame_rule";
// Seconds an account waits between two messages, on any device.
inline constexpr double SEND_GAP_S = 3.0;
inline constexpr int64_t RANK_MAX = 99;
inline constexpr std::array<std::string_view, 5> FRAMES = {"frame_bronze", "frame_silver", "frame_ember",
                                                           "frame_mythic", "frame_arena"};
inline constexpr std::array<std::string_view, 3> KINDS = {"text", "sticker", "build"};
inline constexpr size_t BUILD_SKILLS_MAX = 10;

// Whether a message may be stored with `my_name` as its sender.
bool message_allowed(const Dict &doc, std::string_view my_name);

// Whether the caller may read or listen to `channel`: "world", "system" or its own guild's.
bool may_listen(Mock &mock, std::string_view channel);

// "chat_send" with `channel` and `doc`: the op reply.
Dict send(Mock &mock, const Dict &args);

// The channel's messages as `chat_update` hands them to the device's listener.
void deliver(Mock &mock, std::string_view channel);
// Delivers to every device of the server that listens to `channel`.
void deliver_all(EmulatedServer &server, std::string_view channel);

} // namespace server_chat
