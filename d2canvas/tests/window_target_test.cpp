// The window target on a real X server: a frame is put into the window, the clear
// colour keeps its alpha, and a window that is gone asks for a new target.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "d2canvas/canvas.h"
#include "testsupport/x_session.h"

namespace {

class TestCanvas : public CD2Canvas {
 public:
  using CD2Canvas::m_hwndTarget;
};

// Reads the window's pixel (x, y) as 0xRRGGBB.
std::uint32_t WindowPixel(xcb_connection_t* c, xcb_window_t w, int x, int y) {
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, static_cast<std::int16_t>(x),
                       static_cast<std::int16_t>(y), 1, 1, ~0u),
      nullptr);
  if (!reply) return 0xdeadbeef;
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, xcb_get_image_data(reply), 4);
  std::free(reply);
  return pixel & 0xffffff;
}

TEST(D2WindowTargetTest, FramesReachTheWindowAndALostWindowAsksForANewTarget) {
  testsupport::XSession session;
  testsupport::XSessionOptions options;
  options.width = 320;
  options.height = 240;
  options.windowManager = false;
  ASSERT_TRUE(session.start(options)) << session.error();

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->black_pixel};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 100, 80, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
  xcb_map_window(c, window);
  xcb_flush(c);
  for (int i = 0; i < 100; ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (viewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  {
    TestCanvas canvas;
    ASSERT_EQ(canvas.CreateHwndRenderTarget(window, RECT{0, 0, 100, 80}), S_OK);
    ASSERT_EQ(canvas.CreateSolidColorBrush(D2D1::ColorF(0x00ff00)), S_OK);
    ASSERT_EQ(canvas.BeginDraw(), 0);
    EXPECT_EQ(canvas.Clear(0xff0000, 0.5f), 0);
    EXPECT_EQ(canvas.DrawRectangle(20, 20, 60, 60, 1, true), 0);
    ASSERT_EQ(canvas.EndDraw(), S_OK);
    // The target's image holds red at half alpha, premultiplied; the 24-bit window
    // shows its colour part.
    EXPECT_EQ(canvas.m_hwndTarget->Image().pixel(5, 5), 0x80800000u);
    EXPECT_EQ(WindowPixel(c, window, 5, 5), 0x800000u);
    EXPECT_EQ(WindowPixel(c, window, 40, 40), 0x00ff00u);
    EXPECT_EQ(WindowPixel(c, window, 95, 75), 0x800000u);

    EXPECT_EQ(canvas.ResizeRenderTarget(50, 40), S_OK);
    EXPECT_EQ(canvas.m_hwndTarget->GetPixelSize().width, 50u);

    xcb_destroy_window(c, window);
    xcb_flush(c);
    // A round trip: the server has destroyed the window before the frame.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    ASSERT_EQ(canvas.BeginDraw(), 0);
    canvas.Clear(0, 1.0f);
    EXPECT_EQ(canvas.EndDraw(), D2DERR_RECREATE_TARGET);

    // No such window: the creator fails with its error code.
    EXPECT_LT(canvas.CreateHwndRenderTarget(window, RECT{0, 0, 10, 10}), 0);
    EXPECT_EQ(canvas.GetErrorCode(), ErrorCreateRenderTarget);
  }
  EXPECT_EQ(D2DObject::LiveObjects(), 0);
  xcb_disconnect(c);
}

}  // namespace
