#pragma once
// Qt images as the desktop helpers' image record, e.g. to save a screen grab
// with cm_save_bitmap_file.
#include "common/desktop/cm_bitmap.h"

class QImage;

// Pixels as 0xAARRGGBB, not premultiplied, top row first. A null image gives an
// empty record.
CCmImage cm_image_from_qimage(const QImage& image);
