#include "services/share_requests.h"

#include <json/json.h>

#include <memory>
#include <sstream>

#include "logging/clog.h"
#include "services/http_request_tool.h"

namespace {

ApiRequest* new_request(int kind, platform::MessageTarget* hwnd, uint32_t message, const std::string& path,
                        std::vector<ApiParam> params) {
  auto* request = new ApiRequest;
  request->kind = kind;
  request->hwnd = hwnd;
  request->message = message;
  request->path = path;
  request->params = std::move(params);
  return request;
}

bool parse_object(const char* text, Json::Value& root) {
  if (!text) return false;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  const char* end = text + std::char_traits<char>::length(text);
  return reader->parse(text, end, &root, &errors) && root.isObject();
}

// A member as int: missing reads as 0; numbers and booleans convert; other types fail.
bool read_int(const Json::Value& object, const char* name, int& out) {
  const Json::Value& v = object[name];
  if (v.isNull()) {
    out = 0;
    return true;
  }
  if (v.isBool()) {
    out = v.asBool() ? 1 : 0;
    return true;
  }
  if (!v.isNumeric() || !v.isConvertibleTo(Json::intValue)) return false;
  out = v.asInt();
  return true;
}

// A member as text: missing reads as ""; strings, numbers and booleans convert.
bool read_text(const Json::Value& object, const char* name, std::string& out) {
  const Json::Value& v = object[name];
  if (v.isNull()) {
    out.clear();
    return true;
  }
  if (!v.isString() && !v.isNumeric() && !v.isBool()) return false;
  out = v.asString();
  return true;
}

const Json::Value& member_object(const Json::Value& object, const char* name, bool& ok) {
  static const Json::Value empty(Json::objectValue);
  const Json::Value& v = object[name];
  if (v.isObject()) return v;
  if (!v.isNull()) ok = false;
  return empty;
}

}  // namespace

ApiRequest* make_upload_prepare_request(platform::MessageTarget* hwnd) {
  return new_request(SignedGet, hwnd, WM_UPLOAD_PREPARE_REPLY,
                "/nextroom/resourceServer/resource/upload/prepare", {{"extension", "png", 0}});
}

ApiRequest* make_upload_file_request(platform::MessageTarget* hwnd, const UploadTicket& ticket,
                                     const std::string& localFile) {
  return new_request(Upload, hwnd, WM_UPLOAD_FILE_REPLY, ticket.host,
                {{"appKey", ticket.appKey, 0},
                 {"token", ticket.token, 0},
                 {"contextId", ticket.contextId, 0},
                 {"expires", ticket.expires, 0},
                 {"file", localFile, 0}});
}

std::string share_file_paths_json(const std::vector<std::string>& urls) {
  Json::Value array;  // null while empty, as the writer shows it
  for (const std::string& url : urls) {
    Json::Value item(Json::objectValue);
    item["filePath"] = url;
    array.append(item);
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, array) + "\n";
}

ApiRequest* make_share_file_request(platform::MessageTarget* hwnd, const std::vector<std::string>& urls,
                                    const std::string& userId) {
  return new_request(SignedPost, hwnd, WM_SHARE_REPLY, "/nextroom/share/shareFile",
                {{"userId", userId, 0}, {"filePaths", share_file_paths_json(urls), 0}});
}

void request_upload_prepare(platform::MessageTarget* hwnd) {
  CHttpRequestTool::instance().enqueue(make_upload_prepare_request(hwnd));
}

void request_upload_file(platform::MessageTarget* hwnd, const UploadTicket& ticket,
                         const std::string& localFile) {
  CHttpRequestTool::instance().enqueue(make_upload_file_request(hwnd, ticket, localFile));
}

void request_share_file(platform::MessageTarget* hwnd, const std::vector<std::string>& urls,
                        const std::string& userId) {
  CHttpRequestTool::instance().enqueue(make_share_file_request(hwnd, urls, userId));
}

bool parse_upload_prepare_response(const char* text, UploadTicket& ticket) {
  Json::Value root;
  if (!parse_object(text, root)) return false;
  int code = 0;
  if (!read_int(root, "code", code)) return false;
  if (code != 200) {
    gLog.debug("Requset Prepare failed, response---------->>%s", text);
    return false;
  }
  bool ok = true;
  const Json::Value& data = member_object(root, "data", ok);
  const Json::Value& uploads = data["uploads"];
  if (!ok || !uploads.isArray() || uploads.size() < 1) return false;
  const Json::Value& first = uploads[0];
  if (!first.isObject()) return false;
  const Json::Value& params = member_object(first, "params", ok);
  UploadTicket read;
  if (!ok || !read_text(first, "host", read.host) || !read_text(params, "appKey", read.appKey) ||
      !read_text(params, "token", read.token) || !read_text(params, "contextId", read.contextId) ||
      !read_text(params, "expires", read.expires))
    return false;
  ticket = read;
  return true;
}

bool parse_upload_response(const char* text, std::string& url) {
  Json::Value root;
  if (!parse_object(text, root)) return false;
  int status = 0;
  if (!read_int(root, "status", status)) return false;
  if (status != 2) {
    gLog.debug("Upload failed, response---------->>%s", text);
    return false;
  }
  std::string message, more_info, read_url;
  if (!read_text(root, "message", message) || !read_text(root, "moreInfo", more_info) ||
      !read_text(root, "url", read_url))
    return false;
  url = read_url;
  return true;
}

bool parse_share_response(const char* text, std::string& data) {
  Json::Value root;
  if (!parse_object(text, root)) return false;
  int success = 0;
  if (!read_int(root, "success", success)) return false;
  if (success != 1) {
    gLog.debug("Request Share File Failed, Response---------->>%s", text);
    return false;
  }
  std::string read;
  if (!read_text(root, "data", read)) return false;
  data = read;
  return true;
}
