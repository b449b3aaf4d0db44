#pragma once
// Settings of the product's web API and the signing of its requests.
#include <cstdint>
#include <string>
#include <vector>

struct ApiParam {
  std::string name;
  std::string value;
  int flag = 0;
};

// The working record of one signed request.
struct ApiSignedRequest {
  std::string scheme = "https";
  int reserved = 0;
  std::string path;
  std::string contentType = "application/x-www-form-urlencoded;charset=UTF-8";
  std::string reserved1;
  struct Headers {
    std::string nonce, version, timestamp, groupId, stage, appId, contentType, signature;
  } headers;
  std::string reserved2;
  std::vector<ApiParam> getParams;
  std::vector<ApiParam> postParams;
  std::string host;
  std::string port;  // derived from the scheme when left empty
  std::string url;
  std::vector<ApiParam> params;

  // Throws std::runtime_error when both parameter lists are set; else copies the
  // non-empty one into `params`.
  void chooseParams();
  // Diagnostic text: URL, header block and query parameters.
  std::string dump() const;
};

struct ApiConfig {
  std::string appId, appSecret, host, httpPort, httpsPort, stage, publicKey;

  // Reads "<program folder>/../../config/config.json".
  void load();
  // Reads the member "VEXA_API_CONFIG" of the given JSON file; missing texts stay empty.
  void loadFile(const std::string& path);
  // Fills the header block and the URL with a new nonce and the current time.
  void sign(ApiSignedRequest& request) const;
  // The same with a given nonce and time (seconds since 1970).
  void sign(ApiSignedRequest& request, const std::string& nonce, int64_t timestamp) const;
  // Throws std::runtime_error when any of the seven texts is empty.
  void validate() const;
};

// "name=value" pairs joined by "&", unencoded (the form the signature covers).
std::string api_join_params(const std::vector<ApiParam>& params);
// The same with names and values form-encoded, for request bodies.
std::string api_form_body(const std::vector<ApiParam>& params);
// The text the signature covers.
std::string api_string_to_sign(const ApiSignedRequest& request, const std::string& appId);
// base64 of HMAC-SHA256(key, text).
std::string api_hmac_sha256_base64(const std::string& key, const std::string& text);
// Standard base64 decoding: stops at the first "=" or foreign character.
std::string api_base64_decode(const std::string& text);
