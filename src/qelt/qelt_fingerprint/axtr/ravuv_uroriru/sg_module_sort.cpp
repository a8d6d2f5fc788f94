/*
 * Divides modules into groups that can share a stream, by one property per function. Where a
 * module's record settles the key, the module goes straight into that group. Rates and windows
 * leave a choice, so the cheapest option is served first and then rounds of voting pick the key
 * that suits the most remaining modules, which takeGroup() moves out. A module that no key suits
 * is missing from the result without an exception, so callers who need to know must compare.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_sort.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "qelt/qelt_fingerprint/audizzle/rational_resampler.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {
namespace {

template <typename Key, typename KeyOf>
ModuleGroups<Key> groupBy(const ModuleSet& modules, const KeyOf& keyOf) {
    ModuleGroups<Key> groups;
    for (CModuleInterface* module : modules) {
        // keyOf may return a plain key or an optional one; a module whose key is empty joins no
        // group.
        if (const std::optional<Key> key = keyOf(checkedInputSpec(module))) {
            groups[*key].push_back(module);
        }
    }
    return groups;
}

// Moves the remaining modules that accept the key, if there are any, into its group.
template <typename Key, typename Accepts>
void takeGroup(ModuleGroups<Key>& groups, const Key& key, ModuleSet& remaining,
               const Accepts& accepts) {
    // Both sides keep the order of the modules, and a group is created when the first module
    // accepts its key.
    ModuleSet others;
    for (CModuleInterface* module : remaining) {
        (accepts(checkedInputSpec(module), key) ? groups[key] : others).push_back(module);
    }
    remaining = std::move(others);
}

std::uint64_t resamplingCost(std::uint32_t fromRate, std::uint32_t toRate) {
    std::uint32_t up = 0;
    std::uint32_t down = 0;
    audizzle::RationalResampler::findRatio(fromRate, toRate, up, down);
    // Simple ratios are cheap: 1 up and 2 down cost 3, while 80 up and 441 down cost 521. Widening
    // first keeps the sum from overflowing.
    return std::uint64_t{up} + down;
}

// The most votes win, then the lowest cost, then the lowest rate.
std::optional<std::uint32_t> electRate(std::uint32_t inputRate, const ModuleSet& modules) {
    // The limits start crossed, so without modules the loop below does not run and there is no
    // winner. They are 64 bits wide so that the counter can step past the highest 32-bit rate.
    std::int64_t lowest = std::numeric_limits<std::int32_t>::max();
    std::int64_t highest = std::numeric_limits<std::int32_t>::min();
    for (const CModuleInterface* module : modules) {
        const InputSpec& input = checkedInputSpec(module);
        lowest = std::min<std::int64_t>(lowest, signedRate(input.minSampleRate));
        highest = std::max<std::int64_t>(highest, signedRate(input.maxSampleRate));
    }

    std::optional<std::uint32_t> winner;
    // Starting at 1 rules out rates in a gap between ranges, which nobody accepts.
    std::ptrdiff_t mostVotes = 1;
    std::uint64_t lowestCost = std::numeric_limits<std::uint64_t>::max();
    // Ranges of 8000 to 16000 and 11025 to 44100 give two votes to each rate from 11025 to 16000,
    // and the cost decides among these. With ratios in lowest terms and input at 44100, 14700 wins
    // at 1 to 3.
    for (std::int64_t candidate = lowest; candidate <= highest; ++candidate) {
        const auto rate = static_cast<std::uint32_t>(candidate);
        const std::ptrdiff_t votes =
            std::ranges::count_if(modules, [rate](const CModuleInterface* module) {
                return acceptsSampleRate(checkedInputSpec(module), rate);
            });
        // Rates that cannot win are dropped before their ratio is worked out.
        if (votes < mostVotes) {
            continue;
        }
        if (const std::uint64_t cost = resamplingCost(inputRate, rate);
            votes > mostVotes || cost < lowestCost) {
            winner = rate;
            mostVotes = votes;
            lowestCost = cost;
        }
    }
    return winner;
}

bool acceptsWindowKey(const InputSpec& input, const WindowKey& key) {
    return maskHas(input.windowMask, key.type) &&
           (!takesParameter(key.type) || input.windowParameter == key.parameter);
}

// The most votes win, then the smallest key.
std::optional<WindowKey> electWindow(const ModuleSet& modules) {
    // The map is sorted and max_element() returns the first of equals, which is what settles a
    // tie.
    std::map<WindowKey, std::size_t> votes;
    for (const CModuleInterface* module : modules) {
        const InputSpec& input = checkedInputSpec(module);
        // Such a module could not vote, and would drop out silently instead of being reported.
        if ((input.windowMask & kAllWindowTypes) == 0) {
            throw SG_SpecError("Invalid window type mask", ESGStatus::graphNotBuildable,
                               SpecField::windowType);
        }
        for (std::uint32_t bit = 1; bit <= kAllWindowTypes; bit <<= 1) {
            const ESGWindowType type{bit};
            // The parameter is set to 0 for types that ignore it, so modules that differ only
            // there vote for the same key.
            const WindowKey key{type, takesParameter(type) ? input.windowParameter : 0};
            // This is the test that takeGroup() applies later, so an elected key is sure to take
            // at least one module. A NaN parameter differs even from itself and gets no vote.
            if (acceptsWindowKey(input, key)) {
                ++votes[key];
            }
        }
    }
    if (votes.empty()) {
        return std::nullopt;
    }
    return std::ranges::max_element(votes, {}, [](const auto& entry) { return entry.second; })
        ->first;
}

}  // namespace

ModuleGroups<ESGInputDomain> sortByDomain(const ModuleSet& modules) {
    using enum ESGInputDomain;
    // All four groups exist from the start, so a failed lookup means an invalid domain, and
    // callers also find the empty ones.
    ModuleGroups<ESGInputDomain> groups{
        {time, {}}, {windowedTime, {}}, {fourier, {}}, {powerSpectrum, {}}};
    for (CModuleInterface* module : modules) {
        const auto group = groups.find(checkedInputSpec(module).domain);
        if (group == groups.end()) {
            throw SG_SpecError("Invalid input domain", ESGStatus::graphNotBuildable,
                               SpecField::moduleDomain);
        }
        group->second.push_back(module);
    }
    return groups;
}

ModuleGroups<std::uint32_t> sortBySampleRate(const StreamSpec& input, const ModuleSet& modules) {
    ModuleGroups<std::uint32_t> groups;
    ModuleSet remaining = modules;
    // The input's own rate goes first, whatever the votes, because its modules need no resampling.
    takeGroup(groups, input.sampleRate, remaining, acceptsSampleRate);
    // A winner has at least one vote, so remaining shrinks in each round and the loop ends.
    while (const auto rate = electRate(input.sampleRate, remaining)) {
        takeGroup(groups, *rate, remaining, acceptsSampleRate);
    }
    return groups;
}

ModuleGroups<ESGChannelConfig> sortByChannelConfig(const StreamSpec& input,
                                                   const ModuleSet& modules) {
    return groupBy<ESGChannelConfig>(modules, [&](const InputSpec& wanted) {
        return chooseChannelConfig(input.channelConfig, wanted);
    });
}

ModuleGroups<SliceKey> sortBySlice(const ModuleSet& modules) {
    return groupBy<SliceKey>(modules, [](const InputSpec& wanted) {
        // Padding is left out of the key: time modules of length 1024 with padding 24 and of
        // length 1000 without any share slices of 1000 samples, if their overlaps are equal.
        return SliceKey{temporalLength(wanted), wanted.overlapFraction};
    });
}

ModuleGroups<WindowKey> sortByWindow(const ModuleSet& modules) {
    ModuleGroups<WindowKey> groups;
    ModuleSet remaining = modules;
    // Modules that can do without a window are taken first, even if their mask allows others.
    takeGroup(groups, WindowKey{ESGWindowType::none, 0}, remaining, acceptsWindowKey);
    while (const auto key = electWindow(remaining)) {
        takeGroup(groups, *key, remaining, acceptsWindowKey);
    }
    return groups;
}

ModuleGroups<std::size_t> sortByZeroPadding(const ModuleSet& modules) {
    return groupBy<std::size_t>(modules,
                                [](const InputSpec& wanted) { return wanted.zeroPadding; });
}

std::optional<ESGChannelConfig> chooseChannelConfig(ESGChannelConfig input,
                                                    const InputSpec& wanted) {
    using enum ESGChannelConfig;
    if (maskHas(wanted.channelMask, input)) {
        return input;
    }
    // Reached when the input's own layout is refused. Channels are reduced but not invented: a
    // mono input gives a stereo-only module no configuration, and sortByChannelConfig() leaves it
    // out.
    if (input != mono && maskHas(wanted.channelMask, stereo)) {
        return stereo;
    }
    if (maskHas(wanted.channelMask, mono)) {
        return mono;
    }
    return std::nullopt;
}

}  // namespace vovezove
