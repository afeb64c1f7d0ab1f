// The fixed texts the window shows or gives to screen readers.
#pragma once

namespace texts {

inline constexpr char16_t kHint[] = u"不要输入http://";  // do not type http://
inline constexpr char16_t kQuery[] = u"查询";
// The query button's accessible description while a run goes on: row %1 of %2 is being fetched.
inline constexpr char16_t kRunProgress[] = u"正在查询 %1/%2";
inline constexpr char16_t kUpgrade[] = u"点击升级";  // click to upgrade
inline constexpr char16_t kClose[] = u"X";

// Painted texts, given to screen readers as the names of what they label.
inline constexpr char16_t kProductTitle[] = u"网站收录与反链查询";  // the title strip: MainWindow
inline constexpr char16_t kInputCaption[] = u"输入网址：http://";   // the input caption: domainEdit
inline constexpr char16_t kBannerTitle[] = u"站长工具箱";           // the banner's headline: banner

// What each result label shows, for screen readers: engine and kind of count.
inline constexpr char16_t kBaidu[] = u"百度";
inline constexpr char16_t kGoogle[] = u"谷歌";
inline constexpr char16_t kYahoo[] = u"雅虎";
inline constexpr char16_t kSogou[] = u"搜狗";
inline constexpr char16_t kSoso[] = u"搜搜";
inline constexpr char16_t kIndexedPages[] = u"收录数";
inline constexpr char16_t kBacklinks[] = u"反链数";
inline constexpr char16_t kPageRank[] = u"PR值";
inline constexpr char16_t kAlexaRank[] = u"Alexa排名";
inline constexpr char16_t kBaiduSnapshot[] = u"百度快照";

}  // namespace texts
