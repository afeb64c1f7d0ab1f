// The scalar kernel set: one character a step, in plain C++ for any processor.
#include "engine/text/kernels/scalar.h"

#include "engine/text/kernels/kernel_sets.h"

namespace engine::kernels {
namespace {

std::size_t decodeStripped(const unsigned char* in, std::size_t size, char16_t* out) {
    return scalar::decodeStrippedFrom(in, size, 0, out, 0);
}

std::size_t strip(char16_t* data, std::size_t size) {
    return scalar::stripFrom(data, size, 0, 0);
}

}  // namespace

const KernelSet kScalarKernels = {"Scalar", [] { return true; }, &decodeStripped, &strip};

}  // namespace engine::kernels
