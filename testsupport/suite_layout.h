#pragma once
// Test support: a copy of the suite's installed layout (build/suite/) in a test's
// private home, so that programs started from it write their logs and dumps there.
#include <string>

namespace testsupport {

// Copies the layout's programs and configuration from `from` into `to` (hard links
// where the file system allows: replace a file there, never write through it);
// earlier runs' logs and dumps stay out.
void copySuiteLayout(const std::string& from, const std::string& to);

}  // namespace testsupport
