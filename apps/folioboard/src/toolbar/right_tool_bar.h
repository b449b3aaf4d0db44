#pragma once
// The page bar in the bottom right corner: previous button, page counter and
// next button (an add button on the last page, up to the page limit). A press
// on the counter slides the page list in or out. The bar keeps its own page
// counters and asks for each page operation through itemChanged; the view's
// scene switch comes back through updatePages.
//
// The list's pictures are made late: a page left (or shown when the list
// opens) is marked, and its picture is rendered straight at the row's size
// once the window has painted the page switched to (at the latest after
// kPictureDelayMs), each marked row once however often it was marked.
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QTimer>
#include <QToolBar>
#include <QVector>

#include "apps/folioboard/src/folio_enum.h"
#include "apps/folioboard/src/toolbar/bar_styles.h"

class QLabel;
class TextButton;
class ThumbnailItme;
class ThumbnailList;

class RightToolBar : public QToolBar {
    Q_OBJECT

 public:
    // Pictures of the pages (`page` counts from 0) at the size asked for.
    class ThumbnailFactory {
     public:
        virtual QPixmap thumbnail(int page, const QSize& size) = 0;

     protected:
        ~ThumbnailFactory() = default;
    };

    // The longest a marked row waits for the window's paint.
    static constexpr int kPictureDelayMs = 200;

    RightToolBar(const QRect& screen, QWidget* parent);
    ~RightToolBar() override;

    // Not owned. A non-null factory builds the page list.
    void setThumbnailFactory(ThumbnailFactory* factory);
    // The view switched to scene `current` from `pre` (-1: none), both from 0.
    void updatePages(int current, int pre);
    void setMaxPages(int limit) { maxPages_ = limit; }

    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    QString counterText() const;
    bool isListShown() const { return listShown_; }
    // Rows whose picture is still to be made.
    bool picturesPending() const { return !stale_.isEmpty(); }
    ThumbnailList* list() const { return list_; }
    TextButton* previousButton() const { return previous_; }
    TextButton* nextButton() const { return next_; }
    QWidget* counterPanel() const { return counterPanel_; }

 public slots:
    void onActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action);

 signals:
    // current, pre: page indexes from 0 (rows of the list for 8 and 2).
    void itemChanged(int current, int pre, FolioEnum::ItemAction action);

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

 private:
    void onPreviousReleased();
    void onNextReleased();
    void onListChanged(int current, int pre, ThumbnailItme* item, FolioEnum::ItemAction action);
    void showList();
    void hideList();
    void refreshButtons();
    void setCounterText(const QString& current, const QString& currentColour, const QString& total,
                        const QString& totalColour);
    // Marks page `page`'s row (from 1) for a fresh picture.
    void refreshLater(int page);
    void renderStale();

    QWidget* parent_;
    QRect screen_;
    RightToolBarStyle::Style* style_;
    int currentPage_ = 1;
    int pageCount_ = 1;
    int maxPages_ = 20;
    ThumbnailFactory* factory_ = nullptr;
    TextButton* previous_ = nullptr;
    TextButton* next_ = nullptr;
    QWidget* counterPanel_ = nullptr;
    QLabel* counter_ = nullptr;
    ThumbnailList* list_ = nullptr;
    QPropertyAnimation* slide_ = nullptr;
    bool listShown_ = false;
    QVector<QPointer<ThumbnailItme>> stale_;
    QTimer pictureDeadline_;
    bool waitingForPaint_ = false;
};

// Pages rendered whole by their scenes, straight at the size asked for.
class ViewThumbnailFactory : public RightToolBar::ThumbnailFactory {
 public:
    explicit ViewThumbnailFactory(const QRect& screen) : screen_(screen) {}
    QPixmap thumbnail(int page, const QSize& size) override;

 private:
    QRect screen_;
};
