// Configuration file reader (sections, quoting, includes, encrypted files) and
// the configuration record's two sources.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

#include "inkengine/cfg_reader.h"
#include "inkengine/sys_config.h"
#include "inkengine/tests/test_dir.h"
#include "inkengine/text_parse.h"
#include "testsupport/comma_locale.h"

namespace inkengine {
namespace {

std::string value_of(const cfg_reader& r, const std::string& key) {
    std::string v = "<absent>";
    r.get_text(key, v, nullptr);
    return v;
}

TEST(CfgReader, SectionsQuotesAndDuplicates) {
    TestDir dir;
    struct Case {
        const char* text;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[IHWB]\nlog_on = '1'\n", "log_on", "1"},
        {"[ ihwb ]\nlog_on=1\n", "log_on", "<absent>"},
        {"[other]\nlog_on=1\n[ihwb]\n", "log_on", "<absent>"},
        {"[ihwb]\r\nlog_level=1\r\nLOG_LEVEL=2\r\n", "log_level", "2"},
        {"[ihwb]\nwork_dir=\"a b\"\n", "work_dir", "a b"},
        {"[ihwb]\n# log_on=1\n; log_on=1\n", "log_on", "<absent>"},
        {"[ihwb]\n#!INCLUDE\nlog_on=1\n", "log_on", "1"},
    };
    for (const Case& c : cases) {
        cfg_reader r;
        ASSERT_EQ(r.open(dir.write("a.cfu", c.text), "ihwb", nullptr), 0) << c.text;
        EXPECT_EQ(value_of(r, c.key), c.expected) << c.text;
    }
    cfg_reader r;
    ASSERT_EQ(r.open(dir.write("a.cfu", "[ihwb]\nlog_file\nlog_level=1\nx=2\nLog_Level=3\n"),
                     "ihwb", nullptr),
              0);
    ASSERT_EQ(r.entries().size(), 3u);
    EXPECT_EQ(r.entries()[0].first, "log_file");  // order kept, last occurrence wins
    EXPECT_EQ(r.entries()[2].second, "3");
    std::string file = "default";
    EXPECT_EQ(r.get_text("log_file", file, "default"), 0);
    EXPECT_EQ(file, "default");
    EXPECT_EQ(r.open(dir.file("missing.cfu"), "ihwb", nullptr), -1);
}

TEST(CfgReader, TypedGetters) {
    TestDir dir;
    cfg_reader r;
    ASSERT_EQ(r.open(dir.write("a.cfu",
                               "[ihwb]\nhex=0x2\noct=010\nbig=99999999999999\nf=2.5e1\n"
                               "fnan=nan\nb1=TRUE\nb2=False\nb3=0\nb4=5\nb5=abc\n"),
                     "ihwb", nullptr),
              0);
    int32_t i = 0;
    EXPECT_EQ(r.get_int("hex", i, 0), 0);
    EXPECT_EQ(i, 2);
    r.get_int("oct", i, 0);
    EXPECT_EQ(i, 8);
    r.get_int("big", i, 0);
    EXPECT_EQ(i, INT32_MAX);
    EXPECT_EQ(r.get_int("nope", i, 7), -1);
    EXPECT_EQ(i, 7);
    float f = 0;
    r.get_float("f", f, 0);
    EXPECT_EQ(f, 25.0f);
    r.get_float("fnan", f, 0.3f);
    EXPECT_EQ(f, 0.3f);
    struct BoolCase {
        const char* key;
        bool expected;
    } bools[] = {{"b1", true}, {"b2", false}, {"b3", false}, {"b4", true}, {"b5", false}};
    for (const BoolCase& c : bools) {
        bool b = !c.expected;
        r.get_bool(c.key, b, !c.expected);
        EXPECT_EQ(b, c.expected) << c.key;
    }
}

TEST(CfgReader, IncludesResolveAgainstTheOpenedFile) {
    TestDir dir;
    dir.write("conf/sub/x.cfu", "log_file=deep.log\n");
    dir.write("conf/more.cfu", "log_level=2\n#!INCLUDE \"sub/x.cfu\"\n");
    std::string main = dir.write("conf/ihwb.cfu", "[ihwb]\n#!include \"more.cfu\"\nlog_on=0\n");
    cfg_reader r;
    ASSERT_EQ(r.open(main, "ihwb", nullptr), 0);
    EXPECT_EQ(value_of(r, "log_level"), "2");
    EXPECT_EQ(value_of(r, "log_file"), "deep.log");
    EXPECT_EQ(value_of(r, "log_on"), "0");
}

TEST(CfgReader, BadIncludesFailTheWholeOpen) {
    TestDir dir;
    const char* texts[] = {
        "[ihwb]\nlog_on=1\n#!include more.cfu\n",       // not quoted
        "[ihwb]\nlog_on=1\n#!include \"absent.cfu\"\n",  // missing file
        "[ihwb]\nlog_on=1\n#!include \"a.cfu\"\n",       // includes itself
    };
    for (const char* t : texts) {
        cfg_reader r;
        EXPECT_EQ(r.open(dir.write("a.cfu", t), "ihwb", nullptr), -1) << t;
        EXPECT_TRUE(r.entries().empty());
    }
    // Two files that include each other end at the depth bound as well.
    dir.write("b.cfu", "#!include \"c.cfu\"\n");
    dir.write("c.cfu", "#!include \"b.cfu\"\n");
    cfg_reader r;
    EXPECT_EQ(r.open(dir.write("a.cfu", "#!include \"b.cfu\"\n"), "ihwb", nullptr), -1);
}

std::string encrypt_file(const std::string& plain, uint8_t drop, const std::string& extra_tail) {
    unsigned char key[32];
    std::memcpy(key, cfg_program_key(), 4);
    for (int i = 4; i < 32; ++i) key[i] = static_cast<unsigned char>(i * 7 + 3);
    std::string padded = plain;
    padded.resize((plain.size() + 15) / 16 * 16, '\0');
    std::string cipher(padded.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(&cipher[0]), &len,
                      reinterpret_cast<const unsigned char*>(padded.data()),
                      static_cast<int>(padded.size()));
    EVP_CIPHER_CTX_free(ctx);
    std::string out(kCfgEncMagic, kCfgEncMagicLen);
    out.append(reinterpret_cast<const char*>(key + 4), 28);
    out.push_back(static_cast<char>(drop));
    out += cipher;
    out += extra_tail;
    return out;
}

TEST(CfgReader, EncryptedFiles) {
    // Ciphertext of 20 bytes with p = 0: only the whole block is decrypted.
    std::string sixteen = "0123456789abcdef";
    EXPECT_EQ(cfg_decrypt(encrypt_file(sixteen, 0, "tail")), sixteen);
    EXPECT_EQ(cfg_decrypt(encrypt_file(sixteen, 3, "")), sixteen.substr(0, 13));
    EXPECT_EQ(cfg_decrypt(encrypt_file(sixteen, 200, "")), sixteen);  // p above C: all

    TestDir dir;
    cfg_reader r;
    std::string text = "[ihwb]\nlog_level=2\n";
    std::string file = encrypt_file(text, static_cast<uint8_t>((16 - text.size() % 16) % 16), "");
    ASSERT_EQ(r.open(dir.write("enc.cfu", file), "ihwb", nullptr), 0);
    EXPECT_EQ(value_of(r, "log_level"), "2");
    // Exactly the magic: read as a plain text file without entries.
    ASSERT_EQ(r.open(dir.write("magic.cfu", std::string(kCfgEncMagic, kCfgEncMagicLen)), "ihwb",
                     nullptr),
              0);
    EXPECT_TRUE(r.entries().empty());
}

TEST(SysConfig, FileValuesAreClamped) {
    TestDir dir;
    sys_config c;
    ASSERT_EQ(c.load(dir.write("a.cfu", "[ihwb]\nlog_level=7\nlog_max_size=0\nlog_on=false\n"
                                        "brush_nature_speed=0.9\n"),
                     true),
              0);
    EXPECT_EQ(c.log_level, 3);
    EXPECT_EQ(c.log_max_size, 1);
    EXPECT_FALSE(c.log_on);
    EXPECT_EQ(c.work_dir, "../");
    EXPECT_EQ(c.brush_nature_speed, 0.9f);
    EXPECT_EQ(c.brush_nature_accel, 0.3f);
    ASSERT_EQ(c.load(dir.write("b.cfu", "[ihwb]\nlog_level=0x2\nlog_max_size=99999999999\n"), true),
              0);
    EXPECT_EQ(c.log_level, 2);
    EXPECT_EQ(c.log_max_size, 1024);
    // An empty parameter text turns logging on again, whatever the file said.
    ASSERT_EQ(c.load("", false), 0);
    EXPECT_TRUE(c.log_on);
    EXPECT_EQ(c.log_level, 0);
}

// A program runs the engine under its user's locale: with a decimal comma too, the
// file's brush values read as they are written.
TEST(SysConfig, BrushValuesReadTheSameUnderACommaLocale) {
    testsupport::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.error();
    TestDir dir;
    sys_config c;
    ASSERT_EQ(c.load(dir.write("a.cfu", "[ihwb]\nbrush_nature_accel=0.35\nbrush_nature_speed=0.9\n"
                                        "brush_end_point_width=1.25\nbrush_param_width_limit=0.55\n"
                                        "brush_param_end_width_limit=2.5e-1\n"),
                     true),
              0);
    EXPECT_EQ(c.brush_nature_accel, 0.35f);
    EXPECT_EQ(c.brush_nature_speed, 0.9f);
    EXPECT_EQ(c.brush_end_point_width, 1.25f);
    EXPECT_EQ(c.brush_param_width_limit, 0.55f);
    EXPECT_EQ(c.brush_param_end_width_limit, 0.25f);
}

TEST(SysConfig, MissingAndBrokenFiles) {
    TestDir dir;
    sys_config c;
    c.log_level = 2;
    EXPECT_EQ(c.load(dir.file("absent.cfu"), true), 0);
    EXPECT_EQ(c.load(dir.path(), true), 0);  // a folder counts as missing
    EXPECT_EQ(c.log_level, 2);
    EXPECT_EQ(c.load(dir.write("bad.cfu", "[ihwb]\nlog_level=1\n#!include x\n"), true), 1015);
    EXPECT_EQ(c.log_level, 2);
}

TEST(SysConfig, ParameterText) {
    struct Case {
        const char* text;
        bool log_on;
        int32_t level;
        const char* file;
    } cases[] = {
        {" log_on = 0 , log_file = x.log ", false, 0, "x.log"},
        {"log_on=0,log_on=1", true, 0, ""},
        {"log_level=0x2", true, 0, ""},
        {"log_level=2,brush_nature_accel=5", true, 2, ""},
        {"log_level=99999999999999999999", true, 3, ""},
        {"LOG_ON=0,log_file", true, 0, ""},
    };
    for (const Case& k : cases) {
        sys_config c;
        ASSERT_EQ(c.load(k.text, false), 0);
        EXPECT_EQ(c.log_on, k.log_on) << k.text;
        EXPECT_EQ(c.log_level, k.level) << k.text;
        EXPECT_EQ(c.log_file, k.file) << k.text;
        EXPECT_EQ(c.brush_nature_accel, 0.3f);
    }
}

TEST(TextParse, SplitterAndSaturatingNumbers) {
    EXPECT_EQ(split_tokens("1,,3", ','), (std::vector<std::string>{"1", "", "3"}));
    EXPECT_EQ(split_tokens("1,2,", ','), (std::vector<std::string>{"1", "2", ""}));
    EXPECT_EQ(split_tokens(" 7 ", ','), (std::vector<std::string>{"7"}));
    EXPECT_TRUE(split_tokens("", ',').empty());
    EXPECT_EQ(split_tokens(std::string(20000, 'a'), ',')[0].size(), 16383u);
    EXPECT_EQ(parse_int32(" -12abc"), -12);
    EXPECT_EQ(parse_int32("x"), 0);
    EXPECT_EQ(parse_int32("99999999999"), INT32_MAX);
    EXPECT_EQ(parse_int32("-99999999999"), INT32_MIN);
    EXPECT_EQ(parse_int64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_int64("99999999999999999999999"), INT64_MAX);
    EXPECT_EQ(saturate_to_int32(3e10), INT32_MAX);
    EXPECT_EQ(saturate_to_int32(-3e10), INT32_MIN);
}

}  // namespace
}  // namespace inkengine
