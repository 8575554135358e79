/*
 * Wraps an SQLite connection and its prepared statements, turning error codes into SqliteError. A
 * statement is prepared, bound, stepped row by row and finalized by its destructor. The connection
 * runs in write-ahead-log mode and can hand its checkpoints to a background thread that owns a
 * second connection to the same file. A mutex, a condition variable and a stop flag are what the
 * thread and the destructor use to end that work before the main connection closes.
 */
#include "services/sqlite_db.h"

#include <sqlite3.h>

namespace services {
namespace {

// A null handle means SQLite could not even allocate the connection, so there is no message to ask
// it for.
[[noreturn]] void Throw(sqlite3* db, std::string_view what) {
    throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : _db(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr) != SQLITE_OK) {
        Throw(db, "prepare");
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(_statement);
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // The length is passed, so text needs no terminating zero. SQLITE_TRANSIENT makes SQLite copy
    // the bytes, so the caller's string may go away before Step.
    if (sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        Throw(_db, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(_statement, index, value) != SQLITE_OK) Throw(_db, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    if (sqlite3_bind_null(_statement, index) != SQLITE_OK) Throw(_db, "bind");
    return *this;
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(_statement);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    Throw(_db, "step");
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    // sqlite3_reset keeps the bound values; clearing them makes a forgotten Bind on reuse read as
    // NULL instead of the previous value.
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
}

int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(_statement, column);
}

std::string SqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(_statement, column);
    // NULL and an empty text both come back as an empty string; IsNull tells them apart.
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(_statement, column))
                : std::string();
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

SqliteDb::SqliteDb(const std::filesystem::path& file) : _file(file) {
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. Its message must be copied
        // before the close that frees it.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw SqliteError("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(_db, 2000);
    // Write-ahead log: a committed row survives a crash of the process; NORMAL
    // syncs at checkpoints, so a commit costs no disk flush on the frame loop.
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=NORMAL");
    Execute("PRAGMA foreign_keys=ON");
}

SqliteDb::~SqliteDb() {
    // The thread closes its own connection before the join returns, which leaves this one to close
    // last.
    StopCheckpoints();
    sqlite3_close(_db);
}

void SqliteDb::CheckpointInBackground(std::chrono::milliseconds interval) {
    if (_checkpointer.joinable()) return;
    sqlite3* checkpoints = nullptr;
    if (sqlite3_open_v2(_file.c_str(), &checkpoints, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        // Without a second connection the commits keep checkpointing for themselves, as before.
        sqlite3_close(checkpoints);
        return;
    }
    // Turned off only once the second connection exists; otherwise nothing would copy the log back
    // and it would keep growing.
    Execute("PRAGMA wal_autocheckpoint=0");
    _checkpointer = std::thread([this, checkpoints, interval] {
        std::unique_lock lock(_checkpointMutex);
        while (!_checkpointWake.wait_for(lock, interval, [this] { return _stopCheckpoints; })) {
            // The mutex is free during the checkpoint, so StopCheckpoints can set the flag
            // meanwhile; the next wait_for sees it at once, without sitting out the interval.
            lock.unlock();
            // PASSIVE copies what no reader still needs and never waits for a lock: a busy
            // moment only leaves the rest for the next round.
            sqlite3_wal_checkpoint_v2(checkpoints, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        sqlite3_close(checkpoints);
    });
}

void SqliteDb::StopCheckpoints() {
    if (!_checkpointer.joinable()) return;
    {
        std::lock_guard lock(_checkpointMutex);
        _stopCheckpoints = true;
    }
    _checkpointWake.notify_all();
    _checkpointer.join();
}

void SqliteDb::Execute(std::string_view sql) {
    char* error = nullptr;
    // sqlite3_exec wants a zero-terminated string, which a string_view does not promise, hence the
    // copy.
    if (sqlite3_exec(_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw SqliteError(message);
    }
}

int64_t SqliteDb::LastInsertId() const {
    return sqlite3_last_insert_rowid(_db);
}

int SqliteDb::Changes() const {
    return sqlite3_changes(_db);
}

}  // namespace services
