#pragma once
// The editor's skinned controls: the rubber knob, the LED push-button and the
// two painted backgrounds. Thread: [ui].

#include "controls/BlendColour.h"
#include "controls/TBrushedMetal.h"
#include "controls/TPaintedPanel.h"
#include "controls/TRubberKnob.h"
#include "controls/TRubberLEDButton.h"
