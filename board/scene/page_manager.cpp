#include "board/scene/page_manager.h"

#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"

namespace {
const char* const kPageShown = "0000000D";
const char* const kPageAdded = "0000000E";
const char* const kPageDeleted = "00000010";
}  // namespace

QPixmap ShareThumbnailItem::render(float scale) const {
    GraphicsScene* scene = PageManager::instance()->sceneAt(pageIndex);
    return scene ? scene->renderPixmap(scale) : QPixmap();
}

QPixmap ShareThumbnailItem::smallPixmap() { return render(0.2f); }

QPixmap ShareThumbnailItem::largePixmap() { return render(0.5f); }

PageManager* PageManager::instance() {
    static PageManager manager;  // GUI thread only
    return &manager;
}

int PageManager::nextPage() {
    if (view_) {
        ++index_;
        if (index_ < view_->sceneCount()) {
            view_->switchToScene(index_);
            sendUsageEvent(kPageShown);
        } else {
            view_->addPage();
            index_ = view_->sceneCount() - 1;
            sendUsageEvent(kPageAdded);
        }
    }
    return index_;
}

int PageManager::previousPage() {
    if (index_ <= 0) return index_;
    if (view_) {
        --index_;
        view_->switchToScene(index_);
        sendUsageEvent(kPageShown);
    }
    return index_;
}

void PageManager::setCurrentIndex(const int& index) {
    index_ = index;
    if (view_) view_->switchToScene(index);
}

bool PageManager::deletePage(const int& pageIndex, int newCurrent) {
    if (!view_) return false;
    const GraphicsScene* victim = view_->sceneAt(pageIndex);
    std::string modelPage = victim ? victim->pageId() : std::string();
    const bool removed = view_->removeScene(pageIndex, index_, newCurrent);
    // Nothing reaches the page's vector page any more: its spirits go too.
    if (removed && !modelPage.empty()) sendCanvasMessage(ClearCanvas, &modelPage);
    // The stored index names the page actually shown.
    const int shown = view_->indexOfScene(view_->graphicsScene());
    index_ = shown >= 0 ? shown : newCurrent;
    sendUsageEvent(kPageDeleted);
    return removed;
}

GraphicsScene* PageManager::currentScene() const { return view_ ? view_->graphicsScene() : nullptr; }

GraphicsScene* PageManager::sceneAt(int index) const { return view_ ? view_->sceneAt(index) : nullptr; }

int PageManager::indexOfScene(GraphicsScene* scene) const { return view_ ? view_->indexOfScene(scene) : -1; }

std::vector<std::unique_ptr<ShareThumbnailItem>> PageManager::shareThumbnails() const {
    std::vector<std::unique_ptr<ShareThumbnailItem>> items;
    const int count = view_ ? view_->sceneCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ShareThumbnailItem>();
        item->pageNumber = i + 1;
        item->pageIndex = i;
        items.push_back(std::move(item));
    }
    return items;
}
