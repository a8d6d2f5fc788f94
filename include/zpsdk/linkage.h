/* How the functions of the two libraries are exported and imported. Nothing here is for callers. */
#ifndef ZPSDK_LINKAGE_H
#define ZPSDK_LINKAGE_H

#if defined(_WIN32)
#define ZPSDK_EXPORT /* a module-definition file lists the exports */
#define ZPSDK_IMPORT __declspec(dllimport)
#else
#define ZPSDK_EXPORT __attribute__((visibility("default")))
#define ZPSDK_IMPORT ZPSDK_EXPORT
#endif

#if defined(ZPSDK_BUILDING_MANAGER)
#define ZPSDK_MANAGER_API ZPSDK_EXPORT
#else
#define ZPSDK_MANAGER_API ZPSDK_IMPORT
#endif

#define ZPSDK_DSP_API ZPSDK_EXPORT

#endif
