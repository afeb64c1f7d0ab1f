// Deterministic page bodies and texts for the benchmarks, generated in code.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// About `size` bytes each (cut at a character boundary).
std::string asciiPage(std::size_t size);         // HTML markup and English words only
std::string resultPage(std::size_t size);        // code page 936 markup with some Chinese
std::string denseChinesePage(std::size_t size);  // code page 936 Chinese prose
std::string utf8Page(std::size_t size);          // UTF-8 markup with Chinese, as some engines send
std::string shortRunsPage(std::size_t size);     // code page 936: markup and one pair in turn

}  // namespace bench
