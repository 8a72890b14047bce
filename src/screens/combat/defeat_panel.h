#pragma once
// The defeat panel: the full-screen sheet after a failed boss attempt. Over a dark dim it names the
// defeat, lists the ways to grow stronger from the packaged help file (ui/boss_attempt_help.h) (each row a
// shortcut to its screen), offers one attack training level on the panel itself (or advert gold when the gold
// is short), and returns to the field on any other tap. One panel is built ahead of time and kept by the host
// between defeats, so a defeat costs no layout work.

#include "base/json.h"
#include "engine/control.h"
#include "engine/widgets.h"

#include <string>
#include <vector>

class HBoxContainer;
class ScreenHost;

class DefeatPanel : public Control {
public:
    static constexpr const char *NODE_NAME = "DefeatPanel";
    static constexpr int Z = 125;
    static constexpr Color DIM{0.03f, 0.02f, 0.015f, 0.8f};
    static constexpr Color ROW_FILL{0.1f, 0.075f, 0.055f, 0.95f};
    static constexpr Color ROW_BORDER = Color::bytes(0x4a, 0x3b, 0x2b);
    static constexpr Color OUTLINE = Color::bytes(0x14, 0x0d, 0x09);
    static constexpr Color SHORT = Color::bytes(0xff, 0x8a, 0x6a);
    static constexpr Color PLATE_READY{1.9f, 1.45f, 0.66f, 1.0f};
    static constexpr Color PLATE_SHORT{0.75f, 0.62f, 0.5f, 1.0f};
    static constexpr Color PLATE_PRESSED{1.2f, 0.88f, 0.45f, 1.0f};
    static constexpr const char *PLATE = "assets/presentation/ui/ui_v2/button_iron.png";
    static constexpr const char *COIN = "assets/presentation/ui/icons_px/currency_gold.png";
    static constexpr const char *PLAY_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
    static constexpr double TRAIN_EVENT_EVERY = 60.0;
    static constexpr float TRAIN_ROOM = 168;

    explicit DefeatPanel(ScreenHost &host);

    // Closes this panel (a releasing tap on it, or the host's back request while it shows).
    void dismiss();
    // "", "train", "ad" or "short": what the training box offers now.
    std::string train_mode() const;
    void _refresh_train();
    void _on_train();
    // Made anew at every opening: the promotion emblem, the dismiss line, the pulse.
    void _reopen(const Dict &attempt);
    const Dict &attempt() const { return attempt_; }
    double age() const { return _age; }
    Button *train_button() const { return train_button_; }
    Label *hint() const { return _hint; }

protected:
    bool input_event(const InputEvent &e) override;
    void notification(Notice notice) override;
    void process(double dt) override;

private:
    void _build();
    void _add_row(Control &list, const Dict &row);
    void _row_action(const std::string &id);
    void _compose_hint();

    ScreenHost *host_;
    Dict attempt_;
    std::string dismiss_text_;
    Label *_hint = nullptr;
    Control *hint_strip_ = nullptr;
    double _age = 0.0;
    std::string _train_mode;
    Control *train_box_ = nullptr;
    Label *train_level_ = nullptr;
    Button *train_button_ = nullptr;
    Label *train_amount_ = nullptr;
    Control *train_badge_ = nullptr;
    Control *train_coin_ = nullptr;
    Control *emblem_ = nullptr;
};

namespace defeat_panel {
inline constexpr const char *NODE_NAME = DefeatPanel::NODE_NAME;
// Builds a panel into the host's cache unless one is cached or open.
void prebuild(ScreenHost &host);
// Shows the panel for a failed attempt and answers it.
DefeatPanel *open(ScreenHost &host, const Dict &attempt);
// Takes the open panel off the screen, into the cache (or freed when one is cached already).
void close(ScreenHost &host);
bool is_open(const ScreenHost &host);
// The open panel, or none.
DefeatPanel *panel(const ScreenHost &host);
// The kept panel, or none.
DefeatPanel *cached(const ScreenHost &host);
// Frees the kept panel (the host's teardown).
void free_cache(ScreenHost &host);
} // namespace defeat_panel
