#include "board/canvas/collector.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include <json/reader.h>
#include <json/writer.h>

#include "board/canvas/http_post.h"
#include "board/canvas/upload_batch.h"
#include "common/cm_string.h"
#include "logging/clog.h"
#include "platform/paths.h"
#include "platform/thread.h"

namespace {

// A batch must be able to hold a header, its page and at least one stroke,
// or the rows kept back for the next batch would fill every batch.
constexpr int kMinThreshold = 3;
constexpr int kMinIntervalSeconds = 1;

bool readJsonFile(const std::string& path, Json::Value& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Json::CharReaderBuilder b;
    std::string errors;
    return Json::parseFromStream(b, in, &out, &errors);
}

std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// Settings read leniently: a value of the wrong kind reads like a missing one
// (empty text, 0, false) instead of throwing.
std::string textOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }
int intOf(const Json::Value& v) { return v.isInt() ? v.asInt() : 0; }
bool boolOf(const Json::Value& v) { return v.isBool() ? v.asBool() : (v.isInt() && v.asInt() != 0); }

int64_t currentTimeMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

CollectorEnvironment CollectorEnvironment::fromSystem() {
    CollectorEnvironment env;
    env.programDir = platform::program_dir();
    env.adapters = listNetAdapters();
    env.screen = inkDataScreen();
    return env;
}

Collector::Collector(const std::string& prefix, CollectorEnvironment env) : env_(std::move(env)) {
    loadConfig(prefix);
    header_.screen_resolution = cm_format_string("%d*%d", env_.screen.widthPx, env_.screen.heightPx);
    const double mm = std::sqrt(double(env_.screen.widthMm) * env_.screen.widthMm +
                                double(env_.screen.heightMm) * env_.screen.heightMm);
    header_.screen_size = static_cast<float>(mm * 0.03937007859349251);
    if (env_.startThreads && enable_) {
        writer_ = platform::start_thread(&Collector::writerLoop, this);
        uploader_ = platform::start_thread(&Collector::uploadLoop, this);
    }
}

Collector::~Collector() { stop(); }

void Collector::loadConfig(const std::string& prefix) {
    const std::string dir = env_.programDir;
    dbPath_ = env_.defaultDbPath;
    Json::Value cfg;
    if (!dir.empty() && readJsonFile(dir + "/config/upload_config.json", cfg) && cfg.isObject()) {
        config_ = cfg;
        dbPath_ = dir + "/" + prefix + textOf(cfg["persist_db"]);
        uploadUrl_ = textOf(cfg["upload_url"]);
        uploadCheckInterval_ = intOf(cfg["upload_check_interval"]);
        thresholdRecordCount_ = intOf(cfg["threshold_record_count"]);
        autoDel_ = boolOf(cfg["auto_del"]);
        enable_ = boolOf(cfg["enable"]);
    }
    // Zero or negative values would spin the upload thread or stall batching.
    if (uploadCheckInterval_ < kMinIntervalSeconds) uploadCheckInterval_ = kMinIntervalSeconds;
    if (thresholdRecordCount_ < kMinThreshold) thresholdRecordCount_ = kMinThreshold;

    Json::Value package;
    if (!dir.empty() && readJsonFile(dir + "/../package.json", package) && package.isObject()) {
        Json::Value& app = config_["app_config"];
        app["appid"] = package["name"];
        app["deviceId"] = deviceIdOf(env_.adapters);
        app["deviceType"] = "";
        app["version"] = package["version"];
        app["timeStamp"] = "";
        app["uid"] = "";
        app["requestId"] = "";
        app["logData"] = "";
    }
    db_.open(dbPath_);
}

void Collector::setHeader(const CollectorDataType::Header& header) {
    header_ = header;
    headerPending_ = true;
}

void Collector::setPage(int index, int x1, int y1, int x2, int y2) {
    page_ = CollectorDataType::Page{index, x1, y1, x2, y2};
    pagePending_ = true;
}

void Collector::writeStroke(int strokeIndex, const std::vector<InkPoint>& samples, int strokeType) {
    if (!enable_) return;
    if (headerPending_) {
        queue(header_);
        headerPending_ = false;
        pagePending_ = true;  // a new header is always followed by its page
    }
    if (pagePending_) {
        queue(page_);
        pagePending_ = false;
    }
    queue(CollectorDataType::makeStroke(strokeIndex, samples, strokeType));
}

void Collector::queue(CollectorDataType::Record record) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(record));
    wake_.notify_all();
}

void Collector::store(const CollectorDataType::Record& record) {
    const int type = CollectorDataType::recordType(record);
    db_.exec("INSERT INTO persist_log(id,log,type) VALUES(NULL,?," + std::to_string(type) + ")",
             compact(CollectorDataType::toJson(record)));
}

void Collector::flushQueue() {
    for (;;) {
        CollectorDataType::Record record;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return;
            record = std::move(queue_.front());
            queue_.pop_front();
        }
        store(record);
    }
}

void Collector::writerLoop() {
    for (;;) {
        CollectorDataType::Record record;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and everything is stored
            record = std::move(queue_.front());
            queue_.pop_front();
        }
        store(record);
    }
}

void Collector::uploadOnce() {
    Json::Value rows(Json::arrayValue);
    db_.query("SELECT * FROM persist_log WHERE status = 0 ORDER BY id LIMIT " +
                  std::to_string(thresholdRecordCount_),
              rows);
    // Fewer unsent rows than the threshold wait for more.
    if (static_cast<int>(rows.size()) != thresholdRecordCount_) return;

    const UploadBatch batch = buildBatch(rows);
    bool sent = batch.count < 1;
    if (!sent) {
        const Json::Value& cfg = config_;
        const Json::Value body = uploadBody(cfg["app_config"], batch, currentTimeMs(), cm_new_guid_string());
        const Json::Value reply = postJson(uploadUrl_, compact(body), true);
        const int status = reply["status"].asInt();
        sent = status == 200 || status == 201;
        if (!sent) gLog.error("persist_log upload error:%s", reply.toStyledString().c_str());
    }
    if (sent) {
        db_.exec("UPDATE persist_log SET status = 1 WHERE id <= " + std::to_string(batch.lastRowId) +
                 " AND id != " + std::to_string(batch.lastHeadPos) + " AND id != " +
                 std::to_string(batch.lastPagePos));
    }
    if (autoDel_) db_.exec("DELETE FROM persist_log WHERE status = 1");
}

void Collector::uploadLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        lock.unlock();
        uploadOnce();
        lock.lock();
        wake_.wait_for(lock, std::chrono::seconds(uploadCheckInterval_), [this] { return stop_; });
    }
}

void Collector::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (uploader_.joinable()) uploader_.join();
}
