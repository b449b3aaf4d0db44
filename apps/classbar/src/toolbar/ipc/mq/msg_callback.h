#pragma once
// The toolbar's bus callback. When a connection comes up it subscribes the
// toolbar's topics, asks for the retained messages of the persistent ones, queues
// the three start-up requests (user, classes, presentations) and lets
// MqClientManager send the queue. Every application message that arrives is decoded
// here and dispatched by its type word and directive to the stores, to events for
// the GUI thread or to a few direct calls.
//
// Threads: onConnect, onConnectFailure and onConnectBroken run on the bus client's
// I/O thread, onRead and onAppExit on its session thread; nothing here touches a
// window.
#include <QObject>

#include <string>

#include "kbus/client/kbus_client.h"

class MsgCallback : public QObject, public KBUS::kbus_callback {
  Q_OBJECT
 public:
  MsgCallback();
  ~MsgCallback() override;

  void setClient(KBUS::kbus_client* client) { client_ = client; }
  // The bus connection is up and the queue has been sent (MqClientManager's flag).
  bool connected() const;

  void onConnect(std::string& clientId) override;
  void onConnectFailure(std::string& clientId, int code, std::string& text) override;
  void onConnectBroken(std::string& clientId, int code, std::string& text) override;
  int onRead(const KBUS::kbus_requestMsg& msg) override;
  // A request of the process manager to end the program: the event loop ends on
  // the GUI thread with status 0.
  void onAppExit(int code) override;

  // The topics subscribed at each connect, with their persistent flag, and the
  // ones whose retained message is asked for, in order.
  static const std::pair<const char*, bool> kTopics[8];
  static const char* const kRetainedTopics[4];

  // The one line for a message that is not acted on: topic, type word, directive
  // and what was wrong.
  static void refuse(const std::string& topic, const std::string& typeWord, const std::string& directive,
                     const std::string& fault);

 private:
  // An application message's data by its type word; the core service's; a plain
  // message. Each message is checked whole before anything is done with it: one
  // that is not JSON, or has a member of the wrong kind or range, only writes its
  // refusal line.
  void dispatchBusiness(const std::string& topic, const std::string& typeWord, const std::string& data);
  void dispatchCoreService(const std::string& topic, const std::string& typeWord, const std::string& data);
  void dispatchPlain(const std::string& topic, const std::string& body);

  KBUS::kbus_client* client_ = nullptr;
};
