/*
 * Builds the gate's card from plain data and fits it to the screen. `fields_of` reads the cloud
 * node into `Fields`, `view_of` turns a mode and those fields into a `ModeView` without touching a
 * node, and `show_mode` rebuilds the card from that view before fitting it to its band. `fields`
 * has to be filled before `show_mode`, which uses it for both the view and the boot style. Presses
 * travel back through the gate's signals, which `connect` ties to the cloud node, so the card
 * holds no sign-in or retry logic of its own.
 */
#include "screens/cloud/online_gate_ui.h"

#include "base/device.h"
#include "cloud/cloud_sync.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/button_skin_v2.h"
#include "ui/flow_scene_kit.h"
#include "ui/kit_frames.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <cmath>
#include <numbers>

namespace online_gate_ui {

namespace {

// The sign-in mark when its art is missing: a white disc ringed in four colours.
class DrawnMark : public Control {
public:
    DrawnMark() : Control("GateSignInMark") {
        set_custom_minimum_size(Vec2(MARK_PX, MARK_PX));
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    // Scales with the control: at 30 by 30 the disc has radius 15 and the ring is a 3.9 wide
    // stroke at radius 9.3, so white shows inside and outside it.
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        const float r = std::min(size().x, size().y) * 0.5f;
        canvas.draw_circle(c, r, WHITE);
        constexpr Color RING[] = {Color::bytes(0x42, 0x85, 0xf4), Color::bytes(0x34, 0xa8, 0x53),
                                  Color::bytes(0xfb, 0xbc, 0x05), Color::bytes(0xea, 0x43, 0x35)};
        const float q = float(std::numbers::pi) / 2.0f;
        // An arc covers a quarter turn (about 1.57 rad) less 0.12 at both ends, which leaves a
        // 0.24 rad gap between neighbouring colours.
        for (int i = 0; i < 4; ++i)
            canvas.draw_arc(c, r * 0.62f, q * float(i) + 0.12f, q * float(i + 1) - 0.12f, 8, RING[i],
                            r * 0.26f);
    }
};

// Adds a skinned button to `row` whose press emits `pressed`. The button keeps the signal's
// address, so the signal has to outlive it; callers pass the gate's own members. The row owns the
// button, and the returned pointer is for further dressing such as the sign-in mark.
Button *gate_button(ScreenHost &host, Control &row, const char *name, const char *caption,
                    std::string_view skin, Signal<> &pressed, float width = 220) {
    Signal<> *signal = &pressed;
    Button *b = row.add(host._small_button(
        caption, [signal] { signal->emit(); }, skin == "ember", width, 60));
    b->set_name(name);
    button_skin_v2::plate(row, *b, skin);
    return b;
}

} // namespace

Fields fields_of(const CloudSync &cloud) {
    Fields f;
    f.offer_google = cloud.gate_offers_google();
    f.google_ok = cloud.google_available();
    f.guest_ok = cloud.gate_allows_guest();
    f.error_text = cloud.gate_error_text();
    // A snapshot: the gate leaves the boot style once the fields are read again after the game has
    // opened.
    f.boot = !cloud.gate_open();
    return f;
}

// Flags a branch does not set stay false, so a mode gets just the buttons its branch names. An
// empty mode gives a blank view without a picture.
ModeView view_of(const std::string &mode, bool offer_google, bool google_ok, bool guest_ok,
                 const std::string &error_text) {
    ModeView v;
    v.picture = mode != "connecting" && mode != "reconnecting" && !mode.empty();
    if (mode == "connecting") {
        v.title = "Connecting...";
        v.body = "Morvane Tolvar plays online.";
    } else if (mode == "reconnecting") {
        v.title = "Reconnecting...";
        v.body = "Progress is paused until you are back online.";
        v.retry = true;
    } else if (mode == "offline") {
        v.title = "CONNECTION NEEDED";
        v.body = "Connect to the internet to keep playing.";
        // Offline needs both flags for the Google button, while the sign-in mode below goes by
        // `google_ok` alone.
        v.google = google_ok && offer_google;
        v.retry = true;
    } else if (mode == "signin") {
        v.title = "SIGN IN TO PLAY";
        // With an error text and both sign-in ways open, the view has that text as its body, both
        // buttons, RETRY and the privacy link, but no guest note. With the error empty the note
        // comes back, RETRY goes, and the body is the Google line, or blank when `google_ok` is
        // false.
        v.error = !error_text.empty();
        v.body = v.error ? error_text : google_ok ? "Your progress is kept safe on your Google account." : "";
        v.google = google_ok;
        v.guest = guest_ok;
        v.guest_note = guest_ok && error_text.empty();
        v.privacy = true;
        v.retry = v.error;
    } else if (mode == "update_required") {
        v.title = "UPDATE REQUIRED";
        v.body = "Update the game to keep playing.";
        v.update = true;
    } else if (mode == "update_available") {
        v.title = "NEW VERSION";
        v.body = "A new version of the game is ready.";
        v.update = true;
        v.later = true;
    }
    return v;
}

// `boot` is not passed on: it changes how the card is placed, not what it says.
ModeView view_of(const std::string &mode, const Fields &f) {
    return view_of(mode, f.offer_google, f.google_ok, f.guest_ok, f.error_text);
}

OnlineGate::OnlineGate(ScreenHost &host, std::string privacy_url)
    : Control(NODE_NAME), host_(&host), privacy_url_(std::move(privacy_url)) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_z_index(Z);
    set_process_mode(ProcessMode::Always);
    set_mouse_filter(MouseFilter::Stop);
    // The backdrop catches every touch in every mode, also when it lets the cover show through.
    auto *dim = make_child<ColorRect>("Dim", Color(0.0f, 0.0f, 0.0f, DIM_ALPHA));
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Stop);
    dim_ = dim;
    // Added after the backdrop so the card is drawn over it. It spans the whole gate, so it
    // ignores the mouse and lets touches beside the card through.
    auto *center = make_child<CenterContainer>("GateCenter");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    center_ = center;
    auto *card = center->make_child<PanelContainer>("GateCard");
    card->add_theme_stylebox_override(
        "panel", kit_frames::frame(Color::bytes(0x1c, 0x15, 0x12), ui_kit::GOLD, 2, center, 22));
    card_ = card;
}

// The order matters: `apply_boot_style` reads `mode_` and measures the card, so the mode and the
// new rows have to be in place before it runs.
void OnlineGate::show_mode(const std::string &mode) {
    mode_ = mode;
    build_card(view_of(mode, fields));
    apply_boot_style();
}

void OnlineGate::build_card(const ModeView &v) {
    // A button may be rebuilding the card from its own press: the old rows go at the end of the frame.
    for (Node *child : card_->children_copy()) {
        // `remove_child` hands ownership back, so the old rows leave the card now and count
        // neither in its size nor in a later search by name, even while their memory waits.
        // Without a tree there is no end of frame to wait for, and they are freed here. The loop
        // walks a copy because removing changes the child list.
        std::unique_ptr<Node> gone = card_->remove_child(child);
        if (tree())
            tree()->free_later(std::move(gone));
        else
            gone.reset();
    }
    // The card never runs past a narrow screen's edges.
    const float width = std::min(CARD_WIDTH, std::max(240.0f, host_->size().x - 48.0f));
    auto *column = card_->make_child<VBoxContainer>("GateColumn");
    // A host 400 wide gives 352 and one 1000 wide gives the full 600; the floor of 240 takes over
    // below 288.
    column->set_custom_minimum_size(Vec2(width, 0));
    column->add_theme_constant_override("separation", 14);
    if (v.picture)
        flow_scene_kit::scene(*column, SCENE_ART, SCENE_HEIGHT, "GateScene");
    Label *title = column->add(ui_kit::label(*this, v.title, 30, ui_kit::GOLD));
    title->set_name("GateTitle");
    title->set_horizontal_alignment(TextAlign::Center);
    title->set_autowrap(TextWrap::WordSmart);
    if (!v.body.empty()) {
        Label *body = column->add(
            host_->_label(v.body, v.error ? ERROR_SIZE : BODY_SIZE, v.error ? ERROR_COLOR : ui_kit::BONE));
        body->set_name("GateBody");
        body->set_autowrap(TextWrap::WordSmart);
        body->set_horizontal_alignment(TextAlign::Center);
        // A sign-in failure's words come from the service: shown as they are, and cut to fit.
        if (v.error) {
            body->set_auto_translate(AutoTranslate::Off);
            body->set_max_lines(BODY_LINES);
        }
    }
    // Offline can bring the Google button here without the guest button or the privacy link.
    if (v.google || v.guest || v.privacy) {
        auto *choice = column->make_child<VBoxContainer>("GateChoice");
        choice->add_theme_constant_override("separation", 10);
        if (v.google) {
            // The caption is empty because the mark and the text are children laid over the plate.
            // They all ignore the mouse, so a press on them reaches the button.
            Button *google =
                gate_button(*host_, *choice, "GateSignIn", "", "iron", sign_in_pressed, width - 40);
            google->tooltip = "Google";
            // The mark and the caption sit centred together on the plate.
            auto *center = google->make_child<CenterContainer>("GateSignInCenter");
            center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
            center->set_mouse_filter(MouseFilter::Ignore);
            auto *row = center->make_child<HBoxContainer>("GateSignInRow");
            row->set_mouse_filter(MouseFilter::Ignore);
            row->add_theme_constant_override("separation", 12);
            // The drawn mark has the same minimum size as the picture, so the row keeps its layout
            // either way.
            if (TextureRef mark = host_->_hud_picture(SIGN_IN_MARK)) {
                auto *pic = row->make_child<TextureRect>("GateSignInMark");
                pic->set_texture(mark);
                pic->set_ignore_texture_size(true);
                pic->set_stretch_mode(StretchMode::KeepAspectCentered);
                pic->set_custom_minimum_size(Vec2(MARK_PX, MARK_PX));
                pic->set_mouse_filter(MouseFilter::Ignore);
            } else {
                row->add(std::make_unique<DrawnMark>());
            }
            Label *caption = row->add(ui_kit::label(*this, "Sign in with Google", ui_kit::FONT_BUTTON));
            caption->set_name("GateSignInText");
            caption->set_mouse_filter(MouseFilter::Ignore);
            button_skin_v2::caption(*row, *caption);
        }
        if (v.guest)
            gate_button(*host_, *choice, "GateGuest", "PLAY AS GUEST", "iron", guest_pressed, width - 40);
        if (v.guest_note) {
            Label *note = choice->add(ui_kit::label(
                *this, "Guest progress is kept on this phone. You can link Google later in Settings.",
                ui_kit::FONT_SMALL, ui_kit::MUTED));
            note->set_name("GateGuestNote");
            note->set_autowrap(TextWrap::WordSmart);
            note->set_horizontal_alignment(TextAlign::Center);
        }
        if (v.privacy && !privacy_url_.empty()) {
            // Local copies for the handler, so a press reads nothing from the gate itself.
            ScreenHost *host = host_;
            const std::string url = privacy_url_;
            auto link = std::make_unique<Button>("GatePrivacy", "PRIVACY POLICY");
            for (std::string_view state : button_skin_v2::STATES)
                link->add_theme_stylebox_override(state, std::make_shared<StyleBoxEmpty>());
            link->add_theme_color_override("font_color", ui_kit::MUTED);
            link->add_theme_font_size_override("font_size", ui_kit::FONT_SMALL);
            link->set_custom_minimum_size(Vec2(0, 48));
            link->pressed.connect([host, url] {
                if (Device *device = host->device())
                    device->open_url(url);
            });
            choice->add(std::move(link));
        }
    }
    // LATER sits inside this block and so depends on `retry` or `update`; `view_of` sets it
    // together with `update`.
    if (v.retry || v.update) {
        auto *actions = column->make_child<HBoxContainer>("GateActions");
        actions->set_alignment(BoxAlign::Center);
        actions->add_theme_constant_override("separation", 16);
        if (v.retry)
            gate_button(*host_, *actions, "GateRetry", "RETRY", "ember", retry_pressed);
        if (v.update)
            gate_button(*host_, *actions, "GateUpdate", "UPDATE", "ember", update_pressed);
        if (v.later)
            gate_button(*host_, *actions, "GateLater", "LATER", "iron", later_pressed);
    }
}

void OnlineGate::apply_boot_style() {
    // Reconnecting takes the full dark style even when `fields.boot` is set.
    const bool boot = fields.boot && mode_ != "reconnecting";
    dim_->set_self_modulate(Color(1, 1, 1, boot ? 0.0f : 1.0f));
    // On a host 1600 high the boot band runs from 672 to 1440. Zero offsets leave the edges to the
    // anchors alone.
    center_->set_anchors(Sides(0.0f, boot ? BOOT_TOP : 0.0f, 1.0f, boot ? BOOT_BOTTOM : 1.0f));
    center_->set_offsets(Sides(0.0f));
    card_->set_modulate(Color(1, 1, 1, boot ? BOOT_CARD_ALPHA : 1.0f));
    // A short screen drops the picture first, then shrinks the card until it fits its band.
    const float room = host_->size().y * (boot ? BOOT_BOTTOM - BOOT_TOP : 1.0f) - 2 * FIT_MARGIN;
    // Null when the mode has no picture. A scene is shown first so that the first measurement
    // includes it.
    auto *scene = dynamic_cast<CanvasItem *>(card_->find("GateScene"));
    if (scene)
        scene->set_visible(true);
    Vec2 need = card_->combined_minimum_size();
    if (scene && need.y > room) {
        scene->set_visible(false);
        need = card_->combined_minimum_size();
    }
    // In the boot style a host 1600 high leaves 0.48 * 1600 - 24 = 744 of room. A card needing 930
    // is scaled to 0.8; one needing 1600 would come to 0.465 and stops at 0.5. With no room at all
    // the scale stays 1.
    const float k = need.y > room && room > 0 ? std::max(MIN_CARD_SCALE, room / need.y) : 1.0f;
    // The pivot is the middle of the needed size, so the card shrinks towards its own centre.
    card_->set_pivot(need * 0.5f);
    card_->set_scale(Vec2(k, k));
    // Connecting at start-up leaves the cover's own line to speak.
    card_->set_visible(!(boot && mode_ == "connecting"));
}

// The handlers keep the node's address, so `cloud` has to outlive the gate's presses. `update` is
// copied, and an empty one makes the UPDATE press do nothing.
void connect(OnlineGate &gate, CloudSync &cloud, std::function<void()> update) {
    CloudSync *c = &cloud;
    gate.retry_pressed.connect([c] { c->retry_connection(); });
    gate.sign_in_pressed.connect([c] { c->sign_in(); });
    gate.guest_pressed.connect([c] { c->play_as_guest(); });
    gate.update_pressed.connect([update] {
        if (update)
            update();
    });
    gate.later_pressed.connect([c] { c->skip_update(); });
}

} // namespace online_gate_ui
