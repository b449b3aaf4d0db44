#pragma once
// The board's painted buttons. Their class names matter: the style sheets select
// them by name ("StateButton{...}", "TextButton{...}").
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QWidget>

// A round colour button: its icon's paths are filled with the button's colour,
// and a pale disc shows behind it while checked.
class StateButton : public QWidget {
    Q_OBJECT

 public:
    explicit StateButton(QWidget* parent = nullptr);
    StateButton(const QColor& colour, QWidget* parent = nullptr);

    void setChecked(bool checked, bool repaint = true);
    bool isChecked() const { return checked_; }
    void setColor(const QColor& colour, bool repaint = true);
    QColor color() const { return colour_; }
    void setIcons(const QString& checkedPath, const QString& uncheckedPath);
    void setBackgroundColor(const QColor& colour);
    void setIconSize(const QSize& size);

 signals:
    void triggered(QObject* sender, QColor colour);

 protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

 private:
    QColor colour_;
    QColor background_;
    QByteArray checkedSvg_;
    QByteArray uncheckedSvg_;
    QSize iconSize_;
    bool checked_ = false;
};

// A two-state icon button (side tab, pack button). A short press toggles it and
// emits clicked(); a long press with movement is a drag: it emits moveEvent while
// off and released() at the end.
class SwitchButton : public QWidget {
    Q_OBJECT

 public:
    explicit SwitchButton(QWidget* parent = nullptr);
    SwitchButton(const QString& text, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return on_; }
    void setShape(int shape);
    void setTextColor(const QColor& colour);
    void setIconSize(const QSize& size);
    void setTextHeight(int height);
    void setFont(const QFont& font);
    void setBackgroundColor(const QColor& colour) { background_ = colour; }
    void setPressable(bool pressable) { pressable_ = pressable; }
    void setAnimated(bool animated) { animated_ = animated; }
    void setIconOn(const QString& path);
    void setIconOff(const QString& path);

 signals:
    void triggered(QObject* sender);
    void clicked(QObject* sender);
    void released(QObject* sender);
    void moveEvent(QPoint target, QPoint offset);

 protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

 private:
    QString text_;
    QColor textColour_;
    QColor background_;
    QByteArray iconOn_;
    QByteArray iconOff_;
    QSize iconSize_;
    QFont font_;
    int shape_ = 1;
    int textHeight_ = 14;
    int textOffsetY_ = 0;
    float scale_ = 0.9f;  // at rest; 1.0 while pressed (when animated)
    bool on_ = false;
    bool pressable_ = false;
    bool pressed_ = false;
    bool animated_ = false;
    bool moved_ = false;
    QPoint pressGlobalPos_;
    QPoint pressTopLeft_;
    unsigned long pressTime_ = 0;
};

// An icon button with a highlight (the eraser).
class TextButton : public QWidget {
    Q_OBJECT

 public:
    explicit TextButton(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& colour) { background_ = colour; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setIcon(const QString& path);
    void setIconSize(const QSize& size);
    // shape 1: rounded on the left end only, 4: on the right end only, else both.
    void setCorner(int radius, int shape);

 signals:
    void triggered(QObject* sender);
    void released(QObject* sender);

 protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

 private:
    QColor background_;
    QByteArray icon_;
    QSize iconSize_;
    int radius_ = 0;
    int shape_ = 16;
    bool active_ = false;
    bool pressed_ = false;
    bool pressable_ = false;
};
