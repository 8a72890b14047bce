// The social node's chat: listeners follow the screens' wishes, heard messages join short lists,
// sends go out under the online name, and the block list and strip state live in `chat_prefs.json`.

#include "base/log.h"
#include "cloud/chat_build.h"
#include "cloud/chat_channels.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/online_social_files.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::string_view OCHAT_LOG = "MORVANE_CHAT";
// The keys of the message lists. Updates whose channel maps to any other key are dropped in
// _on_chat.
constexpr std::array<std::string_view, 3> OCHAT_KEYS = {"world", "system", "guild"};

// The answer for sends; the message is text for the player and may be empty.
Dict ochat_answer(bool ok, std::string_view message) {
    return Dict{{"ok", ok}, {"message", message}};
}

Dict ochat_translation_failure(std::string_view error, std::string_view message) {
    return Dict{{"ok", false}, {"error", error}, {"message", message}};
}

// Equal times keep their order, and a message without a time counts as 0 and sorts first. Every
// entry must be a record.
void ochat_oldest_first(List &list) {
    std::stable_sort(list.begin(), list.end(), [](const Value &a, const Value &b) {
        return json::num(a.get_object(), "created_at", 0) < json::num(b.get_object(), "created_at", 0);
    });
}

// Takes the first match, so it relies on the lists being held newest first. The pointer reaches
// into the list and lasts only as long as that entry.
const Dict *ochat_newest_by(const List &list, std::string_view account) {
    for (const Value &v : list)
        if (v.is_object() && json::text(v.get_object(), "uid") == account)
            return &v.get_object();
    return nullptr;
}

} // namespace

// Without a file store the preferences start at their defaults. The connection is kept in links_,
// and sync_ must already be set.
void OnlineSocial::setup_chat() {
    prefs_ = files_ ? social_files::read_prefs(*files_, prefs_path_) : chat_channels::Prefs{};
    if (cloud_backend::Backend *transport = sync_->backend())
        links_.emplace_back(transport->chat_update.connect([this](const Dict &update) { _on_chat(update); }));
}

void OnlineSocial::_save_prefs() {
    if (!files_)
        return;
    // A failed write is only logged; the changed preferences still apply in memory.
    if (!social_files::write(*files_, prefs_path_, chat_channels::record_of(prefs_)))
        log_line::warn(OCHAT_LOG, "the chat preferences could not be written");
}

void OnlineSocial::emit_all_chat() {
    for (std::string_view key : OCHAT_KEYS)
        chat_changed.emit(std::string(key));
}

void OnlineSocial::chat_session_started() {
    // A session of another account hears nothing the last one held, and keeps nothing an ended
    // session drops.
    if (cloud_backend::Backend *transport = sync_->backend())
        for (const std::string &channel : chat_listening_)
            transport->chat_stop(channel);
    // With the marks gone, refresh_listeners sees nothing running and can open the wanted channels
    // anew for this session.
    chat_listening_.clear();
    chat_session_ended();
}

void OnlineSocial::chat_session_ended() {
    // Wishes for the old guild go with it; the world and system wishes wait for the next session.
    chat_channels::move_guild(chat_owners_, guild_channel_, "");
    guild_channel_.clear();
    chat_lists_.clear();
    translations_.clear();
    // Runs after the lists are cleared, so a channel opened here does not take its starting point
    // from old messages. The signals come last, when screens will read the emptied lists.
    refresh_listeners();
    emit_all_chat();
}

void OnlineSocial::want_chat(std::string_view owner, std::string_view channel) {
    chat_channels::want(chat_owners_, owner, channel);
    refresh_listeners();
}

// Brings the open listeners in line with the wishes. chat_listening_ holds what is open, and the
// plan says what to stop and start. Listening needs a signed-in session with a known account and
// no pause.
void OnlineSocial::refresh_listeners() {
    const bool live = signed_in() && !session_uid_.empty() && !chat_paused_;
    const chat_channels::Plan plan =
        chat_channels::plan(chat_listening_, chat_channels::wanted(chat_owners_, live, guild_channel_));
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    // The mark goes even without a transport, so that the channel does not count as open once a
    // transport is back.
    for (const std::string &channel : plan.stop) {
        chat_listening_.erase(channel);
        if (transport)
            transport->chat_stop(channel);
    }
    if (!transport)
        return;
    for (const std::string &channel : plan.start) {
        // Marked first: a refusal may arrive inside the call and take it back.
        chat_listening_.insert(channel);
        // The starting point is worked out from the messages already held under the channel's key
        // and the current time.
        const int64_t since = social_rules::chat_since(chat_messages(chat_key(channel)), now_s());
        transport->chat_listen(channel, social_rules::CHAT_HISTORY, double(since));
    }
}

// Guild messages are stored under "guild" whatever the channel, so the old list must go when the
// channel changes. The new channel is stored before the refresh, which reads it to work out what
// is wanted. Setting the same channel again keeps the list.
void OnlineSocial::set_guild_channel(std::string_view channel) {
    if (channel == guild_channel_)
        return;
    chat_channels::move_guild(chat_owners_, guild_channel_, channel);
    guild_channel_ = std::string(channel);
    chat_lists_.erase("guild");
    refresh_listeners();
    chat_changed.emit("guild");
}

// A pause leaves wishes and lists alone, so ending it can reopen what is still wanted.
void OnlineSocial::set_chat_paused(bool paused) {
    if (paused == chat_paused_)
        return;
    chat_paused_ = paused;
    refresh_listeners();
}

// Handles both refusals and deliveries from the transport. A delivery is merged into the list for
// its key and then announced; a failure never touches the lists.
void OnlineSocial::_on_chat(const Dict &update) {
    const std::string channel = json::text(update, "channel");
    if (!json::flag(update, "ok")) {
        // The server refuses a channel this player may not hear (a guild left or never joined):
        // its wishes end here rather than asking again at every refresh.
        if (json::text(update, "firestore_code") == "PERMISSION_DENIED" && !channel.empty()) {
            chat_listening_.erase(channel);
            std::erase_if(chat_owners_, [&](const auto &wish) { return wish.second == channel; });
            log_line::info(OCHAT_LOG, "listener refused: " + channel);
        }
        return;
    }
    const std::string key = chat_key(channel);
    if (std::find(OCHAT_KEYS.begin(), OCHAT_KEYS.end(), key) == OCHAT_KEYS.end())
        return;
    // Drops late updates from a guild channel that has since been left or replaced.
    if (key == "guild" && (guild_channel_.empty() || channel != guild_channel_))
        return;
    static const List none;
    const Value *delivered = update.if_contains("messages");
    const SocialGame *g = sync_ ? &sync_->game().social : nullptr;
    // A missing or malformed "messages" field counts as an empty delivery. The merge also gets the
    // player's own id, the block list and the word list.
    chat_channels::Heard heard = chat_channels::merge(
        chat_messages(key), delivered && delivered->is_array() ? delivered->get_array() : none, uid(),
        prefs_.blocked, g && g->words ? *g->words : social_rules::NO_WORDS);
    chat_lists_[key] = std::move(heard.messages);
    // Only guild messages play a sound, and only when the merge counted some as heard.
    if (key == "guild" && heard.heard > 0 && sync_->host().social.cue)
        sync_->host().social.cue("notify");
    chat_changed.emit(key);
}

// Gives a reference to the held list, or to a shared empty one. A merge or a session change
// replaces the contents, so copy the list to keep it.
const List &OnlineSocial::chat_messages(std::string_view key) const {
    static const List none;
    const auto it = chat_lists_.find(std::string(key));
    return it == chat_lists_.end() ? none : it->second;
}

bool OnlineSocial::blocked(std::string_view account) const {
    return prefs_.blocked.contains(account);
}

// Filters at reading time, so a new block also hides messages already held.
List OnlineSocial::visible_messages(std::string_view key) const {
    return chat_channels::visible(chat_messages(key), prefs_.blocked);
}

// The front entry is the newest one the player may see; an empty record means there is none.
Dict OnlineSocial::latest(std::string_view key) const {
    const List shown = visible_messages(key);
    return shown.empty() ? Dict{} : shown.front().get_object();
}

// System messages skip the block filter. They are copied before being marked, so the held list
// keeps its own records.
List OnlineSocial::timeline() const {
    List out = visible_messages("world");
    for (const Value &v : chat_messages("system")) {
        Dict m = v.get_object();
        m["kind"] = "system";
        out.emplace_back(std::move(m));
    }
    ochat_oldest_first(out);
    return out;
}

List OnlineSocial::guild_timeline() const {
    List out = visible_messages("guild");
    ochat_oldest_first(out);
    return out;
}

// A rank of 120 is sent as 99, and a missing or empty state as 0.
int64_t OnlineSocial::my_rank() const {
    const Dict *s = state();
    return s && !s->empty() ? std::clamp<int64_t>(cloud_save_logic::rank_of(*s), 0, 99) : 0;
}

std::string OnlineSocial::my_avatar() const {
    const Dict *s = state();
    const std::string gender = s ? json::text(*s, "gender") : std::string();
    // Any value other than "male", a missing one included, gives "female".
    return gender == "male" ? "male" : "female";
}

std::string OnlineSocial::my_frame() const {
    const Dict *s = state();
    return s ? json::text(json::rec(*s, "player_profile"), "portrait_frame") : std::string();
}

// Monotonic time for measuring the gap between sends, not a date. It is 0 without a clock.
int64_t OnlineSocial::now_ms() const {
    const Clock *clock = sync_ ? sync_->clock() : nullptr;
    return clock ? json::saturate_int64(std::floor(clock->monotonic_ms())) : 0;
}

// Tries to claim the local name online before a first send. True means the send was taken over:
// the caller must return, and either `again` repeats it or `done` gets the failure. False means
// the caller carries on. The profile must be loaded first, since until then an empty online name
// does not show that none was chosen.
bool OnlineSocial::reserve_first_name(std::function<void()> again, const Done &done) {
    const SocialGame *g = sync_ ? &sync_->game().social : nullptr;
    const std::string local = current_name();
    if (!signed_in() || !profile_loaded_ || !online_name_.empty() || local.empty() ||
        !social_rules::name_error(local, g && g->words ? *g->words : social_rules::NO_WORDS).empty())
        return false;
    choose_name(local, true, [this, again = std::move(again), done](const Dict &result) {
        // The name is checked again because `again` calls the send anew; with a name now set, that
        // second pass cannot come back here and loop.
        if (json::flag(result, "ok") && !online_name_.empty())
            return again();
        done(ochat_answer(false, json::text(result, "message")));
    });
    return true;
}

void OnlineSocial::send_chat(std::string_view text, Done done, std::string_view channel) {
    // Copied because the name claim may finish after the caller's text is gone.
    const std::string said(text), where(channel);
    if (reserve_first_name([this, said, where, done] { send_chat(said, done, where); }, done))
        return;
    std::string code;
    const std::string why =
        chat_channels::send_check(signed_in(), !online_name_.empty(), said, last_sent_ms_, now_ms(), &code);
    // The code is tested as well, so an empty message stops here even if there is no text to show
    // for it.
    if (!why.empty() || code == "empty")
        return done(ochat_answer(false, why));
    const SocialGame &g = sync_->game().social;
    const social_rules::WordList &words = g.words ? *g.words : social_rules::NO_WORDS;
    // Profanity refuses the whole message. Text that passes still goes through filter_text before
    // it is sent.
    if (social_rules::has_profanity(said, words))
        return done(ochat_answer(false, chat_channels::RESPECTFUL));
    chat_deliver(Dict{{"kind", "text"}, {"text", social_rules::filter_text(said, words)}}, where,
                 std::move(done));
}

// An unknown sticker is refused before the name step, so it cannot cause a name to be claimed.
void OnlineSocial::send_sticker(std::string_view sticker, Done done, std::string_view channel) {
    if (!social_rules::sticker_known(sticker))
        return done(ochat_answer(false, ""));
    const std::string id(sticker), where(channel);
    if (reserve_first_name([this, id, where, done] { send_sticker(id, done, where); }, done))
        return;
    const std::string why =
        chat_channels::send_check(signed_in(), !online_name_.empty(), id, last_sent_ms_, now_ms());
    if (!why.empty())
        return done(ochat_answer(false, why));
    chat_deliver(Dict{{"kind", "sticker"}, {"text", id}}, where, std::move(done));
}

void OnlineSocial::send_build(const List &skills, Done done) {
    Dict message = chat_build::message(skills);
    // Checked before the name step, so a build with nothing to share does not claim a name either.
    if (!chat_build::valid(message["skills"]))
        return done(ochat_answer(false, chat_build::NOTHING_TO_SHARE));
    if (reserve_first_name([this, skills, done] { send_build(skills, done); }, done))
        return;
    // A build has no typed text, so its title goes through the send check instead.
    const std::string why = chat_channels::send_check(signed_in(), !online_name_.empty(), chat_build::TITLE,
                                                      last_sent_ms_, now_ms());
    if (!why.empty())
        return done(ochat_answer(false, why));
    chat_deliver(std::move(message), "world", std::move(done));
}

void OnlineSocial::chat_deliver(Dict doc, std::string_view channel, Done done) {
    // Any key other than "guild" goes to the world channel. With no guild the target is empty and
    // the send fails below, before the gap is restarted.
    const std::string target = chat_key(channel) == "guild" ? guild_channel_ : std::string("world");
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    if (target.empty() || !transport)
        return done(ochat_answer(false, chat_channels::NOT_SENT));
    // The gap counts from every attempt; 0 stays "never sent" even on a clock that starts at 0.
    last_sent_ms_ = std::max<int64_t>(1, now_ms());
    doc["name"] = online_name_;
    doc["rank"] = my_rank();
    doc["avatar"] = my_avatar();
    const std::string frame = my_frame();
    // A frame refused earlier is left off from the start, which saves a failed attempt. A
    // different frame is tried again.
    if (!frame.empty() && frame != refused_frame_)
        doc["frame"] = frame;
    // Remembered so that the retry is not sent under another account if the player switches while
    // waiting.
    const std::string asked_for = uid();
    transport->op("chat_send", Dict{{"channel", target}, {"doc", doc}},
                  [this, asked_for, target, doc, frame, done](const Dict &reply) {
                      const bool ok = json::flag(reply, "ok");
                      cloud_backend::Backend *again = sync_->backend();
                      // The server shows only the frame of the public card: once refused, it is left off.
                      if (!ok && json::text(reply, "firestore_code") == "PERMISSION_DENIED" &&
                          doc.contains("frame") && again && uid() == asked_for) {
                          Dict bare = doc;
                          bare.erase("frame");
                          again->op("chat_send", Dict{{"channel", target}, {"doc", bare}},
                                    [this, frame, done](const Dict &second) {
                                        const bool sent = json::flag(second, "ok");
                                        // Remembered only when the message passes without the
                                        // frame; if this fails too, the frame may not have been
                                        // the cause. There is no third attempt.
                                        if (sent)
                                            refused_frame_ = frame;
                                        done(ochat_answer(sent, sent ? "" : chat_channels::NOT_SENT));
                                    });
                          return;
                      }
                      done(ochat_answer(ok, ok ? "" : chat_channels::NOT_SENT));
                  });
}

// Files a message, or a player when the message has no id. An id that is present must be well
// formed.
void OnlineSocial::report(const Dict &message, std::string_view reason, Done done) {
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    if (!signed_in() || !transport)
        return done(Dict{{"ok", false}, {"error_code", "signed_out"}});
    const std::string id = json::text(message, "id");
    if (!id.empty() && !chat_channels::message_id_ok(id))
        return done(Dict{{"ok", false}, {"error_code", "invalid"}});
    const std::string tab = json::text(message, "channel") == "guild" ? "guild" : "world";
    // Message "m1" from world gives "world|m1", while a report without an id gives "world|player:"
    // and the account. The tab keeps equal ids in the two chats apart.
    const std::string once = tab + "|" + (id.empty() ? "player:" + json::text(message, "uid") : id);
    if (reported_.contains(once))
        return done(Dict{{"ok", true}, {"already", true}});
    // Marked before sending, so a second press while the first is under way is answered as already
    // filed.
    reported_.insert(once);
    transport->op("add_doc",
                  Dict{{"collection", "reports"}, {"doc", chat_channels::report_doc(uid(), message, reason)}},
                  [this, once, done](const Dict &reply) {
                      // A report that did not reach the server may be filed again.
                      if (!json::flag(reply, "ok"))
                          reported_.erase(once);
                      done(reply);
                  });
}

// World comes before guild even if the guild message is newer. The guild copy is marked so that
// report files it under the right tab, and the last fallback has an empty id, which makes report
// file the player instead.
Dict OnlineSocial::last_message_of(std::string_view account, std::string_view name) const {
    if (const Dict *world = ochat_newest_by(chat_messages("world"), account))
        return *world;
    if (const Dict *guild = ochat_newest_by(chat_messages("guild"), account)) {
        Dict marked = *guild;
        marked["channel"] = "guild";
        return marked;
    }
    return Dict{{"uid", account}, {"name", name}, {"id", ""}, {"text", ""}};
}

void OnlineSocial::block(std::string_view account, std::string_view name) {
    // Players cannot block themselves. Blocking someone again just updates the stored name.
    if (account.empty() || account == uid())
        return;
    prefs_.blocked[account] = std::string(name);
    _save_prefs();
    // The lists are unchanged, but what is visible differs, so every tab is told to read again.
    emit_all_chat();
}

void OnlineSocial::unblock(std::string_view account) {
    prefs_.blocked.erase(account);
    _save_prefs();
    emit_all_chat();
}

// Saved without a signal, since no messages change.
void OnlineSocial::set_strip_collapsed(bool collapsed) {
    prefs_.strip_collapsed = collapsed;
    _save_prefs();
}

std::string OnlineSocial::translate_target_lang() const {
    const SocialGame *g = sync_ ? &sync_->game().social : nullptr;
    const std::string lang = g && g->locale ? g->locale() : std::string();
    // The composition root hands the interface language, one of the app's codes.
    const bool code = !lang.empty() && lang.size() <= 8 && std::all_of(lang.begin(), lang.end(), [](char c) {
        // Only ASCII letters and underscores pass: "pt_BR" is kept, while "zh-Hans" has a dash and
        // falls back to "en".
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    });
    return code ? lang : "en";
}

// Looks only in memory and asks no server. The language is part of the key, so switching it finds
// no entry made for the old one.
Dict OnlineSocial::cached_translation(std::string_view id, std::string_view channel) const {
    const auto it = translations_.find(chat_channels::translation_key(channel, id, translate_target_lang()));
    return it == translations_.end() ? Dict{} : it->second;
}

// Answers from the cache before looking at the connection, so a message translated earlier in the
// session still works offline.
void OnlineSocial::translate_chat(std::string_view id, std::string_view channel, Done done) {
    if (id.empty() || !chat_channels::message_id_ok(id))
        return done(ochat_translation_failure("unavailable", chat_channels::TRANSLATION_UNAVAILABLE));
    const std::string lang = translate_target_lang();
    const std::string key = chat_channels::translation_key(channel, id, lang);
    if (const auto hit = translations_.find(key); hit != translations_.end()) {
        Dict out = hit->second;
        out["ok"] = true;
        out["cached"] = true;
        return done(out);
    }
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    if (!signed_in() || !transport || !transport->network_online())
        return done(ochat_translation_failure("offline", chat_channels::TRANSLATION_UNAVAILABLE));
    Dict data{{"messageId", std::string(id)}, {"targetLang", lang}};
    // Only guild messages name their channel in the request.
    if (chat_key(channel) == "guild")
        data["channel"] = "guild";
    const std::string asked_for = uid();
    transport->op("call", Dict{{"name", TRANSLATE_FUNCTION}, {"data", std::move(data)}},
                  [this, asked_for, key, done](const Dict &reply) {
                      // The account changed while waiting: the reply is dropped without calling
                      // `done` and stays out of the new session's cache.
                      if (uid() != asked_for)
                          return;
                      const Value *data = reply.if_contains("data");
                      if (json::flag(reply, "ok") && data && data->is_object()) {
                          const Dict &r = data->get_object();
                          const std::string text = json::text(r, "text");
                          // A successful reply without text counts as a failure and is not cached,
                          // so asking again reaches the server.
                          if (text.empty())
                              return done(ochat_translation_failure("unavailable",
                                                                    chat_channels::TRANSLATION_UNAVAILABLE));
                          Dict entry{{"text", text},
                                     {"source_lang", json::text(r, "sourceLang")},
                                     {"same_language", json::flag(r, "sameLanguage")}};
                          // Stored before "ok" and "cached" are added, since those describe this
                          // one answer. Here "cached" is the server's own flag; a local hit sets
                          // it to true.
                          translations_[key] = entry;
                          entry["ok"] = true;
                          entry["cached"] = json::flag(r, "cached");
                          return done(entry);
                      }
                      // A used-up quota gets its own code and text, so the screen can tell it from
                      // an ordinary failure.
                      if (json::text(reply, "functions_code") == "RESOURCE_EXHAUSTED")
                          return done(ochat_translation_failure("limit", chat_channels::TRANSLATION_LIMIT));
                      done(ochat_translation_failure("unavailable", chat_channels::TRANSLATION_UNAVAILABLE));
                  });
}
