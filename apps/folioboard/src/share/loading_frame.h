#pragma once
// The dark overlay that plays a looping frame-by-frame animation while the share
// dialog works, with an optional percentage text ("processText", hidden unless
// its owner shows it). Its sheet comes from its owner.
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QStringList>

class QLabel;
class QTimer;

class LoadingFrame : public QFrame {
    Q_OBJECT

 public:
    explicit LoadingFrame(QWidget* parent = nullptr);
    ~LoadingFrame() override;

    // Replaces the frames (each scaled to 100 x 100, aspect kept by expanding); a
    // running animation goes on with the new frames.
    void setPixmaps(const QStringList& paths);
    void setInterval(int msec);
    void start();
    void stop();
    void showLoading();  // start, then show
    void hideLoading();  // stop, then hide

    bool running() const;
    int interval() const;
    int frameCount() const { return frames_.size(); }
    int frameIndex() const { return index_; }  // the next frame to show
    QLabel* processText() const { return processText_; }
    QLabel* pixLabel() const { return pixLabel_; }

 public slots:
    // Shows the next frame, from the first again after the last; nothing without frames.
    void frameChage();
    // "value x 100 / range %", at most 100 %; nothing when the range is 0 or the
    // text is hidden.
    void setValue(int value);
    void setRange(int sum);

 private:
    void init();

    QLabel* processText_;
    QLabel* pixLabel_;
    QTimer* timer_ = nullptr;
    int index_ = 0;
    QList<QPixmap> frames_;
    int range_ = 100;
};
