#include "services/crash_dump.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "common/cm_file.h"
#include "platform/crash/crash_handler.h"
#include "platform/debug_sink.h"

std::string appProcessName;

namespace {

const char kCrashServiceBase[] = "https://crash-report.folio-suite.invalid";
const char kAccessKey[] = "7c29e0f5d3a84b16c0e97f2d5a63b8e1";

// The dump name's prefix, copied at install so that the signal handler reads a fixed
// buffer.
char g_dump_prefix[256];

void dump_name(char* out, size_t size, const platform::CrashTime& time, void*) {
  platform::crash_format_name(out, size, g_dump_prefix, '_', time);
}

}  // namespace

std::string crash_upload_url() {
  const char* base = std::getenv("FOLIO_CRASH_REPORT_BASE");
  return std::string(base && *base ? base : kCrashServiceBase) + "/api/8/minidump/?sentry_key=" + kAccessKey;
}

void install_crash_handler_named(bool enable, const std::string& name) {
  if (!enable) return;
  size_t n = name.copy(g_dump_prefix, sizeof(g_dump_prefix) - 1);
  g_dump_prefix[n] = '\0';
  platform::CrashHandlerOptions options;
  options.folder = cm_get_module_dir();
  options.file_name = dump_name;
  const std::string uploader = options.folder + "/crash_uploader";
  if (::access(uploader.c_str(), X_OK) == 0) options.uploader = {uploader, crash_upload_url()};
  options.uploader_timeout_ms = 60000;
  platform::install_crash_handler(options);
}

void install_crash_handler(bool enable) { install_crash_handler_named(enable, appProcessName); }

void PostCallBack::onHttpPostComplete(const std::string&, const std::string&, const std::string&) {
  platform::debug_output("minidump-----onHttpPostComplete!");
}

void PostCallBack::onHttpPostFailed(const std::string&, const std::string&, int) {
  platform::debug_output("minidump-----onHttpPostFailed!");
}

namespace {
// Remembers the outcome for the uploader's exit status.
class OutcomeCallBack : public PostCallBack {
 public:
  explicit OutcomeCallBack(std::atomic<int>* outcome) : m_outcome(outcome) {}
  void onHttpPostComplete(const std::string& url, const std::string& response, const std::string& tag) override {
    m_outcome->store(0);
    PostCallBack::onHttpPostComplete(url, response, tag);
  }
  void onHttpPostFailed(const std::string& response, const std::string& tag, int code) override {
    m_outcome->store(code);
    PostCallBack::onHttpPostFailed(response, tag, code);
  }

 private:
  std::atomic<int>* m_outcome;
};
}  // namespace

int upload_crash_dump(const std::string& url, const std::string& dump_path) {
  // Static: the request may outlive this call when the wait runs out.
  static std::atomic<int> outcome{1};
  auto* sink = new OutcomeCallBack(&outcome);
  sink->AddRef();
  HttpFieldMap fields{{"CUSTOM_FIELD_NAME", "upload_file_minidump"}};
  CAyncHttpPrvd::instance().uploadFile(url, dump_path, fields, sink, true);
  sink->Release();
  return outcome.load();
}
