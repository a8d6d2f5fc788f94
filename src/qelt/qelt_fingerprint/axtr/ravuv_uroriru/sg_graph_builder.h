// Builds the tree of nodes in which each module gets exactly the stream it asks for, and modules
// that need the same stream share the nodes that make it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_error_list.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_sort.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_processing_node.h"

namespace vovezove {

// The way from the root to a module, with the nodes that are there only when needed in brackets:
//
//   slicer of blockSize frames, (down-mix), (resampler), slicer, (down-mix),
//   (window, (zero pad), (FFT, (power spectrum))), module
//
// Initialises the modules. The error list is cleared and then names those that cannot be served;
// the graph is built for the others. Throws when a node cannot be built or memory runs out.
std::unique_ptr<CProcessingNode> buildProcessingGraph(ESGChannelConfig config,
                                                      std::uint32_t sampleRate,
                                                      std::size_t blockSize,
                                                      const ModuleSet& modules, CErrorList& errors);

}  // namespace vovezove
