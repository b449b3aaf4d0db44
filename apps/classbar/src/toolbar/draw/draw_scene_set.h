#pragma once
// The pages of one kind of annotated window, numbered from 1; page 1 always
// exists. The set owns its pages.
#include <QMap>
#include <QPointF>

#include <string>

class DrawScene;
class QGraphicsPathItem;

class DrawSceneSet {
 public:
  explicit DrawSceneSet(std::string key);
  ~DrawSceneSet();
  DrawSceneSet(const DrawSceneSet&) = delete;
  DrawSceneSet& operator=(const DrawSceneSet&) = delete;

  const std::string& key() const { return key_; }
  int currentPage() const { return currentPage_; }
  DrawScene* currentScene() const;
  const QMap<int, DrawScene*>& pages() const { return pages_; }
  bool holds(const DrawScene* page) const;

  // Index 0 or less: nothing; a missing page is created.
  void gotoPage(int index);
  void nextPage();
  // Stops at page 1; a missing page is created.
  void prevPage();

  void addItem(QGraphicsPathItem* item, bool last);
  void eraseAt(const QPointF& point, bool last);
  // The current page's ink as one undo step.
  void clear();
  // Page 1 emptied with its history, every other page deleted, page 1 current.
  void clearPages();
  void reloadEraserItems();
  // Ends an erase gesture in progress and hides the eraser marker.
  void hideEraser();

 private:
  void createPage();

  int currentPage_ = 1;
  std::string key_;
  QMap<int, DrawScene*> pages_;
};
