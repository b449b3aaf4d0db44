#include <QEvent>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/filter/interact_filters.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/util/json_template.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"

SubjectEventFilter::~SubjectEventFilter() = default;

namespace {

// Subject kinds of the teacher's subject (UserManager::subjectKind).
constexpr int kPhysics = 3, kChemistry = 4, kBiology = 5;

// Usage ids by phase: primary (1), junior (2), senior (3).
const char* threeDResources(int phase, int kind) {
  if (kind == kBiology) return "000000A9";
  if (kind == kChemistry) return phase == 2 ? "000000A4" : "000000B4";
  if (kind == kPhysics) return phase == 2 ? "0000009F" : "000000B0";
  return "";
}

#define FIXED(id) [](int, int) -> const char* { return id; }
#define PRIMARY_OR(a, b) [](int phase, int) -> const char* { return phase == 1 ? a : b; }
#define JUNIOR_OR(a, b) [](int phase, int) -> const char* { return phase == 2 ? a : b; }
#define SENIOR_OR(a, b) [](int phase, int) -> const char* { return phase == 3 ? a : b; }

}  // namespace

const std::vector<SubjectApp>& subjectApps() {
  static const std::vector<SubjectApp> table = {
      {"btn3dResources", "resources3d", nullptr, threeDResources},
      {"btnLiteracyRelay", "literacyRelay", nullptr, FIXED("0000005D")},
      {"btnChineseDictation", "chineseDictation", nullptr, FIXED("0000005E")},
      {"btnChineseReading", "chineseReading", nullptr, PRIMARY_OR("0000005F", "000000BA")},
      {"btnPoetryCards", "poetryCards", nullptr, FIXED("00000060")},
      {"btnReadingEvaluation", "readingEvaluation", nullptr, FIXED("0000009C")},
      {"btnDrawingBoard", "networkDrawingBoard", nullptr, FIXED("000000BE")},
      {"btnEnglishReading", "englishReading", nullptr,
       [](int phase, int) -> const char* {
         return phase == 1 ? "00000064" : phase == 2 ? "000000AD" : "000000B8";
       }},
      {"btnFunLetters", "funLetters", nullptr, FIXED("00000062")},
      {"btnEnglishDictation", "englishDictationPrimary", "englishDictation", FIXED("000000AE")},
      {"btnWordRelay", "wordRelay", nullptr, PRIMARY_OR("00000063", "000000AC")},
      {"btnWordEvaluation", "wordEvaluation", nullptr, FIXED("0000009D")},
      {"btnJuniorPhysics", "juniorPhysics", nullptr, JUNIOR_OR("000000A0", "000000B1")},
      {"btnSeniorPhysics", "seniorPhysics", nullptr, JUNIOR_OR("000000A1", "000000B2")},
      {"btnPhysicsLab", "physicsLab", nullptr, FIXED("000000A2")},
      {"btnJuniorChemistry", "juniorChemistry", nullptr, JUNIOR_OR("000000A5", "000000B5")},
      {"btnSeniorChemistry", "seniorChemistry", nullptr, JUNIOR_OR("000000A6", "000000B6")},
      {"btnChemistryLab", "chemistryLab", nullptr, FIXED("000000A7")},
      {"btnBiologyLab", "biologyLab", nullptr, FIXED("000000AA")},
      {"btnProgramming", "programming", nullptr, FIXED("000000C2")},
      {"btnLawReader", "lawReader", nullptr, SENIOR_OR("000000C8", "000000C6")},
      {"btnLawCases", "lawCases", nullptr, SENIOR_OR("000000C8", "000000C6")},
      {"btnPeLesson", "peLesson", nullptr, FIXED("000000C0")},
      {"btnCalligraphy", "calligraphy", nullptr, FIXED("000000C4")},
  };
  return table;
}

void SubjectEventFilter::callUserApp(const std::string& appName) {
  MqClientManager::instance().sendBusinessMsg(
      "appstore",
      fillJsonTemplate(
          "{\"directives\":\"homeCallUserApp\",\"from\":\"Toolbar\",\"arg\":{\"appname\":\"%1\"}}",
          {appName}),
      kSharedTopic, 1);
}

bool SubjectEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  const QString& cid = static_cast<QmlEvent*>(event)->cid;
  const UserManager& user = UserManager::instance();
  const SubjectApp* app = nullptr;
  for (const SubjectApp& row : subjectApps())
    if (cid == row.command) {
      app = &row;
      break;
    }
  if (!app) {
    LOGS_ERROR << "SubjectEventFilter::event()----unknown subject app " << cid.toStdString()
               << std::endl;
  } else {
    const int phase = user.phase();
    callUserApp(phase != 1 && app->juniorAppName ? app->juniorAppName : app->appName);
    const std::string id = app->usageId(phase, user.subjectKind());
    if (!id.empty()) MqClientManager::instance().sendDataCollect(id, kToolbarModuleId, "");
  }
  WndController::instance().switchTools("select");
  return false;
}
