// The whole module, through its public interface.
#pragma once

#include <stdexcept>

#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace test {

// Keeps the module initialised for a scope.
struct RunningModule {
    RunningModule() {
        const void* acquired = nullptr;
        const ManagerHandle* manager = zpsdk_host_manager();
        // Each step runs only if the one before succeeded, so the interface is asked for only once
        // the module is initialised and has a user.
        if (zpsdk_dsp_initialize(manager) != ZPSDK_SUCCESS ||
            zpsdk_host_create_user(&user) != ZPSDK_SUCCESS ||
            manager->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &acquired) !=
                ZPSDK_SUCCESS) {
            throw std::runtime_error("the module did not start");
        }
        table = static_cast<const zpsdk_dsp_interface*>(acquired);
    }

    ~RunningModule() {
        // The user goes first, while the module is still initialised.
        zpsdk_manager_handle_release(user);
        zpsdk_dsp_shutdown();
    }

    RunningModule(const RunningModule&) = delete;
    RunningModule& operator=(const RunningModule&) = delete;

    // Made by the host in the constructor and released in the destructor.
    void* user = nullptr;
    const zpsdk_dsp_interface* table = nullptr;
};

}  // namespace test
