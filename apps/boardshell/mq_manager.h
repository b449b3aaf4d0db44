#pragma once
// The boards' one link to the message bus. It owns the process's bus client and is
// its callback: it subscribes the boards' topics whenever the connection comes up,
// wraps every message it sends in the application schema, and hands every received
// application message to one callback as a lower-case key word and a JSON value.
//
// The object is created on first use and never destroyed, so the library's threads
// never call into a dead object; shutdown() ends those threads before the program
// returns from main.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <json/value.h>

#include "kbus/client/kbus_client.h"

namespace KBUS {
class MsgHead;
}

class MQManager : public KBUS::kbus_callback {
 public:
    using MessageCallback = std::function<void(const std::string& key, Json::Value& value)>;

    static MQManager* instance();

    MQManager() = default;
    virtual ~MQManager() = default;
    MQManager(const MQManager&) = delete;
    MQManager& operator=(const MQManager&) = delete;

    // Creates the bus client from the configuration file and logs in. False (with
    // initError() saying why) when the file is missing or the login is refused.
    // `afterClientInit` runs once the client is set up, before the login (whether or
    // not the set-up worked): the bus library has installed its own crash filter
    // then, and the program puts its own back before the first word on the bus.
    bool init(const std::string& configPath, const std::function<void()>& afterClientInit = {});
    std::string initError() const;

    // Only while connected and a client exists.
    void subscribe(const std::string& topic, int persistent);
    void getPersistentTopicMsgs(const std::string& topic);
    // An application frame (type 100, protocol "0201") with a serialised BusinessMsg;
    // dropped while not connected.
    void publish(const std::string& body, const std::string& topic, int reply);
    static void fillMsgHead(KBUS::MsgHead* head);
    // The serialised BusinessMsg of the type word and data with the boards' head.
    static std::string businessBody(const std::string& type, const std::string& data);
    // A BusinessMsg of the type word and data text with the boards' head.
    void sendBusinessMsg(const std::string& topic, const std::string& type, const std::string& data);
    void requestUserInfo();
    void openAIboard();
    void setToolbarVisible(bool visible);
    void setToolbarState(bool state);
    // A usage report on "kernelservice-bussiness0"; dropped while not connected.
    void datacollect(const std::string& eventId, const std::string& moduleId, const std::string& userId,
                     const std::string& ext);
    bool isConnected() const { return connected_; }

    // Replaces the message callback. An empty function detaches it and returns only
    // when no call of the previous callback is running (unless called from inside
    // the callback itself).
    void setMessageCallback(MessageCallback callback);
    // Runs after the boards' own subscriptions at every connect, and at once when
    // the bus is already connected: exactly one of the two sees a given connect.
    void setConnectHook(std::function<void()> hook);
    // Ends the client's threads; the object stays usable as a no-op.
    void shutdown();

    // The texts sent, for the tests.
    static std::string usageEventText(const std::string& eventId, const std::string& moduleId,
                                      const std::string& ext, const std::string& oid);
    static std::string userInfoRequestText(const std::string& clientId);

    // Bus callbacks.
    void onConnect(std::string& clientId) override;
    void onConnectFailure(std::string&, int, std::string&) override {}
    void onConnectBroken(std::string&, int, std::string&) override {}
    void onSubscribe(std::string&, std::string&) override {}
    void onSubscribeFailure(std::string&, std::string&, int, std::string&) override {}
    // Text that is not JSON (or a plain message whose "msgType" is not a text) is
    // refused with one log line and reaches no callback.
    int onRead(const KBUS::kbus_requestMsg& msg) override;
    // The topic of the message whose callback runs on this thread ("" elsewhere).
    static const std::string& currentTopic();
    // The refusal line of a bus message, in the program's log.
    static void refuse(const std::string& topic, const std::string& typeWord, const std::string& directive,
                       const std::string& fault);
    // Queues a quit with status 0 to the GUI thread (never exits on a bus thread).
    void onAppExit(int code) override;

 private:
    std::atomic<bool> connected_{false};
    std::unique_ptr<KBUS::kbus_client> owned_;  // set up and replaced only by init()
    std::atomic<KBUS::kbus_client*> client_{nullptr};
    mutable std::mutex mutex_;  // callback_, inFlight_, hook_, error_
    std::condition_variable idle_;
    MessageCallback callback_;
    int inFlight_ = 0;
    std::function<void()> hook_;
    std::string error_;
};

// A JSON string's content for the text (quotes, backslashes and control
// characters escaped; ordinary texts unchanged).
std::string jsonEscape(const std::string& text);
// The compact writer's text: no spaces, members in key order, a line feed at the end.
std::string compactJson(const Json::Value& value);
