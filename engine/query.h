// The query run: twelve fetches, thirteen cuts, three groups of results, as the query table
// describes them.
#pragma once

#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/fetch.h"
#include "engine/query_table.h"
#include "engine/settings.h"

namespace engine {

struct LabelValue {
    Label label;
    std::u16string text;
};

// Fetches one URL, as getdata does; gives up with an exception once `stop` is requested.
using FetchFunction = std::function<std::u16string(const std::string& url, std::stop_token stop)>;
// Receives each group of results as soon as its last row is done, in the order of kGroups: the
// labels of its rows in fetch order, then the snapshot line's label in the group kSnapshotCut
// names.
using ResultSink = std::function<void(std::span<const LabelValue> group)>;

// One whole query run for `domain`. Never throws: a failing fetch or sink leaves only its
// own values empty and the run goes on. A stop requested on `stop` abandons the run: the fetch
// under way is handed the stop, and no further fetch is made and no further group handed on.
void runQuery(std::u16string_view domain, const Settings& settings, const ResultSink& sink,
              const FetchFunction& fetch = getdata, std::stop_token stop = {});

}  // namespace engine
