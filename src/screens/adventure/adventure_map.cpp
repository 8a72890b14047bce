/*
 * Builds the adventure map screen and keeps it laid out. Choosing a tab drops the old nodes, and
 * `_map` builds the tabs, board, markers, ribbon and corner doors again. Free functions turn entry
 * and hunt counts into a text and a state, and `set_node_access` turns those into a marker's seal,
 * icon and pill. Placement is separate: `_layout_nodes` runs when the area is resized. A marker's
 * press goes to `_details`, which opens another screen or a panel over the map. Removed nodes wait
 * in `gone_` until `process` runs, and a world hold taken by `_hold` ends when the map leaves the
 * tree.
 */
#include "screens/adventure/adventure_map.h"

#include "adventure/cinder_mine_trial.h"
#include "base/ascii_case.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "presentation/hero_portrait.h"
#include "quests/wanted_hunts.h"
#include "screens/adventure/adventure_map_board.h"
#include "screens/adventure/adventure_map_layout.h"
#include "trials/dungeons.h"
#include "trials/morvane_chronicle.h"
#include "ui/button_skin_v2.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/proto_audio.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/world_hold.h"

#include <algorithm>
#include <cmath>

namespace layout = adventure_map_layout;

namespace {

// The %s is the seal name that `look_of` gives for a state. If no picture comes back, the marker's
// seal draws its own ring instead.
constexpr const char *MAP_SEAL_ART = "assets/presentation/map_v2/seal_%s.png";
constexpr const char *MAP_ICON_ART = "assets/presentation/map_v2/icons/%s.png";
constexpr Color MAP_GOLD_PILL = Color::bytes(0xff, 0xd2, 0x7a);
constexpr Color MAP_PALE_PILL = Color::bytes(0xe4, 0xe0, 0xd6);
constexpr Color MAP_GREY_PILL = Color::bytes(0xa1, 0x9a, 0x92);
constexpr Color MAP_AMBER_BAR = Color::bytes(0xff, 0xb3, 0x47);
constexpr Color MAP_GREEN_BAR = Color::bytes(0x8f, 0xd1, 0x6f);

} // namespace

namespace adventure_map {

namespace {

// A place that wins over the position a mode brings from the catalog. The numbers are in the units
// of `layout::ART_SIZE`, not screen pixels; the layout turns them into board positions.
struct MapFixedPlace {
    std::string_view id;
    Vec2 at;
};
constexpr MapFixedPlace MAP_PLACES[] = {
    {"oathbound_paths", {190, 100}}, {"oath_crossing", {96, 196}},  {"oath_belfry", {292, 212}},
    {"oath_mire", {96, 292}},        {"oath_rime", {292, 308}},     {"oath_forge", {96, 388}},
    {"hollow_cave", {316, 440}},     {"oath_chasm", {292, 404}},    {"oath_astrarium", {96, 484}},
    {"oath_marrow", {292, 500}},     {"unslain_ember", {70, 236}},  {"vigil_grove", {300, 292}},
    {"cinder_mine", {88, 372}},      {"mourning_rift", {180, 515}},
};

// The length test comes first because the subtraction is unsigned: a text shorter than the tail
// would wrap round to a huge start index.
bool map_ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

// What a state looks like on the marker: seal name, icon side, icon opacity, whether the icon sits
// in the middle of the seal, and the tint of the pill's text. A state that is neither "current"
// nor "cleared" gets the locked look.
StateLook look_of(std::string_view state) {
    if (state == "current")
        return {"current", 40, 1.0f, true, MAP_GOLD_PILL};
    if (state == "cleared")
        return {"cleared", 30, 0.8f, false, MAP_PALE_PILL};
    return {"locked", 30, 0.55f, false, MAP_GREY_PILL};
}

// Splits an access text into what the pill writes and which icon stands beside it. "2/3 TICKET"
// becomes "2/3" with the ticket icon: the 7 cut characters are the word and its leading space, as
// the 6 are for " QUILL". The suffix is tested before the state, so a text with a suffix never
// gets the lock.
Pill pill_of(std::string_view text, std::string_view state) {
    if (map_ends_with(text, " QUILL"))
        return {std::string(text.substr(0, text.size() - 6)), PillIcon::Candle};
    if (map_ends_with(text, " TICKET"))
        return {std::string(text.substr(0, text.size() - 7)), PillIcon::Ticket};
    return {std::string(text), state == "locked" ? PillIcon::Lock : PillIcon::None};
}

// Only a live and open dungeon shows its entries, and only that case can ask for the red dot, when
// at least one entry is left. With 2 of 3 left the text is "2/3 TICKET", which `pill_of` later
// shortens. The lock label is used for a live dungeon that is still closed.
Access dungeon_access(bool live, bool open, int64_t left, int64_t a_day, std::string_view lock_label) {
    if (live && open)
        return {fill("%d/%d TICKET", {left, a_day}), "current", left > 0, MAP_GOLD_PILL};
    if (live) {
        const std::string text = ascii_case::upper(lock_label);
        return {text.empty() ? "LOCKED" : text, "locked", false, MAP_GREY_PILL};
    }
    return {"LOCKED", "locked", false, MAP_GREY_PILL};
}

// A finished region is tested before an open one, so 5 of 5 hunts reads "CLEAR" and not "5/5". The
// test on the total keeps a region without hunts from counting as finished, since 0 of 0 would
// otherwise pass.
Access wanted_access(int64_t cleared, int64_t total, bool open, int64_t unlock_stage) {
    if (total > 0 && cleared >= total)
        return {"CLEAR", "cleared", false, ui_kit::GREEN};
    if (open)
        return {fill("%d/%d", {cleared, total}), "current", false, MAP_GOLD_PILL};
    return {fill("STAGE %d", {unlock_stage}), "locked", false, MAP_GREY_PILL};
}

// An unknown id gives an empty text, and `_details` then leaves the description label out of its
// panel.
std::string description(std::string_view id) {
    if (id == "oathbound_paths")
        return "Follow Nera and Osren through original regional stories. Battle clears and summon rewards "
               "will "
               "use a separate journal.";
    if (id == "cinder_mine")
        return fill(
            "Five zones a floor, the fifth with a boss. Feathers multiply the loot; each run has %d seconds.",
            {int64_t(CinderMineTrial::TIME_LIMIT)});
    if (id == "hollow_cave")
        return "Timed training battles for character growth.";
    if (id == "mourning_rift")
        return "A separate challenge for equipment enhancement materials.";
    if (id == "unslain_ember")
        return "This guardian cannot be killed. Deal damage while pressure rises; survive until time ends.";
    if (id == "vigil_grove")
        return "Break layered shards before time runs out.";
    return "";
}

// On a miss `out` keeps its old value and the result is false, which tells `_add_node` to work the
// place out from the mode instead.
bool fixed_place(std::string_view id, Vec2 &out) {
    for (const MapFixedPlace &p : MAP_PLACES)
        if (p.id == id) {
            out = p.at;
            return true;
        }
    return false;
}

} // namespace adventure_map

namespace {

// The seal under a marker's icon: its state's picture, else a drawn ring in the state's colour.
class MapMarkerSeal : public Control {
public:
    MapMarkerSeal() : Control("MarkerSeal") { set_mouse_filter(MouseFilter::Ignore); }
    // `draw` reads only the stored picture and tint, so a change shows up only because a redraw is
    // queued here. A null picture is allowed and selects the drawn ring.
    void set_look(TextureRef art, Color tint) {
        art_ = std::move(art);
        tint_ = tint;
        queue_redraw();
    }

protected:
    void draw(Canvas &canvas) override {
        if (art_) {
            canvas.draw_texture_rect(art_, Rect2(Vec2(), size()));
            return;
        }
        const Vec2 c = size() * 0.5f;
        const float r = std::min(size().x, size().y) * 0.5f;
        canvas.draw_circle(c, r, Color::bytes(0x2a, 0x22, 0x1a));
        // A full turn, 6.2832 being two pi. The line is 4 wide and centred 3 inside the disc's
        // edge, so its outer side ends 1 short of the rim and stays within the control.
        canvas.draw_arc(c, r - 3, 0, 6.2832f, 40, tint_, 4);
    }

private:
    TextureRef art_;
    Color tint_;
};

// The you-are-here ring: a gold circle with the hero's bust and a pointer down to the marker.
class MapHereRing : public Control {
public:
    // The ring's size before scaling. `_layout_nodes` multiplies it by the markers' scale to find
    // how much room the ring takes, so the drawing below has to stay inside it.
    static constexpr Vec2 SIZE{84, 100};
    MapHereRing() : Control("MapYouAreHere") {
        set_mouse_filter(MouseFilter::Ignore);
        set_size(SIZE);
    }

protected:
    void draw(Canvas &canvas) override {
        const Vec2 c(SIZE.x / 2, 42);
        // The pointer's base at 78 lies inside the gold disc, which reaches down to 42 + 40 = 82,
        // so the two shapes join without a gap. Its tip touches the bottom edge of the control.
        const Vec2 tip[3] = {{c.x - 12, 78}, {c.x + 12, 78}, {c.x, SIZE.y}};
        canvas.draw_colored_polygon(tip, ui_kit::GOLD);
        canvas.draw_circle(c, 40, ui_kit::GOLD);
        canvas.draw_circle(c, 34, Color::bytes(0x1c, 0x16, 0x10));
    }
};

StyleBoxRef map_flat(Color fill, Color edge, float width, float radius) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = fill;
    box->border_color = edge;
    box->set_border_width_all(width);
    box->set_corner_radius_all(radius);
    return box;
}

// Gives the button an empty plate in each skin state, so that only the marker's own seal, ribbon
// and pill are seen. The states can share one box because it holds nothing of its own.
void map_empty_plates(Button &b) {
    auto empty = std::make_shared<StyleBoxEmpty>();
    for (std::string_view state : button_skin_v2::STATES)
        b.add_theme_stylebox_override(state, empty);
}

// The wanted flag is tested before the ids, so a hunt region gets the scroll whatever its id is.
// An id without a line here keeps the general map glyph.
std::string map_icon_of(std::string_view id, bool wanted) {
    std::string_view name = "map_glyph";
    if (wanted)
        name = "quest_scroll";
    else if (id == "cinder_mine")
        name = "mine";
    else if (id == "oathbound_paths")
        name = "belfry";
    else if (id == "unslain_ember")
        name = "boss_bell";
    else if (id == "vigil_grove")
        name = "vigil_font";
    else if (id == "mourning_rift")
        name = "soul_splinter";
    else if (id == "hollow_cave")
        name = "experience";
    return fill(MAP_ICON_ART, {std::string(name)});
}

// A door's caption in capitals, wrapped by words when it is too wide for one line, at the size
// its widest line fits.
void map_fit_caption(Label &caption, float width) {
    const FontRef font = ui_kit::label_font(caption);
    if (!font)
        return;
    // The text is measured as translated and in capitals, because its width in another language or
    // in small letters would lead to a wrong size or a wrong choice about wrapping.
    const std::string shown = upper_case(ui_kit::tr_text(caption, caption.text()));
    const layout::CaptionFit fit =
        layout::fit_caption(shown, width, 18, 11, [&font](std::string_view text, int size) {
            return font->string_width(text, size);
        });
    caption.set_autowrap(fit.wrap ? TextWrap::Word : TextWrap::None);
    caption.set_font_size(fit.size);
    // Two lines take the room between the icon and the door's foot.
    caption.set_offsets(Sides(8, fit.wrap ? -50 : -40, -8, fit.wrap ? -4 : -8));
}

void map_place(Control &c, const Rect2 &r) {
    c.set_position(r.position);
    c.set_size(r.size);
}

// The area under the tabs: the board and everything laid over it, laid out again on every resize.
class MapArea : public Control {
public:
    // The area keeps a plain reference to the map, which is its ancestor in the tree. It does no
    // layout of its own and hands each resize to the map.
    explicit MapArea(AdventureMap &map) : Control("AdventureMapArea"), map_(map) {
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void on_resized() override { map_._layout_nodes(); }

private:
    AdventureMap &map_;
};

} // namespace

// Nothing is built here, because `_map` needs a host and returns at once without one. The content
// appears with the first `set_tab` or `_map` call made after the host is set.
AdventureMap::AdventureMap() : Control("AdventureMapPrototype") {
    set_anchors_preset(LayoutPreset::FullRect);
    set_z_index(Z);
}

// Changing the tab rebuilds the map from nothing, even when the same tab is chosen again. Pointers
// to markers, doors or the detail panel taken before this call must not be used after it.
void AdventureMap::set_tab(std::string tab) {
    tab_ = std::move(tab);
    _map();
}

// Freeing is only queued, so a handler of one of the map's own buttons may call this. The guard
// makes a second call harmless, and a held world is given back on the way out by the Exiting
// notice.
void AdventureMap::close() {
    if (!queued_for_freeing())
        queue_free();
}

void AdventureMap::_clear() {
    // Out of the tree at once, so nothing finds the old map by name, but kept until the next frame:
    // the button whose press rebuilds the map is still answering it.
    const std::vector<Node *> old = children_copy();
    // The loop runs over a copy because taking a child out changes the real list. `gone_` takes
    // ownership of what `remove_child` returns; dropping it here would destroy the pressed button
    // during its own signal.
    for (Node *child : old)
        gone_.push_back(remove_child(child));
    // `process` is what empties `gone_`, so it has to be switched on for the removed nodes to be
    // freed.
    set_process(true);
    // These pointers own nothing and refer to nodes that were just removed. They must be null
    // before the rebuild, since `_layout_nodes` and `_event` use null to tell that a part is not
    // there.
    board = nullptr;
    detail = nullptr;
    battle = nullptr;
    tabs_ = area_ = toggle_ = title_ = actions_ = doors_ = you_are_here_ = nullptr;
    here_marker_ = nullptr;
    markers_.clear();
    // Zero stands for "no title size applied yet", so that the next layout sees a different floor
    // and fits the new markers' texts.
    title_floor_ = 0;
}

// Takes the world for the map and remembers whether the game was paused before, for `_release` to
// put back. Without a host nothing is taken and `_holding` stays as it was.
void AdventureMap::_hold(bool prior_pause) {
    if (!host)
        return;
    _prior_pause = prior_pause;
    _holding = true;
    // The host is kept as a reference that can be asked again later, so `_release` can find out
    // that it no longer resolves instead of following a stale pointer.
    hold_host_ = NodeRef(host);
    world_hold::hold(host, this);
}

void AdventureMap::_release() {
    if (!_holding)
        return;
    // Cleared before anything else is done, so a second call, or one that arrives while the world
    // is being given back, returns at the top. The game's pause state is then restored only once
    // for each hold.
    _holding = false;
    auto *h = hold_host_.as<ScreenHost>();
    hold_host_ = NodeRef();
    if (!h)
        return;
    // Puts back the pause state given to `_hold`: a game that was already paused before the map
    // took the world stays paused.
    if (GameState *game = h->session().game())
        _prior_pause ? game->pause() : game->resume();
    world_hold::release(h, this);
    h->session().request_snapshot();
}

void AdventureMap::_event(const CombatEvent &event) {
    // Events may arrive with no battle on show, or with one already waiting to be freed. Both are
    // dropped, so the branches below can use the view directly.
    if (!battle || battle->queued_for_freeing())
        return;
    if (const auto *contact = std::get_if<NormalAttackContactEvent>(&event)) {
        battle->note_normal_contact(*contact);
    } else if (const auto *hit = std::get_if<HitEvent>(&event)) {
        battle->show_hit(*hit);
    } else if (const auto *skill = std::get_if<SkillEvent>(&event)) {
        battle->play_skill(*skill);
    } else if (const auto *action = std::get_if<ActionEvent>(&event)) {
        // An action event without a name plays the plain attack.
        battle->play_action(action->action.empty() ? std::string("attack") : action->action);
    } else if (const auto *death = std::get_if<DeathEvent>(&event); death && !death->is_hero) {
        // Only a death that is not the hero's is shown and sounded here; a hero's death falls
        // through without effect. The sound is optional, as there may be no host or no mixer.
        battle->play_death(*death);
        if (ProtoAudio *audio = host ? host->feedback().audio_mixer() : nullptr)
            audio->play_sound("enemy_death");
    }
}

// Notes whether the app is in the background. The result is true only for these four notices and
// only while the map holds the world; otherwise the notice counts as not handled here.
bool AdventureMap::handle_notification(Notice notice) {
    if (notice == Notice::AppPaused || notice == Notice::FocusOut) {
        _suspended = true;
        return _holding;
    }
    if (notice == Notice::AppResumed || notice == Notice::FocusIn) {
        _suspended = false;
        return _holding;
    }
    return false;
}

void AdventureMap::notification(Notice notice) {
    Control::notification(notice);
    // A map taken off the host gives the world back.
    if (notice == Notice::Exiting)
        _release();
}

// True when no difficulty of the chronicle has a cleared entry. Without a game the answer is
// false, so the buttons that ask are not called out when there is nothing to judge by.
bool AdventureMap::_chronicle_untouched() const {
    const GameState *game = host ? host->session().game() : nullptr;
    if (!game)
        return false;
    for (const std::string &diff : morvane_chronicle::doc(*game).difficulties)
        if (morvane_chronicle::cleared_count(game->state(), diff) > 0)
            return false;
    return true;
}

void AdventureMap::_map() {
    if (!host)
        return;
    GameState *game = host->session().game();
    // Runs before the build, because the wanted markers below read the hunts' cleared counts and
    // open regions while they are being made.
    if (game)
        wanted_hunts::recover(*game);
    _clear();
    auto *backdrop = make_child<ColorRect>("AdventureMapBackdrop");
    backdrop->set_color(Color::bytes(0x14, 0x10, 0x0c));
    backdrop->set_anchors_preset(LayoutPreset::FullRect);
    auto *margin = make_child<MarginContainer>("AdventureMapMargin");
    margin->set_anchors_preset(LayoutPreset::FullRect);
    for (const char *side : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
        margin->add_theme_constant_override(side, 12);
    margin->set_mouse_filter(MouseFilter::Ignore);
    auto *column = margin->make_child<VBoxContainer>("AdventureMapColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    build_tabs(*column);

    auto *area = column->make_child<MapArea>(*this);
    area->set_v_size_flags(EXPAND_FILL);
    area->set_custom_minimum_size(Vec2(0, MIN_BOARD_H));
    // Stored before the board and markers are made, since `_add_node`, `place_you_are_here` and
    // `build_doors` all add to it. A resize that arrives earlier is harmless: `_layout_nodes`
    // returns while the area or the board is still null.
    area_ = area;
    auto art = AdventureMapBoard::load_art(
        [this](std::string_view path) { return widgets::hud_picture(host->kit(), path); });
    auto made = std::make_unique<AdventureMapBoard>(std::move(art));
    made->show_story_path = true;
    made->route.assign(adventure_map::ROAD_PX.begin(), adventure_map::ROAD_PX.end());
    made->lights.assign(adventure_map::LIGHTS_PX.begin(), adventure_map::LIGHTS_PX.end());
    made->set_anchors_preset(LayoutPreset::FullRect);
    board = area->add(std::move(made));

    const adventure_mode_catalog::Catalog &catalog = adventure_mode_catalog::catalog(host->session().db());
    if (tab_ == "dungeon") {
        for (const adventure_map::Mode &mode : catalog.modes)
            if (mode.tab == "dungeon")
                _add_node(mode, mode.id, mode.name, Vec2());
    } else if (tab_ == "story") {
        for (const adventure_map::Mode &mode : catalog.modes)
            if (mode.tab == "adventure")
                _add_node(mode, mode.id, mode.name, Vec2());
        // The extra story places have no catalog entry of their own, so they borrow the first mode
        // and `_add_node` puts their id in its place. An empty catalog has nothing to borrow, and
        // the places are then left out.
        if (!catalog.modes.empty())
            for (std::string_view id : adventure_map::STORY_NODES)
                _add_node(catalog.modes.front(), std::string(id),
                          id == "oath_crossing" ? "Ash Crossing" : "Dead Belfry", Vec2());
    } else {
        const int64_t regions = game ? int64_t(wanted_hunts::content(*game).regions.size()) : 0;
        // Stops at the shorter of the two lists: each region needs a place on the board, so with 6
        // regions and 4 places only the first 4 would get a marker.
        for (int64_t r = 0; r < std::min<int64_t>(regions, int64_t(adventure_map::WANTED_PLACES.size())); ++r)
            _add_wanted_node(r);
        // Comes after the loop because it picks among the finished wanted markers. The other tabs
        // never call it and have no ring.
        place_you_are_here();
    }

    // The title ribbon.
    auto *ribbon = area->make_child<PanelContainer>("MapRegionTitle");
    ribbon->add_theme_stylebox_override("panel",
                                        map_flat(Color::bytes(0x3a, 0x1c, 0x14, 235), ui_kit::GOLD, 2, 6));
    ribbon->set_mouse_filter(MouseFilter::Ignore);
    const char *title = tab_ == "adventure" ? "THE BOUNTY MARCH"
                        : tab_ == "story"   ? "THE BROKEN OATH"
                                            : "THE ASH DEEPS";
    auto text = ui_kit::label(*this, title, 24, ui_kit::GOLD);
    text->set_name("MapRegionTitleText");
    text->set_horizontal_alignment(TextAlign::Center);
    ribbon->add(std::move(text));
    title_ = ribbon;

    auto *actions = area->make_child<HBoxContainer>("MapActionChips");
    actions->add_theme_constant_override("separation", 8);
    actions->set_mouse_filter(MouseFilter::Ignore);
    actions_ = actions;

    // The toggle between the hunts and the story.
    const bool story = tab_ == "story";
    NodeRef self(this);
    // The press goes through a node reference, not `this`, and does nothing once the map is gone.
    // The new tab is fixed when the button is made, which is enough because `set_tab` builds a new
    // button each time.
    auto toggle = _button(story ? "HUNTS" : "STORY", "MapStory", [self, story] {
        if (auto *m = self.as<AdventureMap>())
            m->set_tab(story ? "adventure" : "story");
    });
    toggle->tooltip = "Morvane Chronicle";
    toggle->set_icon(widgets::hud_picture(host->kit(), fill(MAP_ICON_ART, {std::string("diary")})));
    toggle->set_custom_minimum_size(Vec2(136, 64));
    toggle_ = area->add(std::move(toggle));
    // Called only after the button was added to the area, because `_call_out` needs the button's
    // tree for its fade. On the story tab the chronicle door is called out instead.
    if (!story && _chronicle_untouched())
        _call_out(*static_cast<Button *>(toggle_));

    build_doors();
}

void AdventureMap::build_tabs(Control &column) {
    auto *tabs = column.make_child<HBoxContainer>("MapTabs");
    tabs_ = tabs;
    tabs->add_theme_constant_override("separation", 8);
    tabs->set_alignment(BoxAlign::Center);
    GameState *game = host->session().game();
    NodeRef self(this);
    for (auto [label, id, name] : {std::tuple{"ADVENTURE", "adventure", "MapTabAdventure"},
                                   std::tuple{"DUNGEON", "dungeon", "MapTabDungeon"}}) {
        const std::string to = id;
        // The story has no tab of its own. It is reached from the adventure tab through the
        // toggle, so that tab stays lit for both.
        const bool lit = tab_ == to || (to == "adventure" && tab_ == "story");
        auto button = widgets::small_button(
            host->kit(), label,
            [self, to] {
                if (auto *m = self.as<AdventureMap>())
                    m->set_tab(to);
            },
            lit, 220, 64);
        button->set_name(name);
        button->set_icon(widgets::hud_picture(host->kit(), fill(MAP_ICON_ART, {"tab_" + to})));
        if (lit) {
            button_skin_v2::mark_active(*button, true);
            button->accessible_description = "Selected";
        }
        Button *b = tabs->add(std::move(button));
        if (to == "dungeon" && game) {
            // One dot speaks for the whole tab: it appears if at least one live dungeon is both
            // unlocked and has entries left.
            bool dot = false;
            for (std::string_view live : adventure_map::LIVE)
                dot = dot || (dungeons::unlocked(*game, live) && dungeons::entries_left(*game, live) > 0);
            if (dot)
                ui_kit::red_dot(*b);
        }
    }
}

void AdventureMap::build_doors() {
    auto *doors = area_->make_child<Control>("MapCornerButtons");
    doors->set_mouse_filter(MouseFilter::Ignore);
    doors_ = doors;
    NodeRef self(this);
    // The host is captured by itself, so the battle road's handler can still navigate after
    // `leave` without reading the host through the map.
    ScreenHost *h = host;
    if (tab_ == "story") {
        Button *chronicle = doors->add(_icon_button(
            "MapChronicle", "assets/presentation/map_v2/icons/diary.png", "Morvane Chronicle",
            [h] { screen_registry::open(*h, "chronicle_main"); }, "STORY"));
        if (_chronicle_untouched())
            _call_out(*chronicle);
    }
    doors->add(_icon_button(
        "MapRoad", "assets/presentation/map_v2/icons/road.png", "Back to the battle road",
        [self, h] {
            if (auto *m = self.as<AdventureMap>())
                m->leave();
            h->routes()._navigate(HostRoutes::ROUTE_BATTLE);
        },
        "BATTLE"));
}

// Adds a door at the given index. The count is taken before adding, so with two doors 0 and 1 name
// a slot, while 2 or a negative number leaves the new one last. Before the doors exist the result
// is null and the passed button is destroyed.
Button *AdventureMap::_add_door(std::unique_ptr<Button> door, int at) {
    if (!doors_)
        return nullptr;
    const int count = int(doors_->children().size());
    Button *added = doors_->add(std::move(door));
    if (at >= 0 && at < count)
        doors_->move_child(added, at);
    return added;
}

void AdventureMap::place_you_are_here() {
    if (markers_.empty())
        return;
    GameState *game = host->session().game();
    adventure_map::Marker *at = markers_.front();
    // The loop does not stop at the first match, so the last open region in marker order wins. If
    // no region is open, or there is no game, the first marker is kept.
    for (adventure_map::Marker *m : markers_)
        if (game && wanted_hunts::region_open(*game, m->place.wanted))
            at = m;
    here_marker_ = at;
    at->accessible_description = "You are here";
    auto *ring = area_->make_child<MapHereRing>();
    // The ring is made even without a game or a portrait; it then shows only its dark disc. The
    // bust's 60 by 60 square is centred on the same point, 42 from the left and the top, as the
    // drawn circles.
    if (game)
        if (TextureRef bust = hero_portrait::bust(*host, hero_portrait::gender_of(game->state()))) {
            auto *picture = ring->make_child<TextureRect>("MapYouAreHereBust");
            picture->set_texture(std::move(bust));
            picture->set_ignore_texture_size(true);
            picture->set_stretch_mode(StretchMode::KeepAspectCentered);
            picture->set_mouse_filter(MouseFilter::Ignore);
            picture->set_rect(Rect2(12, 12, 60, 60));
        }
    you_are_here_ = ring;
}

adventure_map::Marker *AdventureMap::_add_node(const adventure_map::Mode &mode, const std::string &id,
                                               const std::string &title, Vec2 place) {
    // The fixed table wins over both the catalog and the caller. For an id not in the table, the
    // passed place is replaced as well: the mode's x and y are taken as parts of the art, so 0.5
    // lands halfway across.
    if (!adventure_map::fixed_place(id, place))
        place = Vec2(float(mode.x), float(mode.y)) * layout::ART_SIZE;
    auto made = std::make_unique<adventure_map::Marker>(id);
    adventure_map::Marker *marker = made.get();
    marker->place.mode = mode;
    marker->place.mode.id = id;
    marker->map_position = place;
    NodeRef self(this);
    // The handler gets its own copy of the place, made now. Later changes to `marker->place` do
    // not reach it, which is why `_add_wanted_node` has to connect the press again.
    const adventure_map::MapPlace what = marker->place;
    marker->pressed.connect([self, what] {
        if (auto *m = self.as<AdventureMap>())
            m->_details(what);
    });
    // The marker's parts, in its own units; the layout scales it.
    map_empty_plates(*marker);
    marker->set_size(layout::NODE_SIZE);
    auto *seal = marker->make_child<MapMarkerSeal>();
    map_place(*seal, layout::SEAL_PART);
    auto icon = widgets::hud_glyph(host->kit(), map_icon_of(id, false), 40);
    icon->set_name("MarkerIcon");
    icon->set_mouse_filter(MouseFilter::Ignore);
    marker->add(std::move(icon));
    auto *ribbon = marker->make_child<PanelContainer>("MarkerRibbon");
    ribbon->add_theme_stylebox_override(
        "panel", map_flat(Color::bytes(0x4a, 0x22, 0x18, 230), Color::bytes(0xb3, 0x9a, 0x66), 2, 4));
    ribbon->set_mouse_filter(MouseFilter::Ignore);
    map_place(*ribbon, layout::RIBBON_PART);
    auto label = ui_kit::label(*this, title, 24, ui_kit::BONE, 3);
    label->set_name("MarkerTitle");
    label->set_horizontal_alignment(TextAlign::Center);
    marker->marker_title = ribbon->add(std::move(label));
    auto *access = marker->make_child<Control>("MarkerAccess");
    access->set_mouse_filter(MouseFilter::Ignore);
    map_place(*access, layout::PILL_PART);
    auto *pill = access->make_child<Panel>("Pill");
    pill->add_theme_stylebox_override(
        "panel", map_flat(Color::bytes(0x1a, 0x14, 0x10, 230), Color::bytes(0x6e, 0x52, 0x35), 2, 18));
    pill->set_anchors_preset(LayoutPreset::FullRect);
    pill->set_mouse_filter(MouseFilter::Ignore);
    auto *row = access->make_child<HBoxContainer>("Row");
    row->set_anchors_preset(LayoutPreset::FullRect);
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 6);
    row->set_mouse_filter(MouseFilter::Ignore);
    auto *quill = row->make_child<TextureRect>("MarkerQuill");
    quill->set_ignore_texture_size(true);
    quill->set_stretch_mode(StretchMode::KeepAspectCentered);
    quill->set_custom_minimum_size(Vec2(26, 26));
    quill->set_v_size_flags(SizeFlags{::Place::Center, false});
    quill->set_mouse_filter(MouseFilter::Ignore);
    auto text = ui_kit::plain_label(*this, "", 24, MAP_GOLD_PILL);
    text->set_name("MarkerAccessText");
    // It takes the pill's room beside the icon, so a fitted text never shrinks to nothing.
    text->set_h_size_flags(EXPAND_FILL);
    text->set_horizontal_alignment(TextAlign::Center);
    text->set_mouse_filter(MouseFilter::Ignore);
    row->add(std::move(text));
    // A hidden label that keeps the full access text, such as "2/3 TICKET", while the visible pill
    // shows it shortened.
    auto raw = std::make_unique<Label>("MarkerAccessValue");
    raw->set_visible(false);
    marker->add(std::move(raw));
    _set_node_title(*marker, title);
    // The area takes ownership here, and `markers_` keeps only plain pointers. Its order matters:
    // `_layout_nodes` matches markers to computed places by index.
    area_->add(std::move(made));
    markers_.push_back(marker);

    // Access: the live dungeons by their entries, every other mode locked.
    const bool live =
        std::find(adventure_map::LIVE.begin(), adventure_map::LIVE.end(), id) != adventure_map::LIVE.end();
    GameState *game = host->session().game();
    const bool open = live && game && dungeons::unlocked(*game, id);
    marker->tooltip = open ? "Open" : "Locked: details available; encounter not published";
    marker->accessible_name = title + ". Locked. Open details for requirements.";
    // A locked dungeon passes zero entries and its lock label, which is asked for only if the id
    // is live and there is a game. A mode that is not live always reads "LOCKED".
    const adventure_map::Access a =
        open ? adventure_map::dungeon_access(true, true, dungeons::free_left(*game, id),
                                             dungeons::free_entries(*game, id), "")
             : adventure_map::dungeon_access(live, false, 0, 0,
                                             live && game ? dungeons::lock_label(*game, id) : "");
    set_node_access(*marker, a.text, a.state);
    // The dot hangs on the seal, so it moves and scales together with the marker.
    if (a.dot)
        ui_kit::red_dot(*seal);
    return marker;
}

adventure_map::Marker *AdventureMap::_add_wanted_node(int64_t r) {
    GameState *game = host->session().game();
    const wanted_hunts::Region *region = game ? wanted_hunts::region_at(*game, r) : nullptr;
    // The place table is indexed with this number further down, so a region outside it gives no
    // marker. The caller needs no marker back and ignores the null.
    if (!region || r < 0 || r >= int64_t(adventure_map::WANTED_PLACES.size()))
        return nullptr;
    adventure_map::Mode mode;
    mode.id = "wanted_" + std::to_string(r);
    mode.name = region->name;
    mode.tab = "adventure";
    adventure_map::Marker *marker =
        _add_node(mode, mode.id, region->name, adventure_map::WANTED_PLACES[size_t(r)]);
    marker->place.wanted = r;
    // Set again because `_add_node` replaced the passed place with one worked out from the mode:
    // ids such as "wanted_0" are not in the fixed table.
    marker->map_position = adventure_map::WANTED_PLACES[size_t(r)];
    // The press was connected with the plain mode; a wanted marker opens the lodge.
    marker->pressed.disconnect_all();
    NodeRef self(this);
    const adventure_map::MapPlace what = marker->place;
    marker->pressed.connect([self, what] {
        if (auto *m = self.as<AdventureMap>())
            m->_details(what);
    });
    if (Node *old = marker->find_child("MarkerIcon"))
        marker->remove_child(old);
    auto icon = widgets::hud_glyph(host->kit(), map_icon_of(mode.id, true), 40);
    icon->set_name("MarkerIcon");
    icon->set_mouse_filter(MouseFilter::Ignore);
    Control *icon_at = marker->add(std::move(icon));
    // The new icon was added last and would be drawn over the ribbon and the pill. Index 1 puts it
    // back directly after the seal, where the first icon was.
    marker->move_child(icon_at, 1);

    const int64_t cleared = wanted_hunts::cleared(game->state(), r);
    const int64_t total = int64_t(region->hunts.size());
    const bool open = wanted_hunts::region_open(*game, r);
    const int64_t stage = wanted_hunts::unlock_stage(*game, r);
    auto bar = std::make_unique<ProgressBar>("MarkerProgress");
    // The range ends at 1 at least, so that a region without hunts does not give the bar an empty
    // range.
    bar->set_range(0, double(std::max<int64_t>(total, 1)));
    bar->set_value(double(cleared));
    bar->add_theme_stylebox_override(
        "background", map_flat(Color::bytes(0x1a, 0x14, 0x10), Color::bytes(0x6e, 0x52, 0x35), 1, 3));
    bar->add_theme_stylebox_override(
        "fill", map_flat(cleared >= total ? MAP_GREEN_BAR : MAP_AMBER_BAR, Color(0, 0, 0, 0), 0, 3));
    bar->set_mouse_filter(MouseFilter::Ignore);
    // The bar is 8 high and starts 10 above the pill, which leaves a gap of 2 between them. These
    // are the marker's own units and scale with it.
    bar->set_rect(Rect2(40, layout::PILL_PART.top() - 10, 120, 8));
    Control *bar_at = marker->add(std::move(bar));
    marker->move_child(bar_at, marker->child_count() - 2);

    const adventure_map::Access a = adventure_map::wanted_access(cleared, total, open, stage);
    set_node_access(*marker, a.text, a.state);
    // Has to follow `set_node_access`, which paints the text in the state's pale tint and would
    // cover the green again.
    if (a.state == "cleared")
        if (auto *text = dynamic_cast<Label *>(marker->find("MarkerAccessText")))
            text->set_font_color(ui_kit::GREEN);
    marker->tooltip = open ? fill("%s · %d/%d hunts", {region->name, cleared, total})
                           : fill("%s · opens at Stage %d", {region->name, stage});
    marker->accessible_name = region->name + ". " +
                              (a.state == "cleared" ? std::string("Clear.")
                               : open               ? fill("%d of %d hunts done.", {cleared, total})
                                                    : fill("Locked until Stage %d.", {stage}));
    return marker;
}

// Applies an access text and state to a finished marker, and may be called again later when they
// change. Parts are looked up by name, and one that is not found is skipped.
void AdventureMap::set_node_access(adventure_map::Marker &marker, const std::string &text,
                                   const std::string &state) {
    // An unknown state is stored as "locked", so the look, the pill and later readers of the
    // marker agree on one of three values.
    marker.marker_state = state == "current" || state == "cleared" ? state : "locked";
    if (auto *raw = dynamic_cast<Label *>(marker.find_child("MarkerAccessValue")))
        raw->set_text(text);
    const adventure_map::StateLook look = adventure_map::look_of(marker.marker_state);
    if (auto *seal = dynamic_cast<MapMarkerSeal *>(marker.find_child("MarkerSeal")))
        seal->set_look(host ? widgets::hud_picture(host->kit(), fill(MAP_SEAL_ART, {look.seal})) : nullptr,
                       look.pill_tint);
    if (auto *icon = dynamic_cast<Control *>(marker.find_child("MarkerIcon"))) {
        const Vec2 centre = layout::SEAL_PART.center();
        // The open state's icon is 40 wide, so moving back by 20 centres it on the seal. The
        // smaller icon of the other states starts right of and below the centre, leaving the
        // middle of the seal visible.
        const Vec2 at = look.icon_centred ? centre - Vec2(20, 20) : centre + Vec2(14, 6);
        icon->set_custom_minimum_size(Vec2(look.icon_side, look.icon_side));
        icon->set_rect(Rect2(at, Vec2(look.icon_side, look.icon_side)));
        icon->set_modulate(Color(1, 1, 1, look.icon_alpha));
    }
    const adventure_map::Pill pill = adventure_map::pill_of(text, marker.marker_state);
    if (auto *quill = dynamic_cast<TextureRect *>(marker.find("MarkerQuill"))) {
        const char *key = pill.icon == adventure_map::PillIcon::Candle   ? "quill"
                          : pill.icon == adventure_map::PillIcon::Ticket ? "ticket"
                          : pill.icon == adventure_map::PillIcon::Lock   ? "lock"
                                                                         : "";
        // An empty key hides the picture, and the text then has the pill to itself.
        quill->set_visible(*key != 0);
        if (*key && host)
            quill->set_texture(widgets::hud_picture(host->kit(), dungeon_kit::icon_path(key)));
    }
    if (auto *label = dynamic_cast<Label *>(marker.find("MarkerAccessText"))) {
        label->set_text(pill.text);
        label->set_font_color(look.pill_tint);
        // The 40 taken off covers the 26 wide icon and the gap of 6 beside it, with 8 to spare.
        ui_kit::_fit_now(*label, pill.text, layout::PILL_SIZE.x - 40, 24, 16);
    }
}

void AdventureMap::_set_node_icon(adventure_map::Marker &marker, const std::string &path) {
    auto *old = dynamic_cast<Control *>(marker.find_child("MarkerIcon"));
    if (!old || !host)
        return;
    auto icon = widgets::hud_glyph(host->kit(), path, 40);
    icon->set_name("MarkerIcon");
    icon->set_mouse_filter(MouseFilter::Ignore);
    // Size, place and opacity are taken from the old icon while it still exists, so the look that
    // `set_node_access` gave it carries over to the new one.
    icon->set_custom_minimum_size(old->custom_minimum_size());
    icon->set_rect(old->rect());
    icon->set_modulate(old->modulate());
    const int at = old->index();
    // The old icon is destroyed before the new one is added, so two children never share the name
    // by which the icon is looked up.
    marker.remove_child(old).reset();
    Control *added = marker.add(std::move(icon));
    marker.move_child(added, at);
}

void AdventureMap::_set_node_title(adventure_map::Marker &marker, const std::string &text, int floor) {
    // The full text is kept on the marker, because `_layout_nodes` sets the title again from it
    // when the smallest allowed size changes.
    marker.title_text = text;
    Label *label = marker.marker_title;
    if (!label)
        return;
    label->set_text(text);
    label->set_overrun(TextOverrun::Ellipsis);
    // Starts at 24, or at the floor if that is larger, and goes down one step at a time until the
    // translated text fits the ribbon less 56. At the floor it stops, and what is still too wide
    // ends in an ellipsis.
    int size = std::max(24, floor);
    if (FontRef font = ui_kit::label_font(*label)) {
        const std::string shown = ui_kit::tr_text(*label, text);
        while (size > floor && font->string_width(shown, size) > layout::RIBBON_W - 56)
            --size;
    }
    label->set_font_size(size);
}

std::unique_ptr<Button> AdventureMap::_button(const std::string &label, const std::string &id,
                                              std::function<void()> action) {
    auto button = widgets::button(host->kit(), label, std::move(action), ui_kit::GOLD);
    button->set_name(id);
    button->set_custom_minimum_size(Vec2(0, 76));
    return button;
}

// Makes a corner button. With a caption it is 112 by 96 with the words under the icon; without one
// it is a 64 square. The tip also serves as the accessible name, as the button itself has no text.
std::unique_ptr<Button> AdventureMap::_icon_button(const std::string &id, const std::string &icon,
                                                   const std::string &tip, std::function<void()> action,
                                                   const std::string &caption) {
    auto button = widgets::small_button(host->kit(), "", std::move(action), false, caption.empty() ? 64 : 112,
                                        caption.empty() ? 64 : 96);
    button->set_name(id);
    button->tooltip = tip;
    button->accessible_name = tip;
    auto glyph = widgets::hud_glyph(host->kit(), icon, caption.empty() ? 40 : 36);
    glyph->set_name("DoorIcon");
    Control *g = button->add(std::move(glyph));
    g->set_anchors_preset(LayoutPreset::CenterTop);
    g->set_offsets(Sides(-18, 10, 18, 46));
    if (!caption.empty()) {
        auto text = ui_kit::label(*this, caption, 18, ui_kit::BONE, 3);
        text->set_name("DoorCaption");
        text->set_horizontal_alignment(TextAlign::Center);
        text->set_mouse_filter(MouseFilter::Ignore);
        Control *t = button->add(std::move(text));
        t->set_anchors_preset(LayoutPreset::BottomWide);
        t->set_offsets(Sides(8, -40, -8, -8));
        // `_layout_nodes` reads this mark to give a captioned door its wider and taller slot.
        button->set_meta("door_caption", true);
    }
    return button;
}

void AdventureMap::_add_map_action(std::unique_ptr<Button> button) {
    if (!actions_)
        return;
    button->set_custom_minimum_size(Vec2(button->custom_minimum_size().x, 52));
    button->add_theme_font_size_override("font_size", 20);
    actions_->add(std::move(button));
    // A new chip changes the width of the row, which the layout takes as an input, so the places
    // are worked out again at once.
    _layout_nodes();
}

void AdventureMap::_call_out(Button &button) {
    ui_kit::red_dot(button);
    // Outside the tree there is no tween to be had, and only the red dot remains. Callers
    // therefore add the button first.
    if (!button.tree())
        return;
    auto fade = button.tree()->create_tween(button);
    NodeRef at(&button);
    fade->set_loops(0);
    // Fades between full and 0.65 opacity, 0.7 each way. The steps find the button through a
    // reference, so a step after its removal does nothing.
    fade->method(
        [at](double a) {
            if (auto *b = at.as<Button>())
                b->set_modulate(Color(1, 1, 1, float(a)));
        },
        1.0, 0.65, 0.7);
    fade->method(
        [at](double a) {
            if (auto *b = at.as<Button>())
                b->set_modulate(Color(1, 1, 1, float(a)));
        },
        0.65, 1.0, 0.7);
}

// Opens an empty detail panel with a heading and returns the column for the caller to fill. A
// panel already open is dismissed first, so there is at most one.
VBoxContainer *AdventureMap::_panel(const std::string &title) {
    _dismiss();
    auto *panel = make_child<PanelContainer>("AdventureNodeDetails");
    panel->add_theme_stylebox_override("panel",
                                       map_flat(Color::bytes(0x1c, 0x16, 0x10, 245), ui_kit::GOLD, 2, 10));
    panel->set_anchors_preset(LayoutPreset::FullRect);
    panel->set_offsets(Sides(32, 110, -32, -100));
    auto *column = panel->make_child<VBoxContainer>("AdventureNodeDetailsColumn");
    column->add_theme_constant_override("separation", 16);
    auto heading = ui_kit::label(*this, title, 30, ui_kit::GOLD);
    heading->set_name("AdventureNodeDetailsTitle");
    heading->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(heading));
    detail = panel;
    // The content is not there yet, so its height cannot be known now. The flag leaves the
    // shrinking to a later `process` call, once the caller has filled the column.
    shrink_detail_ = true;
    set_process(true);
    return column;
}

void AdventureMap::_dismiss() {
    if (!detail)
        return;
    Node *old = detail;
    detail = nullptr;
    // Kept alive until the next `process`, because the panel's own back button may be what called
    // this and its handler is still running.
    gone_.push_back(remove_child(old));
    set_process(true);
}

// Decides where a marker's press leads. A hunt region opens the wanted screen, a live dungeon its
// own screen, and the rest get a panel on the map that says they are locked. Both screens receive
// a handler that closes this map on entering.
void AdventureMap::_details(const adventure_map::MapPlace &place) {
    ScreenHost *h = host;
    if (!h)
        return;
    NodeRef self(this);
    auto close_map = [self] {
        if (auto *m = self.as<AdventureMap>())
            m->close();
    };
    // Tested before the mode's id, since a wanted marker carries a region number of 0 or more
    // besides its made-up id.
    if (place.wanted >= 0) {
        auto resolve = [self] {
            if (auto *m = self.as<AdventureMap>())
                m->resolve_pending();
        };
        screen_registry::open(*h, "wanted",
                              {.number = place.wanted, .on_enter = close_map, .on_resolve = resolve});
        return;
    }
    if (std::find(adventure_map::LIVE.begin(), adventure_map::LIVE.end(), place.mode.id) !=
        adventure_map::LIVE.end()) {
        screen_registry::open(*h, "dungeon", {.record = place.mode.id, .on_enter = close_map});
        return;
    }
    VBoxContainer *column = _panel(place.mode.name.empty() ? place.mode.id : place.mode.name);
    // The oath chapters share the chapter mode's description.
    const std::string about =
        adventure_map::description(place.mode.id.starts_with("oath_") ? "oathbound_paths" : place.mode.id);
    if (!about.empty()) {
        auto text = ui_kit::label(*this, about, 22, ui_kit::BONE, 0);
        text->set_name("AdventureNodeDescription");
        text->set_autowrap(TextWrap::Word);
        column->add(std::move(text));
    }
    auto locked = ui_kit::label(*this, LOCKED_LINE, 20, ui_kit::MUTED, 0);
    locked->set_name("AdventureNodeLocked");
    locked->set_autowrap(TextWrap::Word);
    column->add(std::move(locked));
    auto back = _button("BACK TO MAP", "CloseNodeDetails", [self] {
        if (auto *m = self.as<AdventureMap>())
            m->_dismiss();
    });
    back->set_custom_minimum_size(Vec2(240, 64));
    back->set_h_size_flags(SizeFlags{::Place::Center, false});
    column->add(std::move(back));
}

void AdventureMap::process(double dt) {
    (void)dt;
    // Here the nodes set aside by `_clear` and `_dismiss` are really destroyed, outside the press
    // handlers that removed them.
    gone_.clear();
    // A short panel shrinks to its content once it has been measured.
    if (shrink_detail_ && detail && detail->size().y > 0) {
        // Cleared whether or not the panel is made smaller, so the measuring is done once for each
        // panel.
        shrink_detail_ = false;
        const float h = size().y;
        const float content = detail->combined_minimum_size().y;
        // 210 is the room kept above and below the full panel, 110 and 100. In a map 800 high with
        // content of 200, 390 is left over; 0.4 of it moves the top to 266, and the panel ends at
        // 466, a little above the middle of its room.
        if (content < h - 210) {
            const float top = 110 + 0.4f * (h - 210 - content);
            detail->set_offsets(Sides(32, top, -32, -(h - top - content)));
        }
    }
}

// Collects the sizes of the parts, lets the layout module compute places from them, and applies
// the result. It can be run again at any time, and it returns early while there is no board or the
// area has no size yet.
void AdventureMap::_layout_nodes() {
    if (!area_ || !board || area_->size().x <= 0 || area_->size().y <= 0)
        return;
    layout::Input in;
    in.board = area_->size();
    in.toggle = toggle_ ? toggle_->combined_minimum_size() : Vec2();
    // A row without chips counts as zero size, so it claims no room on the board.
    in.actions = actions_ && !actions_->children().empty() ? actions_->combined_minimum_size() : Vec2();
    const float door_w = tab_ == "story" ? 148 : 124;
    std::vector<Control *> doors;
    if (doors_)
        for (Node *n : doors_->children())
            if (auto *d = dynamic_cast<Control *>(n); d && d->is_visible()) {
                // Hidden doors are skipped here, and this list grows together with `in.doors`.
                // That keeps the indexes equal when the computed places are handed out below.
                doors.push_back(d);
                const bool captioned = d->has_meta("door_caption");
                in.doors.push_back(Vec2(captioned ? door_w : 72, captioned ? 96 : 72));
            }
    for (adventure_map::Marker *m : markers_)
        in.places.push_back(m->map_position);
    in.road.assign(adventure_map::ROAD_PX.begin(), adventure_map::ROAD_PX.end());
    const layout::Output out = layout::_layout_nodes(in);

    if (toggle_)
        map_place(*toggle_, out.toggle);
    if (title_)
        map_place(*title_, out.title);
    if (actions_)
        map_place(*actions_, out.actions);
    if (doors_) {
        map_place(*doors_, Rect2(Vec2(), in.board));
        for (size_t i = 0; i < doors.size(); ++i) {
            // The minimum size is set as well, since the one given when the button was made could
            // otherwise keep it larger than its slot.
            doors[i]->set_custom_minimum_size(out.doors[i].size);
            map_place(*doors[i], out.doors[i]);
            if (auto *caption = dynamic_cast<Label *>(doors[i]->find_child("DoorCaption")))
                map_fit_caption(*caption, out.doors[i].size.x - 30);
        }
    }
    board->set_view(out.art_scale, out.art_crop);
    board->spurs = out.spurs;
    board->queue_redraw();
    // Fitting measures text at several sizes, so it is done only when the smallest title size has
    // changed. After a rebuild the stored value is 0, which makes the new markers go through it.
    const bool refit = out.title_floor != title_floor_;
    title_floor_ = out.title_floor;
    for (size_t i = 0; i < markers_.size(); ++i) {
        adventure_map::Marker &m = *markers_[i];
        // A marker keeps its own size and is only scaled, so its inner parts never need to be
        // placed again.
        m.set_scale(Vec2(out.k, out.k));
        m.set_position(out.markers[i].position);
        if (refit) {
            _set_node_title(m, m.title_text, out.title_floor);
            if (auto *text = dynamic_cast<Label *>(m.find("MarkerAccessText")))
                ui_kit::_fit_now(*text, text->text(), layout::PILL_SIZE.x - 40, out.pill_max, 16);
        }
    }
    if (you_are_here_ && here_marker_) {
        const size_t i = size_t(std::find(markers_.begin(), markers_.end(), here_marker_) - markers_.begin());
        const Rect2 r = out.markers[i];
        const float k = out.k;
        you_are_here_->set_scale(Vec2(k, k));
        // Above the marker, else beside its seal: the first place that covers no other marker.
        const Vec2 ring = MapHereRing::SIZE * k;
        // The places in order of preference. Above, the ring rises 88 of its 100 units, so the
        // pointer dips 12 into the marker's top; at a scale of 0.5 that is 44 up and 6 in. The
        // lower limit of 0 keeps it from leaving the board at the top.
        const Vec2 places[] = {
            Vec2(r.center().x - ring.x / 2, std::max(0.0f, r.top() - (MapHereRing::SIZE.y - 12) * k)),
            Vec2(r.left() - ring.x, r.top()),
            Vec2(r.right(), r.top()),
        };
        const float width = area_ ? area_->size().x : 0.0f;
        // A spot is clear if it stays within the board's width and touches no part of another
        // marker. The parts are tested one by one, so the empty corners of a marker's rectangle do
        // not block the ring; its own marker is left out.
        auto clear = [&](Vec2 at) {
            if (at.x < 0 || (width > 0 && at.x + ring.x > width))
                return false;
            const Rect2 spot(at, ring);
            for (size_t j = 0; j < out.markers.size(); ++j)
                if (j != i)
                    for (const Rect2 &part : layout::marker_parts(out.markers[j], k))
                        if (spot.intersects(part))
                            return false;
            return true;
        };
        // Starts from the place above the marker, which is therefore used when none of the three
        // is clear.
        Vec2 at = places[0];
        for (const Vec2 &place : places)
            if (clear(place)) {
                at = place;
                break;
            }
        you_are_here_->set_position(at);
    }
}
