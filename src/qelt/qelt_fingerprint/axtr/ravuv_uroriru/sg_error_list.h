// The list in which the ravuv uroriru tells its caller which modules failed, and why.
#pragma once

#include <cstddef>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_status.h"

namespace vovezove {

class CModuleInterface;

// Entries keep the order in which they were added. The list owns none of the modules.
class CErrorList {
public:
    CErrorList() { entries_.reserve(kInitialCapacity); }

    // Throws std::bad_alloc when the list cannot grow, since an empty list would read as success.
    void add(const CModuleInterface* module, ESGStatus code) { entries_.push_back({module, code}); }
    void clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }

    // The index must be below size(). The module is the one that the graph drives: for a linked
    // module, its broadcaster.
    ESGStatus getCode(std::size_t index) const { return entries_.at(index).code; }
    const CModuleInterface* getModule(std::size_t index) const { return entries_.at(index).module; }

private:
    static constexpr std::size_t kInitialCapacity = 32;

    struct Entry {
        const CModuleInterface* module;
        ESGStatus code;
    };

    std::vector<Entry> entries_;
};

}  // namespace vovezove
