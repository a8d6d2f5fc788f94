// Keeps the links between modules and their listeners, and the broadcaster that serves each.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_feature_broadcaster.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_sort.h"

namespace vovezove {

// It owns the broadcasters, but neither modules nor listeners. The statuses are those of
// CRavuvUroriruInterface, and an exception leaves the links as they were.
class CModuleListenerLinker {
public:
    // Is told of each broadcaster whose link is being removed, just before it is deleted.
    using UnlinkHandler = std::function<void(const CFeatureBroadcaster&)>;

    explicit CModuleListenerLinker(UnlinkHandler onUnlink) : onUnlink_(std::move(onUnlink)) {}
    virtual ~CModuleListenerLinker() = default;

    ESGStatus addFeatureListener(CModuleInterface* module, CFeatureListener* listener,
                                 std::size_t bufferHint);
    ESGStatus removeFeatureListener(const CModuleInterface* module);
    ESGStatus detachListener(const CFeatureListener* listener);

    // In the order in which they were linked.
    ModuleSet broadcasters() const;

private:
    struct Link {
        const CModuleInterface* module;
        const CFeatureListener* listener;
        std::unique_ptr<CFeatureBroadcaster> broadcaster;
    };

    // Removes the links that have this end, and says whether there were any.
    template <typename End>
    bool unlink(const End* Link::*end, const End* wanted);

    UnlinkHandler onUnlink_;
    std::vector<Link> links_;
};

}  // namespace vovezove
