#pragma once
// The programs' last-chance crash handling: a crash writes
// "<program folder>/<name>_<YYYYMMDD>_<hhmmss>.dmp" (local time) and hands it to the
// uploader program "crash_uploader" beside the program, which sends it to the
// crash-report service; the crashing process waits for it at most 60 s.
#include <string>

#include "common/http/cm_http.h"

// The running program's name without extension; set by the program's start-up
// before it installs the crash handler.
extern std::string appProcessName;

// true: installs the handler naming dumps after appProcessName; false: does nothing.
void install_crash_handler(bool enable);
// The same with a fixed name in place of appProcessName.
void install_crash_handler_named(bool enable, const std::string& name);

// "<base>/api/8/minidump/?sentry_key=<key>"; the base is "https://<service host>",
// or $FOLIO_CRASH_REPORT_BASE when set.
std::string crash_upload_url();

// Result sink of the dump upload: reports the outcome to the debugger output.
class PostCallBack : public IHttpRequest_Post_Sink {
 public:
  void onHttpPostComplete(const std::string& url, const std::string& response,
                          const std::string& tag) override;
  void onHttpPostFailed(const std::string& response, const std::string& tag, int code) override;
};

// Uploads one dump and waits for it (at most 60 s); 0 when the upload completed.
int upload_crash_dump(const std::string& url, const std::string& dump_path);
