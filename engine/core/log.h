#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Plain log lines. Text may hold colour tags ("<color=green>...</color>", "<color=#RRGGBB>");
// they become ANSI colours when the stream is a terminal and are stripped everywhere else.
// Info goes to stdout, warnings and errors to stderr; every line is flushed as it is written so a
// process reading our output sees it at once. Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Text with every colour tag removed.
    static std::string StripTags(std::string_view text);
    // Text with colour tags turned into ANSI escape sequences (nearest of the 16 terminal colours).
    static std::string ToAnsi(std::string_view text);
};

struct LogEntry {
    LogLevel Level;
    std::string Text;  // tags stripped
};

// Test sink: while alive it records every line written (tags stripped). Console output is muted
// while any capture is alive unless `echo` is set.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    std::vector<LogEntry> Entries() const;
    // True when some captured line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();

    // Called by Log; not for general use.
    void Record(LogLevel level, const std::string& text);
    bool Echo() const { return _echo; }

private:
    std::vector<LogEntry> _entries;
    bool _echo;
};

}  // namespace engine
