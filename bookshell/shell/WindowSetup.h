#pragma once
// How the main window is shaped from the book header: a plain result that the Qt window
// applies, so the rules run without a display.

#include "bookshell/container/BookReader.h"

struct TWindowRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TWindowRect&) const = default;
};

enum class TWindowBorder { Sizeable, Single, None };
enum class TWindowCentre { None, Desktop, Screen };

struct TWindowSetup {
    bool Menu = true;
    bool ToolBar = false;  // ToolBar and ToolBarPanel alike
    // Toolbar as designed; full screen makes it a 16-pixel strip with the close button.
    bool ToolBarEdges = true;
    bool ShowCaptions = true;
    int ButtonWidth = 53, ButtonHeight = 42;
    int PanelHeight = 49;
    bool SystemPanel = false;
    bool No3DBorder = false;
    TWindowRect Geometry{260, 132, 572, 412};  // outer size; the designed place
    TWindowCentre Centre = TWindowCentre::None;  // applied, with Geometry's size, when shown
    bool Maximized = false;
    TWindowBorder Border = TWindowBorder::Sizeable;
    bool MinimizeButton = true, MaximizeButton = true;
    bool Print = false;  // ActionPrint and SeparatorButton
};

// The window as designed; an invalid book keeps it.
inline TWindowSetup DesignedWindow() { return {}; }

// The header applied to the designed window; screen is the primary screen's rectangle.
TWindowSetup SetupWindow(const TBookReader& reader, const TWindowRect& screen);

// Left and top of a window of the given size centred on area; negative coordinates become 0.
TWindowRect CentreWindow(const TWindowRect& window, const TWindowRect& area);
