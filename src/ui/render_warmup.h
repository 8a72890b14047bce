#pragma once
// The render warm-up: a short-lived 8 x 8 node under everything else that, for three frames, draws
// tiny copies of the summon reveal's sheets, the skill effect pictures (plain and additive) and a
// particle emitter, so the renderer has uploaded those pictures and used those blend modes before
// their first real use. Then it frees itself. The host adds it at the end of its start-up when the
// app has a display.
//
// The engine draws no shaders, so the shine shaders' copies have no counterpart here.

#include "base/files.h"
#include "engine/control.h"

#include <string>

struct ScreenContent;
#include <string_view>
#include <vector>

class RenderWarmup : public Control {
public:
    static constexpr const char *NAME = "RenderWarmup";
    static constexpr int FRAMES = 3;
    static constexpr float SIDE = 8;
    static constexpr std::string_view SPARKLE = "assets/presentation/offers/sparkle.png";

    // The skill effect pictures come from the screens' content set (none: only the summon sheets
    // and the emitter are warmed).
    explicit RenderWarmup(const ScreenContent *content = nullptr);

    // The skill effect pictures of the catalogue effects' elements and the legend visuals' sheets,
    // each once, without those that are not packaged.
    static std::vector<std::string> _skill_fx_paths(const ScreenContent &content, FileSystem &pack);

    int left() const { return _left; }

protected:
    void notification(Notice notice) override;
    void process(double dt) override;

private:
    void _build();
    void _picture(const TextureRef &texture, bool additive);

    const ScreenContent *_content = nullptr;
    int _left = FRAMES;
    bool _built = false;
};
