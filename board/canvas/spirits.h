#pragma once
// Spirits: the drawn objects of a vector page. A stroke spirit keeps its input
// samples and the shapes built from the ink engine's output; an eraser spirit
// keeps its centres and the shapes its eraser swept. Each carries an id, a
// visibility flag and the transforms that undo and redo switch.
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "board/canvas/geometry.h"
#include "board/canvas/ink_engine.h"
#include "board/canvas/ink_point.h"
#include "board/canvas/transforms.h"

namespace VirtualCanvas {

class CSpirit {
 public:
    virtual ~CSpirit() = default;
    virtual CSpirit* self() { return this; }

    void setId(const std::string& id) { id_ = id; }
    const std::string& id() const { return id_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Each element holds a CTranslateMatrix, CScaleMatrix or CRotateMatrix.
    std::vector<boost::any> transforms() const { return transforms_; }
    std::vector<boost::any>& transformList() { return transforms_; }
    void addTransform(const boost::any& t) { transforms_.push_back(t); }

 private:
    std::string id_;
    std::vector<boost::any> transforms_;
    bool visible_ = true;
};

class CStrokeSpirit : public CSpirit {
 public:
    ~CStrokeSpirit() override { graphs_.clear(); }

    // The output points for one sample; the engine's code goes to engineResult.
    virtual std::vector<InkPoint> processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                               int& engineResult);
    // Builds the spirit's shapes from output points; false when there are none.
    virtual bool buildGraphs(std::vector<InkPoint> points);

    const CGraphList& graphs() const { return graphs_; }
    void addInput(const InkPoint& p) { input_.push_back(p); }
    const std::vector<InkPoint>& inputPoints() const { return input_; }
    std::vector<InkPoint>& inputList() { return input_; }

 protected:
    CGraphList graphs_;

 private:
    std::vector<InkPoint> input_;
};

// Brush, pencil and pen strokes: the engine output only, with the end mark on
// the last output point of a finished stroke.
class CMaoStrokeSpirit : public CStrokeSpirit {
 public:
    std::vector<InkPoint> processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                       int& engineResult) override;
};

class CPencilStrokeSpirit : public CStrokeSpirit {
 public:
    std::vector<InkPoint> processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                       int& engineResult) override;
};

class CPenStrokeSpirit : public CStrokeSpirit {
 public:
    std::vector<InkPoint> processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                       int& engineResult) override;
};

// Fountain pen and nib: the engine returns closed contours.
class CEllipseStrokeSpirit : public CStrokeSpirit {
 public:
    std::vector<InkPoint> processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                       int& engineResult) override;
    bool buildGraphs(std::vector<InkPoint> points) override;
};

class CEraseSpirit : public CStrokeSpirit {
 public:
    virtual void addCentre(const InkPoint& point, bool last);
    virtual bool buildEraseGraphs() { return false; }
    std::pair<float, float> lastCentre() const;
    const std::vector<std::pair<float, float>>& centres() const { return centres_; }

 protected:
    std::vector<std::pair<float, float>> centres_;
};

class CRectEraseSpirit : public CEraseSpirit {
 public:
    CRectEraseSpirit(float width, float height) : size_(width, height) {}
    bool buildEraseGraphs() override;

 private:
    SizeF size_;
};

class CRoundRectEraseSpirit : public CEraseSpirit {
 public:
    CRoundRectEraseSpirit(float width, float height, float radius) : size_(width, height), radius_(radius) {}
    bool buildEraseGraphs() override;

 private:
    SizeF size_;
    float radius_;
};

// The stroke class a brush type creates (1 pencil, 2 and 4 fountain pen,
// 3 brush, 5 pen); null for any other value.
CStrokeSpirit* newStrokeSpirit(int brushType);

}  // namespace VirtualCanvas
