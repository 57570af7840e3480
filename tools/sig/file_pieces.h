// The signature tool's reading: a file's four signatures computed from pieces of one
// bounded buffer, the same on Linux and Windows, so that no file size makes the tool hold
// the whole file and a file that changes while it is read gives an error, never a crash.
#pragma once

#include <functional>
#include <string>

#include "platform/file_reader.h"
#include "scan/file_signatures.h"

namespace vorunda {

// Files that report size 0 (those of /proc and /sys) are read to their end, up to this.
constexpr size_t kUnsizedFileLimit = size_t(64) << 20;
// Other files are read in pieces of this size, whatever their size.
constexpr size_t kFilePiece = size_t(1) << 20;

// The same signatures as the scan computes from the file read whole. The headers and the
// section table are read where they lie, then the whole file and the region are digested
// piece by piece; nothing is mapped, so a file that shrinks meanwhile ends in ShortRead.
// Files of kWholeFileLimit bytes or more are refused (TooLarge), as the scan refuses them;
// a folder, FIFO or device is refused without reading (NotARegularFile). `afterOpen`, when
// given, runs once the file is open and its size known.
FileReadStatus signatureOfFileInPieces(const std::u16string& path, Md5Digest& md5, Sha1Digest& sha1,
                                       FileSignature& signature, const std::function<void()>& afterOpen = {});

}  // namespace vorunda
