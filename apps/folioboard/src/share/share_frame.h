#pragma once
// The share dialog: the teacher ticks pages of the board; "二维码分享" uploads each
// chosen page as a PNG (asking the resource service for an upload ticket first),
// one after the other, asks the share service for one link to the uploaded set,
// and announces a QR code bitmap of that link through showQRcode.
//
// Replies come back from the web-API worker through a message target of the run
// (ShareRun): it copies the reply and queues it to the GUI thread, never waiting.
// A run ends with its QR code, an error, or the dialog's closing; replies of any
// other run than the current one change nothing. Each page PNG is deleted once
// its upload has answered, or with the dialog.
#include <QFrame>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/folioboard/src/share/share_styles.h"

class CHttpRequestTool;
class LoadingFrame;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ShareRun;
class Thumbnail;
class ThumbailItemInterface;

// What the dialog reports to the teacher.
enum class ShareError {
    UploadFailed = 0,   // an upload failed in transport
    PrepareFailed = 1,  // a ticket request failed in transport
    NothingChosen = 2,  // share pressed with no page ticked
    ReplyRejected = 3,  // a reply not accepted, a page not written, a code not made, the share in transport
};

class ShareFrame : public QFrame {
    Q_OBJECT

 public:
    // Pages built when the dialog opens; later rows come with wheel or scroll events.
    static constexpr int kFirstThumbnails = 20;
    static constexpr int kRowLength = 4;

    // The parent (the mask) must have its final size: the loading frame covers it.
    // Without a tool the requests go to the process's web-API tool.
    explicit ShareFrame(QWidget* parent, CHttpRequestTool* tool = nullptr);
    ~ShareFrame() override;

    // The pages to offer, in page order; the dialog owns them. Opens a fresh choice.
    void setThumbnails(std::vector<std::unique_ptr<ThumbailItemInterface>> items);
    void setTitle(const QString& title);
    void setRequestTool(CHttpRequestTool* tool);
    // Reports a finished share (the usage event "0000000C" on the bus by default).
    using UsageReport = std::function<void(const std::string& userId)>;
    void setUsageReport(UsageReport report);

    // The logged-in user's id, written by the owner before each opening.
    std::string userId;

    // A reply of the given run, on the GUI thread (the run's target queues it).
    void onReply(int run, uint32_t msg, bool transportOk, const std::string& text);

    QCheckBox* selectAllBox() const { return checkBox_; }
    QPushButton* shareButton() const { return shareButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    LoadingFrame* loadingFrame() const { return loading_; }
    const QList<Thumbnail*>& thumbnails() const { return thumbnails_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    ThumbailItemInterface* item(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    // Rows of the grid (each a horizontal layout) and whether it ends in a stretch.
    int rowCount() const;
    bool gridEndsInStretch() const;
    bool closed() const { return closed_; }

 signals:
    void showQRcode(int code, QString path);

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

 private:
    void buildForm();
    void init();
    void addThumbnail(ThumbailItemInterface* item, QHBoxLayout* row);
    void addRowOnDemand();

    void onSelectAll(int state);
    void onThumbnailChecked(int index, bool checked);
    void onSharePressed();
    void onShare();
    void onShowQRcode(int code, const QString& path);
    void onClose();

    void nextPage();     // ask for the next page's ticket
    void allUploaded();  // ask for the link
    void onPrepareReply(bool ok, const std::string& text);
    void onUploadReply(bool ok, const std::string& text);
    void onShareReply(bool ok, const std::string& text);
    void showError(ShareError kind);
    void endRun();
    QString savePagePng(const QPixmap& page);
    void deleteTemporaryFiles();
    CHttpRequestTool& tool();

    // Form.
    QWidget* title_;
    QLabel* label_;
    QPushButton* closeButton_;
    QFrame* line_;
    QScrollArea* scrollArea_;
    QFrame* line2_;
    QWidget* toolButtons_;
    QCheckBox* checkBox_;
    QPushButton* cancelButton_;
    QPushButton* shareButton_;

    QWidget* parent_;
    ShareStyle::Style* style_ = nullptr;
    QWidget* grid_ = nullptr;
    QVBoxLayout* gridLayout_ = nullptr;
    std::vector<std::string> urls_;
    QList<Thumbnail*> thumbnails_;
    std::vector<std::unique_ptr<ThumbailItemInterface>> items_;
    QList<ThumbailItemInterface*> chosen_;
    int uploadIndex_ = -1;
    QString lastPng_;
    QList<QString> temporaryFiles_;
    LoadingFrame* loading_ = nullptr;
    bool errorShown_ = false;
    bool suppressSelectAll_ = false;
    bool closed_ = false;

    CHttpRequestTool* tool_;
    UsageReport usageReport_;
    int run_ = 0;                      // replies of other runs are ignored
    std::shared_ptr<ShareRun> target_;  // the current run's reply target
};
