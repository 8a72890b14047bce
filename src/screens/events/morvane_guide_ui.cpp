/*
 * Builds the guide window and carries out the action that its main button names. `open` takes the
 * parsed document, passes it to `show`, and turns any answer without "ok" into one toast. `show`
 * configures a guide, evaluates the game state, picks one row and lays out header, art, texts,
 * button and links from it. A press on the main button hands the row's action to `run_action`,
 * which calls the matching route on the host.
 */
#include "screens/events/morvane_guide_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "events/morvane_guide.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/redesign_d_kit.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace morvane_guide_ui {

namespace {

namespace wk = window_kit;

constexpr int ROUTE_BATTLE = 0;
constexpr int PROMOTION_TAB = 2;

// Entries that are not objects are skipped rather than counted. With two rows marked "complete"
// the header reads "2/" and then the size of `STEP_IDS`, so the total does not depend on how many
// rows the projection holds.
int64_t guide_complete_steps(const Dict &projection) {
    int64_t n = 0;
    for (const Value &row : json::list(projection, "steps"))
        if (row.is_object() && json::text(row.get_object(), "status") == "complete")
            ++n;
    return n;
}

std::unique_ptr<Label> guide_text(ScreenHost &host, const std::string &text, int size, Color color,
                                  const char *name) {
    auto label = ui_kit::label(host, text, size, color, 2);
    label->set_name(name);
    label->set_autowrap(TextWrap::Word);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_h_size_flags(EXPAND_FILL);
    return label;
}

} // namespace

// The promotion, battle and weapons branches close the modal before they route, while the stages
// and tasks branches call their route with the modal still up. An action that matches no branch
// does nothing.
void run_action(ScreenHost &host, std::string_view action) {
    if (action == morvane_guide::PROMOTION_ACTION) {
        host.modals()._close_modal();
        host.routes()._open_character_section(PROMOTION_TAB);
    } else if (action == "battle") {
        host.modals()._close_modal();
        host.routes()._navigate(ROUTE_BATTLE);
    } else if (action == "weapons") {
        host.modals()._close_modal();
        host.routes()._open_equipment_category("weapon");
    } else if (action == "stages") {
        host.routes()._show_stages();
    } else if (action == "tasks") {
        host.routes()._show_quest_rewards();
    }
}

Dict show(ScreenHost &host, const Value &document) {
    GameState *game = host.session().game();
    if (!game)
        return Dict{{"ok", false}, {"error", "guide_not_configured"}};
    morvane_guide::Guide guide;
    // A failed configuration is returned as it came, so the caller sees the guide's own error and
    // no window has been touched yet.
    if (Dict configured = guide.configure(document); !json::flag(configured, "ok"))
        return configured;
    const ContentDB *db = host.session().db();
    // Without a content database the highest stage is passed as 0.
    Dict projection = guide.evaluate(game->state(), db ? db->max_stage() : 0);
    if (!json::flag(projection, "ok"))
        return projection;
    const Dict row = morvane_guide::shown_row(*game, projection);

    // The window is requested only once the document and the projection have both passed, so the
    // failures above leave whatever is on screen alone.
    VBoxContainer *box = wk::window(host, TITLE, WINDOW_NAME);
    if (!box)
        return Dict{{"ok", false}, {"error", "guide_not_configured"}};
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    const bool complete = json::text(row, "status") == "complete";
    VBoxContainer *header =
        wk::section_header(*box, complete ? "TRAIL COMPLETE" : "NEXT STEP",
                           fill("First steps · %d/%d",
                                {guide_complete_steps(projection), int64_t(morvane_guide::STEP_IDS.size())}));
    // The header's note, which holds the step count, gets a guide-specific name so that it can be
    // found by it; a header without a note is accepted.
    if (Node *note = header->find("SectionNote"))
        note->set_name("MorvaneGuideProgress");

    auto *art_row = box->make_child<CenterContainer>("MorvaneGuideArtRow");
    art_row->set_mouse_filter(MouseFilter::Ignore);
    art_row->add(wk::_art(wk::Icon(ART), ART_PX))->set_name("MorvaneGuideArt");

    auto title =
        guide_text(host, json::text(row, "title"), ui_kit::FONT_HEADER, ui_kit::GOLD, "MorvaneGuideTitle");
    box->add(std::move(title));
    box->add(guide_text(host, json::text(row, "description"), ui_kit::FONT_BODY, ui_kit::MUTED,
                        "MorvaneGuideDescription"));

    // Copied into a string of its own because the button's callback captures it by value and runs
    // after `row` is gone.
    const std::string action = json::text(row, "action");
    auto *go_row = box->make_child<CenterContainer>("MorvaneGuideGoRow");
    Button *go = wk::footer_button(
        host, go_row, json::text(row, "action_label"), [&host, action] { run_action(host, action); }, true,
        "MorvaneGuideGo", false, GO_W);
    if (go)
        go->set_meta("action", Value(action));

    auto *links = box->make_child<HBoxContainer>("MorvaneGuideLinks");
    links->set_alignment(BoxAlign::Center);
    links->set_custom_minimum_size({0, LINKS_H});
    links->add_theme_constant_override("separation", wk::LIST_GAP);
    // When the main button already leads to the task rewards, a second link to the same place is
    // left out.
    if (action != "tasks") {
        auto tasks = widgets::small_button(
            host.kit(), "TASK REWARDS", [&host] { host.routes()._show_quest_rewards(); }, false, 0, LINKS_H);
        tasks->set_name("MorvaneGuideTasks");
        links->add(std::move(tasks));
    }
    auto chronicle = widgets::small_button(
        host.kit(), "CHRONICLE",
        [&host] {
            host.modals()._close_modal();
            screen_registry::open(host, "chronicle_main");
        },
        false, 0, LINKS_H);
    chronicle->set_name("MorvaneGuideChronicle");
    links->add(std::move(chronicle));
    return projection;
}

void open(ScreenHost &host) {
    const ContentDB *db = host.session().db();
    const morvane_guide::Document &doc = morvane_guide::doc(db);
    // `parsed` is tested before it is dereferenced, so a document that was not read, or whose root
    // is not an object, ends in the toast.
    if (!doc.parsed || !doc.parsed->is_object()) {
        host.feedback()._toast_message(UNAVAILABLE);
        return;
    }
    const Dict answer = show(host, *doc.parsed);
    if (!json::flag(answer, "ok")) {
        host.feedback()._toast_message(UNAVAILABLE);
        return;
    }
    // `show` answers the projection and not the box, so the box is fetched from the host again for
    // skinning.
    if (VBoxContainer *box = host.modals().modal_box())
        redesign_d_kit::skin_deferred(*box);
}

} // namespace morvane_guide_ui
