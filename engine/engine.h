// The query engine's public header: page text (decoding, stripping, the marker cut) and fetching;
// the query table and the query run are in query.h. Plain C++20; no Qt.
#pragma once

#include "engine/request/fetch.h"
#include "engine/text/page_text.h"
