/*
 * Links modules to listeners through a broadcaster per module, all held in one list. Both ways of
 * removing a link go through unlink(), which tells the handler before anything is deleted.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_listener_linker.h"

#include <algorithm>

namespace vovezove {

template <typename End>
bool CModuleListenerLinker::unlink(const End* Link::*end, const End* wanted) {
    // All handlers run before the first link is erased, so each gets a live broadcaster, and one
    // that throws leaves the list whole.
    for (const Link& link : links_) {
        if (link.*end == wanted) {
            onUnlink_(*link.broadcaster);
        }
    }
    return std::erase_if(links_, [&](const Link& link) { return link.*end == wanted; }) != 0;
}

ESGStatus CModuleListenerLinker::addFeatureListener(CModuleInterface* module,
                                                    CFeatureListener* listener,
                                                    std::size_t bufferHint) {
    if (module == nullptr || listener == nullptr) {
        return ESGStatus::nullArgument;
    }
    // Only the module must be unique. A listener may serve several modules, which is why
    // detachListener() can remove several links at once.
    if (std::ranges::find(links_, module, &Link::module) != links_.end()) {
        return ESGStatus::moduleAlreadyLinked;
    }
    // The broadcaster is complete before it enters the list, so an exception up to then changes
    // nothing.
    auto broadcaster =
        std::make_unique<CFeatureBroadcaster>(module, bufferHint, /*ownsModule=*/false);
    broadcaster->setListener(listener);
    links_.push_back({module, listener, std::move(broadcaster)});
    return ESGStatus::success;
}

ESGStatus CModuleListenerLinker::removeFeatureListener(const CModuleInterface* module) {
    if (module == nullptr) {
        return ESGStatus::nullArgument;
    }
    return unlink(&Link::module, module) ? ESGStatus::success : ESGStatus::moduleNotLinked;
}

ESGStatus CModuleListenerLinker::detachListener(const CFeatureListener* listener) {
    if (listener == nullptr) {
        return ESGStatus::nullArgument;
    }
    return unlink(&Link::listener, listener) ? ESGStatus::success : ESGStatus::listenerNotLinked;
}

ModuleSet CModuleListenerLinker::broadcasters() const {
    ModuleSet modules;
    modules.reserve(links_.size());
    for (const Link& link : links_) {
        // These pointers are borrowed and end with their links.
        modules.push_back(link.broadcaster.get());
    }
    return modules;
}

}  // namespace vovezove
