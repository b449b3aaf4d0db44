#pragma once
// The pixels of a window's picture that show without a compositing manager, as the
// rectangles of an X shape (platform/x11/visible_shape.h).
#include <QImage>
#include <QPoint>

#include <vector>

#include "platform/x11/visible_shape.h"

namespace platform {

// The pixels of `image` at least `min_alpha` opaque, as runs per row, rows with the same
// runs merged into one rectangle; moved by `offset` (where the image lies in the window).
std::vector<ShapeRect> shown_region(const QImage& image, int min_alpha, QPoint offset = QPoint());

}  // namespace platform
