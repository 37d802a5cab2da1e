#pragma once
// The page window: the form every page file is read into. Its published operations are the
// names page files bind events to.

#include "pageplayer/toolkit/ClassRegistry.h"
#include "pageplayer/toolkit/Forms.h"
#include "pageplayer/toolkit/GIFImage.h"

class TOutputForm : public TForm {
    Q_OBJECT
public:
    using inherited = TForm;
    // With the design properties every page window starts from.
    explicit TOutputForm(TComponent* owner);

    // The background picture the controller makes; a child of this window.
    QPointer<TGIFImage> BackImage;

    Q_INVOKABLE void FormMouseDown(QObject* Sender, Tk::TMouseButton Button, Tk::TShiftState Shift, int X, int Y);
    Q_INVOKABLE void ShowDown();
    Q_INVOKABLE void AddDown(TControl* Control);
    Q_INVOKABLE void CreateComp(QObject* Sender, int X, int Y, QObject* Target);
    Q_INVOKABLE int CountCmp();
    Q_INVOKABLE void AddGraph(TControl* Control);
    Q_INVOKABLE void ShowGraph();
    Q_INVOKABLE void FormResize(QObject* Sender);
};

// Registers the page window's classes: TOutputForm, TSpeedButton, TVelaAVIPlay, TProgressBar.
void RegisterOutputClasses(TClassRegistry& registry);
// Every class the player's page files may name (page components, page window, menu items).
void RegisterPlayerClasses(TClassRegistry& registry = ClassRegistry());
