/*
 * Turns the stone document into sockets and stones, writes the player's choice into the saved
 * pages, and works out how much those stones change a skill. load fills a Content once, and a
 * stone's slot is a position in its socket list. equip is the writer during play: it puts one
 * index into one page and commits. The fight comes in through cooldown, duration and strikes,
 * which find the skill's element and ask bonus for the matching sum on the page in force. valid
 * and repair_read handle a save against the same Content.
 */
#include "presets/skill_stones.h"

#include "base/ascii_case.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "presets/battle_presets.h"

#include <algorithm>
#include <cmath>

namespace skill_stones {

namespace {

constexpr std::string_view STONE_ELEMENTS[] = {"fire", "water", "wind", "earth"};

// Adds the socket even when a field was refused, so later sockets keep the positions that stones
// name in `slot`. An unknown stat is reported and leaves the default, Cooldown, in place.
void read_socket(const content_error::Fields &f, Content &c) {
    Socket s;
    f.text("id", s.id, true);
    f.text("name", s.name, true);
    f.text("label", s.label, true);
    f.whole("sign", s.sign, -1, 1, true);
    std::string stat;
    f.text("stat", stat, true);
    if (stat == "cooldown")
        s.stat = StoneStat::Cooldown;
    else if (stat == "duration")
        s.stat = StoneStat::Duration;
    else if (stat == "strikes")
        s.stat = StoneStat::Strikes;
    else if (!stat.empty())
        f.fail("stat", "not cooldown, duration or strikes");
    c.slots.push_back(std::move(s));
}

void read_stone(const content_error::Fields &f, Content &c) {
    Stone s;
    const bool indexed = f.whole("index", s.index, 1, MAX_INDEX, true);
    int64_t slot = -1;
    // The upper bound comes from the sockets read so far, so the sockets must be read before the
    // stones. With no sockets the range shrinks to 0 alone, and the size test further down still
    // drops the stone.
    if (f.whole("slot", slot, 0, std::max<int64_t>(0, int64_t(c.slots.size()) - 1), true))
        s.slot = size_t(slot);
    f.text("element", s.element, true);
    if (!s.element.empty() && std::find(std::begin(STONE_ELEMENTS), std::end(STONE_ELEMENTS), s.element) ==
                                  std::end(STONE_ELEMENTS))
        f.fail("element", "not fire, water, wind or earth");
    f.text("grade", s.grade, true);
    f.whole("value", s.value, 0, 1000, true);
    f.whole("need_stage", s.need_stage, 0, 1'000'000'000, true);
    f.whole("order", s.order, -1'000'000'000, 1'000'000'000, true);
    // The first stone with an index keeps it. A later one is reported and dropped, so a saved
    // index can mean one stone only.
    if (indexed && c.at[size_t(s.index)] >= 0) {
        f.fail("index", "used by an earlier stone");
        return;
    }
    if (!indexed || slot < 0 || size_t(slot) >= c.slots.size())
        return;
    // The position is taken before the push, so it is the place the stone is about to get. Indexes
    // are unique and end at 1000, so it fits in 16 bits.
    c.at[size_t(s.index)] = int16_t(c.stones.size());
    c.stones.push_back(std::move(s));
}

// The page list of a sub-state, padded or cut to the document's counts; entries as saved.
List fitted_pages(const Content &c, const Dict &sub) {
    // Works on a copy, so the saved record stays as it is until the caller stores the result. With
    // 5 pages and 3 sockets, a saved [[7]] becomes [7,0,0] and four pages of zeros; a page that is
    // no list also becomes zeros.
    List pages = json::list(sub, "pages");
    pages.resize(size_t(std::max<int64_t>(0, c.pages)), Value(List{}));
    for (Value &p : pages) {
        if (!p.is_array())
            p = List{};
        p.get_array().resize(c.slots.size(), Value(0));
    }
    return pages;
}

// Null when the record is absent or is no record. The pointer leads into the live state, so don't
// hold it across a write to that state.
const Dict *saved_stones(const GameState &game) {
    const Value *sub = game.state().if_contains(KEY);
    return sub && sub->is_object() ? &sub->get_object() : nullptr;
}

// The element of a catalogue skill, "" for none.
std::string_view skill_element(const GameState &game, std::string_view id) {
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, id);
    return row ? std::string_view(row->element) : std::string_view();
}

} // namespace

// An empty socket's 0 ends here as null, as does an index that no stone took, so callers can pass
// saved entries without checking them first.
const Stone *Content::stone(int64_t index) const {
    if (index < 1 || index > MAX_INDEX || at[size_t(index)] < 0)
        return nullptr;
    return &stones[size_t(at[size_t(index)])];
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Content>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    // An unreadable document still gives a Content: the default page count, no sockets, no stones
    // and `loaded` false, which valid and repair_read test.
    if (!read.ok())
        return made;
    const Dict &doc = read.doc;
    const content_error::Fields f{PATH, doc, "", errors};
    f.whole("pages", made->pages, 1, 100);
    f.each_record("slots", true, [&](size_t, const content_error::Fields &row) { read_socket(row, *made); });
    f.each_record("stones", true, [&](size_t, const content_error::Fields &row) { read_stone(row, *made); });
    // Says that the document was read, not that each field passed; field faults are reported
    // through `errors`.
    made->loaded = true;
    return made;
}

const Content &content(const ContentDB &db) {
    return feature_kit::doc<Content>(&db, CONTENT);
}

const Content &content(const GameState &game) {
    return feature_kit::doc<Content>(game.data().get(), CONTENT);
}

Dict empty(const Content &c) {
    return Dict{{"version", 1}, {"revision", 0}, {"pages", fitted_pages(c, Dict{})}};
}

Dict view(const GameState &game) {
    const Dict *sub = saved_stones(game);
    return sub ? *sub : empty(content(game));
}

int64_t page_count(const GameState &game) {
    return content(game).pages;
}

const Socket *slot_def(const GameState &game, int64_t slot) {
    const Content &c = content(game);
    return slot >= 0 && size_t(slot) < c.slots.size() ? &c.slots[size_t(slot)] : nullptr;
}

std::vector<const Stone *> stones_for_slot(const GameState &game, int64_t slot) {
    std::vector<const Stone *> out;
    // The pointers lead into the shared Content, so they are good only as long as it lives.
    for (const Stone &s : content(game).stones)
        if (int64_t(s.slot) == slot)
            out.push_back(&s);
    std::stable_sort(out.begin(), out.end(),
                     [](const Stone *a, const Stone *b) { return a->order < b->order; });
    return out;
}

std::string stone_name(const GameState &game, int64_t index) {
    const Stone *s = content(game).stone(index);
    if (!s)
        return "";
    // The socket is used without a null test because read_stone keeps only stones whose slot is
    // within the socket list. effect_text and icon_path rely on the same rule.
    return fill("%s · %s · %s", {slot_def(game, int64_t(s->slot))->name, ascii_case::upper_first(s->element),
                                 ascii_case::upper(s->grade)});
}

std::string effect_text(const GameState &game, int64_t index) {
    const Stone *s = content(game).stone(index);
    if (!s)
        return "";
    const Socket &socket = *slot_def(game, int64_t(s->slot));
    // A fire stone of value 10 in a socket labelled "cooldown" with sign -1 reads "Fire skill
    // cooldown -10%". The sign picks the shown character and nothing else: whether a stone cuts or
    // adds is fixed in cooldown, duration and strikes.
    return fill("%s skill %s %s%d%%",
                {ascii_case::upper_first(s->element), socket.label, socket.sign < 0 ? "-" : "+", s->value});
}

std::string icon_path(const GameState &game, int64_t index) {
    const Stone *s = content(game).stone(index);
    if (!s)
        return "";
    return fill("assets/presentation/icons/stones/stone_%s_%s.png",
                {slot_def(game, int64_t(s->slot))->id, s->element});
}

bool is_open(const GameState &game) {
    return content_unlocks::open(game, GATE);
}

bool owned(const GameState &game, int64_t index) {
    const Stone *s = content(game).stone(index);
    // Ownership is worked out from the highest stage on each call and is not stored, so a changed
    // need_stage in the document takes effect at once.
    return s && json::whole(game.state(), "highest_stage", 0) >= s->need_stage;
}

int64_t owned_count(const GameState &game) {
    int64_t n = 0;
    for (const Stone &s : content(game).stones)
        n += owned(game, s.index) ? 1 : 0;
    return n;
}

const Stone *next_stone(const GameState &game) {
    const Stone *next = nullptr;
    // The strict comparison leaves the earlier stone of the document in place when two share an
    // order.
    for (const Stone &s : content(game).stones)
        if (!owned(game, s.index) && (!next || s.order < next->order))
            next = &s;
    return next;
}

int64_t active_page(const GameState &game) {
    // If there are fewer pages than presets, the later presets share the last page: with 3 pages,
    // preset 4 uses page 2. The result is never negative, so bonus and worn can turn it into a
    // list position.
    return std::clamp<int64_t>(battle_presets::active(game.state()), 0,
                               std::max<int64_t>(0, page_count(game) - 1));
}

std::vector<int64_t> worn(const GameState &game, int64_t page) {
    const Content &c = content(game);
    // The result has one entry for each socket even when the saved page is shorter or missing, so
    // equip can index it by a checked slot. Entries are only clamped here; whether a stone is
    // owned or fits its socket is not looked at.
    std::vector<int64_t> out(c.slots.size(), 0);
    const Dict *sub = saved_stones(game);
    if (!sub)
        return out;
    const List &pages = json::list(*sub, "pages");
    const size_t at = size_t(page < 0 ? active_page(game) : page);
    if (at >= pages.size() || !pages[at].is_array())
        return out;
    const List &entries = pages[at].get_array();
    for (size_t i = 0; i < out.size() && i < entries.size(); ++i)
        out[i] = std::clamp<int64_t>(json::whole(entries[i]), 0, MAX_INDEX);
    return out;
}

Dict equip(GameState &game, int64_t page, int64_t slot, int64_t index) {
    if (!is_open(game))
        return game.result(false, game.data() ? content_unlocks::message(content_unlocks::gates(*game.data()),
                                                                         GATE, game.data().get())
                                              : "");
    const Content &c = content(game);
    // Must come before the held stone is read, since the slot is used as an index there.
    if (page < 0 || page >= c.pages || !slot_def(game, slot))
        return game.result(false, "Choose a socket.");
    const int64_t held = worn(game, page)[size_t(slot)];
    std::string message = "Stone removed.";
    if (index == 0) {
        if (held == 0)
            return game.result(false, "The socket is empty.");
    } else {
        const Stone *s = c.stone(index);
        if (!s || int64_t(s->slot) != slot)
            return game.result(false, "That stone does not fit this socket.");
        if (!owned(game, index))
            return game.result(false, fill("Clear Stage %d to own this stone.", {s->need_stage}));
        if (held == index)
            return game.result(false, "Already set.");
        message = fill("%s set.", {stone_name(game, index)});
    }
    // Taken after the refusals and before the first change, so it holds the state a failed commit
    // has to go back to.
    Dict previous = game.path_transaction_snapshot();
    Dict sub = view(game);
    // Fitting the pages first makes the checked page and slot exist even when the save held fewer,
    // so the write below stays in bounds.
    List pages = fitted_pages(c, sub);
    pages[size_t(page)].get_array()[size_t(slot)] = index;
    sub["pages"] = std::move(pages);
    // Stops at the cap, because valid refuses a save with a higher revision.
    sub["revision"] = std::clamp<int64_t>(json::whole(sub, "revision") + 1, 0, REVISION_CAP);
    game.state()[KEY] = std::move(sub);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, "Could not be saved. Nothing changed.");
    return game.result(true, message);
}

double bonus(const GameState &game, std::string_view element, StoneStat stat) {
    if (element.empty())
        return 0.0;
    const Dict *sub = saved_stones(game);
    if (!sub)
        return 0.0;
    const Value *pages = sub->if_contains("pages");
    const size_t page = size_t(active_page(game));
    if (!pages || !pages->is_array() || page >= pages->get_array().size() ||
        !pages->get_array()[page].is_array())
        return 0.0;
    const Content &c = content(game);
    const int64_t highest = json::whole(game.state(), "highest_stage", 0);
    const List &entries = pages->get_array()[page].get_array();
    double sum = 0.0;
    // Walks the saved entries in place. A stone counts only in its own socket, so entries past the
    // last socket add nothing and the lookup in `slots` stays in range. The stage is tested again
    // here, so a saved stone that is not owned gives nothing. A matching stone of value 25 adds
    // 0.25.
    for (size_t i = 0; i < entries.size(); ++i) {
        const Stone *s = c.stone(json::whole(entries[i]));
        if (!s || s->slot != i || s->need_stage > highest || s->element != element ||
            c.slots[s->slot].stat != stat)
            continue;
        sum += double(s->value) / 100.0;
    }
    return sum;
}

double cooldown(const GameState &game, std::string_view id, double base) {
    if (!saved_stones(game))
        return base;
    // The cut is capped at 1: a base of 8 with 0.25 gives 6, and a sum of 1.3 gives 0. A skill
    // missing from the catalogue has no element, so its bonus is 0.
    const double v = std::min(1.0, bonus(game, skill_element(game, id), StoneStat::Cooldown));
    return std::max(0.0, base * (1.0 - v));
}

double duration(const GameState &game, std::string_view id, double base) {
    if (!saved_stones(game))
        return base;
    // An addition needs no cap: a base of 4 with 0.5 gives 6.
    return base * (1.0 + bonus(game, skill_element(game, id), StoneStat::Duration));
}

int64_t strikes(const GameState &game, std::string_view id, int64_t base) {
    if (!saved_stones(game))
        return base;
    const double v = std::min(1.0, bonus(game, skill_element(game, id), StoneStat::Strikes));
    if (v <= 0.0)
        return base;
    // Rounds down, so 5 strikes cut by half become 2. The small addition guards against
    // floating-point error: 20 strikes cut by 0.9 come out just under 2 and would otherwise drop
    // to 1.
    return std::max<int64_t>(1, json::saturate_int64(std::floor(double(base) * (1.0 - v) + 0.0001), 1));
}

bool valid(const Dict &state, SaveCheck &check) {
    using validator_kit::fail;
    using validator_kit::whole_in;
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &sub) {
        if (!whole_in(sub.if_contains("version"), 1, 1) ||
            !whole_in(sub.if_contains("revision"), 0, REVISION_CAP) ||
            !validator_kit::is_list(sub.if_contains("pages")))
            return fail(check, KEY, "must hold version 1, revision and pages");
        // Without a content database only the layout is judged, and the entries' range with it.
        const Content *c = check.data ? &content(*check.data) : nullptr;
        for (const Value &page : sub.at("pages").get_array()) {
            if (!page.is_array())
                return fail(check, KEY, "a page must be a list");
            const List &entries = page.get_array();
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!whole_in(&entries[i], 0, MAX_INDEX))
                    return fail(check, KEY, "an entry must be a stone index from 0 to 1000");
                // A document that did not load says nothing about which stone fits where.
                const int64_t index = json::whole(entries[i]);
                if (!c || !c->loaded || index == 0)
                    continue;
                const Stone *s = c->stone(index);
                // An entry past the last socket passes only as 0, since no stone has that slot.
                // Whether the stone is owned is not asked; bonus leaves such stones out.
                if (!s || s->slot != i)
                    return fail(check, KEY, "an entry must name a stone of its socket");
            }
        }
        return true;
    });
}

void repair_read(const GameState *game, Dict &state) {
    if (!game || !game->data())
        return;
    const Content &c = content(*game->data());
    Value *sub = state.if_contains(KEY);
    Value *pages = sub && sub->is_object() ? sub->get_object().if_contains("pages") : nullptr;
    // The loaded test protects the save: a Content that was not read has no sockets, and fitting
    // to it would cut each page to nothing and lose the stones.
    if (!c.loaded || !pages || !pages->is_array())
        return;
    List &list = pages->get_array();
    // Only a save that no longer fits is touched; a page that is no list is left for the check.
    const auto fits = [&](const Value &p) { return !p.is_array() || p.get_array().size() == c.slots.size(); };
    if (list.size() == size_t(c.pages) && std::all_of(list.begin(), list.end(), fits))
        return;
    // Added pages start as empty lists, and the loop below fills them with zeros. Cutting drops
    // pages and entries from the end, so the ones kept stay at their positions.
    list.resize(size_t(c.pages), Value(List{}));
    for (Value &p : list)
        if (p.is_array())
            p.get_array().resize(c.slots.size(), Value(0));
}

} // namespace skill_stones
