// The interface table. zpsdk/dsp_interface.h documents its functions.
#pragma once

#include "qelt/qelt_result.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/manager.h"

namespace zpsdk {

// The exported stream functions are built on it too.
extern const zpsdk_dsp_interface kDspInterface;

ResultCode zpsdk_dsp_register_interface(const ManagerHandle& manager, void* module,
                                        void** outRegistration);

}  // namespace zpsdk
