#include "window/network/system_proxies.h"

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QString>
#include <QUrl>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace {

std::vector<engine::ProxyChoice> askQt(const std::string& url) {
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
                choices.push_back({"http", proxy.hostName().toStdString(), proxy.port()});
                break;
            case QNetworkProxy::Socks5Proxy:
                // The proxy resolves the host's name, as the system's own requests let it.
                choices.push_back({"socks5h", proxy.hostName().toStdString(), proxy.port()});
                break;
            case QNetworkProxy::FtpCachingProxy:
                break;  // for ftp only
        }
    }
    return choices;
}

// Qt's proxy query keeps state per thread (the JIT stack of its regular expressions) that a static
// Qt on Windows fails to free when a thread of the standard library ends, so every query runs on
// one thread that lives as long as the process. A query that never ends holds up the ones after
// it; the fetches give each of them up after their own limit.
class QueryThread {
  public:
    // Never destroyed: its thread may still be waiting on it as the process ends.
    static QueryThread& instance() {
        static QueryThread* const thread = new QueryThread;
        return *thread;
    }

    std::future<std::vector<engine::ProxyChoice>> ask(std::string url) {
        std::packaged_task<std::vector<engine::ProxyChoice>()> task(
            [url = std::move(url)] { return askQt(url); });
        std::future<std::vector<engine::ProxyChoice>> answer = task.get_future();
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        queued_.notify_one();
        return answer;
    }

  private:
    QueryThread() {
        std::thread([this] { serve(); }).detach();
    }

    [[noreturn]] void serve() {
        for (;;) {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return !tasks_.empty(); });
            std::packaged_task<std::vector<engine::ProxyChoice>()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::packaged_task<std::vector<engine::ProxyChoice>()>> tasks_;
};

}  // namespace

std::vector<engine::ProxyChoice> systemProxiesFor(const std::string& url) {
    return QueryThread::instance().ask(url).get();
}

engine::FetchedPage fetchThroughSystemProxies(const std::string& url, std::stop_token stop) {
    return engine::fetchPageThrough(systemProxiesFor, url, std::move(stop));
}
