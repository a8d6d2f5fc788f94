// Running whole streams through the engine, and a reader for its output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <string_view>
#include <vector>

#include "qelt/qelt_fingerprint/engines/tvr5/tvr5.h"
#include "qelt/qelt_fingerprint/engines/tvr5/tvr5_module.h"
#include "support/signals.h"

namespace zpsdk::tvr5 {

using Engine = std::unique_ptr<TVR5Module>;
using Features = std::array<float, 79>;

constexpr Tvr5Settings kMono{1, 11025, 16, SampleType::integer16};

// The caller owns the engine. The checks in these helpers are EXPECT, as ASSERT works only in
// functions that return void.
inline Engine open(const Tvr5Settings& settings) {
    TVR5Module* engine = nullptr;
    EXPECT_EQ(tvr5_create(&engine, &settings), Status::ok);
    return Engine(engine);
}

inline test::Bytes outputOf(const Engine& engine) {
    test::Bytes output(tvr5_get_data_size(engine.get()));
    // An empty vector may have a null data pointer, so nothing is fetched when there is no output.
    if (!output.empty()) {
        EXPECT_EQ(tvr5_get_data(engine.get(), output.data(), output.size()), Status::ok);
    }
    return output;
}

// The result does not depend on the engine, which is gone on return. A pieceSize of 0 would never
// finish.
inline test::Bytes run(const test::Bytes& pcm, const Tvr5Settings& settings = kMono,
                       std::size_t pieceSize = 4096) {
    const Engine engine = open(settings);
    for (std::size_t at = 0; at < pcm.size(); at += pieceSize) {
        EXPECT_EQ(tvr5_write(engine.get(), &pcm[at], std::min(pieceSize, pcm.size() - at)),
                  Status::ok);
    }
    // The stream has to be ended before the output is read.
    EXPECT_EQ(tvr5_end_of_write(engine.get()), Status::ok);
    return outputOf(engine);
}

// As docs/formats/tvr5.md has it. It also checks the last four bytes of each record.
inline std::vector<Features> decode(const test::Bytes& output) {
    constexpr std::string_view kText = "TVR5 timbre rhythm harmony tempo.";
    std::vector<Features> records;
    // A record takes 320 bytes: 79 floats under a mask, three zero bytes and a check byte. Output
    // that is not a multiple of 320 would be read past its end.
    for (std::size_t at = 0; at < output.size(); at += 320) {
        std::array<std::uint8_t, 316> plain{};
        for (std::size_t k = 0; k < plain.size(); ++k) {
            // The mask depends on the place in the record only, modulo 256: byte 3 has 0x5a + 3 =
            // 0x5d. For k = 0 the wrapped k - 1 is multiplied away.
            plain[k] = static_cast<std::uint8_t>(output[at + k] ^ (0x5a + k * (k - 1) / 2));
        }
        const auto values = std::bit_cast<Features>(plain);
        EXPECT_EQ(output[at + 316] | output[at + 317] | output[at + 318], 0);
        // The text has 33 characters, one per record in turn, so record 33 starts again at the T.
        EXPECT_EQ(output[at + 319],
                  (kText[records.size() % 33] ^ static_cast<int>(values[63])) & 0xff);
        records.push_back(values);
    }
    return records;
}

}  // namespace zpsdk::tvr5
