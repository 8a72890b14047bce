#include "screens/shop/patch_notes_ui.h"

#include "base/big_number.h"
#include "cloud/app_version.h"
#include "cloud/cloud_live.h"
#include "cloud/cloud_sync.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/mailbox_ui.h"
#include "shop/mailbox.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/kit_frames.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace patch_notes_ui {

namespace wk = window_kit;

namespace {

constexpr const char *DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
constexpr Color PLATE_TINT = Color::bytes(0x4a, 0x34, 0x22);

const patch_notes::Notes &all_notes(const ScreenHost &host) {
    static const patch_notes::Notes none;
    return host.session().db() ? patch_notes::of(*host.session().db()) : none;
}

int64_t gift_of(const ScreenHost &host, std::string_view version) {
    const mailbox::PatchGift *g = mailbox::gifts(host.session().db()).gift(version);
    return g ? g->diamonds : 0;
}

// The first letter of a title, whole even when it takes several bytes.
std::string initial(std::string_view title) {
    if (title.empty())
        return "?";
    size_t n = 1;
    while (n < title.size() && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80)
        ++n;
    return std::string(title.substr(0, n));
}

void header(ScreenHost &host, VBoxContainer &box, const std::string &version) {
    auto *head = box.make_child<PanelContainer>("PatchNotesHeader");
    head->set_custom_minimum_size(Vec2(0, HEADER_HEIGHT));
    head->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef art = widgets::hud_picture(host.kit(), patch_notes::HEADER_ART)) {
        head->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
        auto *pic = head->make_child<TextureRect>("PatchNotesArt");
        pic->set_texture(art);
        pic->set_ignore_texture_size(true);
        pic->set_stretch_mode(StretchMode::KeepAspectCovered);
        pic->set_clip_contents(true);
        pic->set_mouse_filter(MouseFilter::Ignore);
    } else {
        // Without the art, a drawn title plate.
        head->add_theme_stylebox_override("panel", kit_frames::frame(PLATE_TINT, ui_kit::GOLD, 2, &host));
        auto *plate = head->make_child<CenterContainer>("PatchNotesPlate");
        plate->set_mouse_filter(MouseFilter::Ignore);
        plate->add(ui_kit::label(host, TITLE, 40, ui_kit::GOLD))->set_name("PatchNotesPlateTitle");
    }
    // The ribbon at the bottom centre.
    auto *foot = head->make_child<VBoxContainer>("PatchNotesRibbonRow");
    foot->set_mouse_filter(MouseFilter::Ignore);
    foot->set_alignment(BoxAlign::End);
    auto *row = foot->make_child<CenterContainer>("PatchNotesRibbonCenter");
    row->set_mouse_filter(MouseFilter::Ignore);
    auto *ribbon = row->make_child<PanelContainer>("PatchNotesRibbon");
    ribbon->add_theme_stylebox_override("panel", flow_chrome_kit::plaque_box());
    ribbon->set_mouse_filter(MouseFilter::Ignore);
    // The version name is filled in by our own formatter, never read as a format.
    Label *text =
        ribbon->add(ui_kit::filled_label(host, "Version %s", {version}, ui_kit::FONT_BODY, ui_kit::BONE));
    text->set_name("PatchNotesVersion");
}

void note_card(ScreenHost &host, Control &list, const patch_notes::Note &note) {
    auto *card = list.make_child<PanelContainer>("PatchNote");
    card->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false, 10));
    card->set_mouse_filter(MouseFilter::Pass);
    auto *row = card->make_child<HBoxContainer>("PatchNoteRow");
    row->add_theme_constant_override("separation", 12);
    auto *tile = row->make_child<PanelContainer>("PatchNoteIcon");
    tile->set_custom_minimum_size(Vec2(patch_notes::ICON_PX, patch_notes::ICON_PX));
    tile->set_v_size_flags(SizeFlags{Place::Begin, false});
    if (TextureRef art = widgets::hud_picture(host.kit(), note.icon)) {
        tile->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
        auto *pic = tile->make_child<TextureRect>("PatchNoteArt");
        pic->set_texture(art);
        pic->set_ignore_texture_size(true);
        pic->set_stretch_mode(StretchMode::KeepAspectCentered);
        pic->set_mouse_filter(MouseFilter::Ignore);
    } else {
        // Without the art, a tinted plate with the note's initial.
        tile->add_theme_stylebox_override("panel", ui_kit::flat(PLATE_TINT, ui_kit::GOLD, 2, 6));
        auto *center = tile->make_child<CenterContainer>("PatchNoteInitialCenter");
        Label *letter = center->add(ui_kit::label(host, initial(note.title), 30, ui_kit::GOLD));
        letter->set_name("PatchNoteInitial");
        letter->set_auto_translate(AutoTranslate::Off);
    }
    auto *words = row->make_child<VBoxContainer>("PatchNoteWords");
    words->set_h_size_flags(EXPAND_FILL);
    Label *title = words->add(ui_kit::label(host, note.title, 22, ui_kit::GOLD));
    title->set_name("PatchNoteTitle");
    title->set_autowrap(TextWrap::WordSmart);
    Label *body = words->add(ui_kit::label(host, note.text, 18, ui_kit::BONE, 0));
    body->set_name("PatchNoteText");
    body->set_autowrap(TextWrap::WordSmart);
    body->set_custom_minimum_size(Vec2(BODY_MIN_WIDTH, 0));
}

void footer(ScreenHost &host, VBoxContainer &box, const std::string &version, bool from_mail) {
    const int64_t gift = gift_of(host, version);
    auto *foot = box.make_child<VBoxContainer>("PatchNotesFooter");
    foot->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    auto *buttons = foot->make_child<CenterContainer>("PatchNotesButtons");
    if (from_mail) {
        Button *ok = buttons->add(widgets::small_button(
            host.kit(), "OK", [h] { mailbox_ui::show(*h); }, true, 220, 60));
        ok->set_name("PatchNotesOk");
        return;
    }
    if (gift > 0) {
        auto *strip = foot->make_child<HBoxContainer>("PatchNotesGift");
        strip->set_alignment(BoxAlign::Center);
        strip->add_theme_constant_override("separation", 8);
        strip->add(wk::_art(wk::Icon(DIAMOND), 36))->set_name("PatchNotesGiftIcon");
        Label *amount = strip->add(ui_kit::plain_label(host, "+" + BigNumber::short_text(double(gift)),
                                                       ui_kit::FONT_BODY, ui_kit::GOLD));
        amount->set_name("PatchNotesGiftAmount");
        strip->add(ui_kit::label(host, "Update gift in your Mailbox", ui_kit::FONT_BODY, ui_kit::BONE))
            ->set_name("PatchNotesGiftText");
        foot->move_child(strip, 0);
        Button *open = buttons->add(widgets::small_button(
            host.kit(), "Open Mailbox",
            [h] {
                h->modals()._close_modal();
                mailbox_ui::show(*h);
            },
            true, 260, 60));
        open->set_name("PatchNotesMailbox");
        return;
    }
    Button *ok = buttons->add(widgets::small_button(
        host.kit(), "OK", [h] { h->modals()._close_modal(); }, true, 220, 60));
    ok->set_name("PatchNotesOk");
}

// Polls once a second until the screen is calm, then opens the popup when it is due and goes.
class DuePrompt : public Node {
public:
    explicit DuePrompt(ScreenHost &host) : Node("PatchNotesPrompt"), host_(&host) { set_process(true); }
    void process(double dt) override {
        wait_ -= dt;
        if (wait_ > 0 || queued_for_freeing())
            return;
        wait_ = 1.0;
        if (!host_->session().started() || host_->modals().overlay() ||
            host_->routes().story_scene_active() || hud_gate::special_fight(host_))
            return;
        if (due(*host_))
            show(*host_);
        queue_free();
    }

private:
    ScreenHost *host_;
    double wait_ = 1.0;
};

} // namespace

std::string current_version(const ScreenHost &host) {
    const GameState *game = host.session().game();
    return game ? mailbox::app_version(mailbox::settings(*game)) : std::string(app_version::NAME);
}

std::vector<patch_notes::Note> shown_rows(const ScreenHost &host, std::string_view version) {
    const GameState *game = host.session().game();
    const CloudSync *cloud = game ? game->cloud_live().node() : nullptr;
    patch_notes::FeatureOn on;
    if (cloud)
        on = [cloud](std::string_view flag) {
            const Value *v = cloud->features().if_contains(flag);
            return v && v->is_bool() && v->get_bool();
        };
    return patch_notes::rows(patch_notes::notes(all_notes(host), version), on);
}

bool due(const ScreenHost &host) {
    const GameState *game = host.session().game();
    return game && patch_notes::due(game->state(), current_version(host), all_notes(host));
}

bool show(ScreenHost &host, std::string_view asked, bool from_mail) {
    GameState *game = host.session().game();
    const std::string version = asked.empty() ? current_version(host) : std::string(asked);
    const std::vector<patch_notes::Note> rows = shown_rows(host, version);
    if (!from_mail && game)
        // Seen before the window opens: a crash while it shows never brings it back.
        patch_notes::mark_seen(*game, version);
    return open(host, rows, version, from_mail);
}

bool open(ScreenHost &host, const std::vector<patch_notes::Note> &rows, const std::string &version,
          bool from_mail) {
    if (rows.empty())
        return false;
    VBoxContainer *box = wk::window(host, TITLE, WINDOW);
    if (!box)
        return false;
    if (Label *title = host.modals().modal_title_text())
        title->set_horizontal_alignment(TextAlign::Center);
    box->add_theme_constant_override("separation", 12);
    header(host, *box, version);
    const bool tall = rows.size() > FIT_NOTES;
    Control *holder = box;
    if (tall) {
        const float view_h = host.size().y;
        wk::page_sheet(host, TALL_TOP, false);
        wk::lock_size(host, std::max(0.0f, view_h * float(1.0 - 2 * TALL_TOP)));
        auto *scroll = box->make_child<ScrollContainer>("PatchNotesScroll");
        scroll->set_horizontal_mode(ScrollMode::Off);
        scroll->set_vertical_mode(ScrollMode::Auto);
        scroll->set_v_size_flags(EXPAND_FILL);
        scroll->set_h_size_flags(EXPAND_FILL);
        holder = scroll;
    }
    auto *list = holder->make_child<VBoxContainer>("PatchNotesList");
    list->set_h_size_flags(EXPAND_FILL);
    list->add_theme_constant_override("separation", 10);
    for (const patch_notes::Note &note : rows)
        note_card(host, *list, note);
    footer(host, *box, version, from_mail);
    if (from_mail) {
        ScreenHost *h = &host;
        host.modals().set_modal_back([h] { mailbox_ui::show(*h); });
    }
    return true;
}

void open_when_due(ScreenHost &host) {
    if (!host.find("PatchNotesPrompt", false))
        host.add_child(std::make_unique<DuePrompt>(host));
}

} // namespace patch_notes_ui
