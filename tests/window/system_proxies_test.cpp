// The program's fetches on the proxy the desktop's settings name, with no proxy variable: GNOME's
// proxy settings, written as its settings panel writes them (gsettings) into the test session's
// own settings file, read through libproxy. A whole run goes through the proxy in order; a host
// on the bypass list goes direct; the variables still win over the desktop; an automatic
// configuration script sends two engines two ways, the first past a proxy that is down.
#include <QProcess>
#include <QStringList>
#include <QCoreApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/query.h"
#include "tests/engine/support/environment.h"
#include "tests/engine/support/fake_engines.h"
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
    engine::runQuery(
        u"example.com", settings,
        [&](std::span<const engine::LabelValue> group) {
            for (const engine::LabelValue& value : group)
                run.filled += value.text.empty() ? 0 : 1;
        },
        runFetchThroughSystemProxies());
    return run;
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

}  // namespace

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
        QCOMPARE(run.filled, engine::kLabelCount);
    }

    void aHostOnTheBypassListGoesDirect() {
        RecordingProxy proxy;
        setDesktopProxy(proxy.choice().port, QStringLiteral("['localhost']"));
        test_support::FakeSearchEngines engines;
        const std::string url = rowUrls(engines.settings()).front();
        std::string bypassed = url;
        bypassed.replace(bypassed.find("127.0.0.1"), 9, "localhost");
        QVERIFY(!fetchThroughSystemProxies(bypassed, {}).text.empty());
        QVERIFY(proxy.targets().empty());
        QVERIFY(!fetchThroughSystemProxies(url, {}).text.empty());
        QCOMPARE(proxy.targets(), std::vector{url});
    }

    void theVariablesWinOverTheDesktop() {
        RecordingProxy desktops;
        setDesktopProxy(desktops.choice().port, QStringLiteral("[]"));
        test_support::FakeSearchEngines engines;
        RecordingProxy variables;
        const std::string url = rowUrls(engines.settings()).front();
        const test_support::ScopedVariable variable("http_proxy",
                                                    "http://" + variables.host() + "/");
        QVERIFY(!fetchThroughSystemProxies(url, {}).text.empty());
        QCOMPARE(variables.targets(), std::vector{url});
        QVERIFY(desktops.targets().empty());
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
        QCOMPARE(run.filled, engine::kLabelCount);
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
