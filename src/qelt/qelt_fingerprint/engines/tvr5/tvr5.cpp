/*
 * Puts a handle interface over the module class: create gives out an owning raw pointer, destroy
 * takes it back, and the calls between them check their pointers and forward to the engine.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/tvr5.h"

#include <memory>
#include <new>

#include "qelt/qelt_fingerprint/engines/tvr5/tvr5_module.h"

namespace zpsdk::tvr5 {

Status tvr5_create(TVR5Module** engine, const Tvr5Settings* settings) {
    if (engine == nullptr || settings == nullptr) {
        return Status::invalidArgument;
    }
    try {
        Status status = Status::ok;
        // The constructor reports through `status`, so a module whose init failed is still owned
        // by `made` and deleted on return. `*engine` is written on success alone.
        auto made = std::make_unique<TVR5ModuleE>(*settings, status);
        if (status == Status::ok) {
            *engine = made.release();
        }
        return status;
    } catch (const std::bad_alloc&) {
        return Status::outOfMemory;
    }
}

Status tvr5_destroy(TVR5Module* engine) {
    // The owner deletes the engine on return, through the virtual destructor, and does nothing for
    // null.
    const std::unique_ptr<TVR5Module> owner(engine);
    return engine == nullptr ? Status::invalidArgument : Status::ok;
}

Status tvr5_write(TVR5Module* engine, const std::uint8_t* data, std::size_t size) {
    return engine == nullptr || (data == nullptr && size != 0) ? Status::invalidArgument
                                                               : engine->write({data, size});
}

Status tvr5_end_of_write(TVR5Module* engine) {
    return engine == nullptr ? Status::invalidArgument : engine->endOfWrite();
}

Status tvr5_reset(TVR5Module* engine) {
    return engine == nullptr ? Status::invalidArgument : engine->reset();
}

std::size_t tvr5_get_data_size(const TVR5Module* engine) {
    // The error travels as a byte count, so a caller has to compare with that number before using
    // the result as a size.
    return engine == nullptr ? static_cast<std::size_t>(Status::invalidArgument)
                             : engine->getOutputSize();
}

Status tvr5_get_data(const TVR5Module* engine, std::uint8_t* buffer, std::size_t size) {
    return engine == nullptr || buffer == nullptr ? Status::invalidArgument
                                                  : engine->getOutput({buffer, size});
}

}  // namespace zpsdk::tvr5
