// The eraser dialog of the real page: sizes and slide-to-clear by the window in front.
#include "apps/classbar/tests/page_support.h"

using namespace tbtest;

namespace {

QQuickWindow* openEraser(QQuickWindow* root) {
  QMetaObject::invokeMethod(root, "destroyChildDlg");
  QMetaObject::invokeMethod(root, "switchTools", Q_ARG(QVariant, "eraser"));
  click(item(root, "btnEraser"));
  waitUntil([&] { return openDialog(root) && openDialog(root)->isVisible(); });
  return openDialog(root);
}

void changeTo(int id) {
  QCoreApplication::postEvent(&WndController::instance(), new CtrlWndChangedEvent(id, 0, "", ""));
  settle();
}

// Drags the knob from the start to `fraction` of the slide and lets it go.
void slide(QQuickWindow* dlg, double fraction) {
  QQuickItem* track = item(dlg, "slideClear");
  QQuickItem* knob = item(dlg, "slideKnob");
  ASSERT_TRUE(track && knob);
  const QPointF start = knob->mapToScene(QPointF(knob->width() / 2, knob->height() / 2));
  const QPointF end = track->mapToScene(
      QPointF(knob->width() / 2 + (track->width() - knob->width()) * fraction, track->height() / 2));
  QTest::mousePress(dlg, Qt::LeftButton, Qt::NoModifier, start.toPoint());
  for (int i = 1; i <= 10; ++i)
    QTest::mouseMove(dlg, (start + (end - start) * (i / 10.0)).toPoint());
  QTest::mouseRelease(dlg, Qt::LeftButton, Qt::NoModifier, end.toPoint());
  settle();
}

std::vector<Sent> sharedSince(size_t mark) {
  std::vector<Sent> out;
  auto all = queued();
  for (size_t i = mark; i < all.size(); ++i)
    if (all[i].topic == kSharedTopic && all[i].data.find("ctrlWndChanged") == std::string::npos &&
        all[i].data.find("SetBoardVisible") == std::string::npos)
      out.push_back(all[i]);
  return out;
}

}  // namespace

TEST(EraserPageTest, BigEraserThenSlideToClearByWindowInFront) {
  FreshPage page(120);  // scale 1.25
  QQuickWindow* root = page.root;
  QQuickWindow* dlg = openEraser(root);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->objectName(), "dlgEraser");
  size_t mark = queued().size();
  click(item(dlg, "e2"));
  settle();
  const float s = WndController::instance().dpiScale();
  const PenEraserState state = WndController::instance().penEraserStateCopy();
  EXPECT_EQ(state.eraserWidth, static_cast<int>(s * 115.0f));
  EXPECT_EQ(state.eraserHeight, static_cast<int>(s * 137.0f));
  EXPECT_EQ(state.eraserIndex, 2);
  auto all = queued();
  ASSERT_GT(all.size(), mark);
  EXPECT_NE(all.back().data.find("\"directives\":\"eraser\""), std::string::npos);
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));  // a size press closes it

  changeTo(0);
  dlg = openEraser(root);
  ASSERT_TRUE(dlg);
  mark = queued().size();
  slide(dlg, 0.5);  // short of the end: nothing
  EXPECT_TRUE(sharedSince(mark).empty());
  slide(dlg, 1.0);
  auto shared = sharedSince(mark);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].type, "toolbar");
  EXPECT_EQ(shared[0].data, "{\"directives\":\"clear\",\"arg\":{}}");
  EXPECT_EQ(root->property("currentTool").toString(), "pen");
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));

  changeTo(1);
  dlg = openEraser(root);
  ASSERT_TRUE(dlg);
  mark = queued().size();
  slide(dlg, 1.0);
  shared = sharedSince(mark);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].type, "ebook");
  EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
}
