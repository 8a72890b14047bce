#pragma once
// The self-contained loading screen: it loads every packaged picture, sound and font below the
// presentation, audio and world art folders together with the main scene, four at a time, holds
// them while it lives, then adds the main scene's screen under the scene root and frees itself. It
// shows the app's name, a pulsing seal, a plain bar, a status line and one tip from the story
// content. No start-up path opens it; it is a developer scene (`--scene loading_view`).

#include "base/json.h"
#include "engine/resources.h"
#include "engine/widgets.h"

#include <string>
#include <string_view>
#include <vector>

class VBoxContainer;

class LoadingView : public Control {
public:
    static constexpr std::string_view MAIN_SCENE = "scenes/main.json";
    static constexpr std::string_view BACKGROUND = "assets/presentation/world/sanctuary.png";
    static constexpr std::string_view FOLDERS[] = {"assets/presentation", "assets/audio", "assets/world"};
    static constexpr int MAX_OPEN = 4;
    static constexpr const char *STATUS = "Gathering the ashes";
    static constexpr const char *STATUS_PROGRESS = "Gathering the ashes · %d%%";
    static constexpr const char *STATUS_FAILED = "Some resources could not be loaded";
    static constexpr const char *FAILURE_LOG = "Morvane Tolvar presentation loading failed: ";
    static constexpr Color TITLE_COLOR = Color::bytes(0xde, 0xd3, 0xb0);
    static constexpr Color TITLE_SHADOW = Color::bytes(0x16, 0x13, 0x12);
    static constexpr Color STATUS_COLOR = Color::bytes(0xc2, 0xc0, 0xaa);
    static constexpr Color TIP_COLOR = Color::bytes(0x8f, 0x8a, 0x76);
    static constexpr Color TRACK = Color::bytes(0x19, 0x1b, 0x1b);
    static constexpr Color TRACK_BORDER = Color::bytes(0x80, 0x75, 0x56);
    static constexpr Color FILL = Color::bytes(0x9c, 0x74, 0x49);

    // `title` is the app's name as the device shows it ("" for none).
    explicit LoadingView(std::string title);

    // Every packaged file to load below the folders, in walking order: a folder's sub-folders
    // first, then its own png, wav and ttf files (extensions in any case); folders ending in
    // "/source" are left out with everything below them.
    static std::vector<std::string> collect_jobs(FileSystem &pack);

    // {jobs, completed, progress, failed, finished, title}.
    Dict debug_loading_state() const;
    const std::vector<Resource> &warm() const { return _warm; }
    int open_count() const { return int(_active.size()); }

    class LoadingSeal;

protected:
    void notification(Notice notice) override;
    void process(double dt) override;
    void on_resized() override { _layout(); }

private:
    void _start();
    void _layout();
    void _start_jobs();
    void _finish();
    void _open_game();

    std::string _title_text;
    std::vector<std::string> _jobs;
    std::vector<std::string> _active; // open requests, at most 4, in the order they were opened
    std::vector<Resource> _warm;
    int _completed = 0;
    double _actual_progress = 0.0;
    std::vector<std::string> _failed;
    bool _finished = false;
    Resource _main_scene;
    int _shown_percent = -1;

    NodeRef _title;
    VBoxContainer *_column = nullptr;
    ProgressBar *_bar = nullptr;
    Label *_status = nullptr;
    LoadingSeal *_seal = nullptr;
};

// The seal: the seal picture pulsing gently, or without it a seal drawn of pixel shapes with a
// glowing ember.
class LoadingView::LoadingSeal : public Control {
public:
    static constexpr std::string_view ART = "assets/presentation/ui/loading_seal.png";

    explicit LoadingSeal(TextureRef art);

    double pulse = 0.0;
    const TextureRef &art() const { return art_; }

protected:
    void notification(Notice notice) override;
    void process(double dt) override;
    void draw(Canvas &canvas) override;

private:
    TextureRef art_;
};
