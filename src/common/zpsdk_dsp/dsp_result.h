// The module's own package of codes, into which every result is mapped before a caller sees it.
#pragma once

#include "qelt/qelt_result.h"

namespace zpsdk {

// The number of `code` as an error of this module.
constexpr ResultCode dspError(ResultCode code) {
    return errorCode(Package::dsp, reasonOf(code));
}

// Of the soft results of other packages only "not found" stays soft.
constexpr ResultCode zpsdk_dsp_map_result(ResultCode code) {
    if (code == kOk || packageOf(code) == Package::dsp) {
        return code;
    }
    return reasonOf(code) == Reason::notFound ? softCode(Package::dsp, Reason::notFound)
                                              : dspError(code);
}

}  // namespace zpsdk
