/*
 * Sends each log line to stderr and, while a TestSink is installed, also into a shared buffer that
 * tests read back. Both writers end in write_line, which flattens the text and then works under
 * the one mutex that also guards the sink pointer, the quiet flag and the buffer.
 */
#include "base/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace log_line {
namespace {

struct SinkState {
    std::mutex mutex;
    std::vector<std::string> *lines = nullptr;
    bool quiet = false;
};

SinkState &sink() {
    static SinkState s;
    return s;
}

} // namespace

void write(Level level, std::string_view tag, std::string_view message) {
    std::string line(tag);
    line += ' ';
    line += message;
    write_line(level, line);
}

void write_line(Level level, std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    // The level letter goes to stderr only; collected lines hold the bare text.
    const char *prefix = level == Level::Error ? "E " : level == Level::Warn ? "W " : "I ";
    SinkState &s = sink();
    std::lock_guard lock(s.mutex);
    if (s.lines)
        s.lines->push_back(line);
    // Quiet counts only while a sink is installed; otherwise the line is printed.
    if (!s.lines || !s.quiet)
        std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

namespace {
std::vector<std::string> g_test_lines;
}

// Sinks share one buffer, so constructing another empties what was collected before.
TestSink::TestSink(bool quiet) {
    SinkState &s = sink();
    std::lock_guard lock(s.mutex);
    g_test_lines.clear();
    s.lines = &g_test_lines;
    s.quiet = quiet;
}

TestSink::~TestSink() {
    SinkState &s = sink();
    std::lock_guard lock(s.mutex);
    s.lines = nullptr;
    s.quiet = false;
}

std::vector<std::string> TestSink::lines() const {
    SinkState &s = sink();
    std::lock_guard lock(s.mutex);
    return g_test_lines;
}

bool TestSink::contains(std::string_view needle) const {
    // Searches a copy, so the mutex is not held during the search.
    for (const auto &l : lines())
        if (l.find(needle) != std::string::npos)
            return true;
    return false;
}

void TestSink::clear() {
    SinkState &s = sink();
    std::lock_guard lock(s.mutex);
    g_test_lines.clear();
}

} // namespace log_line
