// Calls into code that may fault: an access violation ends the call, not the
// process; outside a guarded call a fault is a crash as before.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>

#include <csignal>

#include "platform/crash/fault_guard.h"

namespace {

volatile int* forbiddenPage() {
    static void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return static_cast<volatile int*>(page);
}

}  // namespace

TEST(FaultGuard, AnAccessViolationEndsTheCallAndTheProcessGoesOn) {
    int reached = 0;
    auto faulting = [&] {
        ++reached;
        reached += *forbiddenPage();
        ++reached;  // never runs
    };
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(platform::call_guarded(faulting));
    EXPECT_EQ(reached, 3);

    auto sound = [&] { reached = 42; };
    EXPECT_TRUE(platform::call_guarded(sound));
    EXPECT_EQ(reached, 42);
}

TEST(FaultGuardDeathTest, AFaultOutsideAGuardedCallStillEndsTheProcess) {
    auto sound = [] {};
    ASSERT_TRUE(platform::call_guarded(sound));
    // (Killed by the signal; under a sanitizer, its report and a failing exit.)
    const auto crashed = [](int status) {
        return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
    EXPECT_EXIT((void)*forbiddenPage(), crashed, "");
}

TEST(FaultGuard, AnExceptionLeavesThroughTheGuardAndTakesItDown) {
    struct sigaction before {}, after {};
    sigaction(SIGSEGV, nullptr, &before);
    auto throwing = [] { throw 7; };
    EXPECT_THROW(platform::call_guarded(throwing), int);
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
    // And the guard still works after it.
    int reached = 0;
    auto faulting = [&] { reached += 1 + *forbiddenPage(); };
    EXPECT_FALSE(platform::call_guarded(faulting));
}
