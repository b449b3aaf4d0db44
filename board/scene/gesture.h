#pragma once
// Turns the board view's touch events into one of three gestures, decided by
// the number of fingers when the gesture starts: one finger draws, two pinch,
// three or more pan. Positions are viewport pixels, times milliseconds.
#include <cstdint>
#include <functional>
#include <vector>

class QTouchEvent;

namespace gesture {

enum State { Begin = 1, Moving = 2, Finished = 4, Cancelled = 8, Other = 99 };
enum Kind { Draw = 0, Pan = 1, Pinch = 2 };
enum PointState { PointMoved = 2, PointReleased = 8 };

struct TouchRecord {
    TouchRecord() = default;
    TouchRecord(int id_, double x_, double y_, int time_ = 0, int state_ = PointMoved)
        : id(id_), x(x_), y(y_), time(time_), state(state_) {}
    static TouchRecord centroid(double x, double y) { return TouchRecord(-1, x, y); }

    int id = -1;
    double x = 0;
    double y = 0;
    int time = 0;
    int state = PointMoved;
};

struct Input {
    uint32_t timestamp = 0;
    int kind = Draw;
    int state = Other;
    bool reset = false;
    bool multiTouch = false;
    uint32_t elapsed = 1;
    std::vector<TouchRecord> touches;
    TouchRecord centroid;
    double distance = 0;
    double ratio = 1.0;
    double dx = 0;
    double dy = 0;
    QTouchEvent* event = nullptr;  // valid during the call only
};

class Recognizer {
 public:
    using PanHandler = std::function<void(double distance, double dx, double dy, const Input&)>;
    using PinchHandler =
        std::function<void(double scale, double distance, double dx, double dy, double cx, double cy, const Input&)>;
    using TouchHandler = std::function<void(QTouchEvent*)>;

    void setThreshold(int ms) { threshold_ = ms; }
    int threshold() const { return threshold_; }
    void setPanHandler(PanHandler h) { pan_ = std::move(h); }
    void setPinchHandler(PinchHandler h) { pinch_ = std::move(h); }
    void setTouchHandler(TouchHandler h) { touch_ = std::move(h); }

    // Completes the input (centroid, elapsed time, distance, kind, ratio) and
    // hands it to the gesture's handler once the gesture may be dispatched.
    void feed(Input& in);
    void reset();

    int kind() const { return kind_; }
    double pinchScale() const { return pinchScale_; }

 private:
    void dispatch(Input& in);

    int kind_ = Draw;
    Input start_;
    Input twoStart_;
    bool hasStart_ = false;
    bool hasTwoStart_ = false;
    bool hasLast_ = false;
    Input last_;
    double pinchScale_ = 1.0;
    int threshold_ = 0;
    PanHandler pan_;
    PinchHandler pinch_;
    TouchHandler touch_;
};

}  // namespace gesture
