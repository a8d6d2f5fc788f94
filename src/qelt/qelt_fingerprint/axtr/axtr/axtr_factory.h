// Makes the container adapter of a container id, and the module and the quantizer of a feature id.
#pragma once

#include <memory>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_container_adapter.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"

namespace axtr {

// All that it knows is constant, so any thread may use it at any time. Nothing throws: a failure
// gives null and says why in `status`, with unknownId for an id that names nothing.
class CAxtrFactory {
public:
    static const CAxtrFactory& getInstance();

    std::unique_ptr<CContainerAdapter> createContainerAdapter(int containerId,
                                                              EAXtrResult& status) const;
    std::unique_ptr<vovezove::CModuleInterface> createModule(int featureId,
                                                             EAXtrResult& status) const;

    // The quantizer stores into the adapter, which must outlive it.
    std::unique_ptr<CQuantizer> createQuantizer(int featureId, CContainerAdapter* adapter,
                                                EAXtrResult& status) const;

private:
    CAxtrFactory() = default;
};

}  // namespace axtr
