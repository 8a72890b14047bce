/*
 * Builds the lair, collection, detail, mount and feeder windows of the beasts, along with the
 * texts and small rules they show. A window is drawn in full from the current state; a button that
 * changes the game calls an operation in beasts and passes the result to beasts_parts::answer,
 * which opens a window afresh. Between rebuilds the collection page and the picked fruits live in
 * the host's meta. Callbacks keep only the host pointer and plain values, and look the game up
 * again when pressed. Back leads from the feeder to the detail, the collection and then the lair.
 */
#include "screens/beasts/beasts_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "growth/content_unlocks.h"
#include "screens/beasts/beasts_parts.h"
#include "ui/ally_menu_kit.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/hold_repeat.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace beasts_ui {

namespace {

namespace wk = window_kit;
namespace bp = beasts_parts;

// Pairs an effect key from the content with its caption. The detail window shows a row only for
// keys listed here, so a new mount effect needs an entry to be seen.
const char *const MOUNT_EFFECTS[][2] = {{"mounted_attack", "ATK while mounted"},
                                        {"mounted_move_speed", "MSPD while mounted"},
                                        {"mounted_affection", "Affection gain while mounted"}};
// Read with the same position as FRUITS in the feeder, so both lists must keep the same order and
// length.
const char *const FRUIT_NAMES[] = {"Bubble Fruit", "Heart Fruit", "Star Fruit"};

// Gives a reference, not a copy. Windows use it while they are being built; the button callbacks
// do not capture it, since an operation may change the state behind it.
const Dict &sub_of(const GameState &game) {
    return json::rec(game.state(), beasts::KEY);
}

std::unique_ptr<Label> text_line(ScreenHost &host, const std::string &text, const std::string &name,
                                 int size = ui_kit::FONT_BODY, Color colour = ui_kit::BONE) {
    auto label = wk::_row_label(host, text, size, colour);
    label->set_name(name);
    return label;
}

HBoxContainer *line(Control &parent, const std::string &name, int gap = 8) {
    auto *row = parent.make_child<HBoxContainer>(name);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", gap);
    return row;
}

// A lair tool: its caption, a red dot when `dot`.
void tool(ScreenHost &host, HBoxContainer &bar, const std::string &caption, const std::string &name, bool dot,
          std::function<void()> call) {
    auto button = widgets::small_button(host.kit(), caption, std::move(call), false, 0, 72);
    button->set_name(name);
    button->set_h_size_flags(SizeFlags{Place::Fill, true});
    Button &placed = *bar.add(std::move(button));
    if (dot)
        dungeon_kit::red_dot(placed);
}

// Drives the dot on the lair's Beast tool: one owned beast that can awaken is enough. Entries that
// are not objects are skipped.
bool any_awaken(const beasts::Content &c, const Dict &sub) {
    for (const auto &kv : json::rec(sub, "owned"))
        if (const Dict *r = kv.value().if_object(); r && bp::can_awaken(c, *r))
            return true;
    return false;
}

// Drives the dot on the Scouting tool. A run counts when its end time has been reached but it is
// not yet marked done, so a run with until equal to now already counts.
bool run_ready(const GameState &game) {
    const beasts::Content &c = beasts::content(game);
    const int64_t now = int64_t(std::floor(server_time::unix_now(game)));
    for (const auto &kv : beasts::scout_runs(c, game.state(), now)) {
        const Dict &run = kv.value().get_object();
        if (!beasts::scout_done(run) && json::whole(run, "until") <= now)
            return true;
    }
    return false;
}

// The chosen beast of the collection.
int64_t chosen_of(const GameState &game, int64_t chosen) {
    const beasts::Content &c = beasts::content(game);
    const Dict &sub = sub_of(game);
    if (!c.beast(chosen))
        chosen = json::whole(sub, "partner");
    if (!c.beast(chosen)) {
        // The first tamed: the record listed first.
        for (const auto &kv : json::rec(sub, "owned")) {
            const std::string_view key = kv.key();
            int64_t parsed = 0;
            // Owned records are keyed by the index as text. A key that does not parse leaves the
            // choice as it was, and the next fallback takes over.
            if (std::from_chars(key.data(), key.data() + key.size(), parsed).ec == std::errc())
                chosen = parsed;
            // Only the first record is looked at, whether or not its key could be read.
            break;
        }
    }
    if (!c.beast(chosen) && !c.beasts.empty())
        chosen = c.beasts.front().index;
    return chosen;
}

// Returns a copy, so a change takes effect only through set_picks.
Dict picks_of(ScreenHost &host) {
    return json::rec(host.meta(), FEED_META);
}

// The picks are kept on the host because the feeder is rebuilt after every press and would
// otherwise lose them.
void set_picks(ScreenHost &host, Dict picks) {
    host.set_meta(FEED_META, Value(std::move(picks)));
}

} // namespace

// Texts and small rules.

std::string pct_text(double v) {
    // Written as a negation so that NaN, which fails every comparison, also takes this branch.
    if (!(v < 100.0))
        return BigNumber::short_text(v);
    std::string digits = fill("%.2f", {v});
    // Zeros are stripped only when there is a decimal point; otherwise "10" would shrink to "1".
    if (digits.find('.') != std::string::npos) {
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    return digits;
}

// Picks the sentence by the beast's trigger and fills in its numbers. An unknown beast or trigger
// gives an empty text.
std::string skill_text(const beasts::Content &c, int64_t index, const Dict &record) {
    const beasts::Beast *b = c.beast(index);
    if (!b)
        return "";
    const std::string value = pct_text(beasts::skill_value(c, index, record));
    // Counts are rounded up, since an event cannot happen in part: a condition of 2.5 reads as 3
    // times. Durations go to the nearest second.
    const int64_t count = int64_t(std::ceil(b->condition));
    const int64_t seconds = int64_t(std::round(b->seconds));
    if (b->trigger == "skill_casts")
        return fill("When active attack skills are used %d times in battle, ATK +%s%% for %d sec.",
                    {count, value, seconds});
    if (b->trigger == "hits_taken")
        return fill("When you are hit %d times in battle, ATK +%s%% for %d sec.", {count, value, seconds});
    // Has to come before the plain "kills" case, which would otherwise match first and describe a
    // permanent effect as a timed one.
    if (b->trigger == "kills" && beasts::always_on(c, index))
        return fill("Always while accompanying: MSPD +%s%%.", {value});
    if (b->trigger == "kills")
        return fill("When %d monsters are defeated in battle, MSPD +%s%% for %d sec.",
                    {count, value, seconds});
    // Here the condition is a time and not a count, so it is printed with its decimals: 7.5 stays
    // 7.5 sec.
    if (b->trigger == "rift_idle")
        return fill(
            "In the Rift, if no skill is used for %s sec, deals %s%% of the Rift guardian's HP. Stun 100%%.",
            {pct_text(b->condition), value});
    return "";
}

// Shows copies held against the need of the next step: with awaken 2, 1 copy and a need of 3 in
// row 3, the text is "1/3". An empty table gives "Max", because any step is at least -1. The
// detail window compares against that very word, so the two must change together.
std::string awaken_amount(const beasts::Content &c, const Dict &record) {
    const int64_t step = std::max<int64_t>(0, json::whole(record, "awaken"));
    if (step >= int64_t(c.awaken.size()) - 1)
        return "Max";
    const int64_t need = c.awaken[size_t(step + 1)].need;
    // A step that needs no copies would read "0/0" otherwise.
    if (need <= 0)
        return "Free";
    return fill("%d/%d", {json::whole(record, "copies"), need});
}

// Hours and minutes, with the remaining seconds dropped: 3725 gives "1:02" and 59 gives "0:00". A
// time already past also gives "0:00".
std::string countdown(int64_t seconds) {
    const int64_t left = std::max<int64_t>(0, seconds);
    return fill("%d:%02d", {left / 3600, (left % 3600) / 60});
}

// The payment is tested before the period, so a weekly row that is not paid in diamonds still goes
// to tab 3. A diamond row with any period other than weekly or monthly goes to tab 0.
int shop_tab(const beasts::ShopRow &row) {
    if (row.pay != "diamond")
        return 3;
    if (row.period == "weekly")
        return 1;
    if (row.period == "monthly")
        return 2;
    return 0;
}

// Rounds up, so one beast more than a full page opens another page. No beasts still make one page,
// which keeps the upper bound in clamp_page from falling below zero.
int page_count(size_t beasts) {
    return std::max(1, int((beasts + PAGE_CARDS - 1) / PAGE_CARDS));
}

int clamp_page(int page, size_t beasts) {
    return std::clamp(page, 0, page_count(beasts) - 1);
}

// Seat 1 is returned only when the first seat is taken, the second is open and nobody rides in it.
// Otherwise the answer is 0, also when both are taken, so a new rider then goes to the first seat.
// With mount 5 and mount2 0, two open slots give 1 and a single one gives 0.
int64_t free_seat(const beasts::Content &c, const Dict &state) {
    const Dict &sub = json::rec(state, beasts::KEY);
    const bool second_open = beasts::mount_slots(c, state) >= 2;
    return json::whole(sub, "mount") > 0 && second_open && json::whole(sub, "mount2") <= 0 ? 1 : 0;
}

// Accepts only relative paths under assets/ written with forward slashes. "assets/../x.png" fails
// on the parent step and "C:/x.png" on its start.
bool packaged(std::string_view path) {
    return !path.empty() && path.starts_with("assets/") && path.find("..") == std::string_view::npos &&
           path.find('\\') == std::string_view::npos && path.find(':') == std::string_view::npos;
}

// Prefers the icon named by the content when packaged accepts it, else builds the name from the
// index: beast 3 gives beast_3.png. Whether the file exists is not checked here.
std::string icon_path(const beasts::Content &c, int64_t index) {
    const beasts::Beast *b = c.beast(index);
    if (!b)
        return "";
    if (packaged(b->icon))
        return b->icon;
    return fill("assets/presentation/companions/beasts/icons/beast_%d.png", {index});
}

// Chooses who walks the farm: owned beasts with a present ride row, those accompanying or ridden
// first, then by higher grade, then by lower index. If 4 is the partner and 2 and 7 share a grade,
// the order is 4, 2, 7.
std::vector<int64_t> farm_order(const beasts::Content &c, const beasts::Rides &rides, const Dict &state) {
    const Dict &sub = json::rec(state, beasts::KEY);
    const int64_t seated[] = {json::whole(sub, "partner"), json::whole(sub, "mount"),
                              json::whole(sub, "mount2")};
    std::vector<int64_t> out;
    for (const beasts::Beast &b : c.beasts) {
        const beasts::RideRow *ride = rides.find(b.index);
        if (!beasts::owned(state, b.index).empty() && ride && ride->present())
            out.push_back(b.index);
    }
    const auto first = [&](int64_t i) {
        return std::find(std::begin(seated), std::end(seated), i) != std::end(seated);
    };
    std::stable_sort(out.begin(), out.end(), [&](int64_t a, int64_t b) {
        if (first(a) != first(b))
            return first(a);
        // Each index in out was taken from the content's own list, so these lookups find their
        // beast.
        const int64_t ga = c.beast(a)->grade, gb = c.beast(b)->grade;
        if (ga != gb)
            return ga > gb;
        return a < b;
    });
    // Cutting only after the sort means the lowest ranked beasts drop out, not the ones in use.
    if (out.size() > size_t(FARM_WALKERS))
        out.resize(size_t(FARM_WALKERS));
    return out;
}

// The gate is asked first, so a player who has not unlocked beasts gets no hint about them.
bool attention(const GameState &game) {
    return content_unlocks::open(game, "beasts") && beasts::attention(game);
}

void help(ScreenHost &host) {
    ScreenHost *h = &host;
    // The sheet has taken the lair's place, so its callback builds the lair anew.
    help_sheet::open(host, HELP_PAGE, {}, [h] { show(*h); });
}

// The lair.

void show(ScreenHost &host) {
    GameState *game = bp::playing(host);
    if (!game)
        return;
    // A locked lair opens nothing: the player hears the error cue and reads the unlock condition,
    // or a plain "Locked." when there is no content database to word it.
    if (!content_unlocks::open(*game, "beasts")) {
        host.feedback().play_ui_cue("error");
        const ContentDB *db = host.session().db();
        host.feedback()._toast_message(
            db ? content_unlocks::message(content_unlocks::gates(*db), "beasts", db)
               : std::string("Locked."));
        return;
    }
    VBoxContainer *box = bp::open(host, "BEAST", LAIR_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    help_sheet::header_button(host, "BeastHelp", [h] { help(*h); });
    const beasts::Content &c = beasts::content(*game);
    const Dict &sub = sub_of(*game);
    // A single total covers both stats, which is why the chip prints the same number twice.
    const double owned = beasts::total_owned_percent(c, game->state());
    auto *chip_row = line(*box, "BeastBonus");
    chip_row->set_alignment(BoxAlign::Center);
    auto bonus = dungeon_kit::info_chip(host, "attack",
                                        fill("ATK +%s%%  HP +%s%%", {pct_text(owned), pct_text(owned)}),
                                        ui_kit::GOLD, "Owned beasts add Combat ATK and HP.");
    bonus->set_name("BeastBonusChip");
    chip_row->add_child(std::move(bonus));
    // A new farm is built each time the lair opens, so the walkers start from their spread
    // positions again.
    auto view = bp::farm(host, *game);
    view->set_custom_minimum_size({0, 620});
    view->set_v_size_flags(SizeFlags{Place::Fill, true});
    view->set_h_size_flags(SizeFlags{Place::Fill, true});
    box->add_child(std::move(view));
    // Five tools do not fit the page bar's least button width on a phone, so they share a row of
    // their own under the farm.
    HBoxContainer *bar = wk::fixed_footer(host);
    if (!bar)
        return;
    bar->add_theme_constant_override("separation", 6);
    tool(host, *bar, "Beast", "BeastToolCollection", any_awaken(c, sub), [h] { collection(*h); });
    tool(host, *bar, "Mount", "BeastToolMount", false, [h] { mount_window(*h); });
    tool(host, *bar, "Scouting", "BeastToolScouting", run_ready(*game), [h] { scouting(*h); });
    // Whole seconds; dividing by 86400 below turns them into the day number that period_key works
    // from.
    const int64_t now = int64_t(std::floor(server_time::unix_now(*game)));
    bool free_left = false;
    // The Shop dot asks whether a free row can still be taken. A limit of zero or less means no
    // limit. Otherwise the purchases stored under "id:period" must be below it: with limit 1, a
    // count of 0 lights the dot and a count of 1 does not. Purchases under another period key do
    // not count.
    for (const beasts::ShopRow &row : c.shop)
        if (row.cost == 0 && !sub.empty() &&
            (row.limit <= 0 ||
             json::whole(json::rec(sub, "bought"),
                         fill("%d:%s", {row.id, beasts::period_key(row.period, now / 86400)})) < row.limit))
            free_left = true;
    // Before the first call there is no record: the free item waits all the same.
    if (sub.empty())
        free_left =
            std::any_of(c.shop.begin(), c.shop.end(), [](const beasts::ShopRow &r) { return r.cost == 0; });
    tool(host, *bar, "Shop", "BeastToolShop", free_left, [h] { shop(*h); });
    tool(host, *bar, "Call", "BeastToolCall", beasts::wallet(game->state(), "whistles") > 0,
         [h] { call_window(*h); });
}

// The collection.

void collection(ScreenHost &host, int64_t chosen) {
    const auto [game, box] = bp::from_lair(host, "BEAST", COLLECTION_NAME);
    // from_lair returns a null box when there is no game as well, so game needs no check of its
    // own.
    if (!box)
        return;
    ScreenHost *h = &host;
    const beasts::Content &c = beasts::content(*game);
    const Dict &state = game->state();
    const int64_t pick = chosen_of(*game, chosen);
    const beasts::Beast *b = c.beast(pick);
    auto panel = wk::row_card();
    panel->set_name("BeastChosen");
    auto *row = line(*panel, "ChosenLine", wk::ROW_GAP);
    // This card is only a picture: it has no tap and lets the mouse through. The Details button
    // beside it is what opens the beast.
    auto tile = bp::card(host, c, state, pick, false, {}, "ChosenArt");
    tile->set_mouse_filter(MouseFilter::Ignore);
    row->add_child(std::move(tile));
    auto *text = wk::info_block(*row);
    text->set_h_size_flags(SizeFlags{Place::Fill, true});
    if (b) {
        text->add_child(wk::chip(host, b->kind, bp::kind_colour(b->kind)));
        text->add_child(text_line(host, b->name, "ChosenName", ui_kit::FONT_HEADER, ui_kit::GOLD));
    }
    auto details = widgets::small_button(
        host.kit(), "Details", [h, pick] { detail(*h, pick); }, true, 160, 56);
    details->set_name("BeastDetails");
    details->set_v_size_flags(SizeFlags{Place::Center, false});
    row->add_child(std::move(details));
    box->add_child(std::move(panel));

    // The stored page may be missing or lie past the end, so it is clamped and written back before
    // use. The page is kept apart from the choice, which means the chosen beast can be on a page
    // other than the one shown.
    const int page = clamp_page(int(json::whole(host.meta(), PAGE_META)), c.beasts.size());
    host.set_meta(PAGE_META, Value(int64_t(page)));
    auto *grid = bp::grid(*box, "BeastGrid", GRID_COLUMNS, 8);
    const size_t from = size_t(page) * PAGE_CARDS;
    // The last page may be partly filled, so the end is the smaller of the list's size and the
    // page's end.
    for (size_t i = from; i < std::min(c.beasts.size(), from + PAGE_CARDS); ++i) {
        const int64_t index = c.beasts[i].index;
        grid->add_child(bp::card(
            host, c, state, index, index == pick,
            [h, index, pick] {
                if (index == pick)
                    detail(*h, index);
                else
                    collection(*h, index);
            },
            fill("BeastCard_%d", {index})));
    }
    const int pages = page_count(c.beasts.size());
    // With a single page there is nothing to turn to, so no chips are drawn. Turning the page
    // stores the new one first, because the rebuilt window reads it from the meta.
    if (pages > 1)
        ally_menu_kit::page_chips(*box, pages, page, [h, pick](int p) {
            h->set_meta(PAGE_META, Value(int64_t(p)));
            collection(*h, pick);
        });
}

// The detail.

void detail(ScreenHost &host, int64_t index) {
    GameState *game = bp::playing(host);
    const beasts::Content *cp = game ? &beasts::content(*game) : nullptr;
    const beasts::Beast *b = cp ? cp->beast(index) : nullptr;
    if (!b)
        return;
    const beasts::Content &c = *cp;
    std::string title = b->name;
    // toupper is defined only for unsigned char values and EOF, so the character is taken as
    // unsigned before the call.
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char ch) { return char(std::toupper(ch)); });
    VBoxContainer *box = bp::open(host, title, DETAIL_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    // Goes back to the collection with this beast chosen, even after the arrows have led away from
    // the first one.
    host.modals().set_modal_back([h, index] { collection(*h, index); });
    const Dict &state = game->state();
    const Dict held = beasts::owned(state, index);
    const bool has = !held.empty();
    const Dict record = has ? held : Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 0}};

    // Head: the arrows around the kind and the stars.
    size_t at = 0;
    // Finds the place in the content's order, because the arrows follow that list and not the
    // index numbers.
    while (at < c.beasts.size() && c.beasts[at].index != index)
        ++at;
    const size_t n = c.beasts.size();
    // The neighbours wrap around: with 5 beasts, place 0 has 4 before it and place 4 has 0 after
    // it. Adding n before taking 1 off keeps the unsigned sum from wrapping at place 0.
    const int64_t prev = c.beasts[(at + n - 1) % n].index, next = c.beasts[(at + 1) % n].index;
    auto *head = line(*box, "BeastHead");
    head->set_alignment(BoxAlign::Center);
    head->add_child(ally_menu_kit::arrow(
        host, "‹", [h, prev] { detail(*h, prev); }, "BeastPrev"));
    auto *middle = head->make_child<VBoxContainer>("BeastHeadMiddle");
    middle->set_h_size_flags(SizeFlags{Place::Fill, true});
    middle->set_mouse_filter(MouseFilter::Ignore);
    auto art = bp::card(host, c, state, index, false, {}, "BeastArt");
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_h_size_flags(SizeFlags{Place::Center, false});
    middle->add_child(std::move(art));
    auto kind = wk::chip(host, b->kind, bp::kind_colour(b->kind));
    kind->set_h_size_flags(SizeFlags{Place::Center, false});
    middle->add_child(std::move(kind));
    head->add_child(ally_menu_kit::arrow(
        host, "›", [h, next] { detail(*h, next); }, "BeastNext"));

    if (!has) {
        box->add_child(text_line(host, "Not yet tamed. Call or scout to find it.", "BeastUntamed",
                                 ui_kit::FONT_BODY, ui_kit::MUTED));
    } else {
        const int64_t level = std::max<int64_t>(1, json::whole(record, "level", 1));
        auto *aff = line(*box, "BeastAffection");
        auto caption = ui_kit::label(host, fill("Affection Lv.%d", {level}), ui_kit::FONT_BODY, ui_kit::BONE);
        caption->set_name("BeastAffectionLevel");
        aff->add_child(std::move(caption));
        // The bar runs from zero to the need of the current level, using the level already raised
        // to at least 1.
        auto bar = wk::value_bar(host, double(json::whole(record, "exp")), double(c.level_row(level).exp));
        bar->set_h_size_flags(SizeFlags{Place::Fill, true});
        bar->set_v_size_flags(SizeFlags{Place::Center, false});
        aff->add_child(std::move(bar));
        auto feed = widgets::small_button(
            host.kit(), "Feed", [h, index] { feeder(*h, index); }, false, 140, 56);
        feed->set_name("BeastFeed");
        feed->set_icon(wk::_tex(host, wk::Icon(BAG_ICON)));
        feed->add_theme_constant_override("icon_max_width", 32);
        aff->add_child(std::move(feed));
    }

    wk::section_header(*box, "Skill Effect");
    auto *skill = line(*box, "BeastSkill");
    skill->add_child(wk::_art(wk::Icon(icon_path(c, index)), 48));
    auto skill_line = text_line(host, skill_text(c, index, record), "BeastSkillText");
    skill_line->set_h_size_flags(SizeFlags{Place::Fill, true});
    skill->add_child(std::move(skill_line));

    wk::section_header(*box, "Owned Effects");
    wk::stat_row(*box, "Combat ATK / HP", "+" + pct_text(beasts::owned_percent(c, index, record)) + "%")
        ->set_name("BeastOwnedRow");
    // The place in the beast's own effect list is what mount_percent expects, so e is passed on,
    // not the place in MOUNT_EFFECTS.
    for (size_t e = 0; e < b->mount.size(); ++e)
        for (const auto &effect : MOUNT_EFFECTS)
            if (b->mount[e] == effect[0])
                wk::stat_row(*box, effect[1],
                             "+" + pct_text(beasts::mount_percent(c, index, record, e)) + "%")
                    ->set_name(std::string("BeastMount_") + effect[0]);

    // Awakening, accompanying and riding all need an owned record, so the window ends here without
    // one.
    if (!has)
        return;
    HBoxContainer *bar = wk::_page_actions(host);
    if (!bar)
        return;
    const Dict &sub = sub_of(*game);
    const std::string amount = awaken_amount(c, record);
    // Told apart from not being affordable, as the button receives both: one means there are no
    // steps left, the other that copies are short.
    const bool full = amount == "Max";
    const bool affordable = !full && bp::can_awaken(c, record);
    auto awaken = wk::price_button(
        host, "Awaken", wk::Icon(icon_path(c, index)), amount,
        [h, index] {
            // The game is fetched again at the press, since the one seen while building may be
            // gone by then. The detail is then rebuilt with the new numbers.
            if (GameState *g = bp::playing(*h))
                bp::answer(*h, beasts::awaken(*g, index), [h, index] { detail(*h, index); });
        },
        affordable, "BeastAwaken", full);
    bar->add_child(std::move(awaken));
    const bool partner = json::whole(sub, "partner") == index;
    auto company = widgets::small_button(
        host.kit(), partner ? "Remove" : "Accompany",
        [h, index, partner] {
            // Index 0 stands for no partner, so the same call serves both Remove and Accompany.
            if (GameState *g = bp::playing(*h))
                bp::answer(*h, beasts::set_partner(*g, partner ? 0 : index),
                           [h, index] { detail(*h, index); });
        },
        !partner);
    company->set_name("BeastPartner");
    bar->add_child(std::move(company));
    if (b->rideable()) {
        // The seat this beast rides in now, or -1 when it rides in neither.
        const int64_t seat = json::whole(sub, "mount") == index    ? 0
                             : json::whole(sub, "mount2") == index ? 1
                                                                   : -1;
        // A seated beast is taken out of its own seat; another goes to the free one. If it sits in
        // mount2, seat and into are both 1, and the press sends index 0 to seat 1.
        const int64_t into = seat >= 0 ? seat : free_seat(c, state);
        auto ride = widgets::small_button(
            host.kit(), seat >= 0 ? "Dismount" : "Mount",
            [h, index, seat, into] {
                if (GameState *g = bp::playing(*h))
                    bp::answer(*h, beasts::set_mount(*g, seat >= 0 ? 0 : index, into),
                               [h, index] { detail(*h, index); });
            },
            seat < 0);
        ride->set_name("BeastRide");
        bar->add_child(std::move(ride));
    }
}

// The mounts and presets.

void mount_window(ScreenHost &host, int64_t seat) {
    const auto [game, box] = bp::from_lair(host, "MOUNT", MOUNT_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    const beasts::Content &c = beasts::content(*game);
    const Dict &state = game->state();
    const Dict &sub = sub_of(*game);
    const int64_t slots = beasts::mount_slots(c, state);
    // A seat that is negative or not yet open is replaced by the one free_seat suggests.
    const int64_t selected = seat >= 0 && seat < slots ? seat : free_seat(c, state);
    auto *seats = line(*box, "BeastSeats", 16);
    seats->set_alignment(BoxAlign::Center);
    for (int64_t s = 0; s < 2; ++s) {
        auto *column = seats->make_child<VBoxContainer>(fill("BeastSeat_%d", {s + 1}));
        column->set_mouse_filter(MouseFilter::Ignore);
        // A closed seat is still drawn, with the stage that opens it, so the player knows it
        // exists.
        if (s >= slots) {
            column->add_child(
                wk::icon_tile(host, wk::Icon(std::string(wk::LOCK_ICON)), wk::TILE_RIM, CARD_PX));
            column->add_child(text_line(host, fill("Stage %d", {c.config.mount_slot_stage}), "SeatStage",
                                        ui_kit::FONT_SMALL, ui_kit::MUTED));
            continue;
        }
        const int64_t riding = json::whole(sub, s == 0 ? "mount" : "mount2");
        // An index the content does not know is shown as an empty seat, which can still be
        // selected and filled.
        if (riding > 0 && c.beast(riding)) {
            column->add_child(bp::card(
                host, c, state, riding, s == selected, [h, s] { mount_window(*h, s); }, "SeatBeast"));
            column
                ->add_child(widgets::small_button(
                    host.kit(), "Dismount",
                    [h, s] {
                        // Sending 0 clears seat s, which stays selected so that the next beast
                        // pressed takes the place just vacated.
                        if (GameState *g = bp::playing(*h))
                            bp::answer(*h, beasts::set_mount(*g, 0, s), [h, s] { mount_window(*h, s); });
                    },
                    false))
                ->set_name("SeatDismount");
        } else {
            auto empty = widgets::small_button(
                host.kit(), "Empty", [h, s] { mount_window(*h, s); }, s == selected, CARD_PX, CARD_PX);
            empty->set_name("SeatEmpty");
            empty->set_icon(wk::_tex(host, wk::Icon(SADDLE_ICON)));
            column->add_child(std::move(empty));
        }
    }
    wk::section_header(*box, "Choose a beast to ride");
    std::vector<int64_t> riders;
    // Only beasts that are both owned and rideable can be chosen; the order is the content's.
    for (const beasts::Beast &b : c.beasts)
        if (b.rideable() && !beasts::owned(state, b.index).empty())
            riders.push_back(b.index);
    if (riders.empty()) {
        box->add_child(text_line(host, "Tame a beast to ride it: Call or Scouting.", "BeastNoRiders",
                                 ui_kit::FONT_BODY, ui_kit::MUTED));
    } else {
        auto *grid = bp::grid(*box, "BeastRiders", GRID_COLUMNS, 8);
        for (const int64_t index : riders) {
            // Marks riders of either seat, so the highlight here means in use and does not show
            // which seat is selected.
            const bool seated = json::whole(sub, "mount") == index || json::whole(sub, "mount2") == index;
            grid->add_child(bp::card(
                host, c, state, index, seated,
                [h, index, selected] {
                    if (GameState *g = bp::playing(*h))
                        bp::answer(*h, beasts::set_mount(*g, index, selected),
                                   [h, selected] { mount_window(*h, selected); });
                },
                fill("RiderCard_%d", {index})));
        }
    }
    wk::section_header(*box, "Presets");
    // The loop runs to the expanded count while room is how many are open now. The rows past room
    // appear locked, with the number of beasts that opens them.
    const int64_t room = beasts::preset_count(c, state);
    const List &presets = json::list(sub, "presets");
    for (int64_t i = 0; i < c.config.preset_count_expanded; ++i) {
        // The default of -1 matches no row, so nothing is highlighted until a preset is in use.
        auto panel = wk::row_card(i == json::whole(sub, "preset", -1) ? "ready" : "");
        panel->set_name(fill("BeastPreset_%d", {i + 1}));
        auto *row = line(*panel, "PresetLine");
        row->add_child(ui_kit::label(host, fill("%d", {i + 1}), ui_kit::FONT_HEADER,
                                     i == json::whole(sub, "preset", -1) ? ui_kit::GOLD : ui_kit::BONE));
        // A slot that was never saved, or whose entry is not an object, is null and shows as
        // empty.
        const Dict *set = i < int64_t(presets.size()) ? presets[size_t(i)].if_object() : nullptr;
        if (i >= room) {
            auto lock = text_line(host, fill("Own %d beasts", {c.config.preset_expand_condition}),
                                  "PresetLocked", ui_kit::FONT_BODY, ui_kit::MUTED);
            lock->set_h_size_flags(SizeFlags{Place::Fill, true});
            row->add_child(std::move(lock));
            row->add_child(wk::glyph(wk::Glyph::Lock, 32, ui_kit::MUTED));
            box->add_child(std::move(panel));
            continue;
        }
        auto *icons = line(*row, "PresetIcons", 4);
        icons->set_h_size_flags(SizeFlags{Place::Fill, true});
        bool any = false;
        // Index 0 stands for an unused place and an unknown beast is left out, so any becomes true
        // only when at least one icon was drawn.
        for (const char *key : {"partner", "mount", "mount2"})
            if (const int64_t index = set ? json::whole(*set, key) : 0; c.beast(index)) {
                icons->add_child(wk::_art(wk::Icon(icon_path(c, index)), 56));
                any = true;
            }
        if (!any)
            icons->add_child(text_line(host, "Empty", "PresetEmpty", ui_kit::FONT_BODY, ui_kit::MUTED));
        row->add_child(widgets::small_button(
                           host.kit(), "Save",
                           [h, i] {
                               // Reopens without a seat, so the selected one is worked out anew;
                               // loading a preset can change who sits where.
                               if (GameState *g = bp::playing(*h))
                                   bp::answer(*h, beasts::save_preset(*g, i), [h] { mount_window(*h); });
                           },
                           false, 110))
            ->set_name("PresetSave");
        Button *use = row->add(widgets::small_button(
            host.kit(), "Use",
            [h, i] {
                if (GameState *g = bp::playing(*h))
                    bp::answer(*h, beasts::load_preset(*g, i), [h] { mount_window(*h); });
            },
            true, 110));
        use->set_name("PresetUse");
        // Loading an empty preset has nothing to offer, so the button is off until one of its
        // beasts can be shown.
        use->set_disabled(!any);
        box->add_child(std::move(panel));
    }
}

// The feeder.

void feeder(ScreenHost &host, int64_t index) {
    GameState *game = bp::playing(host);
    const beasts::Content *cp = game ? &beasts::content(*game) : nullptr;
    if (!cp || beasts::owned(game->state(), index).empty())
        return;
    const beasts::Content &c = *cp;
    VBoxContainer *box = bp::open(host, "FEED", FEEDER_NAME, false);
    if (!box)
        return;
    ScreenHost *h = &host;
    // Leaving without feeding drops the picks, so they do not turn up again for another beast.
    host.modals().set_modal_back([h, index] {
        set_picks(*h, Dict{});
        detail(*h, index);
    });
    const Dict &state = game->state();
    const Dict record = beasts::owned(state, index);
    const Dict picks = picks_of(host);
    box->add_child(text_line(host, "Fruits raise your beast's affection.", "FeedLead", ui_kit::FONT_BODY,
                             ui_kit::MUTED));
    auto *columns = line(*box, "FeedFruits", 12);
    columns->set_alignment(BoxAlign::Center);
    double raw = 0.0;
    // Each fruit gets a column and adds its share to raw. Three fruits worth 10 and one worth 50
    // make 80.
    for (size_t f = 0; f < std::size(FRUITS); ++f) {
        const std::string id(FRUITS[f]);
        const auto rate = c.config.fruit_exp.find(id);
        // A fruit missing from the config is worth nothing: it still gets its column but adds no
        // affection.
        const int64_t per = rate == c.config.fruit_exp.end() ? 0 : rate->second;
        const int64_t held = beasts::wallet(state, id);
        // Picks can outlast a change in the wallet, so they are cut to what is held: 5 picked with
        // 3 held counts as 3.
        const int64_t picked = std::clamp<int64_t>(json::whole(picks, id), 0, held);
        raw += double(picked) * double(per);
        auto *column = columns->make_child<VBoxContainer>("Fruit_" + id);
        column->set_mouse_filter(MouseFilter::Ignore);
        column->add_theme_constant_override("separation", 4);
        column->set_custom_minimum_size({160, 0});
        auto tile = wk::icon_tile(host, wk::Icon(fill("assets/presentation/companions/beasts/%s.png", {id})),
                                  wk::TILE_RIM, 96, BigNumber::short_text(double(held)));
        tile->tooltip = FRUIT_NAMES[f];
        column->add_child(std::move(tile));
        column->add_child(text_line(host, fill("+%d", {per}), "FruitExp", ui_kit::FONT_SMALL, ui_kit::GREEN));
        // Reads the stored picks again at the press and replaces only this fruit's entry, so the
        // choices for the others stay. The id is captured by value because the loop variable is
        // gone by then.
        const auto set = [h, index, id](int64_t n) {
            Dict next = picks_of(*h);
            next[id] = std::max<int64_t>(0, n);
            set_picks(*h, std::move(next));
            feeder(*h, index);
        };
        auto *steps = line(*column, "FruitSteps", 4);
        Button *minus = steps->add(widgets::small_button(
            host.kit(), "−", [set, picked] { set(picked - 1); }, false, 48));
        minus->set_name("FruitMinus");
        minus->set_disabled(picked <= 0);
        auto count = ui_kit::label(host, fill("%d", {picked}), ui_kit::FONT_BODY, ui_kit::BONE);
        count->set_name("FruitPicked");
        count->set_horizontal_alignment(TextAlign::Center);
        count->set_custom_minimum_size({44, 0});
        steps->add_child(std::move(count));
        Button *plus = steps->add(widgets::small_button(
            host.kit(), "+", [set, picked] { set(picked + 1); }, false, 48));
        // The name and the limit are set through the raw pointer, as the row already owns the
        // button.
        plus->set_name("FruitPlus");
        plus->set_disabled(picked >= held);
        // Without a clock the buttons still answer single presses. The key carries the direction
        // and the fruit's id, which tells the buttons of one fruit from those of the next.
        if (const Clock *clock = host.session().services().clock) {
            hold_repeat::attach(*minus, "BeastFeedMinus_" + id, *clock);
            hold_repeat::attach(*plus, "BeastFeedPlus_" + id, *clock);
        }
        Button *zero = column->add(widgets::small_button(
            host.kit(), "0", [set] { set(0); }, false));
        zero->set_name("FruitZero");
        zero->set_disabled(picked <= 0);
        // Worked out with the picks of all fruits, so the most that can be chosen here depends on
        // the others too.
        const int64_t max = beasts::feed_max(c, state, index, picks, id);
        Button *most = column->add(widgets::small_button(
            host.kit(), "Max", [set, max] { set(max); }, false));
        most->set_name("FruitMax");
        // Off when nothing can be added or when the pick already stands at the maximum.
        most->set_disabled(max <= 0 || max == picked);
    }
    const int64_t level = std::max<int64_t>(1, json::whole(record, "level", 1));
    const int64_t exp = json::whole(record, "exp");
    const int64_t need = c.level_row(level).exp;
    // The affection bonus applies to the sum of all fruits and not to each one, and an empty pick
    // skips the calculation.
    const int64_t gain = raw > 0 ? beasts::feed_gain(raw, beasts::affection_bonus(c, state)) : 0;
    box->add_child(text_line(host, fill("Affection Lv.%d", {level}), "FeedLevel"));
    // Previews the result against the current level's need only. With 40 held, 80 gained and a
    // need of 100, the bar gets 120 of 100 and the text reads "40 +80 / 100".
    auto bar = wk::value_bar(
        host, double(exp + gain), double(need), wk::BAR_FILL,
        fill("%s +%s / %s", {BigNumber::short_text(double(exp)), BigNumber::short_text(double(gain)),
                             BigNumber::short_text(double(need))}));
    bar->set_name("FeedBar");
    box->add_child(std::move(bar));
    Button *go = wk::footer_button(
        host, box, "Feed",
        [h, index] {
            GameState *g = bp::playing(*h);
            if (!g)
                return;
            // The picks are copied out and cleared before feeding, so they are gone even when the
            // operation is refused and the next feeder starts at zero.
            Dict fruits = picks_of(*h);
            set_picks(*h, Dict{});
            bp::answer(*h, beasts::feed(*g, index, fruits), [h, index] { detail(*h, index); });
        },
        true, "FeedGo", gain <= 0);
    (void)go;
}

// Samples.

void _sample(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const Dict &state = game->state();
    Dict sub = beasts::view(state);
    Dict &owned = json::rec_mut(sub, "owned");
    // Beasts that are already owned keep their records; only missing ones are added.
    if (!owned.contains("1"))
        owned["1"] = Dict{{"level", 3}, {"exp", 12}, {"awaken", 1}, {"copies", 1}};
    if (!owned.contains("2"))
        owned["2"] = Dict{{"level", 1}, {"exp", 0}, {"awaken", 0}, {"copies", 0}};
    // Partner and first mount are overwritten whatever they were, so that beast 1 shows up in both
    // roles.
    sub["partner"] = 1;
    sub["mount"] = 1;
    Dict &purse = json::rec_mut(sub, "wallet");
    // Amounts are raised to these values but never lowered: 30 whistles stay 30, while 5 become
    // 12.
    for (const auto &[id, amount] :
         std::initializer_list<std::pair<const char *, int64_t>>{{"whistles", 12},
                                                                 {"beast_tokens", 240},
                                                                 {"bubble_fruit", 30},
                                                                 {"heart_fruit", 6},
                                                                 {"star_fruit", 2},
                                                                 {"lure_wolf", 1}})
        purse[id] = std::max<int64_t>(json::whole(purse, id), amount);
    List clears = json::list(state, "first_clears");
    // Level and highest stage are lifted to at least 40. The record is moved away here, so purse
    // and owned, which point into it, must not be used afterwards.
    scene_seed::apply(*game,
                      Dict{{"level", std::max<int64_t>(json::whole(state, "level"), 40)},
                           {"highest_stage", std::max<int64_t>(json::whole(state, "highest_stage"), 40)},
                           {std::string(beasts::KEY), std::move(sub)}});
    (void)clears;
}

// Beast 1 is one that _sample makes sure is owned, so after it the detail shows the action buttons
// as well.
void _sample_detail(ScreenHost &host) {
    detail(host, 1);
}

// Needs _sample to have run, or beast 1 to be owned already: feeder opens nothing for a beast
// without a record.
void _sample_feeder(ScreenHost &host) {
    feeder(host, 1);
}

void _sample_picker(ScreenHost &host) {
    team_picker(host, 0);
}

} // namespace beasts_ui
