// The share dialog on the real main window and board core, its requests answered
// by a loopback stand-in of the resource and share services: the whole run, its
// failures, late replies of earlier runs, the page grid, and the dialog following
// the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <json/json.h>

#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/share/loading_frame.h"
#include "apps/folioboard/src/share/masking_frame.h"
#include "apps/folioboard/src/share/qrcode_frame.h"
#include "apps/folioboard/src/share/share_frame.h"
#include "apps/folioboard/src/share/thumbnail.h"
#include "apps/folioboard/src/share/tests/share_test_support.h"
#include "apps/folioboard/src/share/tips.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/left_tool_bar.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "apps/folioboard/tests/board_core.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/test_support.h"
#include "board/scene/board_link.h"
#include "board/scene/page_manager.h"
#include "board/scene/tests/board_fixture.h"
#include "common/http/tests/loopback_http_server.h"
#include "common/qt/qr_utils.h"
#include "services/http_request_tool.h"
#include "testsupport/qr_decode.h"

namespace {

using testhttp::Request;
using testhttp::Response;

const QRect kBoard(0, 0, 960, 540);
const char* const kNetworkError = "网络异常,请检查网络后重试!";
const std::string kLink = "https://share.example.org/s/Zq81";
const std::string& kPrepare = sharetest::kPreparePath;
const std::string& kShare = sharetest::kSharePath;

using sharetest::FakePage;
using sharetest::fakePages;
using sharetest::pumpFor;
using sharetest::pumpUntil;

// How the stand-in answers one kind of request.
enum class Answer { Good, None, Stall, Bad, Missing };

// The resource and share services on 127.0.0.1.
class StandIn {
 public:
    StandIn() : server_([this](const Request& r) { return answer(r); }) {}

    std::atomic<Answer> prepare{Answer::Good}, upload{Answer::Good}, share{Answer::Good};
    std::string link = kLink;
    testhttp::Server& server() { return server_; }

    // The request kinds in arrival order: "prepare", "upload", "share".
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const Request& r : server_.requests())
            out.push_back(kindOf(r));
        return out;
    }
    std::vector<Request> of(const std::string& kind) const {
        std::vector<Request> out;
        for (const Request& r : server_.requests())
            if (kindOf(r) == kind)
                out.push_back(r);
        return out;
    }

 private:
    static std::string kindOf(const Request& r) {
        if (r.target == kPrepare)
            return "prepare";
        if (r.target == "/upload")
            return "upload";
        if (r.target == kShare)
            return "share";
        return "other " + r.target;
    }

    Response answer(const Request& r) {
        const std::string kind = kindOf(r);
        const Answer a = kind == "prepare" ? prepare.load() : kind == "upload" ? upload.load() : share.load();
        Response out;
        if (a == Answer::None) {
            out.no_answer = true;
            return out;
        }
        if (a == Answer::Stall)
            server_.stall();
        const int n = kind == "upload" ? uploads_++ : 0;
        if (a == Answer::Good || a == Answer::Stall)
            return sharetest::goodAnswer(r, server_.port(), link,
                                         "https://files.example.org/" + std::to_string(n) + ".png");
        const bool bad = a == Answer::Bad;
        if (kind == "prepare")
            out.body = bad ? R"({"code":500,"data":{"uploads":[]}})" : R"({"code":200,"data":{"uploads":[]}})";
        else if (kind == "upload")
            out.body = bad ? R"({"status":3,"url":"x"})" : R"({"status":2})";
        else
            out.body = bad ? R"({"success":0,"data":"x"})" : R"({"success":1})";
        return out;
    }

    std::atomic<int> uploads_{0};
    testhttp::Server server_;
};

QStringList leftovers(const QDir& dir) { return dir.entryList({"*.png", "*.bmp"}, QDir::Files); }

class ShareDialogTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() {
        ensureApplication();
        SingleApplication::registerMetaTypes();
    }
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));  // the dialog's files land here
        core = std::make_unique<BoardCore>();

        ApiConfig config;
        config.appId = "A1";
        config.appSecret = "secret";
        config.host = "127.0.0.1";
        config.stage = "TEST";
        tool = std::make_unique<CHttpRequestTool>(config, ApiTransport{"http", std::to_string(standIn.server().port())});

        window = std::make_unique<FolioBoard>(kBoard, nullptr);
        window->createLeftToolBar();
        window->createRightToolBar();
        window->createFirstScene();
        window->syncFirstPage();
        window->applyToolSettings();
        window->show();
        bar = window->leftBar();
        bar->setRequestTool(tool.get());
        SingleApplication::recordLogin("u-share");
    }
    void TearDown() override {
        closeToast();
        window.reset();
        standIn.server().release();
        tool.reset();
        core.reset();
        SingleApplication::recordLogout();
        QDir::setCurrent(previousDir);
    }

    // `pages` pages, each with a stroke whose height tells it apart.
    void makePages(int pages) {
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                PageManager::instance()->nextPage();
            GraphicsScene* scene = window->view()->graphicsScene();
            scene->pressAt(QPointF(100, 100 + 40 * page));
            for (int x = 110; x < 800; x += 10)
                scene->moveAt(QPointF(x, 100 + 40 * page + (x % 40)));
            scene->releaseAt(QPointF(800, 100 + 40 * page));
        }
    }
    // Opens the dialog and wires the usage reports to a counter.
    ShareFrame* open() {
        bar->emitAction(FolioEnum::ActionShareDialog);
        ShareFrame* frame = bar->shareFrame();
        if (frame)
            frame->setUsageReport([this](const std::string& oid) { reports.push_back(oid); });
        return frame;
    }
    void tick(ShareFrame* frame, std::initializer_list<int> pages) {
        for (int page : pages)
            frame->thumbnails().at(page - 1)->setChecked(true);
    }
    static void closeToast() {
        if (Tips* tip = Tips::current())
            tip->onClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir work;
    QString previousDir;
    std::unique_ptr<BoardCore> core;
    StandIn standIn;
    std::unique_ptr<CHttpRequestTool> tool;
    std::unique_ptr<FolioBoard> window;
    LeftToolBar* bar = nullptr;
    std::vector<std::string> reports;
};

TEST_F(ShareDialogTest, ThreePagesGoUpOneByOneAndComeBackAsOneCode) {
    makePages(3);
    SingleApplication::recordLogin("a\"b\\c");
    ShareFrame* frame = open();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(bar->shareMask()->isVisible());
    ASSERT_EQ(frame->thumbnails().size(), 3);
    frame->selectAllBox()->setCheckState(Qt::Checked);
    frame->shareButton()->click();
    EXPECT_FALSE(frame->shareButton()->isEnabled());
    EXPECT_TRUE(frame->loadingFrame()->isVisible());

    ASSERT_TRUE(pumpUntil([&] { return bar->qrMask() && bar->qrMask()->isVisible(); })) << standIn.kinds().size();
    EXPECT_EQ(standIn.kinds(), (std::vector<std::string>{"prepare", "upload", "prepare", "upload", "prepare", "upload",
                                                         "share"}));
    const auto uploads = standIn.of("upload");
    for (size_t i = 0; i < uploads.size(); ++i) {
        std::map<std::string, std::string> fields;
        QImage page;
        for (const testhttp::Part& part : testhttp::parse_multipart(uploads[i])) {
            if (part.name == "file")
                page = QImage::fromData(reinterpret_cast<const uchar*>(part.data.data()), static_cast<int>(part.data.size()), "PNG");
            else
                fields[part.name] = part.data;
        }
        EXPECT_EQ(fields, (std::map<std::string, std::string>{{"appKey", "K1"}, {"token", "T1"}, {"contextId", "C1"},
                                                              {"expires", "E1"}}));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), QSize(480, 270)) << "half the board";
        EXPECT_EQ(page, PageManager::instance()->sceneAt(static_cast<int>(i))->renderPixmap(0.5f).toImage()
                            .convertToFormat(page.format()))
            << "page " << i + 1;
    }
    const auto share = standIn.of("share");
    ASSERT_EQ(share.size(), 1u);
    std::map<std::string, std::string> form;
    for (const auto& kv : testhttp::parse_form(share[0].body))
        form[kv.first] = kv.second;
    EXPECT_EQ(form["userId"], "a\"b\\c");
    Json::Value paths;
    ASSERT_TRUE(Json::Reader().parse(form["filePaths"], paths));
    ASSERT_EQ(paths.size(), 3u);
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        EXPECT_EQ(paths[i]["filePath"].asString(), "https://files.example.org/" + std::to_string(i) + ".png");

    // The dialog closed itself; the pop-up shows the code of the link.
    EXPECT_FALSE(bar->shareMask()->isVisible());
    EXPECT_FALSE(frame->loadingFrame()->isVisible());
    const QString shown = work.filePath("shown.png");
    ASSERT_TRUE(bar->qrFrame()->codeLabel()->pixmap(Qt::ReturnByValue).save(shown));
    std::string text, error;
    ASSERT_TRUE(testsupport::decodeQr(shown.toStdString(), text, &error)) << error;
    EXPECT_EQ(text, kLink);
    QFile::remove(shown);
    EXPECT_EQ(leftovers(QDir(work.path())), QStringList()) << "no page PNG or code BMP left";
    EXPECT_EQ(reports, std::vector<std::string>{"a\"b\\c"});
    EXPECT_EQ(Tips::current(), nullptr);
}

struct Failure {
    const char* name;
    Answer prepare, upload, share;
    bool longLink;
};

TEST_F(ShareDialogTest, EveryFailureToastsOnceAndLeavesNothingBehind) {
    makePages(2);
    const Failure cases[] = {
        {"no answer to the ticket request", Answer::None, Answer::Good, Answer::Good, false},
        {"no answer to the upload", Answer::Good, Answer::None, Answer::Good, false},
        {"no answer to the share", Answer::Good, Answer::Good, Answer::None, false},
        {"ticket code 500", Answer::Bad, Answer::Good, Answer::Good, false},
        {"ticket without uploads", Answer::Missing, Answer::Good, Answer::Good, false},
        {"upload status 3", Answer::Good, Answer::Bad, Answer::Good, false},
        {"upload without url", Answer::Good, Answer::Missing, Answer::Good, false},
        {"share success 0", Answer::Good, Answer::Good, Answer::Bad, false},
        {"share without data", Answer::Good, Answer::Good, Answer::Missing, false},
        {"a link too long for a code", Answer::Good, Answer::Good, Answer::Good, true},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.prepare = c.prepare;
        standIn.upload = c.upload;
        standIn.share = c.share;
        standIn.link = c.longLink ? "https://share.example.org/s/" + std::string(3000, 'q') : kLink;
        ShareFrame* frame = open();
        ASSERT_TRUE(frame);
        tick(frame, {1, 2});
        for (int attempt = 0; attempt < 2; ++attempt) {  // a second run shows its own toast
            frame->shareButton()->click();
            ASSERT_TRUE(pumpUntil([] { return Tips::current() != nullptr; }));
            Tips* toast = Tips::current();
            EXPECT_EQ(toast->text(), kNetworkError);
            EXPECT_EQ(toast->parentWidget(), bar->shareMask());
            EXPECT_EQ(toast->interval(), 3000);
            pumpFor(50);  // nothing more of this run arrives
            EXPECT_EQ(Tips::current(), toast) << "one toast";
            EXPECT_TRUE(frame->shareButton()->isEnabled());
            EXPECT_FALSE(frame->loadingFrame()->isVisible());
            EXPECT_TRUE(frame->isVisible());
            EXPECT_EQ(leftovers(QDir(work.path())), QStringList());
            EXPECT_TRUE(reports.empty());
            EXPECT_FALSE(bar->qrMask() && bar->qrMask()->isVisible());
            closeToast();
        }
    }
}

TEST_F(ShareDialogTest, NothingChosenAndNotLoggedIn) {
    ShareFrame* frame = open();
    ASSERT_TRUE(frame);
    frame->shareButton()->click();
    Tips* toast = Tips::current();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text(), "请选择需要分享的内容!");
    EXPECT_TRUE(toast->isWindow()) << "a top-level toast";
    EXPECT_TRUE(frame->shareButton()->isEnabled());
    EXPECT_EQ(standIn.server().request_count(), 0u);
    closeToast();
    frame->cancelButton()->click();
    EXPECT_FALSE(bar->shareMask()->isVisible());

    SingleApplication::recordLogout();
    bar->emitAction(FolioEnum::ActionShareDialog);
    toast = Tips::current();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text(), "您还未登录,请登录!");
    EXPECT_EQ(toast->interval(), 3000);
    EXPECT_EQ(toast->parentWidget(), window.get());
    EXPECT_FALSE(bar->shareMask()->isVisible()) << "no dialog";
}

TEST_F(ShareDialogTest, RepliesOfAClosedRunChangeNothing) {
    makePages(3);
    standIn.upload = Answer::Stall;
    ShareFrame* frame = open();
    tick(frame, {1, 2});
    frame->shareButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return standIn.server().wait_stalled(0); }));
    frame->closeButton()->click();
    EXPECT_FALSE(bar->shareMask()->isVisible());
    EXPECT_FALSE(frame->loadingFrame()->isVisible());

    // Reopened with other pages: page 3 alone.
    standIn.upload = Answer::Good;
    frame = open();
    tick(frame, {3});
    frame->shareButton()->click();
    standIn.server().release();
    ASSERT_TRUE(pumpUntil([&] { return bar->qrMask() && bar->qrMask()->isVisible(); }));
    pumpFor(100);
    // prepare + upload of the old run (stalled, then answered), then the new run.
    EXPECT_EQ(standIn.kinds(), (std::vector<std::string>{"prepare", "upload", "prepare", "upload", "share"}));
    const auto share = standIn.of("share");
    ASSERT_EQ(share.size(), 1u);
    EXPECT_NE(share[0].body.find("files.example.org%2F1.png"), std::string::npos) << share[0].body;
    EXPECT_EQ(share[0].body.find("files.example.org%2F0.png"), std::string::npos) << "the old run's upload";
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(Tips::current(), nullptr);
    EXPECT_EQ(leftovers(QDir(work.path())), QStringList());
}

TEST_F(ShareDialogTest, TheWindowGoesDuringAStalledUpload) {
    makePages(1);
    standIn.upload = Answer::Stall;
    ShareFrame* frame = open();
    tick(frame, {1});
    frame->shareButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return standIn.server().wait_stalled(0); }));
    window.reset();
    standIn.server().release();
    ASSERT_TRUE(standIn.server().wait_for_requests(2, 5000));
    pumpFor(200);  // the late reply reaches a dialog that is gone
    const auto start = std::chrono::steady_clock::now();
    tool.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(leftovers(QDir(work.path())), QStringList());
}

TEST_F(ShareDialogTest, TheDialogFollowsTheWindow) {
    makePages(2);
    ShareFrame* frame = open();
    ASSERT_TRUE(frame);
    window->hideWindow();
    EXPECT_FALSE(bar->shareMask()->isVisible());
    EXPECT_TRUE(bar->shareMask()->isShown());
    window->showWindow();
    EXPECT_TRUE(bar->shareMask()->isVisible());
    EXPECT_TRUE(frame->isVisible());

    frame->cancelButton()->click();
    window->hideWindow();
    window->showWindow();
    EXPECT_FALSE(bar->shareMask()->isVisible()) << "a closed dialog stays closed";

    // A second opening reuses the dialog with the pages as they are now.
    tick(frame, {1});
    PageManager::instance()->nextPage();
    EXPECT_EQ(open(), frame);
    EXPECT_EQ(frame->thumbnails().size(), 3);
    EXPECT_FALSE(frame->item(0)->checked) << "a fresh choice";
    EXPECT_TRUE(bar->shareMask()->isVisible());

    // A code that was not made shows nothing and leaves the file alone.
    const QString path = work.filePath("kept.bmp");
    ASSERT_EQ(QRUtils::createQR("x", path.toUtf8().constData()), 1);
    bar->showQRCode(0, path);
    ASSERT_TRUE(bar->qrFrame());
    EXPECT_FALSE(bar->qrMask()->isVisible());
    EXPECT_TRUE(QFile::exists(path));
    bar->showQRCode(1, path);
    EXPECT_TRUE(bar->qrMask()->isVisible());
    EXPECT_FALSE(QFile::exists(path));
}

// The grid on its own, with plain pages.
class ShareGridTest : public ::testing::Test {
 protected:
    void SetUp() override {
        ensureApplication();
        mask = std::make_unique<MaskingFrame>();
        mask->setGeometry(kBoard);
        frame = new ShareFrame(mask.get());
        mask->setContent(frame);
        mask->showMask();
    }
    void wheel() {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame->scrollArea()->viewport(), &event);
    }
    std::vector<int> shownPages() const {
        std::vector<int> pages;
        for (Thumbnail* t : frame->thumbnails())
            pages.push_back(t->item()->pageNumber);
        return pages;
    }
    int placeholders() const {
        return static_cast<int>(frame->scrollArea()->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size()) -
               frame->thumbnails().size();
    }

    std::unique_ptr<MaskingFrame> mask;
    ShareFrame* frame = nullptr;
};

TEST_F(ShareGridTest, RowsOfFourAndMoreOnDemand) {
    struct Case {
        int pages, rows, placeholders;
        bool stretch;
    } cases[] = {{0, 0, 0, true}, {3, 1, 1, true}, {20, 5, 0, true}, {21, 5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        frame->setThumbnails(fakePages(c.pages));
        EXPECT_EQ(frame->thumbnails().size(), std::min(c.pages, 20));
        EXPECT_EQ(frame->rowCount(), c.rows);
        EXPECT_EQ(placeholders(), c.placeholders);
        EXPECT_EQ(frame->gridEndsInStretch(), c.stretch);
    }
    // 21 pages: the first wheel adds page 21 and three placeholders, later ones nothing.
    wheel();
    EXPECT_EQ(frame->thumbnails().size(), 21);
    EXPECT_EQ(frame->thumbnails().last()->item()->pageNumber, 21);
    EXPECT_EQ(frame->rowCount(), 6);
    EXPECT_EQ(placeholders(), 3);
    wheel();
    EXPECT_EQ(frame->thumbnails().size(), 21);
    EXPECT_EQ(frame->rowCount(), 6);
}

TEST_F(ShareGridTest, SelectAllTicksPagesNotYetShown) {
    frame->setThumbnails(fakePages(30));
    frame->selectAllBox()->setCheckState(Qt::Checked);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(frame->item(i)->checked) << i;
    wheel();
    ASSERT_EQ(frame->thumbnails().size(), 24);
    for (int i = 20; i < 24; ++i) {
        EXPECT_TRUE(frame->thumbnails()[i]->isChecked()) << "built after select all: ticked";
        EXPECT_TRUE(frame->thumbnails()[i]->checkMark()->isVisibleTo(frame->thumbnails()[i]));
    }

    // Unticking page 2 unticks the select-all box and nothing else.
    frame->thumbnails()[1]->setChecked(false);
    EXPECT_EQ(frame->selectAllBox()->checkState(), Qt::Unchecked);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(frame->item(i)->checked, i != 1) << i;
    EXPECT_TRUE(frame->thumbnails()[0]->isChecked());
    EXPECT_FALSE(frame->thumbnails()[1]->checkMark()->isVisibleTo(frame->thumbnails()[1]));

    // Ticking it again by hand leaves the box unticked; unticking the box clears all.
    frame->thumbnails()[1]->setChecked(true);
    EXPECT_EQ(frame->selectAllBox()->checkState(), Qt::Unchecked);
    frame->selectAllBox()->setCheckState(Qt::Checked);
    frame->selectAllBox()->setCheckState(Qt::Unchecked);
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(frame->item(i)->checked) << i;
}

TEST_F(ShareGridTest, SelectAllOnThirtyPagesUploadsAllInPageOrder) {
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    StandIn standIn;
    ApiConfig config;
    config.appId = "A1";
    config.appSecret = "secret";
    config.host = "127.0.0.1";
    config.stage = "TEST";
    CHttpRequestTool tool(config, ApiTransport{"http", std::to_string(standIn.server().port())});
    frame->setRequestTool(&tool);
    int shared = 0;
    frame->setUsageReport([&](const std::string&) { ++shared; });
    QString codePath;
    QObject::connect(frame, &ShareFrame::showQRcode, [&](int, const QString& path) { codePath = path; });

    frame->setThumbnails(fakePages(30));
    frame->selectAllBox()->setCheckState(Qt::Checked);
    frame->shareButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return shared == 1; }, 20000));
    EXPECT_EQ(standIn.of("upload").size(), 30u);
    Json::Value paths;
    for (const auto& kv : testhttp::parse_form(standIn.of("share").at(0).body))
        if (kv.first == "filePaths")
            Json::Reader().parse(kv.second, paths);
    ASSERT_EQ(paths.size(), 30u);
    for (Json::ArrayIndex i = 0; i < 30; ++i)
        EXPECT_EQ(paths[i]["filePath"].asString(), "https://files.example.org/" + std::to_string(i) + ".png");
    // The uploaded pictures are the pages, in page order (each has its own colour).
    const auto uploads = standIn.of("upload");
    for (size_t i = 0; i < uploads.size(); ++i)
        for (const testhttp::Part& part : testhttp::parse_multipart(uploads[i]))
            if (part.name == "file") {
                const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(part.data.data()),
                                                      static_cast<int>(part.data.size()));
                EXPECT_EQ(image.pixelColor(1, 1), FakePage(static_cast<int>(i) + 1).largePixmap().toImage().pixelColor(1, 1))
                    << i;
            }
    QFile::remove(codePath);
    EXPECT_EQ(leftovers(QDir(work.path())), QStringList());
    QDir::setCurrent(previous);
}

}  // namespace
