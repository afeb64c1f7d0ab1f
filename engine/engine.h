// The query engine's public header: page text (decoding, stripping) and fetching; the marker cut
// is in marker_cut.h, the query table and the query run in query.h. Plain C++20; no Qt.
#pragma once

#include "engine/request/fetch.h"
#include "engine/text/page_text.h"
