#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

#include "window/platform/proxy_query.h"

std::vector<engine::ProxyChoice> systemProxyQuery(const std::string& url) {
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl::fromEncoded(QByteArray::fromStdString(url))));
    std::vector<engine::ProxyChoice> choices;
    for (const QNetworkProxy& proxy : proxies) {
        switch (proxy.type()) {
            case QNetworkProxy::NoProxy:
            case QNetworkProxy::DefaultProxy:
                choices.push_back(engine::ProxyChoice{});
                break;
            case QNetworkProxy::HttpProxy:
            case QNetworkProxy::HttpCachingProxy:
                choices.push_back({"http", proxy.hostName().toStdString(), proxy.port(),
                                   proxy.user().toStdString(), proxy.password().toStdString()});
                break;
            case QNetworkProxy::Socks5Proxy:
                // The proxy resolves the host's name, as the system's own requests let it.
                choices.push_back({"socks5h", proxy.hostName().toStdString(), proxy.port(),
                                   proxy.user().toStdString(), proxy.password().toStdString()});
                break;
            case QNetworkProxy::FtpCachingProxy:
                break;  // for ftp only
        }
    }
    return choices;
}
