/*
 * Keeps the player's mails as one record of the saved state and turns them into rewards. Senders
 * and the refresh work on a copy of that record, append mails under rising ids and store the copy
 * whole, so pointers into the old list end there. The refresh drops mails that are over and adds
 * the growth, patch, letter and daily mails that are due. Claiming refreshes first, then pays a
 * mail and removes it inside one transaction, while reading a letter just removes it. The gift and
 * letter tables come from a content file that is taken whole or not at all.
 */
#include "shop/mailbox.h"

#include "base/format.h"
#include "base/log.h"
#include "base/unicode.h"
#include "base/validator_kit.h"
#include "cloud/app_version.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/offers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

namespace mailbox {

namespace {

constexpr int64_t MAIL_DAY = 86400;
constexpr std::string_view MAIL_LOG = "MORVANE_MAIL";

// The version lists and daily_day are left out: readers take a missing list as empty and a missing
// day as -1, so a new box is due its first daily gift on any day from 0 on.
Dict mail_empty_box() {
    return Dict{{"version", 1}, {"seq", 0}, {"growth", List{}}, {"mails", List{}}};
}

// At most `limit` code points of `text`, every malformed byte replaced, so what a server sends can
// neither break the save's text nor be cut inside a character.
std::string mail_clean(std::string_view text, size_t limit = SIZE_MAX) {
    std::string out;
    // A code point takes at most four bytes in UTF-8, so a limit of 10 reserves 40 bytes or the
    // text's own size if smaller. The test against SIZE_MAX / 4 keeps the product from wrapping
    // when there is no limit.
    out.reserve(std::min(text.size(), limit < SIZE_MAX / 4 ? limit * 4 : text.size()));
    size_t pos = 0;
    for (size_t n = 0; pos < text.size() && n < limit; ++n)
        utf8_append(out, utf8_next(text, pos));
    return out;
}

// A count from a caller or the server: range-checked first, then whole, never negative.
int64_t mail_amount(const Value *v) {
    const std::optional<double> x = v ? json::number_of(*v) : std::nullopt;
    // Both ends are tested before the cast, because converting a NaN or a double outside int64_t's
    // range is undefined. 12.9 becomes 12, and 0.5 becomes 0.
    if (!x || !std::isfinite(*x) || *x <= 0.0)
        return 0;
    if (*x >= double(AMOUNT_LIMIT))
        return AMOUNT_LIMIT;
    return int64_t(std::floor(*x));
}

// Only text-to-text entries, each cut to `limit`.
Dict mail_texts(const Dict &map, size_t limit) {
    // Keys are cleaned too, but not cut. Two keys that become equal by cleaning leave one entry,
    // the later one.
    Dict out;
    for (const auto &kv : map)
        if (kv.value().is_string())
            out[mail_clean(kv.key())] = mail_clean(kv.value().get_string(), limit);
    return out;
}

// The sum is made in double and saturated, so huge hours cannot wrap into the past. With now
// 1000.7 and 1.5 hours the expiry is 1000 + 5400 = 6400.
int64_t mail_expiry(double now, double hours) {
    return json::saturate_int64(std::floor(now) + hours * 3600.0);
}

// A copy of the stored sub-state with its lists in place, or the empty form.
Dict mail_box_copy(const Dict &state) {
    // A stored value that is not a record gives way to the empty form. Only the two lists that
    // valid demands are put in place here; the others appear with their first entry.
    const Value *old = state.if_contains(KEY);
    Dict box = old && old->is_object() ? old->get_object() : mail_empty_box();
    for (std::string_view list : {"growth", "mails"})
        if (const Value *v = box.if_contains(list); !v || !v->is_array())
            box[list] = List{};
    return box;
}

// Appends `mail` under the next id. An id is never handed out twice, also when `seq` was lost.
int64_t mail_append(Dict &box, Dict mail) {
    // The next id follows the larger of seq and the highest id in the list: seq 0 beside mails 4
    // and 9 gives 10. At INT64_MAX the box is left alone and 0 is answered, since one more would
    // overflow.
    int64_t seq = std::max<int64_t>(0, json::whole(box, "seq", 0));
    for (const Value &m : json::list(box, "mails"))
        if (const Dict *d = m.if_object())
            seq = std::max(seq, json::whole(*d, "id", 0));
    if (seq == INT64_MAX)
        return 0;
    box["seq"] = ++seq;
    mail["id"] = seq;
    json::list_mut(box, "mails").emplace_back(std::move(mail));
    return seq;
}

template <class State> void mail_store(State &state, Dict box) {
    state[KEY] = std::move(box);
}

// Adds `mail` to the box: its id, or 0 when the box took none (and is left as it was).
template <class State> int64_t mail_post(State &state, Dict mail) {
    // Reading and appending happen on a copy, so a refused mail leaves the state unwritten.
    const Dict &read = state;
    Dict box = mail_box_copy(read);
    const int64_t id = mail_append(box, std::move(mail));
    if (id > 0)
        mail_store(state, std::move(box));
    return id;
}

// Builds a reward mail from a reward record for both state types. Hours that are zero, negative or
// not finite mean a mail that never runs out: it gets the keep mark, and expires is still written
// as 0 because valid requires the field.
template <class State>
int64_t mail_send_reward(State &state, std::string_view title, const Dict &reward, double hours,
                         const Dict &titles, double now) {
    if (title.empty()) {
        log_line::warn(MAIL_LOG, "a reward mail without a title was refused");
        return 0;
    }
    const std::string wallet = mail_clean(json::text(reward, "type"));
    Dict mail{{"title", mail_clean(title)},
              {"wallet", wallet},
              {"amount", wallet == "letter" ? 0 : mail_amount(reward.if_contains("amount"))}};
    const bool timed = std::isfinite(hours) && hours > 0.0;
    mail["expires"] = timed ? mail_expiry(now, hours) : int64_t(0);
    if (!timed)
        mail["keep"] = true;
    if (const Value *item = reward.if_contains("item"); item && item->is_string())
        mail["item"] = mail_clean(item->get_string());
    // NaN is left out because std::clamp would hand it on to the cast; infinities end at the
    // nearest bound.
    if (const Value *grade = reward.if_contains("grade"))
        if (std::optional<double> g = json::number_of(*grade); g && !std::isnan(*g))
            mail["grade"] = int64_t(std::clamp(std::floor(*g), double(GRADE_MIN), double(GRADE_MAX)));
    if (Dict cut = mail_texts(titles, TITLE_LIMIT); !cut.empty())
        mail["titles"] = std::move(cut);
    return mail_post(state, std::move(mail));
}

bool mail_listed(const Dict &box, std::string_view list, std::string_view version) {
    for (const Value &v : json::list(box, list))
        if (v.is_string() && v.get_string() == version)
            return true;
    return false;
}

// Entries that are not numbers are passed over rather than read as some index.
bool mail_growth_sent(const Dict &box, int64_t index) {
    for (const Value &v : json::list(box, "growth"))
        if (json::number_of(v) && json::whole(v, -1) == index)
            return true;
    return false;
}

// Division rounds down, not towards zero, so each day has its own number before 1970 as well:
// 86399 is day 0, -1 and -86400 are day -1, and -86401 is day -2.
int64_t mail_day(int64_t now) {
    return now >= 0 ? now / MAIL_DAY : -((-now + MAIL_DAY - 1) / MAIL_DAY);
}

// What a refresh would do, read without copying anything, so the once-a-second poll costs one walk.
struct MailDue {
    // Set by the first mail that is over, and also by a list entry that is not a record, so the
    // refresh clears both.
    bool drop = false;
    bool growth = false;
    bool patch = false;
    bool letter = false;
    bool daily = false;
    bool any() const { return drop || growth || patch || letter || daily; }
};

// These conditions and the steps of mail_refresh must stay in line. A flag that the refresh does
// not settle in the box would be due again at every poll and store the state each time.
MailDue mail_due(const Dict &state, const Dict &box, int64_t now, const Settings &settings,
                 const Gifts &gifts) {
    MailDue due;
    for (const Value &m : json::list(box, "mails")) {
        const Dict *d = m.if_object();
        if (!d || !live(*d, now)) {
            due.drop = true;
            break;
        }
    }
    const int64_t level = json::whole(state, "level", 1);
    for (const GrowthGift &g : GROWTH)
        due.growth = due.growth || (level >= g.level && !mail_growth_sent(box, g.index));
    // The switch holds back patch gifts, letters and daily gifts. Growth gifts and the dropping of
    // old mails go on without it.
    if (!settings.gifts_enabled)
        return due;
    const std::string version = app_version(settings);
    const bool cleared = json::whole(state, "highest_stage", 0) > 0;
    // A patch gift needs a cleared stage and a state without new_path. A version withheld for
    // these reasons is not listed, so the gift can still come later while the same version runs.
    due.patch = gifts.gift(version) && !state.contains("new_path") && cleared &&
                !mail_listed(box, "patches", version);
    due.letter = gifts.letter(version) && cleared && !mail_listed(box, "letters", version);
    // The day only moves forward: setting the clock back brings no second gift.
    due.daily = mail_day(now) > json::whole(box, "daily_day", -1);
    return due;
}

template <class State>
bool mail_refresh(State &state, int64_t now, const Settings &settings, const Gifts &gifts) {
    const Dict &read = state;
    // An empty state stays empty; a mailbox must not be its first entry.
    if (read.empty())
        return false;
    const Value *old = read.if_contains(KEY);
    // A missing or unusable mailbox is created and stored even when nothing is due.
    const bool made = !old || !old->is_object();
    const MailDue due = mail_due(read, made ? view(read) : old->get_object(), now, settings, gifts);
    if (!made && !due.any())
        return false;

    Dict box = mail_box_copy(read);
    if (due.drop) {
        List kept;
        // The values are moved out of the copy, so the live state keeps its full list until
        // mail_store.
        for (Value &m : json::list_mut(box, "mails"))
            if (const Dict *d = m.if_object(); d && live(*d, now))
                kept.emplace_back(std::move(m));
        box["mails"] = std::move(kept);
    }
    if (due.growth) {
        const int64_t level = json::whole(read, "level", 1);
        for (const GrowthGift &g : GROWTH) {
            // The flag says only that some gift is due, so each row is tested again. A player who
            // passes several gift levels at once gets all of those gifts in this one pass.
            if (level < g.level || mail_growth_sent(box, g.index))
                continue;
            mail_append(box, Dict{{"title", GROWTH_TITLE},
                                  {"wallet", "diamond"},
                                  {"amount", g.diamonds},
                                  {"expires", mail_expiry(double(now), double(g.hours))}});
            json::list_mut(box, "growth").emplace_back(g.index);
        }
    }
    const std::string version = app_version(settings);
    if (due.patch) {
        // The version is listed in the same box as the mail, so both reach the state together and
        // the gift is not sent twice. The gift lookup below cannot be null, since due.patch
        // required it.
        json::list_mut(box, "patches").emplace_back(version);
        mail_append(box, Dict{{"title", PATCH_TITLE},
                              {"wallet", "diamond"},
                              {"amount", gifts.gift(version)->diamonds},
                              {"expires", mail_expiry(double(now), double(PATCH_HOURS))},
                              {"notes", version}});
    }
    if (due.letter) {
        json::list_mut(box, "letters").emplace_back(version);
        // Only the version is stored, not the text; letter_text looks it up in the gift table when
        // the letter is opened.
        mail_append(box, Dict{{"title", LETTER_TITLE},
                              {"wallet", "letter"},
                              {"amount", 0},
                              {"letter", version},
                              {"expires", mail_expiry(double(now), double(LETTER_HOURS))}});
    }
    if (due.daily) {
        const int64_t day = mail_day(now);
        // The current day is stored, not the last one plus one, so missed days are not made up:
        // last day 100 and today 103 bring one pair of mails and store 103.
        box["daily_day"] = day;
        const Dict extra = daily_extra(day);
        mail_append(box, Dict{{"title", DAILY_TITLE},
                              {"wallet", "diamond"},
                              {"amount", DAILY_DIAMONDS},
                              {"expires", mail_expiry(double(now), double(DAILY_HOURS))}});
        mail_append(box, Dict{{"title", DAILY_TITLE},
                              {"wallet", json::text(extra, "type")},
                              {"amount", json::whole(extra, "amount")},
                              {"expires", mail_expiry(double(now), double(DAILY_HOURS))}});
    }
    mail_store(state, std::move(box));
    return true;
}

// The entry of a language map the player reads: the locale, its language, the locale written with
// "-", English, else the first text entry.
const Value *mail_pick(const Dict &map, std::string_view locale) {
    // The string must outlive the loop, whose keys are views into it. For "pt_BR" the tries are
    // "pt_BR", "pt", "pt-BR" and "en", and an entry that is not text is passed over for the next
    // key.
    std::string dashed(locale);
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    const std::string_view language = locale.substr(0, locale.find('_'));
    for (std::string_view key : {locale, language, std::string_view(dashed), std::string_view("en")})
        if (const Value *v = map.if_contains(key); v && v->is_string())
            return v;
    for (const auto &kv : map)
        if (kv.value().is_string())
            return &kv.value();
    return nullptr;
}

// For changes the player need not hear about: a failed save is logged, and the change stays in the
// live state.
void mail_save_quietly(GameState &game, std::string_view what) {
    if (!json::flag(game.save_game(true), "ok"))
        log_line::warn(MAIL_LOG, std::string(what) + " was not saved; the next save carries it");
}

// The mailbox of the live state without the mails whose ids are listed.
void mail_remove(GameState &game, const std::unordered_set<int64_t> &ids) {
    // Entries that are not records are kept here and left to the next refresh. Storing the new box
    // invalidates every pointer into the old one, including those from mails.
    Dict box = mail_box_copy(game.state());
    List kept;
    for (Value &m : json::list_mut(box, "mails")) {
        const Dict *d = m.if_object();
        if (!d || !ids.contains(json::whole(*d, "id", 0)))
            kept.emplace_back(std::move(m));
    }
    box["mails"] = std::move(kept);
    mail_store(game.state(), std::move(box));
}

} // namespace

Settings &settings(GameState &game) {
    return game.part<mailbox::Settings>();
}

const Settings &settings(const GameState &game) {
    return game.part<mailbox::Settings>();
}

// The answer refers into the state, or to one shared empty box, so it costs no copy but must not
// be used after the mailbox is stored again.
const Dict &view(const Dict &state) {
    static const Dict empty = mail_empty_box();
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty;
}

bool is_letter(const Dict &mail) {
    return json::text(mail, "wallet") == "letter";
}

// The keep mark outranks the time. Otherwise a mail is over in the very second it expires, and one
// without an expiry counts as 0.
bool live(const Dict &mail, int64_t now) {
    return json::flag(mail, "keep") || json::whole(mail, "expires", 0) > now;
}

// New mails are appended at the end, so walking backwards lists the newest first. The pointers
// refer into the state and hold only until the mailbox changes.
std::vector<const Dict *> mails(const Dict &state, int64_t now) {
    std::vector<const Dict *> out;
    const List &list = json::list(view(state), "mails");
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (const Dict *d = it->if_object(); d && live(*d, now))
            out.push_back(d);
    return out;
}

// There is no read mark: every live mail counts, letters included, until it is claimed, read or
// over.
int64_t unread(const Dict &state, int64_t now) {
    int64_t n = 0;
    for (const Value &m : json::list(view(state), "mails"))
        if (const Dict *d = m.if_object(); d && live(*d, now))
            ++n;
    return n;
}

// Letters are left out because claim refuses them.
int64_t claimable(const Dict &state, int64_t now) {
    int64_t n = 0;
    for (const Value &m : json::list(view(state), "mails"))
        if (const Dict *d = m.if_object(); d && !is_letter(*d) && live(*d, now))
            ++n;
    return n;
}

// Answers -1 for a mail that is kept. Started hours count in full: 3601 seconds give 2 and 7200
// also give 2. The last hour gives 1, and so does a mail already over.
int64_t hours_left(const Dict &mail, int64_t now) {
    if (json::flag(mail, "keep"))
        return -1;
    const int64_t left = json::whole(mail, "expires", 0) - now;
    return left <= 3600 ? 1 : left / 3600 + (left % 3600 ? 1 : 0);
}

// Null is an ordinary answer, for a version without a gift. The pointer refers into this table and
// lives as long as it does.
const PatchGift *Gifts::gift(std::string_view version) const {
    for (const PatchGift &g : gifts)
        if (g.version == version)
            return &g;
    return nullptr;
}

const PatchLetter *Gifts::letter(std::string_view version) const {
    for (const PatchLetter &l : letters)
        if (l.version == version)
            return &l;
    return nullptr;
}

// The result is never null: on a failed read or a bad row it is an empty table, and the reasons
// are in errors.
std::shared_ptr<const void> load_gifts(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Gifts>();
    const content_cache::Document read = content_error::read(files, GIFTS_PATH, errors);
    if (!read.ok())
        return made;
    // The list may already hold errors from elsewhere, so only its growth from here on tells
    // whether these rows are good.
    const size_t before = errors.size();
    const content_error::Fields top{GIFTS_PATH, read.doc, "", errors};
    // A version listed twice would leave the second row unread.
    const auto version_of = [&](const content_error::Fields &f, auto &rows, std::string &out) {
        // Callers push the new row after this call, so it is compared with the earlier rows and
        // not with itself.
        f.text("version", out, true, false);
        for (const auto &row : rows)
            if (!out.empty() && row.version == out)
                f.fail("version", fill("%s is listed twice", {out}));
    };
    top.each_record("update_gifts", false, [&](size_t, const content_error::Fields &f) {
        PatchGift g;
        version_of(f, made->gifts, g.version);
        f.whole("diamonds", g.diamonds, 1, AMOUNT_LIMIT, true);
        made->gifts.push_back(std::move(g));
    });
    top.each_record("letters", false, [&](size_t, const content_error::Fields &f) {
        PatchLetter l;
        version_of(f, made->letters, l.version);
        f.text("text", l.text, true, false);
        made->letters.push_back(std::move(l));
    });
    // One bad row discards the whole table, so a half-read file sends no gifts.
    if (errors.size() != before)
        return std::make_shared<Gifts>();
    return made;
}

// The limit is applied on reading too, which covers titles that did not pass through mail_texts.
// Without a usable translation the plain title is shown as stored.
std::string mail_title(const Dict &mail, std::string_view locale) {
    const Dict &titles = json::rec(mail, "titles");
    if (const Value *v = titles.empty() ? nullptr : mail_pick(titles, locale))
        return truncate_chars(v->get_string(), TITLE_LIMIT);
    return json::text(mail, "title");
}

// The mail's own words come first: its translations, then its text, even an empty one. Only a mail
// without either goes to the gift table by version, and a version no longer listed there gives an
// empty letter.
std::string letter_text(const Dict &mail, std::string_view locale, const Gifts &gifts) {
    const Dict &texts = json::rec(mail, "texts");
    if (const Value *v = texts.empty() ? nullptr : mail_pick(texts, locale))
        return std::string(v->get_string());
    if (const Value *text = mail.if_contains("text"); text && text->is_string())
        return std::string(text->get_string());
    if (const PatchLetter *l = gifts.letter(json::text(mail, "letter")))
        return l->text;
    return "";
}

// Turns a mail into the form offers::pay takes, with the wallet as type. Item and grade are passed
// on only when the mail has them.
Dict reward_row(const Dict &mail) {
    Dict row{{"type", json::text(mail, "wallet")}, {"amount", json::whole(mail, "amount", 0)}};
    if (const Value *item = mail.if_contains("item"); item && item->is_string())
        row["item"] = *item;
    if (const Value *grade = mail.if_contains("grade"))
        row["grade"] = *grade;
    return row;
}

// The second step keeps the index in 0..6 for negative days, where % answers a negative rest: day
// 8 gives 1, day -1 gives 6.
Dict daily_extra(int64_t day) {
    const int64_t i = ((day % 7) + 7) % 7;
    const DailyExtra &e = DAILY_EXTRA[size_t(i)];
    return Dict{{"type", e.type}, {"amount", e.amount}};
}

std::string app_version(const Settings &settings) {
    return settings.version_override.empty() ? std::string(::app_version::NAME) : settings.version_override;
}

int64_t now(const GameState &game) {
    return server_time::second(game);
}

// Unlike send_reward this sets no keep mark, so the mail stays only for positive, finite hours;
// with 0 hours it expires at now and is already over.
int64_t send(Dict &state, std::string_view title, std::string_view wallet, double amount, double hours,
             int64_t now) {
    if (title.empty()) {
        log_line::warn(MAIL_LOG, "a mail without a title was refused");
        return 0;
    }
    const Value count(amount);
    const std::string type = mail_clean(wallet);
    Dict mail{{"title", mail_clean(title)},
              {"wallet", type},
              {"amount", type == "letter" ? 0 : mail_amount(&count)},
              {"expires", std::isfinite(hours) ? mail_expiry(double(now), hours) : int64_t(0)}};
    Dict box = mail_box_copy(state);
    const int64_t id = mail_append(box, std::move(mail));
    if (id > 0)
        mail_store(state, std::move(box));
    return id;
}

int64_t send_reward(Dict &state, std::string_view title, const Dict &reward, double hours, const Dict &titles,
                    double now) {
    return mail_send_reward(state, title, reward, hours, titles, now);
}

int64_t send_reward(SavedState &state, std::string_view title, const Dict &reward, double hours,
                    const Dict &titles, double now) {
    return mail_send_reward(state, title, reward, hours, titles, now);
}

namespace {
template <class State>
int64_t mail_send_letter(State &state, std::string_view title, std::string_view text, double hours,
                         const Dict &texts, const Dict &titles, double now) {
    if (title.empty()) {
        log_line::warn(MAIL_LOG, "a letter without a title was refused");
        return 0;
    }
    // A letter always gets an end: at least one hour, and exactly one when the hours are not
    // finite.
    const double lives = std::isfinite(hours) ? std::max(1.0, hours) : 1.0;
    Dict mail{{"title", mail_clean(title)},
              {"wallet", "letter"},
              {"amount", 0},
              {"text", mail_clean(text, TEXT_LIMIT)},
              {"expires", mail_expiry(now, lives)}};
    if (Dict cut = mail_texts(texts, TEXT_LIMIT); !cut.empty())
        mail["texts"] = std::move(cut);
    if (Dict cut = mail_texts(titles, TITLE_LIMIT); !cut.empty())
        mail["titles"] = std::move(cut);
    return mail_post(state, std::move(mail));
}
} // namespace

int64_t send_letter(Dict &state, std::string_view title, std::string_view text, double hours,
                    const Dict &texts, const Dict &titles, double now) {
    return mail_send_letter(state, title, text, hours, texts, titles, now);
}

int64_t send_letter(SavedState &state, std::string_view title, std::string_view text, double hours,
                    const Dict &texts, const Dict &titles, double now) {
    return mail_send_letter(state, title, text, hours, texts, titles, now);
}

bool refresh(Dict &state, int64_t now, const Settings &settings, const Gifts &gifts) {
    return mail_refresh(state, now, settings, gifts);
}

bool refresh(SavedState &state, int64_t now, const Settings &settings, const Gifts &gifts) {
    return mail_refresh(state, now, settings, gifts);
}

// Changes the live state only; the caller saves, or the commit of a following claim does.
bool refresh(GameState &game) {
    return mail_refresh(game.state(), now(game), settings(game), gifts(game));
}

// Saves only after a change, so calling it often does not write the save each time.
void refresh_and_save(GameState &game) {
    if (refresh(game))
        mail_save_quietly(game, "the mailbox's refresh");
}

Dict claim(GameState &game, int64_t id) {
    refresh(game);
    // Taken after the refresh, so undoing a failed payment keeps the mails that the refresh added.
    Dict previous = game.path_transaction_snapshot();
    const int64_t t = now(game);
    const Dict *found = nullptr;
    for (const Value &m : json::list(view(game.state()), "mails"))
        if (const Dict *d = m.if_object(); d && json::whole(*d, "id", 0) == id) {
            found = d;
            break;
        }
    // Checked again because the clock is read anew after the refresh and may have moved on a
    // second.
    if (!found || !live(*found, t))
        return game.result(false, EXPIRED);
    if (is_letter(*found))
        return game.result(false, CANNOT_CLAIM);
    // A copy, since found points into the state, which the payment and the removal both change.
    const Dict mail = *found;
    if (!offers::pay(game, reward_row(mail))) {
        game.restore_path_snapshot(std::move(previous));
        return game.result(false, CANNOT_CLAIM);
    }
    // Removed before the commit, so payment and removal are saved together and a paid mail cannot
    // come back to be claimed again.
    mail_remove(game, {id});
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, UNSAVED);
    game.recalculate();
    return game.result(true, "",
                       Dict{{"wallet", json::text(mail, "wallet")},
                            {"amount", json::whole(mail, "amount", 0)},
                            {"item", json::text(mail, "item")}});
}

Dict claim_all(GameState &game) {
    refresh(game);
    Dict previous = game.path_transaction_snapshot();
    std::vector<Dict> list;
    // Copies again, because each payment writes to the state the pointers refer into.
    for (const Dict *m : mails(game.state(), now(game)))
        if (!is_letter(*m))
            list.push_back(*m);
    if (list.empty())
        return game.result(false, NO_MAIL);
    List paid;
    std::unordered_set<int64_t> ids;
    for (Dict &mail : list) {
        // A mail that cannot be paid stays in the box and does not hold up the others; the claim
        // succeeds when at least one was paid.
        if (!offers::pay(game, reward_row(mail)))
            continue;
        // The id is read before the mail is moved into the answer.
        ids.insert(json::whole(mail, "id", 0));
        paid.emplace_back(std::move(mail));
    }
    if (paid.empty()) {
        game.restore_path_snapshot(std::move(previous));
        return game.result(false, CANNOT_CLAIM);
    }
    mail_remove(game, ids);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, UNSAVED);
    game.recalculate();
    return game.result(true, "", Dict{{"mails", std::move(paid)}});
}

// Looks among live mails only. An unknown id or a reward mail changes nothing, so a reward cannot
// be lost by opening it.
void read_letter(GameState &game, int64_t id) {
    const int64_t t = now(game);
    for (const Dict *m : mails(game.state(), t)) {
        if (json::whole(*m, "id", 0) != id)
            continue;
        if (!is_letter(*m))
            return;
        // This replaces the list that the loop's pointers refer into, so the function must return
        // without another step of the loop.
        mail_remove(game, {id});
        mail_save_quietly(game, "a read letter");
        game.changed().emit();
        return;
    }
}

// A state without a mailbox passes. Checks stop at the first broken rule, and the list test has to
// come first because the loop below takes mails as an array without asking again.
bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &box) {
        if (!is_list(box.if_contains("mails")) || !is_list(box.if_contains("growth")))
            return fail(check, KEY, "mails and growth must be lists");
        for (const Value &m : box.at("mails").get_array()) {
            const Dict *mail = m.if_object();
            if (!mail)
                return fail(check, KEY, "a mail must be a record");
            for (std::string_view key : {"id", "wallet", "amount", "expires"})
                if (!mail->contains(key))
                    return fail(check, KEY, "a mail lacks " + std::string(key));
            if (!number_in(mail->if_contains("amount"), 0.0, DBL_MAX))
                return fail(check, KEY, "a mail's amount must not be negative");
            if (const Value *v = mail->if_contains("keep"); v && !v->is_bool())
                return fail(check, KEY, "keep must be true or false");
            for (std::string_view key : {"item", "notes", "letter", "text"})
                if (const Value *v = mail->if_contains(key); v && !v->is_string())
                    return fail(check, KEY, std::string(key) + " must be text");
            if (const Value *v = mail->if_contains("grade"); v && !json::is_number(*v))
                return fail(check, KEY, "grade must be a number");
            for (std::string_view key : {"texts", "titles"})
                if (const Value *v = mail->if_contains(key); v && !v->is_object())
                    return fail(check, KEY, std::string(key) + " must be a record");
        }
        // These fields are optional, as the empty box lacks them; only a wrong type is refused.
        for (std::string_view key : {"patches", "broadcasts", "letters", "server"})
            if (const Value *v = box.if_contains(key); v && !v->is_array())
                return fail(check, KEY, std::string(key) + " must be a list");
        if (const Value *v = box.if_contains("daily_day"); v && !json::is_number(*v))
            return fail(check, KEY, "daily_day must be a number");
        if (const Value *v = box.if_contains("signin_bonus"); v && !v->is_bool())
            return fail(check, KEY, "signin_bonus must be true or false");
        return true;
    });
}

} // namespace mailbox
