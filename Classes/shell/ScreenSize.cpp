/*
 * Holds the shared overlay size; zero means not laid out yet.
 */
#include "ScreenSize.h"

int s_width = 0;
int s_height = 0;
