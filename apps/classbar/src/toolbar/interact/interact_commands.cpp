// The interaction commands of InteractManager: the teacher's interaction dialog and the
// "SendInteractMsg" directive of other programs end up here.
//
// type  interaction                  class  picture  published                  usage
//  0    question to the whole class  yes    yes      sendQuestion "all"         00000002, uuid
//  1    group question               yes    yes      sendQuestion "group"       00000003, uuid
//  2    vote                         yes    yes      sendQuestion "vote"        00000005, uuid
//  3    quick answer                 yes    yes      sendQuestion "quick"       00000004, uuid
//  4    discussion                   yes    yes      sendQuestion "discuss"     -
//  5    random picker                no     no       OpenRandom                 00000084
//  6    contest board                no     no       OpenPkBoard                000000CA
//  7    name list                    no     no       ActiveNamelist             0000002F
//  8    report                       no     no       sendQuestion "report"      0000002E, uuid
//  9    draft box                    no     no       sendQuestion "draft"       -
// 10    share the screen             yes    yes      SharePic                   -
// 11    lock the students' screens   yes    no       LockScreen                 00000095
// 12    unlock them                  yes    no       UnlockScreen               00000094
// 13    start broadcasting           yes    no       StartBroadcasting          00000096
// 14    end broadcasting             yes    no       EndBroadcasting            00000097
// 15    screen monitoring            yes    no       startScreenMonitor         00000093
// 16    end the interaction          no     no       Exit                       -
// any other value needs a class and only logs.
#include <QCoreApplication>
#include <QMetaObject>
#include <QUuid>

#include "apps/classbar/src/toolbar/filter/filter_support.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/util/json_template.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"

namespace {

using filter_support::publish;
using filter_support::usage;

void publishToolbar(const std::string& data) { publish("toolbar", data); }

bool needsClass(int type) { return (type >= 0 && type < 5) || (type >= 10 && type <= 15) || type > 16; }
bool sendsPicture(int type) { return (type >= 0 && type <= 4) || type == 10; }

}  // namespace

void InteractManager::sendInteractMsg(int type, const std::string& device) {
  // Posted also from the GUI thread: a command requested there must not overtake
  // one the bus thread queued just before.
  QMetaObject::invokeMethod(
      &WndController::instance(), [type, device] { instance().runInteractCommand(type, device); },
      Qt::QueuedConnection);
}

void InteractManager::runInteractCommand(int type, const std::string& device) {
  if (needsClass(type) && !ClassStatus::instance().isTeaching()) {
    WndController::instance().showConfirm("mark", InteractManager::kNotInClass);
    return;
  }
  const std::string pic = sendsPicture(type) ? captureScreen() : std::string();
  const std::string uuid = QUuid::createUuid().toString().toStdString();
  LOGS_INFO << "CInteractDlg::sendInteractMsg()-----type=" << type << std::endl;

  static const char* const kQuestions[] = {"all", "group", "vote", "quick", "discuss"};
  static const char* const kQuestionUsage[] = {"00000002", "00000003", "00000005", "00000004",
                                               nullptr};
  switch (type) {
    case 0: case 1: case 2: case 3: case 4:
      sendQuestion(kQuestions[type], uuid, pic, device, "");
      if (kQuestionUsage[type]) usage(kQuestionUsage[type], uuid);
      break;
    case 5: publish("OpenRandom", "{}"); usage("00000084"); break;
    case 6: publish("OpenPkBoard", "{}"); usage("000000CA"); break;
    case 7: publish("ActiveNamelist", "{}"); usage("0000002F"); break;
    case 8:
      sendQuestion("report", uuid, "", device, "");
      usage("0000002E", uuid);
      break;
    case 9: sendQuestion("draft", uuid, "", device, ",\"draftActionType\":\"openDraft\""); break;
    case 10:
      publishToolbar(fillJsonTemplate("{\"directives\":\"SharePic\",\"arg\":{\"picPath\":\"%1\"}}",
                                      {pic}));
      break;
    case 11:
      publishToolbar(fillJsonTemplate("{\"directives\":\"LockScreen\",\"arg\":{\"device\":\"%1\"}}",
                                      {device}));
      usage("00000095");
      break;
    case 12:
      publishToolbar(fillJsonTemplate(
          "{\"directives\":\"UnlockScreen\",\"arg\":{\"device\":\"%1\"}}", {device}));
      usage("00000094");
      break;
    case 13:
      // "mark" is 2 only for a mark setting never switched (0); 1 and 2 both send 1.
      publishToolbar(fillJsonTemplate(
          "{\"directives\":\"StartBroadcasting\",\"arg\":{\"device\":\"%1\",\"mark\":%2}}",
          {device, ConfigManager::instance().interactMark() != 0 ? 1 : 2}));
      usage("00000096");
      break;
    case 14:
      publishToolbar(fillJsonTemplate(
          "{\"directives\":\"EndBroadcasting\",\"arg\":{\"device\":\"%1\"}}", {device}));
      usage("00000097");
      break;
    case 15:
      publishToolbar("{\"directives\":\"startScreenMonitor\",\"frome\":\"toolbar\",\"timestamp\":\"\"}");
      usage("00000093");
      break;
    case 16:
      publishToolbar(fillJsonTemplate("{\"directives\":\"Exit\",\"arg\":{\"device\":\"%1\"}}",
                                      {device}));
      break;
    default:
      break;
  }
}

void InteractManager::sendQuestion(const std::string& wtype, const std::string& uuid,
                                   const std::string& picPath, const std::string& device,
                                   const std::string& extra) {
  publishToolbar(fillJsonTemplate(
      "{\"directives\":\"sendQuestion\",\"arg\":{\"device\":\"%1\",\"wtype\":\"%2\","
      "\"picPath\":\"%3\",\"uuid\":\"%4\",\"fullScreen\":true%5}}",
      {device, wtype, picPath, uuid, JsonArg::raw(extra)}));
}
