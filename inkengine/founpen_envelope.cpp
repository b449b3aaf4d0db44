// Outline of a run of fountain-pen or nib centre-line points: the convex hull
// of the slanted elliptical nib at the run's ends, with the two long sides
// bent through the nib's positions at the points in between.
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "inkengine/track_besutifier.h"

namespace inkengine {

namespace {

// A nib wider than 5 m gets no finer template than this (8 * 1024 vertices).
constexpr int32_t kMaxTemplateK = 1024;

std::vector<cv::Point2f> nib_template(int32_t k) {
    const float theta = static_cast<float>(kNibAngle * 3.1415926 / 180.0);
    const float step = static_cast<float>(3.1415926 / (4.0 * k));
    const float ct = std::cos(theta), st = std::sin(theta);
    std::vector<cv::Point2f> tpl(static_cast<size_t>(8 * k));
    for (int32_t i = 0; i < 8 * k; ++i) {
        float a = static_cast<float>(i) * step;
        float s = std::sin(a), c = std::cos(a);
        tpl[static_cast<size_t>(i)] = cv::Point2f(c * ct + 0.6f * s * st, 0.6f * s * ct - c * st);
    }
    return tpl;
}

std::vector<cv::Point2f> place_nib(const std::vector<cv::Point2f>& tpl, const BeautPoint& p) {
    std::vector<cv::Point2f> v(tpl.size());
    for (size_t i = 0; i < tpl.size(); ++i)
        v[i] = cv::Point2f(p.w * tpl[i].x + p.x, p.w * tpl[i].y + p.y);
    return v;
}

// Index of the first vertex of `poly` equal to `q`, or -1.
int32_t find_vertex(const std::vector<cv::Point2f>& poly, const cv::Point2f& q) {
    for (size_t i = 0; i < poly.size(); ++i)
        if (poly[i].x == q.x && poly[i].y == q.y) return static_cast<int32_t>(i);
    return -1;
}

// Room for `more` points: the array still grows by doubling, as the calls for one
// answer append contour after contour to it.
void make_room(PointList& out, size_t more) {
    const size_t need = out.size() + more;
    if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));
}

void append_vertex(PointList& out, float x, float y) {
    BeautPoint b;
    b.x = x;
    b.y = y;
    b.status = 1;
    out.push_back(b);
}

}  // namespace

int32_t track_besutifier::caclu_founpen_envelope(PointList run, PointList& out) {
    if (run.empty()) return 0;
    const float w0 = run[0].w;
    int32_t k = 4;
    if (!(w0 < 20.0f)) {
        double kk = std::ceil(static_cast<double>(w0) / 5.0);
        k = kk < kMaxTemplateK ? static_cast<int32_t>(kk) : kMaxTemplateK;
    }
    // (The template of a nib narrower than 20 units is made once.)
    static const std::vector<cv::Point2f> kSmallNib = nib_template(4);
    const std::vector<cv::Point2f> wide = k == 4 ? std::vector<cv::Point2f>() : nib_template(k);
    const std::vector<cv::Point2f>& tpl = k == 4 ? kSmallNib : wide;
    const std::vector<cv::Point2f> p0 = place_nib(tpl, run.front());

    if (run.size() == 1) {
        make_room(out, p0.size());
        for (const cv::Point2f& v : p0) append_vertex(out, v.x, v.y);
        out.back().status = 0;
        return 0;
    }

    const std::vector<cv::Point2f> pl = place_nib(tpl, run.back());
    std::vector<cv::Point2f> all(p0);
    all.insert(all.end(), pl.begin(), pl.end());
    std::vector<cv::Point2f> hull;
    cv::convexHull(all, hull, false, true);
    const int32_t hn = static_cast<int32_t>(hull.size());
    if (hn < 2) return 0;

    bool rails = false;
    bool first_is_p0 = false;
    int32_t idx_a = -1, idx_b = -1, m = -1;
    const size_t inner = run.size() - 2;
    if (run.size() > 2 &&
        std::trunc(static_cast<float>(run.size() - 1) * kFountainStep) > prm_.max_width) {
        bool in_p0 = find_vertex(p0, hull[0]) >= 0;
        bool in_pl = find_vertex(pl, hull[0]) >= 0;
        if (in_p0 != in_pl) {
            first_is_p0 = in_p0;
            const std::vector<cv::Point2f>& other = in_p0 ? pl : p0;
            int32_t first = -1, last = -1;
            for (int32_t j = 0; j < hn; ++j) {
                if (find_vertex(other, hull[static_cast<size_t>(j)]) >= 0) {
                    first = j;
                    break;
                }
            }
            for (int32_t j = hn - 1; j >= 0; --j) {
                if (find_vertex(other, hull[static_cast<size_t>(j)]) >= 0) {
                    last = j;
                    break;
                }
            }
            // A run that doubles back can leave one end's nib out of the
            // hull; then there is no long side to bend and no rails.
            if (first >= 0 && last >= 0) {
                idx_a = first;
                idx_b = (last + 1) % hn;
                m = find_vertex(other, hull[static_cast<size_t>(first)]);
                rails = true;
            }
        }
    }

    std::vector<cv::Point2f> rail1, rail2;
    if (rails) {
        const int32_t nv = 8 * k;
        const int32_t m2 = (4 * k + m) % nv;
        rail1.reserve(inner);
        rail2.reserve(inner);
        for (size_t i = 1; i + 1 < run.size(); ++i) {
            const BeautPoint& q = run[i];
            rail1.emplace_back(q.w * tpl[static_cast<size_t>(m)].x + q.x,
                               q.w * tpl[static_cast<size_t>(m)].y + q.y);
            rail2.emplace_back(q.w * tpl[static_cast<size_t>(m2)].x + q.x,
                               q.w * tpl[static_cast<size_t>(m2)].y + q.y);
        }
    }

    make_room(out, static_cast<size_t>(hn) + rail1.size() + rail2.size());
    for (int32_t j = 0; j < hn; ++j) {
        if (rails && j == idx_a) {
            if (first_is_p0)
                for (size_t i = 0; i < rail1.size(); ++i) append_vertex(out, rail1[i].x, rail1[i].y);
            else
                for (size_t i = rail1.size(); i-- > 0;) append_vertex(out, rail1[i].x, rail1[i].y);
        } else if (rails && j == idx_b) {
            if (first_is_p0)
                for (size_t i = rail2.size(); i-- > 0;) append_vertex(out, rail2[i].x, rail2[i].y);
            else
                for (size_t i = 0; i < rail2.size(); ++i) append_vertex(out, rail2[i].x, rail2[i].y);
        }
        append_vertex(out, hull[static_cast<size_t>(j)].x, hull[static_cast<size_t>(j)].y);
    }
    out.back().status = 0;
    return 0;
}

}  // namespace inkengine
