#include "download/resume_files.h"

namespace svt {

// Placeholder until resumable transfers land: there are no partial files to find yet.
bool IsResumeFileName(std::wstring_view) { return false; }

std::size_t SweepResumeFiles(const std::wstring&, const std::function<bool(const ResumeRecord&)>&) {
    return 0;
}

}  // namespace svt
