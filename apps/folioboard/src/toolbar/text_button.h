#pragma once
// The icon button of the board's bars: an SVG icon, drawn in the theme's
// colours, with an optional caption under it. A press shrinks the icon, the
// release lets it spring back, and `clicked` follows once it is back to full
// size (100 ms), unless another press came in between.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPropertyAnimation>
#include <QSize>
#include <QString>
#include <QWidget>

// Registers the bars' icons (":/FolioBoard/Resources/images/...") once; the
// widgets of this library call it when they are built.
void initToolbarResources();

class TextButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float scale READ scale WRITE setScale)

 public:
    explicit TextButton(QWidget* parent = nullptr);
    TextButton(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // Reads the icon file; a file that does not open keeps the previous icon.
    void setSvgPath(const QString& path);
    QString svgPath() const { return svgPath_; }
    void setIconSize(QSize size);
    QSize iconSize() const { return iconSize_; }
    void setIconColour(QColor colour);
    QColor iconColour() const { return iconColour_; }
    void setTextColour(QColor colour);
    void setBackgroundColour(QColor colour);  // takes effect at the next paint
    void setDisabledIconColour(QColor colour);
    QColor disabledIconColour() const { return disabledIconColour_; }
    void setTopMargin(int margin);
    int topMargin() const { return topMargin_; }
    void setTextSpacing(int spacing);
    int textSpacing() const { return textSpacing_; }
    // Kept for the callers; the painting sizes the caption by its font.
    void setTextHeight(int height);
    int textHeight() const { return textHeight_; }
    void setRoundness(int percent);
    // A disabled button ignores presses and draws its icon in the disabled colour.
    void setDisabled(bool disabled);
    bool isDisabled() const { return disabled_; }
    void setFont(const QFont& font);
    QFont font() const { return font_; }
    void setScale(float scale);
    float scale() const { return scale_; }

 signals:
    void triggered(const QObject* object);
    void released(const QObject* object);
    void clicked(const QObject* object);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    QString text_;
    QByteArray svgData_;
    QString svgPath_;
    QColor backgroundColour_;
    QColor iconColour_;
    QColor textColour_;
    QColor disabledIconColour_;
    QSize iconSize_;
    QFont font_;
    int topMargin_ = 0;
    int textSpacing_ = 0;
    int textHeight_ = 14;
    int roundness_ = 0;
    bool disabled_ = false;
    float scale_ = 1.0f;
    QPropertyAnimation springBack_;
};
