// The pack kit's card clocks, growth fund rows and captions.

#include "base/format.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace shop_packs {

// Builds the moving and captioned parts of a pack card: a countdown label, a strip for the daily
// reward, and the rows and caption of a staged fund, plus the window's fade and pop. The text
// helpers work on plain values and Dicts, while the widget builders hand back unattached nodes for
// the caller to add. _daily_strip picks between a drawn strip and _calendar_strip, and both end in
// the same strip_amount line. Callbacks that run later hold a NodeRef and test it first, because
// the window may have closed meanwhile.
std::string card_clock_text(int64_t seconds, const Words &words) {
    if (seconds < 0)
        return {};
    if (seconds < 86400)
        return fill("%02d:%02d:%02d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
    return fill(said(words, "%dd %dh"), {seconds / 86400, seconds / 3600 % 24});
}

// Takes the rewards of the first step alone; an empty list, or a first entry that is not an
// object, gives no rows.
List fund_rows(const Dict &offer) {
    const List &steps = json::list(offer, "stage_rewards");
    if (steps.empty() || !steps.front().is_object())
        return {};
    return json::list(steps.front().as_object(), "rewards");
}

// The number comes from the last step, so the list is expected in rising stage order: steps ending
// at stage 200 read "up to 200". The 20 is part of the text, not read from the offer.
std::string fund_caption(const Dict &offer, const Words &words) {
    const List &steps = json::list(offer, "stage_rewards");
    if (steps.empty())
        return {};
    const int64_t stage = steps.back().is_object() ? json::whole(steps.back().as_object(), "stage", 0) : 0;
    return fill(said(words, "Every 20 stages up to %d"), {stage});
}

// Swaps the last space for a no-break space so that wrapping cannot leave the final word alone: in
// "Every day for 30 days" the "30 days" stays together. Text with no space, or with its last space
// at the very start, comes back unchanged.
std::string keep_last_pair(std::string_view text) {
    const size_t at = text.rfind(' ');
    if (at == std::string_view::npos || at == 0)
        return std::string(text);
    std::string out(text.substr(0, at));
    out += "\u00a0";
    out += text.substr(at + 1);
    return out;
}

namespace {

constexpr Color STRIP_RIM = Color::bytes(0xd9, 0x82, 0x2b);

std::unique_ptr<HBoxContainer> strip_amount(ScreenHost &host, const Dict &reward, float icon_px) {
    auto line = std::make_unique<HBoxContainer>("PackDailyLine");
    line->set_alignment(BoxAlign::Center);
    line->add_theme_constant_override("separation", 4);
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add(_art(host, reward_art(host, reward), icon_px));
    auto amount = _text(host, "+" + card_amount(reward), ui_kit::FONT_BODY, WHITE);
    amount->set_name("PackDailyAmount");
    amount->set_auto_translate(AutoTranslate::Off);
    line->add(std::move(amount));
    return line;
}

} // namespace

std::unique_ptr<Label> _card_clock(ScreenHost &host, const Dict &offer, Color color) {
    auto label =
        _text(host,
              host.session().game() ? card_clock_text(offers::seconds_left(*host.session().game(), offer))
                                    : std::string(),
              ui_kit::FONT_SMALL, color);
    label->set_name("PackCardClock");
    label->set_auto_translate(AutoTranslate::Off);
    auto *timer = label->make_child<Timer>("ClockTimer", 1.0, false);
    timer->set_autostart(true);
    // The label and host are tracked by reference while offer and words are copied into the
    // callback, since the caller's offer may be gone by the next tick.
    NodeRef shown(label.get()), host_ref(&host);
    ScreenHost *h = &host;
    const Words words = words_of(host);
    timer->timeout.connect([h, host_ref, shown, offer, words] {
        auto *l = shown.as<Label>();
        // The host's NodeRef has to be tested before h is used, as h is a bare pointer that says
        // nothing about the host's life.
        if (!l || !host_ref.alive() || !h->session().game())
            return;
        l->set_text(card_clock_text(offers::seconds_left(*h->session().game(), offer), words));
    });
    return label;
}

std::unique_ptr<Control> _daily_strip(ScreenHost &host, const Dict &offer, const Dict &reward,
                                      const std::string &caption) {
    // A caption of its own rules out the calendar picture, whose wording is fixed; without the
    // picture the framed strip below is the fallback.
    if (caption.empty() && picture(host, CALENDAR_STRIP))
        return _calendar_strip(host, offer, reward);
    auto strip = std::make_unique<PanelContainer>("PackDailyStrip");
    strip->add_theme_stylebox_override("panel",
                                       ui_kit::flat(Color::bytes(0x3a, 0x22, 0x14), STRIP_RIM, 2, 8));
    auto *column = strip->make_child<VBoxContainer>("PackDailyColumn");
    column->add_theme_constant_override("separation", 2);
    const std::string text = caption.empty()
                                 ? fill(ui_kit::tr_text(host, "Every day for %d days"),
                                        {std::max<int64_t>(1, json::whole(offer, "daily_days", 1))})
                                 : caption;
    auto band = ui_kit::label(host, keep_last_pair(text), ui_kit::FONT_BADGE, WHITE, 3);
    band->set_name("PackDailyCaption");
    band->set_auto_translate(AutoTranslate::Off);
    band->set_autowrap(TextWrap::Word);
    band->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(band));
    column->add(strip_amount(host, reward, 30));
    return strip;
}

std::unique_ptr<Control> _calendar_strip(ScreenHost &host, const Dict &offer, const Dict &reward) {
    (void)offer;
    auto column = std::make_unique<VBoxContainer>("PackDailyStrip");
    column->add_theme_constant_override("separation", 2);
    auto *art_slot = column->make_child<Control>("PackCalendar");
    art_slot->set_custom_minimum_size({150, 44});
    art_slot->set_h_size_flags(SizeFlags{Place::Center, false});
    auto art = _art(host, CALENDAR_STRIP, 44);
    art->set_stretch_mode(StretchMode::Scale);
    art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    art_slot->add(std::move(art));
    auto daily = _text(host, "Daily", ui_kit::FONT_BADGE, WHITE);
    daily->set_name("PackDailyCaption");
    daily->set_horizontal_alignment(TextAlign::Center);
    // Anchored along the top edge of the slot, the label runs from 2 pixels above the art to 18
    // below its top, a band 20 pixels high.
    daily->set_anchors(Sides(0, 0, 1, 0));
    daily->set_offsets(Sides(0, -2, 0, 18));
    art_slot->add(std::move(daily));
    column->add(strip_amount(host, reward, 26));
    return column;
}

bool _entrance(ScreenHost &host) {
    PanelContainer *panel = host.modals().modal_panel();
    if (!panel || !animate(host.tree() ? host.tree()->service<ResourceCache>() : nullptr) || !host.tree())
        return false;
    Color m = panel->modulate();
    // Hidden at once, so the panel does not show at full strength before the tween's first step.
    m.a = 0;
    panel->set_modulate(m);
    NodeRef ref(panel);
    auto tween = host.tree()->create_tween(*panel);
    // Pivot and starting scale are set when the tween runs rather than here, so that the pivot is
    // half of the size the panel has by then.
    tween->callback([ref] {
        if (auto *p = ref.as<Control>()) {
            p->set_pivot(p->size() * 0.5f);
            p->set_scale({0.86f, 0.86f});
        }
    });
    tween->set_parallel(true);
    tween->method(
        [ref](double a) {
            if (auto *p = ref.as<Control>()) {
                Color c = p->modulate();
                c.a = float(a);
                p->set_modulate(c);
            }
        },
        0.0, 1.0, 0.2);
    tween->set_trans(Trans::Back).set_ease(Ease::Out);
    // The scale starts from the same 0.86 the callback sets, so there is no jump, and it ends 0.04
    // seconds after the fade. Back easing carries it slightly past 1 before it settles.
    tween->method(
        [ref](double k) {
            if (auto *p = ref.as<Control>())
                p->set_scale({float(k), float(k)});
        },
        0.86, 1.0, 0.24);
    return true;
}

} // namespace shop_packs
