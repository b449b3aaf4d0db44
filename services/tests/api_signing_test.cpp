#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "services/api_config.h"
#include "services/tests/reference_signature.h"

namespace {

ApiConfig config(const std::string& app_id = "A1") {
  ApiConfig c;
  c.appId = app_id;
  c.appSecret = "s3cr3t-key";
  c.host = "api.example.test";
  c.stage = "RELEASE";
  return c;
}

TEST(ApiSigning, FixedNonceAndTimeGiveTheReferenceSignature) {
  ApiSignedRequest record;
  record.path = "/p/q";
  record.getParams = {{"extension", "png", 0}};
  config().sign(record, "0f8c4a52-7a1b-4c2e-9d3f-5e6a7b8c9d0e", 1700000000);

  const std::string text = "/p/q?extension=png|0f8c4a52-7a1b-4c2e-9d3f-5e6a7b8c9d0e|1700000000|A1";
  EXPECT_EQ(api_string_to_sign(record, "A1"), text);
  EXPECT_EQ(record.headers.signature, reference_signature("s3cr3t-key", text));
  EXPECT_EQ(record.headers.signature.size(), 44u);
  EXPECT_EQ(record.url, "https://api.example.test:443/p/q");
  EXPECT_EQ(record.headers.version, "1");
  EXPECT_EQ(record.headers.timestamp, "1700000000");
  EXPECT_EQ(record.headers.groupId, "null");
  EXPECT_EQ(record.headers.stage, "RELEASE");
  EXPECT_EQ(record.headers.appId, "A1");
  EXPECT_EQ(record.headers.contentType, "application/x-www-form-urlencoded;charset=UTF-8");
}

TEST(ApiSigning, TextToSignLeavesOutEmptyParts) {
  struct Case {
    std::string app_id;
    std::vector<ApiParam> query;
    std::string expected;
  } cases[] = {
      {"A1", {}, "/p/q|n|5|A1"},                                  // POST: bare path
      {"", {{"a", "x&y=z", 0}}, "/p/q?a=x&y=z|n|5"},              // no appId, no trailing "|"
      {"A1", {{"a", "1", 0}, {"b", "2", 0}}, "/p/q?a=1&b=2|n|5|A1"},
  };
  for (const auto& c : cases) {
    ApiSignedRequest record;
    record.path = "/p/q";
    record.getParams = c.query;
    config(c.app_id).sign(record, "n", 5);
    EXPECT_EQ(api_string_to_sign(record, c.app_id), c.expected);
    EXPECT_EQ(record.headers.signature, reference_signature("s3cr3t-key", c.expected));
  }
}

TEST(ApiSigning, RandomNonceIsALowerCaseUuid) {
  ApiSignedRequest a, b;
  a.path = b.path = "/x";
  config().sign(a);
  config().sign(b);
  EXPECT_EQ(a.headers.nonce.size(), 36u);
  EXPECT_NE(a.headers.nonce, b.headers.nonce);
  EXPECT_EQ(a.headers.nonce.find_first_of("ABCDEF"), std::string::npos);
  EXPECT_EQ(a.headers.nonce[8], '-');
}

TEST(ApiSigning, ChecksOfTheRecordAndTheSettingsThrow) {
  ApiSignedRequest record;
  record.getParams = {{"a", "1", 0}};
  record.chooseParams();
  EXPECT_EQ(record.params.size(), 1u);
  record.postParams = {{"b", "2", 0}};
  EXPECT_THROW(record.chooseParams(), std::runtime_error);
  EXPECT_THROW(config().validate(), std::runtime_error);
  EXPECT_EQ(api_base64_decode("aGVsbG8=trailing"), "hello");
}

TEST(ApiConfigFile, ReadsTextsAndNumbersOfItsSection) {
  char dir[] = "/tmp/apicfg.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/config.json";
  struct Case {
    std::string json;
    std::string app_id, http_port, stage;
  } cases[] = {
      {R"({"VEXA_API_CONFIG":{"appId":"A1","httpPort":8080,"stage":"TEST"}})", "A1", "8080", "TEST"},
      {R"({"VEXA_API_CONFIG":{"appId":{"nested":1},"stage":["x"]}})", "", "", ""},
      {R"([1,2,3])", "", "", ""},
      {R"(not json)", "", "", ""},
  };
  for (const auto& c : cases) {
    std::ofstream(path) << c.json;
    ApiConfig loaded;
    loaded.loadFile(path);
    EXPECT_EQ(loaded.appId, c.app_id) << c.json;
    EXPECT_EQ(loaded.httpPort, c.http_port) << c.json;
    EXPECT_EQ(loaded.stage, c.stage) << c.json;
  }
  ApiConfig missing;
  missing.loadFile(std::string(dir) + "/none.json");
  EXPECT_EQ(missing.host, "");
  std::system(("rm -rf " + std::string(dir)).c_str());
}

}  // namespace
