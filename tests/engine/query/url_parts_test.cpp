// Where a redirection leads: the host and path of its target, and the site a host belongs to,
// which tells a moved service from a "www." or another host of the same site.
#include <gtest/gtest.h>

#include <string>

#include "engine/query/url_parts.h"

namespace {

TEST(UrlParts, HostAndPathOfATarget) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"https://wappass.baidu.com/static/captcha/tuxing.html?ak=1#x", "wappass.baidu.com",
         "/static/captcha/tuxing.html"},
        {"http://user:pw@WWW.Google.COM:8080/sorry/index?continue=/a:b", "www.google.com",
         "/sorry/index"},
        {"http://127.0.0.1:4711?q=/x", "127.0.0.1", "/"},
        {"http://[::1]:80/antispider/", "[::1]", "/antispider/"},
        {"127.0.0.1:4711", "127.0.0.1", "/"},  // a host setting: no scheme, no path
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::urlHost(c.url), c.host) << c.url;
        EXPECT_EQ(engine::urlPath(c.url), c.path) << c.url;
    }
}

TEST(UrlParts, SiteOfAHost) {
    struct Case {
        const char* host;
        const char* site;
    };
    const Case cases[] = {
        {"www.baidu.com", "baidu.com"},
        {"baidu.com", "baidu.com"},
        {"wappass.baidu.com", "baidu.com"},
        {"www.google.com.hk", "google.com.hk"},  // beneath a country code's generic level
        {"www.google.cn", "google.cn"},
        {"sitemap.cn.yahoo.com", "yahoo.com"},
        {"news.bbc.co.uk", "bbc.co.uk"},
        {"com.hk", "com.hk"},
        {"www.example.com.", "example.com"},
        {"127.0.0.1", "127.0.0.1"},
        {"[::1]", "[::1]"},
        {"localhost", "localhost"},
        {"www.soso.localhost", "soso.localhost"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::siteOf(c.host), c.site) << c.host;
    }
}

}  // namespace
