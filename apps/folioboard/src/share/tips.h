#pragma once
// The toast: an info icon, a text and a white close cross, gone after its time.
// Tips::show makes one toast at a time for the whole program; a text asked for
// while one is on screen is dropped.
#include <QFrame>
#include <QPointer>
#include <QString>

#include "apps/folioboard/src/share/share_styles.h"

class QLabel;
class QPushButton;
class QTimer;

class Tips : public QFrame {
    Q_OBJECT

 public:
    explicit Tips(QWidget* parent = nullptr);
    Tips(const QString& text, QWidget* parent = nullptr);
    ~Tips() override;

    void setText(const QString& text);
    QString text() const;
    // A running timer restarts with the new interval.
    void setInterval(int msec);
    int interval() const;
    void showTip();
    void hideTip();

    // The one way the program makes toasts: without a parent a modal translucent
    // window of its own; centred on the screen (inside the parent when there is
    // one); gone after msec. Returns the toast, or null when one was on screen.
    static Tips* show(QWidget* parent, const QString& text, int msec);
    // A toast made by show is on screen.
    static bool tipShowing();
    // That toast, null when none lives.
    static Tips* current();

 public slots:
    void onClose();

 private:
    void init();

    QWidget* widget_;
    QLabel* icon_;
    QLabel* text_;
    QPushButton* closeButton_;
    TipsStyle::Style* style_ = nullptr;
    QTimer* timer_ = nullptr;
    QString keptText_;
    bool autoDelete_ = false;
};
