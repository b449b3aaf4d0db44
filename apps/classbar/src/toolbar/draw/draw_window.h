#pragma once
// The annotation overlay's window: frameless, translucent, on top, full screen, with
// one graphics view. Its native id is the anchor of the toolbar's other windows
// (owner of the toolbar's page and of the writing board, parent of the slide-show
// buttons). It refuses to close. Mouse input passes through to the programs
// below (an empty input region) until the overlay is given a drawing tool.
#include <QGraphicsView>
#include <QMainWindow>

class DrawWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit DrawWindow(QWidget* parent = nullptr);
  ~DrawWindow() override;

  QGraphicsView* graphicsView() const { return view_; }
  // Whether mouse input is left to the programs below.
  void setPassThrough(bool on);
  bool passThrough() const { return passThrough_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QGraphicsView* view_ = nullptr;
  bool passThrough_ = true;
};
