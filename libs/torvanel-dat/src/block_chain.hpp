#pragma once

#include <cstdint>
#include <vector>

#include "torvanel/dat/error.hpp"

namespace torvanel::dat {

// Gathers `size` bytes from the chain of `block_size`-byte blocks at
// `offset` of the file open as `fd`, which held `file_size` bytes when it
// was opened. Each block gives its payload after the 4-byte next pointer,
// and the last block (next pointer 0) gives everything still missing,
// contiguously, past its block's end. Size 0 reads nothing. Io when a read
// fails, and unexpected_eof when the chain needs a byte past the end of the
// file or a size the file cannot hold. `block_size` exceeds the pointer.
DatResult<std::vector<uint8_t>> read_chain(int fd, uint64_t file_size, uint32_t block_size,
                                           uint32_t offset, uint32_t size);

}  // namespace torvanel::dat
