#pragma once

// Every look-and-feel class of the plug-in's GUI.
#include "gui/lookandfeel/QvCLAF_Base.h"
#include "gui/lookandfeel/daRAR_CLAF_Main.h"
#include "gui/lookandfeel/QvRUNE_CLAF_FlatComboBox2.h"
#include "gui/lookandfeel/LabelLookAndFeels.h"
#include "gui/lookandfeel/SliderLookAndFeels.h"
#include "gui/lookandfeel/daRAR_CLAF_TabPanel.h"
#include "gui/lookandfeel/QvCLAF_GroupComponent.h"
#include "gui/lookandfeel/BarButtonLookAndFeels.h"
#include "gui/lookandfeel/PanelButtonLookAndFeels.h"
#include "gui/lookandfeel/QvCLAF_TextBox.h"
