/*
 * Defines the sweep's write cursor, which each SweepRegion instantiation shares.
 */
#include "sweep.h"

unsigned char* g_pixel;
