#include "window/network/system_proxies.h"

#include "window/platform/proxy_query.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using Choices = std::vector<engine::ProxyChoice>;

// The queries run on threads that live as long as the process, each with its own state: libproxy's
// factory is for one thread at a time, and Qt's query keeps state per thread (the JIT stack of its
// regular expressions) that a static Qt on Windows fails to free when a thread of the standard
// library ends. They take the queries in the order they were asked, each query with the time by
// which its answer is wanted.
//
// A query may never end: libproxy fetches a configuration script with no time limit, so a script
// server that takes the request and never answers holds the thread for good, as does a script
// that never ends. A thread still on its query past that time is left to it: the queries asked
// after are served by the others, and by new threads (each with a factory of its own) while
// fewer than kThreads are free of such a query. The threads left to their queries are never
// joined; one whose query ends after all goes back to serving. On Debian each factory keeps a
// helper process of libproxy's that follows GNOME's settings, and a script that never ends keeps
// its thread busy: so there are at most kMaxThreads, and once every one of them is held past its
// time a query fails at once, until one of them comes back.
class QueryThreads {
  public:
    using Clock = std::chrono::steady_clock;

    // A run's URLs asked side by side: a look-up on Debian's libproxy builds a script engine for
    // each query, which takes about as long as a fetch on this machine's own network, so that
    // one thread alone falls behind the fetches it serves.
    static constexpr int kThreads = 2;
    // kThreads, and room for two runs' worth held by queries that never ended.
    static constexpr int kMaxThreads = 3 * kThreads;

    // Never destroyed: its threads may still be waiting on it as the process ends.
    static QueryThreads& instance() {
        static QueryThreads* const threads = new QueryThreads;
        return *threads;
    }

    // The answer is wanted by `deadline`: a query not begun by then is dropped, as is one that
    // `dropped` tells, when its turn comes, is not wanted any more.
    std::shared_future<Choices> ask(std::string url, Clock::time_point deadline,
                                    std::function<bool()> dropped = {}) {
        Task task{std::move(url), deadline, std::move(dropped), {}};
        std::shared_future<Choices> answer = task.answer.get_future().share();
        {
            const std::lock_guard lock(mutex_);
            if (!makeFreeThreads()) {
                task.answer.set_exception(std::make_exception_ptr(std::runtime_error(
                    "every proxy look-up thread is still held by a look-up that never ended")));
                return answer;
            }
            tasks_.push_back(std::move(task));
        }
        queued_.notify_one();
        return answer;
    }

  private:
    struct Task {
        std::string url;
        Clock::time_point deadline;
        std::function<bool()> dropped;
        std::promise<Choices> answer;
    };

    // One thread's query under way, if any: the time by which its answer was wanted.
    struct Thread {
        std::optional<Clock::time_point> busyUntil;
    };

    // Starts threads until kThreads are free of a query past its time, as far as kMaxThreads
    // allow; false when none is. Called with mutex_ held.
    bool makeFreeThreads() {
        const Clock::time_point now = Clock::now();
        auto free = std::count_if(threads_.begin(), threads_.end(), [now](const Thread& thread) {
            return !thread.busyUntil || *thread.busyUntil > now;
        });
        for (; free < kThreads && threads_.size() < std::size_t{kMaxThreads}; ++free) {
            // A slot counts once its thread stands: one the system cannot start takes none.
            threads_.emplace_back();
            try {
                std::thread([this, index = threads_.size() - 1] { serve(index); }).detach();
            } catch (const std::system_error&) {
                threads_.pop_back();
                break;
            }
        }
        return free > 0;
    }

    [[noreturn]] void serve(std::size_t index) {
        std::unique_lock lock(mutex_);
        for (;;) {
            threads_[index].busyUntil.reset();
            queued_.wait(lock, [this] { return !tasks_.empty(); });
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            // An unkept promise tells whoever still waits that the query was dropped.
            const bool wanted = Clock::now() < task.deadline && !(task.dropped && task.dropped());
            task.dropped = nullptr;  // nothing of the run's is kept while the query lasts
            if (wanted) {
                lock.lock();
                threads_[index].busyUntil = task.deadline;
                lock.unlock();
                try {
                    task.answer.set_value(systemProxyQuery(task.url));
                } catch (...) {
                    task.answer.set_exception(std::current_exception());
                }
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Task> tasks_;
    std::deque<Thread> threads_;  // a deque: each thread keeps its own element's place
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
            run_->answers.emplace(url, QueryThreads::instance().ask(url, run_->deadline, [run = run_] {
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
    const std::chrono::milliseconds limit = engine::HttpLimits{}.connectTimeout;
    const QueryThreads::Clock::time_point deadline = QueryThreads::Clock::now() + limit;
    const std::shared_future<Choices> answer = QueryThreads::instance().ask(url, deadline);
    // A query that never ends is left to its thread.
    if (answer.wait_until(deadline) != std::future_status::ready)
        throw std::runtime_error("no answer within " + std::to_string(limit.count()) + " ms");
    return answer.get();
}

engine::FetchFunction runFetchThroughSystemProxies() {
    return engine::FetchFunction::perRun([](const std::vector<std::string>& urls) {
        auto ahead =
            std::make_shared<const SystemProxiesAhead>(urls, engine::HttpLimits{}.connectTimeout);
        // The run's connections, closed with the run's fetch as the run ends or is abandoned.
        auto connections = std::make_shared<engine::RunConnections>();
        return engine::FetchFunction([ahead, connections, lookup = ahead->lookup()](
                                         const std::string& url, std::stop_token stop) {
            return engine::fetchPage(url, {.proxies = lookup, .connections = connections.get()},
                                     std::move(stop));
        });
    });
}
