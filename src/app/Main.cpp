#include "app/DorvaApplication.h"

START_JUCE_APPLICATION (DorvaApplication)
