#pragma once
// The online social node: the one way the online clients (profile and names, mail, chat, invites,
// the guild) reach the transport, the account and the server's time. The cloud sync node makes one,
// sets it up with itself, and ticks it every frame; it follows the node's account and status.
//
// It keeps the account's profile and online name, the hero's name that follows it, the one-time
// sign-in bonus, the delivery of server mail and broadcasts into the mailbox (server_mail.cpp) and
// the stage board entry, the board and the public cards (public_board.cpp). Its record of the
// account (`social_meta.json`) outlives sessions; a session of another account resets it.
//
// Every reply first checks that it is still for the account that asked; replies may come inside the
// call (the emulation) or later (the plugin). Main thread only.

#include "base/files.h"
#include "base/json.h"
#include "base/signal.h"
#include "cloud/arena_client.h"
#include "cloud/board_cache.h"
#include "cloud/chat_channels.h"
#include "cloud/guild_client.h"
#include "cloud/social_rules.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CloudSync;
namespace broadcasts {
class Shelf;
struct Broadcast;
} // namespace broadcasts

// The game's times and amounts the local reminders are planned from, read when the app goes to the
// background. Times are server Unix seconds.
struct ReminderFacts {
    // The monthly event's window once known, and the Moon Wax its wallet holds.
    bool event_known = false;
    int64_t event_start = 0;
    int64_t event_end = 0;
    int64_t event_shop_end = 0;
    int64_t moon_wax = 0;
    // The latest end among the advert blessings still running, 0 when none runs.
    int64_t blessing_end = 0;
    // The Ash Hour's server switch, and whether the boost runs now.
    bool ash_enabled = false;
    bool ash_running = false;
    // The offline chest's cap, the offline gold per minute and the seconds to the daily gift.
    int64_t offline_cap_s = 0;
    double gold_per_minute = 0.0;
    int64_t to_daily_gift_s = 0;
};

// What the social node needs of the game beyond the cloud sync node's link (`CloudGame`): the
// composition root fills it from a game state; a missing function counts as a game without it.
struct SocialGame {
    // The saved state for writing; null without a game. Each change is followed by the link's save.
    std::function<Dict *()> edit;
    // Puts a reward or a letter into the mailbox (never saves); answers the mail's id, 0 when refused.
    std::function<int64_t(std::string_view title, const Dict &reward, double hours, const Dict &titles)>
        send_reward;
    std::function<int64_t(std::string_view title, std::string_view text, double hours, const Dict &texts,
                          const Dict &titles)>
        send_letter;
    // Adds hours of offline earnings to the pending offline reward; false when refused.
    std::function<bool(int64_t hours)> grant_offline_hours;
    // The game's own list of broadcasts, or null.
    broadcasts::Shelf *shelf = nullptr;
    // The interface language ("en" when unset).
    std::function<std::string()> locale;
    // The packaged name and chat word list, or null for the built-in lists.
    const social_rules::WordList *words = nullptr;
    // What the guild client asks of the game.
    guild_client::GuildGame guild;
    // The interface's translation of a reminder's text (the text itself when unset).
    std::function<std::string(std::string_view)> translate;
    // What the reminders read of the game at server second `now_s`; none without a game.
    std::function<ReminderFacts(int64_t now_s)> reminder_facts;
};

// What the social node asks of the screen that holds the game.
struct SocialHost {
    // A sound cue ("notify").
    std::function<void(std::string_view)> cue;
    // Opens the offline reward window on the next frame.
    std::function<void()> show_offline;
    std::function<void()> update_hud;
    // The host finished starting and shows no window: the poll may open one.
    std::function<bool()> window_free;
    // The device's offset from UTC in minutes, east positive (the system's zone when unset).
    std::function<int64_t()> utc_offset_min;
};

class OnlineSocial {
public:
    static constexpr const char *META_FILE = "social_meta.json";
    static constexpr const char *PREFS_FILE = "chat_prefs.json";
    static constexpr const char *PENDING_FILE = "server_mail_pending.json";

    // Seconds: the profile read's retry, the poll, the bonus backoff's start and ceiling.
    static constexpr double PROFILE_RETRY_S = 30.0;
    static constexpr double POLL_S = 5.0;
    static constexpr int64_t BONUS_BACKOFF_S = 30;
    static constexpr int64_t BONUS_BACKOFF_MAX_S = 1800;
    static constexpr int64_t BONUS_DIAMONDS = 1000;
    static constexpr const char *BONUS_TITLE = "Account bound";
    static constexpr const char *BONUS_ID = "signin_gift";

    // The player's words.
    static constexpr const char *OFFLINE = "Offline";
    static constexpr const char *TAKEN = "Taken";
    static constexpr const char *NOT_RESERVED = "Could not reserve the name";
    static constexpr const char *NO_CHARACTER = "Create a character first.";
    static constexpr const char *NO_DIAMONDS = "Not enough diamonds";
    static constexpr const char *NOT_SAVED = "The name could not be saved.";

    // The account record kept in `social_meta.json`.
    struct Meta {
        std::string uid;
        std::string online_name;
        Dict published;
        int64_t published_at = 0;
        bool push_asked = false;
        int64_t push_asks = 0;
        int64_t push_asked_at = 0;
        std::string device_id;
    };
    static Meta meta_of(const Dict &record);
    static Dict record_of(const Meta &meta);

    // What a held board answers: `ok`, `rows` (each with `_id`), `position`, `me`, `at`.
    struct Board {
        bool ok = false;
        List rows;
        int64_t position = 0;
        Dict me;
        int64_t at = -100000;
        std::string error_code;
    };
    using Done = std::function<void(const Dict &)>;

    OnlineSocial() = default;
    OnlineSocial(const OnlineSocial &) = delete;
    OnlineSocial &operator=(const OnlineSocial &) = delete;

    // Keeps the node, reads the files from `files` (null: nothing is kept) and follows its status.
    void setup(CloudSync &sync, FileSystem *files, std::string meta_path = META_FILE,
               std::string prefs_path = PREFS_FILE);
    const std::string &meta_path() const { return meta_path_; }
    const std::string &prefs_path() const { return prefs_path_; }
    // Every frame: the profile retry and the poll.
    void tick(double dt);

    bool signed_in() const;
    std::string uid() const;
    // The cloud sync node it serves (its transport, meta and feature flags) and the data folder; null
    // before set-up or without files.
    CloudSync *sync() const { return sync_; }
    FileSystem *files() const { return files_; }
    // Whole Unix seconds of the transport's own clock when it has one, else of the server clock.
    int64_t now_s() const;
    const Meta &meta() const { return meta_; }
    const std::string &session_uid() const { return session_uid_; }
    bool profile_loaded() const { return profile_loaded_; }
    const std::string &online_name() const { return online_name_; }
    bool picker_due() const { return picker_due_; }
    bool push_offer_due() const { return push_offer_due_; }
    void set_push_offer_due(bool due) { push_offer_due_ = due; }

    // Names.
    std::string current_name() const;
    int64_t name_changes() const;
    int64_t next_cost(bool first_online = false) const;
    int64_t rename_wait_s() const;
    // The rename wait of any saved state at `now`.
    static int64_t local_rename_wait_s(const Dict &state, int64_t now);
    // The online name rule's message for a typed name ("" when it may be asked for).
    std::string name_error(std::string_view display) const;
    // Calls back with `ok`, `available`, `message`.
    void check_name(std::string_view display, Done done);
    // Calls back with `ok`, `message`.
    void choose_name(std::string_view display, bool first_online, Done done);
    // The local name change on a saved state, without saving: "" when done, else why not. A cost above
    // 0 is taken from the diamonds and stamps the change at `now`.
    static std::string name_into(Dict &state, std::string_view name, int64_t cost, int64_t now);
    // `name_into` on the node's game, saved, all or nothing; {ok, message}.
    Dict apply_local_name(std::string_view name, int64_t cost);

    // The sign-in bonus.
    bool bonus_claimed_locally() const;
    // A saved game exists and the bonus is not yet in it: the SIGN IN button shows the diamond chip.
    bool bonus_teaser() const;
    std::string save_id() const;
    void claim_bonus();
    int64_t bonus_backoff_s() const { return bonus_backoff_; }
    int64_t bonus_retry_at() const { return bonus_retry_at_; }

    // Server mail and broadcasts (server_mail.cpp).
    void sync_mail();
    void sync_broadcasts();
    // Claimed rows whose delivery has not reached a written save yet, for this device.
    const List &pending_rows() const { return pending_; }

    // The stage board and the public cards (public_board.cpp).
    Dict my_entry() const;
    void publish_board(bool force = false);
    void publish_card();
    bool publish_pending() const { return publish_pending_; }
    void fetch_board(std::function<void(const Board &)> done, bool force = false);
    const Board &board() const { return board_; }
    // Calls back with `ok`, `exists`, `card`.
    void fetch_card(std::string_view account, Done done);
    bool notifications_enabled() const;
    // Whether the notification pre-prompt may be shown at `now`.
    static bool push_ask_allowed(const Meta &meta, int64_t now);
    // Counts one showing of the pre-prompt at now.
    void note_push_ask();

    // Push notices and local reminders (online_social_device.cpp).
    static constexpr const char *PUSH_TOPIC = "weekly_ranking";
    static constexpr const char *PUSH_TOPIC_V2 = "weekly_ranking_v2";
    static constexpr int64_t PUSH_V = 2;
    static constexpr int64_t QUIET_FROM = 22;
    static constexpr int64_t QUIET_UNTIL = 9;
    static constexpr int64_t REMIND_GAP_S = 3 * 3600;
    static constexpr int64_t AWAY_4H_S = 4 * 3600;
    static constexpr int64_t AWAY_8H_S = 8 * 3600;
    static constexpr const char *GOLD_WAITING = "%s Gold is waiting in your offline chest.";
    static constexpr int64_t NOTIFY_FIRST = 1;
    static constexpr int64_t NOTIFY_LAST = 13;
    // A reminder row: its id, its delay in seconds from now, its texts and the fill of a "%s" in the body.
    struct Reminder {
        int64_t id = 0;
        int64_t delay = 0;
        std::string title;
        std::string body;
        std::string fill;
        bool operator==(const Reminder &) const = default;
    };
    // Shows the pre-prompt (through `push_prompt_wanted`) or registers at once; the poll calls it.
    void offer_push();
    // A happy moment (an advert blessing, a review moment the card may not take): the poll makes the
    // push offer when notices are not granted yet and an ask is allowed.
    void want_push_offer();
    // The pre-prompt's two answers.
    void push_allow();
    void push_later();
    // The transport's push events: {event, status}.
    void _on_push_event(const Dict &r);
    void register_push();
    // The interface language changed: a device registered for this account registers it again.
    void refresh_push_language(std::string language);
    const std::string &push_language() const { return push_language_; }
    const std::string &push_session() const { return push_session_; }
    // The app went to the background (plans the reminders) or came back (cancels them).
    void set_paused(bool paused);
    bool paused() const { return paused_; }
    void cancel_reminders();
    void _schedule_reminders();
    void _remind(int64_t id, int64_t delay, std::string_view title, std::string_view body,
                 std::string_view fill = "");
    static std::string gold_waiting(double gold_per_minute, int64_t seconds, int64_t cap);
    static std::vector<Reminder> reminder_candidates(int64_t cap, int64_t to_reset,
                                                     double gold_per_minute = 0.0);
    static std::vector<Reminder> event_candidates(const ReminderFacts &facts, int64_t now_s);
    static std::vector<Reminder> plan_reminders(const std::vector<Reminder> &cands, int64_t now_unix,
                                                int64_t bias_min);
    static int64_t quiet_delay(int64_t seconds, int64_t now_unix, int64_t bias_min);
    // The poll's windows: the first-time name picker (with `first_online`) and the notice pre-prompt.
    Signal<bool> name_picker_wanted;
    Signal<> push_prompt_wanted;

    // What the competitive clients hold while the app runs, never saved: the board rows and the
    // arena's advert credit and owned cosmetics.
    struct Competitive {
        board_cache::Table boards;
        arena_client::Held arena;
    };
    Competitive &competitive() { return competitive_; }
    // The guild client of this node's account: its view, beast bonus and kept boss finishes.
    guild_client::Client &guild() { return guild_; }
    const guild_client::Client &guild() const { return guild_; }
    // Chat (online_chat.cpp): the screens' listener wishes, the world, system and guild lists, sends
    // under the online name, reports, the block list and strip state in `chat_prefs.json`, and
    // translations of single messages.
    // Owner names the screens use.
    static constexpr const char *CHAT_PANEL = "panel";
    static constexpr const char *CHAT_PANEL_SYSTEM = "panel_sys";
    static constexpr const char *CHAT_STRIP = "strip";
    static constexpr const char *TRANSLATE_FUNCTION = "translateChat";
    // An owner's wish for a transport channel ("world", "system", "g_<gid>"); "" drops it.
    void want_chat(std::string_view owner, std::string_view channel);
    bool listening(std::string_view channel) const { return chat_listening_.contains(std::string(channel)); }
    const std::set<std::string> &chat_listeners() const { return chat_listening_; }
    const chat_channels::Wishes &chat_wishes() const { return chat_owners_; }
    static std::string chat_key(std::string_view channel) { return chat_channels::chat_key(channel); }
    // The guild client's word whenever the guild changes ("" without one).
    void set_guild_channel(std::string_view channel);
    const std::string &guild_channel() const { return guild_channel_; }
    // A listener's update or a loaded history: {channel, ok, messages}.
    void _on_chat(const Dict &update);
    // The held list of a key ("world", "system", "guild"), newest first, blocked authors included.
    const List &chat_messages(std::string_view key) const;
    bool blocked(std::string_view account) const;
    List visible_messages(std::string_view key) const;
    Dict latest(std::string_view key = "world") const;
    // Oldest first: the visible world messages with every system message; the visible guild messages.
    List timeline() const;
    List guild_timeline() const;
    int64_t my_rank() const;
    std::string my_avatar() const;
    std::string my_frame() const;
    // The node's millisecond clock: the app's monotonic one.
    int64_t now_ms() const;
    int64_t last_sent_ms() const { return last_sent_ms_; }
    // Each calls back with `ok` and `message`.
    void send_chat(std::string_view text, Done done, std::string_view channel = "world");
    void send_sticker(std::string_view sticker, Done done, std::string_view channel = "world");
    void send_build(const List &skills, Done done);
    // Files a report once per message and run; a repeat answers {ok: true, already: true}.
    void report(const Dict &message, std::string_view reason, Done done);
    Dict last_message_of(std::string_view account, std::string_view name) const;
    void block(std::string_view account, std::string_view name);
    void unblock(std::string_view account);
    const chat_channels::Prefs &chat_prefs() const { return prefs_; }
    bool strip_collapsed() const { return prefs_.strip_collapsed; }
    void set_strip_collapsed(bool collapsed);
    std::string translate_target_lang() const;
    Dict cached_translation(std::string_view id, std::string_view channel = "world") const;
    void translate_chat(std::string_view id, std::string_view channel, Done done);
    // The app went to the background (true) or came back: listeners stop and resume.
    void set_chat_paused(bool paused);
    bool chat_paused() const { return chat_paused_; }
    const std::string &refused_frame() const { return refused_frame_; }
    // A key's list changed ("world", "system", "guild").
    Signal<const std::string &> chat_changed;

    Signal<> changed;

private:
    friend struct SocialInternals;
    const Dict *state() const;
    bool has_game() const;
    bool read_only() const;
    void save_meta();
    bool save_game();
    void on_status();
    void start_session();
    void end_session();
    void read_profile();
    void on_profile(const std::string &asked_for, const Dict &reply);
    void named_steps();
    void adopt_online_name();
    void poll();
    // online_social_device.cpp
    void setup_device();
    void poll_windows();
    std::string language() const;
    void push_prompt_step(std::string_view step, std::string_view status);

    // server_mail.cpp
    void on_mail_rows(const std::string &asked_for, const Dict &reply);
    // Sends the claim `args` of the mail or broadcast `id`, held in `in_flight` until answered: once
    // the server takes it `taken` runs, and a claim it refuses for good is remembered under `list`.
    void send_claim(std::set<std::string> &in_flight, const std::string &asked_for, const std::string &id,
                    const Dict &args, std::string_view list, std::function<void()> taken);
    void claim_mail(const std::string &asked_for, const Dict &row);
    void deliver_mail(const Dict &row);
    void claim_broadcast(const std::string &asked_for, const broadcasts::Broadcast &b, const Dict &raw);
    void deliver_broadcast(const broadcasts::Broadcast &b);
    void remember(std::string_view list, const std::string &id);
    void settle_pending();
    void redeliver_pending();
    void add_pending(std::string_view what, const Dict &row);
    void store_pending();

    // public_board.cpp
    void finish_board(std::function<void(const Board &)> done, Board board);

    CloudSync *sync_ = nullptr;
    FileSystem *files_ = nullptr;
    std::string meta_path_ = META_FILE;
    std::string prefs_path_ = PREFS_FILE;
    Meta meta_;
    std::vector<ScopedConnection> links_;

    std::string session_uid_;
    bool profile_loaded_ = false;
    std::string online_name_;
    bool picker_due_ = false;
    bool push_offer_due_ = false;
    double profile_retry_ = -1.0;
    double poll_timer_ = 0.0;
    std::string push_language_;
    bool push_answer_due_ = false;
    std::string push_session_;
    std::string push_lang_;
    bool paused_ = false;

    bool bonus_busy_ = false;
    std::string bonus_denied_;
    int64_t bonus_retry_at_ = 0;
    int64_t bonus_backoff_ = BONUS_BACKOFF_S;

    std::set<std::string> mail_in_flight_;
    std::set<std::string> broadcasts_in_flight_;
    // Rows {uid, what ("mail" or "broadcast"), id, row}, as in the pending file, and the save
    // generation at each delivery of this run ("what/id").
    List pending_;
    std::map<std::string, int64_t> awaiting_;

    bool publish_pending_ = false;
    Board board_;
    Competitive competitive_;
    guild_client::Client guild_;

    // online_chat.cpp
    void setup_chat();
    void chat_session_started();
    void chat_session_ended();
    void refresh_listeners();
    void _save_prefs();
    void emit_all_chat();
    // True when the send waits for the first online name; `again` runs once the name is claimed.
    bool reserve_first_name(std::function<void()> again, const Done &done);
    void chat_deliver(Dict doc, std::string_view channel, Done done);

    std::map<std::string, List> chat_lists_;
    std::string guild_channel_;
    int64_t last_sent_ms_ = 0;
    chat_channels::Wishes chat_owners_;
    std::set<std::string> chat_listening_;
    bool chat_paused_ = false;
    std::string refused_frame_;
    std::map<std::string, Dict> translations_;
    chat_channels::Prefs prefs_;
    std::set<std::string> reported_;
};
