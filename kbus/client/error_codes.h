#pragma once
// Result codes of the bus, shared by client and broker. The numbers are part of the
// wire protocol (the broker writes them into its answers) and never change.
#include "kbus/client/kbus_export.h"

#include <string>

namespace KBUS {

enum KBUS_ErrorCode {
  KBUS_OK = 0,
  KBUS_ERR_OPEN_ACCEPTOR = 1,
  KBUS_ERR_NETWORK = 2,
  KBUS_ERR_SEND = 3,
  KBUS_ERR_SET_SOCKOPT = 4,
  KBUS_ERR_OPEN_READ_STREAM = 5,
  KBUS_ERR_OPEN_WRITE_STREAM = 6,
  KBUS_ERR_POST_READ = 7,
  KBUS_ERR_START_SERVER = 8,
  KBUS_ERR_CONFIG_MISSING = 9,
  KBUS_ERR_CONFIG_FORMAT = 10,
  KBUS_ERR_INPUT_BUFFER_FULL = 11,
  KBUS_ERR_INPUT_BUFFER_READ = 12,
  KBUS_ERR_MSG_FORMAT = 13,
  KBUS_ERR_BAD_CREDENTIALS = 14,
  KBUS_ERR_NO_DATA = 15,
  KBUS_ERR_CLOSING = 16,
  KBUS_ERR_ACE_INIT = 17,  // the network layer could not be started
  KBUS_ERR_OPEN_CONNECTOR = 18,
  KBUS_ERR_CONNECT = 19,
  KBUS_ERR_REQUEST = 20,
  KBUS_ERR_NOT_CONNECTED = 21,
  KBUS_ERR_EXISTS = 22,
  KBUS_ERR_EMPTY_CLIENT_ID = 23,
  KBUS_ERR_ACK_FORMAT = 24,
};

// The text of a code; "错误编码号超出范围" for anything outside 0..24.
KBUS_API std::string getErrorText(int code);

// Fixed words of the bus.
inline constexpr const char* kMagic = "{kbus!";
inline constexpr const char* kControlTopic = "T000";
inline constexpr const char* kHeartbeatTopic = "HeartbeatTopic";
inline constexpr const char* kAppExitTopic = "SERVICE_PM_TOPIC";
inline constexpr const char* kBrokerId = "KBSRV";
inline constexpr const char* kProtocolProtobuf = "0201";
inline constexpr const char* kProtocolJson = "0101";
inline constexpr const char* kChecksum = "---";
inline constexpr const char* kAppExitType = "appExit";
inline constexpr const char* kReplyDesc = "回复";
inline constexpr const char* kClientLogTag = "kbus_client<<<<";
inline constexpr const char* kServerLogTag = "kbus_server<<<<";

}  // namespace KBUS
