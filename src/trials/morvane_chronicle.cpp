/*
 * Turns the story book's JSON into a checked Document, answers unlock, strength and reward
 * questions about it, and settles won chapters and read tales in the save. `load` runs `read`,
 * whose helpers walk the document and add problems to one shared error list instead of stopping at
 * the first; `resolve` takes the loaded book and checks its fights against the content tables. The
 * queries keep no progress of their own: they take the book and the saved state and work with
 * chapter numbers counted from 1. `complete` and `read_tale` judge the request, take a snapshot,
 * edit a copy of the record, and leave the writing, crediting and saving to `chronicle_settle`.
 */
#include "trials/morvane_chronicle.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/game_fight.h"
#include "companions/companions_v2.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "trials/chronicle_trial.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace morvane_chronicle {

namespace {

using content_error::Fields;

constexpr double CHRONICLE_SCALE_MAX = 1000.0;
// With the largest scale of 1000 the largest amount comes to 1e12, which a double still holds
// exactly, so scaling loses nothing before `chronicle_round`.
constexpr int64_t CHRONICLE_AMOUNT_MAX = 1'000'000'000;

bool chronicle_known(std::span<const std::string_view> ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A list of {who, text} lines at `key`; a missing list is none.
void read_chronicle_lines(const Fields &f, std::string_view key, std::vector<ChronicleLine> &out) {
    const Value *v = f.present(key);
    if (!v)
        return;
    if (!v->is_array()) {
        f.fail(key, "not a list of lines");
        return;
    }
    for (size_t i = 0; i < v->as_array().size(); ++i) {
        const std::string at = fill("%s[%d]", {std::string(key), int64_t(i)});
        const Dict *row = v->as_array()[i].if_object();
        if (!row) {
            f.fail(at, "not a line");
            continue;
        }
        // The nested reader carries the full place as its prefix, so a problem in the third intro
        // line of the first chapter is reported under "chapters[0].intro[2].". It shares the
        // caller's error list.
        const Fields lf{f.path, *row, f.where + at + ".", f.errors};
        ChronicleLine line;
        lf.text("who", line.who, true, false);
        lf.text("text", line.text, true, false);
        out.push_back(std::move(line));
    }
}

void read_chronicle_spec(const Fields &f, ChronicleSpec &spec) {
    double seconds = 0.0;
    f.real("seconds", seconds, 1.0, 3600.0, true);
    spec.seconds = seconds;
    // Leaves the optional unset both when the key is absent and when its value is refused. A
    // refusal is noticed by the error list having grown during the read, so `before` has to be
    // taken ahead of `f.real`.
    auto optional_real = [&](std::string_view key, std::optional<double> &out, double lo, double hi) {
        if (!f.row.contains(key))
            return;
        double v = 0.0;
        const size_t before = f.errors.size();
        f.real(key, v, lo, hi);
        if (f.errors.size() == before)
            out = v;
    };
    optional_real("hp", spec.hp, 1.0, 1e300);
    optional_real("atk", spec.atk, 0.0, 1e300);
    f.real("boss_hp", spec.boss_hp, 0.0, 1e12);
    f.flag("harmless", spec.harmless);
    optional_real("attack_speed", spec.attack_speed, 0.01, 100.0);
    // The three keys come together or not at all, and each of the other two is compared with the
    // presence of attack_speed. A row with just `miss` gets one error, at `miss`; a row with just
    // `attack_speed` gets two, at `miss` and `accuracy`.
    const bool speed = f.row.contains("attack_speed");
    for (std::string_view key : {"miss", "accuracy"})
        if (f.row.contains(key) != speed)
            f.fail(key, "given without attack_speed, miss and accuracy together");
    f.real("miss", spec.miss, 0.0, 1.0);
    f.real("accuracy", spec.accuracy, 0.0, 10.0);
    f.text("reward", spec.reward, true, false);
    f.whole("amount", spec.amount, 0, CHRONICLE_AMOUNT_MAX, true);
}

// `difficulties` must already hold the book's accepted difficulties, because the `per` table is
// checked against it in both directions.
void read_chronicle_chapter(const Fields &f, const std::vector<std::string> &difficulties,
                            ChronicleChapter &ch) {
    f.whole("n", ch.n, 1, MOST_CHAPTERS, true);
    f.whole("episode", ch.episode, 0, 1000, true);
    f.whole("local", ch.local, 1, MOST_CHAPTERS, true);
    f.text("title", ch.title, true, false);
    std::string kind;
    f.text("kind", kind, true);
    ch.kind = chapter_kind_from(kind);
    // Reports a text that was given but names no kind; an empty kind is not reported by this test.
    if (!kind.empty() && ch.kind == ChapterKind::None)
        f.fail("kind", "not boss, kills or horde");
    f.whole("arena_stage", ch.arena_stage, 1, 100'000'000, true);
    f.text("boss", ch.boss);
    // A kills chapter may go without a boss, since it does not end on one.
    if (ch.boss.empty() && (ch.kind == ChapterKind::Boss || ch.kind == ChapterKind::Horde))
        f.fail("boss", "missing for a chapter that ends on a boss");
    if (const Value *roster = f.present("roster")) {
        const List *ids = roster->if_array();
        // The roster is taken whole or not at all: one entry that is not a string, or an empty
        // list, fails it and adds no id.
        if (!ids || ids->empty() ||
            std::any_of(ids->begin(), ids->end(), [](const Value &v) { return !v.is_string(); })) {
            f.fail("roster", "not a list of enemy ids");
        } else {
            for (const Value &id : *ids)
                ch.roster.emplace_back(id.as_string());
        }
    }
    f.whole("kills", ch.kills, 0, 100'000, ch.kind != ChapterKind::Boss);
    read_chronicle_lines(f, "intro", ch.intro);
    read_chronicle_lines(f, "outro", ch.outro);
    const Value *per = f.present("per", true);
    if (!per)
        return;
    const Dict *table = per->if_object();
    if (!table) {
        f.fail("per", "not a record of difficulties");
        return;
    }
    // Walks the book's difficulties rather than the table's keys, so a difficulty without a row is
    // noticed. The spec is stored even if some of its values were refused; the error list is what
    // tells.
    for (const std::string &diff : difficulties) {
        const Value *row = table->if_contains(diff);
        if (!row || !row->is_object()) {
            f.fail("per." + diff, row ? "not a record" : "missing");
            continue;
        }
        ChronicleSpec spec;
        read_chronicle_spec(Fields{f.path, row->get_object(), f.where + "per." + diff + ".", f.errors}, spec);
        ch.per[diff] = std::move(spec);
    }
    // The opposite check: a row for a difficulty the book does not list. With a book of easy and
    // normal, a row "hard" fails as "per.hard".
    for (const auto &[diff, row] : *table)
        if (std::find(difficulties.begin(), difficulties.end(), std::string_view(diff)) == difficulties.end())
            f.fail("per." + std::string(diff), "not a difficulty of the book");
}

void read_chronicle_tale(const Fields &f, Tale &t) {
    f.text("id", t.id, true);
    if (!t.id.empty() && !chronicle_known(TALE_IDS, t.id))
        f.fail("id", "not veyra, mara or sera");
    f.text("title", t.title, true, false);
    const Value *chapters = f.present("chapters", true);
    if (!chapters)
        return;
    if (!chapters->is_array() || chapters->as_array().empty()) {
        f.fail("chapters", "not a list of chapters");
        return;
    }
    for (size_t i = 0; i < chapters->as_array().size(); ++i) {
        const std::string at = fill("chapters[%d]", {int64_t(i)});
        const Dict *row = chapters->as_array()[i].if_object();
        if (!row) {
            f.fail(at, "not a record");
            continue;
        }
        const Fields cf{f.path, *row, f.where + at + ".", f.errors};
        TaleChapter c;
        cf.whole("n", c.n, 1, MOST_CHAPTERS, true);
        // `tale_unlocked` and `tale_reward` fetch chapter n from index n - 1, so n has to equal
        // the place in the list. A 0 is the field's default, below the allowed range, and is not
        // compared.
        if (c.n != 0 && c.n != int64_t(i) + 1)
            cf.fail("n", "not its place in the list");
        cf.text("title", c.title, true, false);
        cf.whole("need_level", c.need_level, 0, 1'000'000, true);
        cf.text("reward", c.reward, true, false);
        cf.whole("amount", c.amount, 0, CHRONICLE_AMOUNT_MAX, true);
        read_chronicle_lines(cf, "lines", c.lines);
        t.chapters.push_back(std::move(c));
    }
}

// Shared by the top-level lists. `required` decides just whether a missing list is an error. Rows
// that are not records are reported and dropped, while a row whose fields had problems is still
// appended, so later checks can look at it.
template <class Row, class Read>
void read_chronicle_list(const Dict &d, std::string_view key, std::vector<Row> &out,
                         std::vector<std::string> &errors, bool required, Read read) {
    const Value *list = d.if_contains(key);
    if (!list) {
        if (required)
            errors.push_back(content_error::line(PATH, key, "missing"));
        return;
    }
    if (!list->is_array()) {
        errors.push_back(content_error::line(PATH, key, "not a list"));
        return;
    }
    for (size_t i = 0; i < list->as_array().size(); ++i) {
        const std::string where = fill("%s[%d]", {std::string(key), int64_t(i)});
        const Dict *row = list->as_array()[i].if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        Row made;
        read(Fields{PATH, *row, where + ".", errors}, made);
        out.push_back(std::move(made));
    }
}

// Marks the paying chapters from the last one backwards. `next` is the highest number that may
// still pay, and a payer at i lowers it to i - diamond_every. With 10 diamond chapters and
// diamond_every 3, chapters 10, 7, 4 and 1 pay. If chapter 7 had another reward, `next` would stay
// at 7, chapter 6 would pay in its place, and then 3. So payers lie at least diamond_every apart,
// and the last diamond chapter of a difficulty pays.
void work_out_paying(Document &book) {
    for (const std::string &diff : book.difficulties) {
        const int64_t count = int64_t(book.chapters.size());
        std::vector<bool> pays(size_t(count), false);
        int64_t next = count;
        for (int64_t i = count; i >= 1; --i) {
            const auto spec = book.chapters[size_t(i - 1)].per.find(diff);
            if (i <= next && spec != book.chapters[size_t(i - 1)].per.end() &&
                spec->second.reward == "diamond") {
                pays[size_t(i - 1)] = true;
                next = i - book.diamond_every;
            }
        }
        book.paying[diff] = std::move(pays);
    }
}

// Halves away from zero; a share beyond the cap stops there.
int64_t chronicle_round(double v) {
    // NaN and infinity have to be caught before the cast, because turning them into an integer is
    // undefined. Infinity therefore gives 0, not the cap. Otherwise 12.5 becomes 13 and 0.4
    // becomes 0.
    if (!std::isfinite(v) || v <= 0.0)
        return 0;
    return int64_t(std::min(std::round(v), double(GameState::CURRENCY_CAP)));
}

// Wallets other than diamond pass through unscaled. A diamond reward of 50 with scale 1.5 pays 75
// diamonds when `pays` is set; otherwise, with side_jade_scale 0.25, it becomes 12.5, rounded to
// 13 hollow jade. `scale` plays no part in the jade case.
Reward chronicle_paid(const Document &book, std::string_view wallet, int64_t amount, bool pays,
                      double scale) {
    if (wallet != "diamond")
        return {std::string(wallet), amount};
    if (pays)
        return {"diamond", chronicle_round(double(amount) * scale)};
    return {"hollow_jade", chronicle_round(double(amount) * book.side_jade_scale)};
}

// A list of chapter numbers as whole numbers; anything else in it is skipped.
std::vector<int64_t> chronicle_numbers(const Value *list) {
    std::vector<int64_t> out;
    if (!list || !list->is_array())
        return out;
    // Fractions are floored, so 3.7 counts as chapter 3. The clamp comes before the cast because a
    // double beyond the range of int64_t cannot be converted with a defined result.
    for (const Value &v : list->as_array())
        if (const std::optional<double> n = json::finite_of(&v); n && !v.is_bool())
            out.push_back(int64_t(std::clamp(std::floor(*n), -1e15, 1e15)));
    return out;
}

// Looks up `state[KEY][table][id]` and answers null as soon as a level is missing or is not a
// record, which callers treat as nothing cleared or read. The pointer leads into `state`, so it
// must not be kept across a change to it.
const Value *chronicle_entry(const Dict &state, std::string_view table, std::string_view id) {
    const Value *record = state.if_contains(KEY);
    const Value *t = record && record->is_object() ? record->get_object().if_contains(table) : nullptr;
    return t && t->is_object() ? t->get_object().if_contains(id) : nullptr;
}

// The place in the book's own order, or -1 for a difficulty the book does not have. `unlocked` and
// `eq_stage` treat -1 like the first difficulty, so `begin` has to refuse it beforehand.
int64_t chronicle_index(const Document &book, std::string_view diff) {
    const auto at = std::find(book.difficulties.begin(), book.difficulties.end(), diff);
    return at == book.difficulties.end() ? -1 : int64_t(at - book.difficulties.begin());
}

bool chronicle_numbers_valid(const Value &list) {
    if (!list.is_array())
        return false;
    // Judges a number by its floor, as `chronicle_numbers` reads it: 37.5 passes and counts as
    // chapter 37, while 38 fails. That is why the first range reaches one past the bound and the
    // floor is tested after it.
    return std::all_of(list.as_array().begin(), list.as_array().end(), [](const Value &v) {
        return validator_kit::number_in(&v, 1.0, double(MOST_CHAPTERS) + 1.0) &&
               std::floor(json::number_of(v).value_or(0.0)) <= double(MOST_CHAPTERS);
    });
}

// Credits `r` to its wallet on the record being changed, never past the cap.
void chronicle_credit(GameState &game, const Reward &r) {
    Value &wallets = game.state()["wallets"];
    // Anything other than a record under "wallets" is replaced by an empty one, and the credit
    // then starts from 0.
    if (!wallets.is_object())
        wallets = Dict{};
    Dict &w = wallets.as_object();
    // Both the held amount and the reward are brought into 0 to the cap before they are added, so
    // the sum is at most twice the cap before it is cut. A negative balance counts as 0, and a
    // negative reward takes nothing away.
    const int64_t held = std::clamp<int64_t>(json::whole(w, r.wallet, 0), 0, GameState::CURRENCY_CAP);
    w[r.wallet] =
        std::min(GameState::CURRENCY_CAP, held + std::clamp<int64_t>(r.amount, 0, GameState::CURRENCY_CAP));
}

// A missing or negative revision counts as 0 and becomes 1. At MOST_REVISIONS the number stays
// where it is, which keeps it inside the range `valid` accepts.
int64_t chronicle_next_revision(const Dict &record) {
    return std::min(MOST_REVISIONS, std::max<int64_t>(0, json::whole(record, "revision", 0)) + 1);
}

// The list at `record[table][key]`, made where missing, with `n` added at its end.
Value &chronicle_mark(Dict &record, std::string_view table, std::string_view key, int64_t n) {
    Value &rows = record[table];
    if (!rows.is_object())
        rows = Dict{};
    Value &list = rows.as_object()[key];
    if (!list.is_array())
        list = List{};
    // Nothing here looks for an `n` that is already listed; both callers come here just for a
    // first clear or first reading. The returned reference leads into `record` and must be done
    // with before the record is moved.
    list.as_array().push_back(n);
    return list;
}

// Stores `record` one revision on with `paid` credited and saves it; the payout is told only once
// saved. Answers {first, reward}, or `unsaved` when the save failed.
Dict chronicle_settle(GameState &game, Dict snapshot, Dict record, const Reward &paid, bool first,
                      const char *unsaved) {
    // The callers take `snapshot` before this point, so it holds the state from before the record
    // and the wallet change. Both changes are made ahead of the single commit, which puts the
    // progress and its payout into the same save. A replay arrives with an empty reward: its
    // revision still moves on and the save still runs, but no wallet is touched.
    record["revision"] = chronicle_next_revision(record);
    game.state()[KEY] = std::move(record);
    if (!paid.empty())
        chronicle_credit(game, paid);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, unsaved);
    if (!paid.empty())
        game.analytics().earn(paid.wallet, paid.amount, MODE);
    return game.result(true, "", Dict{{"first", first}, {"reward", to_json(paid)}});
}

} // namespace

// The order of the steps matters. Difficulties come before names and chapters, chapters before the
// episode bounds, speakers and tales before the line check, and `diamond_every` before
// `work_out_paying`. Problems do not stop the reading.
Document read(const Dict &d, std::vector<std::string> &errors) {
    Document book;
    const Fields top{PATH, d, "", errors};
    if (const Value *diffs = top.present("difficulties", true)) {
        const List *ids = diffs->if_array();
        std::set<std::string> seen;
        if (!ids || ids->empty()) {
            top.fail("difficulties", "not a list of difficulties");
        } else {
            for (size_t i = 0; i < ids->size(); ++i) {
                const std::string id = (*ids)[i].is_string() ? std::string((*ids)[i].as_string()) : "";
                // `seen.insert` runs just for a known id, and its refusal marks a repeat: ["easy",
                // "easy"] keeps one "easy" and reports difficulties[1]. The order kept here is the
                // order in which difficulties unlock and grow stronger.
                if (!chronicle_known(DIFFICULTY_IDS, id) || !seen.insert(id).second)
                    top.fail(fill("difficulties[%d]", {int64_t(i)}), "not easy, normal, hard or hell, once");
                else
                    book.difficulties.push_back(id);
            }
        }
    }
    if (const Value *names = top.present("difficulty_names", true)) {
        if (!names->is_object()) {
            top.fail("difficulty_names", "not a record of names");
        } else {
            const Fields nf{PATH, names->get_object(), "difficulty_names.", errors};
            for (const std::string &diff : book.difficulties)
                nf.text(diff, book.difficulty_names[diff], true, false);
        }
    }
    read_chronicle_list(
        d, "chapters", book.chapters, errors, true,
        [&](const Fields &f, ChronicleChapter &ch) { read_chronicle_chapter(f, book.difficulties, ch); });
    // `valid` refuses saved chapter numbers above MOST_CHAPTERS, so clearing a chapter 38 would
    // leave a record that fails its own check.
    if (book.chapters.size() > size_t(MOST_CHAPTERS))
        top.fail("chapters", fill("more than %d chapters", {MOST_CHAPTERS}));
    // `chapter` finds chapter n at index n - 1, while `episode_complete` asks the save about
    // `ch.n`; the two agree as long as n matches the place.
    for (size_t i = 0; i < book.chapters.size(); ++i)
        if (book.chapters[i].n != 0 && book.chapters[i].n != int64_t(i) + 1)
            top.fail(fill("chapters[%d].n", {int64_t(i)}), "not its place in the list");
    read_chronicle_list(d, "episodes", book.episodes, errors, true, [&](const Fields &f, Episode &e) {
        f.whole("index", e.index, 0, 1000, true);
        f.text("title", e.title, true, false);
        f.whole("first", e.first, 1, MOST_CHAPTERS, true);
    });
    // The lower bound was given when the row was read; the upper one depends on the number of
    // chapters, so it waits until they are in.
    for (size_t i = 0; i < book.episodes.size(); ++i)
        if (book.episodes[i].first > int64_t(book.chapters.size()))
            top.fail(fill("episodes[%d].first", {int64_t(i)}), "past the last chapter");
    if (const Value *curve = top.present("stage_curve", true)) {
        if (!curve->is_object()) {
            top.fail("stage_curve", "not a record");
        } else {
            const Fields cf{PATH, curve->get_object(), "stage_curve.", errors};
            cf.whole("base", book.stage_curve.base, 0, 100'000'000, true);
            cf.whole("per_chapter", book.stage_curve.per_chapter, 0, 1'000'000, true);
            cf.whole("per_difficulty", book.stage_curve.per_difficulty, 0, 1'000'000, true);
        }
    }
    top.whole("diamond_every", book.diamond_every, 1, MOST_CHAPTERS);
    top.real("chapter_diamond_scale", book.chapter_diamond_scale, 0.0, CHRONICLE_SCALE_MAX);
    top.real("tale_diamond_scale", book.tale_diamond_scale, 0.0, CHRONICLE_SCALE_MAX);
    top.real("side_jade_scale", book.side_jade_scale, 0.0, CHRONICLE_SCALE_MAX);
    top.real("boss_attack_factor", book.boss_attack_factor, 0.0, 1e6, true);
    top.whole("horde_alive", book.horde_alive, 1, 50, true);
    if (const Value *speakers = top.present("speakers", true)) {
        if (!speakers->is_object()) {
            top.fail("speakers", "not a record of speakers");
        } else {
            for (const auto &[id, row] : speakers->get_object()) {
                const std::string where = "speakers." + std::string(id);
                if (!row.is_object()) {
                    top.fail(where, "not a record");
                    continue;
                }
                const Fields sf{PATH, row.get_object(), where + ".", errors};
                Speaker s;
                sf.text("name", s.name, true, false);
                sf.text("actor", s.actor, true, false);
                sf.flag("flip", s.flip);
                book.speakers[std::string(id)] = std::move(s);
            }
        }
    }
    // A book without tales is accepted: the list is not required, and `tale` then answers its
    // blank for any id.
    read_chronicle_list(d, "tales", book.tales, errors, false, read_chronicle_tale);
    // Every line names a speaker the cast knows; "foe" is the chapter's own.
    auto check_lines = [&](const std::vector<ChronicleLine> &lines, const std::string &where) {
        // Needs the cast, the chapters and the tales all read, which is why it runs this late. An
        // empty `who` is passed over.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].who != "foe" && !lines[i].who.empty() && !book.speakers.contains(lines[i].who))
                errors.push_back(
                    content_error::line(PATH, fill("%s[%d].who", {where, int64_t(i)}), "names no speaker"));
    };
    for (size_t i = 0; i < book.chapters.size(); ++i) {
        check_lines(book.chapters[i].intro, fill("chapters[%d].intro", {int64_t(i)}));
        check_lines(book.chapters[i].outro, fill("chapters[%d].outro", {int64_t(i)}));
    }
    for (size_t t = 0; t < book.tales.size(); ++t)
        for (size_t c = 0; c < book.tales[t].chapters.size(); ++c)
            check_lines(book.tales[t].chapters[c].lines,
                        fill("tales[%d].chapters[%d].lines", {int64_t(t), int64_t(c)}));
    work_out_paying(book);
    // Set even when problems were found, so the error list, not this flag, tells whether the book
    // is sound.
    book.loaded = true;
    return book;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<Document>(files, PATH, errors, read);
}

// `loaded` must be the Document that `load` made, since its type is lost behind the void pointer.
// Tales are left out because their chapters hold lines and rewards but no fight.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Document &book = content_document::of<Document>(loaded);
    for (size_t i = 0; i < book.chapters.size(); ++i) {
        const ChronicleChapter &ch = book.chapters[i];
        check_chronicle_fight(db, PATH, fill("chapters[%d].", {int64_t(i)}), "arena_stage", ch.arena_stage,
                              ch.boss, ch.roster, true, errors);
    }
}

Dict to_json(const Reward &r) {
    if (r.empty())
        return Dict{};
    return Dict{{"wallet", r.wallet}, {"amount", r.amount}};
}

// There is no `tales` table at first: `chronicle_mark` makes it with the first tale chapter read,
// and `valid` accepts a record without it.
Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"cleared", Dict{}}};
}

// Answers a copy, so the operations can edit it freely; the live state changes when
// `chronicle_settle` stores the edited record.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

// Ids are checked against the fixed lists and numbers against the fixed bound, so a save does not
// turn invalid because the book drops a difficulty or a chapter.
bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &d) {
        const Value *version = d.if_contains("version");
        if (!validator_kit::whole_in(version, 1, 1))
            return validator_kit::fail(check, KEY, "version must be 1");
        if (!validator_kit::absent_or_whole_in(d, "revision", 0, double(MOST_REVISIONS)))
            return validator_kit::fail(check, KEY, "revision must be a whole number from 0");
        const Value *cleared = d.if_contains("cleared");
        if (!validator_kit::is_record(cleared))
            return validator_kit::fail(check, KEY, "cleared must be a record");
        for (const auto &[diff, list] : cleared->get_object()) {
            if (!chronicle_known(DIFFICULTY_IDS, diff))
                return validator_kit::fail(check, KEY, "cleared names an unknown difficulty");
            if (!chronicle_numbers_valid(list))
                return validator_kit::fail(check, KEY, "cleared holds a chapter number outside 1 to 37");
        }
        if (const Value *tales = d.if_contains("tales")) {
            if (!tales->is_object())
                return validator_kit::fail(check, KEY, "tales must be a record");
            for (const auto &[id, list] : tales->get_object()) {
                if (!chronicle_known(TALE_IDS, id))
                    return validator_kit::fail(check, KEY, "tales names an unknown tale");
                if (!chronicle_numbers_valid(list))
                    return validator_kit::fail(check, KEY, "tales holds a chapter number outside 1 to 37");
            }
        }
        return true;
    });
}

// 0 gives the first chapter and 99 the last, so a caller that must refuse a wrong number has to
// test the range itself, as `begin` does. The blank is static, which keeps the returned reference
// valid.
const ChronicleChapter &chapter(const Document &book, int64_t n) {
    static const ChronicleChapter blank;
    if (book.chapters.empty())
        return blank;
    return book.chapters[size_t(std::clamp<int64_t>(n, 1, int64_t(book.chapters.size())) - 1)];
}

// The pointers lead into `book.chapters` and hold as long as the book is alive and its list
// unchanged.
std::vector<const ChronicleChapter *> episode_chapters(const Document &book, int64_t e) {
    std::vector<const ChronicleChapter *> out;
    for (const ChronicleChapter &ch : book.chapters)
        if (ch.episode == e)
            out.push_back(&ch);
    return out;
}

std::string difficulty_name(const Document &book, std::string_view diff) {
    const auto at = book.difficulty_names.find(diff);
    return at != book.difficulty_names.end() ? at->second : std::string(diff);
}

bool cleared(const Dict &state, std::string_view diff, int64_t n) {
    const std::vector<int64_t> numbers = chronicle_numbers(chronicle_entry(state, "cleared", diff));
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// Takes the length of the stored list. This equals the number of cleared chapters because
// `complete` adds a chapter just on its first clear.
int64_t cleared_count(const Dict &state, std::string_view diff) {
    const Value *list = chronicle_entry(state, "cleared", diff);
    return list && list->is_array() ? int64_t(list->as_array().size()) : 0;
}

// Hard 5 needs hard 4 and normal 5; normal 1 needs easy 1. The first difficulty has none before
// it, so `at <= 0` must answer before `at - 1` is used as an index. There is no upper bound on n
// here.
bool unlocked(const Document &book, const Dict &state, std::string_view diff, int64_t n) {
    if (n != 1 && !cleared(state, diff, n - 1))
        return false;
    const int64_t at = chronicle_index(book, diff);
    return at <= 0 || cleared(state, book.difficulties[size_t(at - 1)], n);
}

bool difficulty_visible(const Document &book, const Dict &state, std::string_view diff) {
    if (diff != "hell")
        return true;
    // At least, not exactly: a save with more hard clears than the book now has chapters still
    // shows "hell".
    return cleared_count(state, "hard") >= int64_t(book.chapters.size());
}

// An episode without chapters counts as complete, because there is nothing left to find uncleared.
bool episode_complete(const Document &book, const Dict &state, std::string_view diff, int64_t e) {
    for (const ChronicleChapter *ch : episode_chapters(book, e))
        if (!cleared(state, diff, ch->n))
            return false;
    return true;
}

// With base 10, per_chapter 2 and per_difficulty 30, chapter 5 on the third difficulty gives 10 +
// 5 * 2 + 2 * 30 = 80. The first difficulty adds nothing, and neither does an unknown one, whose
// -1 is raised to 0.
int64_t eq_stage(const Document &book, std::string_view diff, int64_t n) {
    const StageCurve &c = book.stage_curve;
    return c.base + n * c.per_chapter + std::max<int64_t>(0, chronicle_index(book, diff)) * c.per_difficulty;
}

// Reads the table `work_out_paying` filled. The range test has to come before the index, and a
// number outside the book or an unknown difficulty answers false.
bool pays_diamond(const Document &book, std::string_view diff, int64_t n) {
    const auto row = book.paying.find(diff);
    return row != book.paying.end() && n >= 1 && n <= int64_t(row->second.size()) &&
           row->second[size_t(n - 1)];
}

// Expects n within the book: `chapter` clamps a number outside it, while `pays_diamond` answers
// false for it. A difficulty without a spec gives an empty reward.
Reward reward(const Document &book, std::string_view diff, int64_t n) {
    const ChronicleChapter &ch = chapter(book, n);
    const auto spec = ch.per.find(diff);
    if (spec == ch.per.end() || spec->second.reward.empty())
        return {};
    return chronicle_paid(book, spec->second.reward, spec->second.amount, pays_diamond(book, diff, n),
                          book.chapter_diamond_scale);
}

// A tale's id is also its companion's id, except for mara.
std::string_view tale_companion(std::string_view id) {
    return id == "mara" ? "mara_bellwatch" : id;
}

// Any id other than veyra and sera gets 5, mara included.
int64_t tale_stage(std::string_view id) {
    if (id == "veyra")
        return 25;
    if (id == "sera")
        return 58;
    return 5;
}

// The blank has an empty id and no chapters. `tale_unlocked` and `tale_reward` rely on that to
// turn an unknown id away.
const Tale &tale(const Document &book, std::string_view id) {
    static const Tale blank;
    for (const Tale &t : book.tales)
        if (t.id == id)
            return t;
    return blank;
}

bool tale_read(const Dict &state, std::string_view id, int64_t n) {
    const std::vector<int64_t> numbers = chronicle_numbers(chronicle_entry(state, "tales", id));
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

int64_t tale_read_count(const Dict &state, std::string_view id) {
    const Value *list = chronicle_entry(state, "tales", id);
    return list && list->is_array() ? int64_t(list->as_array().size()) : 0;
}

int64_t companion_level(const Dict &state, std::string_view id) {
    return companions_v2::companion_level(state, tale_companion(id));
}

bool tale_unlocked(const Document &book, const Dict &state, std::string_view id, int64_t n) {
    const Tale &t = tale(book, id);
    // The range is settled first because the last line uses n - 1 as an index. The level is asked
    // on each call, so even a chapter already read stays shut while the companion is below
    // `need_level`.
    if (t.id.empty() || n < 1 || n > int64_t(t.chapters.size()))
        return false;
    if (n != 1 && !tale_read(state, id, n - 1))
        return false;
    return companion_level(state, id) >= t.chapters[size_t(n - 1)].need_level;
}

// In a tale of four chapters worth 100 diamonds each, with tale_diamond_scale 2 and
// side_jade_scale 0.5, chapters 1 to 3 give 50 hollow jade each and chapter 4 gives 200 diamonds.
Reward tale_reward(const Document &book, std::string_view id, int64_t n) {
    const Tale &t = tale(book, id);
    if (n < 1 || n > int64_t(t.chapters.size()))
        return {};
    const TaleChapter &c = t.chapters[size_t(n - 1)];
    return chronicle_paid(book, c.reward, c.amount, n == int64_t(t.chapters.size()), book.tale_diamond_scale);
}

Begun begin(GameState &game, std::string_view diff, int64_t n) {
    const Document &book = doc(game);
    const Dict &state = game.state().view();
    // Unknown names and numbers must be refused first: `unlocked` would treat an unknown
    // difficulty as the first one, and `chapter` would quietly clamp a wrong number.
    if (chronicle_index(book, diff) < 0 || n < 1 || n > int64_t(book.chapters.size()))
        return {game.result(false, UNKNOWN_CHAPTER), nullptr};
    if (!difficulty_visible(book, state, diff) || !unlocked(book, state, diff, n))
        return {game.result(false, LOCKED), nullptr};
    auto trial = std::make_unique<ChronicleTrial>(game.services(), game.data());
    const int64_t identity = game.fight().next_skill_sequence();
    const Dict opened = trial->prepare_chapter(game, chapter(book, n), diff, eq_stage(book, diff, n),
                                               identity, book.boss_attack_factor, book.horde_alive);
    // The trial's own message is passed on when it has one, otherwise NO_START. The prepared trial
    // is dropped on this path.
    if (!json::flag(opened, "ok")) {
        const std::string message = json::text(opened, "message");
        return {game.result(false, message.empty() ? NO_START : message), nullptr};
    }
    // The tag, for example "hard:5", ties the trial to its chapter. `complete` builds the same
    // text to compare, so both formats must change together.
    trial->chronicle_key = fill("%s:%d", {std::string(diff), n});
    // Nothing of the saved state changed: no news for the screens.
    return {Dict{{"ok", true}, {"message", ""}}, std::move(trial)};
}

Dict complete(GameState &game, std::string_view diff, int64_t n, ChronicleTrial *battle) {
    // The null test has to stand first, as the others read from `battle`. The key stops a win in
    // one chapter from being settled as another.
    if (!battle || battle->chronicle_key != fill("%s:%d", {std::string(diff), n}) ||
        battle->terminal_result() != "won" || battle->chronicle_paid)
        return game.result(false, NOT_WON);
    // Tagged before anything else is judged: one trial is never settled twice.
    battle->chronicle_paid = true;
    // The paid tag stays set if a later step refuses or the save fails; calling again with the
    // same trial then answers NOT_WON.
    const Document &book = doc(game);
    // The unlock rules are judged again on the state as it is now, not as it was when the fight
    // began.
    if (!difficulty_visible(book, game.state().view(), diff) || !unlocked(book, game.state().view(), diff, n))
        return game.result(false, LOCKED);
    // `first` and the reward must be worked out before the settle, which stores the record that
    // lists this chapter as cleared.
    const bool first = !cleared(game.state().view(), diff, n);
    const Reward paid = first ? reward(book, diff, n) : Reward{};
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state().view());
    if (first) {
        Value &list = chronicle_mark(record, "cleared", diff, n);
        // Rewrites the list in ascending order through the reference into `record`: [1, 3] gaining
        // 2 becomes [1, 2, 3]. On the way fractions are floored and entries that are not numbers
        // drop out.
        std::vector<int64_t> numbers = chronicle_numbers(&list);
        std::sort(numbers.begin(), numbers.end());
        List sorted;
        for (int64_t v : numbers)
            sorted.push_back(v);
        list = std::move(sorted);
    }
    return chronicle_settle(game, std::move(snapshot), std::move(record), paid, first, NOT_SAVED);
}

// There is no trial to check here, so `tale_unlocked` is the sole gate: it covers an unknown id,
// the range, the previous chapter and the companion's level. Reading a chapter again pays nothing
// but still saves one revision on.
Dict read_tale(GameState &game, std::string_view id, int64_t n) {
    const Document &book = doc(game);
    if (!tale_unlocked(book, game.state().view(), id, n))
        return game.result(false, NOT_YET);
    const bool first = !tale_read(game.state().view(), id, n);
    const Reward paid = first ? tale_reward(book, id, n) : Reward{};
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state().view());
    // The list keeps the order of reading; `tale_read` searches all of it, so no sorting is
    // needed.
    if (first)
        chronicle_mark(record, "tales", id, n);
    return chronicle_settle(game, std::move(snapshot), std::move(record), paid, first, TALE_NOT_SAVED);
}

} // namespace morvane_chronicle
