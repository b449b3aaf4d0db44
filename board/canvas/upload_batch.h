#pragma once
// One upload batch cut from the unsent rows of the local table: the header,
// its pages and their strokes, and the row positions that decide which rows
// are marked sent afterwards.
#include <cstdint>

#include <json/value.h>

struct UploadBatch {
    Json::Value payload;  // the header object with its "page" array
    int count = 0;        // strokes in the batch
    int64_t lastRowId = 0;
    int64_t lastHeadPos = 0;  // header row kept unsent for the next batch
    int64_t lastPagePos = 0;  // page row kept unsent for the next batch
};

// Rows in id order, as PersistDb::query returns them. A second header ends
// the batch; then no row is kept back.
UploadBatch buildBatch(const Json::Value& rows);

// The request body: the configured app_config with the batch's time stamp,
// user id, request id and payload.
Json::Value uploadBody(const Json::Value& appConfig, const UploadBatch& batch, int64_t nowMs,
                       const std::string& requestId);
