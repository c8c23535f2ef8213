/*
 * Returns one fixed colour value on every call; no setting changes it.
 */
#include "Ubrivonappcolors.h"

TColor GetApplicationColor() { return 0x5F9E08; }
