#include "editor/LargeAllocations.h"

#include <malloc.h>

void mapLargeAllocations()
{
    // Setting the size at all also keeps the library from raising it.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}
