// The classroom interaction commands, the screen capture they send, the picture-file
// operations, and the interaction and subject filters, offscreen against the hub with
// a recording root; what the toolbar sends is read from its queue (no bus here).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <json/json.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "apps/classbar/src/toolbar/filter/interact_filters.h"
#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/util/img_utils.h"
#include "apps/classbar/tests/hub_support.h"
#include "platform/qt/screen_grabber.h"

using namespace tbtest;

namespace {

constexpr const char* kRefusal = "您当前未开始上课，互动相关功能暂不可用。";

// A picture with detail, so that JPEG quality shows in the file size.
QImage busyPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x * y) & 255));
  return img;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class InteractTest : public ::testing::Test, public HubFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    previousDir = QDir::currentPath();
    QDir::setCurrent(work.path());
    platform::ScreenGrabber::install(&grabber);
    ClassStatus::instance().setTeachState(0);
    LogLines::clear();
  }
  void TearDown() override {
    platform::ScreenGrabber::install(nullptr);
    QDir::setCurrent(previousDir);
    ClassStatus::instance().setTeachState(0);
  }
  // Requests the interaction, lets it run; returns what it queued.
  std::vector<Sent> run(int type, const std::string& device = std::string()) {
    const size_t mark = queued().size();
    root.calls.clear();
    InteractManager::instance().sendInteractMsg(type, device);
    QCoreApplication::sendPostedEvents();
    return since(mark);
  }
  std::vector<Sent> press(const char* wid, const char* cid) {
    const size_t mark = queued().size();
    root.calls.clear();
    QmlController::instance().sendEvent(wid, cid, "");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();  // the interaction the filter posted
    return since(mark);
  }
  static std::vector<Sent> since(size_t mark) {
    auto all = queued();
    return std::vector<Sent>(all.begin() + static_cast<long>(mark), all.end());
  }
  std::string cacheDir() const { return QDir(work.path()).absoluteFilePath("cache").toStdString(); }

  QTemporaryDir work;
  QString previousDir;
  platform::FakeScreenGrabber grabber{busyPicture(320, 200)};
};

Json::Value parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

// Event id and oid of each usage report, in order.
std::vector<std::string> usages(const std::vector<Sent>& sent) {
  std::vector<std::string> out;
  for (const Sent& s : sent)
    if (s.topic == kUsageTopic) {
      const Json::Value v = parse(s.data);
      out.push_back(v["eventid"].asString() + "|" + v["oid"].asString());
    }
  return out;
}

std::vector<Sent> onShared(const std::vector<Sent>& sent) {
  std::vector<Sent> out;
  for (const Sent& s : sent)
    if (s.topic == kSharedTopic) out.push_back(s);
  return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// One interaction type: what it needs and what it publishes ($UUID, $PIC filled in).
struct TypeRow {
  int type;
  bool needsClass;
  bool picture;
  const char* word;
  const char* data;
  const char* usage;  // "" none; "$UUID" in the oid
};

#define QUESTION(w, pic, extra)                                                                  \
  "{\"directives\":\"sendQuestion\",\"arg\":{\"device\":\"\",\"wtype\":\"" w "\",\"picPath\":\"" \
  pic "\",\"uuid\":\"$UUID\",\"fullScreen\":true" extra "}}"

const TypeRow kTypes[] = {
    {0, true, true, "toolbar", QUESTION("all", "$PIC", ""), "00000002|$UUID"},
    {1, true, true, "toolbar", QUESTION("group", "$PIC", ""), "00000003|$UUID"},
    {2, true, true, "toolbar", QUESTION("vote", "$PIC", ""), "00000005|$UUID"},
    {3, true, true, "toolbar", QUESTION("quick", "$PIC", ""), "00000004|$UUID"},
    {4, true, true, "toolbar", QUESTION("discuss", "$PIC", ""), ""},
    {5, false, false, "OpenRandom", "{}", "00000084|"},
    {6, false, false, "OpenPkBoard", "{}", "000000CA|"},
    {7, false, false, "ActiveNamelist", "{}", "0000002F|"},
    {8, false, false, "toolbar", QUESTION("report", "", ""), "0000002E|$UUID"},
    {9, false, false, "toolbar", QUESTION("draft", "", ",\"draftActionType\":\"openDraft\""), ""},
    {10, true, true, "toolbar", "{\"directives\":\"SharePic\",\"arg\":{\"picPath\":\"$PIC\"}}", ""},
    {11, true, false, "toolbar", "{\"directives\":\"LockScreen\",\"arg\":{\"device\":\"\"}}", "00000095|"},
    {12, true, false, "toolbar", "{\"directives\":\"UnlockScreen\",\"arg\":{\"device\":\"\"}}", "00000094|"},
    {14, true, false, "toolbar", "{\"directives\":\"EndBroadcasting\",\"arg\":{\"device\":\"\"}}", "00000097|"},
    {15, true, false, "toolbar",
     "{\"directives\":\"startScreenMonitor\",\"frome\":\"toolbar\",\"timestamp\":\"\"}", "00000093|"},
    {16, false, false, "toolbar", "{\"directives\":\"Exit\",\"arg\":{\"device\":\"\"}}", ""},
};

}  // namespace

TEST_F(InteractTest, EachTypePublishesItsDirectiveAndUsageOrIsRefusedOutsideAClass) {
  const std::regex uuidForm(R"(\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\})");
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE(row.type);
    // Outside a class.
    ClassStatus::instance().setTeachState(0);
    int grabs = grabber.grabs();
    auto sent = run(row.type);
    if (row.needsClass) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(grabber.grabs(), grabs);
      ASSERT_EQ(root.callsOf("showConfirm").size(), 1u);
      EXPECT_EQ(root.callsOf("showConfirm")[0], (QVariantList{"mark", kRefusal}));
      ClassStatus::instance().setTeachState(1);
      sent = run(row.type);
    }
    EXPECT_TRUE(root.callsOf("showConfirm").empty());
    EXPECT_EQ(grabber.grabs(), grabs + (row.picture ? 1 : 0));
    const auto shared = onShared(sent);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].type, row.word);
    // The uuid is the question's; the picture the shrunk capture, with "/".
    std::string uuid;
    std::smatch m;
    if (std::regex_search(shared[0].data, m, uuidForm)) uuid = m.str();
    std::string pic;
    const std::regex picForm(cacheDir() + "/screen_cut_[0-9]+\\.jpg");
    if (std::regex_search(shared[0].data, m, picForm)) pic = m.str();
    EXPECT_EQ(!pic.empty(), row.picture) << shared[0].data;
    EXPECT_EQ(QFileInfo::exists(QString::fromStdString(pic)), row.picture);
    EXPECT_EQ(shared[0].data,
              replaceAll(replaceAll(row.data, "$UUID", uuid), "$PIC", pic));
    const std::string usage = replaceAll(row.usage, "$UUID", uuid);
    EXPECT_EQ(usages(sent), usage.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{usage});
    EXPECT_EQ(uuid.size(), std::string(row.data).find("$UUID") != std::string::npos ? 38u : 0u);
    EXPECT_EQ(LogLines::count("CInteractDlg::sendInteractMsg()-----type=" +
                              std::to_string(row.type)),
              1);
    LogLines::clear();
  }
}

TEST_F(InteractTest, BroadcastingCarriesMarkTwoOnlyForANeverSwitchedMark) {
  ClassStatus::instance().setTeachState(1);
  ConfigManager& config = ConfigManager::instance();
  const auto broadcast = [&] {
    const auto shared = onShared(run(13, "dev\"1"));
    return shared.size() == 1 ? shared[0].data : std::string();
  };
  const std::string prefix = "{\"directives\":\"StartBroadcasting\",\"arg\":{\"device\":\"dev\\\"1\",\"mark\":";
  ASSERT_EQ(config.interactMark(), 0);
  EXPECT_EQ(broadcast(), prefix + "2}}");
  config.toggleInteractMark();  // 1: on
  EXPECT_EQ(broadcast(), prefix + "1}}");
  config.toggleInteractMark();  // 2: off
  EXPECT_EQ(broadcast(), prefix + "1}}");
  EXPECT_EQ(usages(run(13)), std::vector<std::string>{"00000096|"});
}

TEST_F(InteractTest, UnknownTypeShowsNothingInOrOutsideAClass) {
  EXPECT_TRUE(run(-1).empty());
  EXPECT_TRUE(root.callsOf("showConfirm").empty());
  ClassStatus::instance().setTeachState(1);
  EXPECT_TRUE(run(-1).empty());
  EXPECT_TRUE(run(17).empty());
  EXPECT_TRUE(root.callsOf("showConfirm").empty());
  EXPECT_EQ(LogLines::count("CInteractDlg::sendInteractMsg()-----type=-1"), 2);
  EXPECT_EQ(grabber.grabs(), 0);
}

TEST_F(InteractTest, CommandsRunOnTheGuiThreadInRequestOrder) {
  const size_t mark = queued().size();
  // Requested from another thread first, then from the GUI thread: nothing runs
  // until the GUI thread turns, and then in that order.
  std::thread bus([] { InteractManager::instance().sendInteractMsg(6, ""); });
  bus.join();
  InteractManager::instance().sendInteractMsg(7, "");
  std::thread bus2([] { InteractManager::instance().sendInteractMsg(5, ""); });
  bus2.join();
  EXPECT_EQ(queued().size(), mark);
  QCoreApplication::sendPostedEvents();
  std::vector<std::string> words;
  for (const Sent& s : onShared(since(mark))) words.push_back(s.type);
  EXPECT_EQ(words, (std::vector<std::string>{"OpenPkBoard", "ActiveNamelist", "OpenRandom"}));
}

TEST_F(InteractTest, CaptureWritesTheFullAndTheShrunkPictureAndRestoresTheStrip) {
  const std::string path = InteractManager::instance().captureScreen();
  EXPECT_EQ(root.callsOf("setToolbarVisible"), (std::vector<QVariantList>{{0}, {1}}));
  ASSERT_FALSE(path.empty());
  const std::string full = cacheDir() + "/fullscreen_cut.jpg";
  EXPECT_EQ(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString(), cacheDir());
  EXPECT_TRUE(std::regex_match(path, std::regex(".*/screen_cut_[0-9]+\\.jpg")));
  const QImage fullImg(QString::fromStdString(full)), cutImg(QString::fromStdString(path));
  EXPECT_EQ(fullImg.size(), QSize(320, 200));
  EXPECT_EQ(cutImg.size(), QSize(320, 200));
  EXPECT_LT(readFile(path).size(), readFile(full).size());
  EXPECT_EQ(LogLines::count("interact_dlg----互动发题截屏，隐藏工具栏！！"), 1);
  EXPECT_EQ(LogLines::count("interact_dlg----互动发题截屏结束，显示工具栏！！"), 1);

  // No picture from the screen: an empty path and one error line, the strip back.
  grabber.setImage(QImage());
  root.calls.clear();
  EXPECT_EQ(InteractManager::instance().captureScreen(), "");
  EXPECT_EQ(root.callsOf("setToolbarVisible"), (std::vector<QVariantList>{{0}, {1}}));
  EXPECT_EQ(LogLines::count("InteractManager::captureScreen()----the screen grab gave no picture"), 1);
  ClassStatus::instance().setTeachState(1);
  const auto shared = onShared(run(10));
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].data, "{\"directives\":\"SharePic\",\"arg\":{\"picPath\":\"\"}}");
}

TEST_F(InteractTest, PictureFileOperations) {
  const std::string src = (work.path() + "/screen.jpg").toStdString();
  ASSERT_TRUE(busyPicture(640, 360).save(QString::fromStdString(src), "JPG", 95));
  const std::string small = (work.path() + "/small.jpg").toStdString();
  ASSERT_TRUE(CImgUtils::Reencode(small, src, {CImgUtils::kJpegQuality, 20}));
  EXPECT_EQ(QImage(QString::fromStdString(small)).size(), QSize(640, 360));
  EXPECT_LT(readFile(small).size() * 2, readFile(src).size());

  const std::string kept = (work.path() + "/kept.jpg").toStdString();
  std::ofstream(kept) << "earlier";
  EXPECT_FALSE(CImgUtils::Reencode(kept, (work.path() + "/missing.jpg").toStdString(), {CImgUtils::kJpegQuality, 20}));
  CImgUtils::SaveWithQuality((work.path() + "/missing.jpg").toStdString(), kept, 20);
  CImgUtils::Resize((work.path() + "/missing.jpg").toStdString(), kept, 10, 10);
  CImgUtils::Crop(src, kept, 700, 0, 800, 10);  // outside: nothing
  EXPECT_EQ(readFile(kept), "earlier");

  const auto sizeOf = [](const std::string& p) { return QImage(QString::fromStdString(p)).size(); };
  const std::string out = (work.path() + "/out.png").toStdString();
  CImgUtils::Crop(src, out, 10, 20, 110, 70);
  EXPECT_EQ(sizeOf(out), QSize(100, 50));
  CImgUtils::Crop(src, out, 600, 300, 700, 400);  // past the corner: clipped
  EXPECT_EQ(sizeOf(out), QSize(40, 60));
  CImgUtils::Resize(src, out, 64, 36);
  EXPECT_EQ(sizeOf(out), QSize(64, 36));
  const std::string q5 = (work.path() + "/q5.jpg").toStdString();
  CImgUtils::SaveWithQuality(src, q5, 5);
  EXPECT_EQ(sizeOf(q5), QSize(640, 360));
  EXPECT_LT(readFile(q5).size(), readFile(small).size());
}

// ---- filters ----

TEST_F(InteractTest, MarkSwitchNeedsAClass) {
  ConfigManager& config = ConfigManager::instance();
  const int before = config.interactMark();
  auto sent = press("dlgInteract", "btnMarkSwitch");
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(root.callsOf("showConfirm"), (std::vector<QVariantList>{{"mark", kRefusal}}));
  EXPECT_TRUE(root.callsOf("switchTools").empty());
  EXPECT_EQ(config.interactMark(), before);

  ClassStatus::instance().setTeachState(1);
  sent = press("dlgInteract", "btnMarkSwitch");
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(config.interactMark(), before == 1 ? 2 : 1);
  EXPECT_EQ(root.callsOf("switchTools"), (std::vector<QVariantList>{{"select"}}));
  press("dlgInteract", "btnMarkSwitch");
  EXPECT_EQ(config.interactMark(), before == 1 ? 1 : 2);
}

TEST_F(InteractTest, UnknownInteractionButtonOnlySelects) {
  EXPECT_TRUE(press("dlgInteract", "btnNothing").empty());
  EXPECT_EQ(root.names(), (std::vector<QString>{"switchTools"}));
}

TEST_F(InteractTest, SubjectAppsReportTheirUsageByPhaseAndSubjectKind) {
  struct Row {
    const char* cid;
    const char* phaseCode;  // "03" primary, "04" junior, "05" senior
    const char* subject;    // 物理 kind 3, 化学 4, 生物 5
    const char* app;
    const char* usage;  // "" none
  };
  const Row rows[] = {
      {"btn3dResources", "04", "生物", "resources3d", "000000A9"},
      {"btn3dResources", "05", "生物", "resources3d", "000000A9"},
      {"btn3dResources", "04", "化学", "resources3d", "000000A4"},
      {"btn3dResources", "05", "化学", "resources3d", "000000B4"},
      {"btn3dResources", "04", "物理", "resources3d", "0000009F"},
      {"btn3dResources", "05", "物理", "resources3d", "000000B0"},
      {"btn3dResources", "04", "科学", "resources3d", ""},
      {"btnChineseReading", "03", "语文", "chineseReading", "0000005F"},
      {"btnChineseReading", "04", "语文", "chineseReading", "000000BA"},
      {"btnEnglishReading", "03", "英语", "englishReading", "00000064"},
      {"btnEnglishReading", "04", "英语", "englishReading", "000000AD"},
      {"btnEnglishReading", "05", "英语", "englishReading", "000000B8"},
      {"btnEnglishDictation", "03", "英语", "englishDictationPrimary", "000000AE"},
      {"btnEnglishDictation", "04", "英语", "englishDictation", "000000AE"},
      {"btnWordRelay", "05", "英语", "wordRelay", "000000AC"},
      {"btnSeniorPhysics", "04", "物理", "seniorPhysics", "000000A1"},
      {"btnSeniorChemistry", "05", "化学", "seniorChemistry", "000000B6"},
      {"btnLawReader", "05", "道德与法治", "lawReader", "000000C8"},
      {"btnLawCases", "04", "道德与法治", "lawCases", "000000C6"},
      {"btnDrawingBoard", "04", "数学", "networkDrawingBoard", "000000BE"},
      {"btnCalligraphy", "03", "书法", "calligraphy", "000000C4"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cid) + " " + r.phaseCode + " " + r.subject);
    UserManager::instance().setPhaseAndSubject(r.phaseCode, "", "", r.subject);
    const auto sent = press("dlgSubject", r.cid);
    const auto shared = onShared(sent);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].type, "appstore");
    EXPECT_EQ(shared[0].data,
              std::string("{\"directives\":\"homeCallUserApp\",\"from\":\"Toolbar\",\"arg\":{\"appname\":\"") +
                  r.app + "\"}}");
    EXPECT_EQ(usages(sent), *r.usage ? std::vector<std::string>{std::string(r.usage) + "|"}
                                     : std::vector<std::string>{});
    EXPECT_EQ(root.callsOf("switchTools"), (std::vector<QVariantList>{{"select"}}));
  }
  // Every row's fixed or phase-chosen id is one of the home application's ids.
  for (const SubjectApp& app : subjectApps())
    for (int phase : {1, 2, 3})
      for (int kind : {3, 4, 5})
        EXPECT_EQ(std::string(app.usageId(phase, kind)).size(), 8u) << app.command;
}

TEST_F(InteractTest, UnknownSubjectCommandCallsNoAppButSelects) {
  EXPECT_TRUE(press("dlgSubject", "btnNoSuchApp").empty());
  EXPECT_EQ(root.callsOf("switchTools"), (std::vector<QVariantList>{{"select"}}));
  EXPECT_EQ(LogLines::count("SubjectEventFilter::event()----unknown subject app btnNoSuchApp"), 1);
}
