/*
 * Checks an address and hands it to the desktop's opener. OpenMail builds its address with MailUrl
 * and then goes through OpenUrl, so the IsOpenableUrl check comes before any launch. The
 * replaceable launcher is shared state behind a mutex, and DesktopOpen does the work while it is
 * empty.
 */
#include "engine/platform/url_opener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr size_t kMaxUrl = 8192;

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<bool(const std::string&)>& Launcher() {
    static std::function<bool(const std::string&)> launcher;
    return launcher;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Opens through xdg-open in a grandchild, so no child is left for us to reap later.
bool DesktopOpen(const std::string& url) {
    pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
            execvp("xdg-open", argv);
            // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent.
            _exit(127);
        }
        // Leaving at once orphans the grandchild, which init then reaps, and keeps the parent's
        // wait short.
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, and unsigned ones so that c >> 4 stays within 0 to 15. A space (0x20)
    // becomes %20, and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || keep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrl) {
        return false;
    }
    for (unsigned char c : url) {
        // Refuses control characters, space and DEL; UTF-8 bytes above 0x7f pass.
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "mailto:");
}

bool OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Address not opened: only http, https and mailto addresses without spaces are opened");
        return false;
    }
    std::function<bool(const std::string&)> launcher;
    {
        std::lock_guard lock(Mutex());
        // Copied so that it runs without the lock; a launcher that calls SetUrlLauncher would
        // otherwise deadlock.
        launcher = Launcher();
    }
    std::string text(url);
    bool ok = launcher ? launcher(text) : DesktopOpen(text);
    if (!ok) {
        Log::Warning("Address could not be opened: no desktop opener (xdg-open) could be started");
    }
    return ok;
}

std::string MailUrl(std::string_view address, std::string_view subject, std::string_view body) {
    std::string url = "mailto:" + PercentEncode(address, "@+");
    char sep = '?';
    if (!subject.empty()) {
        url += sep + std::string("subject=") + PercentEncode(subject, "");
        sep = '&';
    }
    // Without a subject, `sep` is still '?', as the first field needs.
    if (!body.empty()) {
        url += sep + std::string("body=") + PercentEncode(body, "");
    }
    return url;
}

bool OpenMail(std::string_view address, std::string_view subject, std::string_view body) {
    return OpenUrl(MailUrl(address, subject, body));
}

void SetUrlLauncher(std::function<bool(const std::string&)> launcher) {
    std::lock_guard lock(Mutex());
    Launcher() = std::move(launcher);
}

}  // namespace engine
