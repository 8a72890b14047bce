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
};

// What the social node asks of the screen that holds the game.
struct SocialHost {
    // A sound cue ("notify").
    std::function<void(std::string_view)> cue;
    // Opens the offline reward window on the next frame.
    std::function<void()> show_offline;
    std::function<void()> update_hud;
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

    // The interface language changed: the next push registration carries it.
    void refresh_push_language(std::string language);
    const std::string &push_language() const { return push_language_; }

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

    // server_mail.cpp
    void on_mail_rows(const std::string &asked_for, const Dict &reply);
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
};
