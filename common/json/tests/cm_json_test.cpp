// Checked reads over a table of member shapes: what each kind takes, what it
// refuses, and that the first fault names the member.
#include "common/json/cm_json.h"

#include <gtest/gtest.h>

#include "testsupport/comma_locale.h"

namespace {

Json::Value parsed(const std::string& text) {
    Json::Value v;
    std::string error;
    EXPECT_TRUE(cmjson::parse(text, &v, &error)) << text << ": " << error;
    return v;
}

// The message {"arg":{"v":<shape>}}.
Json::Value withValue(const std::string& shape) { return parsed("{\"arg\":{\"v\":" + shape + "}}"); }

}  // namespace

TEST(CmJson, ParseTakesStrictJsonOnly) {
    Json::Value v;
    std::string error;
    const std::string deep64 = std::string(63, '[') + "{\"a\":1}" + std::string(63, ']');
    const std::string deep65 = "[" + deep64 + "]";
    const struct {
        std::string text;
        const char* fault;  // where the refusal points; nullptr when taken
    } rows[] = {
        {"", "no value at byte 0"},
        {"{", "the end of the text at byte 1"},
        {"{\"a\":1e999}", "not JSON"},
        {"{\"a\":NaN}", "unexpected N at byte 5"},
        {"{\"a\":-Infinity}", "a malformed number at byte 5"},
        {"nul", "unexpected n at byte 0"},
        {"\x01", "unexpected \\x01 at byte 0"},
        {"{\"a\":1 /* note */}", "a comment at byte 7"},
        {"{\"a\":1} // note", "text after the value at byte 8"},
        {"{\"a\":[1,2,],\"b\":1}", "a trailing comma at byte 9"},
        {"{\"a\":1,}", "a trailing comma at byte 6"},
        {"{\"directives\":\"focusReady\",\"arg\":{}} }}garbage", "text after the value at byte 37"},
        {"\xEF\xBB\xBF{\"a\":1}", "a byte-order mark at byte 0"},
        {"{'a':1}", "a single quote at byte 1"},
        {"{\"a\":'x'}", "a single quote at byte 5"},
        {"{\"a\":01}", "a malformed number at byte 5"},
        {"{\"a\":1.}", "a malformed number at byte 5"},
        {"{\"a\":.5}", "unexpected . at byte 5"},
        {"{\"a\":+1}", "unexpected + at byte 5"},
        {"{\"a\":\"x\ty\"}", "a control byte in a text at byte 7"},
        {"{\"a\":\"\\x\"}", "a bad escape at byte 6"},
        {"{\"a\":\"\xC3\"}", "invalid UTF-8 at byte 6"},
        {"{a:1}", "unexpected a at byte 1"},
        {deep65, "nesting deeper than 64 at byte 64"},
        {"{\"s\":\"" + std::string(cmjson::kMaxJsonBytes, 'x') + "\"}", "1048584 bytes, more than 1048576 at byte 0"},
        // Taken: any value at the top, blanks around it, escapes, the bounds themselves.
        {"  {\"a\" : [1, -0.5e+3, true, null, {}] }\r\n", nullptr},
        {"\"only a text\"", nullptr},
        {"12", nullptr},
        {"{\"a\":\"\\u00e9\\n\\\"\xE6\x95\xB0\"}", nullptr},
        {deep64, nullptr},
        {"\"" + std::string(cmjson::kMaxJsonBytes - 2, 'x') + "\"", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(cmjson::printable(row.text));
        error.clear();
        const bool ok = cmjson::parse(row.text, &v, &error);
        if (!row.fault) {
            EXPECT_TRUE(ok) << error;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(v.isNull());
        EXPECT_EQ(error.rfind("not JSON: ", 0), 0u) << error;
        EXPECT_NE(error.find(row.fault), std::string::npos) << error;
    }
    ASSERT_TRUE(cmjson::parse("{\"a\":\"\\u00e9\",\"b\":[1,2]}", &v, &error));
    EXPECT_EQ(v["a"].asString(), "\xC3\xA9");
    EXPECT_EQ(v["b"][1].asInt(), 2);
}

TEST(CmJson, EachKindTakesItsShapesAndRefusesTheRest) {
    const std::string huge(1 << 19, 'x');
    struct Row {
        std::string shape;
        bool integer;  // integer(v, -5..100)
        bool digits;   // integerOrDigits(v, -5..100)
        bool real;     // real(v, 0.5..8)
        bool text;     // text(v, 64 bytes)
        bool boolean;
    };
    const Row rows[] = {
        {"3", true, true, true, true, true},
        {"3.9", true, true, true, true, true},
        {"-5", true, true, false, true, true},
        {"-6", false, false, false, true, true},
        {"101", false, false, false, true, true},
        {"0.1", true, true, false, true, true},
        {"\"7\"", false, true, false, true, false},
        {"\" -3 \"", false, true, false, true, false},
        {"\"7a\"", false, false, false, true, false},
        {"\"wide\"", false, false, false, true, false},
        {"\"NaN\"", false, false, false, true, false},
        {"[1]", false, false, false, false, false},
        {"{\"a\":1}", false, false, false, false, false},
        {"true", false, false, false, true, true},
        {"2147483648", false, false, false, true, true},
        {"9223372036854775808", false, false, false, true, true},
        {"18446744073709551616", false, false, false, true, true},
        {"1e308", false, false, false, true, true},
        {"-1e308", false, false, false, true, true},
        {"\"" + huge + "\"", false, false, false, false, false},
        {"\"\\u0001\\u001b[2J\"", false, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape.substr(0, 40));
        const Json::Value msg = withValue(row.shape);
        cmjson::Fields a(msg), b(msg), c(msg), d(msg), e(msg);
        a.integer("arg.v", -5, 100);
        b.integerOrDigits("arg.v", -5, 100);
        c.real("arg.v", 0.5, 8);
        d.text("arg.v", 64);
        e.boolean("arg.v");
        EXPECT_EQ(a.ok(), row.integer) << a.fault();
        EXPECT_EQ(b.ok(), row.digits) << b.fault();
        EXPECT_EQ(c.ok(), row.real) << c.fault();
        EXPECT_EQ(d.ok(), row.text) << d.fault();
        EXPECT_EQ(e.ok(), row.boolean) << e.fault();
        for (const cmjson::Fields* f : {&a, &b, &c, &d, &e})
            if (!f->ok()) {
                EXPECT_EQ(f->fault().rfind("arg.v: ", 0), 0u) << f->fault();
                EXPECT_LT(f->fault().size(), 200u);
            }
    }
    // Bytes that are not UTF-8 never pass the parser; a value built otherwise is
    // still read as a text and shown printable.
    Json::Value bytes;
    bytes["arg"]["v"] = "\xff\xfe";
    cmjson::Fields t(bytes), n(bytes);
    EXPECT_EQ(t.text("arg.v", 64), "\xff\xfe");
    EXPECT_TRUE(t.ok());
    n.integer("arg.v", 0, 1);
    EXPECT_EQ(n.fault(), "arg.v: the text \"\\xff\\xfe\" is not a number");
}

TEST(CmJson, ValuesMissingMembersAndTheFirstFault) {
    const Json::Value msg =
        parsed(R"({"arg":{"n":42.7,"t":true,"s":"x","list":["a",2,"c"],"bad":"q","nested":{"k":-3}},"top":"x"})");
    cmjson::Fields f(msg);
    EXPECT_EQ(f.integer("arg.n", 0, 100), 42);
    EXPECT_EQ(f.integer("arg.t", 0, 1, cmjson::Need::Required, 0, true), 1);
    EXPECT_EQ(f.integer("arg.nested.k", -10, 10), -3);
    EXPECT_EQ(f.integer("arg.absent", 0, 9, cmjson::Need::Optional, 7), 7);
    EXPECT_EQ(f.integer("top.deeper", 0, 9, cmjson::Need::Optional, 5), 5);  // a step that is no object
    EXPECT_EQ(f.text("arg.nested.k", 10), "-3");
    EXPECT_EQ(f.text("arg.t", 10), "true");
    EXPECT_EQ(f.texts("arg.list", 3, 8), (std::vector<std::string>{"a", "2", "c"}));
    EXPECT_FALSE(f.boolean("arg.absent"));
    EXPECT_TRUE(f.ok()) << f.fault();

    f.integer("arg.bad", 0, 1);
    f.integer("arg.missing", 0, 1);  // a later fault does not replace the first
    EXPECT_EQ(f.fault(), "arg.bad: the text \"q\" is not a number");

    cmjson::Fields g(msg);
    g.integer("arg.missing", 0, 1);
    EXPECT_EQ(g.fault(), "arg.missing: missing");
    cmjson::Fields h(msg);
    h.texts("arg.list", 2, 8);
    EXPECT_FALSE(h.ok());

    // Lists of objects: each entry read by its own fields, a fault naming the entry.
    const Json::Value rows = parsed(R"({"list":[{"id":"a","n":1},{"id":"b","n":"2"}],"none":null})");
    cmjson::Fields l(rows);
    std::vector<std::string> ids;
    l.objects("list", 4, [&](cmjson::Fields& e) {
        ids.push_back(e.text("id", 8));
        e.integer("n", 0, 9);
    });
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(l.fault(), "list[1]: n: the text \"2\" is not a number");
    cmjson::Fields m(rows);
    m.objects("none", 4, [](cmjson::Fields&) { ADD_FAILURE(); });
    m.objects("list", 1, [](cmjson::Fields&) {});
    EXPECT_EQ(m.fault(), "list: an array of 2 entries is longer than 1");
}

// A program runs under the user's locale: with a decimal comma too, a message's
// numbers read as they are written and a refusal writes its range with points.
TEST(CmJson, NumbersReadTheSameUnderACommaLocale) {
    testsupport::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.error();
    const Json::Value taken = withValue("6.5"), refused = withValue("0.25");
    cmjson::Fields f(taken);
    EXPECT_EQ(f.real("arg.v", 0.5, 100), 6.5);
    EXPECT_TRUE(f.ok()) << f.fault();
    cmjson::Fields g(refused);
    g.real("arg.v", 0.5, 100);
    EXPECT_EQ(g.fault(), "arg.v: 0.25 is outside 0.5..100");
}

TEST(CmJson, TheRefusalLineShowsEveryPartPrintableAndShort) {
    const std::string line =
        cmjson::refusalLine("shared-bussiness-0", "toolbar", std::string("pe\nn\xff") + std::string(500, 'x'),
                            "arg.pen.width: 500 is outside 1..8");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find("topic \"shared-bussiness-0\""), std::string::npos);
    EXPECT_NE(line.find("type \"toolbar\""), std::string::npos);
    EXPECT_NE(line.find("directive \"pe\\x0an\\xffxx"), std::string::npos);
    EXPECT_NE(line.find("(+"), std::string::npos);
    EXPECT_NE(line.find("arg.pen.width: 500 is outside 1..8"), std::string::npos);
    EXPECT_LT(line.size(), 300u);
    EXPECT_EQ(cmjson::printable("互动 ok"), "互动 ok");
}
