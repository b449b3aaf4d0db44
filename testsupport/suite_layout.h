#pragma once
// Test support: a copy of the suite's installed layout (build/suite/) in a test's
// private home, so that programs started from it write their logs and dumps there.
#include <string>

namespace testsupport {

// Copies the layout's programs and configuration from `from` into `to` (hard links
// where the file system allows: replace a file there, never write through it);
// earlier runs' logs and dumps stay out.
void copySuiteLayout(const std::string& from, const std::string& to);

// Copies the program at `program` into `folder` as `name` (its own name when empty),
// with the suite's libraries that lie beside it (*.so), which a program of the layout
// finds in its own folder only. Hard links where the file system allows, as above.
void copyProgram(const std::string& program, const std::string& folder, const std::string& name = "");

}  // namespace testsupport
