/*
 * Translates between the names, public ids and internal ids of the algorithms, with one constant
 * table as the source for all of it. Lookups by name go through a hash table that
 * dsp_registry_build fills and dsp_registry_free deletes, so they belong between those two calls.
 * The id translations scan the constant table directly and don't depend on that lifetime.
 */
#include "common/zpsdk_dsp/dsp_registry.h"

#include <algorithm>
#include <array>
#include <utility>

#include "qelt/qelt_hashtable.h"
#include "zpsdk/dsp_interface.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"zpsdk_dsp_api", Package::dsp};

// Bits, so that a row with kBoth (3) passes the test for either kind of session.
enum Sessions : std::uint32_t { kPcm = 1, kFrames = 2, kBoth = kPcm | kFrames };

struct Identity {
    const char* name;  // null: reached through the interface table only
    std::uint32_t publicId;
    std::uint32_t internalId;
    Sessions sessions;
};

// Public and internal ids are separate number ranges that overlap: 14 is TVR5 as a public id but
// Tessimo-Q as an internal one. Keep each column free of duplicates, since a search stops at the
// first match, and free of 0, which stands for no match.
constexpr auto kIdentities = std::to_array<Identity>({
    {"TVR5", ZPSDK_DSP_ID_TVR5, 22, kPcm},
    {"Chroma", ZPSDK_DSP_ID_CHROMA, 23, kPcm},
    {"Tessimo-Q", ZPSDK_DSP_ID_TESSIMO_Q, 14, kPcm},
    {"Tessimo-R", ZPSDK_DSP_ID_TESSIMO_R, 15, kPcm},
    {"FEXModule", ZPSDK_DSP_ID_FEX_MODULE, 20, kPcm},
    {"Kelbrand", ZPSDK_DSP_ID_KELBRAND, 13, kFrames},
    {"QUOR-Q-1.5s-LQ", ZPSDK_DSP_ID_QUOR_Q_1_5S_LQ, 1, kPcm},
    {"QUOR-Q-3s-VLQ", ZPSDK_DSP_ID_QUOR_Q_3S_VLQ, 2, kPcm},
    {"QUOR-Q-3s-LQ", ZPSDK_DSP_ID_QUOR_Q_3S_LQ, 3, kPcm},
    {"QUOR-Q-3s-MQ", ZPSDK_DSP_ID_QUOR_Q_3S_MQ, 4, kPcm},
    {"QUOR-Q-3s-HQ", ZPSDK_DSP_ID_QUOR_Q_3S_HQ, 5, kPcm},
    {"QUOR-Q-3s-VHQ", ZPSDK_DSP_ID_QUOR_Q_3S_VHQ, 6, kPcm},
    {"QUOR-Q-6s-MQ", ZPSDK_DSP_ID_QUOR_Q_6S_MQ, 7, kPcm},
    {"QUOR-R", ZPSDK_DSP_ID_QUOR_R, 8, kPcm},
    {"NanoQUOR-Q", ZPSDK_DSP_ID_NANO_QUOR_Q, 25, kPcm},
    {"MicroQUOR-Q", ZPSDK_DSP_ID_MICRO_QUOR_Q, 24, kPcm},
    {"Lumo12Tones", ZPSDK_DSP_ID_LUMO_12_TONES, 18, kPcm},
    {"Patch", ZPSDK_DSP_ID_PATCH, 28, kBoth},
    {"Patch-Classifier", ZPSDK_DSP_ID_PATCH_CLASSIFIER, 29, kBoth},
    {"Patch-LowContrast", ZPSDK_DSP_ID_PATCH_LOW_CONTRAST, 30, kBoth},
    {nullptr, ZPSDK_DSP_ID_ACR_CHANNEL, 31, kPcm},
    {nullptr, ZPSDK_DSP_ID_ACR_CHANNEL_2, 32, kPcm},
    {nullptr, ZPSDK_DSP_ID_ACR_CONTENT, 33, kPcm},
    {nullptr, ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT, 34, kPcm},
    {nullptr, ZPSDK_DSP_ID_TEST, 99, kBoth},
});

// No owner: at the exit of a process that never shut down, the host's allocator may be gone.
HashTable* registry = nullptr;

// A known id still gives 0 when its row lacks the wanted session kind: public id 11 with kPcm
// tests 2 & 1 and gives 0, while with kFrames it gives 13.
std::uint32_t internalIdFor(Sessions wanted, std::uint32_t publicId) {
    const auto* found = std::ranges::find(kIdentities, publicId, &Identity::publicId);
    return found != kIdentities.end() && (found->sessions & wanted) != 0 ? found->internalId : 0;
}

}  // namespace

ResultCode dsp_registry_build() {
    return catchingFailures(kSource, [] {
        requireOk(qelt_hashtable_create(&registry, kContainerLocked, nullptr));
        for (const Identity& row : kIdentities) {
            // Rows without a name get no entry, so a lookup by name can't reach them, though their
            // ids still translate.
            if (row.name != nullptr) {
                requireOk(qelt_hashtable_insert(registry, row.name, &row, sizeof row, false));
            }
        }
    });
}

void dsp_registry_free() {
    // The global is null before the deletion starts, so it never holds the pointer of a deleted
    // table.
    qelt_hashtable_delete(std::exchange(registry, nullptr));
}

ResultCode dsp_registry_lookup(const char* name, std::uint32_t* outPublicId) {
    return catchingFailures(kSource, [&] {
        const void* row = nullptr;
        std::uint64_t size = 0;
        requireOk(qelt_hashtable_lookup(registry, name, 0, &row, &size));
        // The table hands back untyped bytes; their size is checked before they are read as an
        // Identity.
        require(size == sizeof(Identity), ZPSDK_DSP_ENGINE_FAILED);
        setOptional(outPublicId, static_cast<const Identity*>(row)->publicId);
    });
}

std::uint32_t pcmInternalId(std::uint32_t publicId) {
    return internalIdFor(kPcm, publicId);
}

std::uint32_t frameInternalId(std::uint32_t publicId) {
    return internalIdFor(kFrames, publicId);
}

// Ignores the session kind: internal id 13 gives 11 although that row takes frames only.
std::uint32_t publicIdOf(std::uint32_t internalId) {
    const auto* found = std::ranges::find(kIdentities, internalId, &Identity::internalId);
    return found != kIdentities.end() ? found->publicId : 0;
}

}  // namespace zpsdk
