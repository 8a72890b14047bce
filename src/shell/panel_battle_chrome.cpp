// The panel battle chrome: the skills page's strip between the arena strip and the page, with the
// mana row, the slot row in one scrolling line and the expand control, and its own AUTO in the
// arena strip's corner. The chrome survives page rebuilds while its key (what it shows) is
// unchanged, so the skills page's slots are not rebuilt with the page.

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "ui/hud_gauges.h"
#include "ui/hud_glyphs.h"
#include "ui/ui_kit.h"

#include <algorithm>

namespace {

// Keeps the battle chrome in step with the game by hashing its inputs into a key and comparing
// that with the key of the last build. On a match with live slot buttons, the kept button and
// label lists are copied back into the working lists; otherwise the old nodes are removed,
// everything is built again and new copies are taken. The expand control has its own builder
// because it can be absent while the rest is still good. AUTO hangs in the arena rather than in
// the chrome container, so it is looked up and removed separately.
constexpr Color PANEL_BATTLE_CHROME_ICE = Color::bytes(0x8f, 0xcf, 0xe3);
constexpr Color MANA_TEXT = Color::bytes(0x8f, 0xc8, 0xff);
constexpr const char *EXPAND_ART = "assets/presentation/ui/reference_compact/expand_16.svg";
constexpr const char *COLLAPSE_ART = "assets/presentation/ui/reference_compact/collapse_16.svg";
constexpr int SKILLS_ROUTE = 2;

// Detaches the node at once but leaves its destruction to the tree, so a node whose own handler
// led here is not destroyed in the middle of that call. If the parent is in no tree, the node is
// destroyed on return. A node without a parent is left alone.
void free_soon(Node &node) {
    Node *parent = node.parent();
    if (!parent)
        return;
    std::unique_ptr<Node> gone = parent->remove_child(&node);
    if (Tree *t = parent->tree())
        t->free_later(std::move(gone));
}

} // namespace

// Anything that changes how the chrome looks or is laid out has to feed this key, or a stale
// chrome will be kept. Each slot adds its id, element, auto-cast flag and rank. An empty or
// non-string slot still adds an entry, with a blank id and element, false and 0, so slot positions
// count too.
std::string MainScreen::_panel_chrome_key() {
    List slots;
    if (game()) {
        const Dict &ranks = json::rec(game()->state(), "skill_ranks");
        for (const Value &v : json::list(game()->state(), "skill_slots")) {
            const std::string id = v.is_string() ? std::string(v.get_string()) : std::string();
            // An id found in neither the runtime catalogue nor the content data keeps its id in
            // the key but gets a blank element, so no element is looked up for it.
            const bool known = !id.empty() && (catalogue_skill_runtime::find(*game(), id) ||
                                               (game()->data() && game()->data()->skills.contains(id)));
            const bool enabled = !id.empty() && json::flag(game()->skill_auto_policy(id), "enabled", true);
            slots.push_back(List{Value(id), Value(known ? _skill_presentation_element(id) : std::string()),
                                 Value(enabled), Value(id.empty() ? 0 : json::whole(ranks, id, 0))});
        }
    }
    UiContext *u = ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    const Vec2 view = tree() ? tree()->platform().view_size() : Vec2();
    const double scale = std::max(0.01, double(screen_scale().x));
    // The route enters as two yes/no answers, not as a page number. Going from page 0 to page 1
    // with nothing expanded gives false and false both times, so that move alone does not force a
    // rebuild. The test for 0 or more keeps a negative expanded route from matching a negative
    // page index.
    const List key{Value(_page_index == SKILLS_ROUTE),
                   Value(_expanded_panel_route >= 0 && _expanded_panel_route == _page_index),
                   Value(game() && json::flag(game()->state(), "auto_skills")),
                   Value(std::move(slots)),
                   Value(game() ? game()->active_skill_capacity() : 0),
                   Value(tr ? tr->locale() : std::string()),
                   Value(List{Value(view.x), Value(view.y)}),
                   Value(scale)};
    return AtlasMain::key_hash(Value(key));
}

void MainScreen::_rebuild_panel_chrome() {
    if (!_panel_chrome || !_started)
        return;
    const std::string key = _panel_chrome_key();
    Node *automatic = _context_arena ? _context_arena->find_child("PanelBattleAuto") : nullptr;
    // The kept lists hold plain pointers, so the tracked reference to the first button is checked
    // for life before it is compared. An empty list never counts as valid, which means a chrome
    // without slot buttons is rebuilt on every call.
    const bool kept_valid = !_panel_chrome_buttons.empty() && _panel_chrome_first.alive() &&
                            _panel_chrome_first.get() == _panel_chrome_buttons.front() &&
                            _panel_chrome_first.inside_tree();
    if (key == _panel_chrome_built_key && automatic && kept_valid) {
        // The working lists may hold another build's controls by now, so they are pointed back at
        // the surviving slots.
        _skill_buttons = _panel_chrome_buttons;
        _skill_labels = _panel_chrome_labels;
        // Only where the chrome shows it: the hero page takes its own when it builds, so one put
        // back on another route would wait hidden for nothing.
        if (_page_index == SKILLS_ROUTE && !_panel_chrome->find_child("ExpandPanelBattle"))
            _build_panel_expand();
        return;
    }
    // Taking child 0 each time ends only because the node is detached immediately; with detachment
    // deferred, the count would never fall.
    while (_panel_chrome->child_count() > 0)
        free_soon(*_panel_chrome->child(0));
    if (automatic)
        free_soon(*automatic);
    // Cleared before the build so that the copies taken afterwards hold no pointers to the removed
    // slots.
    _skill_buttons.clear();
    _skill_labels.clear();
    _build_panel_battle_chrome();
    _panel_chrome_built_key = key;
    _panel_chrome_buttons = _skill_buttons;
    _panel_chrome_labels = _skill_labels;
    _panel_chrome_first = NodeRef(_panel_chrome_buttons.empty() ? nullptr : _panel_chrome_buttons.front());
}

// Returns a pointer that the chrome still owns, or null before the screen has started. The second
// lookup is needed because reusing a kept chrome off the skills route does not put back a missing
// expand control.
Control *MainScreen::_panel_expand_for_page() {
    _rebuild_panel_chrome();
    if (!_panel_chrome || !_started)
        return nullptr;
    if (!_panel_chrome->find_child("ExpandPanelBattle"))
        _build_panel_expand();
    return dynamic_cast<Control *>(_panel_chrome->find_child("ExpandPanelBattle"));
}

void MainScreen::_build_panel_battle_chrome() {
    if (!_panel_chrome || !game())
        return;
    // Read once per build: AUTO's colour and tooltip stay correct because the same flag is part of
    // the key.
    const bool auto_on = json::flag(game()->state(), "auto_skills");
    const bool expanded = _expanded_panel_route >= 0 && _expanded_panel_route == _page_index;
    if (_context_arena) {
        auto made = widgets::button(
            kit(), "AUTO",
            [this] {
                _toggle_skill_auto();
                _rebuild_page();
            },
            auto_on ? PANEL_BATTLE_CHROME_ICE : ui_kit::MUTED);
        made->set_name("PanelBattleAuto");
        _style_auto_control(*made);
        made->tooltip = auto_on ? "Auto-cast enabled" : "Auto-cast disabled";
        made->accessible_name = made->tooltip;
        // The side is at least 82: a touch target of 60 gives 82, and one of 96 gives 96.
        const float side = std::max(82.0f, _touch_target());
        made->set_custom_minimum_size({side, side});
        // All anchors sit at the arena's bottom right corner and the offsets reach back by one
        // side. In a 400 by 300 arena with a side of 82, the button covers 318 to 400 across and
        // 218 to 300 down.
        made->set_anchors(Sides(1, 1, 1, 1));
        made->set_offsets(Sides(-side, -side, 0, 0));
        made->set_grow(Grow::Begin, Grow::Begin);
        // Hidden rather than left out while expanded, because the reuse check needs to find the
        // button by name.
        made->set_visible(!expanded);
        _context_arena->add_child(std::move(made));
    }

    auto *mana = _panel_chrome->make_child<HBoxContainer>("PanelManaRow");
    mana->set_mouse_filter(MouseFilter::Ignore);
    auto value = widgets::label(kit(), "", 22, MANA_TEXT, "body");
    value->set_name("PanelManaValue");
    value->set_autowrap(TextWrap::None);
    value->set_h_size_flags(SizeFlags{Place::Begin, false});
    // The minimum width keeps the gauge from shifting as short numbers change length.
    value->set_custom_minimum_size({56, 0});
    mana->add_child(std::move(value));
    auto *gauge = mana->make_child<FocusGauge>("PanelManaGauge");
    gauge->set_range(0, 100, 0);
    // The stock bar styles are blanked so that only the track and fill pictures assigned below are
    // seen.
    gauge->add_theme_stylebox_override("fill", std::make_shared<StyleBoxEmpty>());
    gauge->add_theme_stylebox_override("background", std::make_shared<StyleBoxEmpty>());
    gauge->set_custom_minimum_size({0, 30});
    gauge->set_h_size_flags(EXPAND_FILL);
    gauge->set_v_size_flags(SizeFlags{Place::Center, false});
    gauge->track = widgets::hud_picture(kit(), hud_gauges::MANA_TRACK_ART);
    gauge->fill = widgets::hud_picture(kit(), hud_gauges::MANA_FILL_ART);

    _build_active_slots(*_panel_chrome, true);
    _build_panel_expand();
    // Counts full builds only; reusing a kept chrome does not reach this line.
    ++panel_chrome_builds;
}

// Adds a control without looking for an existing one, so callers must first check by name or empty
// the chrome, or there would be two.
void MainScreen::_build_panel_expand() {
    if (!_panel_chrome)
        return;
    const bool expanded = _expanded_panel_route >= 0 && _expanded_panel_route == _page_index;
    auto made = widgets::button(kit(), "", [this] { _toggle_catalogue_expansion(); });
    made->set_name("ExpandPanelBattle");
    made->set_text("");
    made->add_theme_font_size_override("font_size", 20);
    // The style is blanked for each listed state, so no button frame appears on hover or press.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "disabled"})
        made->add_theme_stylebox_override(state, std::make_shared<StyleBoxEmpty>());
    made->tooltip = expanded ? "Collapse catalogue" : "Expand catalogue";
    made->accessible_name = made->tooltip;
    if (TextureRef art = widgets::hud_picture(kit(), expanded ? COLLAPSE_ART : EXPAND_ART)) {
        made->set_icon(std::move(art));
        made->add_theme_constant_override("icon_max_width", 28);
        made->set_alignment(TextAlign::Right);
    } else {
        // Without the picture a drawn plus or minus stands in, at the right edge.
        auto glyph = std::make_unique<DrawnGlyph>(
            "ExpandGlyph", expanded ? DrawnGlyph::Kind::Minus : DrawnGlyph::Kind::Plus, ui_kit::BONE);
        glyph->set_anchors(Sides(1, 0.5f, 1, 0.5f));
        // Anchored to the middle of the right edge, these offsets make a 28 by 28 box, 14 above
        // and 14 below the centre line.
        glyph->set_offsets(Sides(-28, -14, 0, 14));
        made->add_child(std::move(glyph));
    }
    const float side = std::max(82.0f, _touch_target());
    // On the skills route the control is a square of at least 82, while elsewhere only a height of
    // 36 is required and the width follows the content.
    made->set_custom_minimum_size(_page_index == SKILLS_ROUTE ? Vec2(side, side) : Vec2(0, 36));
    made->set_h_size_flags(SizeFlags{Place::End, false});
    _panel_chrome->add_child(std::move(made));
}
