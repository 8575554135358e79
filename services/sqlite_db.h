#pragma once
// A thin layer over SQLite: one connection, prepared statements with bound
// parameters only (no value is ever spliced into SQL text), errors as exceptions.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace services {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1.
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& BindNull(int index);
    // True while a row is available; false when done.
    bool Step();
    // Runs to the end (for statements without rows).
    void Run();
    void Reset();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

class SqliteDb {
public:
    explicit SqliteDb(const std::filesystem::path& file);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Statements without parameters (schema, pragmas, transactions).
    void Execute(std::string_view sql);
    SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(_db, sql); }
    int64_t LastInsertId() const;
    int Changes() const;

    // Moves the write-ahead log's checkpoints, which copy it into the file and flush the disk,
    // onto a thread of their own with its own connection: a commit on the frame loop then never
    // waits for the disk. The checkpoints never block a writer; the last close does the final one.
    void CheckpointInBackground(std::chrono::milliseconds interval = std::chrono::seconds(1));

    // Runs fn inside one transaction; an exception rolls it back and goes on.
    template <class Fn>
    void Transaction(Fn&& fn) {
        Execute("BEGIN IMMEDIATE");
        try {
            fn();
        } catch (...) {
            Execute("ROLLBACK");
            throw;
        }
        Execute("COMMIT");
    }

private:
    void StopCheckpoints();

    sqlite3* _db = nullptr;
    std::filesystem::path _file;
    std::thread _checkpointer;
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointWake;
    bool _stopCheckpoints = false;
};

}  // namespace services
