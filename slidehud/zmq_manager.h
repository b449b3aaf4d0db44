#pragma once
// The overlay's link to the presentation add-in: incoming JSON words become typed
// signals, outgoing texts are queued for the sender.
//
// Incoming: {"cmdLine": word, "data": {...}}, decoded and checked by decodeAddinWord
// (addin_words.h): a refused word emits nothing and writes one error line naming the
// word and the fault. The signals run on the listener thread; powerpntClose also runs
// on the sender's monitor thread when the connection to the add-in's receiving socket
// drops, so a closing add-in can raise it twice, from two threads.
//
// A connection to the listening socket that drops is not taken as the add-in
// closing: anything on the machine can connect there, and ZeroMQ answers a message
// longer than kMaxWordBytes by dropping its sender's connection (the sender, if it
// is a ZeroMQ socket that connected, connects again, and its later words arrive).
// Such a drop writes one error line: ZeroMQ does not say whether the message was too
// long or its sender closed.
#include "slidehud/boost_signals.h"
#include "slidehud/rect.h"
#include "slidehud/zmq_listener.h"
#include "slidehud/zmq_sender.h"

#include <atomic>
#include <cstdint>
#include <string>

class ZmqManager {
 public:
  boost::signals2::signal<void(int currentIndex, int pageSize, RECT rect, double dpix, double dpiy, bool loginFinish)>
      presentShow;
  boost::signals2::signal<void()> presentEnd;
  boost::signals2::signal<void(int pageIndex)> activeGoPage;
  boost::signals2::signal<void(int times, std::string base64)> GenerateBase64Prev;
  boost::signals2::signal<void()> powerpntClose;
  boost::signals2::signal<void()> setSlidehudFinish;
  boost::signals2::signal<void()> ResGoBackHwnd;
  boost::signals2::signal<void()> ResPageCtlHwnd;
  boost::signals2::signal<void(int height, int fullHeight)> toolbarHeightChange;

  ZmqManager();
  ~ZmqManager();  // stops what still runs
  ZmqManager(const ZmqManager&) = delete;
  ZmqManager& operator=(const ZmqManager&) = delete;

  void setPorts(unsigned short listenPort, unsigned short sendPort);
  // Starts receiving on the listen port and sending to the send port. False when
  // either could not start; stop() still ends whatever did.
  bool start();
  // Queues a UTF-8 text for the add-in; nothing before start() or after stop().
  void send(std::string text);
  // Asks the receiving side to stop and returns at once: any thread, any number of
  // times (the handlers of powerpntClose call it). Sending goes on until stop().
  void requestStop();
  // Stops sending, then receiving, and joins every thread the link started. Nothing
  // to do before start(); safe to call again.
  void stop();

  // The screen size the toolbar heights are checked against (any thread).
  void setScreenSize(int width, int height) { screenSize_ = (std::int64_t(width) << 32) | std::uint32_t(height); }

  void onReceive(char* data, int length);
  // The monitors' events: the sender's disconnect raises powerpntClose; the
  // listener's writes its line.
  void onSenderEvent(unsigned short event);
  void onListenerEvent(unsigned short event);

  // True while the listener polls its bound socket.
  bool receiving() const { return listener_.receiving(); }

 private:
  unsigned short listenPort_ = 0;
  unsigned short sendPort_ = 0;
  std::atomic<std::int64_t> screenSize_{(std::int64_t(1920) << 32) | 1080};  // width, height
  ZmqListener listener_;
  ZmqSender sender_;
};
