/*
 * Decodes resource files on a small pool of threads and lets the main thread collect the results.
 * request() records a job in jobs_ and puts it on the queue; a worker, run_queued() or finish()
 * brings it to Done, and take() closes it and passes the decoded data to the cache. The mutex
 * guards the queue, the job stages and the stopping flag, while jobs_ stays with the main thread
 * and is read without it.
 */
#include "engine/loader.h"

#include "base/log.h"

#include <SDL_thread.h>

#include <algorithm>

int Loader::default_worker_count() {
    // hardware_concurrency() may answer 0 when the count is unknown; cores - 1 is then -1 and the
    // outer max still gives one worker. Eight cores give 4, two give 1.
    const int cores = int(std::thread::hardware_concurrency());
    return std::max(1, std::min(4, cores - 1));
}

Loader::Loader(ResourceCache &cache) : cache_(cache), files_(cache.files()) {}

Loader::~Loader() {
    stop();
}

void Loader::start(int workers) {
    if (!workers_.empty())
        return;
    {
        // Cleared before any thread exists: with the flag still set from an earlier stop(), a new
        // worker would find the queue empty and leave at once.
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    for (int i = 0; i < std::max(1, workers); ++i)
        workers_.emplace_back([this] { work(); });
}

void Loader::stop() {
    // Must come first, while the workers can still finish the jobs it waits for.
    settle_all();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : workers_)
        t.join();
    // An empty list lets start() build a pool again and makes finish() run jobs itself.
    workers_.clear();
}

void Loader::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                // Stopping, and nothing left. SDL keeps per-thread error text that only this frees.
                lock.unlock();
                SDL_TLSCleanup();
                return;
            }
            job = take_queued();
        }
        run(*job);
        // All waiters share done_, so each is woken and checks the stage of its own job.
        done_.notify_all();
    }
}

std::shared_ptr<Loader::Job> Loader::take_queued() {
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    job->stage = Stage::Running;
    return job;
}

void Loader::run(Job &job) {
    // Decoding without the lock lets workers run side by side and status() answer meanwhile. The
    // result is stored before Done under one lock, so whoever sees Done sees the whole result.
    DecodedFile result = ResourceCache::decode_file(files_, job.path);
    std::lock_guard lock(mutex_);
    job.result = std::move(result);
    job.stage = Stage::Done;
}

void Loader::finish(Job &job) {
    std::unique_lock lock(mutex_);
    if (job.stage == Stage::Queued && workers_.empty()) {
        // No pool (headless tools, tests): do the work here rather than wait forever.
        auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto &j) { return j.get() == &job; });
        if (it != queue_.end())
            queue_.erase(it);
        job.stage = Stage::Running;
        // run() takes the same non-recursive mutex, so holding it here would deadlock.
        lock.unlock();
        run(job);
        return;
    }
    done_.wait(lock, [&] { return job.stage == Stage::Done; });
}

int Loader::run_queued(int count) {
    int done = 0;
    while (done < count) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            if (!workers_.empty() || queue_.empty())
                break;
            job = take_queued();
        }
        run(*job);
        ++done;
    }
    return done;
}

bool Loader::request(std::string_view path, bool keep_image) {
    if (path.empty())
        return false;
    if (jobs_.find(path) != jobs_.end())
        return true;
    if (cache_.in_memory(path) || !cache_.exists(path))
        return false;
    auto job = std::make_shared<Job>();
    job->path = std::string(path);
    job->keep_image = keep_image;
    jobs_.emplace(job->path, job);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
    }
    wake_.notify_one();
    return true;
}

bool Loader::is_open(std::string_view path) const {
    return jobs_.find(path) != jobs_.end();
}

LoadStatus Loader::status(std::string_view path, float *progress) const {
    auto it = jobs_.find(path);
    if (it == jobs_.end()) {
        if (progress)
            *progress = 0.0f;
        return LoadStatus::Invalid;
    }
    std::lock_guard lock(mutex_);
    const Job &job = *it->second;
    switch (job.stage) {
    case Stage::Queued:
        if (progress)
            *progress = 0.0f;
        return LoadStatus::InProgress;
    case Stage::Running:
        if (progress)
            *progress = 0.5f;
        return LoadStatus::InProgress;
    case Stage::Done:
        if (progress)
            *progress = 1.0f;
        return job.result.ok() ? LoadStatus::Loaded : LoadStatus::Failed;
    }
    return LoadStatus::Invalid;
}

Resource Loader::take(std::string_view path) {
    if (path.empty())
        return Resource();
    auto it = jobs_.find(path);
    if (it != jobs_.end()) {
        std::shared_ptr<Job> job = it->second;
        // The local pointer keeps the job alive once its entry is gone.
        jobs_.erase(it);
        finish(*job);
        if (job->result.ok()) {
            // If the cache gives nothing back, control falls through to the blocking load, as
            // after a failed decode.
            Resource res = cache_.adopt(job->path, std::move(job->result), job->keep_image);
            if (res)
                return res;
        } else {
            log_line::warn("RESOURCE", "threaded load failed, loading at once: " + job->result.error);
        }
        return load(path, job->keep_image);
    }
    return load(path);
}

Resource Loader::load(std::string_view path, bool keep_image) {
    return cache_.get(path, keep_image);
}

void Loader::settle_all() {
    for (auto &[path, job] : jobs_)
        finish(*job);
    jobs_.clear();
}
