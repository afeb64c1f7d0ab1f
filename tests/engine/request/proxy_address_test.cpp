// A proxy's address as the system's look-up names it, read by libcurl's parser: its kind, host
// and port, a sign-in decoded whole, and the addresses that name no usable proxy, whose reason
// holds nothing of them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/request/fetch.h"
#include "engine/request/proxy.h"

namespace {

using engine::FetchFailure;
using engine::FetchError;
using engine::ProxyChoice;

struct ReadCase {
    const char* name;
    std::string address;
    std::optional<ProxyChoice> read;  // std::nullopt: a kind libcurl cannot use
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

const ReadCase kReadCases[] = {
    {"direct", "direct://", ProxyChoice{}},
    {"http", "http://127.0.0.1:8080", ProxyChoice{"http", "127.0.0.1", 8080}},
    {"http_default_port", "http://proxy.example", ProxyChoice{"http", "proxy.example", 80}},
    {"https_default_port", "https://proxy.example", ProxyChoice{"https", "proxy.example", 443}},
    {"socks_resolves_names", "socks://proxy.example",
     ProxyChoice{"socks5h", "proxy.example", 1080}},
    {"socks5_resolves_names", "socks5://h:1081", ProxyChoice{"socks5h", "h", 1081}},
    {"socks4", "socks4://h", ProxyChoice{"socks4", "h", 1080}},
    {"socks4a", "socks4a://h:9", ProxyChoice{"socks4a", "h", 9}},
    {"ipv6", "http://[::1]:3128", ProxyChoice{"http", "::1", 3128}},
    {"highest_port", "http://h:65535", ProxyChoice{"http", "h", 65535}},
    {"sign_in", "http://user:S3cret@h:1", ProxyChoice{"http", "h", 1, "user", "S3cret"}},
    {"sign_in_encoded", "http://us%40r:p%2FS%25%23%3F3cret@h:1",
     ProxyChoice{"http", "h", 1, "us@r", "p/S%#?3cret"}},
    {"colon_in_password", "http://user:p:S3cret@h:1",
     ProxyChoice{"http", "h", 1, "user", "p:S3cret"}},
    {"ftp", "ftp://h:21", std::nullopt},
    {"no_scheme", "h:8080", std::nullopt},
};

class ProxyAddressRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProxyAddressRead, GivesItsWayOut) {
    EXPECT_EQ(engine::proxyChoiceOf(GetParam().address), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Addresses, ProxyAddressRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnusableCase {
    const char* name;
    std::string address;
};

void PrintTo(const UnusableCase& c, std::ostream* out) {
    *out << c.name;
}

// Each with the sign-in "user"/"S3cret", which the reason must not show.
const UnusableCase kUnusableCases[] = {
    {"port_past_the_int_range", "http://user:S3cret@127.0.0.1:4294967377"},
    {"port_with_letters", "http://user:S3cret@127.0.0.1:80abc"},
    {"port_past_65535", "http://user:S3cret@127.0.0.1:65536"},
    {"port_0", "http://user:S3cret@127.0.0.1:0"},
    {"negative_port", "http://user:S3cret@127.0.0.1:-80"},
    {"no_host", "http://user:S3cret@:8080"},
    {"unencoded_at", "http://user:p@S3cret@127.0.0.1:8080"},
    // What libproxy 0.5 makes of the password "p@S3cret": joined unencoded, read again.
    {"host_holding_the_password", "http://user:p@S3cret%40127.0.0.1:8080"},
    {"password_with_a_nul", "http://user:S3cret%00@127.0.0.1:8080"},
    {"user_with_a_nul", "http://us%00er:S3cret@127.0.0.1:8080"},
    {"socks_port_with_letters", "socks5://user:S3cret@127.0.0.1:1080x"},
};

class UnusableProxyAddress : public testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableProxyAddress, IsNoProxyWithItsReason) {
    try {
        const std::optional<ProxyChoice> read = engine::proxyChoiceOf(GetParam().address);
        FAIL() << "read as " << (read ? read->host + ":" + std::to_string(read->port) : "nothing");
    } catch (const FetchError& error) {
        EXPECT_EQ(error.kind(), FetchFailure::ProxySettingInvalid) << error.what();
        EXPECT_EQ(std::string(error.what()).find("S3cret"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, UnusableProxyAddress, testing::ValuesIn(kUnusableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
