// Windows: the program's fetches on the proxy that the user's Internet settings name, written into
// the registry as Windows' own settings dialog writes them (the DefaultConnectionSettings record
// and the values beside it), with no proxy variable: a fixed proxy gets the twelve requests in
// order, a host on its bypass list goes direct, an automatic configuration script served here
// sends one engine to one proxy and another to a second, and a proxy that wants a sign-in the
// user's own cannot give ends each row with that reason while the run goes on. Each function is
// run in a process of its own (CTest, tests/window/CMakeLists.txt), as the settings are read once
// a process.
// winsock2.h (for the local servers) before windows.h, which would bring the old winsock.h.
#include <winsock2.h>
#include <windows.h>

#include <QTest>
#include <string>
#include <vector>

#include "engine/query/query.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/recording_proxy.h"
#include "window/network/system_proxies.h"

namespace {

using test_support::RecordingProxy;

// The flags of the connection settings record: no proxy, a fixed proxy, a configuration script.
constexpr DWORD kDirect = 0x1;
constexpr DWORD kFixedProxy = 0x2;
constexpr DWORD kScript = 0x4;

const wchar_t* const kInternetSettings =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

void appendDword(std::vector<BYTE>& record, DWORD value) {
    for (int shift = 0; shift < 32; shift += 8)
        record.push_back(static_cast<BYTE>(value >> shift));
}

void appendText(std::vector<BYTE>& record, const std::string& text) {
    appendDword(record, static_cast<DWORD>(text.size()));
    record.insert(record.end(), text.begin(), text.end());
}

bool setValue(HKEY key, const wchar_t* name, DWORD type, const void* data, std::size_t size) {
    return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool setText(HKEY key, const wchar_t* name, const std::string& text) {
    const std::wstring wide(text.begin(), text.end());
    return setValue(key, name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

// The user's Internet settings as the dialog leaves them: the connection settings record (its
// version, a change counter, the flags, then the proxy, the bypass list and the script's address,
// each with its length, and the automatic detection's fields, empty), and the same in values.
bool writeInternetSettings(DWORD flags, const std::string& proxy, const std::string& bypass,
                           const std::string& script) {
    std::vector<BYTE> record;
    appendDword(record, 0x46);
    appendDword(record, 2);
    appendDword(record, flags);
    appendText(record, proxy);
    appendText(record, bypass);
    appendText(record, script);
    record.insert(record.end(), 32, 0);

    HKEY settings = nullptr;
    HKEY connections = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kInternetSettings, 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &settings, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD enabled = (flags & kFixedProxy) ? 1 : 0;
    bool written = setValue(settings, L"ProxyEnable", REG_DWORD, &enabled, sizeof enabled) &&
                   setText(settings, L"ProxyServer", proxy) &&
                   setText(settings, L"ProxyOverride", bypass);
    if (script.empty())
        RegDeleteValueW(settings, L"AutoConfigURL");  // absent when no script is set
    else
        written = written && setText(settings, L"AutoConfigURL", script);
    if (written && RegCreateKeyExW(settings, L"Connections", 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &connections, nullptr) == ERROR_SUCCESS) {
        written = setValue(connections, L"DefaultConnectionSettings", REG_BINARY, record.data(),
                           record.size());
        RegCloseKey(connections);
    } else {
        written = false;
    }
    RegCloseKey(settings);
    return written;
}

// The stand-ins by names that only the proxy reaches (it forwards to 127.0.0.1 at their ports):
// the system's settings send no loopback address through a proxy.
engine::Settings behindTheProxy(const engine::Settings& settings) {
    engine::Settings named = settings;
    for (const engine::RoleHost& role : engine::kRoleHosts) {
        std::string& host = named.*role.host;
        host.replace(0, host.find(':'), "stand-ins.test");
    }
    return named;
}

struct Run {
    std::vector<engine::ResultValue> values;
};

Run runThroughSystemProxies(const engine::Settings& settings) {
    Run run;
    engine::ResultSink sink([&](std::span<const engine::ResultValue> group) {
        run.values.insert(run.values.end(), group.begin(), group.end());
    });
    engine::runQuery(u"example.com", settings, sink, runFetchThroughSystemProxies());
    return run;
}

std::vector<std::string> urlsOf(const engine::Settings& settings, engine::Role role) {
    std::vector<std::string> urls;
    for (int row = 1; row <= engine::kRowCount; ++row) {
        if (engine::queryRow(row).role == role)
            urls.push_back(engine::queryUrl(row, u"example.com", settings));
    }
    return urls;
}

}  // namespace

class InternetSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    void aFixedProxyGetsTheTwelveRequestsInOrder() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        RecordingProxy proxy;
        QVERIFY(writeInternetSettings(kDirect | kFixedProxy, proxy.host(), "<local>", ""));
        const engine::Settings settings = behindTheProxy(engines.settings());
        const Run run = runThroughSystemProxies(settings);
        std::vector<std::string> all;
        for (int row = 1; row <= engine::kRowCount; ++row)
            all.push_back(engine::queryUrl(row, u"example.com", settings));
        QCOMPARE(proxy.targets(), all);
        QCOMPARE(run.values.size(), static_cast<std::size_t>(engine::kResultCount));
        for (const engine::ResultValue& value : run.values)
            QVERIFY(!value.text.empty());
    }

    void aHostOnTheBypassListGoesDirect() {
        test_support::FakeSearchEngines engines;
        RecordingProxy proxy;
        QVERIFY(writeInternetSettings(kDirect | kFixedProxy, proxy.host(), "*.direct.test;<local>",
                                      ""));
        // "localhost" has no dot: <local> takes it past the proxy.
        const std::string port = engines.settings().hostBaidu.substr(
            engines.settings().hostBaidu.find(':'));
        const std::string path = "/s?wd=site%3Aexample.com";
        QVERIFY(!engine::fetchPage("http://localhost" + port + path, {.proxies = systemProxiesFor})
                     .text.empty());
        QVERIFY(proxy.targets().empty());
        // A name the list does not match goes through it.
        const std::string proxied = "http://engines.test" + port + path;
        QVERIFY(!engine::fetchPage(proxied, {.proxies = systemProxiesFor}).text.empty());
        QCOMPARE(proxy.targets(), std::vector{proxied});
    }

    void aScriptSendsEachEngineItsOwnWay() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        RecordingProxy first;
        RecordingProxy second;
        // Baidu and Sogou by names that only their proxies reach; the rest direct, on 127.0.0.1.
        engine::Settings settings = engines.settings();
        const engine::Settings named = behindTheProxy(settings);
        settings.hostBaidu = named.hostBaidu;
        settings.hostSogou = named.hostSogou;
        const test_support::ProxyScript script(
            {{settings.hostBaidu, "PROXY " + first.host()},
             {settings.hostSogou, "PROXY " + second.host()}});
        QVERIFY(writeInternetSettings(kDirect | kScript, "", "", script.url()));
        const Run run = runThroughSystemProxies(settings);
        QCOMPARE(first.targets(), urlsOf(settings, engine::Role::Baidu));
        QCOMPARE(second.targets(), urlsOf(settings, engine::Role::Sogou));
        for (const engine::ResultValue& value : run.values)
            QVERIFY(!value.text.empty());
    }

    void aProxyThatWantsASignInWeCannotGiveEndsEachRowWithThatReason() {
        test_support::FakeSearchEngines engines;
        RecordingProxy proxy;
        proxy.demandSignIn({"Basic realm=\"office\""});
        QVERIFY(writeInternetSettings(kDirect | kFixedProxy, proxy.host(), "", ""));
        const Run run = runThroughSystemProxies(behindTheProxy(engines.settings()));
        QCOMPARE(proxy.targets().size(), static_cast<std::size_t>(engine::kRowCount));
        QCOMPARE(run.values.size(), static_cast<std::size_t>(engine::kResultCount));
        for (const engine::ResultValue& value : run.values) {
            QVERIFY(value.text.empty());
            QVERIFY(value.reason);
            QCOMPARE(value.reason->kind, engine::FetchFailure::ProxySignInFailed);
        }
    }
};

QTEST_GUILESS_MAIN(InternetSettingsTest)
#include "internet_settings_test.moc"
