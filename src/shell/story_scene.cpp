// A story scene over the fight: a window with the passage's lines and SKIP. While it plays the world
// stands still (the frame loop ticks nothing and sends no snapshot, the HUD hides); it ends as
// "completed" when its time runs out, "skipped" on SKIP, on a change of page or when its window goes
// any other way, and "interrupted" when the app leaves the foreground. Its reservation is saved
// before it shows and its end after, so a scene plays at most once for a character.

#include "base/log.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "story/homage.h"
#include "story/quest_progress.h"
#include "story/story_passages.h"
#include "ui/ui_kit.h"

namespace {

constexpr const char *STORY_NOTE = "The road resumes shortly. Skip at any time.";
constexpr const char *STORY_FINISH_NOT_SAVED = "Your passage could not be saved. The road continues.";

// The scene a stage's boundary offers, with the action that reserves it; none for other stages.
const QuestProgress::Scene *boundary_scene(int64_t stage) {
    for (const QuestProgress::Scene &s : QuestProgress::SCENES)
        if (s.stage == stage && s.kind != "victory")
            return &s;
    return nullptr;
}

} // namespace

bool MainScreen::_start_story_scene(std::string_view id, const Dict &action) {
    if (!_story_active.empty() || !game() || !db_ || !story_passages::passages(*db_).find(id))
        return false;
    const Dict reserved = game()->reserve_story_scene(id, action);
    if (!json::flag(reserved, "ok") || !json::flag(reserved, "reserved")) {
        // A reservation that could not be saved says so; a scene already seen stays quiet.
        if (const std::string message = json::text(reserved, "message"); !message.empty())
            _toast_message(message);
        return false;
    }
    return _present_story_scene(id);
}

bool MainScreen::_present_story_scene(std::string_view id) {
    const story_passages::Passage *passage = db_ ? story_passages::passages(*db_).find(id) : nullptr;
    if (!_story_active.empty() || !passage)
        return false;
    VBoxContainer *box = _modal(passage->title, true);
    if (!box)
        return false;
    box->set_name("StoryScene");
    for (const story_passages::Line &line : passage->lines)
        _add_passage_text(*box, line.speaker, line.text);
    auto note = ui_kit::label(*this, STORY_NOTE, ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("StoryNote");
    note->set_autowrap(TextWrap::Word);
    box->add(std::move(note));
    auto skip = widgets::small_button(
        kit(), "SKIP", [this] { _finish_story_scene("skipped"); }, false, 160, 56);
    skip->set_name("StorySkip");
    skip->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add(std::move(skip));
    _story_window = NodeRef(box);
    _story_active = Dict{{"id", id}, {"stage", game() ? game()->combat().stage : 0}};
    _story_remaining = passage->duration_seconds;
    log_line::info("MORVANE_STORY", "scene " + std::string(id));
    return true;
}

void MainScreen::_finish_story_scene(std::string_view disposition) {
    if (_story_active.empty())
        return;
    const std::string id = json::text(_story_active, "id");
    _story_active = Dict{};
    _story_remaining = 0.0;
    // Only the scene's own window closes: a window that replaced it stays.
    if (_story_window.alive() && _modal_box == _story_window.get())
        _close_modal();
    _story_window = NodeRef();
    if (game()) {
        const Dict result = game()->finish_story_scene(id, disposition);
        if (!json::flag(result, "ok"))
            _toast_message(STORY_FINISH_NOT_SAVED);
    }
}

// A stage (re)started: stage 1 offers the opening, the boss stages their scene; a new region its line.
void MainScreen::_story_boundary(const StageBoundaryEvent &event) {
    if (!game())
        return;
    if (const QuestProgress::Scene *scene = boundary_scene(event.stage)) {
        const Dict action =
            scene->kind == "intro"
                ? Dict{{"kind", "intro"}, {"identity_confirmed", true}, {"stage", 1}}
                : Dict{{"kind", "preboss"}, {"stage", event.stage}, {"boss_id", event.boss_id}};
        _start_story_scene(scene->id, action);
    }
    const std::string &region = game()->combat().region_id;
    if (region != _story_region_seen) {
        _story_region_seen = region;
        if (const std::string line = db_ ? homage::region_entry(homage::texts(*db_), region) : "";
            !line.empty() && !overlay())
            _flavor_toast(line);
    }
}

void MainScreen::_story_taunt(std::string_view boss_id) {
    if (const std::string line = db_ ? homage::taunt(homage::texts(*db_), boss_id) : "";
        !line.empty() && !overlay())
        _flavor_toast(line);
}
