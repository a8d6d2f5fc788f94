// Which module, with which settings, and which quantizer make up each feature id.
#pragma once

#include <memory>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"

namespace axtr {

// What a constructor throws passes through.
using ModuleCreator = std::unique_ptr<vovezove::CModuleInterface> (*)();
using QuantizerCreator = std::unique_ptr<CQuantizer> (*)(CContainerAdapter* adapter);

// Neighbouring ids may stand for the same feature.
struct FeatureRecipe {
    int firstId;
    int lastId;
    ModuleCreator createModule;
    QuantizerCreator createQuantizer;
};

// Null for an unknown id.
const FeatureRecipe* findFeatureRecipe(int featureId);

}  // namespace axtr
