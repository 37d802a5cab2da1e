/*
 * Turns the book header into a window description and works out centred positions. SetupWindow
 * starts from the designed window, overrides parts of it by window mode and sets the border after
 * that. Its Centre value is a request left to the caller; CentreWindow does the arithmetic for a
 * given area.
 */
#include "bookshell/shell/WindowSetup.h"

TWindowSetup SetupWindow(const TBookReader& reader, const TWindowRect& screen) {
    TWindowSetup setup = DesignedWindow();
    if (!reader.IsValid) return setup;
    const bool fullScreen = reader.WindowMode == bwmFullScreen;

    setup.Menu = reader.ShowMenu && !fullScreen;
    setup.ToolBar = reader.ShowToolbar || fullScreen;

    switch (reader.WindowMode) {
    case bwmNormal:
        if (reader.WindowPosition == bwpCustom) {
            setup.Geometry = {reader.WindowLeft, reader.WindowTop, reader.WindowWidth, reader.WindowHeight};
        } else {
            if (reader.WindowPosition == bwpDesktopCenter) setup.Centre = TWindowCentre::Desktop;
            if (reader.WindowPosition == bwpScreenCenter) setup.Centre = TWindowCentre::Screen;
            // Left and top keep the designed 260 and 132 here; only the size comes from the book.
            setup.Geometry.Width = reader.WindowWidth;
            setup.Geometry.Height = reader.WindowHeight;
        }
        break;
    case bwmMaximized:
        setup.Maximized = true;
        break;
    case bwmFullScreen:
        setup.No3DBorder = true;
        setup.Menu = false;
        setup.ToolBarEdges = false;
        setup.ShowCaptions = false;
        setup.ButtonWidth = 16;
        setup.ButtonHeight = 16;
        // 16 + 7 gives 23, the same 7 pixels over the button height as the designed 49 over 42.
        setup.PanelHeight = setup.ButtonHeight + 7;
        setup.SystemPanel = true;
        setup.Border = TWindowBorder::None;
        setup.Maximized = true;
        break;
    case bwmAdjustedToScreen:
        setup.Geometry = {0, 0, screen.Width, screen.Height};
        break;
    default:
        break;
    }

    // Full screen has no border, and this step must not give it one back.
    if (!fullScreen) {
        if (reader.Resizable) {
            setup.Border = TWindowBorder::Sizeable;
        } else {
            setup.Border = TWindowBorder::Single;
            setup.MinimizeButton = false;
            setup.MaximizeButton = false;
        }
    }
    setup.Print = reader.Printable;
    return setup;
}

TWindowRect CentreWindow(const TWindowRect& window, const TWindowRect& area) {
    TWindowRect placed = window;
    // An 800-wide window on a 1920-wide area at 0 lands at 560. A 2000-wide one gives -40, which
    // becomes 0 below so that its left edge stays on the area.
    placed.Left = area.Left + (area.Width - window.Width) / 2;
    placed.Top = area.Top + (area.Height - window.Height) / 2;
    if (placed.Left < 0) placed.Left = 0;
    if (placed.Top < 0) placed.Top = 0;
    return placed;
}
