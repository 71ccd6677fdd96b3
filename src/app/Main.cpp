/*
 * Generates the program's entry point, which runs the JUCE application class.
 */
#include "app/StrumhallApplication.h"

START_JUCE_APPLICATION (StrumhallApplication)
