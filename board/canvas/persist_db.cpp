#include "board/canvas/persist_db.h"

#include <cstring>
#include <memory>

#include <json/reader.h>
#include <sqlite3.h>

#include "platform/debug_sink.h"

namespace {

void report(sqlite3* db, int rc) {
    platform::debug_output(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

Json::Value parseJson(const char* text) {
    Json::Value v;
    if (!text || !*text) return v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errors;
    if (!reader->parse(text, text + std::strlen(text), &v, &errors)) return Json::Value();
    return v;
}

std::string columnText(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

}  // namespace

PersistDb::~PersistDb() {
    if (db_) sqlite3_close_v2(db_);
}

bool PersistDb::open(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (db) sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    exec("CREATE TABLE IF NOT EXISTS persist_log(id INTEGER PRIMARY KEY AUTOINCREMENT, log TEXT NOT NULL, "
         "type INTEGER NOT NULL, status INTEGER DEFAULT 0, resvered_0 TEXT, resvered_1 TEXT)");
    return true;
}

int PersistDb::exec(const std::string& sql, const std::string& text) {
    if (!db_) {
        report(nullptr, SQLITE_CANTOPEN);
        return SQLITE_CANTOPEN;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) report(db_, rc);
    sqlite3_finalize(st);
    return rc;
}

int PersistDb::query(const std::string& sql, Json::Value& rows) {
    if (!db_) {
        report(nullptr, SQLITE_CANTOPEN);
        return SQLITE_CANTOPEN;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) break;
        Json::Value row(Json::objectValue);
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(st, i);
            if (!name) continue;
            const std::string col = name;
            if (col == "id") {
                row["id"] = Json::Int64(sqlite3_column_int64(st, i));
            } else if (col == "log") {
                row["log"] = parseJson(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            } else if (col == "type" || col == "status") {
                row[col] = sqlite3_column_int(st, i);
            } else if (col == "resvered_0" || col == "resvered_1") {
                row[col] = columnText(st, i);
            }
        }
        rows.append(row);
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) report(db_, rc);
    sqlite3_finalize(st);
    return rc;
}
