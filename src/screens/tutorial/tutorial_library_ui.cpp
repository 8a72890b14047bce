/*
 * Builds the guide window from the tutorial catalogue and the player's record, and turns a press
 * on a row into a start or a replay. `open` walks the systems and makes a card for each listed
 * tutorial, with `is_open` and `lock_text` deciding what the card says and offers. A press closes
 * the window and passes the id to the director, which is made if the host has none. The settings
 * button is built here too and opens the same window, whose back action leads to the settings
 * again.
 */
#include "screens/tutorial/tutorial_library_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "tutorial/help_pages.h"
#include "tutorial/tutorial_conditions.h"
#include "tutorial/tutorial_state.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/redesign_d_kit.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace tutorial_library_ui {

namespace {

using tutorial_catalog::Tutorial;

// Entries that are not strings are passed over. A missing id simply gives false.
bool library_lists(const Dict &record, std::string_view key, std::string_view id) {
    for (const Value &v : json::list(record, key))
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

// A path alone is not enough: the picture must really load, which lets `library_icon` move on to
// its next choice.
bool library_art(ScreenHost &host, std::string_view path) {
    return !path.empty() && static_cast<bool>(widgets::hud_picture(host.kit(), path));
}

// Falls back from the tutorial's own icon to the guide icon and then to the lock, which is
// returned without being tested.
std::string library_icon(ScreenHost &host, const Tutorial &t) {
    if (library_art(host, t.icon))
        return t.icon;
    if (library_art(host, ICON))
        return std::string(ICON);
    return std::string(window_kit::LOCK_ICON);
}

// A badge picture `side` square on the top-right corner of `on`.
void library_badge(ScreenHost &host, Control &on, const char *name, float side) {
    TextureRef art = widgets::hud_picture(host.kit(), BADGE);
    if (!art)
        return;
    auto *badge = on.make_child<TextureRect>(name);
    badge->set_texture(art);
    badge->set_ignore_texture_size(true);
    badge->set_stretch_mode(StretchMode::KeepAspectCentered);
    // The badge lies on top of a control that may be a button, so it must let the pointer through.
    badge->set_mouse_filter(MouseFilter::Ignore);
    badge->set_custom_minimum_size({side, side});
    // A container places it by its flags, a plain control by its anchors: the corner either way.
    badge->set_h_size_flags(SizeFlags{Place::End});
    badge->set_v_size_flags(SizeFlags{Place::Begin});
    badge->set_anchors_preset(LayoutPreset::TopRight);
    // Measured from the top-right corner: with a side of 32 the badge reaches 32 to the left and
    // 32 down, staying inside the control.
    badge->set_offsets(Sides(-side, 0, 0, side));
}

// The id is taken by value because closing the window can destroy the button whose action holds
// the original string.
void library_press(ScreenHost &host, std::string id) {
    TutorialDirector *director = TutorialDirector::ensure(host);
    GameState *game = host.session().game();
    const Tutorial *t = director ? director->catalog().get_def(id) : nullptr;
    // Everything is looked up before the window closes, so a press that cannot lead anywhere
    // leaves it open.
    if (!director || !game || !t)
        return;
    host.modals()._close_modal();
    const Dict &record = game->tutorial_record();
    const bool waiting = library_lists(record, "catchup", id) || library_lists(record, "queue", id);
    // A start is for a tutorial that still waits in `catchup` or `queue` and is not closed at its
    // current version. One that is closed, or in neither list, is replayed.
    if (tutorial_state::is_closed(record, id, t->version) || !waiting)
        director->replay(id);
    else
        director->start(id);
}

void library_row(ScreenHost &host, Control &box, const Tutorial &t, const Dict &record) {
    // This local hides the function `open`, which is why the help action below has to call it by
    // its qualified name.
    const bool open = is_open(host, t);
    const bool done = tutorial_state::is_done(record, t.id, t.version);
    const bool catchup = library_lists(record, "catchup", t.id);
    window_kit::CardSpec card{"Guide_" + t.id, false, done ? "done" : ""};
    card.icon = window_kit::Icon(library_icon(host, t));
    card.title = t.title;
    card.keep_subtitle = true;
    // The first match wins: a lock hides "Done", and "Done" hides "Not seen yet". The summary is
    // left for open tutorials with nothing else to report.
    if (!open)
        card.subtitle = lock_text(host, t);
    else if (done)
        card.subtitle = ui_kit::tr_text(box, "Done");
    else if (catchup)
        // A skipped tutorial was on screen before it was skipped: only a waiting one is unseen.
        card.subtitle = ui_kit::tr_text(box, "Not seen yet");
    else
        card.subtitle = t.summary.empty() ? "" : ui_kit::tr_text(box, t.summary);

    ScreenHost *h = &host;
    // A help page is offered once the tutorial is open and the page exists. In the other cases the
    // help button shows the summary, plus the opening condition while locked: a level trigger of
    // 12 adds "Opens at Lv. 12" on its own line.
    const bool has_page = open && !t.help.empty() && help_sheet::pages(host).find(t.help);
    std::string explain;
    if (!has_page) {
        explain = t.summary.empty() ? "" : ui_kit::tr_text(box, t.summary);
        if (!open) {
            const std::string line = fill(ui_kit::tr_text(box, "Opens at %s"), {lock_text(host, t)});
            explain = explain.empty() ? line : explain + "\n" + line;
        }
    }
    // Text made of blanks alone gives no help button, since it would open an empty card.
    if (has_page || explain.find_first_not_of(" \t\n") != std::string::npos) {
        window_kit::ActionSpec help{"pending", "GuideHelp_" + t.id};
        help.text = "?";
        help.width = HELP_W;
        // Copied because the action runs long after this function has returned. `system` lets the
        // help sheet's callback open the library again at the same section.
        const std::string page = t.help, system = t.system, icon = library_icon(host, t);
        help.call = [h, has_page, page, system, explain, icon] {
            if (has_page)
                help_sheet::open(*h, page, {}, [h, system] { tutorial_library_ui::open(*h, system); });
            else
                window_kit::help_cards(*h, explain,
                                       {window_kit::Icon(icon), window_kit::Icon(window_kit::LOCK_ICON)});
        };
        card.extra.push_back(std::move(help));
    }
    // Being open is not enough for REPLAY; there must also be steps to play. The other action
    // carries no call.
    const bool replay = open && !t.steps.empty();
    window_kit::ActionSpec action{replay ? "go" : "locked",
                                  (replay ? "GuideReplay_" : "GuideLocked_") + t.id};
    action.width = ACTION_W;
    if (replay) {
        action.text = "REPLAY";
        const std::string id = t.id;
        action.call = [h, id] { library_press(*h, id); };
    } else {
        action.text = "LOCKED";
    }
    card.action = std::move(action);
    PanelContainer *made = window_kit::list_card(host, box, card);
    // The badge marks the same rows that say "Not seen yet": open, not done and waiting in the
    // catch-up list.
    if (!made || !open || done || !catchup)
        return;
    if (Node *line = made->find_child("RowLine"))
        if (auto *tile = dynamic_cast<Control *>(line->find_child("RowIcon")))
            library_badge(host, *tile, "GuidePending", ROW_BADGE);
}

} // namespace

// Without a game nothing is open. A gate trigger counts as open when there is no content to look
// its gate up in.
bool is_open(const ScreenHost &host, const Tutorial &t) {
    const GameState *game = host.session().game();
    if (!game || game->state().empty())
        return false;
    const Dict &state = game->state().view();
    const tutorial_catalog::Trigger &trigger = t.trigger;
    if (trigger.type == "gate")
        return host.session().db()
                   ? content_unlocks::open(content_unlocks::gates(*host.session().db()), state, trigger.gate)
                   : true;
    // The bound is inclusive: a trigger at stage 30 is closed at 29 and open at 30. A trigger
    // without a value compares with 0, and a state without a stage counts as 0, while one without
    // a level counts as 1.
    if (trigger.type == "stage")
        return json::whole(state, "highest_stage", 0) >= trigger.value.value_or(0);
    if (trigger.type == "level")
        return json::whole(state, "level", 1) >= trigger.value.value_or(0);
    if (trigger.type == "state")
        return tutorial_conditions::metric(tutorial_conditions::read(state, trigger.path)) >= trigger.min;
    return true;
}

std::string lock_text(const ScreenHost &host, const Tutorial &t) {
    const tutorial_catalog::Trigger &trigger = t.trigger;
    if (trigger.type == "gate" && host.session().db())
        return content_unlocks::label(content_unlocks::gates(*host.session().db()), trigger.gate,
                                      host.session().db());
    if (trigger.type == "stage")
        return fill(ui_kit::tr_text(host, "Stage %d"), {trigger.value.value_or(0)});
    if (trigger.type == "level")
        return fill(ui_kit::tr_text(host, "Lv. %d"), {trigger.value.value_or(0)});
    return ui_kit::tr_text(host, "Locked");
}

int pending_count(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty() || !host.session().db())
        return 0;
    const Dict &record = game->tutorial_record();
    int count = 0;
    // Walks the catalogue and not the record's list, so ids the catalogue doesn't know add nothing
    // and a repeated entry doesn't count twice.
    for (const Tutorial &t : tutorial_catalog::of(*host.session().db()).all())
        if (library_lists(record, "catchup", t.id) && is_open(host, t))
            ++count;
    return count;
}

VBoxContainer *open(ScreenHost &host, std::string_view system) {
    GameState *game = host.session().game();
    VBoxContainer *box = window_kit::window(host, TITLE, "GuideLibrary");
    if (!box)
        return nullptr;
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { h->routes()._show_settings(); });
    // The window exists by now, so without a game or content it stays open with no rows, and back
    // still leads to the settings.
    if (!game || game->state().empty() || !host.session().db())
        return box;
    const tutorial_catalog::Catalog &catalog = tutorial_catalog::of(*host.session().db());
    const Dict &record = game->tutorial_record();
    Control *focus = nullptr;
    // Systems appear in catalogue order, and so do the tutorials within each. A system whose
    // tutorials are all hidden gets no header, and then cannot be scrolled to either.
    for (const tutorial_catalog::System &s : catalog.systems) {
        std::vector<const Tutorial *> listed;
        for (const Tutorial &t : catalog.all())
            if (t.system == s.id && !t.hidden)
                listed.push_back(&t);
        if (listed.empty())
            continue;
        VBoxContainer *header = window_kit::section_header(*box, s.title);
        header->set_name("GuideSystem_" + s.id);
        if (s.id == system)
            focus = header;
        for (const Tutorial *t : listed)
            library_row(host, *box, *t, record);
    }
    redesign_d_kit::skin_deferred(*box);
    if (focus && box->tree()) {
        const NodeRef ref(focus);
        // The new rows have no final positions until layout has run, so the scroll waits. The
        // window may be gone by then, hence the node reference and the check of both pointers.
        box->tree()->defer(box, [h, ref] {
            auto *header = ref.as<Control>();
            if (ScrollContainer *scroll = h->modals().modal_scroll(); scroll && header)
                scroll->ensure_control_visible(header);
        });
    }
    return box;
}

void decorate_entry(ScreenHost &host, Button &button) {
    // Without the picture the button keeps just its text; the badge is decided separately.
    if (TextureRef icon = widgets::hud_picture(host.kit(), ICON)) {
        button.set_icon(icon);
        button.add_theme_constant_override("icon_max_width", int(ENTRY_ICON));
    }
    if (pending_count(host) > 0)
        library_badge(host, button, "GuidePendingBadge", ENTRY_BADGE);
}

void settings_entry(ScreenHost &host, VBoxContainer &box) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    ScreenHost *h = &host;
    auto guide = widgets::button(host.kit(), TITLE, [h] {
        if (GameState *g = h->session().game())
            g->analytics().settings_action("tutorials");
        open(*h);
    });
    guide->set_name("GuideLibrary");
    // Ownership passes to the box, so the returned pointer is used from here on.
    Button *made = box.add(std::move(guide));
    decorate_entry(host, *made);
}

} // namespace tutorial_library_ui
