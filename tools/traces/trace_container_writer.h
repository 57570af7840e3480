// Writing a trace container: the container tool and the tests build containers; the
// program only reads them (scan/trace_container.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorunda {

// Builds a container around record lines (already joined with CR LF and ending with one):
// sections 0 to 4 carry one NUL, nothing, nothing, nothing, one NUL; section 5 the lines
// and a NUL. Deterministic: the same lines give the same bytes. `lineCount` goes into the
// header, which nothing reads back. Returns an empty vector when no container can be
// written that the program would load: the lines and their NUL exceed
// kTraceSectionMaxInflated (the program would refuse to inflate them), or the compressor
// failed.
std::vector<uint8_t> buildTraceContainer(std::string_view recordLines, uint32_t lineCount);

}  // namespace vorunda
