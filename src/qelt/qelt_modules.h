// The modules of the support library. Each pair behaves as Lifecycle::initialize and shutdown, and
// may be called from any thread.
#pragma once

#include <cstdint>

#include "qelt/qelt_lifecycle.h"

namespace zpsdk {

ResultCode qelt_string_initialize();
ResultCode qelt_string_shutdown();
inline constexpr Service kStringService{qelt_string_initialize, qelt_string_shutdown};

ResultCode qelt_thread_initialize();
ResultCode qelt_thread_shutdown();
inline constexpr Service kThreadService{qelt_thread_initialize, qelt_thread_shutdown};

ResultCode qelt_platform_initialize();
ResultCode qelt_platform_shutdown();
inline constexpr Service kPlatformService{qelt_platform_initialize, qelt_platform_shutdown};

ResultCode qelt_time_initialize();
ResultCode qelt_time_shutdown();
inline constexpr Service kTimeService{qelt_time_initialize, qelt_time_shutdown};

ResultCode qelt_random_platform_initialize();
ResultCode qelt_random_platform_shutdown();
inline constexpr Service kRandomPlatformService{qelt_random_platform_initialize,
                                                qelt_random_platform_shutdown};

ResultCode qelt_random_initialize();
ResultCode qelt_random_shutdown();
inline constexpr Service kRandomService{qelt_random_initialize, qelt_random_shutdown};

ResultCode qelt_md5_initialize();
ResultCode qelt_md5_shutdown();
inline constexpr Service kMd5Service{qelt_md5_initialize, qelt_md5_shutdown};

ResultCode qelt_paths_initialize();
ResultCode qelt_paths_shutdown();
inline constexpr Service kPathsService{qelt_paths_initialize, qelt_paths_shutdown};

ResultCode qelt_datatypes_initialize();
ResultCode qelt_datatypes_shutdown();
inline constexpr Service kDatatypesService{qelt_datatypes_initialize, qelt_datatypes_shutdown};

ResultCode qelt_utils_initialize();
ResultCode qelt_utils_shutdown();
inline constexpr Service kUtilsService{qelt_utils_initialize, qelt_utils_shutdown};

ResultCode qelt_xml_initialize();
ResultCode qelt_xml_shutdown();
inline constexpr Service kXmlService{qelt_xml_initialize, qelt_xml_shutdown};

ResultCode qelt_hdo_initialize();
ResultCode qelt_hdo_shutdown();
inline constexpr Service kHdoService{qelt_hdo_initialize, qelt_hdo_shutdown};

ResultCode qelt_compression_initialize();
ResultCode qelt_compression_shutdown();
inline constexpr Service kCompressionService{qelt_compression_initialize,
                                             qelt_compression_shutdown};

// The reference counts of the modules whose functions refuse to work while they are down.
std::uint32_t qelt_datatypes_is_initialized();
std::uint32_t qelt_xml_is_initialized();
std::uint32_t qelt_compression_is_initialized();

}  // namespace zpsdk
