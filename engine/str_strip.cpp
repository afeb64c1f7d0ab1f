// Blank stripping of page text.
#include <string>

#include "engine/engine.h"
#include "engine/page_text_kernels.h"

namespace engine {

std::u16string& strStrip(std::u16string& s) {
    s.resize(kernels::activeKernels().strip(s.data(), s.size()));
    return s;
}

}  // namespace engine
