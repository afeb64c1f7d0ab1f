// Fetching on the routes a proxy look-up names, against real proxies on 127.0.0.1: the look-up's
// answers and failures, a redirection to another server, a proxy's answers to a tunnel, the
// variables that come first, a proxy that wants a sign-in, and a whole run through a proxy.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/request/ascii_case.h"
#include "engine/query/query.h"
#include "tests/engine/support/environment.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"
#include "tests/engine/support/recording_proxy.h"

namespace {

using engine::FetchError;
using engine::FetchFailure;
using engine::HttpLimits;
using engine::ProxyChoice;
using engine::ProxyLookup;
using namespace std::chrono_literals;
using namespace test_support;

const HttpLimits kLimits{500ms, 5s, 1 << 20};
const ProxyChoice kDirect{};

// The outcome of one fetch: the page's body, or the failure's kind and words.
struct Outcome {
    std::optional<std::u16string> page;
    FetchFailure kind = FetchFailure::FetchFailed;
    std::string detail;
};

Outcome fetch(const ProxyLookup& lookup, const std::string& url, HttpLimits limits = kLimits,
              std::stop_token stop = {}) {
    try {
        return {engine::fetchPage(url, {.limits = limits, .proxies = lookup}, std::move(stop)).text,
                FetchFailure::FetchFailed, {}};
    } catch (const FetchError& error) {
        return {std::nullopt, error.kind(), error.what()};
    }
}

// No proxy variable of the test's session reaches the cases that do not set one.
class NoProxyVariables : public testing::Test {
  private:
    ProxyVariablesRemoved removed_;
};

// What every case of the table has around it: the server the page is on, two proxies, a port
// that refuses connections, and a look-up that keeps the test waiting until it ends.
struct Around {
    RequestLog served;
    LocalHttpServer origin{[](httplib::Server& server) {
                               server.Get("/page", [](const httplib::Request&,
                                                      httplib::Response& response) {
                                   response.set_content("arrived", "text/plain");
                               });
                           },
                           &served};
    RecordingProxy proxy;
    RecordingProxy second;
    RefusingPort dead;
    std::promise<void> ended;
    std::shared_future<void> end = ended.get_future().share();

    ProxyChoice deadProxy() const { return {"http", "127.0.0.1", dead.port()}; }
    ~Around() { ended.set_value(); }
};

struct LookupCase {
    const char* name;
    std::function<ProxyLookup(Around&)> lookup;
    std::optional<FetchFailure> kind;  // none: the page arrives
    std::size_t throughProxy;         // requests the first proxy forwarded
    std::size_t throughSecond;        // and the second
    std::string inDetail;             // a failure's words hold this ("" for none)
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

ProxyLookup answering(std::vector<ProxyChoice> choices) {
    return [choices](const std::string&) { return choices; };
}

const LookupCase kLookupCases[] = {
    {"no_proxy", [](Around&) { return answering({}); }, std::nullopt, 0, 0, ""},
    {"direct", [](Around&) { return answering({kDirect}); }, std::nullopt, 0, 0, ""},
    {"one_proxy", [](Around& a) { return answering({a.proxy.choice()}); }, std::nullopt, 1, 0, ""},
    {"dead_first_proxy",
     [](Around& a) { return answering({a.deadProxy(), a.second.choice()}); }, std::nullopt, 0, 1,
     ""},
    {"dead_proxy_then_direct", [](Around& a) { return answering({a.deadProxy(), kDirect}); },
     std::nullopt, 0, 0, ""},
    {"first_of_two_live_proxies",
     [](Around& a) { return answering({a.proxy.choice(), a.second.choice()}); }, std::nullopt, 1,
     0, ""},
    {"only_dead_proxies",
     [](Around& a) { return answering({a.deadProxy(), a.deadProxy()}); },
     FetchFailure::ProxyUnreachable, 0, 0, "127.0.0.1:"},
    {"proxy_name_not_found",
     [](Around&) {
         // Past DNS's 63 characters a label is refused on the spot, so no query leaves.
         return answering({{"http",
                            "a-proxy-name-whose-first-label-runs-past-the-sixty-three-characters-"
                            "dns-allows.invalid",
                            8080}});
     },
     FetchFailure::ProxyUnreachable, 0, 0, ".invalid:8080"},
    {"failing_lookup",
     [](Around&) -> ProxyLookup {
         return [](const std::string&) -> std::vector<ProxyChoice> {
             throw std::runtime_error("the script threw: FindProxyForURL is not defined");
         };
     },
     FetchFailure::ProxyLookupFailed, 0, 0, "FindProxyForURL is not defined"},
    {"lookup_that_never_returns",
     [](Around& a) -> ProxyLookup {
         return [end = a.end](const std::string&) {
             end.wait();
             return std::vector<ProxyChoice>{};
         };
     },
     FetchFailure::ProxyLookupFailed, 0, 0, "500 ms"},
    {"lookup_naming_nothing_usable", [](Around&) { return answering({{"http", "", 0}}); },
     FetchFailure::ProxyLookupFailed, 0, 0, ""},
};

class ProxyLookupAnswers : public NoProxyVariables,
                           public testing::WithParamInterface<LookupCase> {};

TEST_P(ProxyLookupAnswers, ChooseTheRouteOrTheReason) {
    const LookupCase& c = GetParam();
    Around around;
    const std::string url = around.origin.url("/page");
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = fetch(c.lookup(around), url);
    const auto took = std::chrono::steady_clock::now() - started;

    if (c.kind) {
        EXPECT_FALSE(outcome.page);
        EXPECT_EQ(outcome.kind, *c.kind) << outcome.detail;
        EXPECT_NE(outcome.detail.find(c.inDetail), std::string::npos) << outcome.detail;
        EXPECT_EQ(around.served.size(), 0U);
    } else {
        EXPECT_EQ(outcome.page, u"arrived") << outcome.detail;
        EXPECT_EQ(around.served.size(), 1U);
    }
    EXPECT_EQ(around.proxy.targets().size(), c.throughProxy);
    EXPECT_EQ(around.second.targets().size(), c.throughSecond);
    for (const RecordingProxy* proxy : {&around.proxy, &around.second}) {
        for (const std::string& target : proxy->targets()) {
            EXPECT_EQ(target, url);  // a proxy is asked for the whole URL
        }
    }
    // However the look-up fares, a fetch costs no more than its limits.
    EXPECT_LT(took, kLimits.connectTimeout * 2 + 1s);
}

INSTANTIATE_TEST_SUITE_P(Answers, ProxyLookupAnswers, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return info.param.name; });

class ProxyRoutes : public NoProxyVariables {};

// The URLs a look-up was asked about, thread-safely: it runs on a thread of its own.
struct AskedLog {
    std::mutex mutex;
    std::vector<std::string> urls;
};

TEST_F(ProxyRoutes, ARedirectionToAnotherServerTakesTheRouteOfItsOwn) {
    LocalHttpServer target([](httplib::Server& server) {
        server.Get("/there", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("the other server", "text/plain");
        });
    });
    LocalHttpServer origin([&](httplib::Server& server) {
        server.Get("/here", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/again");
        });
        server.Get("/again", [&](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(target.url("/there"));
        });
    });
    RecordingProxy proxy;
    const auto asked = std::make_shared<AskedLog>();
    const ProxyLookup lookup = [asked, &target, choice = proxy.choice()](const std::string& url) {
        const std::lock_guard lock(asked->mutex);
        asked->urls.push_back(url);
        return url.find(target.host()) != std::string::npos ? std::vector{choice}
                                                            : std::vector<ProxyChoice>{};
    };
    const Outcome outcome = fetch(lookup, origin.url("/here"));
    EXPECT_EQ(outcome.page, u"theotherserver") << outcome.detail;
    // Asked once per server: the hop on the same server keeps its route.
    EXPECT_EQ(asked->urls, (std::vector{origin.url("/here"), target.url("/there")}));
    EXPECT_EQ(proxy.targets(), std::vector{target.url("/there")});
}

TEST_F(ProxyRoutes, AStopEndsTheWaitForALookUpAtOnce) {
    Around around;
    const ProxyLookup never = [end = around.end](const std::string&) {
        end.wait();
        return std::vector<ProxyChoice>{};
    };
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = fetch(never, around.origin.url("/page"), HttpLimits{}, stop.get_token());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_FALSE(outcome.page);
    EXPECT_NE(outcome.kind, FetchFailure::ProxyLookupFailed);
}

TEST_F(ProxyRoutes, AProxyThatBreaksTheRequestOffHasItsOwnReason) {
    RawSocketServer breaking([](int socket) {
        readRequestHead(socket);
        resetOnClose(socket);
    });
    const Outcome outcome =
        fetch(answering({{"http", "127.0.0.1", breaking.port()}}), "http://127.0.0.1:1/page");
    EXPECT_EQ(outcome.kind, FetchFailure::ProxyRefused) << outcome.detail;
    EXPECT_NE(outcome.detail.find("proxy " + breaking.host()), std::string::npos)
        << outcome.detail;
}

// An https URL goes through a proxy as a tunnel (CONNECT); the proxy's answer to that is its own.
struct TunnelCase {
    const char* name;
    std::string answer;  // the proxy's whole answer to CONNECT
    FetchFailure kind;
    friend void PrintTo(const TunnelCase& c, std::ostream* os) { *os << c.name; }
};

const TunnelCase kTunnelCases[] = {
    {"sign_in_wanted",
     "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"office\"\r\n"
     "Content-Length: 0\r\n\r\n",
     FetchFailure::ProxySignInFailed},
    {"refused", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", FetchFailure::ProxyRefused},
    {"server_unreachable", "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n",
     FetchFailure::ProxyRefused},
};

class ProxyTunnels : public NoProxyVariables, public testing::WithParamInterface<TunnelCase> {};

TEST_P(ProxyTunnels, TheProxysAnswerToATunnelIsItsReason) {
    const TunnelCase& c = GetParam();
    RequestLog asked;
    RawSocketServer proxy([&](int socket) {
        const std::string head = readRequestHead(socket);
        asked.add(head.substr(0, head.find("\r\n")));
        writeAll(socket, c.answer);
    });
    const Outcome outcome = fetch(answering({{"http", "127.0.0.1", proxy.port()}}),
                                  "https://engine.example:8443/page");
    EXPECT_FALSE(outcome.page);
    EXPECT_EQ(outcome.kind, c.kind) << outcome.detail;
    EXPECT_NE(outcome.detail.find("proxy " + proxy.host()), std::string::npos) << outcome.detail;
    EXPECT_EQ(asked.entries(), std::vector<std::string>{"CONNECT engine.example:8443 HTTP/1.1"});
}

INSTANTIATE_TEST_SUITE_P(Tunnels, ProxyTunnels, testing::ValuesIn(kTunnelCases),
                         [](const auto& info) { return info.param.name; });

// ---- the variables come first -----------------------------------------------------------------

struct VariableCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;  // {name, value with $P, $S}
    bool lookupAsked;
    std::size_t throughProxy;   // the look-up's proxy
    std::size_t throughSecond;  // the variables' proxy ($S)
    friend void PrintTo(const VariableCase& c, std::ostream* os) { *os << c.name; }
};

const VariableCase kVariableCases[] = {
    {"none", {}, true, 1, 0},
    {"http_proxy", {{"http_proxy", "http://$S"}}, false, 0, 1},
    {"HTTP_PROXY", {{"HTTP_PROXY", "$S"}}, false, 0, 1},
    {"all_proxy", {{"all_proxy", "http://$S/"}}, false, 0, 1},
    {"https_proxy_is_not_for_http", {{"https_proxy", "http://$S"}}, true, 1, 0},
    {"no_proxy_over_the_lookup", {{"no_proxy", "127.0.0.1"}}, true, 0, 0},
    {"NO_PROXY_over_http_proxy", {{"http_proxy", "http://$S"}, {"NO_PROXY", "127.0.0.1"}}, false,
     0, 0},
};

class ProxyVariables : public NoProxyVariables,
                       public testing::WithParamInterface<VariableCase> {};

TEST_P(ProxyVariables, ComeBeforeTheLookUp) {
    const VariableCase& c = GetParam();
    Around around;
    std::vector<std::unique_ptr<ScopedVariable>> set;
    for (const auto& [name, pattern] : c.variables) {
        std::string value = pattern;
        if (const std::size_t at = value.find("$S"); at != std::string::npos) {
            value.replace(at, 2, around.second.host());
        }
        set.push_back(std::make_unique<ScopedVariable>(name, value));
    }
    const auto asked = std::make_shared<std::atomic<bool>>(false);
    const ProxyLookup lookup = [asked, choice = around.proxy.choice()](const std::string&) {
        *asked = true;
        return std::vector{choice};
    };
    const Outcome outcome = fetch(lookup, around.origin.url("/page"));
    EXPECT_EQ(outcome.page, u"arrived") << outcome.detail;
    EXPECT_EQ(*asked, c.lookupAsked);
    EXPECT_EQ(around.proxy.targets().size(), c.throughProxy);
    EXPECT_EQ(around.second.targets().size(), c.throughSecond);
}

INSTANTIATE_TEST_SUITE_P(Variables, ProxyVariables, testing::ValuesIn(kVariableCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ProxyRoutes, AVariablesPasswordIsNeverInTheReason) {
    const RefusingPort dead;
    const ScopedVariable variable("http_proxy",
                                  "http://office%5Cuser:s3cret-word@" + dead.host() + "/");
    const Outcome outcome = fetch(answering({}), "http://127.0.0.1:1/page");
    EXPECT_EQ(outcome.kind, FetchFailure::ProxyUnreachable) << outcome.detail;
    EXPECT_NE(outcome.detail.find("proxy " + dead.host() + ":"), std::string::npos)
        << outcome.detail;
    EXPECT_EQ(outcome.detail.find("s3cret"), std::string::npos) << outcome.detail;
    EXPECT_EQ(outcome.detail.find("user"), std::string::npos) << outcome.detail;
}

// A sign-in whose password holds "#", "/" or "?" unencoded ends libcurl's reading of the address
// there: the user name is read as the host and the password's first digits as the port. Such a
// value cannot be read as it was meant; it names the variable, nothing of its value, and nothing
// goes out, to the host it seems to name or to the proxy it meant.
struct MisreadCase {
    const char* name;
    const char* variable;
    std::string value;  // $P: the port of the server it seems to name, $S: the proxy meant
    friend void PrintTo(const MisreadCase& c, std::ostream* os) { *os << c.name; }
};

const MisreadCase kMisreadCases[] = {
    {"hash", "http_proxy", "http://127.0.0.1:$P#S3cret@$S/"},
    {"slash", "http_proxy", "http://127.0.0.1:$P/S3cret@$S/"},
    {"question_mark", "http_proxy", "http://127.0.0.1:$P?S3cret@$S/"},
    {"without_a_scheme", "HTTP_PROXY", "127.0.0.1:$P#S3cret@$S"},
    {"all_proxy", "all_proxy", "http://127.0.0.1:$P/x/S3cret@$S"},
};

// `text` with its one `placeholder` replaced by `by`.
std::string filledIn(std::string text, std::string_view placeholder, const std::string& by) {
    return text.replace(text.find(placeholder), placeholder.size(), by);
}

class MisreadVariables : public NoProxyVariables,
                         public testing::WithParamInterface<MisreadCase> {};

TEST_P(MisreadVariables, AreASettingThatCannotBeRead) {
    const MisreadCase& c = GetParam();
    Around around;
    const std::string port = std::to_string(around.proxy.choice().port);
    const std::string value = filledIn(filledIn(c.value, "$P", port), "$S", around.second.host());
    const ScopedVariable variable(c.variable, value);
    const Outcome outcome = fetch(answering({}), around.origin.url("/page"));
    EXPECT_EQ(outcome.kind, FetchFailure::ProxySettingInvalid) << outcome.detail;
    // Named as it was set; on Windows, where a name has no case, it may be named as it was asked.
    const std::string asked = engine::asciiLowerCase(c.variable);
    EXPECT_TRUE(outcome.detail.find(c.variable) != std::string::npos ||
                (!test_support::variableNamesHaveCase() &&
                 outcome.detail.find(asked) != std::string::npos))
        << outcome.detail;
    for (const std::string& part : {std::string("S3cret"), std::string("127.0.0.1"), port}) {
        EXPECT_EQ(outcome.detail.find(part), std::string::npos) << part << " in " << outcome.detail;
    }
    EXPECT_TRUE(around.proxy.targets().empty());
    EXPECT_TRUE(around.second.targets().empty());
    EXPECT_EQ(around.served.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Variables, MisreadVariables, testing::ValuesIn(kMisreadCases),
                         [](const auto& info) { return info.param.name; });

// ---- the credentials the system keeps for a proxy ----------------------------------------------

struct CredentialCase {
    const char* name;
    std::string user;
    std::string password;       // as the system keeps it
    std::string passwordInUrl;  // percent-encoded, as a proxy variable holds it
    friend void PrintTo(const CredentialCase& c, std::ostream* os) { *os << c.name; }
};

const CredentialCase kCredentialCases[] = {
    {"plain", "user", "S3cret", "S3cret"},
    {"slash", "user", "pa/S3cret", "pa%2FS3cret"},
    {"at", "user", "p@S3cret", "p%40S3cret"},
    {"colon", "user", "p:S3cret", "p%3AS3cret"},
    {"percent_40", "user", "p%40S3cret", "p%2540S3cret"},
    {"domain_user", "office\\user", "S3cret@/:", "S3cret%40%2F%3A"},
};

class ProxyCredentials : public NoProxyVariables,
                         public testing::WithParamInterface<CredentialCase> {
  protected:
    // No form of the password stands in `detail`, nor the sign-in that carries it.
    static void expectNoPassword(const std::string& detail) {
        const CredentialCase& c = GetParam();
        for (const std::string& secret : {c.password, c.passwordInUrl, std::string("S3cret")}) {
            EXPECT_EQ(detail.find(secret), std::string::npos) << secret << " in " << detail;
        }
    }
};

// The look-up's credentials go to its proxy when it asks for them, and to that proxy alone: the
// redirection's server, on another proxy, is asked for without them.
TEST_P(ProxyCredentials, OfALookUpSignInToItsProxyAlone) {
    const CredentialCase& c = GetParam();
    const RedirectToAnotherServer servers;
    RecordingProxy signedIn;
    signedIn.demandBasicSignIn(c.user, c.password);
    RecordingProxy open;
    ProxyChoice withCredentials = signedIn.choice();
    withCredentials.user = c.user;
    withCredentials.password = c.password;
    const ProxyLookup lookup = [withCredentials, target = servers.target.host(),
                                other = open.choice()](const std::string& url) {
        return url.find(target) != std::string::npos ? std::vector{other}
                                                     : std::vector{withCredentials};
    };
    const Outcome outcome = fetch(lookup, servers.origin.url("/here"));
    EXPECT_EQ(outcome.page, u"theotherserver") << outcome.detail;
    const std::vector<std::string> signIns = signedIn.signIns();
    ASSERT_EQ(signIns.size(), 2U) << testing::PrintToString(signIns);
    EXPECT_EQ(signIns.front(), "");  // nothing is sent before the proxy asks
    EXPECT_EQ(open.signIns(), std::vector<std::string>{""});
}

TEST_P(ProxyCredentials, OfAVariableSignInToItsProxy) {
    const CredentialCase& c = GetParam();
    Around around;
    around.second.demandBasicSignIn(c.user, c.password);
    const std::string user = c.user == "user" ? c.user : "office%5Cuser";
    const ScopedVariable variable(
        "http_proxy", "http://" + user + ":" + c.passwordInUrl + "@" + around.second.host() + "/");
    const Outcome outcome = fetch(answering({}), around.origin.url("/page"));
    EXPECT_EQ(outcome.page, u"arrived") << outcome.detail;
    EXPECT_FALSE(around.second.targets().empty());
}

// Wherever a fetch fails, its words hold no password: a variable that names no proxy (its port
// out of range, which is a reason of its own, with no name looked up), a variable's proxy that is
// down, a proxy that refuses the system's credentials, a look-up answer whose host holds them.
TEST_P(ProxyCredentials, AreNeverInTheReason) {
    const CredentialCase& c = GetParam();
    const RefusingPort dead;
    const std::string user = c.user == "user" ? c.user : "office%5Cuser";
    const std::string credentials = user + ":" + c.passwordInUrl + "@";
    {
        const ScopedVariable variable("http_proxy", "http://" + credentials + "127.0.0.1:99999");
        const Outcome outcome = fetch(answering({}), "http://127.0.0.1:1/page");
        EXPECT_EQ(outcome.kind, FetchFailure::ProxySettingInvalid) << outcome.detail;
        EXPECT_NE(outcome.detail.find("http_proxy"), std::string::npos) << outcome.detail;
        expectNoPassword(outcome.detail);
    }
    {
        const ScopedVariable variable("http_proxy", "http://" + credentials + dead.host());
        const Outcome outcome = fetch(answering({}), "http://127.0.0.1:1/page");
        EXPECT_EQ(outcome.kind, FetchFailure::ProxyUnreachable) << outcome.detail;
        EXPECT_NE(outcome.detail.find("proxy " + dead.host()), std::string::npos) << outcome.detail;
        expectNoPassword(outcome.detail);
    }
    {
        RecordingProxy refusing;
        refusing.demandBasicSignIn(c.user, "another password");
        ProxyChoice choice = refusing.choice();
        choice.user = c.user;
        choice.password = c.password;
        const Outcome outcome = fetch(answering({choice}), "http://127.0.0.1:1/page");
        EXPECT_EQ(outcome.kind, FetchFailure::ProxySignInFailed) << outcome.detail;
        expectNoPassword(outcome.detail);
    }
    {
        RecordingProxy proxy;
        const Outcome outcome =
            fetch(answering({{"http", credentials + "127.0.0.1", proxy.choice().port}}),
                  "http://127.0.0.1:1/page");
        EXPECT_EQ(outcome.kind, FetchFailure::ProxyLookupFailed) << outcome.detail;
        expectNoPassword(outcome.detail);
        EXPECT_TRUE(proxy.targets().empty());
    }
    {
        // libproxy 0.5 joins a sign-in to the host unencoded, then re-encodes what it takes for
        // the host: a password's "@" leaves the password's tail there behind "%40".
        RecordingProxy proxy;
        const Outcome outcome =
            fetch(answering({{"http", "S3cret%40127.0.0.1", proxy.choice().port, c.user, "p"}}),
                  "http://127.0.0.1:1/page");
        EXPECT_EQ(outcome.kind, FetchFailure::ProxyLookupFailed) << outcome.detail;
        EXPECT_EQ(outcome.detail.find("S3cret"), std::string::npos) << outcome.detail;
        EXPECT_TRUE(proxy.targets().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, ProxyCredentials, testing::ValuesIn(kCredentialCases),
                         [](const auto& info) { return info.param.name; });

// A password written into a variable as it is, unencoded: whatever libcurl's reading makes of the
// value, the reason holds no part of the password.
TEST_F(ProxyRoutes, AVariablesUnencodedPasswordIsNeverInTheReason) {
    const RefusingPort dead;
    for (const std::string password :
         {"pa/S3cret", "p@S3cret", "p:S3cret", "p#S3cret", "p S3cret"}) {
        const ScopedVariable variable("http_proxy",
                                      "http://user:" + password + "@" + dead.host() + "/");
        const Outcome outcome = fetch(answering({}), "http://127.0.0.1:1/page");
        EXPECT_FALSE(outcome.page);
        EXPECT_EQ(outcome.detail.find("S3cret"), std::string::npos) << outcome.detail;
        EXPECT_TRUE(outcome.kind == FetchFailure::ProxyUnreachable ||
                    outcome.kind == FetchFailure::ProxySettingInvalid)
            << password << ": " << outcome.detail;
    }
}

// ---- a proxy that wants a sign-in ---------------------------------------------------------------

struct SignInCase {
    const char* name;
    std::vector<std::string> demanded;  // the proxy's Proxy-Authenticate headers
    std::string answeredWith;  // the scheme of the one answer the user's sign-in gives; "" none
    friend void PrintTo(const SignInCase& c, std::ostream* os) { *os << c.name; }
};

// Negotiate needs a Kerberos ticket, which no test session holds: it is not answered (libcurl asks
// once more without one). NTLM's first message goes out at most once; the proxy's second 407
// brings no challenge and ends the exchange. What a real office's domain
// controller would accept cannot be tried here.
const SignInCase kSignInCases[] = {
    {"basic_wants_a_password", {"Basic realm=\"office\""}, ""},
    {"negotiate_without_a_ticket", {"Negotiate"}, ""},
    {"ntlm", {"NTLM"}, "NTLM"},
    // libcurl prefers Negotiate and, without a ticket, does not fall back to NTLM here; Windows'
    // SSPI does NTLM within Negotiate.
    {"negotiate_or_ntlm", {"Negotiate", "NTLM"}, ""},
};

class ProxySignIn : public NoProxyVariables, public testing::WithParamInterface<SignInCase> {};

TEST_P(ProxySignIn, IsTriedOnceWithTheUsersOwnAndOtherwiseEndsTheRowWithItsReason) {
    const SignInCase& c = GetParam();
    Around around;
    around.proxy.demandSignIn(c.demanded);
    const Outcome outcome = fetch(answering({around.proxy.choice()}), around.origin.url("/page"));
    EXPECT_FALSE(outcome.page);
    EXPECT_EQ(outcome.kind, FetchFailure::ProxySignInFailed) << outcome.detail;
    EXPECT_NE(outcome.detail.find("proxy " + around.proxy.host()), std::string::npos)
        << outcome.detail;
    const std::vector<std::string> signIns = around.proxy.signIns();
    ASSERT_FALSE(signIns.empty());
    EXPECT_EQ(signIns.front(), "");  // nothing is sent before the proxy asks
    // At most one answer, and none to the 407 that refused it.
    EXPECT_LE(signIns.size(), 2U);
    std::vector<std::string> answers;
    for (const std::string& signIn : signIns) {
        if (!signIn.empty()) {
            answers.push_back(signIn);
        }
    }
    if (c.answeredWith.empty()) {
        EXPECT_TRUE(answers.empty()) << answers.front();
    } else {
        // libcurl's own NTLM (Debian) sends its first message; Windows' SSPI sends it when the
        // user has credentials, which Wine's SSPI (without winbind) does not give.
        ASSERT_LE(answers.size(), 1U);
        for (const std::string& answer : answers) {
            EXPECT_EQ(answer.rfind(c.answeredWith + " ", 0), 0U) << answer;
        }
    }
    EXPECT_EQ(around.served.size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Demands, ProxySignIn, testing::ValuesIn(kSignInCases),
                         [](const auto& info) { return info.param.name; });

// ---- a whole run --------------------------------------------------------------------------------

TEST_F(ProxyRoutes, AWholeRunGoesThroughTheProxyInOrder) {
    FakeSearchEngines engines;
    engines.setTag("example.com", "7");
    RecordingProxy proxy;
    std::vector<std::u16string> shown;
    const ProxyLookup lookup = answering({proxy.choice()});
    engine::ResultSink sink([&](std::span<const engine::ResultValue> group) {
        for (const engine::ResultValue& value : group) {
            shown.push_back(value.text);
        }
    });
    engine::runQuery(u"example.com", engines.settings(), sink,
                     [&](const std::string& url, std::stop_token stop) {
                         return engine::fetchPage(url, {.proxies = lookup}, std::move(stop));
                     });
    std::vector<std::string> expected;
    for (int row = 1; row <= engine::kRowCount; ++row) {
        expected.push_back(engine::queryUrl(row, u"example.com", engines.settings()));
    }
    EXPECT_EQ(proxy.targets(), expected);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(engine::kResultCount));
    for (const std::u16string& text : shown) {
        EXPECT_FALSE(text.empty());
    }
}

}  // namespace
