#pragma once
// The ink data collector: queues header, page and stroke records on the GUI
// thread, stores them as JSON in a local SQLite table on a writer thread, and
// posts them in batches to the configured address on an upload thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <json/value.h>

#include "board/canvas/collector_records.h"
#include "board/canvas/device_id.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/ink_point.h"
#include "board/canvas/persist_db.h"

// Where the collector finds its files and what it knows of the machine.
struct CollectorEnvironment {
    std::string programDir;  // holds config/upload_config.json, ../package.json; empty: no files
    std::vector<NetAdapter> adapters;
    InkScreenSize screen;
    bool startThreads = true;  // tests drive the loop bodies themselves
    // The store when the configuration names none (relative to the current
    // folder, which the board sets to its program folder).
    std::string defaultDbPath = "persist.db";

    // The running program's folder, this machine's adapters and the screen
    // the board reported.
    static CollectorEnvironment fromSystem();
};

class Collector {
 public:
    explicit Collector(const std::string& prefix, CollectorEnvironment env = CollectorEnvironment::fromSystem());
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;
    ~Collector();  // stops and joins the threads

    CollectorDataType::Header header() const { return header_; }
    void setHeader(const CollectorDataType::Header& header);
    void setPage(int index, int x1, int y1, int x2, int y2);
    // Queues the pending header and page records, then the stroke's record.
    void writeStroke(int strokeIndex, const std::vector<InkPoint>& samples, int strokeType);

    // Stores every queued record; the writer thread's work, callable directly
    // when the threads are not started.
    void flushQueue();
    // One round of the upload thread: query, batch, post, mark, delete.
    void uploadOnce();
    // Ends both threads; queued records are stored first.
    void stop();

    bool enabled() const { return enable_; }
    const std::string& dbPath() const { return dbPath_; }
    const std::string& uploadUrl() const { return uploadUrl_; }
    int uploadCheckInterval() const { return uploadCheckInterval_; }
    int thresholdRecordCount() const { return thresholdRecordCount_; }
    bool autoDel() const { return autoDel_; }
    const Json::Value& config() const { return config_; }
    PersistDb& db() { return db_; }

 private:
    void loadConfig(const std::string& prefix);
    void queue(CollectorDataType::Record record);
    void store(const CollectorDataType::Record& record);
    void writerLoop();
    void uploadLoop();

    CollectorEnvironment env_;
    std::string dbPath_ = "persist.db";
    std::string uploadUrl_;
    int uploadCheckInterval_ = 1;    // seconds
    int thresholdRecordCount_ = 10;  // rows per batch
    bool autoDel_ = false;
    bool enable_ = true;
    Json::Value config_;

    CollectorDataType::Header header_;
    bool headerPending_ = false;
    CollectorDataType::Page page_;
    bool pagePending_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<CollectorDataType::Record> queue_;
    bool stop_ = false;
    PersistDb db_;
    std::thread writer_;
    std::thread uploader_;
};
