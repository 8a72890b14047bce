#pragma once
// The host's feedback, as a screen reaches it through `host.feedback()` (ui/screen_host.h): the
// toast, the interface sound with the answer of an operation, and the sound node with its music
// context.

#include "base/json.h"

#include <functional>
#include <string>
#include <string_view>

class Label;
class ProtoAudio;

// How a window shows the answer of an operation it ran: its message toasted, written on the window
// itself, or not at all. A refusal is toasted whichever the window chose.
enum class ResultShown { Toast, OnWindow, Nothing };

class HostFeedback {
public:
    static constexpr const char *DEFAULT_FAILURE = "This action could not be completed.";

    virtual ~HostFeedback() = default;

    // The toast.
    virtual Label *toast() const = 0;
    virtual void hide_toast() = 0;
    virtual void _toast_message(const std::string &message) = 0;
    // A refusal that answers the player's own tap: shown even where the fight's repeated refusals
    // (mana, cooldown, reach) are kept off the toast.
    virtual void _toast_answer(const std::string &message) { _toast_message(message); }
    // Runs an operation of the game and answers its result. The game tells every result's message;
    // a success's own message is toasted only when the window chose `Toast`, while other news the
    // operation brings (an unlock, a stage cleared) is toasted as ever. A host without a toast
    // only runs it.
    virtual Dict _run_shown(const std::function<Dict()> &action, ResultShown shown) {
        (void)shown;
        return action ? action() : Dict{{"ok", true}};
    }
    // A screen that holds the world counts the toast down in place of the host's stopped loop.
    virtual void count_toast_down(double dt) { (void)dt; }

    // The interface sound.
    virtual void play_ui_cue(std::string_view cue) = 0;
    // The cue of an operation's answer ("reward" when it went through, "error" when not), a refusal's
    // message toasted; answers whether it went through.
    bool _answer_cue(const Dict &result) {
        const bool ok = json::flag(result, "ok");
        play_ui_cue(ok ? "reward" : "error");
        if (!ok)
            _toast_message(json::text(result, "message"));
        return ok;
    }
    // The sound node, for screens that route a fight of their own (none before start-up).
    virtual ProtoAudio *audio_mixer() const = 0;
    // A side mode's own music context ("" lets the fight and the region decide), passed on to the
    // sound node at once.
    virtual std::string music_context() const { return ""; }
    virtual void set_music_context(std::string key) { (void)key; }
};
