#pragma once
// The paint manager of one skin window: loads the XML skin, owns the control tree,
// finds controls by name, caches the pictures, lays out and paints.
//
// A skin:
//   <Window size="576,280">
//     <Font id="0" name="微软雅黑" size="16" bold="true"/>
//     <VerticalLayout bkcolor="#FFFFFFFF" inset="20,20,20,20">
//       <Label name="lblTips" height="40" text="..." textcolor="#FF333333" font="0"/>
//       <Button name="btnOK" float="true" pos="200,200,300,240" normalimage="ok.png"/>
//     </VerticalLayout>
//   </Window>
// Controls: Control, Label, Button, HorizontalLayout, VerticalLayout. Pictures are
// found under the resource path (program folder + "skin/") unless the name is absolute.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "apps/spotlight/skinwin/control.h"

class QPainter;

namespace skinwin {

class PaintManager {
 public:
  // `invalidate` is called with each area that needs painting again (the window's
  // update()); null for a manager without a window.
  explicit PaintManager(std::function<void(const QRect&)> invalidate = nullptr);
  ~PaintManager();

  // Where skins and pictures are looked up, ending in "/". Default: program folder +
  // "skin/".
  static QString resourcePath();
  static void setResourcePath(const QString& path);

  // Loads a skin file (relative to the resource path) or skin text. False with the
  // reason in *error on a malformed skin; the previous tree stays.
  bool loadSkinFile(const QString& file, QString* error = nullptr);
  bool loadSkin(const QString& xml, QString* error = nullptr);

  Control* root() const { return root_.get(); }
  Control* findControl(const QString& name) const;
  QSize initialSize() const { return initialSize_; }
  QString caption() const { return caption_; }

  // The picture by its skin name, loaded once; null when it cannot be read (reported
  // once per name) and while it is being read in the background.
  const QImage* image(const QString& file);
  // Reads the picture on a thread of its own (a large one takes seconds on a busy
  // machine), then paints again; meanwhile its controls paint without it. Removing
  // the picture (removeImage, removeAllImages) stops the read, and a manager going
  // away stops the reads and waits the few milliseconds they take to give up.
  void preload(const QString& file);
  // Holds `picture` as the picture of that name, in place of reading its file.
  void setImage(const QString& file, const QImage& picture);
  void removeImage(const QString& file);
  void removeAllImages();
  int cachedImages() const { return static_cast<int>(images_.size()); }

  QFont font(int id) const;

  void needLayout();
  // Lays the tree out over the client size when something changed since the last time.
  void layoutIfNeeded(const QSize& client);
  void layout(const QSize& client);
  bool layoutPending() const { return layoutPending_; }
  void paint(QPainter& painter, const QRect& dirty);
  void invalidate(const QRect& area);
  void invalidateAll();

  // The deepest visible control under the point.
  Control* controlAt(const QPoint& point) const;

 private:
  std::function<void(const QRect&)> invalidate_;
  std::unique_ptr<Control> root_;
  QSize initialSize_;
  QSize client_;
  QString caption_;
  std::map<int, QFont> fonts_;
  QHash<QString, QImage> images_;
  QSet<QString> missingReported_;
  QSet<QString> preloading_;
  QObject context_;  // the background reads' way back to this thread
  struct Reader {
    QString file;
    std::shared_ptr<std::atomic<bool>> stop;  // set on this thread: the picture is not wanted
    std::thread thread;
  };
  void stopReaders(const QString& file);  // all of them for an empty name
  std::vector<Reader> readers_;
  bool layoutPending_ = true;
};

}  // namespace skinwin
