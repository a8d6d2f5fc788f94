/*
 * Gathers the addresses of the algorithm records into one constant array and hands it out as a
 * view. The array's length follows from its entries, so a new algorithm needs just its header and
 * a line here. The order is what callers see when they enumerate, and it isn't sorted by id: 12
 * stands between 8 and 9, and 22 comes before 20. Moving a line therefore changes the enumeration.
 * Only addresses are stored, so the table doesn't depend on the order in which other files are
 * initialised.
 */
#include "qelt/qelt_fingerprint/algorithm_table.h"

#include <array>

#include "qelt/qelt_fingerprint/adapters/acr/acr_classifier_adapter.h"
#include "qelt/qelt_fingerprint/adapters/lumo12tones/lumo12tones_adapter.h"
#include "qelt/qelt_fingerprint/adapters/pacing/pacing_adapter.h"
#include "qelt/qelt_fingerprint/adapters/quor/matcher_adapter.h"
#include "qelt/qelt_fingerprint/adapters/quor/micro_adapter.h"
#include "qelt/qelt_fingerprint/adapters/quor/query_adapter.h"
#include "qelt/qelt_fingerprint/adapters/quor/reference_adapter.h"
#include "qelt/qelt_fingerprint/adapters/tessimo/tessimo_adapter.h"
#include "qelt/qelt_fingerprint/adapters/tvr5/tvr5_adapter.h"
#include "qelt/qelt_fingerprint/axtr/supported/axtr_algorithm.h"

namespace zpsdk {
namespace {

// The comments give the internal ids.
constexpr std::array kRecords{
    &kTestAlgorithm,                  // 99
    &kQuorShortLqAlgorithm,           // 1
    &kQuorVlqAlgorithm,               // 2
    &kQuorLqAlgorithm,                // 3
    &kQuorMqAlgorithm,                // 4
    &kQuorHqAlgorithm,                // 5
    &kQuorVhqAlgorithm,               // 6
    &kQuorLongMqAlgorithm,            // 7
    &kQuorReferenceAlgorithm,         // 8
    &kQuorRawAlgorithm,               // 12
    &kQuorGeneratorAlgorithm,         // 9
    &kQuorMatchStdAlgorithm,          // 10
    &kQuorMatchMagicAlgorithm,        // 11
    &kMicroQuorAlgorithm,             // 24
    &kNanoQuorAlgorithm,              // 25
    &kKelbrandAlgorithm,              // 13
    &kTessimoQueryAlgorithm,          // 14
    &kTessimoReferenceAlgorithm,      // 15
    &kLumo12TonesAlgorithm,           // 18
    &kTvr5Algorithm,                  // 22
    &kFexAlgorithm,                   // 20
    &kChromaAlgorithm,                // 23
    &kFexSignatureAlgorithm,          // 21
    &kAcrChannelAlgorithm,            // 31
    &kAcrChannel2Algorithm,           // 32
    &kAcrContentAlgorithm,            // 33
    &kAcrChannelAndContentAlgorithm,  // 34
};

}  // namespace

// The view points at static storage, so it stays valid for the life of the program and the caller
// frees nothing.
std::span<const AlgorithmInterface* const> algorithmTable() {
    return kRecords;
}

}  // namespace zpsdk
