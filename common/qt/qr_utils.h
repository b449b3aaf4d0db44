#pragma once
// QR codes as image files: the text encoded at error-correction level M, each
// module 8 pixels, a quiet zone of 4 modules, black on white, written as a BMP.
namespace QRUtils {

// Writes the code of `text` (UTF-8, taken as bytes) to `path`. Returns 1 when the
// file was written; 0 when the text is empty or null, too long for a code (over
// 2,331 bytes at level M), or the file cannot be written, and then leaves no file.
int createQR(const char* text, const char* path);

}  // namespace QRUtils
