#pragma once
// Requests the server must never lose (scores, bans, account deactivations):
// kept in SQLite in the server's data folder until the web service took them,
// so they survive a service outage and a server restart.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class SqliteDb;

enum class OutboxState { Pending, Refused };

struct OutboxEntry {
    int64_t Id = 0;
    std::string Kind;     // "score", "ban", "deactivate"
    std::string Path;     // below the service's base address
    std::string Body;     // the JSON body, exactly as sent
    std::string MatchId;  // sent in the match-id header; empty: none
    std::string Label;    // the player's or match's name for the log lines
    OutboxState State = OutboxState::Pending;
    int64_t Attempts = 0;
    std::string LastError;
};

class ServiceOutbox {
public:
    static constexpr const char* FileName = "outbox.sqlite";

    explicit ServiceOutbox(const std::filesystem::path& file);
    ~ServiceOutbox();

    // Stored durably before it returns; the entry's Id is set.
    int64_t Add(OutboxEntry& entry);
    std::vector<OutboxEntry> Pending() const;
    std::optional<OutboxEntry> FindPending(int64_t id) const;
    std::vector<OutboxEntry> All() const;
    void RecordAttempt(int64_t id, const std::string& error);
    // The service took it: gone from the outbox.
    void MarkDelivered(int64_t id);
    // The service refused it: no more attempts, kept for the operator.
    void MarkRefused(int64_t id, const std::string& error);

private:
    std::vector<OutboxEntry> Select(const char* where, std::optional<int64_t> id = std::nullopt) const;
    std::unique_ptr<SqliteDb> _db;
};

const char* ToString(OutboxState state);

}  // namespace services
