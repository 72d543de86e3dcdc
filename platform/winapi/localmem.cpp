// Local memory: fixed blocks only.
#include "winapi_native.h"

#include <cstdlib>
#include <cstring>

HLOCAL LocalAlloc(UINT flags, std::size_t bytes)
{
    // A zero-sized request still gives a block of its own.
    void *block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr && (flags & LMEM_ZEROINIT))
        std::memset(block, 0, bytes);
    return block;
}

HLOCAL LocalFree(HLOCAL block)
{
    std::free(block);
    return nullptr;
}
