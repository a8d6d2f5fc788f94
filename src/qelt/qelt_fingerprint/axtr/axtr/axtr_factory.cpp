/*
 * Turns ids into objects: container ids through a switch, feature ids through the recipe table,
 * whose function pointers build the module and the quantizer. Each create method sets the status
 * before it builds anything, so a handler only has to overwrite it. One recipe pairs a module with
 * its quantizer, so both have to be made from the same feature id, and the adapter has to exist
 * before the quantizer that stores into it.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_factory.h"

#include <new>
#include <stdexcept>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_avfc_adapter.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_chroma_adapter.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_feature_table.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_fex_adapter.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_interface.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"

namespace axtr {

const CAxtrFactory& CAxtrFactory::getInstance() {
    // Initialised at compile time, so there is no construction on first use for threads to wait
    // on.
    static constexpr CAxtrFactory kInstance;
    return kInstance;
}

std::unique_ptr<CContainerAdapter> CAxtrFactory::createContainerAdapter(int containerId,
                                                                        EAXtrResult& status) const {
    status = EAXtrResult::success;
    try {
        switch (containerId) {
            case kAvfcContainer: return std::make_unique<CAvfcContainerAdapter>();
            case kFexContainer: return std::make_unique<CFexContainerAdapter>();
            case kChromaContainer: return std::make_unique<CChromaContainerAdapter>();
            // Control leaves the switch here and reaches the null return at the end, as it does
            // after the handler.
            default: status = EAXtrResult::unknownId;
        }
    } catch (...) {
        // A signature that can't be set up counts as a kind of container that isn't there.
        status = containerId == kAvfcContainer ? EAXtrResult::unknownId : EAXtrResult::exception;
    }
    return nullptr;
}

std::unique_ptr<vovezove::CModuleInterface> CAxtrFactory::createModule(int featureId,
                                                                       EAXtrResult& status) const {
    const FeatureRecipe* recipe = findFeatureRecipe(featureId);
    status = recipe != nullptr ? EAXtrResult::success : EAXtrResult::unknownId;
    try {
        return recipe != nullptr ? recipe->createModule() : nullptr;
    } catch (const vovezove::CModuleConstructorError& error) {
        // Keeps the module's own reason for refusing; the handlers below give a fixed code for
        // each kind of exception.
        status = fromModuleErrorCode(error.code());
    } catch (const std::invalid_argument&) {
        status = EAXtrResult::invalidSetting;
    } catch (const std::bad_alloc&) {
        status = EAXtrResult::outOfMemory;
    } catch (...) {
        status = EAXtrResult::exception;
    }
    return nullptr;
}

std::unique_ptr<CQuantizer> CAxtrFactory::createQuantizer(int featureId, CContainerAdapter* adapter,
                                                          EAXtrResult& status) const {
    const FeatureRecipe* recipe = findFeatureRecipe(featureId);
    status = recipe != nullptr ? EAXtrResult::success : EAXtrResult::unknownId;
    try {
        return recipe != nullptr ? recipe->createQuantizer(adapter) : nullptr;
    } catch (...) {
        // Lack of memory isn't told apart here as it is in createModule().
        status = EAXtrResult::exception;
    }
    return nullptr;
}

}  // namespace axtr
