#pragma once
// Errors of the creature builders. A read or build that fails carries its text (and the failure
// that caused it) up to the build, which turns it into an error result; nothing escapes a build.

#include <stdexcept>
#include <string>

namespace creature {

// A required argument that is missing or malformed; names the parameter as well.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(const std::string& message, std::string parameter)
        : std::invalid_argument(message), _parameter(std::move(parameter)) {}
    const std::string& Parameter() const { return _parameter; }

private:
    std::string _parameter;
};

// Skeleton data that cannot be read; may carry the failure that caused it.
class SkeletonReadError : public std::runtime_error {
public:
    explicit SkeletonReadError(const std::string& message, std::string cause = {})
        : std::runtime_error(message), _cause(std::move(cause)) {}
    const std::string& Cause() const { return _cause; }

private:
    std::string _cause;
};

// The whole text of an error for the log: its message, its parameter and its causes.
std::string FullDescription(const std::exception& error);

// Text from other players (creature identifiers, names) with control characters replaced by '?',
// so it cannot forge or break log lines.
std::string ForLog(std::string_view peerText);

}  // namespace creature
