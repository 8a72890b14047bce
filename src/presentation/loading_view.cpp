/*
 * Builds its widgets when it becomes ready, then works through a list of resource paths frame by
 * frame. _start makes the widgets and the job list, _start_jobs opens requests, and process polls
 * them, moves the bar and refills free slots. When every job is counted, _finish either leaves a
 * failure message standing or defers _open_game. The position in the list is not stored: it is
 * _completed plus the size of _active, so those two must change together. LoadingSeal runs on its
 * own clock, apart from the loading.
 */
#include "presentation/loading_view.h"

#include "base/format.h"
#include "base/log.h"
#include "engine/containers.h"
#include "engine/thread_load.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "presentation/boot_loader.h"
#include "story/homage.h"
#include "ui/ui_kit.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

bool wanted_file(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string ext(name.substr(dot + 1));
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == "png" || ext == "wav" || ext == "ttf";
}

void walk(FileSystem &pack, const std::string &dir, std::vector<std::string> &out) {
    if (dir.ends_with("/source"))
        return;
    std::optional<std::vector<std::string>> names = pack.list(dir);
    if (!names)
        return;
    std::vector<std::string> files;
    for (const std::string &name : *names) {
        const std::string path = dir + "/" + name;
        // Listing doubles as the folder test: a path that lists is walked, and one that does not
        // is taken for a file.
        if (pack.list(path))
            walk(pack, path, out);
        else if (wanted_file(name))
            files.push_back(path);
    }
    out.insert(out.end(), files.begin(), files.end());
}

std::unique_ptr<StyleBoxFlat> flat(Color fill, Color border, float width) {
    auto box = std::make_unique<StyleBoxFlat>();
    box->bg_color = fill;
    box->border_color = border;
    box->set_border_width_all(width);
    box->anti_aliased = false;
    return box;
}

} // namespace

LoadingView::LoadingView(std::string title) : Control("LoadingView"), _title_text(std::move(title)) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
}

std::vector<std::string> LoadingView::collect_jobs(FileSystem &pack) {
    std::vector<std::string> jobs;
    for (std::string_view folder : FOLDERS)
        walk(pack, std::string(folder), jobs);
    jobs.emplace_back(MAIN_SCENE);
    return jobs;
}

void LoadingView::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        _start();
}

void LoadingView::_start() {
    ResourceCache *art = tree()->service<ResourceCache>();
    // Without a resource cache the screen is still built: no backdrop, a seal drawn from shapes,
    // no tips read from the content, and the main scene as the only job.
    if (art && art->exists(BACKGROUND)) {
        auto *bg = make_child<TextureRect>("LoadingBackground");
        bg->set_texture(art->texture(BACKGROUND));
        bg->set_ignore_texture_size(true);
        bg->set_stretch_mode(StretchMode::KeepAspectCovered);
        bg->set_filter(FilterMode::Nearest);
        bg->set_modulate_color(Color(0.55f, 0.55f, 0.52f, 1));
        bg->set_mouse_filter(MouseFilter::Ignore);
        bg->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }

    _column = make_child<VBoxContainer>("LoadingColumn");
    _column->add_theme_constant_override("separation", 22);
    _column->set_mouse_filter(MouseFilter::Ignore);
    _column->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));

    FontRef face = ui_kit::face(*this);
    auto *title = _column->make_child<Label>("LoadingTitle", _title_text);
    title->set_uppercase(true);
    title->set_horizontal_alignment(TextAlign::Center);
    title->set_font_color(TITLE_COLOR);
    title->set_shadow(TITLE_SHADOW, Vec2(3, 3));
    title->set_auto_translate(AutoTranslate::Off);
    if (face)
        title->set_font(face);
    _title = NodeRef(title);

    _seal = _column->add(std::make_unique<LoadingSeal>(
        art && art->exists(LoadingSeal::ART) ? art->texture(LoadingSeal::ART) : nullptr));
    _seal->set_custom_minimum_size({0, 180});

    _bar = _column->make_child<ProgressBar>("LoadingBar");
    _bar->set_range(0, 1, 0);
    _bar->set_custom_minimum_size({0, 16});
    _bar->add_theme_stylebox_override("background", flat(TRACK, TRACK_BORDER, 2));
    _bar->add_theme_stylebox_override("fill", flat(FILL, FILL, 0));
    _bar->set_mouse_filter(MouseFilter::Ignore);

    _status = _column->make_child<Label>("LoadingStatus", STATUS);
    _status->set_horizontal_alignment(TextAlign::Center);
    _status->set_font_size(18);
    _status->set_font_color(STATUS_COLOR);
    _status->set_auto_translate(AutoTranslate::Off);
    if (face)
        _status->set_font(face);
    if (UiContext *u = ui(); u && u->translations())
        _status->set_text(u->translations()->tr(STATUS));

    // The database is not read yet: a broken document only leaves the tip out here.
    std::vector<std::string> problems;
    const homage::Texts tips = art ? homage::read(art->files(), problems) : homage::Texts{};
    for (const std::string &problem : problems)
        log_line::warn("LOADING_VIEW", problem);
    Rng rng(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    auto *tip = _column->make_child<Label>("LoadingTip", homage::loading_tip(tips, rng));
    tip->set_horizontal_alignment(TextAlign::Center);
    tip->set_autowrap(TextWrap::Word);
    tip->set_font_size(15);
    tip->set_font_color(TIP_COLOR);
    if (face)
        tip->set_font(face);

    // A resize that came before the column existed would have been ignored by _layout, so the
    // first placement is made here.
    _layout();
    if (art)
        _jobs = collect_jobs(art->files());
    else
        _jobs.emplace_back(MAIN_SCENE);
    set_process(true);
    _start_jobs();
}

// The column keeps to the middle, at most 480 wide; the title follows the view's width.
void LoadingView::_layout() {
    if (!_column || !tree())
        return;
    // Until the view has a width, the platform's view width stands in. A view 500 wide gives a
    // column of 452, offset 226 to each side, and a title size of 47; at 1280 the column stops at
    // 480 and the title at 64.
    const float view_w = size().x > 0 ? size().x : tree()->platform().view_size().x;
    const float w = std::min(view_w - 48, 480.0f);
    _column->set_offsets(Sides(-w / 2, -180, w / 2, 180));
    if (auto *title = _title.as<Label>())
        title->set_font_size(std::clamp(int(view_w * 0.095f), 30, 64));
}

void LoadingView::_start_jobs() {
    // Every job begun is either in _active or counted in _completed, so their sum is the index of
    // the next one, whatever order the loads end in. With 5 completed and 3 active, job 8 is next
    // and one slot is free.
    while (int(_active.size()) < MAX_OPEN && _completed + int(_active.size()) < int(_jobs.size())) {
        const std::string &path = _jobs[size_t(_completed) + _active.size()];
        if (thread_load::request(thread_load::of(*this), path)) {
            _active.push_back(path);
        } else {
            // A refused request counts as completed, which moves the index past it and keeps the
            // loop from trying the same path again.
            _failed.push_back(path);
            ++_completed;
        }
    }
}

void LoadingView::process(double dt) {
    (void)dt;
    if (_finished)
        return;
    double partial = 0.0;
    thread_load::Table *loads = thread_load::of(*this);
    for (auto it = _active.begin(); it != _active.end();) {
        float p = -1;
        const LoadStatus s = loads ? loads->status(*it, &p) : LoadStatus::Invalid;
        if (s == LoadStatus::Loaded) {
            Resource r = loads->take(*it);
            // This copy has to be made before r is moved into _warm below.
            if (*it == MAIN_SCENE)
                _main_scene = r;
            if (r)
                _warm.push_back(std::move(r));
            else
                _failed.push_back(*it);
            ++_completed;
            it = _active.erase(it);
        } else if (s == LoadStatus::Failed || s == LoadStatus::Invalid) {
            _failed.push_back(*it);
            ++_completed;
            it = _active.erase(it);
        } else {
            if (p >= 0)
                partial += p;
            ++it;
        }
    }
    // Unfinished loads count by their fraction: with 10 jobs, 3 completed and two at 0.5 and 0.25,
    // progress is 3.75 / 10 = 0.375, shown as 37. The outer max keeps the bar from running
    // backwards if a load reports less than before, and the inner one keeps an empty list from
    // dividing by zero.
    _actual_progress =
        std::max(_actual_progress, (_completed + partial) / double(std::max<size_t>(1, _jobs.size())));
    _bar->set_value(_actual_progress);
    const int percent = int(_actual_progress * 100);
    if (percent != _shown_percent) {
        _shown_percent = percent;
        UiContext *u = ui();
        const std::string pattern =
            u && u->translations() ? u->translations()->tr(STATUS_PROGRESS) : STATUS_PROGRESS;
        _status->set_text(fill(pattern, {percent}));
    }
    // Refused requests raise _completed in this call, so the test for the end has to come after
    // it.
    _start_jobs();
    if (_completed >= int(_jobs.size()))
        _finish();
}

void LoadingView::_finish() {
    _finished = true;
    // A main scene that was read but names a scene the tree does not have is treated as a failure.
    if (_main_scene && _main_scene.data && !tree()->has_scene(BootLoader::scene_of(*_main_scene.data))) {
        _failed.emplace_back(MAIN_SCENE);
        _main_scene = Resource();
    }
    // One failed file of any kind is enough to stop here, and the view then stays up with its
    // message.
    if (!_failed.empty() || !_main_scene) {
        UiContext *u = ui();
        _status->set_text(u && u->translations() ? u->translations()->tr(STATUS_FAILED) : STATUS_FAILED);
        std::string list;
        for (const std::string &path : _failed)
            list += (list.empty() ? "" : ", ") + path;
        log_line::error("LOADING_VIEW", FAILURE_LOG + ("[" + list + "]"));
        return;
    }
    _bar->set_value(1.0);
    tree()->defer(this, [this] { _open_game(); });
}

// The main scene's screen goes under the scene root, beside this one, which then goes.
void LoadingView::_open_game() {
    Tree *t = tree();
    if (!t)
        return;
    // The new screen is made and added before this view is queued for freeing, so the resources
    // held in _warm are still there while it is built.
    if (std::unique_ptr<Node> main = t->instantiate(BootLoader::scene_of(*_main_scene.data)))
        t->root().add_child(std::move(main));
    queue_free();
}

Dict LoadingView::debug_loading_state() const {
    Dict d;
    d["jobs"] = int64_t(_jobs.size());
    d["completed"] = _completed;
    d["progress"] = _actual_progress;
    List failed;
    for (const std::string &path : _failed)
        failed.emplace_back(path);
    d["failed"] = std::move(failed);
    d["finished"] = _finished;
    auto *title = _title.as<Label>();
    d["title"] = title ? title->displayed_text() : std::string();
    return d;
}

LoadingView::LoadingSeal::LoadingSeal(TextureRef art) : Control("LoadingSeal"), art_(std::move(art)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(FilterMode::Nearest);
}

void LoadingView::LoadingSeal::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        set_process(true);
}

void LoadingView::LoadingSeal::process(double dt) {
    pulse += dt;
    queue_redraw();
}

void LoadingView::LoadingSeal::draw(Canvas &canvas) {
    const Vec2 c = size() * 0.5f;
    // glow swings between -1 and 1, which takes the picture's alpha from 0.84 to 1 and the ember's
    // from 0.28 to 0.52.
    const float glow = float(std::sin(2.0 * pulse));
    if (art_) {
        const float aw = art_->size().x;
        const float side = std::min({160.0f, size().x, size().y});
        if (aw <= 0 || side <= 0)
            return;
        // Enlarging goes in whole steps, which keeps the pixels even under nearest filtering: in a
        // side of 160, a picture 64 wide is drawn at 2 times, 128 wide. A picture 200 wide is
        // shrunk by 0.8 instead.
        const float k = side >= aw ? std::floor(side / aw) : side / aw;
        const Vec2 drawn = art_->size() * k;
        canvas.draw_texture_rect(art_, Rect2((c - drawn * 0.5f).floor(), drawn),
                                 WHITE.with_alpha(0.92f + 0.08f * glow));
        return;
    }
    // Rounds down to a 3-pixel grid measured from the control's corner, so 70 becomes 69 and the
    // ring's dots sit like coarse pixels.
    auto snap = [](Vec2 p) { return Vec2(std::floor(p.x / 3) * 3, std::floor(p.y / 3) * 3); };
    constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
    for (int i = 0; i < 32; ++i) {
        const float a = TAU * float(i) / 32;
        canvas.draw_rect(Rect2(snap(c + Vec2(std::cos(a), std::sin(a)) * 70), Vec2(3, 3)),
                         Color::bytes(0xa3, 0x8d, 0x60));
    }
    for (int i = 0; i < 12; ++i) {
        const float a = TAU * float(i) / 12;
        canvas.draw_rect(Rect2(snap(c + Vec2(std::cos(a), std::sin(a)) * 55), Vec2(3, 6)),
                         Color::bytes(0x65, 0x5e, 0x48));
    }
    // Later shapes cover earlier ones, so the order of these five matters; the ember comes last,
    // over the body.
    canvas.draw_rect(Rect2(c + Vec2(-22, -25), Vec2(44, 38)), Color::bytes(0x4b, 0x4b, 0x3c));
    canvas.draw_rect(Rect2(c + Vec2(-19, -28), Vec2(38, 33)), Color::bytes(0x85, 0x79, 0x58));
    canvas.draw_rect(Rect2(c + Vec2(-27, 8), Vec2(54, 7)), Color::bytes(0xc0, 0xab, 0x78));
    canvas.draw_rect(Rect2(c + Vec2(-3, 16), Vec2(6, 9)), Color::bytes(0xa2, 0x8b, 0x5d));
    canvas.draw_rect(Rect2(c + Vec2(-3, -12), Vec2(6, 14)), Color(1.0f, 0.53f, 0.2f, 0.4f + 0.12f * glow));
}
