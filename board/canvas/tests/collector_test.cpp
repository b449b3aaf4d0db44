// The ink data collector against a local HTTP stub: when batches go out, what
// they hold, and which rows are marked sent.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <net/if_arp.h>

#include <chrono>
#include <mutex>

#include "board/canvas/collector.h"
#include "board/canvas/tests/test_support.h"
#include "common/http/tests/loopback_http_server.h"

namespace {

struct Config {
    int threshold = 10;
    int interval = 1;
    bool autoDel = false;
    bool enable = true;
};

class CanvasCollector : public ::testing::Test {
 protected:
    std::string appDir() const { return dir.file("app"); }

    void writeConfig(const Config& c) {
        dir.write("app/config/upload_config.json",
                  "{\"persist_db\":\"persist.db\",\"upload_url\":\"" + stub.url("/upload") +
                      "\",\"upload_check_interval\":" + std::to_string(c.interval) +
                      ",\"threshold_record_count\":" + std::to_string(c.threshold) +
                      ",\"auto_del\":" + (c.autoDel ? "true" : "false") +
                      ",\"enable\":" + (c.enable ? "true" : "false") + "}");
        dir.write("package.json", "{\"name\":\"folio\",\"version\":\"2.3.4\"}");
    }

    std::unique_ptr<Collector> make(const Config& c, bool threads = false) {
        writeConfig(c);
        CollectorEnvironment env;
        env.programDir = appDir();
        env.startThreads = threads;
        env.screen = InkScreenSize{1920, 1080, 0, 0};
        NetAdapter eth;
        eth.up = true;
        eth.hardwareType = ARPHRD_ETHER;
        eth.address = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
        env.adapters = {eth};
        return std::make_unique<Collector>("Pre", env);
    }

    static void header(Collector& c, const std::string& user) {
        CollectorDataType::Header h = c.header();
        h.user_id = user;
        c.setHeader(h);
    }

    static void strokes(Collector& c, int n) {
        for (int i = 0; i < n; ++i) {
            InkPoint p;
            p.time = 1000 + i;
            c.writeStroke(i, {p}, 1);
        }
    }

    // (type, status) of every row in id order.
    static std::vector<std::pair<int, int>> table(Collector& c) {
        c.flushQueue();
        Json::Value rows(Json::arrayValue);
        c.db().query("SELECT * FROM persist_log ORDER BY id", rows);
        std::vector<std::pair<int, int>> out;
        for (const Json::Value& r : rows) out.emplace_back(r["type"].asInt(), r["status"].asInt());
        return out;
    }

    static Json::Value body(const testhttp::Request& r) {
        Json::Value v;
        Json::CharReaderBuilder b;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(b.newCharReader());
        reader->parse(r.body.data(), r.body.data() + r.body.size(), &v, &errors);
        return v;
    }

    // Every upload is answered with the status and JSON body set last.
    void answer(int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(replyLock);
        reply.status = status;
        reply.body = body;
    }

    ScratchDir dir;
    std::mutex replyLock;
    testhttp::Response reply = [] {
        testhttp::Response r;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = "{\"code\":0}";
        return r;
    }();
    testhttp::Server stub{[this](const testhttp::Request&) {
        std::lock_guard<std::mutex> lock(replyLock);
        return reply;
    }};
};

using Rows = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(CanvasCollector, ABatchGoesOutOnlyAtTheThreshold) {
    auto c = make(Config{});
    EXPECT_EQ(c->dbPath(), appDir() + "/Prepersist.db");
    header(*c, "u1");
    c->setPage(0, 0, 0, 100, 100);
    strokes(*c, 7);  // header, page and 7 strokes: 9 rows
    c->flushQueue();
    c->uploadOnce();
    EXPECT_TRUE(stub.requests().empty());

    strokes(*c, 1);
    c->flushQueue();
    c->uploadOnce();
    ASSERT_EQ(stub.requests().size(), 1u);
    // The header and page rows stay unsent for the strokes that follow.
    Rows want = {{0, 0}, {1, 0}};
    for (int i = 0; i < 8; ++i) want.emplace_back(2, 1);
    EXPECT_EQ(table(*c), want);

    // The next batch starts again with that header and page.
    strokes(*c, 8);
    c->flushQueue();
    c->uploadOnce();
    ASSERT_EQ(stub.requests().size(), 2u);
    const Json::Value second = body(stub.requests()[1]);
    EXPECT_EQ(second["logData"]["user_id"].asString(), "u1");
    ASSERT_EQ(second["logData"]["page"].size(), 1u);
    EXPECT_EQ(second["logData"]["page"][0]["stroke"].size(), 8u);
    EXPECT_EQ(second["logData"]["page"][0]["rect"]["w"].asInt(), 100);
}

TEST_F(CanvasCollector, OnlyStatus200And201MarkRowsSent) {
    struct Case {
        int status;
        const char* body;
        bool sent;
    };
    for (const Case k : {Case{200, "{}", true}, Case{201, "{}", true}, Case{204, "", false},
                         Case{500, "{\"err\":1}", false}}) {
        SCOPED_TRACE(k.status);
        std::remove(dir.file("app/Prepersist.db").c_str());
        auto c = make(Config{3, 1});
        answer(k.status, k.body);
        header(*c, "u");
        c->setPage(0, 0, 0, 10, 10);
        strokes(*c, 1);
        c->flushQueue();
        c->uploadOnce();
        EXPECT_EQ(table(*c), (Rows{{0, 0}, {1, 0}, {2, k.sent ? 1 : 0}}));
    }
    // A refused batch is tried again.
    EXPECT_EQ(stub.requests().size(), 4u);
}

TEST_F(CanvasCollector, NoAnswerAtAllKeepsRowsUnsent) {
    dir.write("app/config/upload_config.json",
              "{\"persist_db\":\"p.db\",\"upload_url\":\"http://127.0.0.1:1/x\",\"threshold_record_count\":3,"
              "\"upload_check_interval\":1,\"enable\":true}");
    CollectorEnvironment env;
    env.programDir = appDir();
    env.startThreads = false;
    Collector c("", env);
    header(c, "u");
    strokes(c, 1);
    c.flushQueue();
    c.uploadOnce();
    EXPECT_EQ(table(c), (Rows{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(CanvasCollector, ASecondHeaderEndsTheBatchAndNothingIsKeptBack) {
    auto c = make(Config{6, 1});
    header(*c, "first");
    c->setPage(0, 0, 0, 10, 10);
    strokes(*c, 1);
    header(*c, "second");
    strokes(*c, 1);
    c->flushQueue();
    c->uploadOnce();
    ASSERT_EQ(stub.requests().size(), 1u);
    const Json::Value b = body(stub.requests()[0]);
    EXPECT_EQ(b["uid"].asString(), "first");
    EXPECT_EQ(b["logData"]["page"][0]["stroke"].size(), 1u);
    EXPECT_EQ(table(*c), (Rows{{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(CanvasCollector, ABatchWithoutStrokesIsMarkedWithoutPosting) {
    auto c = make(Config{3, 1});
    header(*c, "u");
    c->setPage(0, 0, 0, 10, 10);
    c->writeStroke(0, {}, 1);  // header, page, stroke
    c->flushQueue();
    // Replace the stroke row by a second page to get a batch without strokes.
    c->db().exec("UPDATE persist_log SET type = 1 WHERE type = 2");
    c->uploadOnce();
    EXPECT_TRUE(stub.requests().empty());
    EXPECT_EQ(table(*c), (Rows{{0, 0}, {1, 1}, {1, 0}}));
}

TEST_F(CanvasCollector, TheBodyCarriesTheAppConfigAndTheBatch) {
    auto c = make(Config{3, 1});
    header(*c, "user-9");
    c->setPage(2, 1, 2, 11, 22);
    strokes(*c, 1);
    c->flushQueue();
    c->uploadOnce();
    ASSERT_EQ(stub.requests().size(), 1u);
    const testhttp::Request r = stub.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/upload");
    EXPECT_EQ(r.headers.at("content-type"), "application/json;charset=UTF-8");
    const Json::Value b = body(r);
    EXPECT_EQ(b["appid"].asString(), "folio");
    EXPECT_EQ(b["version"].asString(), "2.3.4");
    EXPECT_EQ(b["deviceId"].asString(), "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(b["deviceType"].asString(), "");
    EXPECT_EQ(b["uid"].asString(), "user-9");
    EXPECT_EQ(b["requestId"].asString().size(), 36u);
    EXPECT_GT(b["timeStamp"].asInt64(), 1600000000000LL);
    const Json::Value& page = b["logData"]["page"][0];
    EXPECT_EQ(page["id"].asInt(), 2);
    EXPECT_EQ(page["rect"]["h"].asInt(), 20);
    EXPECT_EQ(page["stroke"][0]["time_stamp"].asInt64(), 1000);
    EXPECT_EQ(b["logData"]["screen_resolution"].asString(), "1920*1080");
}

TEST_F(CanvasCollector, AutoDeleteRemovesSentRows) {
    auto c = make(Config{3, 1, true});
    header(*c, "u");
    strokes(*c, 1);
    c->flushQueue();
    c->uploadOnce();
    EXPECT_EQ(table(*c), (Rows{{0, 0}, {1, 0}}));
}

TEST_F(CanvasCollector, SettingsFallBackAndAreClamped) {
    {
        CollectorEnvironment env;
        env.programDir = dir.file("nowhere");
        env.defaultDbPath = ":memory:";
        env.startThreads = false;
        Collector c("", env);
        EXPECT_EQ(c.thresholdRecordCount(), 10);
        EXPECT_EQ(c.uploadCheckInterval(), 1);
        EXPECT_TRUE(c.enabled());
        EXPECT_EQ(c.dbPath(), ":memory:");
        EXPECT_FALSE(c.config().isMember("app_config"));
    }
    auto c = make(Config{0, -5});
    EXPECT_EQ(c->thresholdRecordCount(), 3);
    EXPECT_EQ(c->uploadCheckInterval(), 1);

    // Values of the wrong kind read as missing ones instead of throwing.
    dir.write("app/config/upload_config.json",
              "{\"persist_db\":7,\"upload_url\":[],\"threshold_record_count\":\"12\","
              "\"upload_check_interval\":1e20,\"auto_del\":\"yes\",\"enable\":1}");
    CollectorEnvironment env;
    env.programDir = appDir();
    env.startThreads = false;
    Collector odd("", env);
    EXPECT_EQ(odd.thresholdRecordCount(), 3);
    EXPECT_EQ(odd.uploadCheckInterval(), 1);
    EXPECT_EQ(odd.uploadUrl(), "");
    EXPECT_FALSE(odd.autoDel());
    EXPECT_TRUE(odd.enabled());
    EXPECT_EQ(odd.dbPath(), appDir() + "/");
}

TEST_F(CanvasCollector, DisabledCollectorQueuesNothingButCreatesTheTable) {
    Config cfg;
    cfg.enable = false;
    auto c = make(cfg, true);  // no thread starts
    header(*c, "u");
    strokes(*c, 3);
    EXPECT_TRUE(table(*c).empty());
    Json::Value rows(Json::arrayValue);
    EXPECT_EQ(c->db().query("SELECT * FROM persist_log", rows), 101);  // SQLITE_DONE: the table exists
    c->stop();
}

TEST_F(CanvasCollector, ThreadsStoreUploadAndStopOnRequest) {
    auto c = make(Config{3, 1}, true);
    header(*c, "u");
    strokes(*c, 1);
    ASSERT_TRUE(stub.wait_for_requests(1, 5000));  // the upload thread checks every second
    const auto start = std::chrono::steady_clock::now();
    c->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(table(*c), (Rows{{0, 0}, {1, 0}, {2, 1}}));
}

TEST(CanvasDeviceId, FirstAdapterThatIsUpWithAnEthernetAddress) {
    auto adapter = [](bool up, bool loopback, int type, std::vector<uint8_t> addr) {
        NetAdapter a;
        a.up = up;
        a.loopback = loopback;
        a.hardwareType = type;
        a.address = std::move(addr);
        return a;
    };
    const std::vector<uint8_t> mac = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01};
    EXPECT_EQ(deviceIdOf({}), "");
    EXPECT_EQ(deviceIdOf({adapter(true, true, ARPHRD_ETHER, mac)}), "");       // loopback
    EXPECT_EQ(deviceIdOf({adapter(false, false, ARPHRD_ETHER, mac)}), "");     // down
    EXPECT_EQ(deviceIdOf({adapter(true, false, ARPHRD_PPP, mac)}), "");        // not Ethernet-type
    EXPECT_EQ(deviceIdOf({adapter(true, false, ARPHRD_ETHER, {})}), "");       // no address
    EXPECT_EQ(deviceIdOf({adapter(true, false, ARPHRD_PPP, {1}), adapter(true, false, ARPHRD_IEEE80211, mac),
                          adapter(true, false, ARPHRD_ETHER, {2, 2, 2, 2, 2, 2})}),
              "de:ad:be:ef:00:01");
}
