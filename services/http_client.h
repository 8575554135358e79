#pragma once
// A non-blocking HTTP client for the frame loop: requests are handed to
// libcurl's multi interface, Poll() moves every transfer on without waiting and
// runs the completions of finished ones on the calling (main) thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services {

struct HttpSettings {
    long ConnectTimeoutMs = 5000;
    long TotalTimeoutMs = 15000;
    // A reply longer than this is cut off and fails: a service cannot make the game hold unbounded text.
    std::size_t MaxReplyBytes = 4 * 1024 * 1024;
    // Extra certificate authority for a service with its own certificate; empty: the system's store.
    std::string CaFile;
};

struct HttpRequest {
    std::string Method = "GET";
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    bool HasBody = false;
};

struct HttpResponse {
    // The exchange finished and a status arrived (any status).
    bool Completed = false;
    long Status = 0;
    std::string Body;
    // The client's description of the failure: a transport error, or the status for a refusal.
    std::string Error;

    bool Succeeded() const { return Completed && Status < 400; }
};

// Stops a request's completion from running; the transfer itself is dropped at the next Poll.
class RequestHandle {
public:
    RequestHandle() = default;
    explicit RequestHandle(std::shared_ptr<bool> cancelled) : _cancelled(std::move(cancelled)) {}
    void Cancel() {
        if (_cancelled) *_cancelled = true;
    }
    bool Valid() const { return _cancelled != nullptr; }

private:
    std::shared_ptr<bool> _cancelled;
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request and returns at once; the completion runs inside a later Poll.
    RequestHandle Send(HttpRequest request, Completion completion);
    // Never blocks. Completions run in the order the transfers finished.
    void Poll();
    std::size_t InFlight() const;

    const HttpSettings& Settings() const { return _settings; }

private:
    struct Transfer;
    HttpSettings _settings;
    void* _multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> _transfers;
};

}  // namespace services
