#pragma once

// The byte layout of a DAT archive, shared by its reader (DatDatabase) and
// its writer. All values are little-endian.

#include <cstddef>
#include <cstdint>

namespace torvanel::dat {

// The header (DatHeader) lies kHeaderOffset bytes into the file.
inline constexpr uint64_t kHeaderOffset = 0x140;
inline constexpr size_t kHeaderSize = 80;

// Records and directory nodes are stored as chains of blocks of the
// header's block size. Each block starts with the u32 offset of the next
// block (0 in the last one); the rest of the block is payload.
inline constexpr uint32_t kBlockPointerSize = 4;

// A directory node is read as exactly kNodeSize bytes from its chain:
// kNodeBranches u32 child offsets, a u32 entry count, then room for
// kNodeMaxEntries entries (DatFileEntry) of kEntrySize bytes.
inline constexpr uint32_t kNodeBranches = 62;
inline constexpr uint32_t kNodeMaxEntries = 61;
inline constexpr uint32_t kEntrySize = 24;
inline constexpr uint32_t kNodeSize = kNodeBranches * 4 + 4 + kNodeMaxEntries * kEntrySize;
static_assert(kNodeSize == 1716);

// Bit 0 of an entry's `bit_flags`: the record is stored compressed.
inline constexpr uint32_t kCompressedFlag = 0x1;

}  // namespace torvanel::dat
