#include "board/canvas/upload_batch.h"

#include <string>

UploadBatch buildBatch(const Json::Value& rows) {
    UploadBatch b;
    Json::Value page;
    bool havePayload = false;
    for (const Json::Value& row : rows) {
        const int type = row["type"].asInt();
        const int64_t id = row["id"].asInt64();
        if (type == 0) {
            if (havePayload) {
                b.lastHeadPos = 0;
                b.lastPagePos = 0;
                break;
            }
            b.payload = row["log"].isObject() ? row["log"] : Json::Value(Json::objectValue);
            havePayload = true;
            b.lastHeadPos = id;
        } else if (type == 1) {
            if (!page.isNull()) b.payload["page"].append(page);
            page = row["log"].isObject() ? row["log"] : Json::Value(Json::objectValue);
            b.lastPagePos = id;
        } else if (type == 2) {
            if (!page.isObject()) page = Json::Value(Json::objectValue);
            page["stroke"].append(row["log"]);
            ++b.count;
        }
        b.lastRowId = id;
    }
    if (!page.isNull()) {
        if (!b.payload.isObject()) b.payload = Json::Value(Json::objectValue);
        b.payload["page"].append(page);
    }
    return b;
}

Json::Value uploadBody(const Json::Value& appConfig, const UploadBatch& batch, int64_t nowMs,
                       const std::string& requestId) {
    Json::Value body = appConfig.isObject() ? appConfig : Json::Value(Json::objectValue);
    body["timeStamp"] = Json::Int64(nowMs);
    body["uid"] = batch.payload.isObject() ? batch.payload["user_id"] : Json::Value("");
    body["requestId"] = requestId;
    body["logData"] = batch.payload;
    return body;
}
