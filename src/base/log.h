#pragma once
// One-line logs: "TAG message". Tags are upper case and name the area ("SAVE_REJECT"). Safe from any
// thread. Tests install a sink to read what was logged.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace log_line {

enum class Level { Info, Warn, Error };

// Newlines in the message are replaced so a log entry stays one line.
void write(Level level, std::string_view tag, std::string_view message);
// A line that carries its tag itself, with no blank after it, for reports tools read back
// ("MORVANE_PERF={...}").
void write_line(Level level, std::string_view line);
inline void info(std::string_view tag, std::string_view message) {
    write(Level::Info, tag, message);
}
inline void warn(std::string_view tag, std::string_view message) {
    write(Level::Warn, tag, message);
}
inline void error(std::string_view tag, std::string_view message) {
    write(Level::Error, tag, message);
}

// Collects every line while alive (and still prints to stderr unless `quiet`).
class TestSink {
public:
    explicit TestSink(bool quiet = true);
    ~TestSink();
    TestSink(const TestSink &) = delete;
    TestSink &operator=(const TestSink &) = delete;
    std::vector<std::string> lines() const;
    bool contains(std::string_view needle) const;
    void clear();
};

} // namespace log_line
