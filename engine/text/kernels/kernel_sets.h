// The kernel sets this build compiles, each defined in the file named after it.
#pragma once

#include "engine/text/page_text_kernels.h"

// SSE2 where the compiler targets it (every x86-64 build); SSSE3 beside it, built with target
// attributes and run only where the processor has it.
#if defined(__SSE2__)
#define SITE_PRESENCE_SSE2_KERNELS 1
#if defined(__GNUC__) || defined(__clang__)
#define SITE_PRESENCE_SSSE3_KERNELS 1
#endif
#endif

namespace engine::kernels {

extern const KernelSet kScalarKernels;
#if defined(SITE_PRESENCE_SSE2_KERNELS)
extern const KernelSet kSse2Kernels;
#endif
#if defined(SITE_PRESENCE_SSSE3_KERNELS)
extern const KernelSet kSsse3Kernels;
#endif

}  // namespace engine::kernels
