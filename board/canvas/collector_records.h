#pragma once
// The ink data records the collector queues (a header describing device,
// engine and pen, the page a stroke is written on, and the stroke's samples)
// and their JSON form as stored in the local table. Texts are kept whole.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <json/value.h>

#include "board/canvas/ink_point.h"

namespace CollectorDataType {

enum RecordType { HeaderRecord = 0, PageRecord = 1, StrokeRecord = 2 };

struct Header {
    std::string json_version = "1.1";
    std::string engine_version;
    int64_t time_stamp = 0;
    std::string user_id;
    std::string screen_resolution;
    float screen_size = 0;
    int brush_type = 0;
    float stroke_max_width = 0;
    float stroke_min_width = 0;
    float speed_weight = 0;
    int speed_style = 0;
    int pressure_style = 0;
};

struct Page {
    int index = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct StrokeHead {
    int index = 0;
    int count = 0;
    int64_t first_time = 0;
    int stroke_type = 1;
};

struct StrokePoint {
    int x = 0;
    int y = 0;
    float f = 0;
    int t = 0;  // time since the stroke's first sample
    int s = 1;  // 0 on the stroke's last sample
    int w = 0;
};

struct Stroke {
    StrokeHead head;
    std::vector<StrokePoint> points;
};

using Record = std::variant<Header, Page, Stroke>;

int recordType(const Record& record);
Json::Value toJson(const Record& record);
// The stroke record of a spirit's input samples.
Stroke makeStroke(int strokeIndex, const std::vector<InkPoint>& samples, int strokeType);

}  // namespace CollectorDataType
