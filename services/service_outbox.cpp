/*
 * Keeps web requests as rows of an SQLite table until the service has answered for good. Add
 * inserts a pending row, and a delivery either deletes it through MarkDelivered or ends in
 * MarkRefused, which leaves the row with a state that Pending and FindPending skip. A failed try
 * only goes through RecordAttempt and stays pending. The three readers share Select, which returns
 * rows oldest first. Errors surface as SqliteError from the database layer.
 */
#include "services/service_outbox.h"

#include "services/sqlite_db.h"

namespace services {

const char* ToString(OutboxState state) {
    return state == OutboxState::Refused ? "refused" : "pending";
}

ServiceOutbox::ServiceOutbox(const std::filesystem::path& file) : _db(std::make_unique<SqliteDb>(file)) {
    _db->Execute(
        "CREATE TABLE IF NOT EXISTS outbox ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " kind TEXT NOT NULL, path TEXT NOT NULL, body TEXT NOT NULL,"
        " match_id TEXT NOT NULL, label TEXT NOT NULL,"
        " state TEXT NOT NULL DEFAULT 'pending', attempts INTEGER NOT NULL DEFAULT 0,"
        " last_error TEXT NOT NULL DEFAULT '',"
        " created TEXT NOT NULL DEFAULT (datetime('now')))");
    // The outbox is written from the frame loop, which must not wait for the disk.
    _db->CheckpointInBackground();
}

ServiceOutbox::~ServiceOutbox() = default;

int64_t ServiceOutbox::Add(OutboxEntry& entry) {
    // State, attempts, last_error and created are left to the column defaults, so a new row starts
    // as pending with 0 attempts.
    auto insert = _db->Prepare("INSERT INTO outbox (kind, path, body, match_id, label) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, entry.Kind).Bind(2, entry.Path).Bind(3, entry.Body).Bind(4, entry.MatchId).Bind(5, entry.Label);
    insert.Run();
    // Read straight after the insert, because the connection only remembers its latest inserted
    // row.
    entry.Id = _db->LastInsertId();
    entry.State = OutboxState::Pending;
    return entry.Id;
}

// Column numbers count from 0 in the SELECT list, while bound parameters count from 1; changing
// the column list means renumbering the reads below.
std::vector<OutboxEntry> ServiceOutbox::Select(const char* where, std::optional<int64_t> id) const {
    // where is one of this file's fixed clauses; an id is bound.
    auto select = _db->Prepare(std::string("SELECT id, kind, path, body, match_id, label, state, attempts, last_error "
                                           "FROM outbox ") +
                               where + " ORDER BY id");
    if (id) select.Bind(1, *id);
    std::vector<OutboxEntry> entries;
    while (select.Step()) {
        OutboxEntry& e = entries.emplace_back();
        e.Id = select.Int(0);
        e.Kind = select.Text(1);
        e.Path = select.Text(2);
        e.Body = select.Text(3);
        e.MatchId = select.Text(4);
        e.Label = select.Text(5);
        e.State = select.Text(6) == "refused" ? OutboxState::Refused : OutboxState::Pending;
        e.Attempts = select.Int(7);
        e.LastError = select.Text(8);
    }
    return entries;
}

std::vector<OutboxEntry> ServiceOutbox::Pending() const {
    return Select("WHERE state = 'pending'");
}

// Gives nullopt for an unknown or delivered id and for a refused row alike, so a caller cannot
// send a refused request again through it.
std::optional<OutboxEntry> ServiceOutbox::FindPending(int64_t id) const {
    auto found = Select("WHERE state = 'pending' AND id = ?", id);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<OutboxEntry> ServiceOutbox::All() const {
    return Select("");
}

void ServiceOutbox::RecordAttempt(int64_t id, const std::string& error) {
    auto update = _db->Prepare("UPDATE outbox SET attempts = attempts + 1, last_error = ? WHERE id = ?");
    update.Bind(1, error).Bind(2, id).Run();
}

void ServiceOutbox::MarkDelivered(int64_t id) {
    auto remove = _db->Prepare("DELETE FROM outbox WHERE id = ?");
    remove.Bind(1, id).Run();
}

// A refusal counts as an attempt too: an entry that failed twice and is then refused ends with
// attempts = 3.
void ServiceOutbox::MarkRefused(int64_t id, const std::string& error) {
    auto update = _db->Prepare(
        "UPDATE outbox SET state = 'refused', attempts = attempts + 1, last_error = ? WHERE id = ?");
    update.Bind(1, error).Bind(2, id).Run();
}

}  // namespace services
