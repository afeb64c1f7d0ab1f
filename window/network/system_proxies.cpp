#include "window/network/system_proxies.h"

#include "window/platform/proxy_query.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

using Choices = std::vector<engine::ProxyChoice>;

// The queries run on a few threads that live as long as the process, each with its own state:
// libproxy's factory is for one thread at a time, and Qt's query keeps state per thread (the JIT
// stack of its regular expressions) that a static Qt on Windows fails to free when a thread of
// the standard library ends. They take the queries in the order they were asked. A query that
// never ends holds its thread for good; the fetches give each query up after their own limit.
class QueryThreads {
  public:
    // A run's URLs asked side by side: a look-up on Debian's libproxy builds a script engine for
    // each query, which takes about as long as a fetch on this machine's own network, so that
    // one thread alone falls behind the fetches it serves.
    static constexpr int kThreads = 2;

    // Never destroyed: its threads may still be waiting on it as the process ends.
    static QueryThreads& instance() {
        static QueryThreads* const threads = new QueryThreads;
        return *threads;
    }

    // `dropped` tells, when the query's turn comes, that it is not wanted any more.
    std::shared_future<Choices> ask(std::string url, std::function<bool()> dropped = {}) {
        Task task{std::move(url), std::move(dropped), {}};
        std::shared_future<Choices> answer = task.answer.get_future().share();
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        queued_.notify_one();
        return answer;
    }

  private:
    struct Task {
        std::string url;
        std::function<bool()> dropped;
        std::promise<Choices> answer;
    };

    QueryThreads() {
        for (int thread = 0; thread < kThreads; ++thread)
            std::thread([this] { serve(); }).detach();
    }

    [[noreturn]] void serve() {
        for (;;) {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return !tasks_.empty(); });
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            if (task.dropped && task.dropped())
                continue;  // its promise goes unkept: nobody waits for it any more
            try {
                task.answer.set_value(systemProxyQuery(task.url));
            } catch (...) {
                task.answer.set_exception(std::current_exception());
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Task> tasks_;
};

}  // namespace

// The answers of one run, each under way or given, by URL.
struct SystemProxiesAhead::Run {
    std::map<std::string, std::shared_future<Choices>> answers;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds limit;
    std::atomic<bool> over = false;
};

SystemProxiesAhead::SystemProxiesAhead(const std::vector<std::string>& urls,
                                       std::chrono::milliseconds limit)
    : run_(std::make_shared<Run>()) {
    run_->limit = limit;
    run_->deadline = std::chrono::steady_clock::now() + limit;
    for (const std::string& url : urls) {
        if (!run_->answers.contains(url)) {
            run_->answers.emplace(url, QueryThreads::instance().ask(url, [run = run_] {
                return run->over.load();
            }));
        }
    }
    lookup_ = [run = std::shared_ptr<const Run>(run_)](const std::string& url) {
        const auto answer = run->answers.find(url);
        if (answer == run->answers.end())
            return systemProxiesFor(url);
        if (answer->second.wait_until(run->deadline) != std::future_status::ready) {
            throw std::runtime_error("no answer within " + std::to_string(run->limit.count()) +
                                     " ms of the run's start");
        }
        return answer->second.get();
    };
}

SystemProxiesAhead::~SystemProxiesAhead() {
    run_->over = true;
}

std::vector<engine::ProxyChoice> systemProxiesFor(const std::string& url) {
    return QueryThreads::instance().ask(url).get();
}

engine::FetchedPage fetchThroughSystemProxies(const std::string& url, std::stop_token stop) {
    return engine::fetchPageThrough(systemProxiesFor, url, std::move(stop));
}

engine::FetchFunction runFetchThroughSystemProxies() {
    return engine::FetchFunction::perRun([](const std::vector<std::string>& urls) {
        auto ahead =
            std::make_shared<const SystemProxiesAhead>(urls, engine::HttpLimits{}.connectTimeout);
        return engine::FetchFunction(
            [ahead, lookup = ahead->lookup()](const std::string& url, std::stop_token stop) {
                return engine::fetchPageThrough(lookup, url, std::move(stop));
            });
    });
}
