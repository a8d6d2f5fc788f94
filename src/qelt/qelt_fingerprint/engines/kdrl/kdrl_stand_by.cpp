// The answers that are given while there is no engine: it has no name, and nothing succeeds.
#include "qelt/qelt_fingerprint/engines/kdrl/kdrl.h"

namespace zpsdk::kdrl {

const char* kdrl_module_name() {
    return "";
}

std::int32_t kdrl_version_major() {
    return 0;
}

std::int32_t kdrl_version_minor() {
    return 0;
}

Status kdrl_create(Configuration* /*configuration*/) {
    return Status::failed;
}

Status kdrl_destroy(Engine* /*engine*/) {
    return Status::failed;
}

Status kdrl_reset(Engine* /*engine*/) {
    return Status::failed;
}

Status kdrl_process(Engine* /*engine*/, const void* /*data*/, std::uint32_t /*size*/) {
    return Status::failed;
}

std::uint32_t kdrl_result_size(Engine* /*engine*/) {
    return 0;
}

Status kdrl_get_result(Engine* /*engine*/, void* /*buffer*/, std::uint32_t /*size*/) {
    return Status::failed;
}

}  // namespace zpsdk::kdrl
