// Form1's links: the five counts of indexed pages, the upgrade link and the banner open pages.
#include "window/form/form1.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>

#include "engine/query/query.h"
#include "engine/request/url_encoding.h"
#include "window/form/open_failure_notice.h"

void Form1::Label2_Click() {
    OpenSite(settings_.urlUpgrade);
}

void Form1::Picture1_Click() {
    OpenSite(settings_.urlBanner);
}

void Form1::countLabel_Click(int row) {
    // Built now from the box as it stands, the way the query run builds it: the page this
    // label's count is cut from, whatever the label shows.
    OpenSite(engine::queryUrl(row, Text1->text().toStdU16String(), settings_));
}

void Form1::OpenSite(const std::string& sURL) {
    // The browser gets the very bytes the fetch sends for this text.
    const std::optional<std::string> encoded = engine::encodeUrlForRequest(sURL);
    if (!encoded) {
        // A control character: no browser is started with such a URL.
        showOpenFailureNotice(this, QString::fromStdString(sURL));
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
