#pragma once
// The collector's local SQLite store: one table of JSON records with a sent
// flag. Opened in serialized mode; shared by the writer and upload threads.
#include <string>

#include <json/value.h>

struct sqlite3;

class PersistDb {
 public:
    PersistDb() = default;
    PersistDb(const PersistDb&) = delete;
    PersistDb& operator=(const PersistDb&) = delete;
    ~PersistDb();

    // Opens (creating when missing) and creates the table when it does not
    // exist. A failed open is not reported here; every later statement fails.
    bool open(const std::string& path);
    // Runs one statement with `text` bound to its parameter when it has one.
    // Errors go to the debugger output. Returns SQLite's result code.
    int exec(const std::string& sql, const std::string& text = std::string());
    // Appends one object per row: id, log (parsed JSON), type, status,
    // resvered_0, resvered_1.
    int query(const std::string& sql, Json::Value& rows);

 private:
    sqlite3* db_ = nullptr;
};
