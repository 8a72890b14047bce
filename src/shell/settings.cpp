// The settings window, the settings kept in the saved state and applying them.

#include "base/big_number.h"
#include "base/log.h"
#include "cloud/cloud_sync.h"
#include "engine/platform.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "rewards/offline_reward.h"
#include "save/game_saver.h"
#include "screens/cloud/account_card_ui.h"
#include "screens/cloud/invite_ui.h"
#include "screens/cloud/play_review_ui.h"
#include "screens/shop/ad_service_ui.h"
#include "screens/tutorial/help_library_ui.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_library_ui.h"
#include "shell/main_screen.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/i18n_ui.h"
#include "ui/proto_audio.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

// One on/off row of the window. The key serves twice, as the entry in the saved settings and as
// the tail of the control's node name, so renaming it loses the player's stored choice. The
// fallback is what the row shows when the state holds no bool under that key.
struct Toggle {
    const char *key;
    const char *caption;
    bool fallback;
};
// The fallbacks for low-level readers are written again where they are used:
// abbreviate_large_numbers in _apply_settings and battery_saver in wanted_frame_rate. Change both
// places together, or the window will show one default while the game runs on another.
constexpr Toggle DISPLAY[] = {{"low_effects", "Low effects", false},
                              {"battery_saver", "Battery saver (30 FPS)", false},
                              {"damage_numbers", "Damage numbers", true},
                              {"screen_shake", "Screen shake", true},
                              {"vibration", "Vibration", false},
                              {"abbreviate_large_numbers", "Abbreviate large numbers", true}};
// Both defaults are repeated in _audio_settings and must agree with it.
constexpr Toggle SOUND[] = {{"sound", "Sound", true}, {"music", "Music", true}};
struct Volume {
    const char *key;
    const char *label;
    double fallback;
};
// The order here is the order of the rows. The two fallbacks appear again in _audio_settings, so a
// fresh save plays at the level the window shows only while the numbers match.
constexpr Volume VOLUMES[] = {{"effects_volume", "Sound volume", 0.65},
                              {"music_volume", "Music volume", 0.45}};
constexpr double VOLUME_STEP = 0.1;
constexpr const char *GUEST_SAVE_NOTE = "Playing as a guest: your progress is saved on this phone only.";

// Returns a reference, so the empty case needs a dictionary that outlives the call; the static one
// serves a null game, a state without settings and a settings entry that is not an object. Readers
// can then look up keys without testing for any of these.
const Dict &settings_of(const GameState *game) {
    static const Dict none;
    if (!game)
        return none;
    const Value *s = game->state().if_contains("settings");
    return s && s->is_object() ? s->get_object() : none;
}

// A key missing from an older save reads as its default.
bool setting_flag(const GameState *game, const char *key, bool fallback) {
    const Value *v = settings_of(game).if_contains(key);
    return v && v->is_bool() ? v->get_bool() : fallback;
}

// A volume is a finite real in 0..1; anything else reads as the default.
double setting_volume(const GameState *game, const char *key, double fallback) {
    const Dict &settings = settings_of(game);
    const Value *v = settings.if_contains(key);
    // Saves from before the effects volume had its own key kept it as the sound volume.
    if (!v && std::string_view(key) == "effects_volume")
        v = settings.if_contains("sound_volume");
    // Out-of-range values are not clamped: a stored 1.5 gives the fallback, not 1.0. The finite
    // test also turns away NaN and infinity before they can reach the audio.
    std::optional<double> d = v ? json::number_of(*v) : std::nullopt;
    return d && std::isfinite(*d) && *d >= 0.0 && *d <= 1.0 ? *d : fallback;
}

} // namespace

// Edits the live state first and then asks the game to commit it, handing over the earlier
// snapshot. Returns false when there is no state to change or the commit fails; callers in this
// window ignore the result and redraw from the state instead.
bool MainScreen::_change_setting(const std::string &key, Value value) {
    if (!game() || game()->state().empty())
        return false;
    // Taken before the edit below, since a snapshot made later would already contain the new value
    // and could not serve as the previous state.
    Dict previous = game()->path_transaction_snapshot();
    // Indexing creates the entry when it is missing, and the check after it replaces anything that
    // is not an object, so get_object is valid on the line that writes the key.
    Value &settings = game()->state()["settings"];
    if (!settings.is_object())
        settings = Dict();
    settings.get_object()[key] = std::move(value);
    const bool ok = game()->commit_path_transaction(std::move(previous));
    if (!ok) {
        const std::string &error = game()->saver().last_error();
        _toast_message(error.empty() ? "Settings could not be saved." : error);
        play_ui_cue("error");
    }
    // Runs after a failed commit as well, so the number format, frame cap and audio follow
    // whatever the state holds at that point, not the value that was asked for.
    _apply_settings();
    return ok;
}

// Pushes the saved settings into the parts that keep their own copy. Only number format, frame
// rate and audio are pushed here; it can be called repeatedly, and with no game it applies the
// defaults.
void MainScreen::_apply_settings() {
    BigNumber::abbreviate = setting_flag(game(), "abbreviate_large_numbers", true);
    _apply_frame_cap();
    if (audio)
        audio->configure(_audio_settings());
}

AudioSettings MainScreen::_audio_settings() const {
    return AudioSettings{setting_flag(game(), "sound", true), setting_flag(game(), "music", true),
                         setting_volume(game(), "music_volume", 0.45),
                         setting_volume(game(), "effects_volume", 0.65)};
}

// The lowest rate wins: 15 while the power saving overlay is up, whatever the saver setting says,
// then 30 with the battery saver on, otherwise 60. Before the game has started the saver setting
// is not consulted, so the rate is 60 unless the overlay is present.
int MainScreen::wanted_frame_rate() const {
    int fps = _started && setting_flag(game(), "battery_saver", false) ? 30 : 60;
    if (find_child("PowerSavingOverlay"))
        fps = 15;
    return fps;
}

// The platform's limit is written only when the wanted rate changes. It is always the wanted rate,
// never "none" on a display that claims vertical sync near it: the frame pacer leaves the wait to
// vsync itself, and only while it sees vsync really holding (some drivers claim it and never wait).
void MainScreen::_apply_frame_cap() {
    // Leaves before the written rate is remembered, so a call made outside the tree does not stop
    // a later one from setting the cap.
    if (!tree())
        return;
    const int fps = wanted_frame_rate();
    if (fps == _frame_cap_written)
        return;
    _frame_cap_written = fps;
    tree()->platform().set_frame_cap(fps);
}

// Builds the whole window from the saved state each time; rows are not updated in place. A change
// therefore goes through _change_setting and then _refresh_settings_window, which calls this
// again.
void MainScreen::_show_settings() {
    VBoxContainer *box = _modal("SETTINGS");
    box->set_meta("window_kit", true);
    _settings_open = true;
    // Without a started game there is no state to store a choice in, so the window offers only the
    // way to a character and none of the rows below.
    if (!_started || !game() || game()->state().empty()) {
        auto choose = widgets::button(
            kit(), "CHOOSE CHARACTER", [this] { _show_creation(false); }, ui_kit::GOLD);
        choose->set_name("SettingsChooseCharacter");
        box->add_child(std::move(choose));
        return;
    }
    auto section = [&](const char *title) {
        auto l = ui_kit::label(*this, title, ui_kit::FONT_HEADER, ui_kit::GOLD);
        box->add_child(std::move(l));
    };
    auto toggle = [&](const Toggle &t) {
        auto *c = box->make_child<CheckBox>(std::string("Setting_") + t.key, t.caption);
        c->set_custom_minimum_size({0, ui_kit::CONTROL});
        // Set without the signal, because filling in the box is not a choice by the player and
        // must not start a save.
        c->set_pressed_no_signal(setting_flag(game(), t.key, t.fallback));
        const std::string key = t.key;
        c->toggled.connect([this, key](bool on) {
            play_ui_cue("click");
            _change_setting(key, on);
            _refresh_settings_window();
        });
    };
    section("DISPLAY");
    for (const Toggle &t : DISPLAY)
        toggle(t);
    section("SOUND");
    for (const Toggle &t : SOUND)
        toggle(t);
    for (const auto &volume : VOLUMES) {
        const std::string key = volume.key;
        auto *row = box->make_child<HBoxContainer>("Setting_" + key);
        auto caption = ui_kit::label(*this, volume.label, ui_kit::FONT_BODY);
        caption->set_h_size_flags(EXPAND_FILL);
        row->add_child(std::move(caption));
        // The buttons work from this captured value rather than reading the state again, which
        // holds because each press rebuilds the row with a new one.
        const double now = setting_volume(game(), key.c_str(), volume.fallback);
        auto step = [this, key, now](double by) {
            // Rounding to tenths keeps repeated steps from gathering floating-point error and
            // pulls odd values onto the grid. From the default 0.65, plus gives 0.75, then 7.5
            // rounds to 8 and 0.8 is stored; minus gives 0.55 and lands on 0.6. The clamp holds
            // the ends: 1.0 plus a step is 1.1 and stays 1.0.
            const double next = std::clamp(std::round((now + by) * 10.0) / 10.0, 0.0, 1.0);
            _change_setting(key, next);
            _refresh_settings_window();
        };
        auto down = widgets::button(kit(), "-", [step] { step(-VOLUME_STEP); });
        down->set_name("Down");
        down->set_custom_minimum_size({ui_kit::CONTROL, ui_kit::CONTROL});
        row->add_child(std::move(down));
        // Rounded, not cut off: 0.29 times 100 is slightly under 29 in floating point and would
        // otherwise read 28%.
        auto value =
            ui_kit::label(*this, std::to_string(int(std::lround(now * 100))) + "%", ui_kit::FONT_BODY);
        value->set_name("Value");
        value->set_auto_translate(AutoTranslate::Off);
        row->add_child(std::move(value));
        auto up = widgets::button(kit(), "+", [step] { step(VOLUME_STEP); });
        up->set_name("Up");
        up->set_custom_minimum_size({ui_kit::CONTROL, ui_kit::CONTROL});
        row->add_child(std::move(up));
    }
    if (I18nUi *language = tree()->service<I18nUi>()) {
        auto *row = box->make_child<HBoxContainer>("Setting_language");
        auto caption = ui_kit::label(*this, "Language", ui_kit::FONT_BODY);
        caption->set_h_size_flags(EXPAND_FILL);
        row->add_child(std::move(caption));
        // Each language is named in itself, whatever the one shown.
        auto pick = widgets::button(kit(), std::string(i18n::display_name(language->current())), [this] {
            play_ui_cue("click");
            _show_language_list();
        });
        pick->set_name("LanguagePicker");
        pick->set_auto_translate(AutoTranslate::Off);
        pick->set_custom_minimum_size({240, ui_kit::CONTROL});
        row->add_child(std::move(pick));
    }
    // This container, the guest note and the extras are added in the order they appear on screen.
    // The account code fills both containers afterwards, so its rows end up on either side of the
    // note; without a cloud node they stay empty.
    auto *cloud_section = box->make_child<VBoxContainer>("CloudSection");
    auto note = ui_kit::label(*this, GUEST_SAVE_NOTE, ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("GuestSaveNote");
    note->set_autowrap(TextWrap::WordSmart);
    note->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(note));
    auto *extras = box->make_child<VBoxContainer>("AccountExtras");
    if (_cloud)
        account_card_ui::build_settings_section(
            *this, *_cloud, *cloud_section, *extras,
            {setting_flag(game(), "notifications", true), [this](bool on) {
                 play_ui_cue("click");
                 _change_setting("notifications", on);
                 _refresh_settings_window();
             }});
    auto rate = widgets::button(kit(), "RATE THE GAME", [this] { play_review_ui::rate(*this); });
    rate->set_name("SettingsRate");
    box->add_child(std::move(rate));
    _community_rows(*box);
    invite_ui::settings_row(*this, *box);
    tutorial_director_ui::settings_row(*this, *box);
    tutorial_library_ui::settings_entry(*this, *box);
    ad_service_ui::privacy_row(*this, *box);
    auto help = widgets::button(kit(), "HELP", [this] { help_library_ui::open(*this); });
    help->set_name("SettingsHelp");
    box->add_child(std::move(help));
    auto quit = widgets::button(
        kit(), "QUIT GAME", [this] { _show_quit_confirm(); }, ui_kit::RED);
    quit->set_name("QUIT GAME");
    box->add_child(std::move(quit));
    auto version = ui_kit::label(*this, "Version " + services_.version, ui_kit::FONT_SMALL, ui_kit::MUTED);
    version->set_name("SettingsVersion");
    version->set_auto_translate(AutoTranslate::Off);
    // The pointer is kept because ownership has moved into the box, and the developer hook still
    // needs the label.
    auto *version_line = static_cast<Label *>(box->add_child(std::move(version)));
    if (_developer && _developer->version_line)
        _developer->version_line(*this, version_line);
    // Has to come after the note is in the box, since it finds it by name; until then the note has
    // its default visibility.
    sync_guest_note();
}

void MainScreen::_show_language_list() {
    I18nUi *language = tree()->service<I18nUi>();
    if (!language)
        return;
    VBoxContainer *box = _modal("LANGUAGE");
    box->set_meta("window_kit", true);
    // Going back from the list returns to the settings window.
    _modal_back = [this] { _show_settings(); };
    for (const i18n::Language &choice : i18n::LANGUAGES) {
        const std::string code(choice.code);
        auto row = widgets::button(
            kit(), std::string(choice.name),
            [this, code] {
                play_ui_cue("click");
                // The service is looked up again at the press instead of using the pointer from
                // when the list was built.
                if (I18nUi *now = tree()->service<I18nUi>())
                    now->apply(code, true);
                // The next push registration carries the new language.
                if (CloudSync *cloud = cloud_sync())
                    cloud->social().refresh_push_language(code);
                // Deferred so that the list is not replaced while the handler of one of its own
                // buttons is still running.
                tree()->defer(this, [this] { _show_settings(); });
            },
            code == language->current() ? ui_kit::GOLD : widgets::EDGE);
        row->set_name("Language_" + code);
        row->set_auto_translate(AutoTranslate::Off);
        box->add_child(std::move(row));
    }
}

// Asked again whenever the account's status moves while the window is open, and when a kept window
// is shown again: the cloud node answers for the account as it stands now.
void MainScreen::sync_guest_note() {
    if (!_settings_open || _overlay_title != "SETTINGS" || !_modal_box)
        return;
    const bool linkable = _cloud && _cloud->can_link();
    // The window shown before a game has started has no note, so the lookup may find nothing and
    // the cast then gives null.
    if (auto *note = dynamic_cast<CanvasItem *>(_modal_box->find("GuestSaveNote")))
        note->set_visible(linkable);
}

// Shown again so each toggle reads what the saved state holds after the change (or its rollback).
void MainScreen::_refresh_settings_window() {
    if (!_settings_open || _overlay_title != "SETTINGS")
        return;
    // The window is checked again when the deferred call runs, because the player may have closed
    // it or opened another one in between. The title is compared too, so the settings do not push
    // aside a different window.
    tree()->defer(this, [this] {
        if (_settings_open && _overlay_title == "SETTINGS")
            _show_settings();
    });
}

void MainScreen::_show_offline() {
    if (!game())
        return;
    const Value *pending = game()->state().if_contains("offline_pending");
    if (!pending || !pending->is_object() || pending->get_object().empty())
        return;
    VBoxContainer *box = _modal("YOUR SEAL KEPT WATCH", true);
    box->set_name("OfflineReward");
    // What CLAIM pays, not the raw pending amounts: the claim takes its share of them.
    const Dict paid = offline_reward::amounts(pending->get_object(), 0);
    // How long the seal kept watch: the whole minutes the earnings count.
    const int64_t minutes = std::max<int64_t>(0, json::whole(pending->get_object(), "seconds") / 60);
    auto away = widgets::label(kit(), fill("Time away: %dh %dm", {minutes / 60, minutes % 60}),
                               ui_kit::FONT_BODY, ui_kit::MUTED);
    away->set_name("OfflineTimeAway");
    away->set_auto_translate(AutoTranslate::Off);
    box->add_child(std::move(away));
    std::string earned = "While you were away: +" + BigNumber::short_text(json::num(paid, "gold", 0.0)) +
                         " Gold, +" + BigNumber::short_text(json::num(paid, "xp", 0.0)) + " XP";
    // The Soul Splinters the claim pays, named like the claim's own message does.
    if (const double splinters = json::num(paid, "cubes", 0.0); splinters > 0)
        earned += ", +" + BigNumber::short_text(splinters) + " Soul Splinters";
    auto line = widgets::label(kit(), earned, ui_kit::FONT_BODY, ui_kit::BONE);
    line->set_name("OfflineAmounts");
    line->set_auto_translate(AutoTranslate::Off);
    line->set_autowrap(TextWrap::WordSmart);
    box->add_child(std::move(line));
    auto claim = widgets::button(kit(), "CLAIM", nullptr, ui_kit::GOLD);
    claim->set_name("OfflineClaim");
    claim->pressed.connect([this] {
        // The window closes after the attempt whatever _perform reports, as its result is not
        // looked at.
        _perform([this] { return game()->claim_offline(0); }, "reward");
        _close_modal();
    });
    box->add_child(std::move(claim));
    // The advert bonus, at once for an ad-free owner.
    auto bonus = widgets::button(kit(), offline_reward::bonus_caption(offers::ad_free(*game())), [this] {
        // The claim and the closing both sit in the callback, so until it is called the window
        // stays open with the plain CLAIM still on offer. The game is tested again inside, since
        // it may have gone by then.
        ad_service::show_at(*this, "offline_bonus", [this] {
            if (!game())
                return;
            _perform([this] { return game()->claim_offline(offline_reward::AD_BONUS_PERCENT); }, "reward");
            _close_modal();
        });
    });
    bonus->set_name("OfflineBonus");
    box->add_child(std::move(bonus));
}
