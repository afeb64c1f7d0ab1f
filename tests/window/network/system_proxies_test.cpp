// The program's fetches on the proxy the desktop's settings name, with no proxy variable: GNOME's
// proxy settings, written as its settings panel writes them (gsettings) into the test session's
// own settings file, read through libproxy. A whole run goes through the proxy in order; a host
// on the bypass list goes direct; the variables still win over the desktop; an automatic
// configuration script sends two engines two ways, the first past a proxy that is down; a script
// that cannot be had or run costs a whole run at most the connect limit; once a script server
// that hung answers again, a later run in the same process goes through the script's proxy, and
// the threads left to look-ups that never ended are bounded.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/query/query.h"
#include "tests/engine/support/environment.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/local_server.h"
#include "tests/engine/support/recording_proxy.h"
#include "window/network/system_proxies.h"

namespace {

using test_support::RecordingProxy;

const QString kProxySettings = QStringLiteral("org.gnome.system.proxy");

void gsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), QStringList{"set"} + arguments);
    QVERIFY2(process.waitForFinished(10000), "gsettings did not end");
    QCOMPARE(process.exitCode(), 0);
}

// GNOME's manual proxy for http, and the hosts that bypass it.
void setDesktopProxy(int port, const QString& ignoreHosts) {
    gsettings({kProxySettings + ".http", "host", "127.0.0.1"});
    gsettings({kProxySettings + ".http", "port", QString::number(port)});
    gsettings({kProxySettings, "ignore-hosts", ignoreHosts});
    gsettings({kProxySettings, "mode", "manual"});
}

// GNOME's sign-in at its http proxy, as its settings panel keeps it.
void setDesktopSignIn(const QString& user, const QString& password) {
    gsettings({kProxySettings + ".http", "use-authentication", "true"});
    gsettings({kProxySettings + ".http", "authentication-user", user});
    gsettings({kProxySettings + ".http", "authentication-password", password});
}

// GNOME's automatic configuration by a script's address.
void setDesktopScript(const std::string& url) {
    gsettings({kProxySettings, "autoconfig-url", QString::fromStdString(url)});
    gsettings({kProxySettings, "ignore-hosts", "[]"});
    gsettings({kProxySettings, "mode", "auto"});
}

struct Run {
    int filled = 0;  // labels that got a value
};

Run runThroughSystemProxies(const engine::Settings& settings) {
    Run run;
    engine::ResultSink sink([&](std::span<const engine::ResultValue> group) {
        for (const engine::ResultValue& value : group)
            run.filled += value.text.empty() ? 0 : 1;
    });
    engine::runQuery(u"example.com", settings, sink, runFetchThroughSystemProxies());
    return run;
}

// A run whose fetches and look-ups are bounded by `limit`: the value of each label.
std::vector<engine::ResultValue> runWithin(const engine::Settings& settings,
                                           std::chrono::milliseconds limit) {
    engine::HttpLimits limits;
    limits.connectTimeout = limit;
    const auto fetch = engine::FetchFunction::perRun([&](const std::vector<std::string>& urls) {
        auto ahead = std::make_shared<const SystemProxiesAhead>(urls, limit);
        return engine::FetchFunction([ahead, limits](const std::string& url, std::stop_token stop) {
            return engine::fetchPage(url, {.limits = limits, .proxies = ahead->lookup()},
                                     std::move(stop));
        });
    });
    std::vector<engine::ResultValue> values;
    engine::ResultSink sink([&](std::span<const engine::ResultValue> group) {
        values.insert(values.end(), group.begin(), group.end());
    });
    engine::runQuery(u"example.com", settings, sink, fetch);
    return values;
}

// Every label of a run left empty with the reason of `kind`, in whose words (its tooltip and
// accessible description) the test's password, which holds "S3cret", is not.
void checkEveryLabelToldOf(const std::vector<engine::ResultValue>& values,
                           engine::FailureKind kind) {
    QCOMPARE(values.size(), std::size_t(engine::kResultCount));
    for (const engine::ResultValue& value : values) {
        QVERIFY(value.text.empty());
        QVERIFY(value.reason);
        QCOMPARE(value.reason->kind, kind);
        const QString shown = QString::fromStdU16String(engine::describe(*value.reason));
        QVERIFY2(!shown.contains(QStringLiteral("S3cret")), qPrintable(shown));
    }
}

// Whether every label of a run was left empty with the script's reason.
bool allToldOfTheScript(const std::vector<engine::ResultValue>& values) {
    return values.size() == std::size_t(engine::kResultCount) &&
           std::ranges::all_of(values, [](const engine::ResultValue& value) {
               return value.text.empty() && value.reason &&
                      value.reason->kind == engine::FetchFailure::ProxyLookupFailed;
           });
}

int filledOf(const std::vector<engine::ResultValue>& values) {
    return static_cast<int>(std::ranges::count_if(
        values, [](const engine::ResultValue& value) { return !value.text.empty(); }));
}

// The URLs of the rows of `role`, or of every row.
std::vector<std::string> rowUrls(const engine::Settings& settings,
                                 std::optional<engine::Role> role = std::nullopt) {
    std::vector<std::string> urls;
    for (int row = 1; row <= engine::kRowCount; ++row) {
        if (!role || engine::queryRow(row).role == *role)
            urls.push_back(engine::queryUrl(row, u"example.com", settings));
    }
    return urls;
}

// The ways a configuration script can fail, each served on 127.0.0.1.
enum class BrokenScript { Stalled, NeverEnds, Unparsable, Throws, Unreachable, Huge };

// Writes KDE's proxy settings (the [Proxy Settings] group's `lines`) into the session's kioslaverc.
bool writeKdeSettings(const std::string& lines) {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    if (home == nullptr)
        return false;
    std::ofstream file(std::string(home) + "/kioslaverc", std::ios::trunc);
    file << "[Proxy Settings]\n" << lines;
    return static_cast<bool>(file.flush());
}

// What a run through a broken script gives: every row the script's reason, every row filled
// (the look-up answered DIRECT), or one of the two for every row, as the libproxy at hand decides.
enum class ScriptOutcome { ToldOf, Direct, EitherForAll };

// A server for the script `how` breaks, kept alive for the test: its address.
struct ScriptServer {
    std::unique_ptr<test_support::RawSocketServer> raw;
    std::unique_ptr<test_support::LocalHttpServer> http;
    std::unique_ptr<test_support::RefusingPort> refusing;
    std::string url;
};

ScriptServer serveBroken(BrokenScript how) {
    ScriptServer server;
    const auto serveScript = [&](std::string script) {
        server.http = std::make_unique<test_support::LocalHttpServer>(
            [script = std::move(script)](httplib::Server& routes) {
                routes.Get("/proxy.pac", [script](const httplib::Request&, httplib::Response& r) {
                    r.set_content(script, "application/x-ns-proxy-autoconfig");
                });
            });
        server.url = server.http->url("/proxy.pac");
    };
    switch (how) {
        case BrokenScript::Stalled:  // takes the request and never answers
            server.raw = std::make_unique<test_support::RawSocketServer>([](int socket) {
                test_support::readRequestHead(socket);
                test_support::waitForPeerClose(socket, std::chrono::seconds(4));
            });
            server.url = server.raw->url("/proxy.pac");
            break;
        case BrokenScript::NeverEnds:
            serveScript("function FindProxyForURL(url, host) { for (;;) {} }");
            break;
        case BrokenScript::Unparsable:
            serveScript("function FindProxyForURL(url, host) { return \"DIRECT\";");
            break;
        case BrokenScript::Throws:
            serveScript("function FindProxyForURL(url, host) { throw new Error(url); }");
            break;
        case BrokenScript::Unreachable:
            server.refusing = std::make_unique<test_support::RefusingPort>();
            server.url = "http://" + server.refusing->host() + "/proxy.pac";
            break;
        case BrokenScript::Huge:  // a working script, but of 16 MB; its first proxy is down
            serveScript(
                "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:9; DIRECT\"; }"
                "\n//" +
                std::string(std::size_t{16} << 20, 'x'));
            break;
    }
    return server;
}

// A configuration script that sends every URL to `proxy`.
std::string everyUrlTo(const RecordingProxy& proxy) {
    return "function FindProxyForURL(url, host) { return \"PROXY " + proxy.host() + "\"; }";
}

// A configuration script's server on 127.0.0.1 that takes each request and answers none (as a
// script server that has hung does) until it is told to answer; then it serves `script` to the
// requests that come after, while those it took before stay unanswered until it is told to let
// them go too, or ends.
class StallingScriptServer {
  public:
    explicit StallingScriptServer(std::string script)
        : script_(std::move(script)), http_([this](httplib::Server& routes) {
              // A thread for each request it holds (a few runs' worth) and for those it answers.
              routes.new_task_queue = [] { return new httplib::ThreadPool(12); };
              routes.Get("/proxy.pac", [this](const httplib::Request&, httplib::Response& r) {
                  std::unique_lock lock(mutex_);
                  ++requests_;
                  if (!answering_)
                      changed_.wait(lock, [this] { return !holding_; });
                  r.set_content(script_, "application/x-ns-proxy-autoconfig");
              });
          }) {}
    ~StallingScriptServer() { letHeldRequestsGo(); }
    StallingScriptServer(const StallingScriptServer&) = delete;
    StallingScriptServer& operator=(const StallingScriptServer&) = delete;

    std::string url() const { return http_.url("/proxy.pac"); }
    int requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // Requests from now on are answered at once; those already taken are still held.
    void answerFromNowOn() {
        const std::lock_guard lock(mutex_);
        answering_ = true;
    }
    // The held requests are answered as well.
    void letHeldRequestsGo() {
        {
            const std::lock_guard lock(mutex_);
            answering_ = true;
            holding_ = false;
        }
        changed_.notify_all();
    }

  private:
    const std::string script_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int requests_ = 0;
    bool answering_ = false;
    bool holding_ = true;
    test_support::LocalHttpServer http_;  // last: it stops, with its handlers, before the rest
};

}  // namespace

Q_DECLARE_METATYPE(BrokenScript)
Q_DECLARE_METATYPE(ScriptOutcome)

// Each function makes the desktop's setting before the first look-up and is run in a process of
// its own: libproxy's helper may miss a change made in quick succession after it has started.
class SystemProxiesTest : public QObject {
    Q_OBJECT

  private slots:
    void aWholeRunGoesThroughTheDesktopsProxyInOrder() {
        RecordingProxy proxy;
        setDesktopProxy(proxy.choice().port, QStringLiteral("[]"));
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        const Run run = runThroughSystemProxies(engines.settings());
        QCOMPARE(proxy.targets(), rowUrls(engines.settings()));
        QCOMPARE(run.filled, engine::kResultCount);
    }

    // Also with a sign-in that libproxy 0.5 cannot carry, where GNOME's own settings are read.
    void aHostOnTheBypassListGoesDirect_data() {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("plain") << false;
        QTest::newRow("signed-in") << true;
    }

    void aHostOnTheBypassListGoesDirect() {
        QFETCH(bool, signIn);
        RecordingProxy proxy;
        if (signIn) {
            setDesktopSignIn("user", QStringLiteral("pa/S3cret"));
            proxy.demandBasicSignIn("user", "pa/S3cret");
        }
        setDesktopProxy(proxy.choice().port, QStringLiteral("['localhost']"));
        test_support::FakeSearchEngines engines;
        const std::string url = rowUrls(engines.settings()).front();
        std::string bypassed = url;
        bypassed.replace(bypassed.find("127.0.0.1"), 9, "localhost");
        QVERIFY(!engine::fetchPage(bypassed, {.proxies = systemProxiesFor}).text.empty());
        QVERIFY(proxy.targets().empty());
        QVERIFY(!engine::fetchPage(url, {.proxies = systemProxiesFor}).text.empty());
        // With a sign-in, asked without it first, then with it.
        QCOMPARE(proxy.targets(), (signIn ? std::vector{url, url} : std::vector{url}));
    }

    void theVariablesWinOverTheDesktop() {
        RecordingProxy desktops;
        setDesktopProxy(desktops.choice().port, QStringLiteral("[]"));
        test_support::FakeSearchEngines engines;
        RecordingProxy variables;
        const std::string url = rowUrls(engines.settings()).front();
        const test_support::ScopedVariable variable("http_proxy",
                                                    "http://" + variables.host() + "/");
        QVERIFY(!engine::fetchPage(url, {.proxies = systemProxiesFor}).text.empty());
        QCOMPARE(variables.targets(), std::vector{url});
        QVERIFY(desktops.targets().empty());
    }

    // GNOME's proxy with a sign-in: the user and password reach that proxy as they were typed
    // when it asks, whatever they hold (libproxy 0.4, on Debian 12, hands them on percent-encoded;
    // 0.5, on Debian 13, joins them to the host unencoded, so GNOME's own settings are read), and
    // no reason a row shows (its tooltip and accessible description) holds the password, also
    // once the proxy refuses them.
    void aDesktopsProxySignInIsUsedAndNeverShown_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("user") << QStringLiteral("S3cret");
        QTest::newRow("slash") << QStringLiteral("user") << QStringLiteral("pa/S3cret");
        QTest::newRow("at") << QStringLiteral("user") << QStringLiteral("p@S3cret");
        QTest::newRow("colon") << QStringLiteral("user") << QStringLiteral("p:S3cret");
        QTest::newRow("percent") << QStringLiteral("user") << QStringLiteral("p%S3cret");
        QTest::newRow("percent-40") << QStringLiteral("user") << QStringLiteral("p%40S3cret");
        QTest::newRow("hash") << QStringLiteral("user") << QStringLiteral("p#S3cret");
        QTest::newRow("user-at") << QStringLiteral("us@r") << QStringLiteral("p/@%:#S3cret");
    }

    void aDesktopsProxySignInIsUsedAndNeverShown() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        RecordingProxy proxy;
        proxy.demandBasicSignIn(user.toStdString(), password.toStdString());
        setDesktopSignIn(user, password);
        setDesktopProxy(proxy.choice().port, QStringLiteral("[]"));
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        const std::string url = rowUrls(engines.settings()).front();
        engine::FetchedPage page;
        try {
            page = engine::fetchPage(url, {.proxies = systemProxiesFor});
        } catch (const engine::FetchError& error) {
            QFAIL(error.what());
        }
        QVERIFY(!page.text.empty());
        // Asked without the sign-in first, then with it.
        QCOMPARE(proxy.targets(), (std::vector{url, url}));
        QCOMPARE(proxy.signIns().front(), std::string());

        proxy.demandBasicSignIn(user.toStdString(), "another password");
        checkEveryLabelToldOf(runWithin(engines.settings(), std::chrono::seconds(5)),
                              engine::FetchFailure::ProxySignInFailed);
    }

    // GNOME's SOCKS proxy serves a URL whose scheme has no proxy of its own, also in manual mode
    // with a sign-in, which belongs to the http proxy and never goes to the SOCKS one.
    void aDesktopsSocksProxyServesWithoutTheHttpSignIn() {
        setDesktopSignIn("user", QStringLiteral("pa/S3cret"));
        gsettings({kProxySettings + ".socks", "host", "127.0.0.1"});
        gsettings({kProxySettings + ".socks", "port", "1080"});
        gsettings({kProxySettings, "ignore-hosts", "[]"});
        gsettings({kProxySettings, "mode", "manual"});
        const std::vector<engine::ProxyChoice> handedOn = systemProxiesFor("http://127.0.0.1:1/");
        QCOMPARE(handedOn, (std::vector{engine::ProxyChoice{"socks5h", "127.0.0.1", 1080}}));
    }

    // A look-up asked outside a run waits for the system no longer than the connect limit, also
    // when the script's server never answers.
    void aLookUpOutsideARunWaitsWithADeadline() {
        StallingScriptServer script("function FindProxyForURL(url, host) { return \"DIRECT\"; }");
        setDesktopScript(script.url());
        const auto started = std::chrono::steady_clock::now();
        QVERIFY_THROWS_EXCEPTION(std::exception, systemProxiesFor("http://127.0.0.1:1/page"));
        const auto took = std::chrono::steady_clock::now() - started;
        QVERIFY2(took < engine::HttpLimits{}.connectTimeout + std::chrono::seconds(3),
                 qPrintable(QString::number(took / std::chrono::milliseconds(1))));
    }

    // libproxy hands on the script's whole list, so a dead first proxy is passed by.
    void aScriptSendsEachEngineItsOwnWayPastADeadProxy() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        const engine::Settings& settings = engines.settings();
        RecordingProxy first;
        RecordingProxy second;
        const test_support::RefusingPort dead;
        const test_support::ProxyScript script(
            {{settings.hostBaidu, "PROXY " + dead.host() + "; PROXY " + first.host()},
             {settings.hostSogou, "PROXY " + second.host()}});
        setDesktopScript(script.url());
        const Run run = runThroughSystemProxies(settings);
        QCOMPARE(first.targets(), rowUrls(settings, engine::Role::Baidu));
        QCOMPARE(second.targets(), rowUrls(settings, engine::Role::Sogou));
        QCOMPARE(run.filled, engine::kResultCount);
    }

    // KDE's settings, written into kioslaverc as its settings panel writes them and read by
    // libproxy's KDE plugin, in a session that says it is KDE's: a fixed proxy, with a host that
    // bypasses it. libproxy 0.5 (Debian 13) reads the file when its look-ups start, 0.4 whenever
    // the file changes; each case is made before the process's first look-up.
    void aRunFollowsKdesFixedProxy() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        const engine::Settings& settings = engines.settings();
        RecordingProxy fixed;
        const std::string port = std::to_string(fixed.choice().port);
        QVERIFY(writeKdeSettings("ProxyType=1\nhttpProxy=http://127.0.0.1 " + port +
                                 "\nNoProxyFor=localhost\n"));
        std::string bypassed = rowUrls(settings).front();
        bypassed.replace(bypassed.find("127.0.0.1"), 9, "localhost");
        QVERIFY(!engine::fetchPage(bypassed, {.proxies = systemProxiesFor}).text.empty());
        QVERIFY(fixed.targets().empty());
        QCOMPARE(runThroughSystemProxies(settings).filled, engine::kResultCount);
        QCOMPARE(fixed.targets(), rowUrls(settings));
    }

    // KDE's fixed proxy with a user and password written into its address, percent-encoded as
    // KDE keeps a URL: they reach the proxy decoded, as they were meant.
    void aRunSignsInToKdesFixedProxy_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("password");
        QTest::newRow("at") << QStringLiteral("p%40S3cret") << QStringLiteral("p@S3cret");
        QTest::newRow("slash") << QStringLiteral("p%2FS3cret") << QStringLiteral("p/S3cret");
        QTest::newRow("percent") << QStringLiteral("p%25S3cret") << QStringLiteral("p%S3cret");
        QTest::newRow("colon") << QStringLiteral("p:S3cret") << QStringLiteral("p:S3cret");
        QTest::newRow("hash") << QStringLiteral("p%23S3cret") << QStringLiteral("p#S3cret");
    }

    void aRunSignsInToKdesFixedProxy() {
        QFETCH(QString, written);
        QFETCH(QString, password);
        test_support::FakeSearchEngines engines;
        const std::string url = rowUrls(engines.settings()).front();
        RecordingProxy fixed;
        fixed.demandBasicSignIn("user", password.toStdString());
        QVERIFY(writeKdeSettings("ProxyType=1\nhttpProxy=http://user:" + written.toStdString() +
                                 "@127.0.0.1 " + std::to_string(fixed.choice().port) + "\n"));
        try {
            QVERIFY(!engine::fetchPage(url, {.proxies = systemProxiesFor}).text.empty());
        } catch (const engine::FetchError& error) {
            QFAIL(error.what());
        }
        QCOMPARE(fixed.targets(), (std::vector{url, url}));
    }

    // KDE's fixed proxy whose port is no whole number from 1 to 65535 names no proxy, and a row
    // tells so with the setting's reason, with nothing of its sign-in: none goes to the port an
    // overflowing or cut number would give. libproxy 0.5 (Debian 13) itself drops such an
    // address, and then answers direct.
    void aKdeProxysPortIsReadWhole_data() {
        // The port written: the proxy's own, plus `added`, followed by `letters`; an int of 32
        // bits or of 16 would wrap it to the proxy's, and a number read up to the letters stop
        // there.
        QTest::addColumn<qulonglong>("added");
        QTest::addColumn<QString>("letters");
        QTest::newRow("past-the-int-range") << (qulonglong{1} << 32) << QString();
        QTest::newRow("past-65535") << qulonglong{65536} << QString();
        QTest::newRow("letters") << qulonglong{0} << QStringLiteral("abc");
    }

    void aKdeProxysPortIsReadWhole() {
        QFETCH(qulonglong, added);
        QFETCH(QString, letters);
        test_support::FakeSearchEngines engines;
        const std::string url = rowUrls(engines.settings()).front();
        RecordingProxy fixed;
        const std::string written =
            std::to_string(fixed.choice().port + added) + letters.toStdString();
        QVERIFY(writeKdeSettings("ProxyType=1\nhttpProxy=http://user:S3cret@127.0.0.1 " + written +
                                 "\n"));
        bool refused = false;
        try {
            const std::vector<engine::ProxyChoice> handedOn = systemProxiesFor(url);
            QVERIFY2(std::ranges::all_of(handedOn, &engine::ProxyChoice::isDirect),
                     "a proxy was read from a port that is no port");
        } catch (const engine::FetchError& error) {
            QCOMPARE(error.kind(), engine::FetchFailure::ProxySettingInvalid);
            QVERIFY2(!QString::fromUtf8(error.what()).contains(QStringLiteral("S3cret")),
                     error.what());
            refused = true;
        }
        if (refused) {
            checkEveryLabelToldOf(runWithin(engines.settings(), std::chrono::seconds(5)),
                                  engine::FetchFailure::ProxySettingInvalid);
        }
        QVERIFY(fixed.targets().empty());
    }

    // KDE's settings naming a script that sends one engine to a proxy and the rest direct.
    void aRunFollowsKdesScript() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        const engine::Settings& settings = engines.settings();
        RecordingProxy scripted;
        const test_support::ProxyScript script({{settings.hostSogou, "PROXY " + scripted.host()}});
        QVERIFY(writeKdeSettings("ProxyType=2\nProxy Config Script=" + script.url() + "\n"));
        QCOMPARE(runThroughSystemProxies(settings).filled, engine::kResultCount);
        QCOMPARE(scripted.targets(), rowUrls(settings, engine::Role::Sogou));
    }

    // A script that cannot be had or run costs the whole run at most the connect limit, since
    // the run's look-ups are asked as it starts, and gives each row the script's reason where
    // libproxy tells of the failure. libproxy (0.4) tells of it only by never answering (a
    // server that stalls, a script that never ends) or by no answer at all (a script that does
    // not parse); for a script it cannot fetch, that throws, or that is too big for it, it
    // answers DIRECT, as the script itself may, so those rows go direct. A stop ends a look-up
    // that never answers at once. Each row of the table runs in a process of its own: a query
    // that never ends keeps its thread.
    void aBrokenScriptCostsTheRunAtMostTheConnectLimit_data() {
        QTest::addColumn<BrokenScript>("how");
        QTest::addColumn<ScriptOutcome>("outcome");
        QTest::newRow("stalled") << BrokenScript::Stalled << ScriptOutcome::ToldOf;
        QTest::newRow("never-ends") << BrokenScript::NeverEnds << ScriptOutcome::ToldOf;
        // libproxy 0.4 (Debian 12) gives no answer for it, 0.5 (Debian 13) answers DIRECT.
        QTest::newRow("unparsable") << BrokenScript::Unparsable << ScriptOutcome::EitherForAll;
        QTest::newRow("throws") << BrokenScript::Throws << ScriptOutcome::Direct;
        QTest::newRow("unreachable") << BrokenScript::Unreachable << ScriptOutcome::Direct;
        // libproxy 0.4 answers DIRECT for so big a script; 0.5 runs it (a dead proxy, then DIRECT).
        QTest::newRow("huge") << BrokenScript::Huge << ScriptOutcome::Direct;
    }

    void aBrokenScriptCostsTheRunAtMostTheConnectLimit() {
        QFETCH(BrokenScript, how);
        QFETCH(ScriptOutcome, outcome);
        const ScriptServer script = serveBroken(how);
        setDesktopScript(script.url);
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        constexpr std::chrono::seconds kLimit(1);
        const auto started = std::chrono::steady_clock::now();
        const std::vector<engine::ResultValue> values = runWithin(engines.settings(), kLimit);
        const auto took = std::chrono::steady_clock::now() - started;
        // One limit for the run, with room for a loaded machine; a limit for each row would be 12.
        QVERIFY2(took < 6 * kLimit,
                 qPrintable(QString::number(took / std::chrono::milliseconds(1))));
        QCOMPARE(values.size(), std::size_t(engine::kResultCount));
        const bool toldOf = allToldOfTheScript(values);
        if (outcome == ScriptOutcome::ToldOf ||
            (outcome == ScriptOutcome::EitherForAll && toldOf)) {
            QVERIFY(toldOf);
        } else {
            for (const engine::ResultValue& value : values)
                QVERIFY2(!value.text.empty(), engine::resultName(value.result).data());
        }
        if (how == BrokenScript::Stalled || how == BrokenScript::NeverEnds) {
            std::stop_source stop;
            std::jthread stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                stop.request_stop();
            });
            const auto asked = std::chrono::steady_clock::now();
            QVERIFY_THROWS_EXCEPTION(engine::FetchError,
                                     runFetchThroughSystemProxies()(
                                         rowUrls(engines.settings()).front(), stop.get_token()));
            QVERIFY(std::chrono::steady_clock::now() - asked < std::chrono::seconds(2));
        }
    }

    // A look-up that a hung script server holds is left to it once its run is over: the next
    // runs ask on threads of their own, so that once the server answers again a run goes through
    // the script's proxy, in the same process, while the look-ups it held still wait.
    void runsGoThroughTheScriptOnceItsServerAnswersAgain() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        RecordingProxy proxy;
        StallingScriptServer script(everyUrlTo(proxy));
        setDesktopScript(script.url());
        constexpr std::chrono::seconds kLimit(1);
        for (int run = 0; run < 2; ++run)
            QVERIFY(allToldOfTheScript(runWithin(engines.settings(), kLimit)));
        QVERIFY(script.requests() > 0);
        QVERIFY(proxy.targets().empty());
        script.answerFromNowOn();
        QCOMPARE(filledOf(runWithin(engines.settings(), kLimit)), engine::kResultCount);
        QCOMPARE(proxy.targets(), rowUrls(engines.settings()));
    }

    // The threads left to held look-ups are bounded: once three runs' worth are held, a run asks
    // nothing and gives its rows the script's reason, until the held look-ups come back; then
    // runs go through the script's proxy again.
    void pastTheHeldLookUpsBoundARunAsksNothingUntilTheyComeBack() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        test_support::RequestLog forwarded;
        RecordingProxy proxy(&forwarded);
        StallingScriptServer script(everyUrlTo(proxy));
        setDesktopScript(script.url());
        constexpr std::chrono::seconds kLimit(1);
        int asked = 0;
        for (int run = 0; run < 3; ++run) {  // each on threads of its own, which ask again
            QVERIFY(allToldOfTheScript(runWithin(engines.settings(), kLimit)));
            QVERIFY(script.requests() > asked);
            asked = script.requests();
        }
        QVERIFY(allToldOfTheScript(runWithin(engines.settings(), kLimit)));
        QCOMPARE(script.requests(), asked);

        script.letHeldRequestsGo();
        std::vector<engine::ResultValue> values;
        for (int attempt = 0; attempt < 50 && filledOf(values) < engine::kResultCount; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            forwarded.clear();
            values = runWithin(engines.settings(), kLimit);
        }
        QCOMPARE(filledOf(values), engine::kResultCount);
        QCOMPARE(forwarded.entries(), rowUrls(engines.settings()));
    }
};

// Ends as the program does (window/main.cpp): without the static objects' destruction, while the
// proxy queries' thread still holds libproxy.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    SystemProxiesTest test;
    const int failed = QTest::qExec(&test, argc, argv);
    std::fflush(stdout);
    std::_Exit(failed);
}

#include "system_proxies_test.moc"
