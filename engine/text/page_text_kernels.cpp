#include "engine/text/page_text_kernels.h"

#include "engine/text/kernels/kernel_sets.h"

namespace engine::kernels {
namespace {

// Worst to best.
constexpr const KernelSet* kBuiltSets[] = {
    &kScalarKernels,
#if defined(SITE_PRESENCE_SSE2_KERNELS)
    &kSse2Kernels,
#endif
#if defined(SITE_PRESENCE_SSSE3_KERNELS)
    &kSsse3Kernels,
#endif
};

}  // namespace

std::vector<const KernelSet*> supportedKernelSets() {
    std::vector<const KernelSet*> sets;
    for (const KernelSet* set : kBuiltSets) {
        if (set->supported()) {
            sets.push_back(set);
        }
    }
    return sets;
}

const KernelSet& activeKernels() {
    static const KernelSet& best = *supportedKernelSets().back();
    return best;
}

}  // namespace engine::kernels
