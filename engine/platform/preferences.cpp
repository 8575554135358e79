/*
 * Holds settings as one JSON object in memory, read from disk once in the constructor and written
 * back only by Save. The getters go through Find and check the stored type and range before
 * converting, so an odd value in a hand-edited file gives the fallback instead of an exception.
 * Setters and deletes change the object and mark it dirty, and a Save that succeeds clears both
 * that mark and the load error. There is no locking, so threads sharing an instance have to take
 * turns.
 */
#include "engine/platform/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"

namespace engine {
namespace {

// Reads errno as it stands at the call, so it has to run before anything that may overwrite it.
// Save takes the text ahead of close and unlink for that reason.
std::string ErrnoText() {
    return std::strerror(errno);
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // write may accept fewer bytes than offered: if 4 of 10 are taken, the next round offers
        // the remaining 6 from offset 4.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file)) {
    Load();
}

Preferences& Preferences::Default() {
    static Preferences preferences(AppDataDir() / "preferences.json");
    return preferences;
}

void Preferences::Load() {
    std::error_code ec;
    // The error_code overload keeps a failing lookup from throwing out of the constructor.
    if (!std::filesystem::exists(_file, ec)) {
        return;
    }
    std::ifstream in(_file, std::ios::binary);
    if (!in) {
        _loadError = "cannot be read";
    } else {
        std::stringstream buffer;
        buffer << in.rdbuf();
        try {
            auto parsed = nlohmann::ordered_json::parse(buffer.str());
            // Valid JSON such as [1, 2] is turned away too, because the setters index by key and
            // that throws on an array. _values then keeps its initial empty object.
            if (parsed.is_object()) {
                _values = std::move(parsed);
            } else {
                _loadError = "does not hold a JSON object";
            }
        } catch (const std::exception& e) {
            _loadError = std::string("is not valid JSON (") + e.what() + ")";
        }
    }
    if (!_loadError.empty()) {
        Log::Error("Preferences file " + _file.string() + " " + _loadError +
                   "; starting with empty preferences");
    }
}

// The pointer leads into _values, whose members sit in a vector, so it must not be kept across a
// set or delete.
const nlohmann::ordered_json* Preferences::Find(std::string_view key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &*it;
}

int Preferences::GetInt(std::string_view key, int fallback) const {
    const auto* v = Find(key);
    // True for signed and unsigned integers alike, while 3.0 is stored as a float and gives the
    // fallback.
    if (!v || !v->is_number_integer()) {
        return fallback;
    }
    // The parser stores non-negative integers as unsigned, so they are compared as such:
    // 3000000000 is above 2147483647 and gives the fallback instead of wrapping. Values from
    // SetInt are signed and take the path below.
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int>::max()) ? fallback : static_cast<int>(u);
    }
    auto i = v->get<int64_t>();
    return i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max() ? fallback
                                                                                      : static_cast<int>(i);
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    const auto* v = Find(key);
    if (!v || !v->is_number()) {
        return fallback;
    }
    double d = v->get<double>();
    // A double may be finite and still not fit: 1e300 gives the fallback, since converting it to
    // float would be undefined.
    return std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d)
                                                                                : fallback;
}

std::string Preferences::GetString(std::string_view key, const std::string& fallback) const {
    const auto* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

void Preferences::SetInt(std::string_view key, int value) {
    _values[std::string(key)] = value;
    _dirty = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
    // dump() would write such a value as null, and the next load would find no number under the
    // key.
    if (!std::isfinite(value)) {
        Log::Warning("Preference " + std::string(key) + " not set: the value is not a finite number");
        return;
    }
    // Stored as the shortest decimal that reads back as the same float ("0.7", not
    // "0.699999988079071"), so the file stays readable by hand.
    char buffer[32];
    // to_chars adds no terminator, so the string is built up to result.ptr before strtod reads it.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    _values[std::string(key)] = std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
    _dirty = true;
}

void Preferences::SetString(std::string_view key, std::string value) {
    _values[std::string(key)] = std::move(value);
    _dirty = true;
}

bool Preferences::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    // Deleting a missing key changes nothing and leaves the dirty mark alone.
    if (it != _values.end()) {
        _values.erase(it);
        _dirty = true;
    }
}

void Preferences::DeleteAll() {
    // An explicit object, because a default-constructed value is null: it would be saved as
    // "null", which Load rejects.
    _values = nlohmann::ordered_json::object();
    _dirty = true;
}

bool Preferences::Save() {
    std::error_code ec;
    std::filesystem::path dir = _file.parent_path();
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            Log::Error("Preferences not saved: cannot create " + dir.string() + ": " + ec.message());
            return false;
        }
    }
    std::string text = _values.dump(2) + "\n";
    // The temp file sits beside the target because rename is atomic only within one file system.
    // The process id keeps two processes from writing the same temp file.
    std::filesystem::path temp = _file;
    temp += ".tmp." + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Preferences not saved: cannot write " + temp.string() + ": " + ErrnoText());
        return false;
    }
    // The data has to reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    std::string problem = ok ? "" : ErrnoText();
    // close can still report a write error, but an earlier problem keeps its own message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        problem = ErrnoText();
    }
    if (ok && ::rename(temp.c_str(), _file.c_str()) != 0) {
        ok = false;
        problem = ErrnoText();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("Preferences not saved to " + _file.string() + ": " + problem);
        return false;
    }
    // The rename itself must reach the disk too.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open the folder does not fail the save.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    // Reached only after the rename, so a failed save stays dirty and can be tried again.
    _dirty = false;
    _loadError.clear();
    return true;
}

}  // namespace engine
