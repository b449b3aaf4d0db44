#pragma once
// Wrong shapes for the members of bus words, for the tests that send every word a
// program dispatches on with each of them: a table of JSON values (and the
// missing member), message templates with "$" where the value goes, and the
// application message body built by hand (no wire schema linked).
#include <string>
#include <vector>

namespace testsupport {

struct Shape {
    const char* name;
    std::string json;  // the value's JSON text; empty for a missing member
};

// string, digit string, array, object, null, missing, 2^31, 2^63, 1e308,
// NaN text, negative, a string as long as the bus carries (990,000 bytes),
// control bytes, a text that decodes to invalid UTF-8.
const std::vector<Shape>& wrongShapes();

// The template with its "$" replaced by the shape; for the missing member the
// member "name":$ is taken out with its comma.
std::string withShape(const std::string& templ, const Shape& shape);

// Texts that are not JSON: JSON cut short, numbers beyond the double range, NaN,
// raw control bytes and invalid UTF-8, comments, trailing commas, text after the
// value, a byte-order mark, single quotes. Every program refuses each of them.
const std::vector<std::string>& brokenTexts();

// A serialised application message (type word and data) with a filled head.
std::string businessBody(const std::string& type, const std::string& data);

}  // namespace testsupport
