#include "tests/window/support/fixture_site.h"

#include <QString>
#include <optional>
#include <stdexcept>

#include "tests/engine/support/engine_pages.h"
#include "tests/engine/support/query_routing.h"

namespace window_test {

namespace {

constexpr auto kHoldLimit = std::chrono::seconds(20);

// The path and query of a request target; a client that takes this site for its HTTP proxy sends
// the whole URL ("http://host/path?query").
std::string originForm(const std::string& target) {
    if (!target.starts_with("http://"))
        return target;
    const std::size_t path = target.find('/', std::string_view("http://").size());
    return path == std::string::npos ? "/" : target.substr(path);
}

// By the platform's converter: Qt has GBK only through ICU, which the Windows build has not.
std::string inCodePage936(const std::u16string& text) {
    return test_support::utf8ToGbk(QString::fromStdU16String(text).toStdString());
}

// Where a broken row's first request is sent: a page that sends its client back to itself.
constexpr const char* kEndlessRedirect = "/redirect-to-itself";

// How today's engines answer the rows of a role: the address of their verification wall, their
// "nothing found" page, and their pages of today's count line for the rows of indexed pages and
// of links (files of tests/data/engine_pages).
struct TodaysAnswers {
    engine::Role role;
    const char* wall;
    const char* nothingFound;
    const char* indexedPagesForm;
    const char* backlinksForm;
};
constexpr TodaysAnswers kTodaysAnswers[] = {
    {engine::Role::Baidu,
     "http://wappass.baidu.com/static/captcha/tuxing.html?ak=c27bbc89afca0463650ac9bde68ebe06",
     "baidu_nothing_found.html", "baidu_site_pages.html", "baidu_found_about.html"},
    {engine::Role::GoogleHk, "http://www.google.com/sorry/index?continue=http://www.google.com.hk/",
     "google_nothing_found.html", "google_about.html", "google_about.html"},
    {engine::Role::GoogleCn, "http://www.google.com/sorry/index?continue=http://www.google.cn/",
     "google_nothing_found.html", "google_simplified.html", "google_simplified.html"},
    {engine::Role::Sogou, "http://www.sogou.com/antispider/?from=%2Fweb",
     "sogou_nothing_found.html", "sogou_found.html", "sogou_found.html"},
};

const TodaysAnswers* todaysAnswersOf(int row) {
    for (const TodaysAnswers& answers : kTodaysAnswers) {
        if (answers.role == engine::queryRow(row).role)
            return &answers;
    }
    return nullptr;
}

}  // namespace

std::map<engine::Result, std::u16string> distinctResultValues() {
    using engine::Result;
    return {
        {Result::BaiduIndexedPages, u"1,111"},
        {Result::GoogleIndexedPages, u"2,222"},
        {Result::YahooIndexedPages, u"333"},
        {Result::SogouIndexedPages, u"4,444"},
        {Result::SosoIndexedPages, u"5,555"},
        {Result::BaiduBacklinks, u"66"},
        {Result::GoogleBacklinks, u"777"},
        {Result::YahooBacklinks, u"8,888"},
        {Result::SogouBacklinks, u"99"},
        {Result::SosoBacklinks, u"1,010"},
        {Result::PageRank, u"6"},
        {Result::AlexaRank, u"123,456"},
        {Result::BaiduSnapshotLine,
         u"2010-10-10:www.example.com/a/very/long/snapshot/line/of/the/page"},
    };
}

FixtureSite::FixtureSite(std::map<engine::Result, std::u16string> values)
    : values_(std::move(values)),
      server_(
          [this](httplib::Server& server) {
              server.Get(".*",
                         [this](const httplib::Request& request, httplib::Response& response) {
                             answer(originForm(request.target), response);
                         });
          },
          &log_) {}

FixtureSite::~FixtureSite() {
    release();
}

engine::Settings FixtureSite::settings() const {
    const std::string host = server_.host();
    engine::Settings settings;
    for (const engine::RoleHost& endpoint : engine::kRoleHosts)
        settings.*endpoint.host = host;
    settings.urlUpgrade = server_.url("/upgrade");
    settings.urlBanner = server_.url("/banner");
    return settings;
}

void FixtureSite::answer(const std::string& target, httplib::Response& response) {
    if (target == kEndlessRedirect) {
        response.set_redirect(kEndlessRedirect);
        return;
    }
    std::optional<Breakage> breakage;
    if (const int number = test_support::rowOfTarget(target); number != 0) {
        const std::lock_guard lock(mutex_);
        if (const auto found = breakages_.find(number); found != breakages_.end()) {
            breakage = found->second;
            breakages_.erase(found);
        }
    }
    if (breakage == Breakage::RedirectLoop) {
        response.set_redirect(kEndlessRedirect);
        return;
    }
    if (breakage == Breakage::Wall) {
        response.set_redirect(todaysAnswersOf(test_support::rowOfTarget(target))->wall);
        return;
    }
    if (breakage == Breakage::NothingFound || breakage == Breakage::TodaysForm) {
        response.set_content(todaysPageFor(target, *breakage), "text/html; charset=utf-8");
        return;
    }
    response.set_content(pageFor(target, breakage != Breakage::NoMarkers), "text/html");
}

void FixtureSite::breakNextRequest(int row, Breakage how) {
    if (how != Breakage::RedirectLoop && how != Breakage::NoMarkers && !todaysAnswersOf(row))
        throw std::invalid_argument("today's answers are known for Baidu, Google and Sogou only");
    const std::lock_guard lock(mutex_);
    breakages_[row] = how;
}

std::string FixtureSite::todaysPageFor(const std::string& target, Breakage how) {
    const int number = test_support::rowOfTarget(target);
    waitIfHeld(number);
    const engine::QueryRow& row = engine::queryRow(number);
    const TodaysAnswers& answers = *todaysAnswersOf(number);
    const char* file = how == Breakage::NothingFound              ? answers.nothingFound
                       : row.group == engine::Group::IndexedPages ? answers.indexedPagesForm
                                                                  : answers.backlinksForm;
    const auto value = values_.find(row.result);
    const std::string domain = target.substr(row.prefix.size());
    return test_support::todaysPage(file).body(
        value == values_.end() ? "" : QString::fromStdU16String(value->second).toStdString(),
        domain, "12");
}

std::string FixtureSite::pageFor(const std::string& target, bool withMarkers) {
    const int number = test_support::rowOfTarget(target);
    if (number == 0)
        return "<html></html>";
    waitIfHeld(number);
    const engine::QueryRow* row = &engine::queryRow(number);

    std::u16string page = u"<html><body><p>";
    if (auto value = values_.find(row->result); withMarkers && value != values_.end())
        page += std::u16string(row->start) + value->second + std::u16string(row->end);
    page += u"</p>";
    if (number == engine::kSnapshotCut.row) {
        // Baidu's own entry for the domain carries the snapshot line.
        const std::u16string domain =
            QString::fromStdString(target.substr(row->prefix.size())).toStdU16String();
        if (auto snapshot = values_.find(engine::Result::BaiduSnapshotLine);
            withMarkers && snapshot != values_.end())
            page += u"<a>" + domain + u"/" + snapshot->second +
                    std::u16string(engine::kSnapshotCut.end);
    }
    page += u"</body></html>";
    return inCodePage936(page);
}

void FixtureSite::holdRow(int row) {
    const std::lock_guard lock(mutex_);
    heldRow_ = row;
    heldArrived_ = false;
    released_ = false;
}

bool FixtureSite::waitUntilHeld(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return heldArrived_; });
}

void FixtureSite::release() {
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void FixtureSite::waitIfHeld(int row) {
    std::unique_lock lock(mutex_);
    if (row != heldRow_ || released_)
        return;
    heldArrived_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kHoldLimit, [this] { return released_; });
}

}  // namespace window_test
