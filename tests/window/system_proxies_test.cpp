// The program's fetches on the proxy the desktop's settings name, with no proxy variable: GNOME's
// proxy settings, written as its settings panel writes them (gsettings) into the test session's
// own settings file, read through libproxy. A whole run goes through the proxy in order; a host
// on the bypass list goes direct; the variables still win over the desktop.
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/query.h"
#include "tests/engine/support/environment.h"
#include "tests/engine/support/fake_engines.h"
#include "tests/engine/support/recording_proxy.h"
#include "window/network/system_proxies.h"

namespace {

using test_support::RecordingProxy;

void gsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    QVERIFY2(process.waitForFinished(10000), "gsettings did not end");
    QCOMPARE(process.exitCode(), 0);
}

// GNOME's manual proxy for http, and the hosts that bypass it.
void setDesktopProxy(int port, const QString& ignoreHosts) {
    const QString proxy = QStringLiteral("org.gnome.system.proxy");
    gsettings({"set", proxy + ".http", "host", "127.0.0.1"});
    gsettings({"set", proxy + ".http", "port", QString::number(port)});
    gsettings({"set", proxy, "ignore-hosts", ignoreHosts});
    gsettings({"set", proxy, "mode", "manual"});
}

// libproxy reads the settings as they change, through a helper of its own; waits (bounded) until
// the first way out it names for `url` is `expected` (it ends each list with DIRECT).
bool answerBecomes(const std::string& url, const engine::ProxyChoice& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<engine::ProxyChoice> choices = systemProxiesFor(url);
        if (!choices.empty() && choices.front() == expected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::vector<std::string> rowUrls(const engine::Settings& settings) {
    std::vector<std::string> urls;
    for (int row = 1; row <= engine::kRowCount; ++row)
        urls.push_back(engine::queryUrl(row, u"example.com", settings));
    return urls;
}

}  // namespace

class SystemProxiesTest : public QObject {
    Q_OBJECT

  private slots:
    // The desktop's setting is made once, before the first look-up: libproxy's helper may miss a
    // change made in quick succession after it.
    void initTestCase() {
        setDesktopProxy(desktops_.choice().port, QStringLiteral("['localhost']"));
        QVERIFY(answerBecomes("http://127.0.0.1/", desktops_.choice()));
    }

    void aWholeRunGoesThroughTheDesktopsProxyInOrder() {
        test_support::FakeSearchEngines engines;
        engines.setTag("example.com", "7");
        int shown = 0;
        engine::runQuery(
            u"example.com", engines.settings(),
            [&](std::span<const engine::LabelValue> group) {
                for (const engine::LabelValue& value : group)
                    shown += value.text.empty() ? 0 : 1;
            },
            fetchThroughSystemProxies);
        QCOMPARE(newTargets(), rowUrls(engines.settings()));
        QCOMPARE(shown, engine::kLabelCount);
    }

    void aHostOnTheBypassListGoesDirect() {
        test_support::FakeSearchEngines engines;
        std::string url = rowUrls(engines.settings()).front();
        url.replace(url.find("127.0.0.1"), 9, "localhost");
        QVERIFY(!fetchThroughSystemProxies(url, {}).text.empty());
        QVERIFY(newTargets().empty());
    }

    void theVariablesWinOverTheDesktop() {
        test_support::FakeSearchEngines engines;
        RecordingProxy variables;
        const std::string url = rowUrls(engines.settings()).front();
        const test_support::ScopedVariable variable("http_proxy",
                                                    "http://" + variables.host() + "/");
        QVERIFY(!fetchThroughSystemProxies(url, {}).text.empty());
        QCOMPARE(variables.targets(), std::vector{url});
        QVERIFY(newTargets().empty());
    }

  private:
    // What the desktop's proxy was asked for since the last call.
    std::vector<std::string> newTargets() {
        const std::vector<std::string> all = desktops_.targets();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }

    RecordingProxy desktops_;
    std::size_t seen_ = 0;
};

QTEST_GUILESS_MAIN(SystemProxiesTest)
#include "system_proxies_test.moc"
