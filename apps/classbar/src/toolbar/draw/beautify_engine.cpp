#include "apps/classbar/src/toolbar/draw/beautify_engine.h"

int BeautifyEngine::initialize(const std::string& params) { return InkEngine::initialize(params); }

int BeautifyEngine::createInstance() {
  if (!client_.hasInstance()) client_.createInstance();
  return 0;
}

int BeautifyEngine::destroyInstance() { return client_.destroyInstance(); }

int BeautifyEngine::setParam(const std::string& key, const std::string& value) {
  return client_.setParam(key, value);
}

int BeautifyEngine::beautifyStroke(const StrokeSample& sample, bool last, std::vector<StrokeSample>& out) {
  InkPoint in;
  in.x = sample.x;
  in.y = sample.y;
  in.id = sample.pointId;
  in.time = sample.time;
  std::vector<InkPoint> points;
  const int rc = client_.processPoint(in, last, points);
  if (out.empty()) out.reserve(points.size());
  for (const InkPoint& p : points) {
    StrokeSample s;
    s.x = p.x;
    s.y = p.y;
    s.width = p.w;
    s.last = p.end;
    out.push_back(s);
  }
  return rc;
}
