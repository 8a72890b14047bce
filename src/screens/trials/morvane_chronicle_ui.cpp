/*
 * Builds the pages of the chronicle book and leads the user through them to the player. The main
 * tab goes from a difficulty tile to its episodes, an episode's chapters and a start window; the
 * sub tab goes from a tale to its chapters and a start window of its own. Every page function
 * reads the book document and the saved state anew when it runs, so a reopened page shows current
 * progress, and none of them writes progress. Tap handlers carry copies of the ids and numbers
 * they need, as the views passed in may be gone by then. Each page below the first sets a back
 * handler that rebuilds the page above it.
 */
#include "screens/trials/morvane_chronicle_ui.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/saved_state.h"
#include "presentation/actor_portrait.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "trials/morvane_chronicle.h"
#include "ui/dungeon_kit.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>

namespace mc = morvane_chronicle;
namespace dk = dungeon_kit;
namespace wk = window_kit;

namespace morvane_chronicle_ui {

namespace {

// The two glyphs stand in for a chapter's art when its actor has no portrait; chapter_icon picks
// between them by chapter kind.
constexpr const char *BOSS_ICON = "assets/presentation/ui/boss_skull_v2.png";
constexpr const char *KILLS_ICON = "assets/presentation/ui/icons_px/glyph_battle.png";
constexpr float BOOK_DIM = 0.28f;
constexpr float BOOK_SCENE_MIN = 160;
constexpr float BOOK_ROW_BUTTON = 150;

// The emblem and accent colour of one difficulty. The rim colours the emblem's frame, the finished
// episode pips and the episode rows, and a lighter mix of it colours the name.
struct BookLook {
    std::string_view id;
    const char *emblem;
    Color rim;
};
// The first entry doubles as the fallback for an id that is not in the table, so its place
// matters; the order of the others does not.
constexpr BookLook BOOK_LOOKS[] = {
    {"easy", "assets/presentation/icons/novice_diary.png", Color::bytes(0x6f, 0x9a, 0x4a)},
    {"normal", "assets/presentation/ui/icons_px/glyph_battle.png", Color::bytes(0xc9, 0x94, 0x47)},
    {"hard", "assets/presentation/ui/boss_skull_v2.png", Color::bytes(0xc0, 0x50, 0x3a)},
    {"hell", "assets/presentation/ui/glyphs_v1107/boss_warning.png", Color::bytes(0x9a, 0x3a, 0xd0)},
};

// The result refers into the constant table, so callers may hold it for as long as they like.
const BookLook &book_look(std::string_view diff) {
    for (const BookLook &l : BOOK_LOOKS)
        if (l.id == diff)
            return l;
    return BOOK_LOOKS[0];
}

// Moves each channel 45% of the way to white, so 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56 and 1.0 stays
// as it is. The result is opaque whatever the alpha of the input.
Color book_lighter(Color c) {
    return Color(c.r + (1.0f - c.r) * 0.45f, c.g + (1.0f - c.g) * 0.45f, c.b + (1.0f - c.b) * 0.45f, 1.0f);
}

const mc::Document &book_doc(ScreenHost &host) {
    return mc::doc(host.session().db());
}

// Returns the saved progress, or an empty dictionary when the session has no saved state. The
// empty one is static because a reference to it leaves the function.
const Dict &book_state(ScreenHost &host) {
    static const Dict none;
    const SavedState *state = host.session().saved_state();
    return state ? state->view() : none;
}

// False also for a session without a pack and for an empty path, so callers can go straight to
// their fallback art.
bool book_has(ScreenHost &host, const std::string &path) {
    FileSystem *pack = host.session().services().pack;
    return pack && !path.empty() && pack->exists(path);
}

// The amount passes through a double, which is exact up to 2^53; beyond that the low digits round,
// which a shortened label does not show.
std::string book_short(int64_t amount) {
    return BigNumber::short_text(double(amount));
}

// The actor a chapter's art shows: its boss, else its first foe.
std::string book_actor(ScreenHost &host, const ChronicleChapter &ch) {
    const ContentDB *db = host.session().db();
    if (!ch.boss.empty()) {
        const Value *row = db ? db->bosses.if_contains(ch.boss) : nullptr;
        // The boss id serves as its own visual when the row is missing, is not an object or has no
        // visual_id, so a boss chapter still yields an actor name.
        const std::string visual =
            row && row->is_object() ? json::text(row->get_object(), "visual_id", ch.boss) : ch.boss;
        // Either the id or the visual being boss_01 selects bell_devourer; any other boss uses its
        // visual unchanged.
        return ch.boss == "boss_01" || visual == "boss_01" ? "bell_devourer" : visual;
    }
    // With neither a boss nor foes there is no actor; the empty name makes chapter_icon skip the
    // portrait and use a glyph.
    if (ch.roster.empty())
        return "";
    const Value *row = db ? db->enemies.if_contains(ch.roster.front()) : nullptr;
    return row && row->is_object() ? json::text(row->get_object(), "visual_id", ch.roster.front())
                                   : ch.roster.front();
}

// Tries the actor's portrait first. An empty actor name and a portrait that comes back null both
// fall through to the glyph for the chapter's kind.
wk::Icon chapter_icon(ScreenHost &host, const ChronicleChapter &ch) {
    const std::string actor = book_actor(host, ch);
    if (!actor.empty())
        if (TextureRef art = actor_portrait::portrait(host, actor))
            return wk::Icon(art);
    return wk::Icon(ch.kind == ChapterKind::Kills ? KILLS_ICON : BOSS_ICON);
}

// Picks the art for the head of a list: the first chapter in list order not yet cleared on this
// difficulty, else the last one. With chapters 1 to 3 of 5 cleared it shows chapter 4; with all 5
// cleared it shows chapter 5.
wk::Icon lead_foe(ScreenHost &host, const std::vector<const ChronicleChapter *> &list,
                  std::string_view diff) {
    // An empty list must leave here, since the last line takes list.back().
    if (list.empty())
        return wk::Icon(BOOK_ICON);
    for (const ChronicleChapter *ch : list)
        if (!mc::cleared(book_state(host), diff, ch->n))
            return chapter_icon(host, *ch);
    return chapter_icon(host, *list.back());
}

// Derives a companion picture from the tale's title: the part before the first colon, trimmed of
// spaces and lower-cased, goes into the file name. "Fox : Embers" gives "fox" and so
// companion_fox_1_south.png. A title without a colon is used whole. Renaming a tale can therefore
// change its picture, and a name with no matching file gets the book icon.
std::string tale_face(ScreenHost &host, const mc::Tale &t) {
    std::string name = t.title.substr(0, t.title.find(':'));
    name.erase(0, name.find_first_not_of(' '));
    // For a name of nothing but spaces the line above has already emptied the string; here npos +
    // 1 wraps to 0, so the erase stays within bounds.
    name.erase(name.find_last_not_of(' ') + 1);
    // The parameter is an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which plain char can give for non-ASCII bytes.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string path = fill("assets/presentation/companions/front/companion_%s_1_south.png", {name});
    return book_has(host, path) ? path : std::string(BOOK_ICON);
}

// The page: the lobby over the dimmed backdrop, the subtitle under the title.
VBoxContainer &book_page(ScreenHost &host, const std::string &name, const std::string &sub,
                         const std::string &title = TITLE) {
    dk::Lobby lobby = dk::lobby_page(host, title, name, BACKDROP, BOOK_DIM);
    VBoxContainer &box = *lobby.box;
    box.add_theme_constant_override("separation", dk::ENTRY_SPACING);
    if (!sub.empty()) {
        Label *label = box.add(widgets::label(host.kit(), sub, 24, ui_kit::MUTED));
        label->set_name("ChronicleSub");
        label->set_horizontal_alignment(TextAlign::Center);
    }
    return box;
}

// Adds the picture panel near the top of a page. The book's own scene is used only when there is
// no lead and the pack has the file; otherwise the backdrop fills the panel, with the lead, if
// there is one, in front of it.
void book_scene(ScreenHost &host, VBoxContainer &box, const wk::Icon &lead = {}, float lead_px = 0) {
    const bool scene = lead.empty() && book_has(host, BOOK_SCENE);
    const wk::Icon art = scene ? wk::Icon(BOOK_SCENE) : wk::Icon(BACKDROP);
    PanelContainer *panel = dk::scene_panel(box, art, lead, lead_px, BOOK_SCENE_MIN, "ChronicleArtRoom");
    panel->set_v_size_flags(EXPAND_FILL);
    // The lead is looked up by the name SceneFoe and renamed for this page; when no such child is
    // found, nothing happens.
    if (Node *foe = panel->find("SceneFoe"))
        foe->set_name("ChronicleLeadArt");
}

// What one list row shows, filled by the list pages and turned into a window kit card by row_card.
// Rows that count something set progress and bar_text, rows that pay something set chip, and the
// rest keep their defaults.
struct RowCard {
    std::string name;
    wk::Icon icon;
    Color rim = wk::TILE_RIM;
    std::string title;
    bool done = false;
    std::optional<std::pair<double, double>> progress;
    std::string bar_text;
    std::optional<wk::Reward> chip;
    std::string go = "Open";
    std::string button = "ChronicleRowButton";
    bool locked = false;
    bool compact = false;
    std::function<void()> call;
};

// Builds one row from its description. An unlocked row with a call reacts both on its button and
// on the card around it; a locked row is dimmed and reacts on neither.
void row_card(ScreenHost &host, Control &parent, const RowCard &r) {
    wk::CardSpec spec{r.name, r.compact, r.done ? "done" : ""};
    spec.icon = r.icon;
    spec.icon_rim = r.rim;
    spec.title = r.title;
    spec.progress = r.progress;
    spec.bar_text = r.bar_text;
    spec.chip = r.chip;
    wk::ActionSpec action{r.locked ? "locked" : "go", r.button};
    action.text = r.locked ? "LOCKED" : r.go;
    action.width = BOOK_ROW_BUTTON;
    // Callers fill in the call without looking at the lock, so it is dropped here for a locked
    // row.
    action.call = r.locked ? std::function<void()>{} : r.call;
    spec.action = action;
    PanelContainer *card = wk::list_card(host, parent, spec);
    if (r.locked) {
        card->set_modulate(Color(1, 1, 1, dk::DIM));
    } else if (r.call) {
        // The handler outlives r, which is a local of the caller's loop, so it keeps its own copy
        // of the call.
        const std::function<void()> call = r.call;
        card->set_mouse_filter(MouseFilter::Stop);
        card->gui_input.connect([call](const InputEvent &e) {
            // Acts on the release of a pointer and leaves out hover events, so moving over a card
            // does not open it.
            if (e.kind == InputKind::Pointer && e.phase == PointerPhase::Up && !e.hover)
                call();
        });
    }
}

wk::Reward reward_of(const mc::Reward &r) {
    return wk::Reward{wk::Icon(reward_icon(r.wallet)), book_short(r.amount)};
}

// Builds one difficulty's column: name, emblem, chapter progress, a pip per episode, the next
// reward and the open button. A tap on the tile and its button lead to the same episode list.
void difficulty_tile(ScreenHost &host, Control &row, std::string_view diff) {
    const mc::Document &book = book_doc(host);
    const Dict &state = book_state(host);
    const BookLook &look = book_look(diff);
    const std::string id(diff);
    ScreenHost *h = &host;
    VBoxContainer *tile = dk::card_column(row, "ChronicleDifficulty_" + id, true);
    tile->set_mouse_filter(MouseFilter::Stop);
    tile->gui_input.connect([h, id](const InputEvent &e) {
        if (e.kind == InputKind::Pointer && e.phase == PointerPhase::Up && !e.hover)
            episodes(*h, id);
    });
    Label *name =
        tile->add(widgets::label(host.kit(), mc::difficulty_name(book, diff), 26, book_lighter(look.rim)));
    name->set_horizontal_alignment(TextAlign::Center);
    tile->add(wk::icon_tile(host, wk::Icon(look.emblem), look.rim, 72))
        ->set_h_size_flags(SizeFlags{Place::Center, false});
    const int64_t all = int64_t(book.chapters.size());
    int64_t done = 0;
    for (const ChronicleChapter &ch : book.chapters)
        done += mc::cleared(state, diff, ch.n) ? 1 : 0;
    // The bar's maximum is held at 1 or more so that an empty book does not give it a zero range;
    // the text keeps the true count and reads 0 / 0.
    auto bar = wk::value_bar(host, double(done), double(std::max<int64_t>(1, all)), wk::BAR_FILL,
                             fill("%d / %d", {done, all}));
    bar->set_name("ChronicleProgress_" + id);
    tile->add(std::move(bar));
    auto *pips = tile->make_child<HBoxContainer>("ChronicleEpisodePips");
    pips->set_h_size_flags(SizeFlags{Place::Center, false});
    for (const mc::Episode &e : book.episodes) {
        // A pip takes the difficulty's colour only once its episode counts as complete; partial
        // progress shows in the bar above alone.
        auto *pip = pips->make_child<ColorRect>(
            fill("ChroniclePip_%d", {e.index}),
            mc::episode_complete(book, state, diff, e.index) ? look.rim : Color(0.2f, 0.18f, 0.16f, 1.0f));
        pip->set_custom_minimum_size(Vec2{14, 14});
    }
    // Finds the first uncleared chapter in book order, whose reward the tile advertises. When none
    // is left, the tile shows a tick instead; a book without chapters ends up there too.
    const auto next =
        std::find_if(book.chapters.begin(), book.chapters.end(),
                     [&](const ChronicleChapter &ch) { return !mc::cleared(state, diff, ch.n); });
    auto *reward_row =
        dk::centered_row(*tile, next != book.chapters.end() ? "ChronicleNextReward" : "ChronicleAllClear", 6);
    if (next != book.chapters.end()) {
        const mc::Reward r = mc::reward(book, diff, next->n);
        reward_row->add(wk::icon_tile(host, wk::Icon(reward_icon(r.wallet)), wk::TILE_RIM, 40));
        reward_row->add(widgets::label(host.kit(), book_short(r.amount), 22, ui_kit::GOLD));
    } else {
        reward_row->add(widgets::label(host.kit(), "✓", 26, ui_kit::GREEN));
    }
    auto open = widgets::small_button(
        host.kit(), "Open", [h, id] { episodes(*h, id); }, true, 140, 56);
    open->set_name("ChronicleOpen_" + id);
    open->set_h_size_flags(SizeFlags{Place::Center, false});
    tile->add(std::move(open));
}

// The start window's Start: the window closes, then `play` opens the player.
void chronicle_start(ScreenHost &host, VBoxContainer &box, std::function<void()> play) {
    // Both start windows share this, differing only in the play callback they pass. The callback
    // must own what it uses, since it runs after this function and its caller have returned.
    ScreenHost *h = &host;
    auto *actions = dk::centered_row(box, "ChronicleActions");
    actions->add(dk::entry_action(
        host, "Start",
        [h, play = std::move(play)] {
            // The start window has to go before the player opens; in the other order, this close
            // would come after the player had been put on the host.
            h->modals()._close_modal();
            play();
        },
        true, "ChronicleStartPlay"));
}

} // namespace

// Only "diamond" has an icon of its own; any other wallet name shows the jade one.
std::string reward_icon(std::string_view wallet) {
    return wallet == "diamond" ? DIAMOND_ICON : JADE_ICON;
}

// Opens the book on one of its two tabs. Only "sub" selects the tales; any other value gives the
// main tab. Switching tabs calls this function again and builds the whole page anew.
void show(ScreenHost &host, std::string_view tab) {
    const mc::Document &book = book_doc(host);
    const Dict &state = book_state(host);
    const bool sub = tab == "sub";
    VBoxContainer &box = book_page(host, "ChronicleWindow", "");
    ScreenHost *h = &host;
    wk::tab_bar(host, box, {"MAIN", "SUB"}, sub ? 1 : 0, [h](int i) { show(*h, i == 1 ? "sub" : "main"); },
                {"ChronicleTabMain", "ChronicleTabSub"});
    book_scene(host, box);
    if (sub) {
        VBoxContainer *list = dk::list_well(box, "ChronicleTales");
        for (const mc::Tale &t : book.tales) {
            const int64_t read = mc::tale_read_count(state, t.id);
            const int64_t all = int64_t(t.chapters.size());
            const std::string id = t.id;
            RowCard r;
            r.name = "ChronicleTale_" + id;
            r.icon = wk::Icon(tale_face(host, t));
            r.title = t.title;
            // A read count above the number of chapters still counts as done, and the lines below
            // cap it for display: 6 read of 5 shows 5 / 5. A tale without chapters is done from
            // the start, with 0 / 0 over a bar whose maximum is 1.
            r.done = read >= all;
            r.progress = std::make_pair(double(std::min(read, all)), double(std::max<int64_t>(1, all)));
            r.bar_text = fill("%d / %d", {std::min(read, all), all});
            r.button = "ChronicleTaleOpen_" + id;
            r.call = [h, id] { tale_chapters(*h, id); };
            row_card(host, *list, r);
        }
        // The sub tab ends here, so the difficulty tiles below belong to the main tab alone.
        return;
    }
    auto *row = box.make_child<HBoxContainer>("ChronicleDifficulties");
    row->add_theme_constant_override("separation", 10);
    // A difficulty that is not visible yet gets no tile at all, unlike episodes and chapters,
    // which stay in their lists as locked rows.
    for (const std::string &diff : book.difficulties)
        if (mc::difficulty_visible(book, state, diff))
            difficulty_tile(host, *row, diff);
}

// Lists the episodes for one difficulty. The art at the top follows progress through the whole
// book, not through a single episode.
void episodes(ScreenHost &host, std::string_view diff) {
    const mc::Document &book = book_doc(host);
    const Dict &state = book_state(host);
    const std::string id(diff);
    ScreenHost *h = &host;
    // The pointers refer into the book's own chapters and are used only during this call; no
    // handler keeps them.
    std::vector<const ChronicleChapter *> all;
    for (const ChronicleChapter &ch : book.chapters)
        all.push_back(&ch);
    VBoxContainer &box = book_page(host, "ChronicleEpisodes", mc::difficulty_name(book, diff));
    book_scene(host, box, lead_foe(host, all, diff), 300);
    VBoxContainer *list = dk::list_well(box, "ChronicleEpisodeList");
    for (const mc::Episode &e : book.episodes) {
        const std::vector<const ChronicleChapter *> chs = mc::episode_chapters(book, e.index);
        int64_t done = 0;
        for (const ChronicleChapter *ch : chs)
            done += mc::cleared(state, diff, ch->n) ? 1 : 0;
        const int64_t index = e.index;
        RowCard r;
        r.name = fill("ChronicleEpisode_%d", {e.index});
        // An episode is pictured by its last chapter, and by the book icon when it has none, which
        // also keeps back() off an empty list.
        r.icon = chs.empty() ? wk::Icon(BOOK_ICON) : chapter_icon(host, *chs.back());
        r.rim = book_look(diff).rim;
        r.title = fill("Episode %d. %s", {e.index, e.title});
        r.done = mc::episode_complete(book, state, diff, e.index);
        r.progress = std::make_pair(double(done), double(std::max<size_t>(1, chs.size())));
        r.bar_text = fill("%d / %d", {done, int64_t(chs.size())});
        r.button = fill("ChronicleEpisodeOpen_%d", {e.index});
        // The episode opens together with its first chapter, so the lock here follows the same
        // rule as the chapter rows.
        r.locked = !mc::unlocked(book, state, diff, e.first);
        r.call = [h, id, index] { chapters(*h, id, index); };
        row_card(host, *list, r);
    }
    host.modals().set_modal_back([h] { show(*h, "main"); });
}

// Lists one episode's chapters. The art at the top follows progress within this episode, so it can
// differ from that of the episode list.
void chapters(ScreenHost &host, std::string_view diff, int64_t e) {
    const mc::Document &book = book_doc(host);
    const Dict &state = book_state(host);
    const std::string id(diff);
    ScreenHost *h = &host;
    const std::vector<const ChronicleChapter *> chs = mc::episode_chapters(book, e);
    VBoxContainer &box =
        book_page(host, "ChronicleChapters", fill("%s · Episode %d", {mc::difficulty_name(book, diff), e}));
    book_scene(host, box, lead_foe(host, chs, diff), 180);
    VBoxContainer *list = dk::list_well(box, "ChronicleChapterList");
    for (const ChronicleChapter *ch : chs) {
        const int64_t n = ch->n;
        const bool cleared = mc::cleared(state, diff, n);
        RowCard r;
        r.name = fill("ChronicleChapter_%d", {n});
        r.icon = chapter_icon(host, *ch);
        // The title shows the chapter's local number, while the lookups, node names and handlers
        // use n. The two must not be swapped, as the rules look chapters up by n.
        r.title = fill("%d. %s", {ch->local, ch->title});
        r.done = cleared;
        r.chip = reward_of(mc::reward(book, diff, n));
        // Clearing a chapter does not close it: the row stays open for a replay and only the
        // button text and the done mark change.
        r.go = cleared ? "REPLAY" : "Start";
        r.button = fill("ChronicleChapterOpen_%d", {n});
        r.locked = !mc::unlocked(book, state, diff, n);
        r.call = [h, id, n] { start_window(*h, id, n); };
        row_card(host, *list, r);
    }
    host.modals().set_modal_back([h, id] { episodes(*h, id); });
}

// Shows what a chapter pays and what its fight is like before it begins. Starting hands the
// difficulty and chapter number to the player; going back returns to the chapter's episode.
void start_window(ScreenHost &host, std::string_view diff, int64_t n) {
    const mc::Document &book = book_doc(host);
    const Dict &state = book_state(host);
    const ChronicleChapter &ch = mc::chapter(book, n);
    const std::string id(diff);
    ScreenHost *h = &host;
    VBoxContainer *box = dk::entry_window(host, fill("%d. %s", {ch.local, ch.title}), "ChronicleStart");
    box->add(widgets::label(host.kit(), "Reward", 24, ui_kit::MUTED))
        ->set_horizontal_alignment(TextAlign::Center);
    auto *reward_row = dk::centered_row(*box, "ChronicleReward");
    const mc::Reward r = mc::reward(book, diff, n);
    reward_row->add(wk::reward_chip(host, wk::Icon(reward_icon(r.wallet)), book_short(r.amount),
                                    mc::cleared(state, diff, n)));
    const auto spec_at = ch.per.find(diff);
    // A chapter with no entry for this difficulty falls back to a default spec, and absent health
    // or attack reads as 0, so the window still opens.
    const ChronicleSpec spec = spec_at != ch.per.end() ? spec_at->second : ChronicleSpec{};
    const double hp = spec.hp.value_or(0.0);
    const double atk = spec.atk.value_or(0.0);
    // For a Kills chapter the health and attack are shown as they stand. For other kinds health is
    // multiplied by the spec's boss_hp and attack by the book's boss_attack_factor: health 1000
    // with a boss_hp of 8 shows 8000.
    const bool unit = ch.kind == ChapterKind::Kills;
    auto *info = dk::centered_row(*box, "ChronicleInfo", 8);
    info->add(dk::info_chip(host, "clock", fill("%d s", {int64_t(spec.seconds)})));
    info->add(dk::info_chip(host, "assets/presentation/growth_stats_v01/stat_health_v01.png",
                            BigNumber::short_text(unit ? hp : hp * spec.boss_hp)));
    // A harmless chapter gets no attack chip, so the row is one chip shorter.
    if (!spec.harmless)
        info->add(dk::info_chip(host, "assets/presentation/growth_stats_v01/stat_attack_v01.png",
                                BigNumber::short_text(unit ? atk : atk * book.boss_attack_factor)));
    info->add(dk::info_chip(host, "assets/presentation/ui/icons_px/encounter_skull.png",
                            std::to_string(mc::eq_stage(book, diff, n))));
    chronicle_start(host, *box, [h, id, n] { ChroniclePlayer::play(*h, id, n); });
    // The episode number is taken by value for the back handler, which then needs neither the
    // chapter nor the book.
    const int64_t e = ch.episode;
    host.modals().set_modal_back([h, id, e] { chapters(*h, id, e); });
}

// Lists the chapters of one companion tale. Every row uses the same face, since the picture comes
// from the tale's title and not from the chapter.
void tale_chapters(ScreenHost &host, std::string_view id) {
    const mc::Document &book = book_doc(host);
    const Dict &state = book_state(host);
    const mc::Tale &t = mc::tale(book, id);
    const std::string tale(id);
    ScreenHost *h = &host;
    VBoxContainer &box = book_page(host, "ChronicleTale", "", ascii_case::upper(t.title));
    const std::string face = tale_face(host, t);
    book_scene(host, box, wk::Icon(face), 200);
    VBoxContainer *list = dk::list_well(box, "ChronicleTaleList");
    for (const mc::TaleChapter &c : t.chapters) {
        const int64_t n = c.n;
        const bool read = mc::tale_read(state, id, n);
        const bool open = mc::tale_unlocked(book, state, id, n);
        RowCard r;
        r.name = fill("ChronicleTaleChapter_%d", {n});
        r.compact = true;
        r.icon = wk::Icon(face);
        // The companion level needed is added only while a chapter is neither open nor read, so
        // the row tells what it waits for. A chapter needing level 20 reads "3. Title · Companion
        // Lv.20".
        r.title = open || read ? fill("%d. %s", {n, c.title})
                               : fill("%d. %s · Companion Lv.%d", {n, c.title, c.need_level});
        r.done = read;
        r.chip = reward_of(mc::tale_reward(book, id, n));
        r.go = read ? "REPLAY" : "Start";
        r.button = fill("ChronicleTaleChapterOpen_%d", {n});
        // The lock follows the unlock rule alone; having been read changes the title, the done
        // mark and the button text, not the lock.
        r.locked = !open;
        r.call = [h, tale, n] { tale_start(*h, tale, n); };
        row_card(host, *list, r);
    }
    // Returns to the tab the tale was opened from; "main" would drop the user among the
    // difficulties.
    host.modals().set_modal_back([h] { show(*h, "sub"); });
}

// The tale's counterpart of start_window: it shows the reward alone, as a tale chapter has lines
// and no fight.
void tale_start(ScreenHost &host, std::string_view id, int64_t n) {
    const mc::Document &book = book_doc(host);
    const mc::Tale &t = mc::tale(book, id);
    const std::string tale(id);
    ScreenHost *h = &host;
    // Chapter numbers start at 1 and the vector at 0, so n = 3 reads chapters[2]. A number outside
    // the tale, such as 0, gives an empty title instead of reading past the vector.
    const std::string title =
        n >= 1 && n <= int64_t(t.chapters.size()) ? t.chapters[size_t(n - 1)].title : "";
    VBoxContainer *box = dk::entry_window(host, fill("%d. %s", {n, title}), "ChronicleTaleStart");
    box->add(widgets::label(host.kit(), "Reward", 24, ui_kit::MUTED))
        ->set_horizontal_alignment(TextAlign::Center);
    auto *reward_row = dk::centered_row(*box, "ChronicleReward");
    const mc::Reward r = mc::tale_reward(book, id, n);
    // The last argument tells the chip whether this chapter was already read, as the clear state
    // does in the chapter start window.
    reward_row->add(wk::reward_chip(host, wk::Icon(reward_icon(r.wallet)), book_short(r.amount),
                                    mc::tale_read(book_state(host), id, n)));
    chronicle_start(host, *box, [h, tale, n] { ChroniclePlayer::play_tale(*h, tale, n); });
    host.modals().set_modal_back([h, tale] { tale_chapters(*h, tale); });
}

} // namespace morvane_chronicle_ui
