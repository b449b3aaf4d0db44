#pragma once
// Publishing page images: ask for an upload ticket, upload a PNG with it, register
// the uploaded URLs as one share. Each request answers the given target with its
// message (1124 prepare, 1126 upload, 1125 share; see ApiRequest for the reply
// form); the parsers read the reply texts.
#include <string>
#include <vector>

#include "platform/msg/message_target.h"

enum : uint32_t {
  WM_UPLOAD_PREPARE_REPLY = 1124,  // WM_USER + 100
  WM_SHARE_REPLY = 1125,           // WM_USER + 101
  WM_UPLOAD_FILE_REPLY = 1126,     // WM_USER + 102
};

struct UploadTicket {
  std::string host;  // full URL to upload to
  std::string appKey, token, contextId, expires;
};

struct ApiRequest;

// The requests as queued (new objects, owned by the caller until enqueued).
ApiRequest* make_upload_prepare_request(platform::MessageTarget* hwnd);
ApiRequest* make_upload_file_request(platform::MessageTarget* hwnd, const UploadTicket& ticket,
                                     const std::string& localFile);
ApiRequest* make_share_file_request(platform::MessageTarget* hwnd, const std::vector<std::string>& urls,
                                    const std::string& userId);

// Queue the requests on the process-wide web-API tool.
void request_upload_prepare(platform::MessageTarget* hwnd);
void request_upload_file(platform::MessageTarget* hwnd, const UploadTicket& ticket,
                         const std::string& localFile);
void request_share_file(platform::MessageTarget* hwnd, const std::vector<std::string>& urls,
                        const std::string& userId);

// The parsers return false for a null text, text that is not a JSON object, a
// member of an unexpected type, or an answer that reports failure.
bool parse_upload_prepare_response(const char* text, UploadTicket& ticket);
bool parse_upload_response(const char* text, std::string& url);
bool parse_share_response(const char* text, std::string& data);

// The "filePaths" value of a share request: a JSON array of {"filePath": url}.
std::string share_file_paths_json(const std::vector<std::string>& urls);
