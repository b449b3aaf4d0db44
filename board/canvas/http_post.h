#pragma once
// One blocking HTTP POST for the ink data upload.
#include <string>

#include <json/value.h>

// Posts `body` to `url` with a JSON content type (or a form content type when
// `json` is false), 3 s timeout, redirects followed, the server's certificate
// and host name checked. Returns {"status": HTTP code or 0 without an answer,
// "data": the answer parsed as JSON}.
Json::Value postJson(const std::string& url, const std::string& body, bool json = true);
