/*
 * Checks the Base64 encoder against known vectors and the compressor by inflating its blocks with
 * zlib itself. Two helpers, `base64` and `compress`, own the returned memory, so the tests compare
 * only strings and codes. The failure test also runs the compressor with the library down and with
 * allocations refused.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "qelt/qelt_base64.h"
#include "qelt/qelt_compression.h"
#include "qelt/qelt_compression_zipglue.h"
#include "support/allocations.h"
#include "support/session.h"

namespace zpsdk {
namespace {

using namespace test;

std::string base64(std::string_view text, bool addNul = false, bool pad = true,
                   const char* replacements = nullptr) {
    HostText encoded;
    std::uint64_t length = 0;
    const ResultCode code = qelt_base64_encode_ex(bytesOf(std::span(text)), OutPtr(encoded),
                                                  &length, addNul, pad, replacements);
    // Built from the reported length and not up to the first NUL, so a NUL that `addNul` asked for
    // is part of the result.
    return code == 0x900f0001 ? "refused" : std::string(encoded.get(), length);
}

TEST(Base64, GivesTheVectorsOfRfc4648AndItsVariants) {
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64("foob", true), std::string("Zm9vYg==") + '\0');
    // These bytes encode to both characters that the replacements change, + and /.
    EXPECT_EQ(base64("\xfb\xff"), "+/8=");
    EXPECT_EQ(base64("\xfb\xff", false, false, "-_"), "-_8");
    // Two replacement characters are needed, so one alone is refused.
    EXPECT_EQ(base64("x", false, true, "-"), "refused");
    EXPECT_EQ(base64(""), "refused");
}

ResultCode compress(ByteSpan data, const char* type = "ZP-zip") {
    CompressedBlock block;
    std::uint64_t size = 0;
    return qelt_compression_compress(type, data, OutPtr(block), &size);
}

TEST(Compression, ABlockIsItsSizeAndAStreamThatZlibInflates) {
    const SupportLibrary library;
    // The digits are the size before compression in hexadecimal: 250 is fa, and 5 seconds at 44100
    // one-byte samples are 220500, or 35d54.
    for (const auto& [data, digits] : {std::pair{Bytes(1, 'x'), "00000001"},
                                       {Bytes(250), "000000fa"},
                                       {pcm8(noise(5s, kCdRate, 1)), "00035d54"}}) {
        CompressedBlock block;
        std::uint64_t size = 0;
        ASSERT_EQ(qelt_compression_compress("zp-zip", data, OutPtr(block), &size), kOk);
        EXPECT_EQ(std::string(block.get(), block.get() + 8), digits);
        EXPECT_EQ(block.get()[9], 0x01) << "the zlib header of level 1";

        Bytes inflated(data.size());
        uLongf inflatedSize = inflated.size();
        uLong streamSize = size - 8;
        ASSERT_EQ(uncompress2(inflated.data(), &inflatedSize, block.get() + 8, &streamSize), Z_OK);
        // zlib writes back how much input it consumed, so equality means that nothing follows the
        // stream.
        EXPECT_EQ(streamSize, size - 8);
        EXPECT_EQ(inflated, data);
    }
}

TEST(Compression, EveryFailureIsReported) {
    const Bytes data = pcm8(noise(10ms));
    // Must come before `library` is made, as it expects the code for a library that is down.
    EXPECT_EQ(compress(data), 0x90070007);
    const SupportLibrary library;
    EXPECT_EQ(compress({}), 0x90070001);
    EXPECT_EQ(compress(data, ""), 0x90070001);
    EXPECT_EQ(compress(data, "zip"), 0x90070240);
    // The span claims 4 GiB over a small buffer, so it must be refused before its data is read.
    // Eight hexadecimal digits could not hold that size.
    EXPECT_EQ(compress({data.data(), std::size_t{1} << 32}), 0x90070001);

    Bytes tooSmall(100);
    std::uint64_t size = 0;
    EXPECT_EQ(deflateWhole(data, tooSmall, size), 0x90070008);
    failEachAllocation([&](const Allocations& watch) {
        const ResultCode code = compress(data);
        EXPECT_EQ(code, watch.hasFailed() ? 0x90070002 : kOk);
        EXPECT_EQ(watch.liveBytes, 0);
    });
}

}  // namespace
}  // namespace zpsdk
