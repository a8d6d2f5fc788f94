// Groups modules by what they need of their input, so that each group can share a node. Where a
// module accepts several values, the one that serves the most modules is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"

namespace vovezove {

// No module twice. Sorting keeps the order, so nothing depends on where the modules lie in memory.
using ModuleSet = std::vector<CModuleInterface*>;

template <typename Key>
using ModuleGroups = std::map<Key, ModuleSet>;

struct SliceKey {
    std::size_t length;  // samples, before any zero padding
    float overlapFraction;

    bool operator==(const SliceKey&) const = default;
    bool operator<(const SliceKey& other) const {
        return std::tie(length, overlapFraction) < std::tie(other.length, other.overlapFraction);
    }
};

struct WindowKey {
    ESGWindowType type;
    float parameter;  // 0 for a type that takes none

    bool operator==(const WindowKey&) const = default;
    bool operator<(const WindowKey& other) const {
        return std::tie(type, parameter) < std::tie(other.type, other.parameter);
    }
};

// Always gives all four domains. Throws SG_SpecError for a module of any other.
ModuleGroups<ESGInputDomain> sortByDomain(const ModuleSet& modules);

// Modules that accept the input's rate keep it. The rest get the rates that most of them accept,
// and of those the ones with the simplest resampling ratio. A module with an empty range is left
// out.
ModuleGroups<std::uint32_t> sortBySampleRate(const StreamSpec& input, const ModuleSet& modules);

// Prefers the input's configuration, then a down-mix to stereo, then one to mono. A module that
// accepts none of them is left out.
ModuleGroups<ESGChannelConfig> sortByChannelConfig(const StreamSpec& input,
                                                   const ModuleSet& modules);

ModuleGroups<SliceKey> sortBySlice(const ModuleSet& modules);

// Modules that can do without a window get none. A module whose only types need a parameter and
// whose parameter is NaN is left out. Throws SG_SpecError for a module that accepts no type.
ModuleGroups<WindowKey> sortByWindow(const ModuleSet& modules);

ModuleGroups<std::size_t> sortByZeroPadding(const ModuleSet& modules);

// The configuration that sortByChannelConfig() gives a module, if any.
std::optional<ESGChannelConfig> chooseChannelConfig(ESGChannelConfig input,
                                                    const InputSpec& wanted);

}  // namespace vovezove
