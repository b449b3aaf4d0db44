#include "apps/spotlight/skinwin/control.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

#include "apps/spotlight/skinwin/paint_manager.h"

namespace skinwin {

bool parseColor(const QString& text, QRgb* argb) {
  QString hex = text.trimmed();
  if (hex.startsWith(QLatin1Char('#')))
    hex = hex.mid(1);
  else if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    hex = hex.mid(2);
  else
    return false;
  if (hex.size() != 6 && hex.size() != 8) return false;
  bool ok = false;
  uint value = hex.toUInt(&ok, 16);
  if (!ok) return false;
  if (hex.size() == 6) value |= 0xFF000000u;
  *argb = value;
  return true;
}

namespace {

bool parseBool(const QString& text, bool* value) {
  if (text == QLatin1String("true")) {
    *value = true;
    return true;
  }
  if (text == QLatin1String("false")) {
    *value = false;
    return true;
  }
  return false;
}

bool parseInt(const QString& text, int* value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (ok) *value = v;
  return ok;
}

bool parseMargins(const QString& text, QMargins* margins) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return false;
  int v[4];
  for (int i = 0; i < 4; ++i)
    if (!parseInt(parts[i], &v[i])) return false;
  *margins = QMargins(v[0], v[1], v[2], v[3]);
  return true;
}

}  // namespace

Control* Control::addChild(std::unique_ptr<Control> child) {
  child->parent_ = this;
  child->attach(manager_);
  child->setInternVisible(isVisible());
  children_.push_back(std::move(child));
  relayout();
  return children_.back().get();
}

void Control::attach(PaintManager* manager) {
  manager_ = manager;
  for (auto& child : children_) child->attach(manager);
}

void Control::relayout() {
  if (manager_) manager_->needLayout();
}

void Control::invalidate() {
  if (manager_) manager_->invalidate(pos_);
}

void Control::setVisible(bool visible) {
  if (visible_ == visible) return;
  const bool was = isVisible();
  visible_ = visible;
  for (auto& child : children_) child->setInternVisible(isVisible());
  if (was != isVisible()) relayout();
}

void Control::setInternVisible(bool visible) {
  const bool was = isVisible();
  internVisible_ = visible;
  for (auto& child : children_) child->setInternVisible(isVisible());
  if (was != isVisible()) relayout();
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) hot_ = pushed_ = false;
  invalidate();
}

void Control::setFloat(bool on) {
  float_ = on;
  relayout();
}

void Control::setFixedXY(const QPoint& xy) {
  if (fixedXY_ == xy) return;
  fixedXY_ = xy;
  relayout();
}

void Control::setFixedWidth(int width) {
  if (width < 0 || fixedWidth_ == width) return;
  fixedWidth_ = width;
  relayout();
}

void Control::setFixedHeight(int height) {
  if (height < 0 || fixedHeight_ == height) return;
  fixedHeight_ = height;
  relayout();
}

void Control::setPadding(const QMargins& padding) {
  padding_ = padding;
  relayout();
}

void Control::setBkImage(const QString& attr) {
  if (bkImage_ == attr) return;
  bkImage_ = attr;
  invalidate();
}

void Control::setBkColor(QRgb argb) {
  if (bkColor_ == argb) return;
  bkColor_ = argb;
  invalidate();
}

void Control::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  invalidate();
}

void Control::setTextColor(QRgb argb) {
  textColor_ = argb;
  invalidate();
}

void Control::setHot(bool hot) {
  if (hot_ == hot) return;
  hot_ = hot;
  invalidate();
}

void Control::setPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  invalidate();
}

bool Control::setAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("name")) {
    name_ = value;
  } else if (name == QLatin1String("float")) {
    bool on = false;
    if (!parseBool(value, &on)) return false;
    setFloat(on);
  } else if (name == QLatin1String("pos")) {
    // "l,t,r,b": the fixed position and, where r > l or b > t, the fixed size.
    QRect r;
    if (!parseLtrb(value, &r)) return false;
    setFixedXY(r.topLeft());
    if (r.width() > 0) setFixedWidth(r.width());
    if (r.height() > 0) setFixedHeight(r.height());
  } else if (name == QLatin1String("width") || name == QLatin1String("height")) {
    int v = 0;
    if (!parseInt(value, &v) || v < 0) return false;
    name == QLatin1String("width") ? setFixedWidth(v) : setFixedHeight(v);
  } else if (name == QLatin1String("padding")) {
    QMargins m;
    if (!parseMargins(value, &m)) return false;
    setPadding(m);
  } else if (name == QLatin1String("inset")) {
    QMargins m;
    if (!parseMargins(value, &m)) return false;
    inset_ = m;
    relayout();
  } else if (name == QLatin1String("childpadding")) {
    int v = 0;
    if (!parseInt(value, &v)) return false;
    childPadding_ = v;
    relayout();
  } else if (name == QLatin1String("bkimage")) {
    setBkImage(value);
  } else if (name == QLatin1String("bkcolor")) {
    QRgb c = 0;
    if (!parseColor(value, &c)) return false;
    setBkColor(c);
  } else if (name == QLatin1String("text")) {
    setText(value);
  } else if (name == QLatin1String("textcolor")) {
    QRgb c = 0;
    if (!parseColor(value, &c)) return false;
    setTextColor(c);
  } else if (name == QLatin1String("font")) {
    int v = 0;
    if (!parseInt(value, &v)) return false;
    font_ = v;
    invalidate();
  } else if (name == QLatin1String("align")) {
    const int vertical = Qt::AlignVCenter;
    if (value == QLatin1String("left"))
      align_ = Qt::AlignLeft | vertical;
    else if (value == QLatin1String("center"))
      align_ = Qt::AlignHCenter | vertical;
    else if (value == QLatin1String("right"))
      align_ = Qt::AlignRight | vertical;
    else
      return false;
    invalidate();
  } else if (name == QLatin1String("textpadding")) {
    QMargins m;
    if (!parseMargins(value, &m)) return false;
    textPadding_ = m;
    invalidate();
  } else if (name == QLatin1String("bordercolor")) {
    QRgb c = 0;
    if (!parseColor(value, &c)) return false;
    borderColor_ = c;
    invalidate();
  } else if (name == QLatin1String("bordersize")) {
    int v = 0;
    if (!parseInt(value, &v) || v < 0) return false;
    borderSize_ = v;
    invalidate();
  } else if (name == QLatin1String("multiline")) {
    if (!parseBool(value, &multiline_)) return false;
    invalidate();
  } else if (name == QLatin1String("normalimage")) {
    normalImage_ = value;
    invalidate();
  } else if (name == QLatin1String("hotimage")) {
    hotImage_ = value;
    invalidate();
  } else if (name == QLatin1String("pushedimage")) {
    pushedImage_ = value;
    invalidate();
  } else if (name == QLatin1String("disabledimage")) {
    disabledImage_ = value;
    invalidate();
  } else if (name == QLatin1String("visible")) {
    bool on = false;
    if (!parseBool(value, &on)) return false;
    setVisible(on);
  } else if (name == QLatin1String("enabled")) {
    bool on = false;
    if (!parseBool(value, &on)) return false;
    setEnabled(on);
  } else {
    return false;
  }
  return true;
}

void Control::layout(const QRect& rect) {
  pos_ = rect;
  if (!children_.empty()) layoutChildren(rect.marginsRemoved(inset_));
}

void Control::layoutChildren(const QRect& inner) {
  const bool horizontal = kind_ != ControlKind::VerticalLayout;
  const bool stacked = isLayout();
  // Along the layout's direction: fixed sizes first, the rest shared by the others.
  int fixedTotal = 0;
  int flexible = 0;
  int placed = 0;
  for (auto& child : children_) {
    if (!child->isVisible() || child->isFloat()) continue;
    const QMargins p = child->padding_;
    const int fixed = horizontal ? child->fixedWidth_ : child->fixedHeight_;
    fixedTotal += horizontal ? p.left() + p.right() : p.top() + p.bottom();
    if (fixed > 0)
      fixedTotal += fixed;
    else
      ++flexible;
    ++placed;
  }
  if (placed > 1) fixedTotal += childPadding_ * (placed - 1);
  const int length = horizontal ? inner.width() : inner.height();
  const int share = flexible > 0 ? std::max(0, length - fixedTotal) / flexible : 0;

  int cursor = horizontal ? inner.left() : inner.top();
  for (auto& child : children_) {
    if (!child->isVisible()) continue;
    if (child->isFloat()) {
      const QPoint at = pos_.topLeft() + child->fixedXY_;
      child->layout(QRect(at, QSize(child->fixedWidth_, child->fixedHeight_)));
      continue;
    }
    const QMargins p = child->padding_;
    if (!stacked) {
      // A plain control's children fill it, each inside its padding.
      QRect r = inner.marginsRemoved(p);
      if (child->fixedWidth_ > 0) r.setWidth(child->fixedWidth_);
      if (child->fixedHeight_ > 0) r.setHeight(child->fixedHeight_);
      child->layout(r);
      continue;
    }
    if (horizontal) {
      const int w = child->fixedWidth_ > 0 ? child->fixedWidth_ : share;
      const int h = child->fixedHeight_ > 0 ? child->fixedHeight_
                                            : std::max(0, inner.height() - p.top() - p.bottom());
      child->layout(QRect(cursor + p.left(), inner.top() + p.top(), w, h));
      cursor += p.left() + w + p.right() + childPadding_;
    } else {
      const int h = child->fixedHeight_ > 0 ? child->fixedHeight_ : share;
      const int w = child->fixedWidth_ > 0 ? child->fixedWidth_
                                           : std::max(0, inner.width() - p.left() - p.right());
      child->layout(QRect(inner.left() + p.left(), cursor + p.top(), w, h));
      cursor += p.top() + h + p.bottom() + childPadding_;
    }
  }
}

void Control::paintImage(QPainter& painter, const QString& text) {
  if (text.isEmpty() || !manager_) return;
  const ImageAttr attr = ImageAttr::parse(text);
  if (attr.empty()) return;
  const QImage* image = manager_->image(attr.file);
  if (image) drawImage(painter, *image, attr, pos_);
}

void Control::paint(QPainter& painter, const QRect& dirty) {
  if (!isVisible() || pos_.isEmpty() || !pos_.intersects(dirty)) return;
  if (qAlpha(bkColor_) != 0) painter.fillRect(pos_, QColor::fromRgba(bkColor_));
  paintImage(painter, bkImage_);
  if (kind_ == ControlKind::Button) {
    QString state = normalImage_;
    if (!enabled_ && !disabledImage_.isEmpty())
      state = disabledImage_;
    else if (enabled_ && pushed_ && !pushedImage_.isEmpty())
      state = pushedImage_;
    else if (enabled_ && hot_ && !hotImage_.isEmpty())
      state = hotImage_;
    paintImage(painter, state);
  }
  if (!text_.isEmpty() && (kind_ == ControlKind::Label || kind_ == ControlKind::Button)) {
    int flags = align_ >= 0 ? align_
                            : (kind_ == ControlKind::Button ? Qt::AlignCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    if (multiline_) flags |= Qt::TextWordWrap;
    painter.setPen(QColor::fromRgba(textColor_));
    painter.setFont(manager_ ? manager_->font(font_) : painter.font());
    painter.drawText(pos_.marginsRemoved(textPadding_), flags, text_);
  }
  if (borderSize_ > 0 && qAlpha(borderColor_) != 0) {
    const QColor c = QColor::fromRgba(borderColor_);
    const int b = borderSize_;
    painter.fillRect(QRect(pos_.left(), pos_.top(), pos_.width(), b), c);
    painter.fillRect(QRect(pos_.left(), pos_.bottom() - b + 1, pos_.width(), b), c);
    painter.fillRect(QRect(pos_.left(), pos_.top() + b, b, pos_.height() - 2 * b), c);
    painter.fillRect(QRect(pos_.right() - b + 1, pos_.top() + b, b, pos_.height() - 2 * b), c);
  }
  for (auto& child : children_) child->paint(painter, dirty);
}

Control* Control::controlAt(const QPoint& point) {
  if (!isVisible() || !pos_.contains(point)) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (Control* hit = (*it)->controlAt(point)) return hit;
  return this;
}

Control* Control::find(const QString& name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (Control* found = child->find(name)) return found;
  return nullptr;
}

}  // namespace skinwin
