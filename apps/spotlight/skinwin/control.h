#pragma once
// The controls of a skin: Control, Label, Button and the two layouts. A control knows
// its attributes, its place (computed by the layout) and how to paint itself; the
// PaintManager owns the tree.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <memory>
#include <vector>

#include "apps/spotlight/skinwin/image_attr.h"

class QPainter;

namespace skinwin {

class PaintManager;

enum class ControlKind { Control, Label, Button, HorizontalLayout, VerticalLayout };

class Control {
 public:
  explicit Control(ControlKind kind) : kind_(kind) {}
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind kind() const { return kind_; }
  bool isLayout() const {
    return kind_ == ControlKind::HorizontalLayout || kind_ == ControlKind::VerticalLayout;
  }
  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  Control* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
  Control* addChild(std::unique_ptr<Control> child);

  // Shown only when both the control's own and its internal visibility are on; hiding
  // a layout switches its children's internal visibility off (and showing it, back on).
  bool isVisible() const { return visible_ && internVisible_; }
  bool ownVisible() const { return visible_; }  // the control's own flag alone
  void setVisible(bool visible);
  void setInternVisible(bool visible);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // A floating control sits at its fixed position in its parent, with its fixed size.
  bool isFloat() const { return float_; }
  void setFloat(bool on);
  QPoint fixedXY() const { return fixedXY_; }
  void setFixedXY(const QPoint& xy);
  int fixedWidth() const { return fixedWidth_; }    // 0: from the layout
  int fixedHeight() const { return fixedHeight_; }  // 0: from the layout
  void setFixedWidth(int width);
  void setFixedHeight(int height);
  QMargins padding() const { return padding_; }  // outer margin in a layout
  void setPadding(const QMargins& padding);
  QMargins inset() const { return inset_; }      // inner margin of a layout
  int childPadding() const { return childPadding_; }

  QString bkImage() const { return bkImage_; }
  void setBkImage(const QString& attr);
  QRgb bkColor() const { return bkColor_; }  // 0: none
  void setBkColor(QRgb argb);
  QString text() const { return text_; }
  void setText(const QString& text);
  QRgb textColor() const { return textColor_; }
  void setTextColor(QRgb argb);
  int font() const { return font_; }  // font id of the skin, -1 the default
  QString normalImage() const { return normalImage_; }
  QString hotImage() const { return hotImage_; }
  QString pushedImage() const { return pushedImage_; }
  QString disabledImage() const { return disabledImage_; }

  // The skin attribute by its name (also "pos", "padding", "visible", ...); false for
  // an unknown name or a malformed value, which change nothing.
  bool setAttribute(const QString& name, const QString& value);

  // Where the last layout put it (window pixels).
  QRect pos() const { return pos_; }

  // Button states the window's pointer handling sets.
  bool isHot() const { return hot_; }
  bool isPushed() const { return pushed_; }
  void setHot(bool hot);
  void setPushed(bool pushed);

  // Lays the control out in `rect` (its children too).
  void layout(const QRect& rect);
  void paint(QPainter& painter, const QRect& dirty);
  // The deepest visible control under the point, this one or null.
  Control* controlAt(const QPoint& point);
  // This one or a descendant by name.
  Control* find(const QString& name);

  void invalidate();

 private:
  friend class PaintManager;
  void attach(PaintManager* manager);
  void relayout();
  void paintImage(QPainter& painter, const QString& attr);
  void layoutChildren(const QRect& inner);

  ControlKind kind_;
  QString name_;
  PaintManager* manager_ = nullptr;
  Control* parent_ = nullptr;
  std::vector<std::unique_ptr<Control>> children_;

  bool visible_ = true;
  bool internVisible_ = true;
  bool enabled_ = true;
  bool float_ = false;
  QPoint fixedXY_;
  int fixedWidth_ = 0;
  int fixedHeight_ = 0;
  QMargins padding_;
  QMargins inset_;
  int childPadding_ = 0;

  QString bkImage_;
  QRgb bkColor_ = 0;
  QString text_;
  QRgb textColor_ = 0xFF000000;
  int font_ = -1;
  int align_ = -1;  // Qt::Alignment; -1 the kind's default
  QMargins textPadding_;
  QRgb borderColor_ = 0;
  int borderSize_ = 0;
  bool multiline_ = false;
  QString normalImage_;
  QString hotImage_;
  QString pushedImage_;
  QString disabledImage_;

  bool hot_ = false;
  bool pushed_ = false;
  QRect pos_;
};

// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB"; false when malformed.
bool parseColor(const QString& text, QRgb* argb);

}  // namespace skinwin
