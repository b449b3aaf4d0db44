#pragma once
// The board's pages as the shell's page bar and the undo history see them:
// the current page index over the view's page list, navigation with its usage
// reports, deletion, and page thumbnails.
#include <memory>
#include <vector>

#include <QPixmap>

class GraphicsScene;
class GraphicsView;

class ThumbailItemInterface {
 public:
    virtual ~ThumbailItemInterface() = default;
    virtual QPixmap smallPixmap() = 0;
    virtual QPixmap largePixmap() = 0;

    int pageNumber = 0;  // 1-based, as shown to the user
    bool checked = false;  // chosen for sharing
    bool created = false;  // the share dialog has built its thumbnail
};

// A page's thumbnail; the page is looked up at every call, so the picture
// shows its current content (null once the page is gone).
class ShareThumbnailItem : public ThumbailItemInterface {
 public:
    QPixmap smallPixmap() override;
    QPixmap largePixmap() override;

    int pageIndex = 0;

 private:
    QPixmap render(float scale) const;
};

class PageManager {
 public:
    static PageManager* instance();

    void setView(GraphicsView* view) { view_ = view; }
    GraphicsView* view() const { return view_; }
    int nextPage();
    int previousPage();
    void setCurrentIndex(const int& index);
    bool deletePage(const int& pageIndex, int newCurrent);
    int currentIndex() const { return index_; }
    GraphicsScene* currentScene() const;
    GraphicsScene* sceneAt(int index) const;
    int indexOfScene(GraphicsScene* scene) const;
    std::vector<std::unique_ptr<ShareThumbnailItem>> shareThumbnails() const;

 private:
    PageManager() = default;

    GraphicsView* view_ = nullptr;
    int index_ = 0;
};
