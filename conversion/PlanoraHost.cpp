/*
 * Holds the one definition of FPrincipal, which starts as nullptr.
 */
#include "PlanoraHost.h"

TPlanoraHost* FPrincipal = nullptr;
