// Which X input devices are a tablet's pointers: as Qt's X plugin takes them.
#include <gtest/gtest.h>

#include <string>

#include "platform/x11/pen_watch.h"

namespace {

TEST(TabletDevice, TakenByNameAndPressureAsQtTakesThem) {
  struct Case {
    const char* name;
    bool axes;  // absolute X, Y and pressure
    bool tablet;
  };
  for (const Case& c : {
           Case{"Wacom Intuos Pro M Pen stylus", true, true},
           Case{"Wacom Intuos Pro M Pen stylus", false, false},
           Case{"Wacom Intuos Pro M Pen eraser", false, true},
           Case{"Wacom Intuos Pro M Pen cursor", false, true},
           Case{"Wacom Intuos Pro M Finger touch", true, false},
           Case{"Wacom Intuos Pro M Pad pad", false, false},
           Case{"Wacom One Pen Tablet", true, true},
           Case{"Wacom One Touch Tablet", true, false},
           Case{"HID 256c:006d Pen", true, true},
           Case{"ELAN Touchscreen", true, false},
           Case{"Cursor Controls Trackball", false, false},
           Case{"aiptek pen XTEST pointer", false, true},
           Case{"WALTOP International Corp. Slim Tablet", false, true},
           Case{"UC-Logic Tablet", true, true},
           Case{"UC-Logic Tablet", false, false},
           Case{"UGEE 1910", false, true},
           Case{"Virtual core XTEST pointer", false, false},
           Case{"Logitech USB Optical Mouse", false, false},
       }) {
    EXPECT_EQ(platform::is_tablet_device(c.name, c.axes, c.axes, c.axes), c.tablet) << c.name << (c.axes ? " with" : " without") << " pressure";
  }
  // All three axes make a tablet, not two of them.
  EXPECT_FALSE(platform::is_tablet_device("HID 256c:006d Pen", true, true, false));
}

}  // namespace
