// Checked reads over a table of member shapes: what each kind takes, what it
// refuses, and that the first fault names the member.
#include "common/json/cm_json.h"

#include <gtest/gtest.h>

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

TEST(CmJson, ParseRefusesWhatIsNotJsonAndKeepsTheDefaultReadersLeniency) {
    Json::Value v;
    std::string error;
    for (const char* bad : {"", "{", "{\"a\":1e999}", "{\"a\":NaN}", "{\"a\":-Infinity}", "nul", "\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cmjson::parse(bad, &v, &error));
        EXPECT_TRUE(v.isNull());
        EXPECT_EQ(error.rfind("not JSON", 0), 0u);
    }
    EXPECT_TRUE(cmjson::parse("{\"a\":1 /* note */} tail", &v, &error));
    EXPECT_EQ(v["a"].asInt(), 1);
}

TEST(CmJson, EachKindTakesItsShapesAndRefusesTheRest) {
    const std::string huge(1 << 20, 'x');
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
        {"\"\xff\xfe\"", false, false, false, true, false},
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
