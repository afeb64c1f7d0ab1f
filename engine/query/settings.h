// The endpoint hosts and link pages the program is built with (CMake cache variables).
#pragma once

#include <string>

namespace engine {

struct Settings {
    std::string hostBaidu;           // Baidu web search
    std::string hostGoogleHk;        // Google Hong Kong web search
    std::string hostGoogleCn;        // Google China web search
    std::string hostYahooCn;         // Yahoo China site map search
    std::string hostSogou;           // Sogou web search
    std::string hostSoso;            // Soso web search
    std::string hostWebmasterTools;  // PageRank lookup and Alexa lookup
    std::string urlUpgrade;          // upgrade page
    std::string urlBanner;           // banner page
};

// The values baked in at configure time.
const Settings& builtInSettings();

}  // namespace engine
