// Huge pages for the large arrays of a frame and for the reader's windows.
// Internal to the library.
#pragma once

#include <cstddef>

namespace rotor::detail {

// Asks for huge pages for a large array before its pages are first touched:
// filling hundreds of megabytes in 4 KiB pages costs the kernel several times
// more than the parsing that fills them.
void advise_huge_pages(void* data, std::size_t bytes);

}  // namespace rotor::detail
