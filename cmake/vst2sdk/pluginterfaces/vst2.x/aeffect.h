// VST 2 interface for JUCE's VST wrapper: the wrapper includes the classic
// header names; the declarations come from the system's fst headers.
#pragma once
#include <pluginterfaces/fst/aeffect.h>
