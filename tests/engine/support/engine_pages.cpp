#include "tests/engine/support/engine_pages.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "engine/query/query.h"

namespace test_support {

namespace {

// The folder of the test data, given by the build (SITE_PRESENCE_TEST_DATA_DIR).
const std::filesystem::path kPagesFolder =
    std::filesystem::path(SITE_PRESENCE_TEST_DATA_DIR) / "engine_pages";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// rows.txt: "<row> <page file> <charset>" a line; blank lines and lines from "#" on are passed
// over. Every row of the query table must stand there once.
std::array<EnginePage, engine::kRowCount> readPages() {
    std::array<EnginePage, engine::kRowCount> pages;
    std::array<bool, engine::kRowCount> seen{};
    std::istringstream rows(readFile(kPagesFolder / "rows.txt"));
    for (std::string line; std::getline(rows, line);) {
        std::istringstream fields(line.substr(0, line.find('#')));
        int row = 0;
        std::string file;
        std::string charset;
        if (!(fields >> row)) {
            continue;
        }
        if (!(fields >> file >> charset) || row < 1 || row > engine::kRowCount || seen[row - 1] ||
            (charset != "gbk" && charset != "utf-8")) {
            throw std::runtime_error("rows.txt: bad line \"" + line + "\"");
        }
        seen[row - 1] = true;
        pages[row - 1] = EnginePage{readFile(kPagesFolder / file), charset};
    }
    for (int row = 1; row <= engine::kRowCount; ++row) {
        if (!seen[row - 1]) {
            throw std::runtime_error("rows.txt: no page for row " + std::to_string(row));
        }
    }
    return pages;
}

}  // namespace

std::string EnginePage::body(std::string_view value, std::string_view domain,
                             std::string_view size) const {
    const std::pair<std::string_view, std::string_view> fills[] = {
        {"{value}", value}, {"{domain}", domain}, {"{size}", size}};
    std::string text;
    for (std::size_t at = 0; at < layout.size();) {
        bool filled = false;
        for (const auto& [placeholder, fill] : fills) {
            if (std::string_view(layout).substr(at).starts_with(placeholder)) {
                text += fill;
                at += placeholder.size();
                filled = true;
                break;
            }
        }
        if (!filled) {
            text += layout[at++];
        }
    }
    return charset == "gbk" ? utf8ToGbk(text) : text;
}

EnginePage todaysPage(const std::string& file) {
    return EnginePage{readFile(kPagesFolder / file), "utf-8"};
}

const EnginePage& enginePage(int row) {
    static const std::array<EnginePage, engine::kRowCount> pages = readPages();
    if (row < 1 || row > engine::kRowCount) {
        throw std::out_of_range("no engine page for row " + std::to_string(row));
    }
    return pages[static_cast<std::size_t>(row - 1)];
}

}  // namespace test_support
