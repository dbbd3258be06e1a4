#pragma once

// What all the program's windows share, set once the application exists: the style, the
// program's icon and one Japanese font for the whole user interface, at the desktop's size.
void setApplicationLook();
