#include "apps/classbar/src/toolbar/draw/draw_scene_set.h"

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_scene.h"

DrawSceneSet::DrawSceneSet(std::string key) : key_(std::move(key)) { createPage(); }

DrawSceneSet::~DrawSceneSet() { qDeleteAll(pages_); }

void DrawSceneSet::createPage() {
  pages_.insert(currentPage_, new DrawScene(DrawManager::instance().pageRect()));
}

DrawScene* DrawSceneSet::currentScene() const { return pages_.value(currentPage_); }

bool DrawSceneSet::holds(const DrawScene* page) const {
  for (const DrawScene* p : pages_)
    if (p == page) return true;
  return false;
}

void DrawSceneSet::gotoPage(int index) {
  if (index <= 0) return;
  currentPage_ = index;
  if (!pages_.contains(index)) createPage();
}

void DrawSceneSet::nextPage() { gotoPage(currentPage_ + 1); }

// The page before may never have been made (after a jump ahead): it is made then.
void DrawSceneSet::prevPage() {
  if (currentPage_ > 1) gotoPage(currentPage_ - 1);
}

void DrawSceneSet::addItem(QGraphicsPathItem* item, bool last) { currentScene()->addPathItem(item, last); }

void DrawSceneSet::eraseAt(const QPointF& point, bool last) { currentScene()->eraseAt(point, last); }

void DrawSceneSet::clear() { currentScene()->clearItems(true); }

void DrawSceneSet::clearPages() {
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it.key() == 1) {
      it.value()->clearItems(false);
      ++it;
    } else {
      delete it.value();
      it = pages_.erase(it);
    }
  }
  currentPage_ = 1;
}

void DrawSceneSet::reloadEraserItems() {
  for (DrawScene* page : pages_) page->reloadEraserItem();
}

void DrawSceneSet::hideEraser() {
  DrawScene* page = currentScene();
  page->commitErase();
  page->eraserItem()->setOpacity(0);
}
