#include "kbus/client/dispatcher.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/client/connection.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/host_call.h"
#include "kbus/client/kbus_client.h"
#include "kbus/client/msg_generator.h"
#include "kbus/client/reply_guard.h"
#include "kbus/client/session.h"
#include "kbus/client/text_helpers.h"

#include "common/json/cm_json.h"

#include <google/protobuf/unknown_field_set.h>

#include <exception>
#include <vector>

namespace KBUS {

bool appExitApplies(int mode, const std::string& data) {
  if (mode == 1) return true;
  if (mode != 2 && mode != 3) return false;
  Json::Value root;
  if (!cmjson::parse(data, &root) || !root.isObject()) return false;
  const Json::Value& code = root["exitCode"];
  if (!code.isInt()) return false;
  return code.asInt() == (mode == 2 ? 0 : 1);
}

namespace {

// The type word of an application message (field 2 of a "0201" body), read without
// the application schema, which the hosts link themselves; "" when there is none.
std::string typeWordOf(const kbus_requestMsg& frame) {
  if (frame.getProtocol() != "0201") return std::string();
  google::protobuf::UnknownFieldSet fields;
  if (!fields.ParseFromString(frame.getMsgBody())) return std::string();
  for (int i = 0; i < fields.field_count(); ++i) {
    const google::protobuf::UnknownField& field = fields.field(i);
    if (field.number() == 2 && field.type() == google::protobuf::UnknownField::TYPE_LENGTH_DELIMITED)
      return field.length_delimited();
  }
  return std::string();
}

// A frame whose handling threw (`where`: the host's onRead, or the dispatch itself):
// it is dropped with one line, and reading goes on.
void logFrameFault(const std::string& who, const char* where, const kbus_requestMsg& frame, const char* what) {
  busLogF(kLogError, "%1%%2%异常，丢弃消息：主题\"%3%\"，类型\"%4%\"，原因：%5%", who, where,
          cmjson::printable(frame.getTopic(), 64), cmjson::printable(typeWordOf(frame), 64),
          cmjson::printable(what, 200));
}

void dispatchAnswer(KBSession& session, const kbus_requestMsg& frame, kbus_callback* cb,
                    std::string clientId) {
  const std::string who = "(" + std::to_string(session.handle()) + " : " + clientId + ")";
  std::string topic = frame.getTopic();
  __CommonMsgAck__ answer;
  int result = parseAckResult(frame.getMsgBody(), answer);
  if (result == KBUS_ERR_ACK_FORMAT) {
    busLog(kLogError, who + "反馈消息格式不合法：" + frame.toLogString());
    std::string text = getErrorText(KBUS_ERR_ACK_FORMAT);
    if (cb)
      callHost(who, "onSubscribeFailure", [&] { cb->onSubscribeFailure(clientId, topic, KBUS_ERR_ACK_FORMAT, text); });
    return;
  }
  int headType = 0;
  try {
    headType = toInt(answer.msghead().msgtype());
  } catch (const std::exception& e) {
    busLogF(kLogError, "%1%收到的消息%2%的消息类型不合法，错误原因:%3%", who, frame.toLogString(), e.what());
    return;
  }
  // An answered request leaves the reply guard before the host hears of the answer.
  KBReplyMsgGuard& guard = KBReplyMsgGuard::instance();
  switch (headType) {
    case 1002: {
      int check = KBUS_ERR_MSG_FORMAT;
      if (result == KBUS_OK) {
        busLog(kLogInfo, who + "登出成功");
        check = KBUS_OK;
      } else if (result == KBUS_ERR_MSG_FORMAT) {
        busLog(kLogError, who + "登出消息格式不合法：" + utf8ToAnsi(frame.getMsgBody()));
      }
      if (cb) {
        if (check == KBUS_OK) callHost(who, "onDisconnect", [&] { cb->onDisconnect(clientId); });
        else callHost(who, "onDisconnectFailure", [&] { cb->onDisconnectFailure(); });
      }
      GlobalCache::instance().setLogoutFlag(true);
      if (auto connection = session.connection()) connection->closeSocket();
      break;
    }
    case 1003: {
      int check = handleSubscribeAck(session, result, frame.getMsgBody(), topic);
      guard.remove(frame.getMsgId());
      if (check != KBUS_OK) {
        std::string text = getErrorText(check);
        if (cb) callHost(who, "onSubscribeFailure", [&] { cb->onSubscribeFailure(clientId, topic, check, text); });
      } else if (topic != kAppExitTopic && cb) {
        callHost(who, "onSubscribe", [&] { cb->onSubscribe(clientId, topic); });
      }
      break;
    }
    case 1004: {
      int check = handleUnsubscribeAck(session, result, frame.getMsgBody(), topic);
      guard.remove(frame.getMsgId());
      if (check != KBUS_OK) {
        std::string text = getErrorText(check);
        if (cb)
          callHost(who, "onUnsubscribeFailure", [&] { cb->onUnsubscribeFailure(clientId, topic, check, text); });
      } else if (cb) {
        callHost(who, "onUnsubscribe", [&] { cb->onUnsubscribe(clientId, topic); });
      }
      break;
    }
    case 1009:
      busLog(kLogInfo, who + "收到持久化主题消息：" + frame.toLogString());
      guard.remove(frame.getMsgId());
      if (cb) callHost(who, "onGetReplyMsg", [&] { cb->onGetReplyMsg(frame); });
      break;
    case 1010:
      if (result == KBUS_ERR_MSG_FORMAT) busLog(kLogError, who + "心跳消息格式错误：" + frame.toLogString());
      KBKeepAliveManager::instance().reset();
      break;
    default:
      guard.remove(frame.getMsgId());
      if (cb) callHost(who, "onGetReplyMsg", [&] { cb->onGetReplyMsg(frame); });
      break;
  }
}

void dispatchOnlineUsers(const std::string& who, const kbus_requestMsg& frame, kbus_callback* cb) {
  busLog(kLogInfo, who + "收到获取在线用户消息：" + frame.toLogString());
  std::vector<std::string> users;
  __RequestOnlineUsersAckMsg__ list;
  if (frame.getMsgType() != kFrameOnlineUsersAck || frame.getTopic() != kControlTopic ||
      !list.ParseFromString(frame.getMsgBody())) {
    busLog(kLogError, who + "获取在线用户反馈消息格式不合法：" + frame.toLogString());
  } else {
    for (int i = 0; i < list.clientid_size(); ++i) users.push_back(utf8ToAnsi(list.clientid(i)));
  }
  std::string all;
  for (const auto& u : users) all += u + " ";
  busLog(kLogInfo, who + "当前在线用户：" + all);
  KBReplyMsgGuard::instance().remove(frame.getMsgId());
  if (cb) callHost(who, "onGetOnlineUsers", [&] { cb->onGetOnlineUsers(users); });
}

void dispatchPresence(const std::string& who, const kbus_requestMsg& frame, kbus_callback* cb) {
  busLog(kLogInfo, who + "收到订阅消息" + frame.toLogString());
  std::string clientId;
  int state = 0;
  std::string desc;
  __HeartbeatMsg__ notice;
  if (frame.getMsgType() != kFramePresence || frame.getTopic() != kHeartbeatTopic ||
      !notice.ParseFromString(frame.getMsgBody())) {
    busLog(kLogError, who + "在线离线用户反馈消息格式不合法：" + frame.toLogString());
  } else {
    clientId = utf8ToAnsi(notice.clientid());
    try {
      state = toInt(notice.result());
      desc = utf8ToAnsi(notice.desc());
      if (state != 0) busLogF(kLogInfo, "%1%发现用户%2%下线了,原因是：%3%", who, clientId, desc);
      else busLogF(kLogInfo, "%1%发现用户%2%上线了", who, clientId);
    } catch (const std::exception& e) {
      busLogF(kLogError, "%1%在线离线用户反馈消息格式不合法：%2%，错误原因：%3%", who, frame.toLogString(), e.what());
      state = 0;
    }
  }
  if (cb)
    callHost(who, "onOtherUserOnlineOffline", [&] { cb->onOtherUserOnlineOffline(clientId, state, desc); });
}

void dispatchApplication(KBSession& session, const std::string& who, const kbus_requestMsg& frame,
                         kbus_callback* cb, const std::string& clientId) {
  busLog(kLogInfo, who + "收到订阅消息" + frame.toLogString());
  const int mode = GlobalCache::instance().appExitMode();
  if (frame.getTopic() == kAppExitTopic && mode != 0) {
    __AppExitMsg__ notice;
    if (!notice.ParseFromString(frame.getMsgBody())) {
      busLog(kLogError, "解析出错: " + frame.toLogString());
      return;
    }
    busLog(kLogInfo, "解析正确: " + frame.toLogString());
    if (notice.type() == kAppExitType) {
      busLog(kLogInfo, who + "开始执行应用退出回调");
      if (appExitApplies(mode, notice.data()) && cb) callHost(who, "onAppExit", [&] { cb->onAppExit(0); });
      busLog(kLogInfo, who + "结束执行应用退出回调");
    }
    return;
  }
  if (cb) {
    try {
      cb->onRead(frame);
    } catch (const std::exception& e) {
      logFrameFault(who, "回调onRead", frame, e.what());
    } catch (...) {
      logFrameFault(who, "回调onRead", frame, "unknown exception");
    }
  }
  busLog(kLogInfo, who + "收到订阅消息" + frame.toLogString() + "并回调完成");
  if (frame.getReply() == 1) {
    busLog(kLogDebug, who + "收到一条需回复消息 " + frame.toLogString());
    kbus_requestMsg ack = msgGenerator::createCommonMsgAck(frame.getTopic(), frame.getMsgId(), frame.getMsgType(),
                                                           clientId, kBrokerId, 1, kReplyDesc);
    if (auto connection = session.connection()) connection->send(ack);
  }
}

}  // namespace

void dispatchMsg(KBSession& session, const kbus_requestMsg& frame) {
  GlobalCache& cache = GlobalCache::instance();
  const std::string clientId = cache.clientId();
  kbus_callback* cb = cache.callback();
  const int type = frame.getMsgType();
  const std::string who = "(" + std::to_string(session.handle()) + " : " + clientId + ")";
  try {
    if (type == kFrameAnswer) {
      dispatchAnswer(session, frame, cb, clientId);
    } else if (type == kFrameOnlineUsersAck) {
      dispatchOnlineUsers(who, frame, cb);
    } else if (type == kFramePresence) {
      dispatchPresence(who, frame, cb);
    } else if (type >= kFrameAppMin && type <= kFrameAppMax) {
      dispatchApplication(session, who, frame, cb, clientId);
    }
  } catch (const std::exception& e) {
    logFrameFault(who, "处理消息", frame, e.what());
  } catch (...) {
    logFrameFault(who, "处理消息", frame, "unknown exception");
  }
}

}  // namespace KBUS
