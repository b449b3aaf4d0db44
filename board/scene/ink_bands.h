#pragma once
// A page's finished strokes drawn into a picture by several threads side by
// side, each over bands of the picture's rows, for a picture that has to be
// ready at once (a page shown that the view keeps no picture of).
#include <QList>
#include <QPainter>
#include <QTransform>

class GraphicsStrokeItem;
class QImage;

// Draws `strokes` (visible stroke groups of one page, in stacking order) into
// `image` as seen through `view`, exactly as painting them one after the other
// would, with up to `threads` threads. The items are read on the calling
// thread only; the other threads fill outlines that no one changes meanwhile.
// False, with nothing drawn, where a stroke holds something other than outlines.
bool drawStrokesInBands(QImage& image, const QList<GraphicsStrokeItem*>& strokes, const QTransform& view,
                        QPainter::RenderHints hints, int threads);
