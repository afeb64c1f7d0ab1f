#include "window/network/system_proxies.h"

#include "window/platform/proxy_query.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Every query runs on one thread that lives as long as the process: libproxy's factory is for one
// thread at a time, and Qt's query keeps state per thread (the JIT stack of its regular
// expressions) that a static Qt on Windows fails to free when a thread of the standard library
// ends. A query that never ends holds up the ones after it; the fetches give each of them up after
// their own limit.
class QueryThread {
  public:
    // Never destroyed: its thread may still be waiting on it as the process ends.
    static QueryThread& instance() {
        static QueryThread* const thread = new QueryThread;
        return *thread;
    }

    std::future<std::vector<engine::ProxyChoice>> ask(std::string url) {
        std::packaged_task<std::vector<engine::ProxyChoice>()> task(
            [url = std::move(url)] { return systemProxyQuery(url); });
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
