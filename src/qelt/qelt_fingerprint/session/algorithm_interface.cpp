/*
 * Maps an internal id to its short code name by a linear search of a fixed table, with ALGX for an
 * id that isn't there.
 */
#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

#include <algorithm>
#include <array>

namespace zpsdk {
namespace {

struct CodeName {
    std::uint32_t internalId;
    const char* name;
};

using AlgorithmCodeNameTable = std::array<CodeName, 16>;

// The size in the array type must match the entries: spare elements would be {0, nullptr}, and id
// 0 would then get a null name instead of ALGX.
constexpr AlgorithmCodeNameTable kCodeNames{{
    {15, "ALG1"},
    {8, "ALG2"},
    {20, "ALG3"},
    {22, "ALG4"},
    {18, "ALG5"},
    {23, "ALG6"},
    {26, "ALG7"},
    {27, "ALG8"},
    {13, "ALG10"},
    {19, "ALG13"},
    {21, "ALG14"},
    {9, "ALG15"},
    {10, "ALG16"},
    {11, "ALG17"},
    {16, "ALG18"},
    {17, "ALG19"},
}};

}  // namespace

const char* qelt_fingerprint_code_name(std::uint32_t internalId) {
    const auto* found = std::ranges::find(kCodeNames, internalId, &CodeName::internalId);
    return found != kCodeNames.end() ? found->name : "ALGX";
}

}  // namespace zpsdk
