// The HTTP request layer against real servers on 127.0.0.1: bodies of any status, content
// encodings, broken transfers, limits, redirections, and what goes out on the wire.
#include "engine/request/http_request.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/support/local_server.h"

namespace {

using engine::FetchedPage;
using engine::FetchError;
using engine::fetchPage;
using engine::HttpLimits;
using engine::HttpRequest;
using namespace std::chrono_literals;
using namespace test_support;

std::string fetchBody(const std::string& url, HttpLimits limits = {}) {
    HttpRequest request(limits);
    request.open("GET", url, false);
    request.send();
    return request.responseBody();
}

// zlib with windowBits 15 + 16 writes gzip, 15 alone writes the zlib ("deflate") format.
std::string zlibCompress(const std::string& data, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string brotliCompress(const std::string& data) {
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::string out(size, '\0');
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                          data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

std::string response(std::string_view headers, std::string_view body) {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + std::string(headers) + "\r\n" +
           std::string(body);
}

std::string withLength(std::string_view body) {
    return response("Content-Length: " + std::to_string(body.size()) + "\r\n", body);
}

// A server that answers every connection's request with `bytes`, then closes.
RawSocketServer answering(std::string bytes) {
    return RawSocketServer([bytes = std::move(bytes)](int socket) {
        readRequestHead(socket);
        writeAll(socket, bytes);
    });
}

// ---- bodies of any status --------------------------------------------------------------------

struct StatusCase {
    int status;
    std::string body;
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }
};

class AnyStatusGivesItsBody : public testing::TestWithParam<StatusCase> {};

TEST_P(AnyStatusGivesItsBody, BodyComesBackUnchanged) {
    const StatusCase& c = GetParam();
    LocalHttpServer server([&](httplib::Server& s) {
        s.Get("/page", [&](const httplib::Request&, httplib::Response& r) {
            r.status = c.status;
            r.set_content(c.body, "application/octet-stream");
        });
    });
    EXPECT_EQ(fetchBody(server.url("/page")), c.body);
}

INSTANTIATE_TEST_SUITE_P(Statuses, AnyStatusGivesItsBody,
                         testing::Values(StatusCase{200, "<html>ok</html>"},
                                         StatusCase{404, "<h1>Not Found</h1> here"},
                                         StatusCase{500, "server error page"}, StatusCase{200, ""},
                                         StatusCase{200, std::string("a\0b\xff", 4)}));

// ---- content and transfer encodings -------------------------------------------------------------

const std::string kPage =
    "<html><body>\xCF\xE0\xB9\xD8 page text, repeated " + std::string(2000, 'x') + "</body></html>";

struct EncodedCase {
    std::string name;
    std::string wire;  // the whole response as the server writes it
    friend void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }
};

class EncodedBodies : public testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedBodies, AreUndone) {
    RawSocketServer server = answering(GetParam().wire);
    EXPECT_EQ(fetchBody(server.url("/")), kPage);
}

std::string chunked(const std::string& body) {
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += 700) {
        const std::string piece = body.substr(at, 700);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedBodies,
    testing::Values(
        EncodedCase{"gzip", response("Content-Encoding: gzip\r\nContent-Length: " +
                                         std::to_string(zlibCompress(kPage, 31).size()) + "\r\n",
                                     zlibCompress(kPage, 31))},
        EncodedCase{"deflate", response("Content-Encoding: deflate\r\n", zlibCompress(kPage, 15))},
        EncodedCase{"br", response("Content-Encoding: br\r\n", brotliCompress(kPage))},
        EncodedCase{"chunked", response("Transfer-Encoding: chunked\r\n", chunked(kPage))},
        EncodedCase{"chunked_gzip",
                    response("Transfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n",
                             chunked(zlibCompress(kPage, 31)))},
        EncodedCase{"until_close", response("", kPage)}),
    [](const auto& info) { return info.param.name; });

TEST(RequestHead, AsksForTheEncodingsAndSendsABrowserUserAgent) {
    std::mutex mutex;
    std::string head;
    RawSocketServer server([&](int socket) {
        std::string received = readRequestHead(socket);
        {
            const std::lock_guard lock(mutex);
            head = std::move(received);
        }
        writeAll(socket, withLength("ok"));
    });
    fetchBody(server.url("/"));
    const std::lock_guard lock(mutex);
    EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/5.0 ("), std::string::npos) << head;
    for (const char* encoding : {"gzip", "deflate", "br"}) {
        const auto line = head.find("\r\nAccept-Encoding: ");
        ASSERT_NE(line, std::string::npos) << head;
        EXPECT_NE(head.substr(line, head.find("\r\n", line + 2) - line).find(encoding),
                  std::string::npos)
            << encoding << " in " << head;
    }
    EXPECT_EQ(head.find("\r\nCookie:"), std::string::npos) << head;
}

// ---- broken transfers and limits ----------------------------------------------------------------

struct FaultCase {
    std::string name;
    RawSocketServer::Serve serve;
    HttpLimits limits;
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class FaultyTransfers : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultyTransfers, FailWithoutAPartialPage) {
    RawSocketServer server(GetParam().serve);
    HttpRequest request(GetParam().limits);
    request.open("GET", server.url("/page"), false);
    const auto started = std::chrono::steady_clock::now();
    try {
        request.send();
        FAIL() << "send() returned a body of " << request.responseBody().size() << " bytes";
    } catch (const FetchError& error) {
        EXPECT_STRNE(error.what(), "");
    }
    EXPECT_EQ(request.responseBody(), "");
    // Every fault here ends well inside the default 30 s; none may wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

HttpLimits smallLimits() {
    HttpLimits limits;
    limits.connectTimeout = 2s;
    limits.totalTimeout = 300ms;
    limits.maxBodyBytes = 1000;
    return limits;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyTransfers,
    testing::Values(
        FaultCase{"never_answers",
                  [](int socket) {
                      readRequestHead(socket);
                      waitForPeerClose(socket);
                  },
                  smallLimits()},
        FaultCase{"answers_head_then_stalls",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
                      waitForPeerClose(socket);
                  },
                  smallLimits()},
        FaultCase{"reset_mid_body",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst half");
                      std::this_thread::sleep_for(50ms);
                      resetOnClose(socket);
                  },
                  HttpLimits{}},
        FaultCase{"short_content_length",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket, response("Content-Length: 100\r\n", "only this much"));
                  },
                  HttpLimits{}},
        FaultCase{"truncated_chunked",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket, response("Transfer-Encoding: chunked\r\n",
                                                "5\r\nhello\r\n20\r\nnot thirty-two"));
                  },
                  HttpLimits{}},
        FaultCase{"chunked_without_last_chunk",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket,
                               response("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n"));
                  },
                  HttpLimits{}},
        FaultCase{"content_length_over_cap",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket, withLength(std::string(1001, 'x')));
                  },
                  smallLimits()},
        FaultCase{"body_without_length_over_cap",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket, response("", std::string(5000, 'x')));
                  },
                  smallLimits()},
        FaultCase{"gzip_body_growing_over_cap",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket, response("Content-Encoding: gzip\r\n",
                                                zlibCompress(std::string(100000, 'x'), 31)));
                  },
                  smallLimits()},
        FaultCase{"redirect_to_file",
                  [](int socket) {
                      readRequestHead(socket);
                      writeAll(socket,
                               "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n"
                               "Content-Length: 0\r\nConnection: close\r\n\r\n");
                  },
                  HttpLimits{}}),
    [](const auto& info) { return info.param.name; });

TEST(BodyLimit, ABodyOfExactlyTheLimitArrivesWhole) {
    RawSocketServer withLengthServer = answering(withLength(std::string(1000, 'y')));
    RawSocketServer untilCloseServer = answering(response("", std::string(1000, 'y')));
    HttpLimits limits;
    limits.maxBodyBytes = 1000;
    EXPECT_EQ(fetchBody(withLengthServer.url("/"), limits), std::string(1000, 'y'));
    EXPECT_EQ(fetchBody(untilCloseServer.url("/"), limits), std::string(1000, 'y'));
}

// A body announced longer than memory can hold: making room for it throws inside libcurl's body
// callback (std::bad_alloc, or std::length_error where a string's size cannot say it). The
// transfer stops and send reports the page as too large; nothing unwinds through libcurl's C code.
TEST(BodyLimit, ABodyThatCannotBeHeldIsAFetchErrorOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of throwing "
                    "std::bad_alloc";
#endif
    const std::string announced = std::to_string(std::min<std::uint64_t>(
        std::uint64_t{std::string().max_size()} + 1, std::uint64_t{1} << 62));
    RawSocketServer server([&](int socket) {
        readRequestHead(socket);
        writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + announced + "\r\n\r\nthe start");
        waitForPeerClose(socket);
    });
    HttpLimits limits;
    limits.maxBodyBytes = std::numeric_limits<std::size_t>::max();
    try {
        fetchBody(server.url("/"), limits);
        FAIL() << "no failure";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.kind(), engine::FetchFailure::PageTooLarge) << error.what();
    }
}

TEST(ConnectFailure, ARefusedConnectionIsAFetchErrorWithLibcurlsMessage) {
    const RefusingPort refusing;
    const std::string url = "http://" + refusing.host() + "/";
    try {
        fetchBody(url);
        FAIL() << "no failure";
    } catch (const FetchError& error) {
        EXPECT_NE(std::string(error.what()).find("onnect"), std::string::npos) << error.what();
    }
}

// ---- redirections -------------------------------------------------------------------------------

// /hop/N redirects to /hop/N-1; /hop/0 answers with a page.
void hopRoutes(httplib::Server& s) {
    s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int left = std::stoi(req.matches[1]);
        if (left == 0) {
            res.set_content("arrived", "text/plain");
        } else {
            res.set_redirect("/hop/" + std::to_string(left - 1));
        }
    });
    s.Get("/loop",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
}

TEST(Redirections, AreFollowedToAnotherPort) {
    LocalHttpServer target([](httplib::Server& s) {
        s.Get("/there", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("the other port", "text/plain");
        });
    });
    LocalHttpServer origin([&](httplib::Server& s) {
        s.Get("/here", [&](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(target.url("/there"), 301);
        });
    });
    EXPECT_EQ(fetchBody(origin.url("/here")), "the other port");
}

// The fetch reports every target it was sent on to, the page's and a failed one's.
TEST(Redirections, EachTargetIsReportedInOrder) {
    LocalHttpServer server(hopRoutes);
    const FetchedPage page = fetchPage(server.url("/hop/2"));
    EXPECT_EQ(page.text, u"arrived");
    EXPECT_EQ(page.redirects,
              (std::vector<std::string>{server.url("/hop/1"), server.url("/hop/0")}));
    EXPECT_TRUE(fetchPage(server.url("/hop/0")).redirects.empty());

    // Another name of the same loopback server, as a redirection to another host gives it.
    const std::string elsewhere =
        "http://wappass.localhost:" + std::to_string(server.port()) + "/hop/0";
    RefusingPort refusing;
    LocalHttpServer origin([&](httplib::Server& s) {
        s.Get("/here", [&](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(elsewhere);
        });
        s.Get("/gone", [&](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://" + refusing.host() + "/captcha");
        });
    });
    EXPECT_EQ(fetchPage(origin.url("/here")).redirects, std::vector<std::string>{elsewhere});
    try {
        fetchPage(origin.url("/gone"));
        ADD_FAILURE() << "a refused target gave a page";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.kind(), engine::FetchFailure::ConnectionRefused);
        EXPECT_EQ(error.redirects(),
                  (std::vector<std::string>{"http://" + refusing.host() + "/captcha"}));
    }
}

TEST(Redirections, TenAreFollowedAndTheEleventhFails) {
    LocalHttpServer server(hopRoutes);
    EXPECT_EQ(fetchBody(server.url("/hop/10")), "arrived");
    EXPECT_THROW(fetchBody(server.url("/hop/11")), FetchError);
}

TEST(Redirections, ALoopFails) {
    LocalHttpServer server(hopRoutes);
    EXPECT_THROW(fetchBody(server.url("/loop")), FetchError);
}

TEST(Schemes, OnlyHttpAndHttpsAreFetched) {
    EXPECT_THROW(fetchBody("file:///etc/hostname"), FetchError);
    EXPECT_THROW(fetchBody("ftp://127.0.0.1:1/"), FetchError);
}

// ---- the URL on the wire -----------------------------------------------------------------------

struct WireCase {
    std::string tail;    // after "/q?d=" in the URL given to open()
    std::string target;  // the request target the server must see
    friend void PrintTo(const WireCase& c, std::ostream* os) { *os << c.tail; }
};

class UrlOnTheWire : public testing::TestWithParam<WireCase> {};

TEST_P(UrlOnTheWire, IsSentTheWayABrowserSendsIt) {
    RequestLog log;
    LocalHttpServer server(
        [](httplib::Server& s) {
            s.Get(".*", [](const httplib::Request&, httplib::Response& res) {
                res.set_content("ok", "text/plain");
            });
        },
        &log);
    fetchBody(server.url("/q?d=" + GetParam().tail));
    EXPECT_EQ(log.entries(), std::vector<std::string>{"/q?d=" + GetParam().target});
}

INSTANTIATE_TEST_SUITE_P(Urls, UrlOnTheWire,
                         testing::Values(WireCase{"site%3Aexample.com", "site%3Aexample.com"},
                                         WireCase{"two words", "two%20words"},
                                         WireCase{"\xE4\xB8\xAD\xE6\x96\x87.cn",
                                                  "%E4%B8%AD%E6%96%87.cn"},
                                         WireCase{"%zz%%41", "%zz%%41"},
                                         WireCase{"a\"b'c<d>e^f`g{h|i}j\\k!$&()*+,;=@[]~",
                                                  "a\"b'c<d>e^f`g{h|i}j\\k!$&()*+,;=@[]~"}));

TEST(UrlOnTheWire, AControlCharacterIsRefusedBeforeAnyByteIsSent) {
    RawSocketServer server([](int socket) {
        readRequestHead(socket);
        writeAll(socket, withLength("ok"));
    });
    for (const char control : {'\x01', '\t', '\n', '\r', '\x1f', '\x7f'}) {
        HttpRequest request;
        EXPECT_THROW(request.open("GET", server.url("/q?d=a") + control + "b", false), FetchError)
            << int(control);
    }
    // A good request after them is the first connection the server sees.
    EXPECT_EQ(fetchBody(server.url("/q?d=ab")), "ok");
    EXPECT_EQ(server.connectionCount(), 1);
}

// ---- nothing survives a request -----------------------------------------------------------------

TEST(Isolation, EachRequestOpensItsOwnConnectionAndSendsNoCookie) {
    std::mutex mutex;
    std::vector<std::string> heads;
    // Answers with keep-alive and a cookie, and keeps serving the same connection until the
    // client closes it, so a reused connection would carry the second request.
    RawSocketServer server([&](int socket) {
        for (;;) {
            std::string head = readRequestHead(socket, 2s);
            if (head.empty()) {
                return;
            }
            {
                const std::lock_guard lock(mutex);
                heads.push_back(std::move(head));
            }
            writeAll(socket,
                     "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: session=1; Path=/\r\n"
                     "Connection: keep-alive\r\n\r\nok");
        }
    });
    EXPECT_EQ(fetchBody(server.url("/first")), "ok");
    EXPECT_EQ(fetchBody(server.url("/second")), "ok");
    // Each head was recorded before its answer went out, so both are in by now.
    EXPECT_EQ(server.connectionCount(), 2);
    const std::lock_guard lock(mutex);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[1].find("Cookie:"), std::string::npos) << heads[1];
}

// ---- stopping a fetch ---------------------------------------------------------------------------

struct StallCase {
    std::string name;
    std::string sentBeforeStalling;  // what the server writes after the request head, then waits
    friend void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }
};

class StoppedFetch : public testing::TestWithParam<StallCase> {};

// The server stalls for longer than the default 30 s bound; a stop requested from another thread
// while the fetch waits ends it at once, without a partial page, and its connection is closed.
TEST_P(StoppedFetch, EndsAtOnceWithoutAPartialPageAndClosesItsConnection) {
    std::promise<void> stalling;
    std::future<void> stalled = stalling.get_future();
    std::promise<std::chrono::steady_clock::time_point> closing;
    std::future<std::chrono::steady_clock::time_point> closed = closing.get_future();
    RawSocketServer server([&](int socket) {
        readRequestHead(socket);
        writeAll(socket, GetParam().sentBeforeStalling);
        stalling.set_value();
        waitForPeerClose(socket, 40s);
        closing.set_value(std::chrono::steady_clock::now());
    });
    HttpRequest request;
    request.open("GET", server.url("/page"), false);

    std::stop_source stop;
    std::chrono::steady_clock::time_point stopRequested;
    std::thread stopper([&] {
        if (stalled.wait_for(10s) == std::future_status::ready) {
            std::this_thread::sleep_for(100ms);  // the fetch is back in its wait by now
        }
        stopRequested = std::chrono::steady_clock::now();
        stop.request_stop();
    });
    EXPECT_THROW(request.send(stop.get_token()), FetchError);
    const auto ended = std::chrono::steady_clock::now();
    stopper.join();

    EXPECT_EQ(request.responseBody(), "");
    EXPECT_LT(ended - stopRequested, 500ms);
    ASSERT_EQ(closed.wait_for(5s), std::future_status::ready);
    EXPECT_LT(closed.get() - stopRequested, 1s);
    EXPECT_EQ(server.connectionCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StoppedFetch,
    testing::Values(StallCase{"accepts_and_never_answers", ""},
                    StallCase{"head_then_part_of_the_body",
                              "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this"},
                    StallCase{
                        "chunked_body_without_its_end",
                        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nsome\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(StoppedFetch, AStopRequestedBeforeSendMakesNoConnection) {
    RawSocketServer server = answering(withLength("ok"));
    std::stop_source stop;
    stop.request_stop();
    HttpRequest request;
    request.open("GET", server.url("/"), false);
    EXPECT_THROW(request.send(stop.get_token()), FetchError);
    // A good fetch afterwards is the first connection the server sees.
    EXPECT_EQ(fetchBody(server.url("/")), "ok");
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(StoppedFetch, AStopThatIsNeverRequestedChangesNothing) {
    RawSocketServer server = answering(withLength(kPage));
    std::stop_source stop;
    HttpRequest request;
    request.open("GET", server.url("/"), false);
    request.send(stop.get_token());
    EXPECT_EQ(request.responseBody(), kPage);
}

}  // namespace
