#pragma once
// Threaded resource loads. Workers only read and decode files into CPU images or bytes; the main
// thread turns them into textures and puts them in the cache when it takes them. One load per path
// at a time, however many callers ask. The app starts the pool and stops it at quit, after every
// open load has been collected. Every operation but the workers' own runs on the main thread.

#include "engine/resources.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

enum class LoadStatus { Invalid, InProgress, Failed, Loaded };

class Loader {
public:
    // max(1, min(4, cores - 1)): leave a core to the main thread.
    static int default_worker_count();

    explicit Loader(ResourceCache &cache);
    ~Loader();
    Loader(const Loader &) = delete;
    Loader &operator=(const Loader &) = delete;

    void start(int workers = default_worker_count());
    // Collects every open load, then joins the workers.
    void stop();
    int worker_count() const { return int(workers_.size()); }

    // Opens a threaded load. True when a load of the path is open after the call (a second request
    // starts no second load); false for an empty or refused path, a resource already in memory or
    // a missing file.
    bool request(std::string_view path, bool keep_image = false);
    bool is_open(std::string_view path) const;
    // Invalid when no load is open; `progress` (optional) gets 0 while queued, 0.5 while decoding
    // and 1 when finished.
    LoadStatus status(std::string_view path, float *progress = nullptr) const;
    // The resource, closing the load: waits for a running load; a failed load, or none open, is
    // made good by a blocking load. None when the file cannot be had.
    Resource take(std::string_view path);
    // From memory, or read now on the main thread.
    Resource load(std::string_view path, bool keep_image = false);
    // Waits for every open load and drops the results.
    void settle_all();
    size_t open_count() const { return jobs_.size(); }
    // Without workers (tests, tools): decodes up to `count` queued loads here, oldest first, so a
    // caller steps loads by hand. Answers how many finished; 0 while workers run.
    int run_queued(int count = 1 << 30);

private:
    enum class Stage { Queued, Running, Done };
    struct Job {
        std::string path;
        bool keep_image = false;
        Stage stage = Stage::Queued; // guarded by mutex_
        DecodedFile result;          // written by the worker before Done
    };

    void work();
    // The oldest queued job, taken off the queue as running; under the lock.
    std::shared_ptr<Job> take_queued();
    // Decodes the job outside the lock and hands its result over under it.
    void run(Job &job);
    // Waits until the job is done; runs it here when no worker would.
    void finish(Job &job);

    ResourceCache &cache_;
    FileSystem &files_; // the workers read through this, never through the cache
    // The open loads: main thread only.
    std::unordered_map<std::string, std::shared_ptr<Job>, PathHash, std::equal_to<>> jobs_;
    // Shared with the workers.
    mutable std::mutex mutex_;
    std::condition_variable wake_; // work queued or stopping
    std::condition_variable done_; // a job finished
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
