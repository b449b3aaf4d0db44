#pragma once
// Pan, zoom and rotation records. The model only records them and switches
// them on and off with undo and redo; it never applies them to points.
namespace VirtualCanvas {

class CTranslateMatrix {
 public:
    CTranslateMatrix() = default;
    CTranslateMatrix(float dx, float dy) : dx_(dx), dy_(dy) {}
    float dx() const { return dx_; }
    float dy() const { return dy_; }
    bool isActive() const { return active_; }
    void setActive(bool a) { active_ = a; }

 private:
    bool active_ = true;
    float dx_ = 0, dy_ = 0;
};

class CScaleMatrix {
 public:
    CScaleMatrix() = default;
    CScaleMatrix(float sx, float sy) : sx_(sx), sy_(sy) {}
    float sx() const { return sx_; }
    float sy() const { return sy_; }
    float cx() const { return cx_; }
    float cy() const { return cy_; }
    void setCentre(float x, float y) {
        cx_ = x;
        cy_ = y;
    }
    bool isActive() const { return active_; }
    void setActive(bool a) { active_ = a; }

 private:
    bool active_ = true;
    float cx_ = 0, cy_ = 0, sx_ = 1, sy_ = 1;
};

class CRotateMatrix {
 public:
    CRotateMatrix() = default;
    explicit CRotateMatrix(float angle) : angle_(angle) {}
    float angle() const { return angle_; }
    bool isActive() const { return active_; }
    void setActive(bool a) { active_ = a; }

 private:
    bool active_ = true;
    float angle_ = 0;
};

}  // namespace VirtualCanvas
