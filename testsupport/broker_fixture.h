#pragma once
// A test that starts its own broker on a dynamic port in a private home folder and,
// at the end, stops it and expects a clean exit (0).
#include <gtest/gtest.h>

#include "testsupport/broker_process.h"
#include "testsupport/raw_client.h"

namespace kbusd_test {

class BrokerTest : public ::testing::Test {
 protected:
  virtual BrokerOptions options() const { return BrokerOptions(); }
  void SetUp() override { ASSERT_TRUE(broker.start(options())) << broker.logText(); }
  void TearDown() override { EXPECT_EQ(broker.stop(), 0) << broker.logText(); }

  int port() const { return broker.port(); }

  TempHome home;
  BrokerProcess broker{home.path() + "/bin"};
};

}  // namespace kbusd_test
