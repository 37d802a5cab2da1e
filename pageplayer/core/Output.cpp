/*
 * Gives every page window the same starting properties, supplies the operations that page events
 * name, and registers the classes a page may use. CountCmp and AddGraph pick out page components
 * by their class. RegisterPlayerClasses includes RegisterOutputClasses, so a registry filled by it
 * needs no separate call for the window's classes.
 */
#include "pageplayer/core/Output.h"

#include "pageplayer/components/AviPlay.h"
#include "pageplayer/components/FolioButton.h"
#include "pageplayer/components/FolioImage.h"
#include "pageplayer/components/FolioLabel.h"
#include "pageplayer/components/FolioText.h"
#include "pageplayer/components/FolioVideo.h"
#include "pageplayer/toolkit/Buttons.h"
#include "pageplayer/toolkit/ClassRegistry.h"
#include "pageplayer/toolkit/ComCtrls.h"
#include "pageplayer/toolkit/Menus.h"
#include "pageplayer/toolkit/TypInfo.h"

TOutputForm::TOutputForm(TComponent* owner) : TForm(owner) {
    SetName(UniqueName("OutputForm", this));
    SetBorderStyle(Tk::TFormBorderStyle::bsSingle);
    SetLeft(167);
    SetTop(220);
    SetClientWidth(622);
    SetClientHeight(443);
    // Assigned as a field, like the position, resize event and text metrics below, so no setter
    // runs for these.
    FBorderIcons = Tk::TBorderIcon::biSystemMenu | Tk::TBorderIcon::biMinimize;
    SetColor(TColor(12568251));
    FPosition = Tk::TPosition::poDesktopCenter;
    FOnResize.Data = this;
    // The handler is looked up by its name as text, so renaming FormResize means changing this
    // string as well.
    FOnResize.Code = GetTypeData(&staticMetaObject).FindMethod("FormResize");
    FPixelsPerInch = 96;
    FTextHeight = 13;
}

// The operations' behaviour (wiring presses to the controller, setting up video panels) comes
// with the controller; here they are the names and parameter lists that events bind to.
void TOutputForm::FormMouseDown(QObject* Sender, Tk::TMouseButton, Tk::TShiftState, int X, int Y) {
    // The window passes itself as the target; the button and shift state are not used.
    CreateComp(Sender, X, Y, this);
}

void TOutputForm::ShowDown() {}

void TOutputForm::AddDown(TControl*) {}

void TOutputForm::CreateComp(QObject*, int, int, QObject*) {}

// Counts afresh on each call, so no tally has to follow insertions and removals. Two TFolioButton,
// one TFolioLabel and a control of none of the five classes give 3.
int TOutputForm::CountCmp() {
    int count = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* control = Controls(i);
        if (qobject_cast<TFolioButton*>(control) || qobject_cast<TFolioLabel*>(control) ||
            qobject_cast<TFolioText*>(control) || qobject_cast<TFolioImage*>(control) ||
            qobject_cast<TFolioVideo*>(control))
            ++count;
    }
    return count;
}

// Labels and images end up in the order of the calls: after one label and then another, the second
// is last. Controls of other classes, and null, are left alone.
void TOutputForm::AddGraph(TControl* Control) {
    // Taking a control out and inserting it again makes it the last of its sequence.
    if (qobject_cast<TFolioLabel*>(Control) || qobject_cast<TFolioImage*>(Control)) {
        RemoveControl(Control);
        InsertControl(Control);
    }
}

void TOutputForm::ShowGraph() {
    int count = ControlCount();
    for (int i = 0; i < count; ++i)
        AddGraph(Controls(i));
}

// Empty, yet it must exist: the constructor looks it up by name for the resize event.
void TOutputForm::FormResize(QObject*) {}

void RegisterOutputClasses(TClassRegistry& registry) {
    registry.RegisterClass<TOutputForm>();
    registry.RegisterClass<TSpeedButton>();
    registry.RegisterClass<TVelaAVIPlay>();
    registry.RegisterClass<TProgressBar>();
}

void RegisterPlayerClasses(TClassRegistry& registry) {
    registry.RegisterClass<TFolioButton>();
    registry.RegisterClass<TFolioLabel>();
    registry.RegisterClass<TFolioText>();
    registry.RegisterClass<TFolioImage>();
    registry.RegisterClass<TFolioVideo>();
    RegisterOutputClasses(registry);
    registry.RegisterClass<TMenuItem>();
}
