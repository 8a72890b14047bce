/*
 * Turns the cloud node's status string into a settings row and a button action. `status_text`
 * picks an English text, `row_view` translates it, fills in the name and splits it into lines, and
 * `AccountCard::refresh` copies the result into the widgets whenever one of its two signals fires.
 * `caption_of` and `press` judge the same status separately with `settled` and `google_account`,
 * so a change to one needs the matching change in the other. Pressing the button never touches the
 * labels directly.
 */
#include "screens/cloud/account_card_ui.h"

#include "base/format.h"
#include "base/signal.h"
#include "cloud/cloud_sync.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/host_modals.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <vector>

namespace account_card_ui {

namespace {

bool google_account(const CloudSync &cloud) {
    return cloud.provider() == "google";
}

// "checking" and "cloud_newer" count too, so the button stays usable in those states. "guest" is
// left out because `caption_of` and `press` test it on their own, and "signing_in" gets no button.
bool settled(const std::string &status) {
    return status == "ready" || status == "cloud_newer" || status == "checking";
}

// An empty caption hides the button. That happens for any status that is neither "guest" nor
// settled, and where a sign-in would be offered but Google is not available.
std::string caption_of(const CloudSync &cloud) {
    const std::string &status = cloud.status();
    if (status == "guest")
        return cloud.google_available() ? "SIGN IN" : "";
    if (settled(status)) {
        if (google_account(cloud))
            return "SIGN OUT";
        return cloud.google_available() ? "SIGN IN" : "";
    }
    return "";
}

// The card: it keeps its labels and follows the node's status while it lives.
class AccountCard : public VBoxContainer {
public:
    AccountCard(ScreenHost &host, CloudSync &cloud) : VBoxContainer(CARD), host_(&host), cloud_(&cloud) {
        // Both signals can fire before `build` has run; `refresh` then finds no labels and
        // returns.
        links_.emplace_back(cloud.status_changed.connect([this] { refresh(); }));
        links_.emplace_back(cloud.social().changed.connect([this] { refresh(); }));
    }

    void build() {
        window_kit::section_header(*this, "ACCOUNT");
        auto *row = make_child<HBoxContainer>("AccountRow");
        row->add_theme_constant_override("separation", 12);
        auto *words = row->make_child<VBoxContainer>("AccountWords");
        words->set_h_size_flags(EXPAND_FILL);
        // The card translates the status itself: the labels show it as they get it.
        Label *name = words->add(ui_kit::label(*host_, "", TEXT_SIZE, ui_kit::GOLD));
        name->set_name("AccountName");
        name->set_auto_translate(AutoTranslate::Off);
        name->set_visible(false);
        name_ = NodeRef(name);
        Label *status = words->add(ui_kit::label(*host_, "", TEXT_SIZE, ui_kit::MUTED));
        status->set_name("AccountStatus");
        status->set_auto_translate(AutoTranslate::Off);
        status->set_autowrap(TextWrap::WordSmart);
        status_ = NodeRef(status);
        // The labels do not translate themselves, so a change of language has to run the whole
        // text through `refresh` again.
        ui_kit::refit_on_language(*status, [this] { refresh(); });
        // Signing in brings the one-time bonus while it is not in this save yet.
        auto chip = window_kit::reward_chip(*this, window_kit::Icon(BONUS_ICON),
                                            fill("%d", {OnlineSocial::BONUS_DIAMONDS}), false, 0, BONUS_CHIP);
        chip->set_name(BONUS_CHIP_NAME);
        chip->set_v_size_flags(SizeFlags{Place::Center, false});
        chip_ = NodeRef(row->add(std::move(chip)));
        // The button's handler holds the host and the cloud node instead of the card, so both must
        // outlive the button.
        ScreenHost *host = host_;
        CloudSync *cloud = cloud_;
        // This caption lasts only until the `refresh` at the end of `build`, which sets the real
        // one or hides the button.
        Button *button = row->add(widgets::small_button(
            host_->kit(), "SIGN IN", [host, cloud] { press(host, *cloud); }, true, BUTTON_W, BUTTON_H));
        button->set_name("AccountButton");
        button->set_v_size_flags(SizeFlags{Place::Center, false});
        button_ = NodeRef(button);
        refresh();
    }

    void refresh() {
        auto *name = name_.as<Label>();
        auto *status = status_.as<Label>();
        auto *button = button_.as<Button>();
        if (!name || !status || !button)
            return;
        // The translator is called inside `row_view` before it returns, so capturing the card here
        // is harmless to its lifetime.
        const RowView v = row_view(*cloud_, cloud_->social().online_name(),
                                   [this](std::string_view text) { return ui_kit::tr_text(*this, text); });
        name->set_text(v.name);
        name->set_visible(!v.name.empty());
        status->set_text(v.status);
        button->set_text(v.caption);
        button->tooltip = v.tooltip;
        button->set_visible(!v.caption.empty());
        // The chip follows the caption, not the status: it needs both an offered sign-in and a
        // bonus still to be teased. A missing chip does not stop the rest of the row from
        // updating.
        if (auto *chip = chip_.as<Control>())
            chip->set_visible(v.caption == "SIGN IN" && cloud_->social().bonus_teaser());
    }

private:
    ScreenHost *host_;
    CloudSync *cloud_;
    NodeRef name_, status_, button_, chip_;
    // Scoped, so the handlers that capture the card are cut off when it is destroyed. As the last
    // member it is destroyed first, before the node references those handlers read.
    std::vector<ScopedConnection> links_;
};

} // namespace

// Answers fixed texts that serve as translation keys, so the name itself is never put in here.
// `online_name` only decides between the "Google" text and the "%s" pattern, which the caller has
// to fill.
std::string status_text(const CloudSync &cloud, std::string_view online_name) {
    const std::string &status = cloud.status();
    if (status == "signing_in")
        return "Signing in...";
    if (status == "checking")
        return "Checking cloud save...";
    if (status == "ready") {
        if (!google_account(cloud))
            return "Guest · cloud save on";
        return online_name.empty() ? "Google · cloud save on" : "%s · cloud save on";
    }
    if (status == "cloud_newer")
        return "Update the game to use cloud save";
    // Catches "guest" and every status not named above.
    return "Guest · saved on this phone";
}

// "Guest · cloud save on" becomes "Guest" and "cloud save on" on two lines. A text without the
// separator comes back unchanged, and one that ends with it ends in a line break.
std::string status_lines(std::string_view translated) {
    std::string out;
    constexpr std::string_view DOT = " · ";
    size_t at = 0;
    while (at <= translated.size()) {
        const size_t next = translated.find(DOT, at);
        if (next == std::string_view::npos) {
            out.append(translated.substr(at));
            break;
        }
        out.append(translated.substr(at, next - at));
        out.push_back('\n');
        // Steps over the separator by its length in bytes, since the dot takes more than one in
        // UTF-8. `at` may now equal the size; the next search then finds nothing and ends the
        // loop.
        at = next + DOT.size();
    }
    return out;
}

RowView row_view(const CloudSync &cloud, std::string_view online_name,
                 const std::function<std::string(std::string_view)> &tr) {
    RowView v;
    const std::string text = status_text(cloud, online_name);
    std::string translated = tr ? tr(text) : text;
    // The name goes in through our own filling, never as a pattern of its own.
    if (text == "%s · cloud save on")
        translated = fill(translated, {std::string(online_name)});
    const std::string lines = status_lines(translated);
    const size_t first_end = lines.find('\n');
    const std::string first = lines.substr(0, first_end);
    // The name gets its own line only if the first line is exactly the name. For "Ada", the text
    // "Ada · cloud save on" gives the name "Ada" and the status "cloud save on". If a translation
    // puts other words around the name, or the name holds " · " itself, everything stays in the
    // status and nothing is lost.
    if (cloud.status() == "ready" && google_account(cloud) && !online_name.empty() && first == online_name) {
        v.name = first;
        v.status = first_end == std::string::npos ? "" : lines.substr(first_end + 1);
    } else {
        v.status = lines;
    }
    v.caption = caption_of(cloud);
    v.tooltip = v.caption == "SIGN IN" ? "Google" : "";
    return v;
}

void press(ScreenHost *host, CloudSync &cloud) {
    // A copy, so the tests below do not depend on a reference into the node they act on.
    const std::string status = cloud.status();
    if (status == "guest" || (settled(status) && !google_account(cloud))) {
        cloud.sign_in();
        return;
    }
    if (!settled(status) || !google_account(cloud))
        return;
    // Without a host there is nowhere to ask the question, so the sign-out happens at once.
    if (!host) {
        cloud.sign_out();
        return;
    }
    confirm_sign_out(*host, cloud);
}

void confirm_sign_out(ScreenHost &host, CloudSync &cloud) {
    // If no window can be had, nothing is signed out.
    VBoxContainer *box = window_kit::window(host, CONFIRM_TITLE, "CloudSignOutModal");
    if (!box)
        return;
    // The handlers keep plain pointers, so the host and the cloud node must outlive the open
    // window.
    ScreenHost *h = &host;
    CloudSync *c = &cloud;
    window_kit::confirm(
        host, *box, CONFIRM_TEXT, "SIGN OUT",
        [h, c] {
            c->sign_out();
            h->modals()._close_modal();
        },
        "CANCEL", [h] { h->modals()._close_modal(); }, "CloudSignOutOk", "CloudSignOutCancel");
}

void build_settings_section(ScreenHost &host, CloudSync &cloud, Control &section, Control &extras,
                            Notices notices) {
    auto card = std::make_unique<AccountCard>(host, cloud);
    AccountCard *made = section.add(std::move(card));
    made->build();
    auto *toggle = extras.make_child<CheckBox>("NoticesToggle", "Notices");
    toggle->set_custom_minimum_size({0, ui_kit::CONTROL});
    // Set without a signal, so showing the saved value does not store it again.
    toggle->set_pressed_no_signal(notices.on);
    // The setter moves into the handler and lives on after `notices` is gone. It may be empty, in
    // which case a toggle stores nothing.
    std::function<void(bool)> set = std::move(notices.set);
    toggle->toggled.connect([set](bool on) {
        if (set)
            set(on);
    });
}

} // namespace account_card_ui
