/*
 * Writes log lines to the console and to any registered captures, under one mutex. Text may carry
 * <color=...> tags: a terminal gets them as ANSI colours, while captures and redirected output get
 * plain text. ScanTags finds the tags for both forms, and ToAnsi keeps a stack so that nested
 * colours return to the outer one. While captures exist, the console is written only if one of
 * them echoes.
 */
#include "engine/core/log.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

// Built on first use, so logging works even while other files' statics are being initialised. The
// mutex is not recursive: code that runs under it must not log.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

// Raw pointers to live captures, which add and remove themselves. Touch the list only with
// LogMutex held.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

struct Rgb {
    int R, G, B;
};

struct NamedColour {
    std::string_view Name;
    Rgb Value;
};

// Names must be lower case, because ParseColour lowers the input before comparing.
constexpr std::array<NamedColour, 22> kNamedColours{{
    {"aqua", {0, 255, 255}},        {"black", {0, 0, 0}},      {"blue", {0, 0, 255}},
    {"brown", {165, 42, 42}},       {"cyan", {0, 255, 255}},   {"darkblue", {0, 0, 160}},
    {"fuchsia", {255, 0, 255}},     {"green", {0, 128, 0}},    {"grey", {128, 128, 128}},
    {"lightblue", {173, 216, 230}}, {"lime", {0, 255, 0}},     {"magenta", {255, 0, 255}},
    {"maroon", {128, 0, 0}},        {"navy", {0, 0, 128}},     {"olive", {128, 128, 0}},
    {"orange", {255, 165, 0}},      {"purple", {128, 0, 128}}, {"red", {255, 0, 0}},
    {"silver", {192, 192, 192}},    {"teal", {0, 128, 128}},   {"white", {255, 255, 255}},
    {"yellow", {255, 255, 0}},
}};

// The 16 ANSI colours with the usual xterm values, in SGR order (30-37, then 90-97).
constexpr std::array<Rgb, 16> kAnsi{{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accepts a hex value or a colour name in any case, bare or in matching quotes. On failure `out`
// is left as it was and the caller keeps the tag as text.
bool ParseColour(std::string_view value, Rgb& out) {
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (!value.empty() && value[0] == '#') {
        // #RGB, #RRGGBB or #RRGGBBAA (alpha ignored)
        std::string_view hex = value.substr(1);
        for (char c : hex) {
            if (HexDigit(c) < 0)
                return false;
        }
        if (hex.size() == 3) {
            // Times 17 doubles the digit, as F becomes FF: #F80 gives 255, 136, 0.
            out = {HexDigit(hex[0]) * 17, HexDigit(hex[1]) * 17, HexDigit(hex[2]) * 17};
            return true;
        }
        if (hex.size() == 6 || hex.size() == 8) {
            out = {HexDigit(hex[0]) * 16 + HexDigit(hex[1]), HexDigit(hex[2]) * 16 + HexDigit(hex[3]),
                   HexDigit(hex[4]) * 16 + HexDigit(hex[5])};
            return true;
        }
        return false;
    }
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& named : kNamedColours) {
        if (named.Name == lower) {
            out = named.Value;
            return true;
        }
    }
    return false;
}

// Picks the smallest squared distance in RGB; on a tie the earlier entry wins. Orange (255, 165,
// 0) is 4100 from entry 3 (205, 205, 0) and 8100 from entry 11 (255, 255, 0), so it becomes code
// 33. Entries 8 to 15 map to 90 to 97.
int NearestAnsi(const Rgb& c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < static_cast<int>(kAnsi.size()); ++i) {
        long dr = c.R - kAnsi[i].R, dg = c.G - kAnsi[i].G, db = c.B - kAnsi[i].B;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best < 8 ? 30 + best : 90 + best - 8;
}

// Walks the text, handing plain runs to `text` and each recognised tag to `open`/`close`.
// Anything that only looks like a tag stays as text.
template <class TextFn, class OpenFn, class CloseFn>
void ScanTags(std::string_view s, TextFn text, OpenFn open, CloseFn close) {
    constexpr std::string_view kOpen = "<color=";
    constexpr std::string_view kClose = "</color>";
    size_t i = 0;
    // Start of the plain text not yet handed out. It moves only past a recognised tag, so a
    // rejected one stays inside the run.
    size_t runStart = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            // compare shortens its range at the end of the text, so a cut-off tag simply fails to
            // match.
            if (s.compare(i, kClose.size(), kClose) == 0) {
                text(s.substr(runStart, i - runStart));
                close();
                i += kClose.size();
                runStart = i;
                continue;
            }
            if (s.compare(i, kOpen.size(), kOpen) == 0) {
                // For "<color=red>hi", `end` is 10 and the value is the 3 characters from 7,
                // "red"; scanning resumes at 11.
                size_t end = s.find('>', i + kOpen.size());
                Rgb colour{};
                if (end != std::string_view::npos &&
                    ParseColour(s.substr(i + kOpen.size(), end - i - kOpen.size()), colour)) {
                    text(s.substr(runStart, i - runStart));
                    open(colour);
                    i = end + 1;
                    runStart = i;
                    continue;
                }
            }
        }
        ++i;
    }
    // The rest after the last tag, or the whole text when there was none.
    text(s.substr(runStart));
}

// Asked once per stream and remembered for the life of the process. Any stream other than stdout
// is answered as stderr.
bool IsTerminal(FILE* stream) {
    static const bool stdoutTty = isatty(fileno(stdout)) == 1;
    static const bool stderrTty = isatty(fileno(stderr)) == 1;
    return stream == stdout ? stdoutTty : stderrTty;
}

}  // namespace

std::string Log::StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ScanTags(
        text, [&](std::string_view run) { out.append(run); }, [](const Rgb&) {}, [] {});
    return out;
}

// Turns nested tags into SGR codes. With red around blue, the output is 91, text, 34, text, then
// 91 again at the inner close and 0 at the outer one. Text without tags comes back unchanged.
std::string Log::ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    std::vector<int> stack;
    auto emit = [&](int code) {
        out += "\x1b[";
        out += std::to_string(code);
        out += 'm';
    };
    ScanTags(
        text, [&](std::string_view run) { out.append(run); },
        [&](const Rgb& c) {
            stack.push_back(NearestAnsi(c));
            emit(stack.back());
        },
        [&] {
            // A closing tag with nothing open is dropped and emits no code.
            if (stack.empty())
                return;
            stack.pop_back();
            if (stack.empty()) {
                emit(0);
            } else {
                emit(stack.back());
            }
        });
    // Resets a colour left open, so it does not run on into later console output.
    if (!stack.empty()) {
        emit(0);
    }
    return out;
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

// Holds the lock from the captures to the flush, so lines from different threads do not mix and a
// capture cannot be unregistered halfway through.
void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    bool toConsole = true;
    auto& captures = Captures();
    if (!captures.empty()) {
        std::string plain = StripTags(text);
        toConsole = false;
        for (LogCapture* capture : captures) {
            // Recorded before the echo test, so each capture gets the line whatever the earlier
            // ones answered.
            capture->Record(level, plain);
            toConsole = toConsole || capture->Echo();
        }
    }
    if (!toConsole) {
        return;
    }
    FILE* stream = level == LogLevel::Info ? stdout : stderr;
    // Decided per stream: with stderr redirected to a file, errors are plain while Info on a
    // terminal keeps its colours.
    std::string line = IsTerminal(stream) ? ToAnsi(text) : StripTags(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

LogCapture::LogCapture(bool echo) : _echo(echo) {
    std::lock_guard lock(LogMutex());
    Captures().push_back(this);
}

// Takes the pointer out under the lock, so that no later Write can reach a destroyed capture.
LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    auto& captures = Captures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

// Called by Write with LogMutex already held; locking here would deadlock.
void LogCapture::Record(LogLevel level, const std::string& text) {
    _entries.push_back({level, text});
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(LogMutex());
    std::vector<std::string> lines;
    lines.reserve(_entries.size());
    for (const auto& e : _entries)
        lines.push_back(e.Text);
    return lines;
}

// Returns a copy, since another thread's Write may grow the list as soon as the lock is released.
std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(LogMutex());
    return _entries;
}

// Looks within single entries, whose recognised colour tags are already removed, so search for the
// plain wording. A fragment spanning two log calls is not found.
bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(LogMutex());
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const LogEntry& e) { return e.Text.find(fragment) != std::string::npos; });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(LogMutex());
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) { return e.Level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(LogMutex());
    _entries.clear();
}

}  // namespace engine
