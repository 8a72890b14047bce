// The game screen's own start-up, navigation, creation styling and buttons.

#include "shell/atlas_main.h"
#include "screens/adventure/adventure_story_map.h"

#include "base/format.h"
#include "cloud/plugin.h"
#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "presentation/atlas_audio.h"
#include "presentation/battle_view.h"
#include "presentation/battle_view_leaf.h"
#include "screens/cloud/battle_side_hud.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/community_button.h"
#include "screens/cloud/play_review_ui.h"
#include "screens/cloud/play_update_ui.h"
#include "screens/equipment/best_gear_prompt.h"
#include "screens/events/event_button.h"
#include "screens/events/novice_diary_button.h"
#include "screens/quests/guide_button.h"
#include "screens/quests/guide_tracker.h"
#include "screens/rewards/ad_items_button.h"
#include "screens/rewards/mail_button.h"
#include "screens/rewards/offline_reward_button.h"
#include "screens/rewards/play_chest_button.h"
#include "screens/rewards/rewards_hub_button.h"
#include "screens/shop/offer_hud_button.h"
#include "screens/skills/skill_menu_chrome.h"
#include "screens/trials/errand_button.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "shell/attendance_prompt.h"
#include "shell/pages/shop_page.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/ad_gold_hud.h"
#include "ui/buff_tray.h"
#include "ui/button_skin_v2.h"
#include "ui/gear_category_chrome.h"
#include "ui/hud_fold_button.h"
#include "ui/hud_gauges.h"
#include "ui/icon_fill.h"
#include "ui/power_saving_button.h"
#include "ui/quest_button.h"
#include "ui/relic_menu_controls.h"
#include "ui/render_warmup.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>

namespace {

constexpr int ROUTE_GEAR = 1, ROUTE_SKILLS = 2, ROUTE_HERO = 5, ROUTE_SHOP = 7;

void walk_images(Node &node, std::vector<TextureRect *> &out) {
    for (Node *child : node.children()) {
        if (auto *image = dynamic_cast<TextureRect *>(child))
            out.push_back(image);
        walk_images(*child, out);
    }
}

struct Glyph {
    std::string_view caption;
    std::string_view glyph;
};
// The dock's captions carry their glyph at the left; action captions carry one too.
constexpr Glyph NAV_GLYPHS[] = {
    {"BATTLE", "battle"}, {"GEAR", "gear"}, {"SKILLS", "skills"}, {"FORGE", "forge"}, {"GOALS", "goals"}};
constexpr Glyph ACTION_GLYPHS[] = {
    {"EQUIPMENT", "gear"},      {"SKILL TREE", "tree"},      {"OPEN BAG", "bag"},
    {"STAGE MAP", "map"},       {"AWAKEN THE SEAL", "seal"}, {"SAVE", "save"},
    {"CLAIM REWARDS", "claim"}, {"CLAIM LOOT", "claim"},     {"INSPECT LOOT", "inspect"},
    {"LOCK / PROTECT", "lock"}, {"UNLOCK", "lock"},          {"RESET POINTS · FREE", "retry"}};

} // namespace

AtlasMain::AtlasMain(HostServices services) : MainScreen(std::move(services)) {
    kit_.dress_button = [this](Button &button, const std::string &caption, Color accent) {
        _dress_button(button, caption, accent);
    };
    // The host's references into the battle page, put back when the page comes from the cache.
    _page_ref("_battle_space", _battle_space);
    _page_ref("_stage_number", _stage_number);
    _page_ref("_stage_title", _stage_title);
    _page_ref("_stage_detail", _stage_detail);
    _page_ref("_stage_cast", _stage_cast);
    _page_ref("_encounter_gauges", _encounter_gauges);
    _page_ref("_encounter_quit", _encounter_quit);
    _page_ref("_timed_status", _timed_status);
    _page_ref("_battle_auto", _battle_auto);
    _page_ref("_battle_level", _battle_level);
    _page_ref("_battle_xp", _battle_xp);
    _page_ref("_reward_retry_button", _reward_retry_button);
    _page_ref("_ad_gold_hud", _ad_gold_hud);
    _page_list("_skill_buttons", _skill_buttons);
    _page_list("_skill_labels", _skill_labels);
}

AtlasMain::~AtlasMain() {
    if (tree() && tree()->service<ActiveGameModal>() == &_active_modal)
        tree()->set_service<ActiveGameModal>(nullptr);
}

TextureRect *AtlasMain::menu_background() const {
    return _menu_background.as<TextureRect>();
}

std::unique_ptr<BattleView> AtlasMain::_create_battle_view() {
    return make_leaf_battle_view();
}

void AtlasMain::_create_audio() {
    // Variant and pitch draw from the device's randomness, never from the saved game generator.
    std::random_device device;
    const uint64_t seed = (uint64_t(device()) << 32) ^ device();
    audio = make_child<AtlasAudio>(tree()->service<AudioEngine>(), services_.pack, services_.clock,
                                   tree()->platform().headless(), seed, thread_load::of(tree()));
}

// Run once, at the start-up's first wait or its end, whichever comes first.
void AtlasMain::_host_additions() {
    _show_menu_backdrop(!_started);
    if (game() && audio) {
        // Nothing is loaded yet at the first wait: the defaults, until the settings are applied.
        audio->configure(_audio_settings());
        audio->suspend(_suspended);
    }
    ad_service::boot(*this);
    play_update_ui::boot(*this);
    play_review_ui::boot(*this);
    std::vector<TextureRect *> images;
    walk_images(*this, images);
    for (TextureRect *image : images)
        icon_fill::watch(*image);
    exited.connect([this] { _free_page_cache(); });
    tree()->set_service<ActiveGameModal>(&_active_modal);
    _page_cache_debug = std::getenv("MORVANE_PAGE_CACHE_DEBUG") != nullptr;
    if (_may_warm())
        add_child(std::make_unique<RenderWarmup>(screen_content()));
    // The better-gear offer and its auto-cast drawer over the fight's corner.
    BestGearPrompt::install(*this);
    // The battle HUD's widgets over the fight: the spirit chips and doors, and the boost tray.
    auto side_hud = std::make_unique<BattleSideHud>();
    side_hud->setup(*this);
    add_child(std::move(side_hud));
    auto tray = std::make_unique<BuffTray>();
    tray->setup(*this);
    add_child(std::move(tray));
    power_saving_button::setup(*this);
    // The guide quest's card, above the better-gear offer, before the guide button.
    GuideTracker::setup(*this);
    // The monthly event first: it advances the event before the others look at the game.
    hud_entry::setup<EventButton>(*this);
    // The quest board, the task rewards and the raven errands, under the saver button.
    hud_entry::setup<QuestButton>(*this);
    hud_entry::setup<GuideButton>(*this);
    hud_entry::setup<ErrandButton>(*this);
    hud_entry::setup<NoviceDiaryButton>(*this);
    // The offer button, which also opens queued offer popups at a calm moment of field play.
    hud_entry::setup<OfferHudButton>(*this);
    // Friends: the invite, share and community offers, while one of them is open.
    community_button::setup(*this);
    // The rewards: the hub, the play chest, the blessings, the mail poller and the offline earnings,
    // and the check-in prompt.
    hud_entry::setup<RewardsHubButton>(*this);
    hud_entry::setup<PlayChestButton>(*this);
    hud_entry::setup<AdItemsButton>(*this);
    mail_button::setup(*this);
    hud_entry::setup<OfflineRewardButton>(*this);
    AttendancePrompt::setup(*this);
    // The side icons' drawer button, its work after theirs in each frame.
    hud_fold_button::setup(*this);
    // The chat strip at the bottom of the arena; it shows while an account is signed in.
    chat_panel::install_strip(*this);
}

void AtlasMain::_show_menu_backdrop(bool on) {
    if (TextureRect *backdrop = menu_background())
        backdrop->set_visible(on);
}

void AtlasMain::_navigate(int index) {
    // The Map route shows the story map over the page it leaves as it is; any other route leaves an
    // idle map first.
    if ((index == AdventureStoryMap::ROUTE || index == 4) && _started) {
        play_ui_cue("ui_tab");
        if (!AdventureStoryMap::reattach(*this))
            AdventureStoryMap::open(*this);
        if (_page)
            _fade_page_in();
        return;
    }
    if (AdventureStoryMap *map = AdventureStoryMap::on(*this); map && !map->_holding)
        map->leave();
    const int before = _page_index;
    if (index == ROUTE_SHOP && before != ROUTE_SHOP)
        _shop_first_tab();
    MainScreen::_navigate(index);
    _show_menu_backdrop(!_started);
    // On the request, so the map route, which opens the map without switching pages, fades too.
    if (index != before && _started && _page)
        _fade_page_in();
}

void AtlasMain::_open_equipment_category(std::string_view category) {
    if (category == "weapon" || category == "accessory")
        _collection_category = std::string(category);
    // The category is read when the page is built.
    clear_page_signature();
    _navigate(ROUTE_GEAR);
}

// A route to a named tab is the player's choice: the first entry's switch to the packs leaves it.
void AtlasMain::_open_shop(std::string_view tab, std::string_view sub) {
    shop.tab = std::string(tab);
    if (!sub.empty())
        shop.sub = std::string(sub);
    _shop_tab_chosen = true;
    clear_page_signature();
    if (_page_index == ROUTE_SHOP) {
        // Already on the shop: the tab still changes with its cue.
        play_ui_cue("ui_tab");
        _rebuild_page();
    } else {
        _navigate(ROUTE_SHOP);
    }
}

int AtlasMain::_shown_route() const {
    // A live map over the page is the open route; a parked one is off the host.
    if (const AdventureStoryMap *map = AdventureStoryMap::on(const_cast<AtlasMain &>(*this));
        map && map->parent() == this)
        return AdventureStoryMap::ROUTE;
    return MainScreen::_shown_route();
}

void AtlasMain::_fade_page_in() {
    if (_page_fade)
        _page_fade->kill();
    _page->set_modulate(_page->modulate().with_alpha(0));
    Control *page = _page;
    _page_fade = tree()->create_tween(*page);
    _page_fade->property([page] { return double(page->modulate().a); },
                         [page](double a) { page->set_modulate(page->modulate().with_alpha(float(a))); }, 1.0,
                         PAGE_FADE_SECONDS);
}

void AtlasMain::_shop_first_tab() {
    if (_shop_tab_chosen || !_started || !game() || game()->state().empty())
        return;
    if (shop.tab != shop_page::DEFAULT_TAB)
        return;
    if (!tutorial_director_ui::active_id(*this).empty())
        return;
    if (offers::timed_active(*game()).empty())
        return;
    _shop_tab_chosen = true;
    shop.tab = "packs";
}

void AtlasMain::_show_creation(bool corrupt) {
    MainScreen::_show_creation(corrupt);
    NodeRef window(overlay());
    tree()->defer(this, [this, window] { _style_bearer_creation(window); });
    _show_menu_backdrop(true);
}

void AtlasMain::_style_bearer_creation(const NodeRef &window) {
    auto *surface = window.as<Control>();
    if (!surface || surface != overlay() || surface->queued_for_freeing())
        return;
    relic_menu_controls::apply(window);
    skills_density_layout::apply(*surface);
}

void AtlasMain::_start_new(std::string_view gender, std::string_view class_id, std::string_view nickname) {
    MainScreen::_start_new(gender, class_id, nickname);
    _show_menu_backdrop(!_started);
}

void AtlasMain::_show_skill_slots(std::string_view id) {
    MainScreen::_show_skill_slots(id);
    if (Control *open = overlay(); open && open->name() == "LiveSkillSlotAssignment")
        skills_density_layout::apply(*open);
}

void AtlasMain::_apply_menu_material(const NodeRef &surface_ref, int route) {
    auto *surface = surface_ref.as<Control>();
    if (!surface || surface->queued_for_freeing() || !surface->inside_tree() || _page_index != route)
        return;
    const bool window = surface == overlay();
    if (surface != _page && !window)
        return;
    // Windows that dress their own controls keep them.
    if (window && _modal_box && (_modal_box->has_meta("window_kit") || _modal_box->has_meta("own_controls")))
        return;
    if (route == ROUTE_HERO)
        relic_menu_controls::reset_targets(surface_ref, window);
    else
        relic_menu_controls::apply(surface_ref, "");
    if (route == ROUTE_GEAR && !window)
        gear_category_chrome::install(*surface);
    if (route == ROUTE_SKILLS) {
        skill_menu_chrome::install(*surface);
        skills_density_layout::apply(*surface);
        if (VBoxContainer *chrome = panel_battle_chrome())
            skills_density_layout::apply(*chrome);
        if (_context_arena)
            if (auto *automatic = dynamic_cast<Control *>(_context_arena->find("PanelBattleAuto")))
                skills_density_layout::apply_control(*automatic);
    }
}

// ---- Buttons ----

std::string_view AtlasMain::glyph_of(std::string_view caption, bool *navigation) {
    for (const Glyph &g : NAV_GLYPHS)
        if (g.caption == caption) {
            if (navigation)
                *navigation = true;
            return g.glyph;
        }
    if (navigation)
        *navigation = false;
    for (const Glyph &g : ACTION_GLYPHS)
        if (g.caption == caption)
            return g.glyph;
    return {};
}

void AtlasMain::_dress_button(Button &button, const std::string &caption, Color accent) {
    button.set_filter(CanvasItem::FilterMode::Nearest);
    if (UiContext *context = ui())
        if (FontRef font = context->default_font())
            button.add_theme_font_override("font", font);
    ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr;
    if (button_skin_v2::available(files)) {
        button_skin_v2::apply(*this, button, files, accent == widgets::EDGE ? "iron" : "warm");
    } else {
        for (std::string_view state : {"normal", "hover", "pressed", "disabled", "focus"})
            button.add_theme_stylebox_override(state, _relic_style(state));
        button.add_theme_stylebox_override("hover_pressed", _relic_style("pressed"));
        button.add_theme_color_override("font_color", BUTTON_TEXT);
        button.add_theme_color_override("font_disabled_color", BUTTON_TEXT_DISABLED);
        button.add_theme_color_override("font_outline_color", BUTTON_OUTLINE);
        button.add_theme_constant_override("outline_size", BUTTON_OUTLINE_SIZE);
    }
    button.add_theme_color_override("icon_disabled_color", ICON_DISABLED);
    button.add_theme_constant_override("h_separation", ICON_GAP);
    button.add_theme_constant_override("icon_max_width", ICON_MAX);
    bool navigation = false;
    const std::string_view glyph = glyph_of(caption, &navigation);
    if (glyph.empty())
        return;
    // A glyph missing on both paths leaves the caption alone.
    TextureRef picture = _relic_glyph(glyph);
    if (!picture)
        return;
    button.set_icon(picture);
    if (navigation) {
        button.add_theme_constant_override("icon_max_width", NAV_ICON_MAX);
        button.add_theme_constant_override("h_separation", NAV_ICON_GAP);
    }
    return;
}

// The relic pictures are not packaged; a texture box without its picture would leave the button
// without a frame, so a missing picture takes the drawn plate of the same state.
StyleBoxRef AtlasMain::_relic_style(std::string_view state) {
    if (auto it = _relic_button_styles.find(state); it != _relic_button_styles.end())
        return it->second;
    StyleBoxRef style;
    ResourceCache *resources = tree() ? tree()->service<ResourceCache>() : nullptr;
    const std::string path = ::fill(RELIC_BUTTON, {std::string(state)});
    if (resources && resources->exists(path))
        if (TextureRef picture = resources->texture(path)) {
            auto box = std::make_shared<StyleBoxTexture>();
            box->texture = picture;
            box->texture_margins = Sides(24, 24, 24, 24);
            box->set_content_margins(Sides(10, 12, 10, 12));
            box->draw_center = state != "focus";
            style = box;
        }
    if (!style)
        style = button_skin_v2::box("iron", state);
    _relic_button_styles.emplace(std::string(state), style);
    return style;
}

TextureRef AtlasMain::_relic_glyph(std::string_view name) {
    if (auto it = _relic_glyphs.find(name); it != _relic_glyphs.end())
        return it->second;
    TextureRef picture;
    if (ResourceCache *resources = tree() ? tree()->service<ResourceCache>() : nullptr)
        for (const char *pattern : {GLYPH_PIXEL, GLYPH_VECTOR}) {
            const std::string path = ::fill(pattern, {std::string(name)});
            if (resources->exists(path) && (picture = resources->texture(path)))
                break;
        }
    _relic_glyphs.emplace(std::string(name), picture);
    return picture;
}

// ---- Shell ----

void AtlasMain::_build_shell() {
    MainScreen::_build_shell();
    links_.push_back(tree()->frame_drawn.connect([this] {
        _window_icon_passes.frame_drawn([this](const Node &window) { return &window == overlay(); });
    }));
    for (Button *b : _nav) {
        b->add_theme_font_size_override("font_size", DOCK_FONT);
        b->add_theme_constant_override("outline_size", DOCK_OUTLINE);
    }
    _fit_nav_captions();
    auto band = std::make_unique<PanelContainer>(STICKY_HEADER);
    band->set_mouse_filter(MouseFilter::Ignore);
    auto plain = ui_kit::flat(STICKY_FILL, Color(0, 0, 0, 0), 0, 0);
    plain->set_content_margins(Sides(0, 2, 0, 4));
    band->add_theme_stylebox_override("panel", plain);
    auto *rows = band->make_child<VBoxContainer>(STICKY_ROWS);
    rows->add_theme_constant_override("separation", 4);
    band->set_visible(false);
    // Directly above the scroll area's panel in the shell's column.
    Node *scroll_panel = _scroll->parent();
    const int at = scroll_panel && scroll_panel->parent() == _root_box ? scroll_panel->index() : -1;
    Node *added = _root_box->add_child(std::move(band));
    _sticky_header = NodeRef(added);
    if (at >= 0)
        _root_box->move_child(added, at);
}

// ---- The leaf steps around the combat-event router ----

std::string AtlasMain::attacker_sound(const Enemy &enemy) {
    if (enemy.boss)
        return "boss_impact";
    if (enemy.id == "enemy_mire_mudjaw")
        return "hound_bite";
    switch (enemy.type) {
    case EnemyKind::Fast:
        return "hound_bite";
    case EnemyKind::Tank:
        return "stone_impact";
    case EnemyKind::Ranged:
        return "lantern_cast";
    default:
        return "bone_step";
    }
}

void AtlasMain::_combat_event(const CombatEvent &event) {
    if (const auto *contact = std::get_if<NormalAttackContactEvent>(&event); contact && _battle)
        _battle->note_normal_contact(*contact);
    // With the atlas mixer, a blow on the hero sounds as the creature that struck it and starts its
    // attack there; a dark hit with a minion out is the minion's.
    auto *atlas = dynamic_cast<AtlasAudio *>(audio);
    const auto *hit = std::get_if<HitEvent>(&event);
    if (hit && game() && atlas) {
        const CombatState &c = game()->combat();
        if (hit->is_hero()) {
            const std::string &source = hit->source_uid;
            auto it = std::find_if(c.enemies.begin(), c.enemies.end(),
                                   [&](const Enemy &e) { return !source.empty() && e.uid == source; });
            if (it != c.enemies.end()) {
                if (_battle)
                    _battle->play_enemy_attack(source);
                atlas->next_event_sound = attacker_sound(*it);
            }
        } else if (hit->element == "dark" && hit->normal_action_uid.empty() && !c.minion.empty()) {
            if (_battle)
                _battle->play_minion_attack();
            atlas->next_event_sound = "wraith_hit";
        }
    }

    MainScreen::_combat_event(event);

    if (const auto *death = std::get_if<DeathEvent>(&event); death && !death->is_hero) {
        if (_battle)
            _battle->play_death(*death);
        if (audio)
            audio->play_sound("enemy_death");
    }
}
