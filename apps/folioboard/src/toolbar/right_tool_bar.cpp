#include "apps/folioboard/src/toolbar/right_tool_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/src/toolbar/thumbnail_list.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/page_manager.h"

namespace {

const char* const kLeftIcon = ":/FolioBoard/Resources/images/omra-baiban-left.svg";
const char* const kRightIcon = ":/FolioBoard/Resources/images/omra-baiban-right.svg";
const char* const kAddIcon = ":/FolioBoard/Resources/images/omra-baiban-add.svg";
const char* const kListShownEvent = "0000000F";
const char* const kCounterColour = "#ffffff";

QColor themeIconColour() { return QColor(GTopic::read(&GTopic::Topic::iconColour)); }

}  // namespace

RightToolBar::RightToolBar(const QRect& screen, QWidget* parent)
    : QToolBar(parent), parent_(parent), screen_(screen), style_(RightToolBarStyle::instance()) {
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    setStyleSheet(style_->barSheet());
    setMovable(false);

    auto makeButton = [this](const char* icon) {
        auto* button = new TextButton(this);
        button->setStyleSheet(style_->buttonSheet());
        button->setSvgPath(QString::fromLatin1(icon));
        button->setIconColour(themeIconColour());
        return button;
    };

    previous_ = makeButton(kLeftIcon);
    previous_->setDisabled(true);
    previous_->setDisabledIconColour(themeIconColour());
    previous_->setTextHeight(style_->captionBase() + 1);
    previous_->setTopMargin(style_->iconTop());
    previous_->setIconSize(style_->iconSize());
    connect(previous_, &TextButton::released, this, &RightToolBar::onPreviousReleased);
    addWidget(previous_);

    counterPanel_ = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(counterPanel_);
    panelLayout->setSpacing(0);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    counter_ = new QLabel(counterPanel_);
    panelLayout->addStretch();
    panelLayout->addWidget(counter_, 1);
    panelLayout->addStretch();
    counterPanel_->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,0.65);}"));
    counterPanel_->installEventFilter(this);
    QFont font(QStringLiteral("Microsoft YaHei"), 14, QFont::Normal, false);
    font.setPixelSize(style_->counterPixelSize());
    counter_->setFont(font);
    counter_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    counter_->setAlignment(Qt::AlignCenter);
    counter_->setTextFormat(Qt::RichText);
    setCounterText(QString::number(currentPage_), kCounterColour, QString::number(pageCount_), kCounterColour);
    counter_->adjustSize();
    addWidget(counterPanel_);

    next_ = makeButton(kAddIcon);
    next_->setDisabledIconColour(QColor(QStringLiteral("#d9d9d9")));
    next_->setTextHeight(style_->captionBase() + 1);
    next_->setTopMargin(style_->iconTop());
    next_->setIconSize(style_->iconSize());
    connect(next_, &TextButton::released, this, &RightToolBar::onNextReleased);
    addWidget(next_);

    const QSize size = style_->barSize();
    setGeometry(screen_.width() - size.width(), screen_.height() - size.height(), size.width(), size.height());

    pictureDeadline_.setSingleShot(true);
    pictureDeadline_.setInterval(kPictureDelayMs);
    connect(&pictureDeadline_, &QTimer::timeout, this, &RightToolBar::renderStale);
}

RightToolBar::~RightToolBar() { delete slide_; }

QString RightToolBar::counterText() const { return counter_->text(); }

void RightToolBar::setCounterText(const QString& current, const QString& currentColour, const QString& total,
                                  const QString& totalColour) {
    counter_->setText(QObject::tr("<font color = %1 >%2</font><font color =%3 >/%4</font>")
                          .arg(currentColour, current, totalColour, total));
}

void RightToolBar::refreshButtons() {
    if (currentPage_ == pageCount_ && pageCount_ < maxPages_) {
        next_->setSvgPath(QString::fromLatin1(kAddIcon));
        next_->setDisabled(false);
    } else {
        next_->setSvgPath(QString::fromLatin1(kRightIcon));
        next_->setDisabled(currentPage_ == maxPages_);
    }
    previous_->setDisabled(currentPage_ == 1);
    setCounterText(QString::number(currentPage_), kCounterColour, QString::number(pageCount_), kCounterColour);
}

void RightToolBar::setThumbnailFactory(ThumbnailFactory* factory) {
    factory_ = factory;
    if (!factory_)
        return;
    const QSize size = style_->pageListSize();
    const int margin = style_->pageListMargin();
    list_ = new ThumbnailList(parent_);
    list_->setStyleSheet(style_->pageListSheet());
    int height = size.height();
    if (screen_.height() - size.height() - margin < margin)
        height = screen_.height() - 2 * margin;
    list_->setGeometry(screen_.width() + 1, screen_.height() - height - margin, size.width(), height);
    connect(list_, &ThumbnailList::itemListChanged, this, &RightToolBar::onListChanged);
    list_->setItemExtraHeight(style_->pageRowExtraHeight());
    list_->setItemWidth(size.width());
    listShown_ = false;
    delete slide_;
    slide_ = new QPropertyAnimation(list_, "pos");
    slide_->setDuration(100);
}

void RightToolBar::refreshLater(int page) {
    if (!factory_ || !list_)
        return;
    ThumbnailItme* row = list_->entry(page - 1);
    if (!row || stale_.contains(row))
        return;
    stale_.append(row);
    if (waitingForPaint_)
        return;
    // The window paints everything due on its update request; the pictures
    // come on the next turn of the event loop after it.
    waitingForPaint_ = true;
    if (QWidget* top = window())
        top->installEventFilter(this);
    pictureDeadline_.start();
}

void RightToolBar::renderStale() {
    pictureDeadline_.stop();
    if (waitingForPaint_) {
        waitingForPaint_ = false;
        if (QWidget* top = window())
            top->removeEventFilter(this);
    }
    const QVector<QPointer<ThumbnailItme>> rows = std::move(stale_);
    stale_.clear();
    for (const QPointer<ThumbnailItme>& row : rows) {
        if (row && factory_)
            row->setPixmap(factory_->thumbnail(row->index() - 1, row->pictureSize()));
    }
}

void RightToolBar::onPreviousReleased() {
    if (factory_ && list_) {
        list_->updateItem(currentPage_, 2);
        refreshLater(currentPage_);
    }
    if (currentPage_ > 1) {
        --currentPage_;
        emit itemChanged(currentPage_ - 1, currentPage_, FolioEnum::ItemPrevious);
    }
    refreshButtons();
}

void RightToolBar::onNextReleased() {
    if (factory_ && list_) {
        list_->updateItem(currentPage_, 1);
        refreshLater(currentPage_);
    }
    if (currentPage_ == pageCount_) {
        if (pageCount_ >= maxPages_)
            return;
        ++currentPage_;
        ++pageCount_;
    } else {
        ++currentPage_;
    }
    refreshButtons();
    emit itemChanged(currentPage_ - 1, currentPage_ - 2, FolioEnum::ItemNext);
}

void RightToolBar::updatePages(int current, int pre) {
    if (pre < 0)
        pre = 0;
    if (factory_ && list_) {
        list_->addEntry(pre + 1);
        refreshLater(pre + 1);
    }
    currentPage_ = current + 1;
    if (list_)
        list_->selectPage(currentPage_, pre + 1);
    refreshButtons();
}

bool RightToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (waitingForPaint_ && watched == window() && event->type() == QEvent::UpdateRequest) {
        waitingForPaint_ = false;
        watched->removeEventFilter(this);
        // A row marked between this paint and the next turn waits for the next
        // paint: it may be the page left by a switch that this paint does not show.
        QTimer::singleShot(0, this, [this] {
            if (!waitingForPaint_)
                renderStale();
        });
    }
    if (watched == counterPanel_ && event->type() == QEvent::MouseButtonPress && list_) {
        if (listShown_) {
            hideList();
        } else {
            if (factory_) {
                list_->updateItem(currentPage_, 1);
                refreshLater(currentPage_);
            }
            showList();
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void RightToolBar::showList() {
    listShown_ = true;
    slide_->stop();
    if (list_->isHidden())
        list_->show();
    const int right = screen_.left() + screen_.width() - 1;
    const int top = list_->frameGeometry().top();
    slide_->setStartValue(QPoint(right, top));
    slide_->setEndValue(QPoint(right - list_->width(), top));
    slide_->start();
    sendUsageEvent(kListShownEvent);
}

void RightToolBar::hideList() {
    listShown_ = false;
    slide_->stop();
    const int right = screen_.left() + screen_.width() - 1;
    const int top = list_->frameGeometry().top();
    slide_->setStartValue(QPoint(right - list_->width(), top));
    slide_->setEndValue(QPoint(right + 1, top));
    slide_->start();
}

void RightToolBar::onActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action) {
    if (!listShown_ || !list_)
        return;
    if (topic != FolioEnum::TopicPage || action == FolioEnum::ActionPreviousPage ||
        action == FolioEnum::ActionNextPage)
        hideList();
}

void RightToolBar::onListChanged(int current, int pre, ThumbnailItme* item, FolioEnum::ItemAction action) {
    if (action == FolioEnum::ItemSelected) {
        emit itemChanged(current, pre, FolioEnum::ItemSelected);
        currentPage_ = item->index();
    } else if (action == FolioEnum::ItemRemoved) {
        --pageCount_;
        currentPage_ = item->index();
        emit itemChanged(current, pre, FolioEnum::ItemRemoved);
    }
    refreshButtons();
}

QPixmap ViewThumbnailFactory::thumbnail(int page, const QSize& size) {
    GraphicsScene* scene = PageManager::instance()->sceneAt(page);
    return scene ? scene->renderPixmap(size) : QPixmap();
}
