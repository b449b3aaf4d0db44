#pragma once
// Reading QR codes back in tests: zbarimg on an image file (BMP, PNG, PPM).
#include <string>

namespace testsupport {

// The text of the one code in the image, exactly as encoded (UTF-8 included).
// False when zbarimg found no code, could not run or took longer than timeoutMs;
// `error` then says which.
bool decodeQr(const std::string& imagePath, std::string& text, std::string* error = nullptr,
              int timeoutMs = 10000);

}  // namespace testsupport
