// The creation window "CHOOSE BEARER" and the start of a new character.

#include "base/log.h"
#include "engine/text_field.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/name_choice.h"
#include "game/player_profile.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/character_appearance_view.h"
#include "shell/main_screen.h"
#include "ui/relic_menu_controls.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Builds the window where a new player picks a gender, a starting class and an optional name, and
// then starts the character. The picks live in one shared Choice held by the button handlers; a
// tap writes its pick there and runs mark, which brings the previews and buttons in line with it.
// Choice also keeps plain pointers to widgets that the window owns, so they may be used only while
// the window stands. AWAKEN passes the picks to _start_new, which closes the window only after the
// game has accepted the new character.
struct Choice {
    std::string gender = "female";
    std::string class_id;
    std::vector<Button *> cards;
    std::vector<Button *> classes;
    std::vector<CharacterAppearanceView *> portraits;
};

// Starting classes (`tier` 0) in content order.
std::vector<std::pair<std::string, std::string>> starting_classes(const ContentDB &db) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &[id, row] : db.classes) {
        // A row without a tier reads as -1 and is left out, so a class must state tier 0 to be
        // offered.
        if (!row.is_object() || json::whole(row.get_object(), "tier", -1) != 0)
            continue;
        out.emplace_back(std::string(id), json::text(row.get_object(), "name_en", std::string(id)));
    }
    return out;
}

} // namespace

void MainScreen::_show_creation(bool corrupt) {
    if (!game() || !db_)
        return;
    VBoxContainer *box = _modal("CHOOSE BEARER");
    box->set_name("CreationWindow");
    // Before a character exists there is nothing behind the window to go back to: the back button
    // asks to quit, and staying brings the window back.
    _modal_back = [this, corrupt] { _show_quit_confirm([this, corrupt] { _show_creation(corrupt); }); };
    if (_modal_close)
        _modal_close->set_visible(false);
    // The flag also travels through the quit question, so the note is there again when the player
    // stays.
    if (corrupt) {
        auto note = widgets::label(
            kit(), "Your save could not be read. It was left untouched; a new bearer starts a new save.",
            ui_kit::FONT_BODY, ui_kit::RED);
        note->set_name("CorruptSaveNote");
        box->add_child(std::move(note));
    }
    // Shared, because the handlers that use it run after this function has returned.
    auto choice = std::make_shared<Choice>();
    auto mark = [this, choice] {
        auto *atlas = dynamic_cast<AtlasBattleView *>(battle_view());
        // The gender comes from each portrait and the class from the shared choice, so a class tap
        // redraws both bearers while a gender tap only moves the selection.
        for (CharacterAppearanceView *portrait : choice->portraits) {
            SnapshotHero identity;
            identity.gender = std::string(portrait->get_meta("gender").as_string());
            identity.class_id = choice->class_id;
            identity.weapon_type = "sword";
            identity.collection_weapon_art = "";
            portrait->set_appearance(atlas ? atlas->appearance_preview_data(identity) : AppearanceRecord{});
        }
        // The chosen card wears the kit's gold selection frame; a pressed plate alone barely shows.
        for (Button *b : choice->cards) {
            const bool chosen = b->get_meta("gender").as_string() == choice->gender;
            // A tap on the card already chosen toggles it off; setting the state here presses it
            // again, so one card stays selected. No signal is sent, since this runs inside the
            // buttons' own handlers.
            b->set_pressed_no_signal(chosen);
            relic_menu_controls::icon(*b, chosen);
        }
        for (Button *b : choice->classes)
            b->set_pressed_no_signal(b->get_meta("class_id").as_string() == choice->class_id);
    };
    // A screen short in our units (a tablet held upright) takes lower cards, so the whole window
    // still fits without scrolling; a phone keeps the full card.
    const float view_height = tree()->platform().view_size().y;
    // A view height of 1000 gives cards of 300; 800 would give 240 and is raised to 260; 1400
    // would give 420 and is cut to 360.
    const float card_height = std::clamp(std::floor(view_height * 0.3f), 260.0f, 360.0f);
    auto *cards = box->make_child<HBoxContainer>("BearerCards");
    cards->add_theme_constant_override("separation", ui_kit::GAP);
    for (auto [gender, caption] : {std::pair{"female", "IRA"}, std::pair{"male", "AREL"}}) {
        auto card = widgets::button(kit(), "", nullptr, ui_kit::GOLD);
        card->set_name(std::string("BearerCard_") + gender);
        card->set_toggle_mode(true);
        card->set_h_size_flags(EXPAND_FILL);
        card->set_custom_minimum_size({0, card_height});
        card->set_meta("gender", gender);
        // The bearer's look above the name; both let the tap through to the card.
        auto *face = card->make_child<VBoxContainer>("BearerFace");
        face->set_mouse_filter(MouseFilter::Ignore);
        face->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 8);
        auto *portrait = face->make_child<CharacterAppearanceView>(std::string("BearerPreview_") + gender);
        // Leaves 80 units of the card for the name and the insets: a card of 300 gets a portrait
        // of 220.
        portrait->set_custom_minimum_size({0, card_height - 80});
        portrait->set_h_size_flags(EXPAND_FILL);
        portrait->set_meta("gender", gender);
        choice->portraits.push_back(portrait);
        auto name = ui_kit::label(*this, caption, ui_kit::FONT_BODY, ui_kit::BONE);
        name->set_name(std::string("BearerName_") + gender);
        name->set_h_size_flags(EXPAND_FILL);
        name->set_horizontal_alignment(TextAlign::Center);
        ui_kit::as_name(*name);
        face->add_child(std::move(name));
        const std::string g = gender;
        card->pressed.connect([choice, g, mark] {
            choice->gender = g;
            mark();
        });
        choice->cards.push_back(static_cast<Button *>(cards->add_child(std::move(card))));
    }
    auto *classes = box->make_child<VBoxContainer>("ClassChoices");
    for (const auto &[id, name] : starting_classes(*db_)) {
        // The first starting class is chosen in advance, so AWAKEN works without a class tap. With
        // no starting class in the content, the id stays empty.
        if (choice->class_id.empty())
            choice->class_id = id;
        auto b = widgets::button(kit(), name, nullptr, ui_kit::STONE);
        b->set_name("Class_" + id);
        b->set_toggle_mode(true);
        b->set_meta("class_id", Value(id));
        const std::string cid = id;
        b->pressed.connect([choice, cid, mark] {
            choice->class_id = cid;
            mark();
        });
        choice->classes.push_back(static_cast<Button *>(classes->add_child(std::move(b))));
    }
    // Has to follow both loops, since it walks the lists they fill; it shows the default picks
    // before the first tap.
    mark();

    auto *field = box->make_child<TextField>("BearerName");
    field->set_max_length(16);
    field->set_placeholder("Name (optional)");
    field->set_custom_minimum_size({0, ui_kit::CONTROL});
    auto error = widgets::label(kit(), "", ui_kit::FONT_SMALL, ui_kit::RED);
    error->set_name("BearerNameError");
    auto *error_label = static_cast<Label *>(box->add_child(std::move(error)));
    auto start = widgets::button(kit(), "AWAKEN", nullptr, ui_kit::GOLD);
    start->set_name("AWAKEN");
    auto *awaken = static_cast<Button *>(box->add_child(std::move(start)));
    field->text_changed.connect([error_label, awaken](const std::string &text) {
        // The name is optional, so an empty field is no error and leaves AWAKEN enabled.
        const std::string why = text.empty() ? std::string() : player_profile::nickname_error(text);
        error_label->set_text(why);
        awaken->set_disabled(!why.empty());
    });
    awaken->pressed.connect([this, choice, field] {
        const std::string name = field->text();
        // Checked again at the press, so a bad name is stopped here even if the button was not
        // disabled.
        if (!name.empty() && !player_profile::nickname_error(name).empty())
            return;
        _start_new(choice->gender, choice->class_id, name);
    });
    // Nothing lies behind this window: it may take most of the screen rather than hide AWAKEN
    // below its fold.
    if (_modal_scroll) {
        // The scroll area grows to its content, up to 80% of the view. At a height of 1000 and a
        // current minimum of 600, content of 700 gets 700, content of 900 gets 800 and scrolls,
        // and content of 500 changes nothing.
        const float needed = box->combined_minimum_size().y;
        const float room = std::floor(view_height * 0.8f);
        if (needed > _modal_scroll->custom_minimum_size().y)
            _modal_scroll->set_custom_minimum_size({0, std::min(room, needed)});
    }
}

void MainScreen::_start_new(std::string_view gender, std::string_view class_id, std::string_view nickname) {
    // Comes before everything else: on a refusal the window stays open with its picks, and the
    // player can try again. The caller must make sure that a game exists.
    Dict made = game()->new_game(gender, class_id);
    if (!json::flag(made, "ok")) {
        _toast_message(json::text(made, "message", DEFAULT_FAILURE));
        play_ui_cue("error");
        return;
    }
    if (!nickname.empty()) {
        // Claimed online when an account is signed in; else kept in the save.
        name_choice::choose_name(*game(), nickname, false, [this](const Dict &named) {
            // A refused name only shows a message; the character already exists and the start
            // below does not depend on the answer.
            if (!json::flag(named, "ok"))
                _toast_message(json::text(named, "message", DEFAULT_FAILURE));
        });
    }
    // Lifted only once the character has been made, so a refused start leaves the saving mode as
    // it was.
    game()->set_defer_saves(false);
    // Drops the quit question set by the creation window, which must not stay on the back button
    // once play begins.
    _modal_back = nullptr;
    _close_modal();
    _begin_play();
    game()->begin_stage(1);
    log_line::info("MORVANE_BOOT", "character_created");
    game()->analytics().once("character_created", "character_created");
    _analytics_step("character_created");
}
