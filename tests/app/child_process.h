#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app::testing {

// A program started with its standard output and error on one pipe, read line by line.
class ChildProcess {
public:
    // environment: variables to set (a value) or remove (nullopt) on top of this process's own.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::optional<std::string>>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads until a line satisfies match, the output ends or the time runs out.
    bool WaitForLine(const std::function<bool(const std::string&)>& match, std::chrono::seconds timeout);
    bool WaitForLine(const std::string& exact, std::chrono::seconds timeout);
    void Signal(int signalNumber);
    // The exit status, or nullopt when the process did not exit normally in time.
    std::optional<int> WaitForExit(std::chrono::seconds timeout);

    const std::vector<std::string>& Lines() const { return _lines; }
    std::string Output() const;

private:
    bool ReadSome(std::chrono::milliseconds timeout);

    pid_t _pid = -1;
    int _output = -1;
    bool _reaped = false;
    std::string _partial;
    std::size_t _examined = 0;
    std::vector<std::string> _lines;
};

}  // namespace app::testing
