#pragma once
// The game screen the app makes: the base screen dressed in the game's art and made fast. It puts
// in the atlas sound mixer and the most derived battle view, the packaged font chain and the menu
// backdrop, relic-styled buttons with glyphs, the dock's caption sizes and the sticky header band;
// and under the boot cover it warms every cacheable page and the heaviest windows once, so the
// first visit of each costs no build. The files: this one's start-up, navigation and buttons;
// `atlas_main_theme.cpp` the fonts, the backdrop and the glyph prewarm; `atlas_main_warm.cpp` the
// boot warm-up.

#include "base/json.h"
#include "engine/style_box.h"
#include "engine/texture.h"
#include "shell/main_screen.h"
#include "shell/pages/shop_page.h"
#include "ui/icon_explain.h"

#include "ui/active_game_modal.h"
#include <algorithm>
#include <array>
#include <cstdint>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Tween;
struct InputEvent;

class AtlasMain : public MainScreen {
public:
    // Warm-up windows, in the order they open.
    static constexpr std::array<std::string_view, 6> BOOT_WARM_WINDOWS = {"map",   "mail",    "quests",
                                                                          "diary", "errands", "summon"};
    // Routes the warm-up builds: gear, skills, hero, companions, shop.
    static constexpr std::array<int, 5> BOOT_WARM_ROUTES = {1, 2, 5, 6, 7};
    static constexpr int BOOT_WARM_STEPS =
        2 + int(BOOT_WARM_ROUTES.size()) + 2 + int(BOOT_WARM_WINDOWS.size());
    // Glyph prewarm pairs: each size with each outline, a pair's characters spread over frames.
    static constexpr std::array<int, 8> PREWARM_SIZES = {16, 18, 22, 24, 26, 30, 32, 48};
    static constexpr std::array<int, 4> PREWARM_OUTLINES = {0, 1, 3, 4};
    static constexpr int PREWARM_PAIRS = int(PREWARM_SIZES.size() * PREWARM_OUTLINES.size());
    // Characters a prewarm frame renders at a size: about the same pixel area each frame.
    static constexpr int PREWARM_SLICE_AREA = 24 * 16 * 16;
    static constexpr int prewarm_slice(int size) { return std::max(1, PREWARM_SLICE_AREA / (size * size)); }
    static constexpr const char *PREWARM_EXTRA = "…·×—–";
    static constexpr const char *PREWARM_EXTRA_TR = "ÇçĞğİıÖöŞşÜüÂâÎîÛû…·×—–";
    static constexpr double PAGE_FADE_SECONDS = 0.15;

    static constexpr const char *MENU_BACKDROP = "assets/presentation/world/sanctuary.png";
    static constexpr Color MENU_TINT{0.62f, 0.64f, 0.62f, 1.0f};
    static constexpr const char *MENU_BACKGROUND_NAME = "MenuBackground";
    static constexpr const char *RELIC_BUTTON = "assets/presentation/ui/button_%s.svg";
    static constexpr const char *GLYPH_PIXEL = "assets/presentation/ui/icons_px/glyph_%s.png";
    static constexpr const char *GLYPH_VECTOR = "assets/presentation/ui/glyph_%s.svg";

    // Relic button captions and outline.
    static constexpr Color BUTTON_TEXT = Color::bytes(0xee, 0xe3, 0xc9);
    static constexpr Color BUTTON_TEXT_DISABLED = Color::bytes(0x9d, 0xa7, 0xa8);
    static constexpr Color BUTTON_OUTLINE = Color::bytes(0x1e, 0x18, 0x14);
    static constexpr int BUTTON_OUTLINE_SIZE = 2;
    static constexpr Color ICON_DISABLED = Color::bytes(0x75, 0x81, 0x82);
    static constexpr int ICON_MAX = 32, ICON_GAP = 8;
    static constexpr int NAV_ICON_MAX = 24, NAV_ICON_GAP = 6;
    static constexpr int DOCK_FONT = 24, DOCK_OUTLINE = 1;

    // The sticky header band above the scroll area.
    static constexpr const char *STICKY_HEADER = "PanelStickyHeader";
    static constexpr const char *STICKY_ROWS = "StickyRows";
    static constexpr Color STICKY_FILL{0.07f, 0.05f, 0.04f, 0.94f};

    // Page rows that may stand in the sticky band above the scroll area.
    static constexpr std::array<std::string_view, 6> STICKY_PAGE_HEADERS = {
        "CharacterSections", "EquipmentCategoryTabs", "SkillPageHeading",
        "CompanionHeader",   "ShopTabStrip",          "ShopSubTabs"};
    // A disabled button's tap is a tap within this many pixels of its press.
    static constexpr float DISABLED_TAP_SLOP = 16.0f;
    // Saved keys that move on their own and never make a window stale.
    static constexpr std::array<std::string_view, 7> WINDOW_PARK_DROP = {
        "session_seconds", "rng_state",      "save_generation", "uid_counter",
        "last_seen",       "bound_lanterns", "ad_gold"};

    explicit AtlasMain(HostServices services);
    ~AtlasMain() override;

    // Above 0: the display order of every window opened from now on (a frame over the fight).
    int modal_floor = 0;
    void set_modal_floor(int z) override { modal_floor = z; }
    // 0 or more: the minute window keys use instead of the clock's.
    int64_t window_park_minute = -1;
    int window_reuse_hits = 0;
    int window_builds = 0;

    // Window reuse. A window asks `window_reuse` before it builds (true: the parked one is shown
    // again) and marks its new content box with `window_park_mark`; closing it then parks it.
    bool window_reuse(const std::string &id, const List &extra = {}) override;
    void window_park_mark(const std::string &id, VBoxContainer *box, const List &extra = {}) override;
    std::string _window_park_key(std::string_view id, const List &extra) const;
    void _window_park_drop(const std::string &id);
    void _window_park_settle(const NodeRef &overlay, const std::string &id, const List &extra);
    void _free_parked_windows();
    bool window_parked(std::string_view id) const { return _window_park.count(id) > 0; }
    // A stable decimal hash of a value's sorted printing; keys compare only within one run.
    static std::string key_hash(const Value &value);

    // The sticky band's rows and the touch handlers of every button under the host.
    void _pin_page_header();
    void _clear_sticky_header();
    PanelContainer *sticky_header() const { return _sticky_header.as<PanelContainer>(); }
    void _ui_tap();
    void _disabled_tap(const InputEvent &event, Button &button);

    // ---- The page cache ----
    static constexpr std::array<int, 6> PAGE_CACHE_ROUTES = {0, 1, 2, 5, 6, 7};
    static constexpr std::array<std::string_view, 9> PAGE_CACHE_FAST_KEYS = {
        "ad_gold",   "bound_lanterns",  "session_seconds", "quest_board",   "last_seen",
        "rng_state", "save_generation", "uid_counter",     "playtime_gifts"};
    static constexpr std::array<std::string_view, 4> PAGE_CACHE_CYCLE_KEYS = {"gold", "xp", "field_cycle",
                                                                              "guide_quests"};
    static constexpr const char *KEEP_ON_CLEAR = "keep_on_clear";

    // The page inputs the pages keep on the host: the hero page's tab, the gear page's collection
    // and its category, the battle menu.
    int _character_tab = 0;
    bool _collection_open = true;
    std::string _collection_category = "weapon";
    bool battle_menu_expanded = false;
    // The skills page's section, the collection's selected entry and the inventory filter.
    std::string _skills_section = "skills";
    std::string _collection_selected;
    std::string _inventory_filter = "all";
    // The shop's open tab and sub-tab.
    shop_page::State shop;

    int page_builds = 0, page_cache_hits = 0, page_cache_parks = 0, page_cache_refreshes = 0;

    int _cache_slot(int route) const;
    std::string _page_cache_key(int route);
    std::string _page_cache_shape(int route);
    std::string _page_signature_for(int route);
    // The saved state less what moves during play, hashed as a route's page sees it.
    std::string _state_fingerprint(int route) const;
    bool page_cached_in(int slot) const { return _page_cache.count(slot) > 0; }
    const std::string &built_page_key() const { return _built_page_key; }
    void _drop_page_cache(int slot = -1);
    // The counters of a kept page that came back with its structure unchanged, rewritten in place.
    void _refresh_parked_page(int route);
    void _refresh_collection_in_place();
    void _refresh_page_in_place() override { _refresh_parked_page(_page_index); }
    void _park_cached_node(Node &node);
    void _unpark_cached_node(Node &node);
    void _discard_cached_node(Node &node);
    // Live children first, then parked ones, then kept ones.
    void _sink_parked(Node &container);
    static bool _inside_roots(const Node *node, const std::vector<NodeRef> &roots);
    // A host field that points into a page: cleared while its page is parked, put back on a hit.
    void register_page_ref(std::string name, std::function<Node *()> get, std::function<void(Node *)> set);
    // A host list of page nodes: copied at a stash (the rebuild empties it), written back on a hit.
    void register_page_list(std::string name, std::function<std::vector<Node *>()> get,
                            std::function<void(const std::vector<Node *> &)> set);

    VBoxContainer *_modal(const std::string &title, bool compact = false) override;
    void _close_modal() override;
    size_t window_icon_passes_waiting() const { return _window_icon_passes.size(); }
    void _show_settings() override;
    void _rebuild_page() override;

    // Milliseconds of each warm-up step by its label, in step order, then `total`, `since_start`
    // and `warm_start`.
    Dict boot_warm_report;
    int windows_warmed = 0;
    // 0: the glyph prewarm has not started; from -1 counting up a pair at a time, as each pair's
    // last characters are rendered; 32 once done.
    int glyphs_prewarmed = 0;

    bool shop_tab_chosen() const { return _shop_tab_chosen; }
    TextureRect *menu_background() const;
    const std::shared_ptr<Tween> &page_fade() const { return _page_fade; }

    // Host operations.
    void _navigate(int index) override;
    void _open_equipment_category(std::string_view category) override;
    void _open_shop(std::string_view tab, std::string_view sub = "") override;
    int _shown_route() const override;
    void _show_creation(bool corrupt) override;
    void _start_new(std::string_view gender, std::string_view class_id, std::string_view nickname) override;
    void _show_skill_slots(std::string_view id) override;

    // The relic dressing of the kit's framed buttons: the relic plates (or the textured skin), the
    // caption's colours and its glyph.
    void _dress_button(Button &button, const std::string &caption, Color accent);
    // The style box of a button state (made once) and a glyph picture (made once, none when it is
    // not packaged).
    StyleBoxRef _relic_style(std::string_view state);
    TextureRef _relic_glyph(std::string_view name);
    // The glyph a caption carries, and whether it is a navigation caption; "" for none.
    static std::string_view glyph_of(std::string_view caption, bool *navigation = nullptr);

    // The art theme over the base one.
    void _install_art_theme();
    // Switches the shop to its packs tab once a run, on a visit while a timed offer is up.
    void _shop_first_tab();
    // Relic menu styling of a freshly built page or window of `route`; run deferred.
    void _apply_menu_material(const NodeRef &surface, int route);
    // The creation window's relic styling; run deferred.
    void _style_bearer_creation(const NodeRef &window);
    // Renders the interface font's common glyphs at every prewarm size and outline, a slice of
    // characters a frame; once per app run.
    void _prewarm_glyphs();

    // One warm-up window opened and closed.
    void _warm_window(std::string_view window);
    void _warm_window_close();

    // The router with the atlas view's and mixer's own steps around it: the creature that struck
    // the hero starts its attack and lends the hit its sound; a slain enemy leaves its corpse.
    void _combat_event(const CombatEvent &event) override;
    // The cue an enemy's blow on the hero sounds as.
    static std::string attacker_sound(const Enemy &enemy);

protected:
    void _theme_setup() override;
    void _build_shell() override;
    void _create_audio() override;
    std::unique_ptr<BattleView> _create_battle_view() override;
    void _host_additions() override;
    void _boot_warm(BootCover *cover, std::function<void()> done) override;
    // The boot prefetcher: every half second of the first two minutes it looks for a quiet battle
    // page over a loaded game, and the first time it finds one it warms the skills page's grid.
    static constexpr double GRID_PREFETCH_EVERY_S = 0.5, GRID_PREFETCH_FOR_S = 120;
    void process(double dt) override;
    void _prefetch_skill_grid(double dt);
    double _grid_prefetch_time = 0, _grid_prefetch_wait = GRID_PREFETCH_EVERY_S;
    bool _grid_prefetch_done = false;
    // Drops the cached pages when the host leaves the tree.
    void _free_page_cache();
    void _on_ui_scroll_added(Node *node) override;
    bool _restore_cached_page() override;
    void _stash_page_for_cache();
    void _finish_restored_panel_page() override;
    std::vector<Node *> _restored_page_rows() const override;
    // The parts every page key and shape start with, and the playtime gifts' [n, claimable, claimed].
    List _page_view_parts(int route);
    List _playtime_gift_parts() const;

private:
    void _show_menu_backdrop(bool on);
    void _fade_page_in();
    void _prewarm_step(int pair);
    size_t _prewarm_offset = 0; // byte offset of the current pair's next slice

    // The warm-up, a list of steps run in order, each followed by the frames it waits.
    struct WarmStep {
        std::function<void()> act;
        int wait = 0;
    };
    void _run_warm_step(size_t index);
    void _warm_mark(const std::string &label);
    void _warm_finish();

    // A window kept while closed, with the parts the open window is made of.
    struct ParkedWindow {
        std::unique_ptr<Node> overlay;
        NodeRef frame, panel, column, header, title_text, close, scroll, box;
        std::string title;
        std::function<void()> back;
        std::string key;
    };
    std::map<std::string, ParkedWindow, std::less<>> _window_park;
    ActiveGameModal _active_modal;
    // The icon explanations of open windows, two frames after they open.
    icon_explain::PassQueue _window_icon_passes;

    struct PageCacheEntry {
        std::string key, shape;
        std::vector<NodeRef> nodes, header;
        std::map<std::string, NodeRef> refs;
        std::map<std::string, std::vector<NodeRef>> lists;
        TextureRef backdrop;
        Color backdrop_tint;
    };
    struct PageRef {
        std::string name;
        std::function<Node *()> get;
        std::function<void(Node *)> set;
    };
    std::map<int, PageCacheEntry> _page_cache;
    struct PageList {
        std::string name;
        std::function<std::vector<Node *>()> get;
        std::function<void(const std::vector<Node *> &)> set;
    };
    std::vector<PageRef> _page_refs;
    std::vector<PageList> _page_lists;
    template <class T> void _page_ref(const char *name, T *&field) {
        register_page_ref(
            name, [&field] { return static_cast<Node *>(field); },
            [&field](Node *node) { field = dynamic_cast<T *>(node); });
    }
    template <class T> void _page_list(const char *name, std::vector<T *> &field) {
        register_page_list(
            name, [&field] { return std::vector<Node *>(field.begin(), field.end()); },
            [&field](const std::vector<Node *> &nodes) {
                field.clear();
                for (Node *node : nodes)
                    if (auto *t = dynamic_cast<T *>(node))
                        field.push_back(t);
            });
    }
    int _built_page_index = -1, _built_page_slot = -1;
    std::string _built_page_key, _built_page_shape;
    bool _page_restored = false;
    std::vector<NodeRef> _restored_header;
    bool _page_cache_debug = false;
    bool _prewarm_requested = false;
    NodeRef _sticky_header;

    NodeRef _menu_background;
    std::shared_ptr<Tween> _page_fade;
    bool _shop_tab_chosen = false;
    std::map<std::string, StyleBoxRef, std::less<>> _relic_button_styles;
    std::map<std::string, TextureRef, std::less<>> _relic_glyphs;

    std::vector<WarmStep> _warm_steps;
    std::function<void()> _warm_done;
    NodeRef _warm_cover;
    double _warm_t0 = 0;
    double _warm_step_start = 0;
    int _warm_marks = 0;
};
