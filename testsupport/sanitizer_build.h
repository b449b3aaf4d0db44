#pragma once
// What a sanitizer build changes for a test that times what a person feels: its
// programs run several times slower (and the address sanitizer checks for leaks at
// every exit). Such bounds are kept on an ordinary build; a sanitizer build multiplies
// them by kSanitizerSlowdown, so that it still checks that the thing happens at all.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSanitizerSlowdown = 4;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

}  // namespace testsupport
