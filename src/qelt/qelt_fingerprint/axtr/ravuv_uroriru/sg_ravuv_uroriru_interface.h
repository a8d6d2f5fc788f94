// The ravuv uroriru as its caller sees it: link modules to listeners, name the input format, then
// write audio.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_error_list.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_feature_listener.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_status.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

// No operation throws: an SG_BaseException from below gives its code, and any other exception,
// std::bad_alloc included, gives otherException. A null module, listener or error list gives
// nullArgument. One thread at a time may use an object.
class CRavuvUroriruInterface {
public:
    virtual ~CRavuvUroriruInterface() = default;

    // The link counts from the next initialize(). The listener gets the module's frames in batches
    // of up to bufferHint frames, or of the module's largest output if that is more. The caller
    // owns both and keeps them alive while they are linked. A listener may serve several modules,
    // but a second link of one module gives moduleAlreadyLinked.
    virtual ESGStatus addFeatureListener(CModuleInterface* module, CFeatureListener* listener,
                                         std::size_t bufferHint) = 0;

    // These remove the link of a module (or give moduleNotLinked) and all links of a listener (or
    // give listenerNotLinked). Frames not yet delivered are dropped, and the other modules go on.
    // Neither needs memory.
    virtual ESGStatus removeFeatureListener(CModuleInterface* module) = 0;
    virtual ESGStatus detachListener(CFeatureListener* listener) = 0;

    // Builds the graph for this input, initialises the modules and announces them to their
    // listeners. Success does not mean that every module runs: the list is cleared and then names
    // those that were left out, with allocationFailure for one that lacked memory or whose listener
    // threw. After any other result the previous graph is still in place.
    virtual ESGStatus initialize(ESGChannelConfig config, std::uint32_t sampleRate,
                                 CErrorList* errors) = 0;

    // Takes any number of frames; how the audio is cut changes no result. When a module fails, the
    // result is moduleError, the module's own status is added to the list, the rest of the call's
    // audio may be lost, and the module gets no more blocks until reset().
    //
    // This and the two below give wrongState before the first successful initialize().
    virtual ESGStatus processInput(ChannelBlock channels, std::size_t frames,
                                   CErrorList* errors) = 0;

    // Ends the audio and delivers all frames that are still held.
    virtual ESGStatus flush() = 0;

    // Forgets all audio and frames that are held.
    virtual ESGStatus reset() = 0;
};

}  // namespace vovezove
