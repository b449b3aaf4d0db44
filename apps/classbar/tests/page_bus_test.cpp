// Taps on the real toolbar page, seen on the wire: the toolbar's own bus client
// publishes through a private kbusd to a hand-driven peer on the pen state and usage
// topics.
#include <QColor>

#include "apps/classbar/tests/page_bus_support.h"

using namespace tbtest;

namespace {

std::string usageText(const std::string& eventId, const std::string& oid) {
  return "{\"type\":\"trigger\",\"eventid\":\"" + eventId +
         "\",\"moduleid\":\"00000004\",\"ext\":\"\",\"oid\":\"" + oid + "\"}";
}

bool marked(QQuickWindow* dlg, const char* name) {
  QQuickItem* entry = item(dlg, name);
  return entry && entry->property("marked").toBool();
}

void changeTo(int id) {
  QCoreApplication::postEvent(&WndController::instance(), new CtrlWndChangedEvent(id, 0, "", ""));
  settle();
}

QQuickWindow* openPenDialog(QQuickWindow* root) {
  click(item(root, "btnPen"));
  waitUntil([&] { return openDialog(root) && openDialog(root)->isVisible(); });
  QQuickWindow* dlg = openDialog(root);
  return dlg && dlg->objectName() == "dlgPen" ? dlg : nullptr;
}

class PageBusTest : public PageOnBusSuite {
 protected:
  void SetUp() override {
    PageOnBusSuite::SetUp();
    if (HasFatalFailure()) return;
    root = bus->root;
  }

  QQuickWindow* root = nullptr;
};

}  // namespace

// Nothing watched in front: the taps set the overlay's pen.
TEST_F(PageBusTest, PenTapsPublishThePenStateAndUsage) {
  ASSERT_EQ(WndController::instance().ctrlWndId(), 32);
  QMetaObject::invokeMethod(root, "switchTools", Q_ARG(QVariant, "select"));
  QMetaObject::invokeMethod(root, "destroyChildDlg");
  bus->drain();

  click(item(root, "btnPen"));
  settle();
  auto got = bus->until(kToolbarStateTopic);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].topic, kUsageTopic);
  EXPECT_NE(got[0].data.find("\"eventid\":\"0000000B\""), std::string::npos) << got[0].data;
  EXPECT_EQ(got[1].data.find("{\"directives\":\"pen\","), 0u) << got[1].data;
  EXPECT_FALSE(openDialog(root));

  QQuickWindow* pen = openPenDialog(root);
  ASSERT_TRUE(pen);
  QQuickItem* orange = item(pen, "ff8b00");
  ASSERT_TRUE(orange);
  EXPECT_EQ(orange->property("color").value<QColor>(), QColor("#ff8b00"));
  bus->drain();
  click(orange);
  settle();
  got = bus->until(kToolbarStateTopic);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].topic, kUsageTopic);
  EXPECT_EQ(got[0].type, "datacollect");
  EXPECT_EQ(got[0].data, usageText("0000009A", "#ff8b00"));
  EXPECT_EQ(got[1].type, "toolbar");
  EXPECT_EQ(got[1].msgType, "0064");
  EXPECT_EQ(got[1].sourceId, "toolbar");
  EXPECT_EQ(got[1].data, kOrangePenState);

  click(item(pen, "t2"));
  settle();
  got = bus->until(kToolbarStateTopic);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data, usageText("00000024", ""));
  EXPECT_NE(got[1].data.find("\"thicknessIndex\":2,\"thickness\":5.000000,\"color\":16747264"),
            std::string::npos)
      << got[1].data;
  EXPECT_TRUE(pen->isVisible());
  EXPECT_TRUE(marked(pen, "ff8b00"));
  EXPECT_TRUE(marked(pen, "t2"));
  EXPECT_FALSE(marked(pen, "ff1c1c"));
  EXPECT_FALSE(marked(pen, "t1"));
}

// The whiteboard in front: its own pen (white at first) changes, the overlay's stays.
TEST_F(PageBusTest, OnTheBoardTheBoardsPenChanges) {
  changeTo(32);
  const PenEraserState overlay = WndController::instance().penEraserStateCopy();
  bus->drain();

  changeTo(0);  // the board's first view selects the pen and publishes its state
  auto got = bus->until(kToolbarStateTopic);
  ASSERT_FALSE(got.empty());
  EXPECT_NE(got.back().data.find("\"color\":16777215,\"colorWeb\":\"#ffffff\""), std::string::npos)
      << got.back().data;

  // The dialog marks what the native side reports for the board, not the last tap.
  QQuickWindow* pen = openPenDialog(root);
  ASSERT_TRUE(pen);
  EXPECT_TRUE(marked(pen, "ffffff"));
  EXPECT_TRUE(marked(pen, "t1"));
  bus->drain();
  click(item(pen, "67a6ff"));
  settle();
  got = bus->until(kToolbarStateTopic);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data, usageText("0000009A", "#67a6ff"));
  EXPECT_NE(got[1].data.find("\"thicknessIndex\":1,\"thickness\":3.000000,\"color\":6792959,"
                             "\"colorWeb\":\"#67a6ff\""),
            std::string::npos)
      << got[1].data;

  changeTo(32);
  const PenEraserState after = WndController::instance().penEraserStateCopy();
  EXPECT_EQ(after.color, overlay.color);
  EXPECT_EQ(after.colorWeb, overlay.colorWeb);
  EXPECT_EQ(after.thicknessIndex, overlay.thicknessIndex);
}
