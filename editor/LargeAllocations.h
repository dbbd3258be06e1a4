#pragma once

// Gives every large block of memory the program asks for pages of its own from the system, for the
// whole process; called once at its start, before any document is made.
//
// By default the C library raises the size from which a block gets its own pages each time such a
// block is freed. After one large document was closed, the next one's growing arrays (the text and
// the lists of blocks Qt keeps while a file fills in) then lie on the heap, and each time one grows
// past its room it is copied whole into fresh memory: the event loop stood still up to 170 ms at a
// time while a 25 MB file filled. A block with pages of its own grows in place.
void mapLargeAllocations();
