#include "testsupport/hostile_shapes.h"

namespace testsupport {

namespace {

std::string field(int number, const std::string& bytes) {
    std::string out(1, static_cast<char>(number << 3 | 2));
    size_t n = bytes.size();
    for (; n >= 0x80; n >>= 7)
        out += static_cast<char>((n & 0x7f) | 0x80);
    out += static_cast<char>(n);
    return out + bytes;
}

}  // namespace

const std::vector<Shape>& wrongShapes() {
    static const std::vector<Shape> shapes = {
        {"string", "\"wide\""},
        {"digit string", "\"12\""},
        {"array", "[12]"},
        {"object", "{\"v\":12}"},
        {"null", "null"},
        {"missing", ""},
        {"2^31", "2147483648"},
        {"2^63", "9223372036854775808"},
        {"1e308", "1e308"},
        {"NaN text", "\"NaN\""},
        {"negative", "-7"},
        // The bus carries frames below 1,000,000 bytes.
        {"1 MB string", "\"" + std::string(990000, 'w') + "\""},
        {"control bytes", "\"\\u0001\\u001b[2J\\r\\n\""},
        // Escapes of lone surrogates: valid JSON whose decoded text is not UTF-8
        // (raw bytes of that kind are not JSON, see brokenTexts()).
        {"invalid UTF-8", "\"\\udc00\\udfff\""},
    };
    return shapes;
}

std::string withShape(const std::string& templ, const Shape& shape) {
    const size_t at = templ.find('$');
    if (at == std::string::npos)
        return templ;
    if (!shape.json.empty())
        return templ.substr(0, at) + shape.json + templ.substr(at + 1);
    // "name":$ goes, with the comma after it or else the one before it.
    size_t from = templ.rfind('"', templ.rfind('"', at) - 1);
    size_t to = at + 1;
    if (to < templ.size() && templ[to] == ',')
        ++to;
    else if (from > 0 && templ[from - 1] == ',')
        --from;
    return templ.substr(0, from) + templ.substr(to);
}

const std::vector<std::string>& brokenTexts() {
    static const std::vector<std::string> texts = {
        "",
        "not json",
        "{\"directives\":\"pen\",\"arg\":{\"pen\":{\"color\":16711680,\"thickness\":1e999}}}",
        "{\"directives\":\"pen\",\"arg\":{\"pen\":{\"color\":",
        "{\"directives\":\"pen\",\"arg\":{\"pen\":{\"thickness\":NaN}}}",
        std::string("{\"directives\":\"p\0en\"}", 20),
        "\xff\xfe{}",
        "{\"directives\":\"pen\",\"arg\":{\"pen\":{\"type\":\"\xff\xfe\xc0\xaf\"}}}",
        // JSON with what RFC 8259 leaves out: a comment, a trailing comma, text after
        // the value, a byte-order mark, single quotes.
        "{\"directives\":\"select\" /* c */,\"arg\":{}}",
        "{\"directives\":\"select\",\"arg\":{},}",
        "{\"directives\":\"focusReady\",\"arg\":{}} }}garbage",
        "\xEF\xBB\xBF{\"directives\":\"select\",\"arg\":{}}",
        "{'directives':'select','arg':{}}",
    };
    return texts;
}

std::string businessBody(const std::string& type, const std::string& data) {
    const std::string head = field(1, "0064") + field(2, "hostile") + field(3, "unknow") + field(4, "") + field(5, "");
    return field(1, head) + field(2, type) + field(3, data);
}

}  // namespace testsupport
