/*
 * Builds the main window, a ring of signs around a centre that opens the cradle, and supplies the
 * names, art and update helpers that the sign and slot windows also use. Control enters at show,
 * which collects first, then draws either the unlock conditions or the ring, whose taps lead on to
 * the other windows. No window is edited in place: _act changes the game and then calls a rebuild,
 * and _watch asks for one when the settled record or level has moved on. The windows keep no state
 * of their own beyond the snapshot a watch holds, so the game state is the single source for what
 * is drawn.
 */
#include "screens/mantles/constellation_ui.h"

#include "base/format.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "mantles/constellation.h"
#include "mantles/memory_tree.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cctype>
#include <cmath>
#include <numbers>

namespace constellation_ui {

namespace {

constexpr const char *FIRM_PURPOSE =
    "Forge stars and set them into twelve signs for lasting Gold, EXP and material bonuses.";
constexpr float FIRM_CAPTION = 24;
constexpr float FIRM_NEBULA = 48;
constexpr const char *FIRM_ENTRY_ART = "assets/presentation/constellation/entry.png";

// Pairs a content key with its English display word. The words go through tr_text where they are
// shown, so editing one also changes the text that is looked up for translation.
struct FirmWord {
    std::string_view key, name;
};
constexpr FirmWord FIRM_ELEMENTS[] = {
    {"fire", "Pyre"}, {"water", "Tide"}, {"wind", "Gale"}, {"earth", "Loam"}};
constexpr FirmWord FIRM_SIZES[] = {{"s", "Mote"}, {"m", "Shard"}, {"l", "Orb"}};
// Keys follow the content and may differ from the words shown: "stage" reads as Field and
// "dragon_valley" as Wyrm Vale. Change the name freely, but a changed key no longer finds its
// entry.
constexpr FirmWord FIRM_MODES[] = {{"all", "All"},
                                   {"stage", "Field"},
                                   {"hollow_cave", "Hollow Cave"},
                                   {"unslain_ember", "Unslain Ember"},
                                   {"mourning_rift", "Mourning Rift"},
                                   {"cinder_mine", "Cinder Mine"},
                                   {"vigil_grove", "Vigil Grove"},
                                   {"dragon_valley", "Wyrm Vale"}};
constexpr FirmWord FIRM_BUFFS[] = {
    {"xp", "EXP"},          {"gold", "Gold"},          {"cube", "Soul Splinter"},
    {"dice", "Oath Sigil"}, {"cinder", "Wyrm Cinder"}, {"chaos", "Chaos Ash"},
    {"oil", "Lantern Oil"}};

// The table's length is deduced from the array, so entries can be added without touching a count.
// An unknown key gives "?", which keeps a label readable when content gains a word before these
// tables do.
template <size_t N> std::string_view firm_word(const FirmWord (&table)[N], std::string_view key) {
    for (const FirmWord &w : table)
        if (w.key == key)
            return w.name;
    return "?";
}

// A control without a UI context, or a context without translations, yields an empty locale, which
// join_star_name treats like English.
std::string firm_locale(const Control &near) {
    UiContext *u = near.ui();
    const TranslationService *tr = u ? u->translations() : nullptr;
    return tr ? tr->locale() : std::string();
}

// A value with at most two decimals, none when whole.
std::string firm_value(double v) {
    // Scaling by 100 before rounding keeps two decimals: 1.256 becomes 125.6, then 126, then 1.26.
    // Infinity and NaN are shown as 0.
    return std::isfinite(v) ? window_kit::fmt_num(std::round(v * 100.0) / 100.0) : std::string("0");
}

// The settled record and level a window was built from, to tell when a forge finished under it.
struct FirmSeen {
    Dict record;
    int64_t level = 0;
};

// Takes the game as const and reads the clock once, so the record and the level belong to the same
// instant. _watch calls it when a window is built and again on every tick.
FirmSeen firm_seen(const GameState &game) {
    const ContentDB *db = game.data().get();
    const int64_t now = memory_tree::now(game);
    return {constellation::settled(db, game.state(), now), constellation::level(db, game.state(), now)};
}

void firm_locked(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    const ContentDB *db = game.data().get();
    // Both conditions are listed with their own met flag, so a player who has one of them can see
    // which is still open.
    const std::vector<window_kit::Need> needs{
        {"Last Star mantle", constellation::has_last_star(db, game.state())},
        {"Memory Tree complete", constellation::memory_tree_done(db, game.state(), now)},
    };
    window_kit::locked_state(box, window_kit::Icon(FIRM_ENTRY_ART), FIRM_PURPOSE, needs);
    window_kit::center_body(box);
    (void)host;
}

void firm_top_row(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    const ContentDB *db = game.data().get();
    auto *row = box.make_child<HBoxContainer>("FirmamentTop");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 24);
    const int64_t lv = constellation::level(db, game.state(), now);
    auto level = ui_kit::filled_label(box, "Lv.%d", {lv}, ui_kit::FONT_HEADER, LEVEL_GOLD);
    level->set_name("FirmamentLevel");
    row->add_child(std::move(level));
    const int64_t made = constellation::total_crafted(db, game.state(), now);
    // At the top level there is no next threshold to show, so the total stands alone with MAX;
    // next_need is asked for only below it.
    auto progress =
        lv >= constellation::max_level(db)
            ? ui_kit::filled_label(box, "%d · MAX", {made}, ui_kit::FONT_BODY, ui_kit::BONE)
            : ui_kit::filled_label(box, "%d / %d", {made, constellation::next_need(db, game.state(), now)},
                                   ui_kit::FONT_BODY, ui_kit::BONE);
    progress->set_name("FirmamentProgress");
    progress->tooltip = "Stars forged";
    progress->set_mouse_filter(MouseFilter::Pass);
    row->add_child(std::move(progress));
    help_sheet::button(host, box, "firmament", [&host] { show(host); });
}

// A sign's picture: its own art, else its element's orb when complete and shard otherwise, else a disc
// with its number.
std::unique_ptr<Control> firm_sign_art(ScreenHost &host, const constellation::Sign &sign, bool complete,
                                       float px) {
    // A sign's own picture looks the same whether complete or not. Only the fallback changes with
    // completion, so the caption's tint in firm_ring carries that signal in both cases.
    const std::string own = _sign_path(sign.name);
    if (TextureRef t = window_kit::_tex(host, window_kit::Icon(own)))
        return _bare_art(t, px);
    return _star_art(host, sign.element + (complete ? "_l" : "_m"), px, std::to_string(sign.index));
}

// Twelve signs on a circle, sign 1 at the top, then clockwise; the four nebulae in the middle.
void firm_ring(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    const ContentDB *db = game.data().get();
    auto *ring = box.make_child<Control>("FirmamentRing");
    // The extra FIRM_CAPTION of height is for sign 7 at the bottom: its art ends exactly at
    // RING_SIDE and its caption hangs below that.
    ring->set_custom_minimum_size({RING_SIDE, RING_SIDE + FIRM_CAPTION});
    ring->set_h_size_flags(SizeFlags{Place::Center, false});
    ring->set_mouse_filter(MouseFilter::Pass);
    const float centre = RING_SIDE / 2;
    // Drawing in by half a sign keeps the art of all signs inside the RING_SIDE square.
    const float radius = centre - SIGN_SIDE / 2;
    for (int64_t index = 1; index <= 12; ++index) {
        const constellation::Sign *sign = constellation::sign_def(db, index);
        if (!sign)
            continue;
        // Each step is pi / 6, or 30 degrees. Sign 1 is at -90 degrees, which is the top, since y
        // grows downward; sign 4 is at 0 on the right and sign 7 at 90 at the bottom. A sign
        // missing from the content leaves its place empty without shifting the others.
        const double angle = -std::numbers::pi / 2 + double(index - 1) * std::numbers::pi / 6;
        const bool open = constellation::sign_open(db, game.state(), now, index);
        // A closed sign never counts as complete, whatever its nodes hold, so it cannot show the
        // orb or the cyan caption.
        const bool complete = open && constellation::sign_complete(db, game.state(), index);
        // The cosine and sine give the sign's centre; taking off half a side turns that into the
        // top left corner that set_position needs.
        const Vec2 at{centre + radius * float(std::cos(angle)) - SIGN_SIDE / 2,
                      centre + radius * float(std::sin(angle)) - SIGN_SIDE / 2};
        std::unique_ptr<Control> art = firm_sign_art(host, *sign, complete, SIGN_SIDE);
        art->set_name(fill("FirmamentSign%d", {index}));
        art->set_size({SIGN_SIDE, SIGN_SIDE});
        art->set_position(at);
        if (!open)
            art->set_modulate(Color{0.45f, 0.45f, 0.45f, 1.0f});
        art->tooltip = sign->name;
        window_kit::tap_only(*art, [&host, index] { sign_window(host, index); });
        ring->add_child(std::move(art));

        const Color tint = complete ? CYAN : open ? WHITE : ui_kit::MUTED;
        // An open sign shows its energy against the maximum, a closed one the level that opens it.
        auto caption =
            open ? ui_kit::plain_label(
                       box,
                       fill("%d/%d", {constellation::sign_energy(db, game.state(), index), sign->max_energy}),
                       ui_kit::FONT_BADGE, tint)
                 : ui_kit::filled_label(box, "Lv.%d", {sign->open_level}, ui_kit::FONT_BADGE, tint);
        caption->set_name(fill("FirmamentSignCaption%d", {index}));
        caption->set_horizontal_alignment(TextAlign::Center);
        // The caption starts 12 to the left of the art and is 24 wider, so it stays centred under
        // the sign while leaving room for longer numbers.
        caption->set_position({at.x - 12, at.y + SIGN_SIDE});
        caption->set_size({SIGN_SIDE + 24, FIRM_CAPTION});
        ring->add_child(std::move(caption));
    }
    auto nebulae = std::make_unique<GridContainer>();
    nebulae->set_name("FirmamentCradle");
    nebulae->set_columns(2);
    nebulae->tooltip = "Ember Cradle";
    for (std::string_view element : constellation::ELEMENTS) {
        const std::string path = "assets/presentation/constellation/nebula_" + std::string(element) + ".png";
        std::unique_ptr<Control> art;
        if (TextureRef t = window_kit::_tex(host, window_kit::Icon(path)))
            art = _bare_art(t, FIRM_NEBULA);
        else {
            // A corner radius of half the side, 24 for a side of 48, makes the panel a full circle
            // in the element's colour.
            auto dot = std::make_unique<PanelContainer>();
            dot->add_theme_stylebox_override(
                "panel", ui_kit::flat(element_color(element), ui_kit::GOLD, 1, FIRM_NEBULA / 2));
            dot->set_custom_minimum_size({FIRM_NEBULA, FIRM_NEBULA});
            art = std::move(dot);
        }
        // The pictures ignore the mouse so that a tap on any of them reaches the grid, which
        // carries the one handler for the cradle.
        art->set_mouse_filter(MouseFilter::Ignore);
        nebulae->add_child(std::move(art));
    }
    // Measured only after all the pictures are in, because the minimum size depends on them. The
    // ring is a plain Control that does not lay out its children, so the grid's size and centred
    // position are set by hand.
    const Vec2 size = nebulae->combined_minimum_size();
    nebulae->set_size(size);
    nebulae->set_position({centre - size.x / 2, centre - size.y / 2});
    window_kit::tap_only(*nebulae, [&host] { cradle_window(host); });
    ring->add_child(std::move(nebulae));
}

} // namespace

// An element outside the four gets a neutral stone colour, so fallback discs can be drawn even for
// an unknown star id.
Color element_color(std::string_view element) {
    if (element == "fire")
        return Color::bytes(0xe8, 0x60, 0x3a);
    if (element == "water")
        return Color::bytes(0x4a, 0x9c, 0xf0);
    if (element == "wind")
        return Color::bytes(0x6f, 0xd6, 0x8a);
    if (element == "earth")
        return Color::bytes(0xe2, 0xb2, 0x3e);
    return ui_kit::STONE;
}

std::string_view element_name(std::string_view element) {
    return firm_word(FIRM_ELEMENTS, element);
}
std::string_view size_name(std::string_view size) {
    return firm_word(FIRM_SIZES, size);
}
std::string_view mode_name(std::string_view mode) {
    return firm_word(FIRM_MODES, mode);
}
std::string_view buff_name(std::string_view buff) {
    return firm_word(FIRM_BUFFS, buff);
}

// Expects words that are already translated and only joins them. Taking "Tide" and "Orb" as input,
// a German locale gives "Tideorb", Japanese and Chinese give "TideOrb", and the rest "Tide Orb".
// The prefix test also accepts regional forms of a locale, such as de_AT.
std::string join_star_name(std::string_view locale, std::string_view element, std::string_view size) {
    if (locale.starts_with("de")) {
        std::string tail(size);
        // The cast matters: std::tolower is undefined for negative values, which plain char can
        // hold for bytes of non-ASCII letters.
        for (char &c : tail)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return std::string(element) + tail;
    }
    if (locale.starts_with("ja") || locale.starts_with("zh"))
        return std::string(element) + std::string(size);
    return std::string(element) + " " + std::string(size);
}

// Element and size are translated as separate words and then joined by the rule of the locale, so
// translations need no entry for each combination.
std::string star_name(const Control &near, const ScreenHost &host, std::string_view id) {
    const constellation::Star *s = constellation::star(host.session().db(), id);
    if (!s)
        return "?";
    return join_star_name(firm_locale(near), ui_kit::tr_text(near, element_name(s->element)),
                          ui_kit::tr_text(near, size_name(s->size)));
}

// A negative value stands for "use the node's base value"; zero is a real value and is printed as
// such. A node for "stage" and "gold" with value 5 reads "Field Gold +5%" before translation.
std::string effect_text(const Control &near, const ScreenHost &host, int64_t node_index, double value) {
    const constellation::Node *n = constellation::node(host.session().db(), node_index);
    if (!n)
        return "?";
    std::string out = fill(ui_kit::tr_text(near, "%s %s +%s%%"), {ui_kit::tr_text(near, mode_name(n->mode)),
                                                                  ui_kit::tr_text(near, buff_name(n->buff)),
                                                                  firm_value(value < 0 ? n->value : value)});
    if (n->mode == "dragon_valley")
        out += " " + ui_kit::tr_text(near, "(sealed)");
    return out;
}

std::unique_ptr<Control> _bare_art(const TextureRef &texture, float px) {
    auto art = window_kit::_art(window_kit::Icon(texture), px);
    art->set_meta(screen_pass::NO_TILE_BACKING, true);
    return art;
}

std::string _star_path(std::string_view star_id) {
    return "assets/presentation/constellation/" + std::string(star_id) + ".png";
}

// The file name is derived from the sign's name, so renaming a sign in the content also changes
// the picture it looks for. "The Lost Crown" becomes "the_lost_crown", loses its article and gives
// sign_lost_crown.png. Lower-casing has to come first for the prefix test to match.
std::string _sign_path(std::string_view sign_name) {
    std::string name;
    for (char c : sign_name)
        name += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    if (name.starts_with("the_"))
        name.erase(0, 4);
    return "assets/presentation/icons/constellation_signs/sign_" + name + ".png";
}

// Returns a control in every case. The mark is drawn only on the fallback disc, so a caller may
// pass it without knowing whether a picture exists.
std::unique_ptr<Control> _star_art(ScreenHost &host, std::string_view star_id, float px,
                                   const std::string &mark) {
    if (TextureRef t = window_kit::_tex(host, window_kit::Icon(_star_path(star_id)))) {
        auto art = _bare_art(t, px);
        art->set_v_size_flags(SizeFlags{Place::Center, false});
        return art;
    }
    const constellation::Star *s = constellation::star(host.session().db(), star_id);
    // An id the content does not know still yields a colour from the text before its first
    // underscore, so "fire_l" is drawn as fire. With no underscore the whole id is taken as the
    // element.
    const std::string element = s ? s->element : std::string(star_id.substr(0, star_id.find('_')));
    auto disc = std::make_unique<PanelContainer>();
    disc->add_theme_stylebox_override("panel", ui_kit::flat(element_color(element), ui_kit::GOLD, 2, px / 2));
    disc->set_custom_minimum_size({px, px});
    disc->set_v_size_flags(SizeFlags{Place::Center, false});
    if (!mark.empty()) {
        auto number = ui_kit::plain_label(host, mark, ui_kit::FONT_BODY, ui_kit::BONE);
        number->set_horizontal_alignment(TextAlign::Center);
        number->set_vertical_alignment(TextVAlign::Center);
        disc->add_child(std::move(number));
    }
    return disc;
}

// The path for changes made from these windows. The order counts: the operation first, then the
// HUD, then again, so the rebuilt window reads the changed state. again runs whatever the
// operation returned, and nothing runs without a game.
void _act(ScreenHost &host, const std::function<Dict(GameState &)> &op, const std::function<void()> &again) {
    GameState *game = host.session().game();
    if (!game)
        return;
    host.session()._perform([&] { return op(*game); }, "upgrade", false);
    host.session()._update_hud();
    again();
}

// Compares a fresh snapshot with the one taken at build time and calls again when they differ. The
// timer is a child of the window, so it lives no longer than the window does.
void _watch(ScreenHost &host, Control &window, std::function<void()> again) {
    GameState *game = host.session().game();
    if (!game)
        return;
    auto timer = std::make_unique<Timer>("FirmamentWatch", 1.0, false);
    timer->set_autostart(true);
    // The handler holds node references instead of raw pointers, because either node may be gone
    // when a tick arrives; each use checks them again.
    NodeRef host_ref(&host);
    NodeRef window_ref(&window);
    Timer *t = timer.get();
    t->timeout.connect([host_ref, window_ref, again, seen = firm_seen(*game)] {
        auto *h = host_ref.as<ScreenHost>();
        Node *w = window_ref.get();
        // A tick is ignored unless this window is still the current modal, so a window that has
        // been replaced cannot bring itself back over another one.
        if (!h || !w || !h->session().game() || h->modals().modal_box() != w)
            return;
        const FirmSeen now = firm_seen(*h->session().game());
        if (now.level == seen.level && now.record == seen.record)
            return;
        // The rebuild is deferred because again replaces the window that owns this timer, which
        // must not happen while its own timeout is being delivered. The host is checked once more,
        // since it may go away before the deferred call runs.
        if (Tree *tree = h->tree())
            tree->defer(h, [host_ref, again] {
                if (host_ref.as<ScreenHost>())
                    again();
            });
    });
    window.add_child(std::move(timer));
}

// Fills in a sample state that meets the unlock conditions, with one of each star in stock, one
// node engraved and one piece of work running. It does nothing when the content has no stars or
// signs, or when the feature is already unlocked.
void _sample(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ContentDB *db = game->data().get();
    const constellation::Firmament &f = constellation::doc(db);
    if (f.stars.empty() || f.signs.empty() ||
        constellation::unlocked(db, game->state(), memory_tree::now(*game)))
        return;
    Dict mantles = json::rec(game->state(), "seal_mantles");
    // Raised to the required value only if it is lower, so a higher awakening is kept.
    mantles["awakening"] = std::max(json::whole(mantles, "awakening"), f.unlock_awakening);
    Dict levels;
    for (const memory_tree::Node &n : memory_tree::doc(db).nodes)
        levels[std::to_string(n.index)] = n.max;
    Dict record = constellation::view(game->state());
    Dict stock, made;
    for (const constellation::Star &s : f.stars) {
        stock[s.id] = 1;
        made[s.id] = 1;
    }
    record["stock"] = stock;
    record["crafted"] = made;
    const constellation::Sign &first = f.signs.front();
    if (!first.nodes.empty()) {
        const std::string id = f.stars.front().id;
        record["slots"] = Dict{{std::to_string(first.nodes.front()), id}};
        // The first star now exists twice, once in stock and once in the node, so its crafted
        // count must be 2. The count is stored again because record holds its own copy of made.
        made[id] = 2;
        record["crafted"] = made;
    }
    const int64_t now = memory_tree::now(*game);
    record["work"] = Dict{{"fire", Dict{{"star", f.stars.front().id}, {"until", now + 600}}}};
    // All three parts are handed over in one call, after the record is complete; up to here only
    // local copies have been changed.
    scene_seed::apply(*game, Dict{{"seal_mantles", std::move(mantles)},
                                  {"memory_tree", Dict{{"version", 1},
                                                       {"spent", 0},
                                                       {"nodes", levels},
                                                       {"breaks", 0},
                                                       {"work", Dict{}},
                                                       {"ads", Dict{{"day", -1}, {"used", 0}}}}},
                                  {constellation::KEY, std::move(record)}});
}

void rules(ScreenHost &host) {
    help_sheet::open(host, "firmament", {}, [&host] { show(host); });
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Comes before anything is read, because the ring takes its energies straight from
    // game->state() and not from a settled copy as the sign window does.
    constellation::collect(*game);
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    if (!box)
        return;
    const ContentDB *db = game->data().get();
    const int64_t now = memory_tree::now(*game);
    // The locked page returns here, so the ring, the level row and the watch exist only once the
    // feature is unlocked.
    if (!constellation::unlocked(db, game->state(), now)) {
        firm_locked(host, *box, *game, now);
        return;
    }
    firm_top_row(host, *box, *game, now);
    firm_ring(host, *box, *game, now);
    window_kit::center_body(*box);
    _watch(host, *box, [&host] { show(host); });
}

} // namespace constellation_ui
