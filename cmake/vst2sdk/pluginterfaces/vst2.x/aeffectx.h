// VST 2 interface for JUCE's VST wrapper: see aeffect.h beside this file.
#pragma once
#include "aeffect.h"
