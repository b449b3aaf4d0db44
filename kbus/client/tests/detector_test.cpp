#include "kbus/client/frame_detector.h"
#include "kbus/client/input_stream.h"
#include "kbus/client/error_codes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using KBUS::KBInputStream;
using KBUS::kbus_requestMsg;

namespace {

kbus_requestMsg makeFrame(int n, std::size_t bodyLen) {
  std::string body(bodyLen, static_cast<char>('a' + n % 26));
  return kbus_requestMsg(100 + n % 900, "topic-" + std::to_string(n % 7), body, n % 2, (n / 2) % 2, "0201");
}

// Feeds `stream` in chunks of the given sizes and collects every frame detected.
std::vector<kbus_requestMsg> detectAll(KBInputStream& input, const std::string& stream,
                                       const std::vector<std::size_t>& chunks) {
  std::vector<kbus_requestMsg> frames;
  std::size_t pos = 0;
  for (std::size_t len : chunks) {
    EXPECT_TRUE(input.write(stream.data() + pos, static_cast<int>(len)));
    pos += len;
    for (;;) {
      kbus_requestMsg f;
      int r = KBUS::detectFrame(input, f, "(test)");
      if (r == 0) frames.push_back(f);
      else if (r == KBUS::KBUS_ERR_NO_DATA) break;
    }
  }
  return frames;
}

TEST(InputStream, RefusesWhatWouldFillItAndWraps) {
  KBInputStream in(16);
  EXPECT_TRUE(in.write("0123456789", 10));
  EXPECT_FALSE(in.write("abcdef", 6));  // would make 16 = capacity
  EXPECT_EQ(in.size(), 10);
  EXPECT_TRUE(in.write("abcde", 5));
  char out[16] = {};
  EXPECT_EQ(in.read(out, 12), KBInputStream::kReadDone);
  EXPECT_EQ(std::string(out, 12), "0123456789ab");
  EXPECT_EQ(in.read(out, 4), KBInputStream::kReadShort);
  EXPECT_EQ(in.writeSome("WXYZ1234567890", 14), 12);  // wraps around the end
  EXPECT_EQ(in.read(out, 15), KBInputStream::kReadDone);
  EXPECT_EQ(std::string(out, 15), "cdeWXYZ12345678");
  EXPECT_EQ(in.readCode(out, 1), KBUS::KBUS_ERR_INPUT_BUFFER_READ);
}

TEST(InputStream, AllocatesAsItFillsAndKeepsBytesInOrder) {
  KBInputStream in(KBUS::kSessionInputCapacity);
  EXPECT_EQ(in.allocated(), 0);
  EXPECT_TRUE(in.write("ab", 2));
  EXPECT_LE(in.allocated(), 4096);
  // Grow while the stored bytes wrap around the end of the allocation.
  std::string expected = "ab";
  std::string got;
  for (int i = 0; i < 2000; ++i) {
    std::string piece(static_cast<std::size_t>(i % 977 + 1), static_cast<char>('a' + i % 26));
    ASSERT_TRUE(in.write(piece.data(), static_cast<int>(piece.size())));
    expected += piece;
    if (i % 3 == 0) {
      ASSERT_GT(in.readInto(got, 700), 0);
    }
  }
  EXPECT_LE(in.allocated(), KBUS::kSessionInputCapacity);
  while (in.readInto(got, 4096) > 0) {
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(in.size(), 0);
  // The capacity still bounds what is stored, whatever is allocated.
  std::string big(static_cast<std::size_t>(KBUS::kSessionInputCapacity - 1), 'z');
  EXPECT_TRUE(in.write(big.data(), static_cast<int>(big.size())));
  EXPECT_FALSE(in.write("z", 1));
  EXPECT_EQ(in.allocated(), KBUS::kSessionInputCapacity);
}

TEST(FrameDetector, SplitFramesAreDeliveredOnceAfterTheLastPiece) {
  const std::string text = makeFrame(1, 20).toString();
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    KBInputStream in(4096);
    auto frames = detectAll(in, text + text, {cut, text.size() - cut, text.size()});
    ASSERT_EQ(frames.size(), 2u) << "cut at " << cut;
    EXPECT_EQ(frames[0].toString(), text);
  }
}

TEST(FrameDetector, SkipsGarbageAndKeepsAShortTail) {
  const std::string text = makeFrame(2, 5).toString();
  KBInputStream in(4096);
  auto frames = detectAll(in, "garbage{kbu" + text + "{kb", {11 + text.size() + 3});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].toString(), text);
  EXPECT_EQ(in.size(), 3);  // "{kb" stays for the next chunk
}

TEST(FrameDetector, BadLengthDropsTheMagicAndResynchronises) {
  const std::string good = makeFrame(3, 8).toString();
  const std::string cases[] = {
      "{kbus!00000000",  // zero
      "{kbus!0000003e",  // below the smallest frame
      "{kbus!ffffffff",  // more than the buffer can hold
      "{kbus!0000 04x",  // not hexadecimal
  };
  for (const std::string& bad : cases) {
    KBInputStream in(4096);
    auto frames = detectAll(in, bad + good, {bad.size() + good.size()});
    ASSERT_EQ(frames.size(), 1u) << bad;
    EXPECT_EQ(frames[0].toString(), good);
    EXPECT_EQ(in.size(), 0);
  }
}

TEST(FrameDetector, MalformedFrameIsConsumedAndTheNextOneStillArrives) {
  std::string bad = makeFrame(4, 8).toString();
  bad.replace(bad.size() - 8 - 4, 4, "0301");
  const std::string good = makeFrame(5, 8).toString();
  KBInputStream in(4096);
  ASSERT_TRUE(in.write((bad + good).data(), static_cast<int>(bad.size() + good.size())));
  kbus_requestMsg f;
  EXPECT_EQ(KBUS::detectFrame(in, f, "(t)"), KBUS::KBUS_ERR_MSG_FORMAT);
  EXPECT_EQ(KBUS::detectFrame(in, f, "(t)"), 0);
  EXPECT_EQ(f.toString(), good);
}

TEST(FrameDetector, LargestFrameTheBufferHolds) {
  KBInputStream in(4096);
  kbus_requestMsg big(100, "t", std::string(4095 - 63, 'z'), 0, 0, "0201");
  const std::string text = big.toString();
  ASSERT_EQ(text.size(), 4095u);
  auto frames = detectAll(in, text, {1000, 1000, 1000, 1095});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].getMsgBody().size(), 4095u - 63);
}

// A random stream of valid frames with garbage between them, fed in random chunks
// down to one byte, yields the same frames in the same order.
TEST(FrameDetector, RandomChunkingPreservesFramesAndOrder) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    std::string stream;
    std::vector<std::string> expected;
    const int count = 30;
    for (int i = 0; i < count; ++i) {
      std::uniform_int_distribution<int> garbageLen(0, 12), bodyLen(0, 300);
      std::string garbage;
      for (int g = garbageLen(rng); g > 0; --g) garbage += static_cast<char>('A' + rng() % 20);  // never '{'
      std::string frame = makeFrame(round * count + i, static_cast<std::size_t>(bodyLen(rng))).toString();
      stream += garbage + frame;
      expected.push_back(frame);
    }
    std::vector<std::size_t> chunks;
    std::size_t left = stream.size();
    const int maxChunk = round % 2 ? 3 : 600;
    while (left > 0) {
      std::size_t c = std::min<std::size_t>(left, 1 + rng() % maxChunk);
      chunks.push_back(c);
      left -= c;
    }
    KBInputStream in(2048);
    auto frames = detectAll(in, stream, chunks);
    ASSERT_EQ(frames.size(), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].toString(), expected[i]);
  }
}

}  // namespace
