/*
 * Runs HTTP requests on one libcurl multi handle, without a thread of its own. Send builds a
 * Transfer that owns the data libcurl points at, registers it and returns a handle to its cancel
 * flag. Poll drops cancelled transfers, lets libcurl move bytes, takes finished transfers off the
 * list and only then runs their completions. Transfers advance only inside Poll, so it has to be
 * called regularly.
 */
#include "services/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "engine/core/guard.h"

namespace services {
namespace {

void GlobalInit() {
    // libcurl's global setup is process-wide, so all clients share this one call, however many are
    // constructed.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// One request from Send to completion. libcurl keeps raw pointers to the body, the header list,
// the error buffer and the object itself, so it lives on the heap and stays put when the list of
// transfers grows.
struct HttpClient::Transfer {
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    HttpRequest Request;
    HttpResponse Response;
    Completion Done;
    std::shared_ptr<bool> Cancelled = std::make_shared<bool>(false);
    std::size_t MaxReplyBytes = 0;
    bool TooLong = false;
    char ErrorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list.
        if (Easy) curl_easy_cleanup(Easy);
        if (Headers) curl_slist_free_all(Headers);
    }

    // libcurl calls this for each piece of the reply, during Poll. A body of exactly MaxReplyBytes
    // passes; the piece that would exceed it is refused whole, and TooLong lets Poll name the real
    // cause instead of a plain write error.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        if (self->Response.Body.size() + bytes > self->MaxReplyBytes) {
            self->TooLong = true;
            return 0;  // ends the transfer with a write error
        }
        self->Response.Body.append(data, bytes);
        return bytes;
    }
};

HttpClient::HttpClient(HttpSettings settings) : _settings(std::move(settings)) {
    GlobalInit();
    _multi = curl_multi_init();
    if (_multi == nullptr) {
        throw std::runtime_error("the HTTP client could not start");
    }
}

HttpClient::~HttpClient() {
    // Handles must leave the multi handle before they are cleaned up, and it goes last.
    // Completions of requests still in flight are not run.
    for (auto& transfer : _transfers) {
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer->Easy);
    }
    _transfers.clear();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

RequestHandle HttpClient::Send(HttpRequest request, Completion completion) {
    auto transfer = std::make_unique<Transfer>();
    transfer->Request = std::move(request);
    transfer->Done = std::move(completion);
    transfer->MaxReplyBytes = _settings.MaxReplyBytes;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        throw std::runtime_error("the HTTP client could not create a request");
    }
    transfer->Easy = easy;
    const HttpRequest& r = transfer->Request;
    curl_easy_setopt(easy, CURLOPT_URL, r.Url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts; signals are process-wide and mix badly
    // with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_settings.CaFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, _settings.CaFile.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, _settings.ConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, _settings.TotalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->ErrorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Replaces only the verb in the request line; whether a body is sent depends on the options
    // below.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.Method.c_str());
    if (r.HasBody) {
        // Also for a GET: the service reads some identifiers from a GET's body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.Body.data());
        // The explicit size lets a body contain zero bytes, and an empty body still counts as one.
        // libcurl does not copy the data, which is why the Transfer holds the request.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Body.size()));
    } else if (r.Method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& [name, value] : r.Headers) {
        transfer->Headers = curl_slist_append(transfer->Headers, (name + ": " + value).c_str());
    }
    // libcurl would add "Expect: 100-continue" to larger bodies and wait for it.
    transfer->Headers = curl_slist_append(transfer->Headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->Headers);
    // Lets Poll get from libcurl's easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    // The handle shares the flag rather than pointing at the transfer, so calling Cancel after the
    // transfer is gone does no harm.
    RequestHandle handle(transfer->Cancelled);
    curl_multi_add_handle(static_cast<CURLM*>(_multi), easy);
    _transfers.push_back(std::move(transfer));
    return handle;
}

void HttpClient::Poll() {
    auto* multi = static_cast<CURLM*>(_multi);
    // Cancelled transfers go first, so they cost no more time.
    for (auto it = _transfers.begin(); it != _transfers.end();) {
        if (*(*it)->Cancelled) {
            curl_multi_remove_handle(multi, (*it)->Easy);
            it = _transfers.erase(it);
        } else {
            ++it;
        }
    }
    if (_transfers.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(multi, &running);

    std::vector<std::unique_ptr<Transfer>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        // Copied before the handle is removed, since removal invalidates the message.
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, message->easy_handle);
        HttpResponse& response = transfer->Response;
        // A status such as 404 still counts as a completed exchange: it sets Error to "HTTP 404"
        // but keeps the body. Only a transport failure drops the partial body.
        if (result == CURLE_OK) {
            curl_easy_getinfo(transfer->Easy, CURLINFO_RESPONSE_CODE, &response.Status);
            response.Completed = true;
            if (response.Status >= 400) {
                response.Error = "HTTP " + std::to_string(response.Status);
            }
        } else {
            response.Body.clear();
            // The most specific reason wins: the size limit, then libcurl's detailed text, then
            // the general text for the code.
            response.Error = transfer->TooLong ? "reply longer than " + std::to_string(transfer->MaxReplyBytes) + " bytes"
                             : transfer->ErrorText[0] != '\0' ? std::string(transfer->ErrorText)
                                                              : std::string(curl_easy_strerror(result));
        }
        const auto it = std::find_if(_transfers.begin(), _transfers.end(),
                                     [&](const auto& owned) { return owned.get() == transfer; });
        if (it != _transfers.end()) {
            finished.push_back(std::move(*it));
            _transfers.erase(it);
        }
    }
    // After the bookkeeping: a completion may send new requests.
    for (auto& transfer : finished) {
        // Checked again because a completion run earlier in this loop may have cancelled this one.
        if (*transfer->Cancelled || !transfer->Done) continue;
        engine::Guard("web reply handler", [&] { transfer->Done(transfer->Response); });
    }
}

std::size_t HttpClient::InFlight() const {
    // Counts cancelled transfers too, until the next Poll removes them.
    return _transfers.size();
}

}  // namespace services
