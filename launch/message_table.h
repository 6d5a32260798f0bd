// Every text the player sees: the thirteen status and error texts by index, then the others by
// name. Texts are UTF-8; the window shows them through the wide-character calls.
#pragma once

#include <array>
#include <string_view>

namespace svt {

inline constexpr int kMessageCount = 13;

// The caption of every message box the program shows.
inline constexpr wchar_t kMessageBoxCaption[] = L"Sorvanta";

enum MessageIndex : int {
    kMsgConnectFailed = 0,
    kMsgConnected = 1,
    kMsgDownloading = 2,
    kMsgConfirmCancel = 3,
    kMsgConnecting = 4,
    kMsgExtracting = 5,
    kMsgDiskFull = 6,
    kMsgDownloadFailed = 7,
    kMsgArchiveOpenFailed = 8,
    kMsgReadingPatchInfo = 9,
    kMsgRunError = 10,
    kMsgStartFailed = 11,
    kMsgInvalidLaunch = 12,
};

// The texts in index order (UTF-8).
extern const std::array<std::string_view, kMessageCount> kMessageTable;

inline std::string_view Message(int index) { return kMessageTable.at(static_cast<size_t>(index)); }

// --- Launch ---
// Follows the refused ticket's channel tag.
inline constexpr char kUnknownChannelSentence[] = "케프넷, 로비, 펠로릭, 벡소르 유저가 아닙니다.";

// --- The patch run's status line and time label ---
inline constexpr char kTextDownloadComplete[] = "다운로드 완료";
// "[<local path>] 파일을 다운로드 중입니다."
inline constexpr char kTextDownloadingFileAfterName[] = "] 파일을 다운로드 중입니다.";
// "[<archive>]  압축 해제중"
inline constexpr char kTextExtractingAfterName[] = "]  압축 해제중";
inline constexpr char kTextCollectingDamaged[] = "비정상 데이터를 수집합니다.";
inline constexpr char kTextRepairingDamaged[] = "비정상 데이터를 복구합니다.";
inline constexpr char kTextRepairInProgress[] = "비정상 데이터 복구중...";
inline constexpr char kTextCheckDone[] = "파일검사를 완료했습니다.";
inline constexpr char kTextRepairDone[] = "복구 작업이 완료되었습니다.";
inline constexpr char kTextTimeLabel[] = "예상시간";
// A transfer lost its connection and is tried again: "... (시도 <attempt>/<attempts>)".
inline constexpr char kTextReconnectingFormat[] =
    "연결이 끊어져 다시 연결하는 중입니다 (시도 %d/%d)";
// The file check pressed while the patch or another check runs: it follows when that ends.
inline constexpr char kTextCheckAfterRun[] = "진행 중인 작업이 끝나면 파일 검사를 시작합니다.";

// --- The patch run's message boxes ---
inline constexpr char kTextTooOld[] =
    "파일이 손상되었거나 너무 옛날 버전입니다.\n재설치 이후 다시 시도해주세요";
inline constexpr char kTextInvalidPlan[] =
    "서버의 버전 정보가 이 클라이언트와 맞지 않습니다.\n잠시 후 다시 시도하거나 재설치해주세요.";
// A client whose recorded version is above the server's: the file check brings it to the
// server's build.
inline constexpr char kTextClientAhead[] =
    "설치된 클라이언트의 버전이 서버의 버전보다 높습니다.\n파일 검사로 서버의 버전에 맞춥니다.";
// A file of an archive stayed held by another program: "[<file>] ..." and, when the system names
// them, the programs; nothing is recorded, so the next start patches again.
inline constexpr char kTextHeldFileAfterName[] =
    "] 파일을 다른 프로그램이 사용하고 있어 패치를 적용하지 못했습니다.";
inline constexpr char kTextHeldFileProgramsLabel[] = "\n사용 중인 프로그램: ";
inline constexpr char kTextHeldFileAdvice[] = "\n사용 중인 프로그램을 종료한 후 다시 실행해주세요.";
inline constexpr char kTextNoDamage[] =
    "파일 검사 결과 이상이 없습니다.\n최신 클라이언트 상태 입니다.";
inline constexpr char kTextCheckImpossible[] =
    "파일 검사를 할 수 없습니다.\n잠시 후 다시 시도해주세요.";
inline constexpr char kTextRestartAfterRepair[] =
    "파일검사가 완료되었습니다.\n파일 적용을 위하여 런처를 재시작 해주세요.";
inline constexpr char kTextPatcherOutdated[] = "patcher 버전이 낮습니다.";
inline constexpr char kTextPatcherDownloaded[] =
    "patcher를 다운로드하였습니다.\n홈페이지에서 다시 실행하십시오.";
inline constexpr char kTextRegistryFailed[] = "레지스트리 등록 실패입니다.";

// --- Names of the main window's buttons: never drawn (the pictures carry them), read by screen
// readers ---
inline constexpr char kNameStart[] = "게임 시작";
inline constexpr char kNameFileCheck[] = "파일 검사";
inline constexpr char kNameAutoStart[] = "자동 실행";
inline constexpr char kNameSettings[] = "설정";
inline constexpr char kNameMinimize[] = "최소화";
inline constexpr char kNameClose[] = "닫기";
inline constexpr char kNameHomepage[] = "공식 홈페이지";
inline constexpr char kNameMembership[] = "회원가입";
inline constexpr char kNameNotice[] = "공지사항";
inline constexpr char kNameGuide[] = "게임 가이드";
inline constexpr char kNameSupport[] = "고객센터";

// --- The desktop ---
inline constexpr char kShortcutFileName[] = "소르반타.url";

}  // namespace svt
