// MainWindow's links: the five counts of indexed pages, the upgrade link and the banner open pages.
#include "window/form/main_window.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>

#include "engine/query/query.h"
#include "engine/request/url_encoding.h"
#include "window/form/open_failure_notice.h"

void MainWindow::openUpgradePage() {
    openPage(settings_.urlUpgrade);
}

void MainWindow::openBannerPage() {
    openPage(settings_.urlBanner);
}

void MainWindow::openCountPage(int row) {
    // Built now from the box as it stands, the way the query run builds it: the page this
    // label's count is cut from, whatever the label shows.
    openPage(engine::queryUrl(row, domainEdit->text().toStdU16String(), settings_));
}

void MainWindow::openPage(const std::string& address) {
    // The browser gets the very bytes the fetch sends for this text.
    const std::optional<std::string> encoded = engine::encodeUrlForRequest(address);
    if (!encoded) {
        // A control character: no browser is started with such a URL.
        showOpenFailureNotice(this, QString::fromStdString(address));
        return;
    }
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(*encoded));
    bool launched = false;
    try {
        launched = openBrowser_(url);
    } catch (...) {
        // A failed launch never ends the program: the user is told and the tool goes on.
        launched = false;
    }
    // The notice shows the address without any password it holds.
    if (!launched)
        showOpenFailureNotice(this, QString::fromUtf8(url.toEncoded(QUrl::RemovePassword)));
}
