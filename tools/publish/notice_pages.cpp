#include "tools/publish/notice_pages.h"

namespace svt::publish {

namespace {

struct Channel {
    const char* fileName;
    const char* label;   // shown under the title; empty for the game's own site
    const char* accent;  // CSS colour of the title bar
};

constexpr Channel kChannels[] = {
    {"rolling3img.html", "", "#2f6fb0"},
    {"rolling3img_Rovi.html", "ROVI", "#c0392b"},
    {"rolling3img_Pelorix.html", "Pelorix", "#27865f"},
    {"rolling3img_Vexor.html", "Vexor", "#7a4bb5"},
};

// Three notices that take turns in the small panel; no scripts, no images, no outside files.
// An embedded browser control renders in an old document mode unless the page asks for the
// current one, and the turns need CSS animations.
std::string PageFor(const Channel& channel, std::uint32_t version) {
    const std::string title =
        std::string("소르반타 소식") + (*channel.label ? std::string(" · ") + channel.label : "");
    return R"(<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="utf-8">
<meta http-equiv="X-UA-Compatible" content="IE=edge">
<title>)" + title +
           R"(</title>
<style>
  html, body { margin: 0; padding: 0; width: 191px; height: 95px; overflow: hidden; }
  body { font: 12px/1.35 "NanumGothic", "Malgun Gothic", sans-serif; color: #e8ecf2;
         background: #141b26; }
  .bar { height: 20px; padding: 0 8px; line-height: 20px; font-weight: bold; color: #fff;
         background: )" +
           channel.accent + R"(; }
  .roll { position: relative; height: 75px; }
  .item { position: absolute; left: 0; top: 0; width: 175px; padding: 8px; opacity: 0;
          animation: turn 12s infinite; }
  .item:nth-child(2) { animation-delay: 4s; }
  .item:nth-child(3) { animation-delay: 8s; }
  .item b { display: block; color: #ffd479; }
  @keyframes turn { 0% { opacity: 0; } 5% { opacity: 1; } 30% { opacity: 1; }
                    35% { opacity: 0; } 100% { opacity: 0; } }
</style>
</head>
<body>
<div class="bar">)" +
           title +
           R"(</div>
<div class="roll">
  <div class="item"><b>클라이언트 )" +
           std::to_string(version) + R"(</b>최신 패치가 적용되었습니다.</div>
  <div class="item"><b>공지사항</b>자세한 소식은 홈페이지에서 확인하세요.</div>
  <div class="item"><b>즐거운 모험</b>소르반타의 세계에 오신 것을 환영합니다.</div>
</div>
</body>
</html>
)";
}

}  // namespace

std::vector<NoticePage> MakeNoticePages(std::uint32_t serverVersion) {
    std::vector<NoticePage> pages;
    for (const Channel& channel : kChannels)
        pages.push_back({channel.fileName, PageFor(channel, serverVersion)});
    return pages;
}

}  // namespace svt::publish
