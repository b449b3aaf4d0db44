// Lines per second and per-line latency of the application-level logger, for one
// thread, four threads and four processes, with flush off and on, against a plain
// fprintf loop measured in the same run.
//
//   logging_bench [lines per writer]     (default 100000; files go to ${TMPDIR:-/tmp})
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "logging/log_front.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stats {
  double seconds = 0;  // wall time of the whole run
  long lines = 0;
  double mean_ns = 0;
  double p99_ns = 0;
};

// Per-writer latencies, kept in shared memory so forked writers can report them.
struct Samples {
  double* ns;
  long count;
};

const char kFormat[] = "bench line %d of writer %d: value=%s state=%s\n";

std::string scratch(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "." + std::to_string(getpid());
}

Stats summarize(double seconds, double* ns, long count) {
  std::sort(ns, ns + count);
  double sum = 0;
  for (long i = 0; i < count; ++i) sum += ns[i];
  Stats s;
  s.seconds = seconds;
  s.lines = count;
  s.mean_ns = count ? sum / count : 0;
  s.p99_ns = count ? ns[std::min(count - 1, count * 99 / 100)] : 0;
  return s;
}

Stats run_fprintf(long lines, bool flush) {
  const std::string path = scratch("bench_fprintf.log");
  FILE* f = fopen(path.c_str(), "w");
  std::vector<double> ns(static_cast<size_t>(lines));
  const auto start = Clock::now();
  for (long i = 0; i < lines; ++i) {
    const auto t0 = Clock::now();
    fprintf(f, kFormat, static_cast<int>(i), 0, "abcdef", "ok");
    if (flush) fflush(f);
    ns[static_cast<size_t>(i)] = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  }
  fclose(f);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  unlink(path.c_str());
  return summarize(seconds, ns.data(), lines);
}

int open_logger(const std::string& path, bool flush) {
  Log_Cfg_T cfg(path.c_str(), "Brimdal Bench Logging", 0);
  cfg.set_level(15);
  cfg.set_style(126);  // time, tag, process, thread, newline, subject
  cfg.set_flush(flush);
  cfg.set_maxsize(0x7FFFFFFF);  // no rotation during the run
  return log_open_file(cfg);
}

void write_lines(long lines, int writer, double* ns) {
  Log_App_Logger* logger = *log_instance();
  for (long i = 0; i < lines; ++i) {
    const auto t0 = Clock::now();
    log_info(logger, kFormat, static_cast<int>(i), writer, "abcdef", "ok");
    ns[i] = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  }
}

Stats run_threads(long lines, int threads, bool flush) {
  const std::string path = scratch("bench_threads.log");
  if (open_logger(path, flush) != 0) return Stats();
  std::vector<double> ns(static_cast<size_t>(lines * threads));
  const auto start = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(write_lines, lines, t, ns.data() + t * lines);
  for (auto& t : pool) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  log_release();
  unlink(path.c_str());
  return summarize(seconds, ns.data(), lines * threads);
}

Stats run_processes(long lines, int processes, bool flush) {
  const std::string path = scratch("bench_processes.log");
  const size_t bytes = sizeof(double) * static_cast<size_t>(lines * processes);
  void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return Stats();
  double* ns = static_cast<double*>(shared);
  const auto start = Clock::now();
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      if (open_logger(path, flush) != 0) _exit(1);
      write_lines(lines, p, ns + p * lines);
      log_release();
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t c : children) waitpid(c, nullptr, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Stats s = summarize(seconds, ns, lines * processes);
  munmap(shared, bytes);
  unlink(path.c_str());
  return s;
}

void report(const char* name, const Stats& s, const Stats& base) {
  const double rate = s.seconds > 0 ? s.lines / s.seconds : 0;
  const double base_rate = base.seconds > 0 ? base.lines / base.seconds : 0;
  printf("%-28s %12.0f lines/s  mean %8.0f ns  p99 %8.0f ns  rate vs fprintf %6.2fx\n", name, rate,
         s.mean_ns, s.p99_ns, base_rate > 0 ? rate / base_rate : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
  printf("%ld lines per writer; ratios are lines per second against the fprintf loop\n"
         "with the same flush setting (1 thread).\n\n", lines);
  for (bool flush : {false, true}) {
    const Stats base = run_fprintf(lines, flush);
    printf("flush %s\n", flush ? "on (every line)" : "off");
    report("fprintf loop", base, base);
    report("logger, 1 thread", run_threads(lines, 1, flush), base);
    report("logger, 4 threads", run_threads(lines, 4, flush), base);
    report("logger, 4 processes", run_processes(lines, 4, flush), base);
    printf("\n");
  }
  return 0;
}
