#include "services/api_config.h"

#include <json/json.h>
#include <mbedtls/md.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <chrono>
#include <sstream>
#include <stdexcept>

#include "common/cm_crypto.h"
#include "common/cm_file.h"
#include "common/cm_url.h"

void ApiSignedRequest::chooseParams() {
  if (!getParams.empty() && !postParams.empty())
    throw std::runtime_error("不能够同时传递POST参数和GET参数！");
  params = !getParams.empty() ? getParams : postParams;
}

std::string ApiSignedRequest::dump() const {
  std::ostringstream out;
  out << "url:" << url << "\n{\n";
  out << "S_Auth_Nonce : " << headers.nonce << "\n";
  out << "S_Auth_Version : " << headers.version << "\n";
  out << "S_Auth_Timestamp : " << headers.timestamp << "\n";
  out << "S_Auth_GroupId : " << headers.groupId << "\n";
  out << "S_Auth_Stage : " << headers.stage << "\n";
  out << "S_Auth_AppId : " << headers.appId << "\n";
  out << "Content_Type : " << headers.contentType << "\n";
  out << "S_Auth_Signature : " << headers.signature << "\n}\n";
  for (const ApiParam& p : getParams) out << p.name << " : " << p.value << "\n";
  return out.str();
}

void ApiConfig::load() { loadFile(cm_get_module_dir() + "/../../config/config.json"); }

void ApiConfig::loadFile(const std::string& path) {
  std::string text;
  cm_read_file(path.c_str(), text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  Json::parseFromStream(builder, in, &root, &errors);
  const Json::Value* section = nullptr;
  if (root.isObject() && root["VEXA_API_CONFIG"].isObject()) section = &root["VEXA_API_CONFIG"];
  // Texts and numbers are read as text; anything else (or a missing member) is empty.
  auto text_of = [&](const char* name) -> std::string {
    if (!section) return "";
    const Json::Value& v = (*section)[name];
    if (v.isString() || v.isNumeric() || v.isBool()) return v.asString();
    return "";
  };
  appId = text_of("appId");
  appSecret = text_of("appSecret");
  host = text_of("host");
  httpPort = text_of("httpPort");
  httpsPort = text_of("httpsPort");
  stage = text_of("stage");
  publicKey = text_of("publicKey");
}

void ApiConfig::validate() const {
  for (const std::string* s : {&appId, &appSecret, &host, &httpPort, &httpsPort, &stage, &publicKey})
    if (s->empty()) throw std::runtime_error("属性值不能为空");
}

std::string api_join_params(const std::vector<ApiParam>& params) {
  std::string out;
  for (const ApiParam& p : params) {
    if (!out.empty()) out += "&";
    out += p.name + "=" + p.value;
  }
  return out;
}

std::string api_form_body(const std::vector<ApiParam>& params) {
  std::string out;
  for (const ApiParam& p : params) {
    if (!out.empty()) out += "&";
    cm_url_encode_append(p.name, out);
    out += "=";
    cm_url_encode_append(p.value, out);
  }
  return out;
}

std::string api_string_to_sign(const ApiSignedRequest& request, const std::string& appId) {
  std::string signed_path = request.path;
  if (!request.getParams.empty()) signed_path += "?" + api_join_params(request.getParams);
  std::string out;
  for (const std::string* part : {static_cast<const std::string*>(&signed_path), &request.headers.nonce, &request.headers.timestamp, &appId}) {
    if (part->empty()) continue;
    if (!out.empty()) out += "|";
    out += *part;
  }
  return out;
}

std::string api_hmac_sha256_base64(const std::string& key, const std::string& text) {
  unsigned char mac[32] = {0};
  mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256),
                  reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                  reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac);
  return cm_base64_encode(mac, sizeof(mac));
}

std::string api_base64_decode(const std::string& text) { return cm_base64_decode(text); }

void ApiConfig::sign(ApiSignedRequest& request) const {
  static thread_local boost::uuids::random_generator uuid_generator;
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  sign(request, boost::uuids::to_string(uuid_generator()), now);
}

void ApiConfig::sign(ApiSignedRequest& request, const std::string& nonce, int64_t timestamp) const {
  request.headers.contentType = request.contentType;
  request.host = host;
  if (request.port.empty()) request.port = request.scheme == "http" ? "80" : "443";
  request.headers.nonce = nonce;
  request.headers.version = "1";
  request.headers.timestamp = std::to_string(timestamp);
  request.headers.stage = stage;
  request.headers.appId = appId;
  request.headers.signature = api_hmac_sha256_base64(appSecret, api_string_to_sign(request, appId));
  if (request.headers.groupId.empty()) request.headers.groupId = "null";
  request.url = request.scheme + "://" + request.host + ":" + request.port + request.path;
}
