/*
 * Runs a program as a child process and gathers what it prints as lines. The constructor forks and
 * keeps the read end of one pipe; output is taken in only while WaitForLine or WaitForExit runs,
 * because both go through ReadSome, which fills _partial and moves finished lines to _lines.
 * _examined marks how far WaitForLine has looked, so successive waits go forward through the
 * output. Once WaitForExit has collected the child, _reaped keeps Signal and the destructor away
 * from its pid.
 */
#include "tests/app/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace app::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::optional<std::string>>& environment) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // Inherited variables that the map names are left out here, so a replaced one does not
        // appear twice and one mapped to nullopt is gone. For PATH=/bin the name looked up is
        // PATH.
        if (environment.count(variable.substr(0, variable.find('='))) == 0) {
            variables.push_back(variable);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            variables.push_back(name + "=" + *value);
        }
    }
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());

    // Built before fork: the child may only call async-signal-safe functions.
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& text : variables) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return;
    }
    _pid = fork();
    if (_pid == 0) {
        // Descriptors made by dup2 do not carry O_CLOEXEC, so the started program holds the pipe
        // only as its standard output and error.
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With a write end still open here, read would never report the end of the output.
    close(pipeEnds[1]);
    _output = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (_pid > 0 && !_reaped) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    if (_output >= 0) {
        close(_output);
    }
}

// False means the output has ended; a quiet timeout still returns true. A chunk "ab\ncd" adds the
// line "ab" and leaves "cd" in _partial, which a later "ef\n" completes to "cdef".
bool ChildProcess::ReadSome(std::chrono::milliseconds timeout) {
    if (_output < 0) {
        return false;
    }
    pollfd descriptor{_output, POLLIN, 0};
    if (poll(&descriptor, 1, static_cast<int>(timeout.count())) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t count = read(_output, buffer, sizeof buffer);
    if (count <= 0) {
        close(_output);
        _output = -1;
        if (!_partial.empty()) {
            _lines.push_back(_partial);
            _partial.clear();
        }
        return false;
    }
    _partial.append(buffer, static_cast<std::size_t>(count));
    std::size_t end;
    while ((end = _partial.find('\n')) != std::string::npos) {
        _lines.push_back(_partial.substr(0, end));
        _partial.erase(0, end + 1);
    }
    return true;
}

bool ChildProcess::WaitForLine(const std::function<bool(const std::string&)>& match,
                               std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (; _examined < _lines.size(); ++_examined) {
            if (match(_lines[_examined])) {
                // Steps past the match, so the next wait cannot find the same line again.
                ++_examined;
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(std::min(left, std::chrono::milliseconds(200)))) {
            return false;
        }
    }
}

bool ChildProcess::WaitForLine(const std::string& exact, std::chrono::seconds timeout) {
    return WaitForLine([&exact](const std::string& line) { return line == exact; }, timeout);
}

void ChildProcess::Signal(int signalNumber) {
    if (_pid > 0 && !_reaped) {
        kill(_pid, signalNumber);
    }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::seconds timeout) {
    if (_pid <= 0) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Keep draining the output so the child never blocks on a full pipe.
        ReadSome(std::chrono::milliseconds(50));
        int status = 0;
        const pid_t done = waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            _reaped = true;
            // Output written just before the exit may still be in the pipe. The deadline bounds
            // this loop in case another process keeps the pipe open.
            while (std::chrono::steady_clock::now() < deadline && ReadSome(std::chrono::milliseconds(50))) {
            }
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string ChildProcess::Output() const {
    std::string text;
    for (const std::string& line : _lines) {
        text += line + "\n";
    }
    return text + _partial;
}

}  // namespace app::testing
