#include "board/canvas/http_post.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <json/reader.h>

namespace {

size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

}  // namespace

Json::Value postJson(const std::string& url, const std::string& body, bool json) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Json::Value result(Json::objectValue);
    result["status"] = 0;
    result["data"] = Json::Value();

    CURL* curl = curl_easy_init();
    if (!curl) return result;
    curl_slist* headers = curl_slist_append(
        nullptr, json ? "Content-Type:application/json;charset=UTF-8"
                      : "Content-Type:application/x-www-form-urlencoded; charset=UTF-8");
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 3L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);

    if (curl_easy_perform(curl) == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        result["status"] = static_cast<int>(code);
        Json::CharReaderBuilder b;
        std::unique_ptr<Json::CharReader> reader(b.newCharReader());
        Json::Value data;
        std::string errors;
        if (!reply.empty() && reader->parse(reply.data(), reply.data() + reply.size(), &data, &errors))
            result["data"] = data;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}
