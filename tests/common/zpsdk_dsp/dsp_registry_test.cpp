/*
 * Checks the algorithm registry against a table of identities written out by hand. The test turns
 * the table into three arrays indexed by id, looking up each name on the way, then compares the
 * registry's mappings with them for every id below 256. Entries that no row fills stay 0, so ids
 * that are not in use are tested as well: they must map to 0.
 */
#include "common/zpsdk_dsp/dsp_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "support/module.h"

namespace {

using namespace zpsdk;

struct Identity {
    const char* name;  // null: the interface table reaches it by its public id only
    std::uint32_t publicId;
    std::uint32_t pcmId;    // the internal id of its PCM sessions, 0 for none
    std::uint32_t frameId;  // and of its frame sessions
};

// Written out here rather than read from the code, with the names in the registry's order.
constexpr auto kIdentities = std::to_array<Identity>({
    {"TVR5", 14, 22, 0},
    {"Chroma", 15, 23, 0},
    {"Tessimo-Q", 1, 14, 0},
    {"Tessimo-R", 2, 15, 0},
    {"FEXModule", 13, 20, 0},
    {"Kelbrand", 11, 0, 13},
    {"QUOR-Q-1.5s-LQ", 3, 1, 0},
    {"QUOR-Q-3s-VLQ", 4, 2, 0},
    {"QUOR-Q-3s-LQ", 5, 3, 0},
    {"QUOR-Q-3s-MQ", 6, 4, 0},
    {"QUOR-Q-3s-HQ", 7, 5, 0},
    {"QUOR-Q-3s-VHQ", 8, 6, 0},
    {"QUOR-Q-6s-MQ", 9, 7, 0},
    {"QUOR-R", 10, 8, 0},
    {"NanoQUOR-Q", 17, 25, 0},
    {"MicroQUOR-Q", 16, 24, 0},
    {"Lumo12Tones", 12, 18, 0},
    {"Patch", 18, 28, 28},
    {"Patch-Classifier", 19, 29, 29},
    {"Patch-LowContrast", 20, 30, 30},
    {nullptr, 21, 31, 0},
    {nullptr, 22, 32, 0},
    {nullptr, 23, 33, 0},
    {nullptr, 24, 34, 0},
    {nullptr, 99, 99, 99},
});

constexpr ResultCode kNotFound = 0x100d0003;

// Ids well beyond the largest in use.
constexpr std::uint32_t kIdsTried = 256;

// A failed lookup does not end the test. The id then stays 0 unless the lookup set it, and no row
// has 0 as its public id.
std::uint32_t publicIdNamed(const std::string& name) {
    std::uint32_t id = 0;
    EXPECT_EQ(dsp_registry_lookup(name.c_str(), &id), kOk) << name;
    return id;
}

TEST(Registry, KnowsTheTwentyNamesInAnyCaseAndMapsEveryId) {
    const test::RunningModule module;
    std::array<std::uint32_t, kIdsTried> pcmIdOf{};
    std::array<std::uint32_t, kIdsTried> frameIdOf{};
    std::array<std::uint32_t, kIdsTried> publicIdOfInternal{};
    for (const Identity& row : kIdentities) {
        pcmIdOf.at(row.publicId) = row.pcmId;
        frameIdOf.at(row.publicId) = row.frameId;
        // Where a row has both internal ids they are equal, so either would do. Kelbrand has only
        // a frame id, so internal 13 leads back to public 11, while public 13 is FEXModule with
        // internal 20.
        publicIdOfInternal.at(row.pcmId != 0 ? row.pcmId : row.frameId) = row.publicId;
        if (row.name != nullptr) {
            std::string lower = row.name;
            for (char& c : lower) {
                // The cast to unsigned char matters: std::tolower is undefined for negative values
                // other than EOF.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            EXPECT_EQ(publicIdNamed(row.name), row.publicId);
            EXPECT_EQ(publicIdNamed(lower), row.publicId);
            // One trailing space is enough to make a name unknown, as the match covers the whole
            // string.
            EXPECT_EQ(dsp_registry_lookup((std::string(row.name) + " ").c_str(), nullptr),
                      kNotFound);
        }
    }
    for (std::uint32_t id = 0; id < kIdsTried; ++id) {
        EXPECT_EQ(pcmInternalId(id), pcmIdOf[id]) << "public id " << id;
        EXPECT_EQ(frameInternalId(id), frameIdOf[id]) << "public id " << id;
        EXPECT_EQ(publicIdOf(id), publicIdOfInternal[id]) << "internal id " << id;
    }
}

}  // namespace
