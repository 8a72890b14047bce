#include "ui/ad_gold_hud.h"

#include "base/big_number.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

AdGoldHud::AdGoldHud(bool panel_mode) : Control("AdGoldHud"), panel_mode_(panel_mode) {
    set_mouse_filter(MouseFilter::Ignore);
}

void AdGoldHud::setup(ScreenHost &host) {
    set_name(panel_mode_ ? "PanelGoldHud" : "AdGoldHud");
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    if (readout_)
        return;
    auto label = ui_kit::label(host, "0", ui_kit::FONT_BODY, ui_kit::GOLD, 4);
    label->set_name(panel_mode_ ? "PanelGoldReadout" : "BattleGoldReadout");
    // Left of the stage plate, under the status line.
    label->set_offsets(Sides(12, 30, 190, 62));
    label->set_auto_translate(AutoTranslate::Off);
    readout_ = static_cast<Label *>(add_child(std::move(label)));
}

void AdGoldHud::sync(double gold) {
    if (!readout_)
        return;
    std::string text = BigNumber::short_text(gold);
    if (readout_->text() != text) {
        readout_->set_text(text);
        readout_->tooltip = "Gold: " + text;
        readout_->accessible_name = readout_->tooltip;
    }
}
