#include "apps/boardshell/mq_manager.h"

#include "common/cm_string.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>
#include <sstream>

#include <sys/stat.h>


#include <json/reader.h>
#include <json/writer.h>

#include "apps/boardshell/app_exit.h"
#include "common/json/cm_json.h"
#include "kbus/client/error_codes.h"
#include "logging/clog.h"
#include "proto/kbusMsg.pb.h"

namespace {

thread_local bool t_inCallback = false;
thread_local std::string t_topic;

std::string toLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string jsonEscape(const std::string& text) { return cm_json_escape(text); }

std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value) + "\n";
}

MQManager* MQManager::instance() {
    static MQManager* manager = new MQManager;  // never destroyed: the bus threads may outlive main
    return manager;
}

bool MQManager::init(const std::string& path, const std::function<void()>& afterClientInit) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = "bus configuration file missing: " + path;
        return false;
    }
    // A second set-up (the tests start the board more than once in a process) ends the
    // earlier client's threads before that client goes.
    if (KBUS::kbus_client* earlier = client_.exchange(nullptr))
        earlier->fini();
    owned_ = std::make_unique<KBUS::kbus_client>(path, this);
    KBUS::kbus_client* client = owned_.get();
    client_ = client;
    // An unreadable configuration leaves the client without an account: it could
    // never log in, so that is a bus that cannot start as well.
    const int initRc = client->init();
    if (afterClientInit)
        afterClientInit();
    if (initRc != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = "bus configuration not usable: " + path + ": " + KBUS::getErrorText(initRc) + " (" +
                 std::to_string(initRc) + ")";
        return false;
    }
    const int rc = client->login();
    if (rc != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = "bus login failed: " + KBUS::getErrorText(rc) + " (" + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

std::string MQManager::initError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void MQManager::subscribe(const std::string& topic, int persistent) {
    KBUS::kbus_client* client = client_;
    if (connected_ && client)
        client->subscribe(topic, persistent != 0);
}

void MQManager::getPersistentTopicMsgs(const std::string& topic) {
    KBUS::kbus_client* client = client_;
    if (connected_ && client)
        client->getPersistentTopicMsgs(topic);
}

void MQManager::publish(const std::string& body, const std::string& topic, int reply) {
    KBUS::kbus_client* client = client_;
    if (!connected_ || !client)
        return;
    client->publish(KBUS::kbus_requestMsg(100, topic, body, reply, 0, "0201"), INT_MAX);
}

void MQManager::fillMsgHead(KBUS::MsgHead* head) {
    head->set_msgtype("0064");
    head->set_sourceid("inkSlate");
    head->set_destid("unknow");
    head->set_timestamp("");
    head->set_checksum("");
}

std::string MQManager::businessBody(const std::string& type, const std::string& data) {
    KBUS::BusinessMsg msg;
    fillMsgHead(msg.mutable_msghead());
    msg.set_type(type);
    msg.set_data(data);
    std::string body;
    msg.SerializeToString(&body);
    return body;
}

void MQManager::sendBusinessMsg(const std::string& topic, const std::string& type, const std::string& data) {
    if (client_)
        publish(businessBody(type, data), topic, 1);
}

std::string MQManager::userInfoRequestText(const std::string& clientId) {
    return "{\"directives\":\"homeRequestUserInfo\",\"from\":\"" + jsonEscape(clientId) + "\"}";
}

void MQManager::requestUserInfo() {
    KBUS::kbus_client* client = client_;
    if (!client)
        return;
    sendBusinessMsg("shared-bussiness-0", "home", userInfoRequestText(client->getConfigModel().getClientId()));
}

void MQManager::openAIboard() {
    Json::Value data;
    data["directives"] = "openAIboard";
    sendBusinessMsg("shared-bussiness-0", "AIboard", compactJson(data));
}

void MQManager::setToolbarVisible(bool visible) {
    Json::Value data;
    data["directives"] = "setToolbarVisible";
    data["arg"]["visible"] = visible ? 1 : 0;
    sendBusinessMsg("shared-bussiness-0", "toolbar", compactJson(data));
}

void MQManager::setToolbarState(bool state) {
    Json::Value data;
    data["directives"] = "setToolbarState";
    data["arg"]["state"] = state;
    sendBusinessMsg("shared-bussiness-0", "toolbar", compactJson(data));
}

std::string MQManager::usageEventText(const std::string& eventId, const std::string& moduleId, const std::string& ext,
                                      const std::string& oid) {
    return "{\"type\":\"trigger\",\"eventid\":\"" + jsonEscape(eventId) + "\",\"moduleid\":\"" +
           jsonEscape(moduleId) + "\",\"ext\":" + (ext.empty() ? std::string("\"\"") : ext) + ",\"oid\":\"" +
           jsonEscape(oid) + "\"}";
}

void MQManager::datacollect(const std::string& eventId, const std::string& moduleId, const std::string& userId,
                            const std::string& ext) {
    if (client_)
        publish(businessBody("datacollect", usageEventText(eventId, moduleId, ext, userId)), "kernelservice-bussiness0",
                0);
}

void MQManager::setMessageCallback(MessageCallback callback) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool detach = !callback;
    callback_ = std::move(callback);
    if (detach && !t_inCallback)
        idle_.wait(lock, [this] { return inFlight_ == 0; });
}

void MQManager::setConnectHook(std::function<void()> hook) {
    std::function<void()> runNow;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook_ = hook;
        if (connected_)
            runNow = std::move(hook);
    }
    if (runNow)
        runNow();
}

void MQManager::shutdown() {
    if (KBUS::kbus_client* client = client_)
        client->fini();
}

void MQManager::onConnect(std::string&) {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connected_ = true;
        hook = hook_;
    }
    subscribe("shared-bussiness-0", 0);
    subscribe("toolbar-display-status", 1);
    subscribe("AIBoard", 0);
    requestUserInfo();
    getPersistentTopicMsgs("toolbar-display-status");
    if (hook)
        hook();
}

void MQManager::refuse(const std::string& topic, const std::string& typeWord, const std::string& directive,
                       const std::string& fault) {
    gLog.error("%s", cmjson::refusalLine(topic, typeWord, directive, fault).c_str());
}

const std::string& MQManager::currentTopic() { return t_topic; }

int MQManager::onRead(const KBUS::kbus_requestMsg& msg) {
    if (msg.getMsgType() != 100)
        return 0;
    const std::string topic = msg.getTopic();
    std::string typeWord;
    std::string directive;
    try {
        std::string key;
        Json::Value value;
        std::string fault;
        if (msg.getProtocol() == "0201") {
            KBUS::BusinessMsg business;
            if (!business.ParsePartialFromString(msg.getMsgBody())) {  // a missing head is no fault
                refuse(topic, "", "", "not an application message");
                return 0;
            }
            typeWord = business.type();
            if (!cmjson::parse(business.data(), &value, &fault)) {
                refuse(topic, typeWord, "", fault);
                return 0;
            }
            key = toLower(typeWord);
        } else {
            if (!cmjson::parse(msg.getMsgBody(), &value, &fault)) {
                refuse(topic, "", "", fault);
                return 0;
            }
            cmjson::Fields fields(value);
            typeWord = fields.text("msgType", 256);
            if (!fields.ok()) {
                refuse(topic, "", "", fields.fault());
                return 0;
            }
            key = toLower(typeWord);
        }
        const Json::Value& read = value;  // const: a lookup adds no member
        if (read.isObject() && read["directives"].isString())
            directive = read["directives"].asString();
        MessageCallback callback;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!callback_)
                return 0;
            callback = callback_;
            ++inFlight_;
        }
        struct Done {
            MQManager* self;
            ~Done() {
                t_inCallback = false;
                t_topic.clear();
                std::lock_guard<std::mutex> lock(self->mutex_);
                if (--self->inFlight_ == 0)
                    self->idle_.notify_all();
            }
        } done{this};
        t_inCallback = true;
        t_topic = topic;
        callback(key, value);
    } catch (const std::exception& e) {
        // The handlers check what they read; this is the last guard of the bus thread.
        refuse(topic, typeWord, directive, std::string("handler failed: ") + e.what());
    } catch (...) {
        refuse(topic, typeWord, directive, "handler failed");
    }
    return 0;
}

void MQManager::onAppExit(int) {
    requestAppExit(0);
}
