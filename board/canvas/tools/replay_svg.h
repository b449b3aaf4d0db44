#pragma once
// Replaying recorded pen samples through the canvas facade and drawing the
// shapes it returns as an SVG picture, the way the board's scene draws them.
#include <cstdint>
#include <string>
#include <vector>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/geometry.h"

struct ReplaySample {
    float x = 0;
    float y = 0;
    int id = 0;
    int status = 1;  // below 1: the stroke's last sample; 2 asks for point status 2
    int64_t time = 0;
};

// Reads "x, y, point id, status, time, pressure" lines; a first line that
// does not start with a number is a header.
bool readReplaySamples(const std::string& path, std::vector<ReplaySample>& out, std::string& error);

class ReplayPicture {
 public:
    ReplayPicture() = default;
    void setSize(float w, float h) {
        width_ = w;
        height_ = h;
    }
    // Every shape of the list, filled.
    void add(const VirtualCanvas::CGraphList& graphs);
    std::size_t shapeCount() const { return elements_.size(); }
    std::string svg() const;

 private:
    float width_ = 0;
    float height_ = 0;
    std::vector<std::string> elements_;
};

// Creates a page of the given size, sets the pen, and sends every sample as a
// PenPoint command; draws the shapes of every spirit that comes back.
bool replaySamples(CanvasFacade& facade, const std::vector<ReplaySample>& samples, int brush, float width,
                   float pageW, float pageH, ReplayPicture& picture, std::string& error);
