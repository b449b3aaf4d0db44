#include "apps/folioboard/src/share/share_frame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollEvent>
#include <QScroller>
#include <QSpacerItem>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <mutex>

#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/share/loading_frame.h"
#include "apps/folioboard/src/share/share_icons.h"
#include "apps/folioboard/src/share/thumbnail.h"
#include "apps/folioboard/src/share/tips.h"
#include "board/scene/page_manager.h"
#include "common/qt/qr_utils.h"
#include "logging/clog.h"
#include "platform/msg/message_target.h"
#include "services/http_request_tool.h"
#include "services/share_requests.h"

// The reply target of one run. The requests keep it alive while they are queued
// or in flight, so a reply after the dialog's end finds it and changes nothing.
class ShareRun : public platform::MessageTarget {
 public:
    ShareRun(int run, ShareFrame* frame) : run_(run), frame_(frame) {}
    ~ShareRun() override { removeUploadFile(); }

    // The PNG being uploaded; deleted once the upload has answered.
    void setUploadFile(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        uploadFile_ = path;
    }

    // On the web-API worker: copy the reply and hand it to the GUI thread.
    platform::LResult send(uint32_t msg, platform::WParam wparam, platform::LParam lparam) override {
        if (msg == WM_UPLOAD_FILE_REPLY)
            removeUploadFile();
        const bool ok = wparam != 0 && lparam != 0;
        std::string text = ok ? std::string(reinterpret_cast<const char*>(lparam)) : std::string();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return 0;
        QPointer<ShareFrame> frame = frame_;
        const int run = run_;
        QMetaObject::invokeMethod(
            app,
            [frame, run, msg, ok, text = std::move(text)] {
                if (frame)
                    frame->onReply(run, msg, ok, text);
            },
            Qt::QueuedConnection);
        return 0;
    }
    void post(uint32_t msg, platform::WParam wparam, platform::LParam lparam) override { send(msg, wparam, lparam); }

 private:
    void removeUploadFile() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!uploadFile_.empty())
            std::remove(uploadFile_.c_str());
        uploadFile_.clear();
    }

    const int run_;
    const QPointer<ShareFrame> frame_;
    std::mutex mutex_;
    std::string uploadFile_;
};

namespace {

const char* const kNetworkError = "网络异常,请检查网络后重试!";
const char* const kNothingChosen = "请选择需要分享的内容!";
constexpr int kToastMs = 3000;

// The moment in `format`, for a file's name: ASCII digits in every locale (a
// QDateTime's own toString writes the user's locale's digits, Arabic-Indic under
// an Arabic or Persian one).
QString nameOfNow(const char* format) {
    return QLocale::c().toString(QDateTime::currentDateTime(), QString::fromLatin1(format));
}

}  // namespace

ShareFrame::ShareFrame(QWidget* parent, CHttpRequestTool* tool) : QFrame(parent), parent_(parent), tool_(tool) {
    usageReport_ = [](const std::string& oid) { MQManager::instance()->datacollect("0000000C", "0000001C", oid, ""); };
    buildForm();
    init();
}

ShareFrame::~ShareFrame() {
    target_.reset();
    // The thumbnails go before the pages they show.
    delete scrollArea_->takeWidget();
    deleteTemporaryFiles();
}

void ShareFrame::buildForm() {
    setObjectName(QStringLiteral("ShareFrame"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    title_ = new QWidget(this);
    title_->setObjectName(QStringLiteral("title"));
    auto* titleRow = new QHBoxLayout(title_);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    titleRow->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(QStringLiteral("分享设置"), title_);
    label_->setObjectName(QStringLiteral("label"));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleRow->addWidget(label_);
    titleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    closeButton_ = new QPushButton(title_);
    closeButton_->setObjectName(QStringLiteral("closeBnt"));
    titleRow->addWidget(closeButton_);
    layout->addWidget(title_);

    line_ = new QFrame(this);
    line_->setObjectName(QStringLiteral("line"));
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line_);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("scrollArea"));
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(scrollArea_, QScroller::LeftMouseButtonGesture);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 380, 168);
    contents->setStyleSheet(QStringLiteral("background:transparent"));
    scrollArea_->setWidget(contents);
    layout->addWidget(scrollArea_);

    line2_ = new QFrame(this);
    line2_->setObjectName(QStringLiteral("line_2"));
    line2_->setFrameShape(QFrame::HLine);
    line2_->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line2_);

    toolButtons_ = new QWidget(this);
    toolButtons_->setObjectName(QStringLiteral("toolBnts"));
    auto* buttonRow = new QHBoxLayout(toolButtons_);
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setContentsMargins(0, 0, 0, 0);
    checkBox_ = new QCheckBox(QStringLiteral("选择全部"), toolButtons_);
    checkBox_->setObjectName(QStringLiteral("checkBox"));
    buttonRow->addWidget(checkBox_);
    buttonRow->addItem(new QSpacerItem(110, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancelButton_ = new QPushButton(QStringLiteral("取消"), toolButtons_);
    cancelButton_->setObjectName(QStringLiteral("cancelBnt"));
    buttonRow->addWidget(cancelButton_);
    shareButton_ = new QPushButton(QStringLiteral("二维码分享"), toolButtons_);
    shareButton_->setObjectName(QStringLiteral("shareBnt"));
    buttonRow->addWidget(shareButton_);
    layout->addWidget(toolButtons_);
}

void ShareFrame::init() {
    connect(checkBox_, &QCheckBox::stateChanged, this, &ShareFrame::onSelectAll);
    connect(closeButton_, &QPushButton::clicked, this, &ShareFrame::onClose);
    connect(cancelButton_, &QPushButton::clicked, this, &ShareFrame::onClose);
    connect(shareButton_, &QPushButton::pressed, this, &ShareFrame::onSharePressed);
    connect(shareButton_, &QPushButton::clicked, this, &ShareFrame::onShare);
    connect(this, &ShareFrame::showQRcode, this, &ShareFrame::onShowQRcode);

    initShareResources();
    style_ = ShareStyle::instance();
    setStyleSheet(style_->frameSheet());
    title_->setStyleSheet(style_->titleSheet());
    label_->setStyleSheet(style_->labelSheet());
    line_->setStyleSheet(style_->lineSheet());
    line2_->setStyleSheet(style_->lineSheet());
    closeButton_->setFlat(true);  // the cross alone, no button bevel
    closeButton_->setStyleSheet(style_->closeButtonSheet());
    closeButton_->setIconSize(style_->closeIconSize());
    closeButton_->setIcon(QIcon(renderSvgIcon(QString::fromLatin1(kShareCloseIcon), style_->closeIconSize())));
    scrollArea_->setStyleSheet(style_->scrollAreaSheet());
    toolButtons_->setStyleSheet(style_->toolBarSheet());
    checkBox_->setStyleSheet(style_->checkBoxSheet());
    cancelButton_->setStyleSheet(style_->cancelButtonSheet());
    shareButton_->setStyleSheet(style_->shareButtonSheet());
    // Wheel events reach the viewport; the kinetic scroller's events the area.
    scrollArea_->installEventFilter(this);
    scrollArea_->viewport()->installEventFilter(this);

    loading_ = new LoadingFrame(parent_ ? parent_ : this);
    loading_->setStyleSheet(style_->loadingSheet());
    QStringList frames;
    for (int i = 1; i <= 12; ++i)
        frames << QStringLiteral(":/FolioBoard/Resources/images/loading_overall_%1@2x.png").arg(i, 2, 10, QChar('0'));
    loading_->setPixmaps(frames);
    loading_->setInterval(60);
    if (parent_)
        loading_->setGeometry(0, 0, parent_->width(), parent_->height());
    loading_->hideLoading();
}

void ShareFrame::setTitle(const QString& title) { label_->setText(title); }

void ShareFrame::setRequestTool(CHttpRequestTool* tool) { tool_ = tool; }

void ShareFrame::setUsageReport(UsageReport report) { usageReport_ = std::move(report); }

CHttpRequestTool& ShareFrame::tool() { return tool_ ? *tool_ : CHttpRequestTool::instance(); }

// ---------------------------------------------------------------------------
// The grid of pages

void ShareFrame::setThumbnails(std::vector<std::unique_ptr<ThumbailItemInterface>> items) {
    closed_ = false;
    endRun();
    urls_.clear();
    thumbnails_.clear();
    chosen_.clear();
    // The old pages live until the old grid, whose thumbnails show them, is gone.
    std::vector<std::unique_ptr<ThumbailItemInterface>> old = std::move(items_);
    items_ = std::move(items);

    checkBox_->setCheckState(Qt::Unchecked);
    shareButton_->setEnabled(true);
    loading_->hideLoading();

    grid_ = new QWidget;
    grid_->setStyleSheet(QStringLiteral("background:transparent"));
    gridLayout_ = new QVBoxLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    const int n = std::min<int>(static_cast<int>(items_.size()), kFirstThumbnails);
    QHBoxLayout* row = nullptr;
    int j = 0;
    for (; j < n; ++j) {
        if (j % kRowLength == 0) {
            row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            gridLayout_->addLayout(row);
        }
        addThumbnail(items_[static_cast<size_t>(j)].get(), row);
    }
    for (; j % kRowLength != 0; ++j)
        row->addWidget(createThumbnailPlaceholder());
    if (n == static_cast<int>(items_.size()))
        gridLayout_->addStretch();
    scrollArea_->setWidget(grid_);  // deletes the old grid with its thumbnails
    shareButton_->setEnabled(true);
}

void ShareFrame::addThumbnail(ThumbailItemInterface* item, QHBoxLayout* row) {
    auto* thumbnail = new Thumbnail(item, nullptr);
    item->created = true;
    connect(thumbnail, &Thumbnail::thumbnailChecked, this, &ShareFrame::onThumbnailChecked);
    thumbnails_.append(thumbnail);
    row->addWidget(thumbnail);
}

void ShareFrame::addRowOnDemand() {
    if (!gridLayout_)
        return;
    QHBoxLayout* row = nullptr;
    int added = 0;
    for (const auto& item : items_) {
        if (item->created)
            continue;
        if (!row) {
            row = new QHBoxLayout;
            gridLayout_->addLayout(row);
        }
        addThumbnail(item.get(), row);
        if (++added == kRowLength)
            break;
    }
    for (; row && added % kRowLength != 0; ++added)
        row->addWidget(createThumbnailPlaceholder());
}

int ShareFrame::rowCount() const {
    int rows = 0;
    for (int i = 0; gridLayout_ && i < gridLayout_->count(); ++i)
        rows += gridLayout_->itemAt(i)->layout() != nullptr;
    return rows;
}

bool ShareFrame::gridEndsInStretch() const {
    if (!gridLayout_ || gridLayout_->count() == 0)
        return false;
    return gridLayout_->itemAt(gridLayout_->count() - 1)->spacerItem() != nullptr;
}

bool ShareFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Wheel) {
        addRowOnDemand();
    } else if (watched == scrollArea_ && event->type() == QEvent::Scroll) {
        if (static_cast<QScrollEvent*>(event)->scrollState() != QScrollEvent::ScrollUpdated)
            addRowOnDemand();
    }
    return QFrame::eventFilter(watched, event);
}

void ShareFrame::onSelectAll(int state) {
    if (state == Qt::Checked) {
        suppressSelectAll_ = false;
        for (Thumbnail* t : thumbnails_)
            t->setChecked(true);
        for (const auto& item : items_)
            item->checked = true;
    } else if (state == Qt::Unchecked) {
        if (suppressSelectAll_) {
            suppressSelectAll_ = false;
            return;
        }
        for (Thumbnail* t : thumbnails_)
            t->setChecked(false);
        for (const auto& item : items_)
            item->checked = false;
    }
}

void ShareFrame::onThumbnailChecked(int, bool checked) {
    if (!checked && checkBox_->checkState() == Qt::Checked) {
        suppressSelectAll_ = true;
        checkBox_->setCheckState(Qt::Unchecked);
    }
}

// ---------------------------------------------------------------------------
// The share run

void ShareFrame::onSharePressed() { QThread::msleep(75); }

void ShareFrame::onShare() {
    errorShown_ = false;
    urls_.clear();
    uploadIndex_ = -1;
    chosen_.clear();
    for (const auto& item : items_)
        if (item->checked)
            chosen_.append(item.get());
    shareButton_->setEnabled(false);
    if (chosen_.isEmpty()) {
        showError(ShareError::NothingChosen);
        return;
    }
    endRun();
    target_ = std::make_shared<ShareRun>(run_, this);
    nextPage();
    loading_->showLoading();
}

void ShareFrame::nextPage() {
    if (closed_ || !target_)
        return;
    ApiRequest* request = make_upload_prepare_request(target_.get());
    request->keepAlive = target_;
    tool().enqueue(request);
}

void ShareFrame::allUploaded() {
    if (closed_ || !target_)
        return;
    ApiRequest* request = make_share_file_request(target_.get(), urls_, userId);
    request->keepAlive = target_;
    tool().enqueue(request);
}

void ShareFrame::onReply(int run, uint32_t msg, bool transportOk, const std::string& text) {
    if (run != run_ || closed_ || !target_)
        return;  // an earlier run's reply, or the dialog was closed
    switch (msg) {
        case WM_UPLOAD_PREPARE_REPLY:
            onPrepareReply(transportOk, text);
            break;
        case WM_UPLOAD_FILE_REPLY:
            onUploadReply(transportOk, text);
            break;
        case WM_SHARE_REPLY:
            onShareReply(transportOk, text);
            break;
        default:
            break;
    }
}

void ShareFrame::onPrepareReply(bool ok, const std::string& text) {
    if (!ok) {
        showError(ShareError::PrepareFailed);
        return;
    }
    UploadTicket ticket;
    if (!parse_upload_prepare_response(text.c_str(), ticket)) {
        showError(ShareError::ReplyRejected);
        return;
    }
    ++uploadIndex_;
    if (uploadIndex_ >= chosen_.size()) {
        showError(ShareError::ReplyRejected);
        return;
    }
    const QString png = savePagePng(chosen_[uploadIndex_]->largePixmap());
    if (png.isEmpty()) {
        gLog.error("share: page %d not written", chosen_[uploadIndex_]->pageNumber);
        showError(ShareError::ReplyRejected);
        return;
    }
    target_->setUploadFile(png.toStdString());
    ApiRequest* request = make_upload_file_request(target_.get(), ticket, png.toStdString());
    request->keepAlive = target_;
    tool().enqueue(request);
}

void ShareFrame::onUploadReply(bool ok, const std::string& text) {
    if (!ok) {
        showError(ShareError::UploadFailed);
        return;
    }
    std::string url;
    // A "success" without the file's address shares nothing.
    if (!parse_upload_response(text.c_str(), url) || url.empty()) {
        showError(ShareError::ReplyRejected);
        return;
    }
    urls_.push_back(url);
    if (urls_.size() == static_cast<size_t>(chosen_.size()))
        allUploaded();
    else
        nextPage();
}

void ShareFrame::onShareReply(bool ok, const std::string& text) {
    deleteTemporaryFiles();
    std::string link;
    if (!ok || !parse_share_response(text.c_str(), link) || link.empty()) {
        showError(ShareError::ReplyRejected);
        return;
    }
    const QString path = nameOfNow("yyyyMMddhhmmss") + QStringLiteral("-qrcode.bmp");
    const int code = QRUtils::createQR(link.c_str(), path.toUtf8().constData());
    if (code != 1) {
        // No code, no share: the teacher is told and may try again.
        gLog.error("share: no QR code for a link of %zu bytes", link.size());
        showError(ShareError::ReplyRejected);
        return;
    }
    endRun();
    emit showQRcode(code, path);
    if (usageReport_)
        usageReport_(userId);
}

void ShareFrame::onShowQRcode(int code, const QString&) {
    loading_->hideLoading();
    if (code == 1)
        onClose();
}

void ShareFrame::showError(ShareError kind) {
    endRun();
    loading_->hideLoading();
    shareButton_->setEnabled(true);
    if (errorShown_)
        return;
    errorShown_ = true;
    if (kind == ShareError::NothingChosen)
        Tips::show(nullptr, QString::fromUtf8(kNothingChosen), kToastMs);
    else
        Tips::show(parent_, QString::fromUtf8(kNetworkError), kToastMs);
}

void ShareFrame::onClose() {
    closed_ = true;
    endRun();
    loading_->hideLoading();
    hide();
}

void ShareFrame::endRun() {
    ++run_;
    target_.reset();
}

QString ShareFrame::savePagePng(const QPixmap& page) {
    if (page.isNull())
        return QString();
    const QString path = nameOfNow("yyyyMMddhhmmsszzz") + QStringLiteral(".png");
    lastPng_ = path;
    temporaryFiles_.append(path);
    if (!page.toImage().save(path, "png")) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

void ShareFrame::deleteTemporaryFiles() {
    for (const QString& path : temporaryFiles_)
        if (QFile::exists(path))
            QFile::remove(path);
    temporaryFiles_.clear();
}
