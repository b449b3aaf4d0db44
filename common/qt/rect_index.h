#pragma once
// An index of items by their bounding rectangles (an R-tree): which items' bounds
// meet a rectangle, in time that grows with the answer, not with the page. The
// owner keeps it in step: insert or update when an item's bounds change, remove
// when it goes. Bounds may be larger than an item (a query then only returns one
// candidate more); they must never be smaller.
#include <QRectF>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Item>
class RectIndex {
 public:
    // Adds the item, or moves it to its new bounds.
    void update(Item* item, const QRectF& bounds) {
        remove(item);
        const Box box = toBox(bounds);
        tree_.insert(Entry(box, item));
        boxes_.emplace(item, box);
    }

    void remove(Item* item) {
        const auto it = boxes_.find(item);
        if (it == boxes_.end()) return;
        tree_.remove(Entry(it->second, item));
        boxes_.erase(it);
    }

    void clear() {
        tree_.clear();
        boxes_.clear();
    }

    bool contains(Item* item) const { return boxes_.count(item) != 0; }
    // The bounds the item was last given; null when it is not in the index.
    QRectF bounds(Item* item) const {
        const auto it = boxes_.find(item);
        if (it == boxes_.end()) return QRectF();
        const Box& b = it->second;
        return QRectF(QPointF(b.min_corner().template get<0>(), b.min_corner().template get<1>()),
                      QPointF(b.max_corner().template get<0>(), b.max_corner().template get<1>()));
    }
    size_t size() const { return boxes_.size(); }

    // The items whose bounds meet `rect` (edges touching count), in no set order.
    std::vector<Item*> query(const QRectF& rect) const {
        std::vector<Entry> found;
        tree_.query(boost::geometry::index::intersects(toBox(rect)), std::back_inserter(found));
        std::vector<Item*> items;
        items.reserve(found.size());
        for (const Entry& e : found) items.push_back(e.second);
        return items;
    }

 private:
    using Point = boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian>;
    using Box = boost::geometry::model::box<Point>;
    using Entry = std::pair<Box, Item*>;

    static Box toBox(const QRectF& r) {
        const QRectF n = r.normalized();
        return Box(Point(n.left(), n.top()), Point(n.right(), n.bottom()));
    }

    boost::geometry::index::rtree<Entry, boost::geometry::index::quadratic<16>> tree_;
    std::unordered_map<Item*, Box> boxes_;
};
