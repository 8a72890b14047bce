#include "ui/reward_reveal.h"

#include "base/big_number.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TILE_ART = 78.0f;
constexpr int TITLE_FONT = 48;
constexpr int SUB_FONT = 26;
constexpr int BADGE_FONT = 32;

std::string_view wallet_icon(std::string_view type) {
    for (const auto &icon : reward_reveal::ICONS)
        if (icon.type == type)
            return icon.path;
    return {};
}

} // namespace

RewardRevealSheet::RewardRevealSheet(ScreenHost &host) : Control(NODE_NAME), host_(&host) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_z_index(Z);
    set_mouse_filter(MouseFilter::Stop);
    set_visible(false);
    auto *dim = make_child<ColorRect>("RevealDim", FILL);
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Ignore);
    auto *center = make_child<CenterContainer>("RevealCenter");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    auto *panel = center->make_child<PanelContainer>("RevealPanel");
    panel->set_mouse_filter(MouseFilter::Ignore);
    panel->add_theme_stylebox_override("panel", ui_kit::flat(PANEL, ui_kit::GOLD, 2, 8));
    auto *column = panel->make_child<VBoxContainer>("RevealColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", ui_kit::GAP);
    auto add_label = [&](const char *name, int size, Color color) {
        auto label = ui_kit::label(host_ ? static_cast<const Node &>(*host_) : *this, "", size, color);
        label->set_name(name);
        label->set_horizontal_alignment(TextAlign::Center);
        label->set_mouse_filter(MouseFilter::Ignore);
        return column->add(std::move(label));
    };
    title_ = add_label("RevealTitle", TITLE_FONT, ui_kit::GOLD);
    name_ = add_label("RevealName", ui_kit::FONT_SMALL, ui_kit::MUTED);
    sub_ = add_label("RevealSub", SUB_FONT, ui_kit::GOLD);
    badge_ = add_label("RevealBadge", BADGE_FONT, ui_kit::BONE);
    rows_ = column->make_child<HBoxContainer>("RevealRows");
    rows_->set_mouse_filter(MouseFilter::Ignore);
    rows_->add_theme_constant_override("separation", ui_kit::GAP);
    bonus_ = column->make_child<Button>("RevealBonus", "x2");
    bonus_->set_visible(false);
    bonus_->pressed.connect([this] {
        if (spec_.bonus && spec_.bonus->call) {
            // The call may present a new sheet, which takes this one's place in the queue.
            const std::function<void()> call = spec_.bonus->call;
            call();
        }
    });
}

void RewardRevealSheet::present(ResultSheet sheet) {
    if (showing()) {
        queue_.push_back(std::move(sheet));
        return;
    }
    _start(std::move(sheet));
}

void RewardRevealSheet::_start(ResultSheet sheet) {
    spec_ = std::move(sheet);
    closing_ = false;
    if (parent())
        parent()->move_child(this, -1);
    const reward_reveal::Outcome &outcome = reward_reveal::outcome(spec_.outcome);
    title_->set_text(std::string(outcome.title));
    title_->set_font_color(outcome.color);
    name_->set_text(spec_.name);
    name_->set_visible(!spec_.name.empty());
    sub_->set_text(spec_.sub);
    sub_->set_visible(!spec_.sub.empty());
    badge_->set_text(spec_.badge);
    badge_->set_visible(!spec_.badge.empty());
    _fill_rows();
    const bool bonus = spec_.bonus && spec_.bonus->call;
    bonus_->set_visible(bonus);
    if (bonus) {
        bonus_->set_text(spec_.bonus->text.empty() ? std::string("x2") : spec_.bonus->text);
        bonus_->set_icon(spec_.bonus->icon.empty() ? nullptr : host_->_hud_picture(spec_.bonus->icon));
    }
    set_visible(true);
}

void RewardRevealSheet::_fill_rows() {
    while (rows_->child_count() > 0)
        rows_->remove_child(rows_->child(-1)).reset();
    rows_->set_visible(!spec_.rewards.empty());
    for (const Value &value : spec_.rewards) {
        if (!value.is_object())
            continue;
        const Dict &row = value.get_object();
        auto *tile = rows_->make_child<VBoxContainer>("RewardTile");
        tile->set_mouse_filter(MouseFilter::Ignore);
        auto *art = tile->make_child<TextureRect>("TileArt");
        art->set_custom_minimum_size({TILE_ART, TILE_ART});
        art->set_stretch_mode(StretchMode::KeepAspectCentered);
        art->set_mouse_filter(MouseFilter::Ignore);
        const std::string icon = reward_reveal::icon_for(host_->game(), row);
        if (!icon.empty())
            art->set_texture(host_->_hud_picture(icon));
        const double amount = json::num(row, "amount");
        auto label =
            ui_kit::label(host_ ? static_cast<const Node &>(*host_) : *this,
                          amount > 0 ? BigNumber::short_text(amount) : std::string(), 22, ui_kit::BONE);
        label->set_name("TileAmount");
        label->set_horizontal_alignment(TextAlign::Center);
        label->set_mouse_filter(MouseFilter::Ignore);
        tile->add(std::move(label));
    }
}

void RewardRevealSheet::_confirm() {
    if (!showing() || closing_)
        return;
    closing_ = true;
    host_->play_ui_cue("confirm");
    set_visible(false);
    std::function<void()> on_close = std::move(spec_.on_close);
    spec_ = ResultSheet{};
    closing_ = false;
    if (on_close)
        on_close();
    // `on_close` may have shown a sheet of its own; the queue waits behind it.
    if (!showing() && !queue_.empty()) {
        ResultSheet next = std::move(queue_.front());
        queue_.pop_front();
        _start(std::move(next));
    }
}

bool RewardRevealSheet::input_event(const InputEvent &e) {
    if (e.kind != InputKind::Pointer || e.hover)
        return false;
    if (e.phase == PointerPhase::Up && showing() && tree())
        // Closed after the input pass, so the touch that closes it reaches nothing below.
        tree()->defer(this, [this] { _confirm(); });
    return true;
}

namespace reward_reveal {

const Outcome &outcome(std::string_view key) {
    for (const Outcome &o : OUTCOMES)
        if (o.key == key)
            return o;
    return OUTCOMES[2];
}

RewardRevealSheet *sheet(const ScreenHost &host) {
    return dynamic_cast<RewardRevealSheet *>(host.find_child(NODE_NAME));
}

bool is_open(const ScreenHost &host) {
    const RewardRevealSheet *s = sheet(host);
    return s && s->is_visible();
}

RewardRevealSheet *prebuild(ScreenHost &host) {
    if (RewardRevealSheet *s = sheet(host))
        return s;
    return host.add(std::make_unique<RewardRevealSheet>(host));
}

RewardRevealSheet *present(ScreenHost &host, ResultSheet sheet) {
    host.close_chat_for_result();
    RewardRevealSheet *s = prebuild(host);
    if (s)
        s->present(std::move(sheet));
    return s;
}

List rows_from_wallet(const Dict &wallet) {
    List rows;
    for (const auto &entry : wallet) {
        const std::string_view key = entry.key();
        if (wallet_icon(key).empty() || !entry.value().is_number())
            continue;
        const double amount = json::num(wallet, key);
        if (!(amount > 0) || !std::isfinite(amount))
            continue;
        Dict row;
        row["type"] = key == "cubes" ? std::string_view("soul_splinter") : key;
        row["amount"] = amount;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string icon_for(const GameState * /*game*/, const Dict &row) {
    std::string icon = json::text(row, "icon");
    if (!icon.empty())
        return icon;
    return std::string(wallet_icon(json::text(row, "type")));
}

} // namespace reward_reveal
